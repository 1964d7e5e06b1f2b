// The Add Exceptions dialog: while open it works on the first special-paper
// set, "ExceptionDuplex" and the page list "ExceptionPages"; it starts from
// the marked exception pages or from the defaults, and on OK lets the
// special-pages model add or edit the exception pages and stores the list.
#include <optional>

#include "cstmessages.h"
#include "sppages/spclasses.h"
#include "idatamgr.h"
#include "sppages/spaddctrls.h"
#include "sppages/spdisplayinfo.h"
#include "win/window.h"

namespace Kvpf {

namespace {

constexpr DWORD kEditExceptionsCaption = 54144;
constexpr UINT kExceptionsRefreshMessage = WM_APP + 1;

CSP_ListViewDisplayInfo& ExceptionsModel() { return *CSP_ListViewDisplayInfo::GetInstance(0); }


}  // namespace

bool CDlgAddExceptions::IsEditing() { return ExceptionsModel().GetPendingOperation() == kSPOpEdit; }

bool CDlgAddExceptions::HasElementsToLoad()
{
    std::int32_t count = 0;
    const std::int32_t kind = ExceptionsModel().GetSelectionKind(&count);
    return IsEditing() || (kind == kSPException && count == 1);
}

void CDlgAddExceptions::LoadElements()
{
    CSP_ListViewDisplayInfo& model = ExceptionsModel();
    const CSPElement* first = nullptr;
    std::optional<SPMarkedPaper> paper;
    std::string duplex, pages;
    bool duplexFlag = false;
    for (const auto& element : model.Elements()) {
        if (element == nullptr || element->GetMark() != kSPMarked) continue;
        if (first == nullptr) {
            if (element->GetKind() != kSPException) return;
            first = element.get();
            paper.emplace(*first);
            duplex = first->GetDuplex();
            pages = model.GetPageRangeText(*first);
            continue;
        }
        if (element->GetKind() != kSPException) continue;
        const std::string range = model.GetPageRangeText(*element);
        pages += (pages.empty() ? "" : ", ") + range;
        paper->Compare(*element, *first);
        if (element->GetDuplex() != duplex) duplexFlag = true;
    }
    if (first == nullptr) return;
    const struct {
        bool flag;
        const char* feature;
        std::string* value;
    } kChoices[] = {{paper->sizeDiffers, "SPPaperSize", &paper->size},
                    {paper->colorDiffers, "SPPaperColor", &paper->color},
                    {paper->typeDiffers, "SPPaperType", &paper->type},
                    {duplexFlag, "ExceptionDuplex", &duplex}};
    for (const auto& choice : kChoices) {
        std::string fallback;
        if (choice.flag && SPFirstDefaultOption(dataMgr_, choice.feature, fallback)) *choice.value = fallback;
    }
    for (const auto& choice : kChoices) SetOptionWithSolutions(choice.feature, *choice.value);
    for (const auto& choice : kChoices)
        SetOptionWithSolutions(std::string(choice.feature) + "NoChange", choice.flag ? "On" : "Off");
    SetOptionWithSolutions("Units", paper->unitsMixed ? "Inches" : paper->units);
    // Adding takes only the paper of the marked page; its pages start again
    // from the default when the dialog opens.
    if (model.GetPendingOperation() != kSPOpAddExceptions) dataMgr_->SetOptionA("ExceptionPages", pages);
    SetIntOptionWithSolutions("SPCustomPageWidth", first->GetCustomWidth());
    SetIntOptionWithSolutions("SPCustomPageLength", first->GetCustomLength());
}

LRESULT CDlgAddExceptions::OnInitDialog(CMsgInfo& msg)
{
    const bool fromDefaults = !HasElementsToLoad();
    StartEditing("IsOpenAddExceptionsDialog", kEditExceptionsCaption);
    if (fromDefaults) dataMgr_->SetOptionA("ExceptionDuplexNoChange", "Off");
    if (ExceptionsModel().GetPendingOperation() == kSPOpAddExceptions) {
        // New exception pages start from the default page list, never from
        // the pages typed for the previous ones.
        // (Page lists are digits, commas and dashes: narrow text, which may
        // be empty.)
        std::string fallback;
        std::string current;
        if (SPFirstDefaultOption(dataMgr_, "ExceptionPages", fallback) &&
            (dataMgr_->GetOptionA("ExceptionPages", current) != S_OK || current != fallback))
            dataMgr_->SetOptionA("ExceptionPages", fallback);
    }
    return CDspDlg::OnInitDialog(msg);
}

LRESULT CDlgAddExceptions::OnOK(CMsgInfo& msg)
{
    if (!ValidateAllCtrls(msg)) return 0;
    dataMgr_->SetOptionA("IsOpenAddExceptionsDialog", "False");
    CSP_ListViewDisplayInfo& model = ExceptionsModel();
    const std::int32_t result = model.GetPendingOperation() == kSPOpEdit ? model.ApplyExceptionEdit(dataMgr_)
                                                                          : model.AddExceptions(dataMgr_);
    if (result == kSPEditDone) {
        StoreSpecialPages(model, dataMgr_, model.GetLastOperation());
        PostMessageW(window_, kExceptionsRefreshMessage, 0, 0);
        return CDspDlg::OnOK(msg);
    }
    if (result == kSPEditTooManyExceptions) {
        const std::string feature = "ExceptionPages";
        CCstMessage_90(*dataMgr_, StringLibraryOf(dataMgr_), window_, feature).Show(4049, 4050);
    }
    return 0;
}

LRESULT CDlgAddExceptions::OnCancel(CMsgInfo& msg)
{
    dataMgr_->SetOptionA("IsOpenAddExceptionsDialog", "False");
    return CDspDlg::OnCancel(msg);
}

}  // namespace Kvpf
