// A check box over a two-option feature: ticked for its "On" or "True"
// option, clear for its "Off" or "False" option (option 0 where the feature
// has neither). The caption is written into the box itself.
#pragma once

#include "controls/ctrlbase.h"

namespace Kvpf {

class CCheckBox : public CCtrlBase {
public:
    using CCtrlBase::CCtrlBase;

    int EndUpdate() override { return Refresh(); }
    LRESULT OnCommand(CMsgInfo& msg) override;
    void ShowValue() override;
    int GetTitleID() override { return ctrlId_; }
    int SetTitleFont() override { return 0; }

    // The option index of the ticked and of the clear box.
    DWORD GetCheckedOption();
    DWORD GetUncheckedOption();
};

}  // namespace Kvpf
