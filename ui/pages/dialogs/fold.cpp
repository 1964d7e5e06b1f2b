/*
 * Adds folding rules on top of the data manager's constraint handler. The radio buttons and the
 * group titles each own a CCstHandler_FoldingType, installed when they initialise. Selection
 * checks and solutions go to the wrapped handler first, while a title's constraint is worked out
 * from its two fold types. IsSubsetLimitExceeded is the shared test: one method uses it to mark
 * the change, the other to supply the lower sheet count, so both react to the same selections.
 */
#include "pages/dialogs/fold.h"

#include <memory>

#include "cstrecords.h"
#include "idatamgr.h"
#include "pages/booklet.h"
#include "pages/pagesettings.h"

namespace Kvpf {

namespace {

// The title items and the two fold types ("FoldingType" options) under each.
struct FoldTitleRow {
    const char* title;
    const char* first;
    const char* second;
};

constexpr FoldTitleRow kFoldTitles[] = {
    {"BiFoldSingleTitle", "BiFoldSingleInside", "BiFoldSingleOutside"},
    {"BiFoldMultipleTitle", "BiFoldMutiple", "BiFoldAndStapleMultiple"},
    {"CTriFoldSingleTitle", "CTriFoldSingleInside", "CTriFoldSingleOutside"},
    {"ZTriFoldSingleTitle", "ZTriFoldSingleInside", "ZTriFoldSingleOutside"},
};

constexpr std::int32_t kFoldDimmed = 8;

bool IsFoldTypeDimmed(const CCstOptionsInfo& options, const char* foldType)
{
    // The first item found for the fold type decides; a type that is not listed counts as
    // available.
    for (const CCstOptionsInfo::Item& item : options.GetItems())
        if (item.option == foldType) return item.code == kFoldDimmed;
    return false;
}

// The layout entry's feature is the title item or "FoldingType".
template <class Control>
bool InstallFoldingHandler(Control& control, IDataMgr* dataMgr)
{
    if (dataMgr == nullptr) return false;
    // The control takes the new handler through the unique_ptr; the handler keeps a plain pointer
    // to the data manager, which must outlive it.
    InstallOwnedHandler(control, dataMgr,
                        std::make_unique<CCstHandler_FoldingType>(dataMgr->GetCstHandler(), dataMgr));
    return true;
}

}  // namespace

LRESULT CDlgFolding::OnInitDialog(CMsgInfo& msg)
{
    // Set before the base initialisation, so that whatever reads the setting during it already
    // finds the dialog open.
    SetOpenState("True");
    return CDspDlg::OnInitDialog(msg);
}

bool CCstHandler_FoldingType::IsSubsetLimitExceeded(const std::string& feature, const std::string& option)
{
    if (dataMgr_ == nullptr || !IsSettingValue(dataMgr_, "PDLKind", "PS")) return false;
    if (feature != "FoldingType" || option != "BiFoldAndStapleMultiple") return false;
    std::int32_t sheets = 0;
    // An unreadable count is taken as 0 sheets.
    if (dataMgr_->GetOptionInt("SheetsPerSubsets", sheets) != S_OK) sheets = 0;
    const int maximum = GetMaxSheetsPerSubset(*dataMgr_);
    return IsSettingValue(dataMgr_, "PageLayout", "Booklet") && IsSettingValue(dataMgr_, "Divide", "CustomSubsets") &&
           sheets > maximum;
}

bool CCstHandler_FoldingType::CheckSelectionFlagged(const std::string& feature, const std::string& option,
                                                    CWhyCstInfo& result)
{
    if (!CCstHandler_Override::CheckSelectionFlagged(feature, option, result)) return false;
    if (IsSubsetLimitExceeded(feature, option)) result.SetAction(kCstActionSilentChange);
    return true;
}

bool CCstHandler_FoldingType::ApplySolutions(const std::string& feature, const std::string& option,
                                             CFinalSolutionsInfo& solutions)
{
    if (!CCstHandler_Override::ApplySolutions(feature, option, solutions)) return false;
    // The test is false without a data manager, which makes the dereference below valid. With a
    // maximum of 15 and 20 sheets set, the added solution is "SheetsPerSubsets" with "15".
    if (IsSubsetLimitExceeded(feature, option))
        solutions.AddSolution("SheetsPerSubsets", std::to_string(GetMaxSheetsPerSubset(*dataMgr_)));
    return true;
}

std::int32_t CCstHandler_FoldingType::GetFeatureConstraint(const std::string& feature)
{
    for (const FoldTitleRow& row : kFoldTitles) {
        if (feature != row.title) continue;
        // The question goes to the data manager's handler and concerns "FoldingType", not the
        // title. With one type at 8 and the other unlisted, the title gets 0.
        ICstHandler* handler = dataMgr_ != nullptr ? dataMgr_->GetCstHandler() : nullptr;
        CCstOptionsInfo options;
        if (handler == nullptr || !handler->CollectConstrainedOptions("FoldingType", options)) return 0;
        return IsFoldTypeDimmed(options, row.first) && IsFoldTypeDimmed(options, row.second) ? kFoldDimmed : 0;
    }
    return CCstHandler_Override::GetFeatureConstraint(feature);
}

bool CRadioButtons_FoldingType::Initialize(CToolTip* toolTip)
{
    // Both parts must be present: a control with option information but no handler runs through
    // the set-up again.
    if (HasDspInfo() && GetOwnedCstHandler() != nullptr) return true;
    if (!CRadioButtons::Initialize(toolTip)) return false;
    return InstallFoldingHandler(*this, dataMgr_);
}

bool CStaticTextTitle_FoldingType::Initialize(CToolTip* toolTip)
{
    if (HasDspInfo() && GetOwnedCstHandler() != nullptr) return true;
    if (!CStaticTextTitle::Initialize(toolTip)) return false;
    return InstallFoldingHandler(*this, dataMgr_);
}

}  // namespace Kvpf
