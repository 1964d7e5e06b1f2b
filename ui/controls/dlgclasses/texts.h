// The static texts of particular tabs and dialogs: unit texts, information
// and size texts, titles. The titles, the favorites caption and the mixed
// page-size caption use the shared bold title font where the plain text
// does nothing.
#pragma once

#include <string>

#include "controls/dlgclasses/dlgclass.h"
#include "controls/statictext.h"

namespace Kvpf {

class CForm;

// The device's maximum sheets per subset in the "CenterMarginInfo" text
// (pages/posterbooklet.cpp); empty when the maximum cannot be read.
class CStaticText_CenterMarginInfo : public CStaticText {
public:
    using CStaticText::CStaticText;
    int Refresh() override;
};
KVPF_SPECIFIC_CONTROL(CStaticText_VersionInfo, CStaticText);

// The centre-margin unit labels of the booklet dialogs
// (pages/posterbooklet.cpp): dimmed without a centre margin.
class CStaticText_BookletCreationUnits : public CStaticText_Units, public Kvpf::COwnedCstHandler {
public:
    using CStaticText_Units::CStaticText_Units;
    bool Initialize(CToolTip* toolTip) override;
};
class CStaticText_BookletFinishingUnits : public CStaticText_Units, public Kvpf::COwnedCstHandler {
public:
    using CStaticText_Units::CStaticText_Units;
    bool Initialize(CToolTip* toolTip) override;
};

// An information text of the configuration tab: it keeps the state its
// display info gives it on a display whose user may not change settings.
class CStaticText_Info : public CStaticText {
public:
    using CStaticText::CStaticText;
    DWORD GetRestrictedState(DWORD state) override { return state; }
};

// Texts that compose and keep the text they show.
class CStaticText_KeptText : public CStaticText {
public:
    using CStaticText::CStaticText;
    std::u16string& KeptText() { return keptText_; }

private:
    std::u16string keptText_;
};


}  // namespace Kvpf
