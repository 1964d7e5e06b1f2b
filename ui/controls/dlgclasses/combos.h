// The combo boxes of particular tabs and dialogs: generic (or iconic) combo
// boxes for one feature each, whose option handling beyond the generic one
// comes with the page that uses them.
#pragma once

#include "controls/combobox.h"
#include "controls/dlgclasses/dlgclass.h"

namespace Kvpf {

KVPF_SPECIFIC_CONTROL(CComboBox_HFFont, CComboBox);
KVPF_SPECIFIC_CONTROL(CComboBox_HFFontColor, CComboBox);
// The page-order boxes (pages/pagelayout.h): 2-up texts of their own for
// the horizontal orders.
class CComboBox_ImageOrder : public CComboBox {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
};
KVPF_SPECIFIC_CONTROL(CComboBox_JobType, CComboBox);
KVPF_SPECIFIC_CONTROL(CComboBox_OutputMethod, CComboBox);
class CIconicComboBox_ImageOrder : public CIconicComboBox {
public:
    using CIconicComboBox::CIconicComboBox;
    bool Initialize(CToolTip* toolTip) override;
};

KVPF_SPECIFIC_CONTROL_WITH_CST(CComboBox_PaperSizePLW, CComboBox);
KVPF_SPECIFIC_CONTROL_WITH_CST(CComboBox_ProFile, CComboBox);
KVPF_SPECIFIC_CONTROL_WITH_CST(CIconicComboBox_PosterMode, CIconicComboBox);

}  // namespace Kvpf
