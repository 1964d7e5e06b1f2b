/*
 * Carries out what a click on a dialog's button asks for, and lets the reset and cancel buttons
 * finish a check that an edit box put off. OnUpdate binds the button, shows its caption and takes
 * over its window procedure; from then on messages pass through CtrlSubclassProc to WindowProc and
 * on to the saved procedure. A click comes back as WM_COMMAND to OnCommand, which reads the
 * feature's "*Action:" and calls the virtual method for it. The window points at the control
 * during the takeover, so the destructor gives the procedure back.
 */
#include "controls/button.h"

#include <memory>
#include <vector>

#include "base/guardedcall.h"
#include "base/settingscommands.h"
#include "base/uihooks.h"
#include "controls/factory/ctrcreator.h"
#include "controls/menu.h"
#include "controls/dspinfo.h"
#include "base/helpviewer.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "support/convert.h"
#include "win/htmlhelp.h"
#include "win/images.h"
#include "win/resources.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr WORD kFirstMenuId = 1;
constexpr DWORD kSummaryIconId = 3045;
constexpr UINT kEnKillFocus = 0x200;

BYTE ButtonPermission(CSystemUIInfo* owner)
{
    return owner != nullptr && owner->GetPermission() != 0 ? 1 : 0;
}

// With no owner the reset commands run in document properties mode.
std::int32_t ButtonSheetMode(CSystemUIInfo* owner)
{
    return owner != nullptr ? owner->GetMode() : kModeDocumentProperties;
}

}  // namespace

LRESULT CALLBACK CtrlSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null while the window holds no control: before SubclassWindow has stored one, or after the
    // destructor cleared it.
    auto* target = reinterpret_cast<CCtrlSubclassTarget*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (target == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    CMsgInfo msg(message, wParam, lParam, GetParent(window));
    return GuardedCall<LRESULT>("CtrlSubclassProc", 0, [&] { return target->WindowProc(msg); });
}

// --- CButton

CButton::CButton(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                 const std::string& pageName)
    : CCtrlBase(owner, dataMgr, dialog, name, kTextKindNone), pageName_(pageName)
{
}

CButton::~CButton()
{
    HWND window = GetSubclassWindow();
    // The window may be gone before its control. The procedure goes back first and the pointer is
    // cleared second, so that a message between the two still finds its control.
    if (savedProc_ != nullptr && IsWindow(window)) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(savedProc_));
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
}

const std::u16string& CButton::GetValueText()
{
    // Set anew at each call, since the feature's action decides the kind; "OpenVersions" keeps the
    // plain caption although it has an action.
    SetTextKind(kTextKindNone);
    if (HasOpenAction() && GetFeatureName() != "OpenVersions") SetTextKind(kTextKindButton);
    return CCtrlBase::GetValueText();
}

void CButton::OnUpdate(int bits, bool valueChanged)
{
    if ((bits & kDisplayBinding) != 0) InitCtrl(bits, valueChanged);
    ShowValue();
    SubclassWindow();
}

DWORD CButton::GetRestrictedState(DWORD state)
{
    const std::string feature = GetFeatureName();
    if (feature == "OK" || feature == "Cancel" || feature == "Help" || HasOpenAction()) return state;
    return CCtrlBase::GetRestrictedState(state);
}

LRESULT CButton::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != BN_CLICKED) return 0;
    if (GetFeatureName() == "Help") {
        OnHelpKey();
        return 0;
    }
    std::vector<std::string> action;
    // A feature with no action ends here, with neither a focus change nor an update posted.
    if (FAILED(dataMgr_->GetFeatureAttributeList(GetFeatureName(), "*Action:", action)) || action.empty()) return 1;
    const std::string& kind = action[0];
    const std::string target = action.size() > 1 ? action[1] : std::string();
    if (kind == "OpenMenu") {
        OpenMenu(target);
    } else if (kind == "OpenDialog") {
        OpenDialogAction(target);
    } else if (kind == "Default") {
        // The focus moves before the reset here; the other known kinds set it after their work,
        // which brings it back from a menu or dialog.
        SetFocus(ctrlWindow_);
        ExecuteDefaultCommand();
        msg.PostUpdateMessage();
        return 1;
    } else if (kind == "DefaultAll") {
        ExecuteDefaultAllCommand();
    } else {
        msg.PostUpdateMessage();
        return 1;
    }
    SetFocus(ctrlWindow_);
    msg.PostUpdateMessage();
    return 1;
}

void CButton::ShowMenu(const std::string& menuName, HWND anchor)
{
    // The entry lives only until this method returns, so ShowAt must be done with it by then. An
    // entry that is no CMenu shows nothing.
    CCtrCreator creator(owner_, dataMgr_);
    std::unique_ptr<CMenuEntry> entry(creator.CreateMenu(dialog_, kLayoutMenu, menuName, kFirstMenuId));
    if (auto* menu = dynamic_cast<CMenu*>(entry.get())) menu->ShowAt(anchor);
}

void CButton::OpenMenu(const std::string& menuName)
{
    ShowMenu(menuName, ctrlWindow_);
}

void CButton::OpenDialogAction(const std::string& dialogName)
{
    // Without a registered hook the click opens nothing; OnCommand still posts its update.
    if (auto run = CurrentUiHooks().runButtonDialog)
        run(owner_, dataMgr_, ButtonPermission(owner_), dialogName, GetFeatureName(), dialog_, ctrlWindow_);
}

void CButton::ExecuteDefaultCommand()
{
    CUICmd_Default command(dataMgr_, ButtonSheetMode(owner_), pageName_);
    command.Execute();
}

void CButton::ExecuteDefaultFuncID1646()
{
    CUICmd_Default_FuncID1646 command(dataMgr_, ButtonSheetMode(owner_), pageName_);
    command.Execute();
}

void CButton::ExecuteDefaultAllCommand()
{
    CUICmd_DefaultAll command(dataMgr_, ButtonSheetMode(owner_));
    command.Execute();
}

void CButton::OnHelpKey()
{
    std::string pressed;
    if (FAILED(dataMgr_->GetOptionA("IsHelpHotKeyDown", pressed)) || pressed != "True") {
        dataMgr_->SetOptionA("IsHelpHotKeyDown", "False");
        SetFocus(ctrlWindow_);
        return;
    }
    const std::string topic = dataMgr_->GetLayoutAttrID("*HelpTopic:", pageName_);
    std::u16string path;
    if (topic.empty() || owner_ == nullptr || !owner_->GetHelpFile(path)) return;
    // A file guide.chm and a topic /page.htm give guide.chm::/page.htm, the form HTML Help takes.
    path += u"::" + Utf8ToWide(topic);
    ShowHtmlHelpOnThread(GetDesktopWindow(), path, HH_DISPLAY_TOPIC, 0);
}

void CButton::SubclassWindow()
{
    if (savedProc_ != nullptr) return;
    HWND window = GetSubclassWindow();
    if (window == nullptr) return;
    // The pointer is stored before the procedure changes, so the first message to CtrlSubclassProc
    // already finds its control. The cast matters: with two base classes this address can differ
    // from the CButton's, and CtrlSubclassProc casts back to exactly this interface.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<CCtrlSubclassTarget*>(this)));
    savedProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CtrlSubclassProc)));
}

bool CButton::IsResetOrCancel()
{
    const std::string feature = GetFeatureName();
    return feature == "Defaults" || feature == "Cancel" || feature == "DefaultAll";
}

LRESULT CButton::WindowProc(CMsgInfo& msg)
{
    HWND window = GetSubclassWindow();
    if (msg.message == WM_LBUTTONDOWN && IsResetOrCancel()) {
        dataMgr_->SetOptionA("IsDefultCancelBtnDown", "True");
    } else if (msg.message == WM_LBUTTONUP && IsResetOrCancel()) {
        dataMgr_->SetOptionA("IsDefultCancelBtnDown", "False");
        RECT client{0, 0, 0, 0};
        GetClientRect(window, &client);
        // A pressed button holds the mouse capture, so a release elsewhere still arrives here,
        // with coordinates that can be negative. In a client area 80 wide, x = 79 is inside and x
        // = 80 outside.
        const int x = GET_X_LPARAM(msg.lParam);
        const int y = GET_Y_LPARAM(msg.lParam);
        const bool outside = x < 0 || y < 0 || x >= client.right || y >= client.bottom;
        // A release outside makes no click, so the edit box whose check was put off gets its focus
        // loss again. For id 1001 (0x3E9) the wParam is 0x020003E9. Clearing the id keeps it from
        // being sent twice.
        if (outside && pendingId_ != 0) {
            PostMessageW(dialog_, WM_COMMAND, MAKEWPARAM(pendingId_, kEnKillFocus), 0);
            pendingId_ = 0;
        }
    } else if (msg.message == kMsgDeferredFocus) {
        pendingId_ = static_cast<int>(static_cast<std::int32_t>(msg.lParam & 0xFFFFFFFF));
        return 1;
    }
    // The mouse messages noted above still go on to the button's own procedure, which draws the
    // press and produces the click.
    if (savedProc_ == nullptr) return DefWindowProcW(window, msg.message, msg.wParam, msg.lParam);
    return CallWindowProcW(savedProc_, window, msg.message, msg.wParam, msg.lParam);
}

// --- CButtonSummary

CButtonSummary::CButtonSummary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                               const std::string& pageName, const std::string& anchorName)
    : CButton(owner, dataMgr, dialog, name, pageName), anchorName_(anchorName)
{
}

CButtonSummary::~CButtonSummary() = default;

int CButtonSummary::EndUpdate()
{
    HICON icon = nullptr;
    std::u16string libraries;
    if (dataMgr_->LoadStringResource("Layout", libraries)) {
        // A missing library or icon leaves the handle null, and sending that takes any icon off
        // the button. LR_SHARED leaves the icon to the system, so it must not be destroyed here.
        HMODULE module = dataMgr_->LoadResource(libraries, kSummaryIconId, RT_GROUP_ICON);
        if (module != nullptr)
            icon = static_cast<HICON>(
                LoadImageW(module, MAKEINTRESOURCEW(kSummaryIconId), IMAGE_ICON, 0, 0, LR_SHARED));
    }
    SendMessageW(ctrlWindow_, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    return Refresh();
}

void CButtonSummary::OpenMenu(const std::string& menuName)
{
    // The button itself stays the anchor when the layout does not know the name or the dialog has
    // no such item.
    HWND anchor = ctrlWindow_;
    std::u16string library;
    DWORD id = 0;
    if (dataMgr_->GetLayoutResource(anchorName_, "Resource", library, id)) {
        if (HWND item = GetDlgItem(dialog_, static_cast<int>(id))) anchor = item;
    }
    ShowMenu(menuName, anchor);
}

// --- CButton_DOT

const std::u16string& CButton_DOT::GetValueText()
{
    SetTextKind(kTextKindButton);
    return CCtrlBase::GetValueText();
}

}  // namespace Kvpf
