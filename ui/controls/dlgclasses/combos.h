// The combo boxes of particular tabs and dialogs: generic (or iconic) combo
// boxes for one feature each, whose option handling beyond the generic one
// comes with the page that uses them.
#pragma once

#include "controls/combobox.h"
#include "controls/dlgclasses/dlgclass.h"

namespace Kvpf {

// The header/footer font: the printer's device fonts, then the TrueType
// fonts (see CDspInfo_HFFont).
class CComboBox_HFFont : public CComboBox {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
};

// The header/footer colour: a swatch of the colour, as high as the text and
// outlined in black, in front of each name.
class CComboBox_HFFontColor : public CComboBox {
public:
    using CComboBox::CComboBox;
    void DrawItemIcons(DRAWITEMSTRUCT& item, DWORD option) override;
};

// The page-order boxes (pages/pagelayout.h): 2-up texts of their own for
// the horizontal orders.
class CComboBox_ImageOrder : public CComboBox {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
};

// The job type of the Basic tab: a sample print with one copy is refused
// with message 106.
class CComboBox_JobType : public CComboBox {
public:
    using CComboBox::CComboBox;
    void OnSelChange(CMsgInfo& msg) override;

protected:
    // While one copy is set the tip says why Sample Print is refused: the
    // refusal's message names no setting.
    std::u16string TipText() override;
};
// The output method of the Paper/Output tab: initialised as the output
// colour list (pages/statuslinks.cpp), moving down with its title by the
// no-finisher offset and hiding itself when its feature is not available.
class CComboBox_OutputMethod : public CComboBox {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
};
class CIconicComboBox_ImageOrder : public CIconicComboBox {
public:
    using CIconicComboBox::CIconicComboBox;
    bool Initialize(CToolTip* toolTip) override;
};

// The paper-size lists of the Basic tab: their changes run through the
// poster constraint handler, which checks the poster fit after each; the
// custom size opens its dialog as in the paper-size list.
class CComboBox_PaperSizePLW : public CComboBox, public COwnedCstHandler {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
    void OnSelChange(CMsgInfo& msg) override;
};
// The monitor and input-image profiles (pages/profilepage.cpp): the
// description's choices, then the name of the stored profile file, which
// stands for the "FileName" choice; a choice that makes the file count drops
// it when it no longer passes its check.
class CComboBox_ProFile : public CComboBox, public COwnedCstHandler {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
    void OnUpdate(int bits, bool valueChanged) override;
    // The item of an option without a text of its own (the file name) draws
    // the text it was listed with.
    void DrawItemText(DRAWITEMSTRUCT& item, DWORD option) override;
    // The feature is on "FileName" and the selected item is not the stored
    // file's name.
    bool IsSelectedFileNameStale(const std::u16string& fileName);
};
// The poster-mode list of the poster and booklet dialog: initialised as the
// PLW paper-size lists, so that its changes run the poster fit check.
class CIconicComboBox_PosterMode : public CIconicComboBox, public COwnedCstHandler {
public:
    using CIconicComboBox::CIconicComboBox;
    bool Initialize(CToolTip* toolTip) override;
};

}  // namespace Kvpf
