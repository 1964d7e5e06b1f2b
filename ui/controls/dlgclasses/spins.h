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

// The centre-margin width of the booklet dialogs: tenths of a millimetre
// shown in the user's unit. The decimal box's own conversions are the ones
// it needs: 254 tenths per inch (72 points per inch) rounded half up, so a
// width typed in inches comes back unchanged.
class CSpinEditBox_CenterMarginWidth : public CSpinEditBox_Decimal {
public:
    using CSpinEditBox_Decimal::CSpinEditBox_Decimal;
};
// The copies of the Basic tab: a sample print needs at least two, so a step
// or a typed number below two is refused with message 07 under it.
class CSpinEditBox_Copies : public CSpinEditBox {
public:
    using CSpinEditBox::CSpinEditBox;
    LRESULT OnDeltaPos(CMsgInfo& msg) override;
    bool IsInvalidNumber(std::u16string& text) override;
    void ShowInputError() override;
};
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
