/*
 * Keeps the tick of the box and the feature's current option in step. ShowValue turns the option
 * into a tick, OnCommand turns the tick back into an option, and both go by the option names
 * looked up here.
 */
#include "controls/checkbox.h"

#include "cstmessage.h"
#include "controls/dspinfo.h"
#include "win/user.h"

namespace Kvpf {

namespace {

// The lowest option bearing either name wins: with "Off", "On" the ticked box is option 1 and the
// clear one option 0.
DWORD FindCheckBoxOption(const CDspInfo* info, const char* first, const char* second)
{
    if (info == nullptr) return 0;
    for (DWORD i = 0; i < info->GetOptionCount(); ++i)
        if (info->GetOption(i) == first || info->GetOption(i) == second) return i;
    return 0;
}

}  // namespace

DWORD CCheckBox::GetCheckedOption() { return FindCheckBoxOption(dspInfo_, "On", "True"); }

DWORD CCheckBox::GetUncheckedOption() { return FindCheckBoxOption(dspInfo_, "Off", "False"); }

void CCheckBox::ShowValue()
{
    // Any current option other than the ticked one shows a clear box.
    if (dspInfo_ != nullptr && ctrlId_ != 0)
        CheckDlgButton(dialog_, ctrlId_,
                       dspInfo_->GetCurrentIndex() == GetCheckedOption() ? BST_CHECKED : BST_UNCHECKED);
    Update();
}

LRESULT CCheckBox::OnCommand(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr) return 1;
    const DWORD option = IsDlgButtonChecked(dialog_, ctrlId_) == BST_CHECKED ? GetCheckedOption() : GetUncheckedOption();
    // SelectOption counts only the options that are not hidden.
    const DWORD position = dspInfo_->CountEnabledOptions(option);
    std::unique_ptr<CCstMessageCreator> messages = CreateCtrlMessageCreator(dataMgr_, dialog_);
    dspInfo_->SelectOption(messages.get(), position);
    msg.PostUpdateMessage();
    return 1;
}

}  // namespace Kvpf
