/*
 * Carries a time of day both ways between a date-time picker and the number held by dspInfo_.
 * ShowValue splits the number into hour and minute and sets the picker, while OnDateTimeChange
 * packs the picker's hour and minute and applies the result. ShowValue also records the picker's
 * last child window, which IsCtrlWindow then accepts as part of the control.
 */
#include "controls/timectrl.h"

#include "controls/dspinfo.h"
#include "support/timeofday.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

namespace {

// A blank, hours 00 to 23, blank-colon-blank, minutes.
constexpr const char16_t* kTimeCtrlFormat = u"' 'HH' : 'mm";

}  // namespace

CTimeCtrl::CTimeCtrl(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind)
    : CCtrlBase(owner, dataMgr, dialog, name, textKind)
{
}

bool CTimeCtrl::IsCtrlWindow(HWND window)
{
    // lastChild_ is null until ShowValue finds a child, so without the null test a null window
    // would match it.
    return window != nullptr && (window == ctrlWindow_ || window == lastChild_);
}

LRESULT CTimeCtrl::OnDateTimeChange(CMsgInfo&)
{
    if (dspInfo_ == nullptr || ctrlWindow_ == nullptr) return 0;
    SYSTEMTIME time{};
    // Any answer but GDT_VALID leaves the stored value as it was.
    if (SendMessageW(ctrlWindow_, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) != GDT_VALID) return 0;
    // With hour * 256 + minute, 13:30 is stored as 13 * 256 + 30 = 3358.
    dspInfo_->SetNumberValue(TimeOfDayValue(time.wHour, time.wMinute));
    dspInfo_->ApplyValue();
    return 0;
}

void CTimeCtrl::InitCtrl(int, bool)
{
    SetTitleText();
    if (ctrlWindow_ != nullptr) SendMessageW(ctrlWindow_, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(kTimeCtrlFormat));
}

void CTimeCtrl::ShowValue()
{
    if (dspInfo_ != nullptr && ctrlWindow_ != nullptr) {
        SYSTEMTIME time{};
        // Reading first keeps the picker's date and seconds, so that only the hour and minute
        // change below and the record set back has a valid date.
        SendMessageW(ctrlWindow_, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
        const std::int32_t value = dspInfo_->GetNumber();
        time.wHour = static_cast<WORD>(TimeOfDayHour(value));
        time.wMinute = static_cast<WORD>(TimeOfDayMinute(value));
        SendMessageW(ctrlWindow_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
        // Cleared before the walk so that a picker without children leaves no old handle;
        // otherwise the loop ends on the last sibling.
        lastChild_ = nullptr;
        for (HWND child = GetWindow(ctrlWindow_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            lastChild_ = child;
    }
    Update();
}

}  // namespace Kvpf
