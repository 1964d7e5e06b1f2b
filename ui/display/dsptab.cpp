/*
 * Connects displays to the pages of a property sheet. FillPage puts the display into the page
 * entry, PropPageDialogProc takes it out again at WM_INITDIALOG, and OnMessage sorts the sheet's
 * notifications from the messages that CDspBasic handles. The sheet reads its answers to leaving
 * and applying from the window's DWLP_MSGRESULT slot, so the handlers write it there besides
 * returning a value. CDspPropPage uses the same path but leaves out the steps meant for the core
 * driver's sheet.
 */
#include "display/dsptab.h"


#include "cstmessage.h"
#include "base/systemuiinfo.h"
#include "base/uihooks.h"
#include "base/uimodule.h"
#include "idatamgr.h"
#include "win/actctx.h"
#include "win/compstui.h"
#include "win/modules.h"
#include "win/resources.h"
#include "win/user.h"

namespace Kvpf {

CDspTab::~CDspTab()
{
    if (activationContext_ != INVALID_HANDLE_VALUE) ReleaseActCtx(activationContext_);
}

void CDspTab::UseModuleActivationContext(PROPSHEETPAGEW& page)
{
    if (activationContext_ == INVALID_HANDLE_VALUE) {
        WCHAR path[MAX_PATH + 1] = {};
        const DWORD length = GetModuleFileNameW(UIModuleHandle(), path, MAX_PATH);
        // A length equal to the buffer size means that the path was cut off, so it counts as a
        // failure. The page then goes without a context, and the next call tries again.
        if (length == 0 || length >= MAX_PATH) return;
        ACTCTXW request{};
        request.cbSize = sizeof(request);
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = path;
        request.lpResourceName = MAKEINTRESOURCEW(ISOLATIONAWARE_MANIFEST_RESOURCE_ID);
        activationContext_ = CreateActCtxW(&request);
        if (activationContext_ == INVALID_HANDLE_VALUE) return;
    }
    // Without the flag the sheet ignores hActCtx. The handle still belongs to this display.
    page.dwFlags |= PSP_USEFUSIONCONTEXT;
    page.hActCtx = activationContext_;
}

bool CDspTab::FillPage(PROPSHEETPAGEW& page)
{
    page = PROPSHEETPAGEW{};
    std::u16string libraries;
    DWORD id = 0;
    HMODULE module = nullptr;
    if (dataMgr_ != nullptr && dataMgr_->GetLayoutResource(name_, "Resource", libraries, id))
        module = dataMgr_->LoadResource(libraries, id, MAKEINTRESOURCEW(5));
    page.dwSize = sizeof(PROPSHEETPAGEW);
    page.dwFlags = PSP_USETITLE;
    page.hInstance = module;
    page.pszTemplate = MAKEINTRESOURCEW(id);
    // The entry points at this display's own title, and lParam at the display itself, so the
    // display must outlive the page.
    page.pszTitle = title_.c_str();
    page.pfnDlgProc = PropPageDialogProc;
    page.lParam = reinterpret_cast<LPARAM>(this);
    // The entry is filled in either way; the result tells whether the template's module was found.
    return module != nullptr;
}

INT_PTR CDspTab::CreatePage()
{
    PROPSHEETPAGEW page;
    FillPage(page);
    UseModuleActivationContext(page);
    INT_PTR handle = 0;
    if (owner_ != nullptr && owner_->GetSheetCallback() != nullptr)
        handle = owner_->GetSheetCallback()(owner_->GetSheetHandle(), CPSFUNC_ADD_PROPSHEETPAGEW,
                                            reinterpret_cast<LPARAM>(&page), 0);
    SetPageHandle(handle);
    return handle;
}

LRESULT CDspTab::OnMessage(CMsgInfo& msg)
{
    // Notifications with a code not listed here go on to CDspBasic::OnMessage like other messages.
    if (msg.message == WM_NOTIFY && msg.lParam != 0) {
        switch (reinterpret_cast<const NMHDR*>(msg.lParam)->code) {
        case PSN_SETACTIVE:
            return OnSetActive(msg);
        case PSN_KILLACTIVE:
            return OnKillActive(msg);
        case PSN_APPLY:
            return OnApply(msg);
        case PSN_RESET:
            return OnReset(msg);
        case PSN_QUERYCANCEL:
            return OnQueryCancel(msg);
        default:
            break;
        }
    }
    switch (msg.message) {
    case WM_INITDIALOG:
        return OnInitDialog(msg);
    case kMsgRefreshAll:
        return OnUpdateMessage(msg);
    case kMsgReloadRequest:
        return OnReloadRequest(msg);
    default:
        return CDspBasic::OnMessage(msg);
    }
}

LRESULT CDspTab::OnInitDialog(CMsgInfo& msg)
{
    // Unlike a dialog, a page leaves the unit reset, the constraint refresh and the focus to
    // OnSetActive, which runs again whenever the page is shown.
    InitDisplay(true, msg.window);
    ApplyPublicDevmodeToSettings();
    CreateCtrlsFromLayout();
    return 1;
}

LRESULT CDspTab::OnSetActive(CMsgInfo& msg)
{
    dataMgr_->SetOptionA("CurrentDisplay", name_);
    ResetUnits(*this);
    dataMgr_->RefreshConstrainedFeatures();
    return SetFocusToCtrl(msg);
}

LRESULT CDspTab::OnUpdateMessage(CMsgInfo& msg)
{
    dataMgr_->SetOptionA("CurrentDisplay", name_);
    // PSM_CHANGED tells the sheet that this page holds changes, which enables its Apply button.
    SendMessageW(GetParent(window_), PSM_CHANGED, reinterpret_cast<WPARAM>(window_), 0);
    return CDspBasic::OnMessage(msg);
}

LRESULT CDspTab::OnKillActive(CMsgInfo& msg)
{
    if (ValidateOnApply(msg)) {
        ResetUnits(*this);
        BeginUpdateAllCtrls(msg);
        return 0;
    }
    // TRUE in this slot keeps the page active. The returned 1 carries the same answer to an
    // overriding method such as CTabFax::OnKillActive.
    SetWindowLongPtrW(window_, DWLP_MSGRESULT, TRUE);
    return 1;
}

LRESULT CDspTab::OnQueryCancel(CMsgInfo& msg)
{
    BeginUpdateAllCtrls(msg);
    return 0;
}

LRESULT CDspTab::OnApply(CMsgInfo& msg)
{
    // On a document sheet the security-marking product checks the
    // settings first: a conflict keeps the page. Without the check the
    // settings are not known to be allowed: the page is kept too.
    if (owner_ != nullptr && owner_->GetMode() == kModeDocumentProperties && dataMgr_ != nullptr) {
        auto refuses = CurrentUiHooks().markingRefusesApply;
        if (refuses == nullptr) ReportMissingHook("CDspTab::OnApply", "markingRefusesApply");
        if (refuses == nullptr || refuses(dataMgr_, window_)) {
            SetWindowLongPtrW(window_, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
            return PSNRET_INVALID_NOCHANGEPAGE;
        }
    }
    // The refusal is written first and stands when validation fails; it is replaced by
    // PSNRET_NOERROR after the result has been reported.
    SetWindowLongPtrW(window_, DWLP_MSGRESULT, PSNRET_INVALID);
    if (!ValidateOnApply(msg)) return 2;
    // The core driver learns of the accepted page through the handle that CreatePage stored.
    if (owner_ != nullptr && owner_->GetSheetCallback() != nullptr)
        owner_->GetSheetCallback()(owner_->GetSheetHandle(), CPSFUNC_SET_RESULT, GetPageHandle(), CPSUI_OK);
    SetWindowLongPtrW(window_, DWLP_MSGRESULT, PSNRET_NOERROR);
    return 0;
}

LRESULT CDspTab::OnReloadRequest(CMsgInfo& msg)
{
    for (const auto& pending : pending_)
        if (pending) pending->Show();
    DeleteChildren();
    // The job type the sheet opened with may lack a value it needs: the
    // check asks for it, and the page's controls then show what it changed.
    if (auto complete = CurrentUiHooks().completeJobType; complete && !complete(dataMgr_, owner_, window_))
        msg.PostUpdateMessage();
    return 1;
}

LRESULT CDspPropPage::OnUpdateMessage(CMsgInfo& msg)
{
    // Skips the steps of CDspTab: "CurrentDisplay" is left as it is and the parent gets no
    // PSM_CHANGED.
    return CDspBasic::OnMessage(msg);
}

LRESULT CDspPropPage::OnApply(CMsgInfo& msg)
{
    // Validation alone decides here: there is no marking check and no result to report to the core
    // driver.
    if (!ValidateOnApply(msg)) {
        SetWindowLongPtrW(window_, DWLP_MSGRESULT, PSNRET_INVALID);
        return 2;
    }
    SetWindowLongPtrW(window_, DWLP_MSGRESULT, PSNRET_NOERROR);
    return 0;
}

bool CDspPropPage::CreatePage(PROPSHEETPAGEW& page)
{
    return FillPage(page);
}

INT_PTR CALLBACK PropPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDspBasic* attaching = nullptr;
    // For a property page lParam points to the page's PROPSHEETPAGEW, whose own lParam holds the
    // display that FillPage stored.
    if (message == WM_INITDIALOG && lParam != 0)
        attaching = reinterpret_cast<CDspBasic*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    return RouteDisplayMessage(attaching, window, message, wParam, lParam, "PropPageDialogProc");
}

}  // namespace Kvpf
