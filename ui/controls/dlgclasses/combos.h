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

KVPF_SPECIFIC_CONTROL(CComboBox_ImageOrder, CComboBox);
KVPF_SPECIFIC_CONTROL(CComboBox_JobType, CComboBox);
KVPF_SPECIFIC_CONTROL(CComboBox_OutputMethod, CComboBox);
KVPF_SPECIFIC_CONTROL(CIconicComboBox_ImageOrder, CIconicComboBox);

KVPF_SPECIFIC_CONTROL_WITH_CST(CComboBox_PaperSizePLW, CComboBox);
KVPF_SPECIFIC_CONTROL_WITH_CST(CComboBox_ProFile, CComboBox);
KVPF_SPECIFIC_CONTROL_WITH_CST(CIconicComboBox_PosterMode, CIconicComboBox);

}  // namespace Kvpf
