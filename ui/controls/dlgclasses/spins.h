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
// The poster and booklet dialog's sheets per subset
// (pages/posterbooklet.cpp): a number above the maximum for a folded and
// stapled booklet asks whether the finishing and the folding go off; No
// puts the previous number back.
class CSpinEditBox_SheetsPerSubsets : public CSpinEditBox {
public:
    using CSpinEditBox::CSpinEditBox;
    bool OnKillFocus(CMsgInfo& msg) override;
};

}  // namespace Kvpf
