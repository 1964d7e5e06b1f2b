// The spin edit boxes of particular dialogs: whole numbers (densities,
// copies, sheets) and lengths in the user's unit (shifts, margins, trim and
// centre-margin widths, custom form sizes), each bound to one feature.
#pragma once

#include <cstdint>
#include <string>

#include "controls/dlgclasses/dlgclass.h"
#include "controls/spinedit.h"

namespace Kvpf {

class CForm;

KVPF_SPECIFIC_CONTROL(CSpinEditBox_CenterMarginWidth, CSpinEditBox_Decimal);
KVPF_SPECIFIC_CONTROL(CSpinEditBox_Copies, CSpinEditBox);
KVPF_SPECIFIC_CONTROL(CSpinEditBox_SheetsPerSubsets, CSpinEditBox);

}  // namespace Kvpf
