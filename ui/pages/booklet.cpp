/*
 * Keeps the sheets per subset of a folded and stapled booklet within the device's maximum. The
 * tests read the stored settings, with a pending choice passed in as feature and option. Each
 * radio group installs a handler around the data manager's own: the wrapped handler runs first,
 * then the check step sets the action and the apply step adds the number as a solution. The number
 * box takes the other way out and, once its base class has handled the entry, turns finishing and
 * folding off.
 */
#include "pages/booklet.h"

#include <cstdlib>
#include <memory>

#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "support/convert.h"

namespace Kvpf {

namespace {

// A feature that cannot be read equals no value, so a rule that requires it does not apply.
bool Is(IDataMgr& dataMgr, const char* feature, const char* value)
{
    std::string current;
    return dataMgr.GetOptionA(feature, current) == S_OK && current == value;
}

std::int32_t SheetsPerSubset(IDataMgr& dataMgr)
{
    std::int32_t sheets = 0;
    return dataMgr.GetOptionInt("SheetsPerSubsets", sheets) == S_OK ? sheets : 0;
}

// A folded and stapled booklet in custom subsets above the maximum.
bool OverLimit(IDataMgr& dataMgr)
{
    // The comparison is strict: with a maximum of 15, 15 sheets pass and 16 are over. An
    // unreadable maximum counts as 0, so any positive number is then over it.
    return Is(dataMgr, "PageLayout", "Booklet") && GetMaxSheetsPerSubset(dataMgr) < SheetsPerSubset(dataMgr);
}

}  // namespace

int GetMaxSheetsPerSubset(IDataMgr& dataMgr)
{
    std::string keyword;
    if (dataMgr.GetOptionA("MaxBookletNumber", keyword) != S_OK) return 0;
    // The last underscore counts, so a keyword with several keeps just its final part. Without one
    // the whole keyword is parsed.
    const std::size_t underscore = keyword.rfind('_');
    if (underscore != std::string::npos) keyword.erase(0, underscore + 1);
    // The keyword's number is its leading digits after the last '_', as atoi
    // reads them ("Max_15" gives 15, a keyword without digits 0).
    return LeadingDecimal(keyword);
}

bool IsSubsetAboveFoldStapleMax(IDataMgr& dataMgr)
{
    // Here all the conditions are stored settings. The two tests for a pending choice below take
    // one of them from their arguments, because that option is not stored yet when they are asked.
    return Is(dataMgr, "PageLayout", "Booklet") && Is(dataMgr, "Divide", "CustomSubsets") &&
           Is(dataMgr, "BookletFinishing", "FoldAndStaple") && GetMaxSheetsPerSubset(dataMgr) < SheetsPerSubset(dataMgr);
}

bool IsSheetsPerSubsetsEnabled(IDataMgr& dataMgr) { return IsSubsetAboveFoldStapleMax(dataMgr); }

bool IsCustomSubsetsOverLimit(IDataMgr& dataMgr, const std::string& feature, const std::string& option)
{
    // "Divide" is not looked up, since the option being chosen stands for it. The finishing must
    // already be stored as fold and staple.
    return feature == "Divide" && option == "CustomSubsets" && Is(dataMgr, "BookletFinishing", "FoldAndStaple") &&
           OverLimit(dataMgr);
}

bool IsFoldAndStapleOverLimit(IDataMgr& dataMgr, const std::string& feature, const std::string& option)
{
    // The counterpart for the finishing: custom subsets must already be stored, and the rule is
    // limited to PostScript.
    return Is(dataMgr, "PDLKind", "PS") && feature == "BookletFinishing" && option == "FoldAndStaple" &&
           Is(dataMgr, "Divide", "CustomSubsets") && OverLimit(dataMgr);
}

// --- Divide

bool CCstHandler_Divide::CheckSelectionFlagged(const std::string& feature, const std::string& option,
                                               CWhyCstInfo& result)
{
    // The wrapped handler decides first. If it returns false, its result goes back untouched and
    // the subset rule is not applied.
    if (!CCstHandler_Override::CheckSelectionFlagged(feature, option, result)) return false;
    if (dataMgr_ == nullptr || !IsCustomSubsetsOverLimit(*dataMgr_, feature, option)) return true;
    // Outside the PLW interface the number is changed without asking. Under PLW the result carries
    // the four settings that together break the limit, so that the conflict can be explained.
    if (!Is(*dataMgr_, "PDLKind", "PLW")) {
        result.SetAction(kCstActionSilentChange);
        return true;
    }
    result.SetAction(kCstActionSelectionChange);
    std::string sheets;
    dataMgr_->GetOptionA("SheetsPerSubsets", sheets);
    result.AddCause("SheetsPerSubsets", sheets, kCstActionSelectionChange);
    result.AddCause("PageLayout", "Booklet", kCstActionSelectionChange);
    result.AddCause("Divide", "CustomSubsets", kCstActionSelectionChange);
    result.AddCause("BookletFinishing", "FoldAndStaple", kCstActionSelectionChange);
    return true;
}

bool CCstHandler_Divide::ApplySolutions(const std::string& feature, const std::string& option,
                                        CFinalSolutionsInfo& solutions)
{
    if (!CCstHandler_Override::ApplySolutions(feature, option, solutions)) return false;
    // The limit is tested again, as applying is a separate call from checking. For a keyword
    // "Max_15" the added solution is "15".
    if (dataMgr_ != nullptr && IsCustomSubsetsOverLimit(*dataMgr_, feature, option))
        solutions.AddSolution("SheetsPerSubsets", std::to_string(GetMaxSheetsPerSubset(*dataMgr_)));
    return true;
}

// --- Booklet finishing

bool CCstHandler_BookletFinishing::CheckSelectionFlagged(const std::string& feature, const std::string& option,
                                                         CWhyCstInfo& result)
{
    if (!CCstHandler_Override::CheckSelectionFlagged(feature, option, result)) return false;
    if (dataMgr_ != nullptr && IsFoldAndStapleOverLimit(*dataMgr_, feature, option))
        result.SetAction(kCstActionSilentChange);
    return true;
}

bool CCstHandler_BookletFinishing::ApplySolutions(const std::string& feature, const std::string& option,
                                                  CFinalSolutionsInfo& solutions)
{
    if (!CCstHandler_Override::ApplySolutions(feature, option, solutions)) return false;
    if (dataMgr_ != nullptr && IsFoldAndStapleOverLimit(*dataMgr_, feature, option))
        solutions.AddSolution("SheetsPerSubsets", std::to_string(GetMaxSheetsPerSubset(*dataMgr_)));
    return true;
}

// --- Controls

template <class Handler>
bool CBookletRadioButtons<Handler>::Initialize(CToolTip* toolTip)
{
    // A repeated call stops here. Without this test the handler would be wrapped around the data
    // manager's handler a second time.
    if (HasDspInfo() && GetOwnedCstHandler() != nullptr) return true;
    if (!CRadioButtons::Initialize(toolTip) || dataMgr_ == nullptr) return false;
    // The new handler wraps the data manager's current one, so the general constraints still run
    // for these buttons.
    InstallOwnedHandler(*this, dataMgr_, std::make_unique<Handler>(dataMgr_->GetCstHandler(), dataMgr_));
    return true;
}

// The template's body is in this source file, so each handler type used by a radio group needs its
// instantiation here, or its Initialize would be missing when linking.
template class CBookletRadioButtons<CCstHandler_Divide>;
template class CBookletRadioButtons<CCstHandler_BookletFinishing>;

bool CEditBox_SheetsPerSubsets::OnKillFocus(CMsgInfo& msg)
{
    // The base class has to run first because the limit test reads the stored number, not the text
    // in the box. Its result is returned unchanged, whether or not the finishing is switched off.
    const bool result = CEditBox_Value::OnKillFocus(msg);
    if (dataMgr_ != nullptr && IsSheetsPerSubsetsEnabled(*dataMgr_)) {
        dataMgr_->SetOptionA("BookletFinishing", "Off");
        dataMgr_->SetOptionA("FoldingType", "Off");
    }
    return result;
}

}  // namespace Kvpf
