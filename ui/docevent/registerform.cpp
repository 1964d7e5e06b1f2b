/*
 * Lets the user pick a form file, registers it and makes it the selected overlay. A click leads to
 * OnClicked, which browses, runs the command and changes the option only after both the command
 * and the completion message have succeeded. The open dialog hands its own address to the hook
 * procedure through the custom data, so the hook can reach the data manager without any global
 * state.
 */
#include "docevent/registerform.h"

#include <memory>

#include "controls/msginfo.h"
#include "docevent/formfile.h"
#include "docevent/formjob.h"
#include "idatamgr.h"
#include "support/oshelpers.h"
#include "win/commdlg.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr DWORD kFormBrowseFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
// OFN_HIDEREADONLY is absent here, but FillOpenFileName adds it through kFormHookFlags.
constexpr DWORD kFormBrowseFlagsVista = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
constexpr DWORD kFormHookFlags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY;

// The text with its first "%s" replaced by the insert.
std::u16string InsertFirst(std::u16string text, const std::u16string& insert)
{
    const std::size_t at = text.find(u"%s");
    // The 2 is the length of "%s": "Forms (%s)" with "*.abc" becomes "Forms (*.abc)". A text
    // without the marker comes back unchanged.
    if (at != std::u16string::npos) text.replace(at, 2, insert);
    return text;
}

}  // namespace

bool CCommOpenFileDlg_SubmitForm::FillOpenFileName(OpenFileWork& work)
{
    if (!CCommOpenFileDlg::FillOpenFileName(work)) return false;
    work.ofn.Flags |= kFormHookFlags;
    // The hook uses this pointer while the dialog is up, so the object must outlive DoModal;
    // BrowseFormFile keeps it as a local.
    work.ofn.lCustData = reinterpret_cast<LPARAM>(this);
    work.ofn.lpfnHook = SubmitFormHookProc;
    return true;
}

UINT_PTR CALLBACK SubmitFormHookProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        if (ofn != nullptr) SetWindowLongPtrW(dialog, DWLP_USER, ofn->lCustData);
        return 0;
    }
    if (message != WM_NOTIFY || lParam == 0 || reinterpret_cast<const NMHDR*>(lParam)->code != CDN_INITDONE)
        return 0;
    const auto* owner = reinterpret_cast<const CCommOpenFileDlg_SubmitForm*>(GetWindowLongPtrW(dialog, DWLP_USER));
    IDataMgr* dataMgr = owner != nullptr ? owner->GetDataMgr() : nullptr;
    // With OFN_EXPLORER the hook receives a child of the real dialog, so the OK button is looked
    // up in the parent. An empty or missing text leaves the button as it is.
    std::u16string text;
    if (dataMgr != nullptr && dataMgr->LoadDescriptionString(kFormBrowseOkText, text) && !text.empty())
        SetDlgItemTextW(GetParent(dialog), IDOK, text.c_str());
    return 0;
}

LRESULT CButton_OpenRegisterForm::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) == BN_CLICKED) return OnClicked(msg);
    return CButton::OnCommand(msg);
}

LRESULT CButton_OpenRegisterForm::OnClicked(CMsgInfo& msg)
{
    std::u16string path;
    std::u16string fileName;
    if (dataMgr_ == nullptr || !BrowseFormFile(path, fileName)) return 0;
    auto command = std::make_unique<CUICmd_RegisterForm>(dataMgr_, dialog_, path);
    if (command->Execute() == 1) {
        CCstMessage_Completed completed(*dataMgr_, StringLibraryOf(dataMgr_), dialog_);
        // Any answer but OK keeps the old option, although the command has already run.
        if (completed.Show(fileName) == IDOK) {
            dataMgr_->SetOptionW("FormOverlayName", StripFileExtension(fileName));
            msg.PostUpdateMessage();
        }
    }
    command.reset();
    return 0;
}

bool CButton_OpenRegisterForm::BrowseFormFile(std::u16string& path, std::u16string& fileName)
{
    CCommOpenFileDlg_SubmitForm dialog(dialog_, dataMgr_);
    std::u16string pattern;
    std::u16string filter;
    dataMgr_->GetFeatureDisplayNameW("FormBrowseFilter", pattern);
    dataMgr_->LoadDescriptionString(kFormBrowseFilterText, filter);
    // The pattern serves twice, inside the visible description and as the filter itself.
    dialog.AddFilter(InsertFirst(filter, pattern), pattern);
    std::u16string folder;
    dataMgr_->GetOptionW("FormFolder", folder);
    dialog.SetInitialDir(folder);
    std::u16string title;
    dataMgr_->GetFeatureDisplayNameW("FormBrowseTitle", title);
    dialog.SetTitle(title);
    dialog.SetFlags(static_cast<int>(IsWindowsVistaOrLater() ? kFormBrowseFlagsVista : kFormBrowseFlags));
    std::u16string chosenFolder;
    std::u16string chosenName;
    if (!dialog.DoModal(chosenFolder, chosenName)) return false;
    // The parts are joined without a separator, so the folder has to arrive with its trailing one.
    // On Cancel neither output is touched.
    path = chosenFolder + chosenName;
    fileName = chosenName;
    return true;
}

}  // namespace Kvpf
