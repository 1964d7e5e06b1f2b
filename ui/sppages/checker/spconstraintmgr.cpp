/*
 * Collects the options that the constraint engine currently dims or hides, and tells whether a
 * special-pages element holds one of them. Refresh is the only place that empties the five lists;
 * it then fills them through the Collect functions, all of which end in CollectConstrainedOptions.
 * IsElementConstrained only searches these lists, so its answer is as old as the last Refresh and
 * ignores settings changed since.
 */
#include "sppages/checker/spconstraintmgr.h"

#include <algorithm>

#include "cstrecords.h"
#include "idatamgr.h"
#include "sppages/spelement.h"

namespace Kvpf {

namespace {

constexpr std::int32_t kSPConstraintDimmed = 8;
constexpr std::int32_t kSPConstraintHidden = 9;

// The Add dialogs' open-state settings, in the order they are set and put
// back.
constexpr const char* kAddDialogStates[] = {"IsOpenAddCoversDialog", "IsOpenAddInsertsDialog",
                                            "IsOpenAddExceptionsDialog"};

bool Contains(const std::vector<std::string>& list, const std::string& keyword)
{
    return std::find(list.begin(), list.end(), keyword) != list.end();
}

}  // namespace

CSPConstraintMgr* CSPConstraintMgr::GetInstance()
{
    static CSPConstraintMgr manager;
    return &manager;
}

void CSPConstraintMgr::Refresh(IDataMgr* dataMgr)
{
    // Cleared before the null check, so a refresh without a data manager leaves no stale options
    // and no element counts as constrained.
    coverOptions_.clear();
    coverPrintingOptions_.clear();
    exceptionDuplex_.clear();
    paperSizes_.clear();
    paperTypes_.clear();
    if (dataMgr == nullptr) return;
    std::string remembered[std::size(kAddDialogStates)];
    for (std::size_t i = 0; i < std::size(kAddDialogStates); ++i) {
        // A state that cannot be read is remembered as empty text and is written back as such.
        // Each value is read before its own "True" overwrites it.
        if (dataMgr->GetOptionA(kAddDialogStates[i], remembered[i]) != S_OK) remembered[i].clear();
        dataMgr->SetOptionA(kAddDialogStates[i], "True");
    }
    CollectCoverConstraints(dataMgr);
    CollectInsertConstraints(dataMgr);
    CollectExceptionConstraints(dataMgr);
    CollectPaperConstraints(dataMgr);
    for (std::size_t i = 0; i < std::size(kAddDialogStates); ++i)
        dataMgr->SetOptionA(kAddDialogStates[i], remembered[i]);
}

bool CSPConstraintMgr::IsElementConstrained(const CSPElement* element) const
{
    if (element == nullptr) return false;
    switch (element->GetKind()) {
    // Only covers are checked against the cover lists; the paper lists are shared by covers,
    // inserts and exceptions.
    case kSPFrontCover:
    case kSPBackCover:
        return Contains(coverOptions_, element->GetCoverOption()) ||
               Contains(coverPrintingOptions_, element->GetPrintingOption()) ||
               Contains(paperSizes_, element->GetPaperSize()) || Contains(paperTypes_, element->GetPaperType());
    case kSPInsert:
        return Contains(paperSizes_, element->GetPaperSize()) || Contains(paperTypes_, element->GetPaperType());
    case kSPException:
        return Contains(exceptionDuplex_, element->GetDuplex()) || Contains(paperSizes_, element->GetPaperSize()) ||
               Contains(paperTypes_, element->GetPaperType());
    default:
        return false;
    }
}

void CSPConstraintMgr::CollectCoverConstraints(IDataMgr* dataMgr)
{
    CollectConstrainedOptions(dataMgr, "CoverOptions", coverOptions_);
    CollectConstrainedOptions(dataMgr, "CoverPrintingOptions", coverPrintingOptions_);
}

void CSPConstraintMgr::CollectExceptionConstraints(IDataMgr* dataMgr)
{
    CollectConstrainedOptions(dataMgr, "ExceptionDuplex", exceptionDuplex_);
}

void CSPConstraintMgr::CollectPaperConstraints(IDataMgr* dataMgr)
{
    // Only the features of the first paper set are asked. Back covers are compared with these same
    // lists.
    CollectConstrainedOptions(dataMgr, "SPPaperSize", paperSizes_);
    CollectConstrainedOptions(dataMgr, "SPPaperType", paperTypes_);
}

void CSPConstraintMgr::CollectConstrainedOptions(IDataMgr* dataMgr, const std::string& feature,
                                                 std::vector<std::string>& list)
{
    CCstOptionsInfo options;
    // The engine's answer is not needed: a feature it does not know adds
    // nothing.
    dataMgr->CollectConstrainedOptions(nullptr, 0, feature, options);
    // Appends without looking for duplicates and never clears the list, so the caller must start
    // from an empty one, as Refresh does.
    for (const CCstOptionsInfo::Item& item : options.GetItems())
        if (item.code == kSPConstraintDimmed || item.code == kSPConstraintHidden) list.push_back(item.option);
}

}  // namespace Kvpf
