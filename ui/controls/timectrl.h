// The time-of-day control: a date-time picker showing hours and minutes of
// an integer feature stored as hour * 256 + minute.
#pragma once

#include "controls/ctrlbase.h"

namespace Kvpf {

class CTimeCtrl : public CCtrlBase {
public:
    CTimeCtrl(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind);

    // The picker and its last child window (its up-down arrows).
    bool IsCtrlWindow(HWND window) override;
    int EndUpdate() override { return Refresh(); }
    // Stores the picker's time; no refresh is posted.
    LRESULT OnDateTimeChange(CMsgInfo& msg) override;
    void InitCtrl(int bits, bool valueChanged) override;
    void ShowValue() override;

private:
    HWND lastChild_ = nullptr;
};

}  // namespace Kvpf
