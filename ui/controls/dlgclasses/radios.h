// The radio-button groups of particular tabs and dialogs, each bound to one
// feature; the unit groups show lengths' units, the others choose an option.
#pragma once

#include "controls/radiobutton.h"
#include "controls/dlgclasses/dlgclass.h"

namespace Kvpf {

// A group that only chooses an option: no operations of its own; the
// bidirectional-communication switch of the device-option dialog
// (pages/deviceoptions.h) builds on it.
class CRadioButtons_Option : public CRadioButtons {
public:
    using CRadioButtons::CRadioButtons;
};

// The layout tab's page-layout buttons (pages/pagelayout.h): no button for
// "Booklet", the other options last first.
class CRadioButtons_PageLayout : public CRadioButtons {
public:
    using CRadioButtons::CRadioButtons;
    bool Initialize(CToolTip* toolTip) override;
};

// The page-layout buttons of the poster and booklet dialog: every option of
// the feature, in order; a change runs the poster fit check.
class CRadioButtons_PageLayoutPLW : public CRadioButtons, public COwnedCstHandler {
public:
    using CRadioButtons::CRadioButtons;
    bool Initialize(CToolTip* toolTip) override;
};
// The unit buttons of the booklet dialogs (pages/posterbooklet.cpp):
// dimmed outside a booklet.
class CRadioButtons_BookletCreationUnits : public CRadioButtons_Units, public Kvpf::COwnedCstHandler {
public:
    using CRadioButtons_Units::CRadioButtons_Units;
    bool Initialize(CToolTip* toolTip) override;

    // Dimmed outside a booklet: a booklet enables it.
    DWORD OwnDimming() override;
};
class CRadioButtons_BookletFinishingUnits : public CRadioButtons_Units, public Kvpf::COwnedCstHandler {
public:
    using CRadioButtons_Units::CRadioButtons_Units;
    bool Initialize(CToolTip* toolTip) override;

    // Dimmed outside a booklet: a booklet enables it.
    DWORD OwnDimming() override;
};
// Whether colour matching uses ICC profile files (pages/profilepage.cpp):
// a choice that makes a stored profile file count drops the file when it
// no longer passes its check.
class CRadioButtons_ProFileSettings : public CRadioButtons, public Kvpf::COwnedCstHandler {
public:
    using CRadioButtons::CRadioButtons;
    bool Initialize(CToolTip* toolTip) override;
};

}  // namespace Kvpf
