/*
 * Steps and checks the numeric edit boxes that have an up-down control. A click on an arrow
 * reaches OnDeltaPos, which starts from the typed text, adds the step, limits the result to the
 * range and writes it to the feature. Both versions return 1, which stops the up-down control from
 * changing its own position. The decimal box works on current_, a display value, and converts it
 * with ToStored before storing.
 */
#include "controls/spinedit.h"

#include <algorithm>

#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

int ReadSpinResource(IDataMgr* dataMgr, const std::string& name)
{
    std::u16string library;
    DWORD id = 0;
    if (dataMgr == nullptr || !dataMgr->GetLayoutResource(name, "SubResource", library, id)) return 0;
    return static_cast<int>(id);
}

// --- Whole numbers

CSpinEditBox::CSpinEditBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CSpinParts<CEditBox_Value>(owner, dataMgr, dialog, name, 1)
{
}

LRESULT CSpinEditBox::OnDeltaPos(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr || msg.lParam == 0) return 1;
    auto* notification = reinterpret_cast<NMUPDOWN*>(msg.lParam);
    std::u16string text;
    GetText(text);
    // Starting from the typed text keeps an entry not stored yet: with 12 typed over a stored 5,
    // one step up gives 13, not 6.
    const std::int32_t base = IsInvalidNumber(text) ? dspInfo_->GetNumber() : ToStored(AcceptedValue(text));
    notification->iPos = base;
    if (HWND spin = GetSpinWindow()) SendMessageW(spin, UDM_SETPOS32, 0, static_cast<LPARAM>(base));
    // The sum is 64 bits wide so it cannot overflow. The inner max keeps the upper limit from
    // falling below the lower, which std::clamp does not allow: a range of 10 to 5 is treated as
    // 10 to 10.
    const std::int64_t stepped = static_cast<std::int64_t>(base) + notification->iDelta;
    const std::int32_t value =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(stepped, GetMinValue(), std::max(GetMinValue(), GetMaxValue())));
    dspInfo_->SetNumberValue(value);
    if (dspInfo_->ApplyValue()) msg.PostUpdateMessage();
    return 1;
}

bool CSpinEditBox::OnChange(CMsgInfo&)
{
    // The undo below raises EN_UPDATE again: that one is left alone, so two
    // refused texts cannot undo each other without end.
    if (undoing_) return true;
    std::u16string text;
    GetText(text);
    std::u16string cleaned = text;
    cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), u','), cleaned.end());
    if (IsValidText(cleaned)) {
        // Written only when a comma was removed, as in "1,200" to "1200"; an EN_UPDATE raised by
        // this finds no comma and writes nothing more.
        if (cleaned != text) SetText(cleaned);
    } else {
        undoing_ = true;
        SendMessageW(ctrlWindow_, EM_UNDO, 0, 0);
        undoing_ = false;
    }
    // An edit control can undo its own undo, so without this the next refused edit could bring
    // back an older text.
    SendMessageW(ctrlWindow_, EM_EMPTYUNDOBUFFER, 0, 0);
    return true;
}

// --- Decimal lengths

CSpinEditBox_Decimal::CSpinEditBox_Decimal(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                           const std::string& name, std::int16_t baseDigits)
    : CSpinParts<CEditBox_Decimal>(owner, dataMgr, dialog, name, baseDigits)
{
}

std::int32_t CSpinEditBox_Decimal::ComputeDeltaValue(const NMUPDOWN& notification)
{
    std::u16string text;
    GetText(text);
    IsInvalidNumber(text);  // an accepted text becomes the current value
    std::int32_t step = GetUnitScale();
    // One division for each shown decimal, stopping at 1: a scale of 100 with one decimal gives a
    // step of 10, with two decimals a step of 1.
    for (int digits = GetFractionDigits(); digits > 0 && step > 1; --digits) step /= 10;
    const std::int64_t value = static_cast<std::int64_t>(current_) + static_cast<std::int64_t>(step) * notification.iDelta;
    std::int32_t maximum = 0;
    std::int32_t minimum = 0;
    GetRange(maximum, minimum);
    if (value > maximum) return maximum;
    if (value < minimum) return minimum;
    return static_cast<std::int32_t>(value);
}

LRESULT CSpinEditBox_Decimal::OnDeltaPos(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr || msg.lParam == 0) return 1;
    current_ = ComputeDeltaValue(*reinterpret_cast<const NMUPDOWN*>(msg.lParam));
    dspInfo_->SetNumberValue(ToStored(current_));
    dspInfo_->ApplyValue();
    // Posted whether or not ApplyValue took the value, unlike in the whole-number box.
    msg.PostUpdateMessage();
    return 1;
}

bool CSpinEditBox_Decimal::Validate()
{
    if (dspInfo_ == nullptr) return true;
    std::u16string text;
    GetText(text);
    if (ShowsTextOfAnotherUnit(text)) {
        ShowValue();
        return true;
    }
    // Asked before IsInvalidNumber, which replaces current_ with the typed value. An unchanged
    // text is not written back, since a rounded display could convert to a slightly different
    // stored number.
    const bool unchanged = ShowsStoredValue(text);
    if (IsInvalidNumber(text)) {
        ShowStoredValue();
        ShowInputError();
        SetFocus(ctrlWindow_);
        return false;
    }
    if (unchanged) return true;
    dspInfo_->SetNumberValue(ToStored(current_));
    dspInfo_->ApplyValue();
    return true;
}

}  // namespace Kvpf
