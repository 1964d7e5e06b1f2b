/*
 * Fills a combo box's list with a feature's options and its edit field with the feature's current
 * text. Refresh takes over the edit field's window procedure, so each key message goes through
 * EditWindowProc to the hot-key handler and, if unhandled, on to the saved procedure. Updates flow
 * the other way, from the display info through OnUpdate and ShowValue into the window. The flags
 * set between BeginUpdate and EndUpdate make CanValidate put off checks.
 */
#include "controls/editcombobox.h"

#include "base/guardedcall.h"
#include "controls/editbox.h"
#include "controls/hotkey.h"
#include "controls/dspinfo.h"
#include "controls/msginfo.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {
namespace {

LRESULT CALLBACK EditComboSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* box = reinterpret_cast<CEditComboBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (box == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    CMsgInfo msg(message, wParam, lParam, box->GetCtrlWindow());
    return GuardedCall<LRESULT>("EditComboSubclassProc", 0, [&] { return box->EditWindowProc(msg); });
}

}  // namespace

CEditComboBox::~CEditComboBox()
{
    // The edit field can outlive this object, so its own procedure goes back before the pointer to
    // the box is cleared.
    if (savedEditProc_ != nullptr && IsWindow(editWindow_)) {
        SetWindowLongPtrW(editWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(savedEditProc_));
        SetWindowLongPtrW(editWindow_, GWLP_USERDATA, 0);
    }
}

int CEditComboBox::BeginUpdate()
{
    flags_ |= kFlagUpdating;
    return 0;
}

int CEditComboBox::EndUpdate()
{
    // Clears kFlagReporting as well as kFlagUpdating.
    flags_ = 0;
    return CComboBox::EndUpdate();
}

int CEditComboBox::Refresh()
{
    const int result = CCtrlBase::Refresh();
    SubclassEdit();
    return result;
}

LRESULT CEditComboBox::OnCommand(CMsgInfo& msg)
{
    switch (HIWORD(msg.wParam)) {
    case CBN_KILLFOCUS:
        return OnKillFocus(msg);
    case CBN_EDITUPDATE:
        return OnEditUpdate(msg);
    default:
        return CComboBox::OnCommand(msg);
    }
}

void CEditComboBox::OnUpdate(int bits, bool valueChanged)
{
    if (dspInfo_ == nullptr) return;
    if ((bits & (kDisplayBinding | kDisplayOptionStates)) != 0) FillOptionList();
    // A text of the user's own selects no option.
    if ((bits != 0 || valueChanged) && dspInfo_->GetCurrentIndex() < dspInfo_->GetOptionCount())
        SendMessageW(ctrlWindow_, CB_SETCURSEL, dspInfo_->CountEnabledOptions(dspInfo_->GetCurrentIndex()), 0);
    InitCtrl(bits, valueChanged);
    // CB_SETCURSEL overwrites the edit field with the option's text, so the current text must be
    // written after it.
    ShowValue();
    UpdateToolTip();
}

void CEditComboBox::ShowValue()
{
    if (dspInfo_ == nullptr) return;
    std::u16string text;
    ExtractCtrlText(text, dspInfo_->GetText());
    SetDlgItemTextW(dialog_, ctrlId_, text.c_str());
    // Equal start and end place the caret without selecting: five characters give 0x00050005.
    const auto end = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(text.size()), static_cast<WORD>(text.size())));
    SendMessageW(ctrlWindow_, CB_SETEDITSEL, 0, end);
    Update();
}

void CEditComboBox::GetEditText(std::u16string& text)
{
    text.clear();
    const LRESULT length = SendMessageW(ctrlWindow_, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return;
    // One extra character for the terminator; the returned count excludes it, so five characters
    // need a buffer of six and end as five.
    text.resize(static_cast<std::size_t>(length) + 1);
    const UINT copied = GetDlgItemTextW(dialog_, ctrlId_, text.data(), static_cast<int>(text.size()));
    text.resize(copied);
}

bool CEditComboBox::CanValidate(CMsgInfo* msg)
{
    if (msg == nullptr) return false;
    if (msg->message != WM_COMMAND || HIWORD(msg->wParam) != CBN_KILLFOCUS) return true;
    HWND focus = GetFocus();
    // No window of this thread has the focus, so no cancel-like item took it; the flags are not
    // consulted here.
    if (focus == nullptr) return true;
    for (int id : {static_cast<int>(IDCANCEL), kCancelLikeItem1, kCancelLikeItem2})
        if (focus == GetDlgItem(dialog_, id)) return false;
    return flags_ == 0;
}

void CEditComboBox::SubclassEdit()
{
    // A saved procedure marks the takeover as done; with no edit field found nothing is saved, and
    // the next Refresh tries again.
    if (savedEditProc_ != nullptr || ctrlWindow_ == nullptr) return;
    HWND edit = nullptr;
    EnumChildWindows(ctrlWindow_, &EnumLastChildProc, reinterpret_cast<LPARAM>(&edit));
    if (edit == nullptr) return;
    editWindow_ = edit;
    // The pointer must be in place before the procedure changes, as EditComboSubclassProc reads it
    // for each message.
    SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    savedEditProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditComboSubclassProc)));
}

LRESULT CEditComboBox::EditWindowProc(CMsgInfo& msg)
{
    CHotKeyEvent hotKey(&msg, dataMgr_, this, editWindow_, dialog_);
    return PassEditMessage(msg, hotKey);
}

LRESULT CEditComboBox::PassEditMessage(CMsgInfo& msg, CHotKeyEvent& hotKey)
{
    const int handled = hotKey.HandleKey();
    // A nonzero result is the message's answer and keeps it from the edit field.
    if (handled != 0) return handled;
    if (savedEditProc_ == nullptr) return static_cast<LRESULT>(E_FAIL);
    return CallWindowProcW(savedEditProc_, editWindow_, msg.message, msg.wParam, msg.lParam);
}

}  // namespace Kvpf
