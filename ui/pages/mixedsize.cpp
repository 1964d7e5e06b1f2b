/*
 * Runs the mixed-size dialog and fills its two texts. Opening the dialog sets an option that both
 * ways of closing it set back, so the option must be reset on any further way out that is added.
 * One text looks the current paper up in a fixed table of pairs and shows the partner's display
 * name. The other classes the paper as small or big through macros, then compares two orientations
 * and the image rotation to choose between two explanations. The texts read their settings afresh
 * at each refresh and keep no copy.
 */
#include "pages/mixedsize.h"

#include <algorithm>
#include <list>
#include <map>

#include "idatamgr.h"
#include "win/user.h"

namespace Kvpf {

namespace {

struct SizePairRow {
    const char* paper;
    const char* paired;
};

// Each pair is entered in both directions, because the lookup goes by the first column only. A new
// pair needs two rows.
constexpr SizePairRow kSizePairs[] = {
    {"A3", "A4"},           {"A4", "A3"},           {"B4", "B5"},    {"B5", "B4"},
    {"Tabloid", "Letter"},  {"Letter", "Tabloid"},  {"8KAI", "16KAI"}, {"16KAI", "8KAI"},
    {"8KAI_GCO", "16KAI_GCO"}, {"16KAI_GCO", "8KAI_GCO"},
};

// Built on first use and kept for the process.
const std::map<std::string, std::string>& SizePairs()
{
    static const std::map<std::string, std::string> pairs = [] {
        std::map<std::string, std::string> rows;
        for (const SizePairRow& row : kSizePairs) rows.emplace(row.paper, row.paired);
        return rows;
    }();
    return pairs;
}

// The value is emptied first, so no text from an earlier read is left in it when there is no data
// manager.
bool ReadOption(IDataMgr* dataMgr, const char* feature, std::string& value)
{
    value.clear();
    return dataMgr != nullptr && dataMgr->GetOptionA(feature, value) == S_OK;
}

}  // namespace

bool IsMixedSizePair(const std::string& paper, std::string& paired)
{
    const auto found = SizePairs().find(paper);
    if (found == SizePairs().end()) {
        paired.clear();
        return false;
    }
    paired = found->second;
    return true;
}

// --- The dialog

LRESULT CDlgMixedSizeSettings::OnInitDialog(CMsgInfo& msg)
{
    // The dialog opens whatever the constraint check decides.
    dataMgr_->ChangeOptionWithMessages("IsOpenMixSizeDialog", "True", dataMgr_->GetCstHandler(), window_);
    return CDspDlg::OnInitDialog(msg);
}

LRESULT CDlgMixedSizeSettings::OnOK(CMsgInfo& msg)
{
    // A control that fails validation keeps the dialog open, and the option therefore stays
    // "True".
    if (!ValidateAllCtrls(msg)) return 0;
    dataMgr_->SetOptionA("IsOpenMixSizeDialog", "False");
    EndDialog(window_, IDOK);
    return 0;
}

LRESULT CDlgMixedSizeSettings::OnCancel(CMsgInfo& msg)
{
    // Reset before the base class handles the cancel, while the dialog's own members are still in
    // use.
    dataMgr_->SetOptionA("IsOpenMixSizeDialog", "False");
    return CDspDlg::OnCancel(msg);
}

// --- The paired size

int CStaticText_MixPageSize::Refresh()
{
    GetDisplayState();
    SetTitleText();
    std::string paper;
    std::string paired;
    std::u16string text;
    // The text stays empty when the paper cannot be read, has no partner, or the partner has no
    // display name; the control is then cleared instead of keeping an old size.
    if (ReadOption(dataMgr_, "PaperSize", paper) && IsMixedSizePair(paper, paired) &&
        !dataMgr_->GetOptionDisplayNameW("PaperSize", paired, text))
        text.clear();
    if (ctrlWindow_ != nullptr) SetWindowTextW(ctrlWindow_, text.c_str());
    Update();
    return 1;
}

// --- The explanation

int CStaticText_MixPageInfo::Refresh()
{
    GetDisplayState();
    std::string paper;
    std::string rotation;
    std::string enabled;
    ReadOption(dataMgr_, "PaperSize", paper);
    ReadOption(dataMgr_, "ImageRotation", rotation);
    ReadOption(dataMgr_, "EnableMixSizePrint", enabled);
    // Only an explicit "False" skips the paper tests. A paper that both macros list is treated as
    // small, and one that neither lists gets text A.
    if (enabled != "False") {
        if (IsSmallPaper(paper)) return SelectSmallPaperText(rotation) ? 1 : 0;
        if (IsBigPaper(paper)) return SelectBigPaperText(rotation) ? 1 : 0;
    }
    return ShowInfoOf("MixSizeInfo_A") ? 1 : 0;
}

bool IsPaperInSizeMacro(IDataMgr* dataMgr, const char* macro, const std::string& paper)
{
    std::list<std::string> options;
    if (dataMgr == nullptr || !dataMgr->EvaluateMacro(macro, "PaperSize", options)) return false;
    return std::find(options.begin(), options.end(), paper) != options.end();
}

bool CStaticText_MixPageInfo::IsSmallPaper(const std::string& paper)
{
    return IsPaperInSizeMacro(dataMgr_, "@CM_PaperSize_Small", paper);
}

bool CStaticText_MixPageInfo::IsBigPaper(const std::string& paper)
{
    return IsPaperInSizeMacro(dataMgr_, "@CM_PaperSize_Big", paper);
}

bool CStaticText_MixPageInfo::IsRotationSet(const std::string& rotation)
{
    // "Off" and "All" both count as not set here.
    return rotation == "Portrait" || rotation == "Landscape";
}

bool CStaticText_MixPageInfo::SetInfoText(const std::u16string& text)
{
    if (ctrlWindow_ != nullptr) SetWindowTextW(ctrlWindow_, text.c_str());
    Update();
    return true;
}

bool CStaticText_MixPageInfo::ShowInfoOf(const char* feature)
{
    std::u16string text;
    if (dataMgr_ == nullptr || !dataMgr_->GetFeatureDisplayNameW(feature, text)) text.clear();
    return SetInfoText(text);
}

bool CStaticText_MixPageInfo::SelectText(const char* orientation, const char* mixOrientation,
                                         const std::string& rotation)
{
    std::string current;
    std::string mixCurrent;
    ReadOption(dataMgr_, "Orientation", current);
    ReadOption(dataMgr_, "MixPageOrientation", mixCurrent);
    // The inequality acts as an exclusive or. For small paper with "Portrait" and "Landscape",
    // crossed is true: rotation "Off" gives B, while rotation "Portrait" makes both sides true and
    // gives A.
    const bool crossed = current == orientation && mixCurrent == mixOrientation;
    return ShowInfoOf(crossed != IsRotationSet(rotation) ? "MixSizeInfo_B" : "MixSizeInfo_A");
}

bool CStaticText_MixPageInfo::SelectSmallPaperText(const std::string& rotation)
{
    return SelectText("Portrait", "Landscape", rotation);
}

bool CStaticText_MixPageInfo::SelectBigPaperText(const std::string& rotation)
{
    return SelectText("Landscape", "Portrait", rotation);
}

}  // namespace Kvpf
