// The combo boxes of particular tabs and dialogs: generic (or iconic) combo
// boxes for one feature each, whose option handling beyond the generic one
// comes with the page that uses them.
#pragma once

#include "controls/combobox.h"
#include "controls/dlgclasses/dlgclass.h"

namespace Kvpf {

KVPF_SPECIFIC_CONTROL(CComboBox_HFFont, CComboBox);
KVPF_SPECIFIC_CONTROL(CComboBox_HFFontColor, CComboBox);
KVPF_SPECIFIC_CONTROL(CComboBox_ImageOrder, CComboBox);
KVPF_SPECIFIC_CONTROL(CComboBox_JobType, CComboBox);
KVPF_SPECIFIC_CONTROL(CComboBox_OutputMethod, CComboBox);
KVPF_SPECIFIC_CONTROL(CIconicComboBox_ImageOrder, CIconicComboBox);

KVPF_SPECIFIC_CONTROL_WITH_CST(CComboBox_PaperSizePLW, CComboBox);
KVPF_SPECIFIC_CONTROL_WITH_CST(CComboBox_ProFile, CComboBox);
KVPF_SPECIFIC_CONTROL_WITH_CST(CIconicComboBox_PosterMode, CIconicComboBox);

}  // namespace Kvpf
