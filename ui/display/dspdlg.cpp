/*
 * Runs modal dialogs and modal property sheets for displays. Open passes the display as the
 * creation parameter, DspDialogProc picks it up at WM_INITDIALOG, and the messages then reach
 * OnMessage and its handlers until EndDialog closes the window. A property sheet instead collects
 * page entries from its pages, so CreatePages has to run before Open, and so does FindPageIndex
 * when another page than the first is to be shown.
 */
#include "display/dspdlg.h"

#include <list>

#include "display/dspcreator.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "win/resources.h"
#include "win/user.h"

namespace Kvpf {

LRESULT CDspDlg::OnMessage(CMsgInfo& msg)
{
    if (msg.message == WM_INITDIALOG) return OnInitDialog(msg);
    return CDspBasic::OnMessage(msg);
}

LRESULT CDspDlg::OnInitDialog(CMsgInfo& msg)
{
    dataMgr_->SetOptionA("CurrentDisplay", name_);
    ResetUnits(*this);
    SetWindowTextW(window_, title_.c_str());
    ApplyPublicDevmodeToSettings();
    CreateCtrlsFromLayout();
    dataMgr_->RefreshConstrainedFeatures();
    return SetFocusToCtrl(msg);
}

LRESULT CDspDlg::OnCommand(CMsgInfo& msg)
{
    switch (LOWORD(msg.wParam)) {
    case IDOK:
        return OnOK(msg);
    case IDCANCEL:
        return OnCancel(msg);
    default:
        return CDspBasic::OnCommand(msg);
    }
}

LRESULT CDspDlg::OnOK(CMsgInfo& msg)
{
    // A failed validation leaves the dialog open. The second argument of EndDialog becomes the
    // result of DialogBoxParamW in Open.
    if (ValidateOnApply(msg)) EndDialog(window_, IDOK);
    return 0;
}

LRESULT CDspDlg::OnCancel(CMsgInfo& msg)
{
    BeginUpdateAllCtrls(msg);
    EndDialog(window_, IDCANCEL);
    return 0;
}

INT_PTR CDspDlg::Open()
{
    std::u16string libraries;
    DWORD id = 0;
    HMODULE module = nullptr;
    if (dataMgr_->GetLayoutResource(name_, "Resource", libraries, id))
        module = dataMgr_->LoadResource(libraries, resourceId_, MAKEINTRESOURCEW(5));
    return DialogBoxParamW(module, MAKEINTRESOURCEW(resourceId_), parentWindow_, DspDialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CDspPropSheet::CreatePages()
{
    startPage_ = 0;
    std::list<std::string> children;
    if (!dataMgr_->EnumLayoutUnique(name_, children, false)) return;
    // A nonzero permission of whatever value becomes 1; without an owner the pages get 0.
    const BYTE permission = owner_ != nullptr && owner_->GetPermission() != 0 ? 1 : 0;
    for (const std::string& child : children) {
        CDspPropPage* page = CreatePropPageByName(owner_, dataMgr_, permission, child);
        // The list takes ownership of the page. A child that yields no page is skipped.
        if (page != nullptr) pages_.emplace_back(page);
    }
}

std::uint32_t CDspPropSheet::FindPageIndex(const std::string& pageName)
{
    std::list<std::string> children;
    dataMgr_->EnumLayoutUnique(name_, children, false);
    std::uint32_t index = 0;
    // For children A, B and C the name B stops the count at 1.
    for (const std::string& child : children) {
        if (child == pageName) break;
        ++index;
    }
    startPage_ = index;
    return index;
}

INT_PTR CDspPropSheet::Open()
{
    // The header points into this array, so it must live until PropertySheetW returns, which for a
    // modal sheet is when it closes.
    std::vector<PROPSHEETPAGEW> entries(pages_.size());
    for (std::size_t i = 0; i < pages_.size(); ++i) pages_[i]->CreatePage(entries[i]);
    std::u16string libraries;
    DWORD id = 0;
    HMODULE module = nullptr;
    if (dataMgr_->GetLayoutResource(name_, "Resource", libraries, id))
        module = dataMgr_->LoadResource(libraries, id, MAKEINTRESOURCEW(5));
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof(header);
    // PSH_PROPSHEETPAGE makes the system read ppsp as page entries instead of page handles.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hwndParent = parentWindow_;
    header.hInstance = module;
    header.pszCaption = title_.c_str();
    header.nPages = static_cast<UINT>(entries.size());
    header.nStartPage = startPage_;
    header.ppsp = entries.data();
    return PropertySheetW(&header) == 0 ? IDCANCEL : IDOK;
}

INT_PTR CALLBACK DspDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // For other messages lParam means something else and must not be cast. The pointer was stored
    // from a CDspDlg and is read as a CDspBasic, which relies on that base sitting at the same
    // address.
    CDspBasic* attaching = message == WM_INITDIALOG ? reinterpret_cast<CDspBasic*>(lParam) : nullptr;
    return RouteDisplayMessage(attaching, window, message, wParam, lParam, "DspDialogProc");
}

}  // namespace Kvpf
