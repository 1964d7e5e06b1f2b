// The custom-size dialogs of the job's paper and of the two special-paper
// sets, and the special-pages dialog with the special-pages tab's exit: the
// places where the special pages are checked against the finishing.
#include "cstmessages.h"
#include "sppages/spclasses.h"
#include "idatamgr.h"
#include "sppages/checker/spchecker.h"
#include "sppages/spaddctrls.h"
#include "sppages/spdisplayinfo.h"
#include "win/user.h"

namespace Kvpf {

namespace {

struct SizePair {
    const char* width;
    const char* length;
};

constexpr SizePair kJobSize = {"CustomPageWidth", "CustomPageLength"};
constexpr SizePair kFirstSetSize = {"SPCustomPageWidth", "SPCustomPageLength"};
constexpr SizePair kSecondSetSize = {"SPCustomPageWidth2nd", "SPCustomPageLength2nd"};

// The value fits the feature's "*MinValue:" and "*MaxValue:" (a missing
// limit does not restrict).
bool WithinLimits(IDataMgr* dataMgr, const char* feature, std::int32_t value)
{
    std::int32_t limit = 0;
    if (FeatureAttributeNumber(dataMgr, feature, "*MinValue:", limit) && value < limit) return false;
    if (FeatureAttributeNumber(dataMgr, feature, "*MaxValue:", limit) && value > limit) return false;
    return true;
}

// A width larger than the length is exchanged with it after message 87.
// An exchange that would put a value outside its feature's limits is
// refused with the limits message and nothing is written; false then.
bool PutSizeUpright(IDataMgr* dataMgr, HWND window, const SizePair& size)
{
    std::int32_t width = 0;
    std::int32_t length = 0;
    if (dataMgr->GetOptionInt(size.width, width) != S_OK || dataMgr->GetOptionInt(size.length, length) != S_OK)
        return true;
    if (width <= length) return true;
    const std::u16string strings = StringLibraryOf(dataMgr);
    for (const auto& [feature, value] : {std::pair{size.width, length}, std::pair{size.length, width}}) {
        if (!WithinLimits(dataMgr, feature, value)) {
            const std::string name = feature;
            CCstMessage_41(*dataMgr, strings, window, name).Show();
            return false;
        }
    }
    CCstMessage_87(*dataMgr, strings, window).Show();
    dataMgr->SetOptionInt(size.width, length);
    dataMgr->SetOptionInt(size.length, width);
    return true;
}

// With "CoverOptions" "Both" the other set takes the same custom size.
void CopySizeWhenBoth(IDataMgr* dataMgr, const SizePair& from, const SizePair& to)
{
    std::string covers;
    if (dataMgr->GetOptionA("CoverOptions", covers) != S_OK || covers != "Both") return;
    std::int32_t width = 0;
    std::int32_t length = 0;
    if (dataMgr->GetOptionInt(from.width, width) != S_OK || dataMgr->GetOptionInt(from.length, length) != S_OK)
        return;
    dataMgr->SetOptionInt(to.width, width);
    dataMgr->SetOptionInt(to.length, length);
}

// Runs the checker and lets the constraint engine see the flags it left;
// false when it failed (nothing it threw leaves here).
bool RunSPChecker(IDataMgr* dataMgr)
{
    try {
        SPConstraintChecker checker(dataMgr);
        checker.CheckSPConstraints();
        if (dataMgr != nullptr) dataMgr->RefreshConstrainedFeatures();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

LRESULT CDlgSpecifyPaperSize::OnOK(CMsgInfo& msg)
{
    // A size typed into a box reaches the settings only when the box
    // accepts it: take it first, or the exchange would read the one before
    // and the refresh below would throw the typed text away.
    if (!ValidateAllCtrls(msg)) return 0;
    if (!PutSizeUpright(dataMgr_, window_, kJobSize)) return 0;
    // The boxes show the exchanged values, so that the check of the
    // controls keeps them.
    RefreshAllCtrls(msg);
    dataMgr_->SetOptionA("PaperSize", "SpecifySize");
    return CDspDlg::OnOK(msg);
}

LRESULT CDlgSPSpecifyPaperSize::OnOK(CMsgInfo& msg)
{
    // A size typed into a box reaches the settings only when the box
    // accepts it: take it first, or the exchange would read the one before
    // and the refresh below would throw the typed text away.
    if (!ValidateAllCtrls(msg)) return 0;
    if (!PutSizeUpright(dataMgr_, window_, kFirstSetSize)) return 0;
    // The boxes show the exchanged values, so that the check of the
    // controls keeps them.
    RefreshAllCtrls(msg);
    CopySizeWhenBoth(dataMgr_, kFirstSetSize, kSecondSetSize);
    return CDspDlg::OnOK(msg);
}

LRESULT CDlgSPSpecifyPaperSize2nd::OnOK(CMsgInfo& msg)
{
    // A size typed into a box reaches the settings only when the box
    // accepts it: take it first, or the exchange would read the one before
    // and the refresh below would throw the typed text away.
    if (!ValidateAllCtrls(msg)) return 0;
    if (!PutSizeUpright(dataMgr_, window_, kSecondSetSize)) return 0;
    // The boxes show the exchanged values, so that the check of the
    // controls keeps them.
    RefreshAllCtrls(msg);
    CopySizeWhenBoth(dataMgr_, kSecondSetSize, kFirstSetSize);
    return CDspDlg::OnOK(msg);
}

LRESULT CDlgSepcialPage::OnInitDialog(CMsgInfo& msg)
{
    CSP_ListViewDisplayInfo::GetInstance(0)->Load(dataMgr_);
    return CDspDlg::OnInitDialog(msg);
}

LRESULT CDlgSepcialPage::OnOK(CMsgInfo& msg)
{
    // A failed check keeps the dialog open rather than leave stale flags.
    if (!RunSPChecker(dataMgr_)) return 0;
    return CDspDlg::OnOK(msg);
}

LRESULT CTabSepcialPage::OnKillActive(CMsgInfo& msg)
{
    if (!RunSPChecker(dataMgr_)) {
        // The page stays, as it does when a control refuses its value.
        SetWindowLongPtrW(window_, DWLP_MSGRESULT, TRUE);
        return 1;
    }
    return CDspTab::OnKillActive(msg);
}

}  // namespace Kvpf
