// The poster fit check: see posterfit.h.
#include "pages/posterfit.h"

#include <memory>

#include "controls/dlgclasses/radios.h"
#include "cstmessages.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "papergeometry.h"
#include "settingread.h"
#include "support/wholenumber.h"

namespace Kvpf {
namespace {

// The one grid whose output sheets are turned: one across, two down.
constexpr std::int64_t kTurnedPosterCode = 258;

}  // namespace

// Works on the surplus in each direction: grid size minus zoomed page size. For a page and sheets
// of 190 by 277 on a 2 by 2 grid, 200 percent gives sw = 38000 - 38000 = 0, which fits; 201
// percent gives -190, too large; 100 percent gives sw = 19000 and sh = 27700, exactly one spare
// sheet each way, too small.
PosterFit ComputePosterFit(const PosterGrid& grid, std::int64_t wi, std::int64_t hi, std::int64_t wo, std::int64_t ho,
                           std::int64_t zoom)
{
    // Surpluses scaled by 100 (the zoom is a percentage).
    std::int64_t sw = 0;
    std::int64_t sh = 0;
    // On the turned grid a sheet's height runs across and its width runs down, so wo and ho change
    // places.
    if (grid.turned) {
        sw = ho * grid.across * 100 - wi * zoom;
        sh = wo * grid.down * 100 - hi * zoom;
    } else {
        sw = wo * grid.across * 100 - wi * zoom;
        sh = ho * grid.down * 100 - hi * zoom;
    }
    PosterFit fit = PosterFit::Fits;
    if (sw < 0 || sh < 0) fit = PosterFit::TooLarge;
    // The turned test is strict, while the other grid already counts a surplus of exactly one
    // sheet. With page and sheet both 190 by 277 on the turned grid, 100 percent leaves sh = 38000
    // - 27700 = 10300, under 19000, and fits; 60 percent leaves 21380 and is too small.
    if (grid.turned) {
        // Only a whole empty sheet down counts, and it outweighs a page too
        // wide.
        if (sh > wo * 100) fit = PosterFit::TooSmall;
    } else if (sw >= wo * 100 && sh >= ho * 100) {
        // A spare sheet in one direction alone does not get here and leaves the result as it was.
        fit = PosterFit::TooSmall;
    }
    return fit;
}

std::string CCstPosterChecker::Read(const std::string& feature)
{
    return CurrentSettingOrEmpty(dataMgr_, feature);
}

bool CCstPosterChecker::TakeSnapshot(const std::string& name, const std::string& value)
{
    // True does not mean that a snapshot was taken: outside "PLW" nothing is recorded, and
    // EvaluatePosterFit repeats this test and answers Fits.
    if (Read("PDLKind") != "PLW") return true;
    reported_.clear();
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        snapshot_[i] = FeatureOptionPair{kKeys[i], std::string()};
        reported_.push_back(i);
    }
    // "DocProp" matches none of the keys, so at the opening all six values come from the stored
    // settings. The flag later picks between the opening messages and those for a change.
    opened_ = name == "DocProp" && value == "OPEN";
    for (FeatureOptionPair& pair : snapshot_) {
        if (pair.feature == name) {
            // The value under change comes from the argument, so the snapshot holds it whatever
            // the data manager currently returns.
            pair.option = value;
        } else if (dataMgr_->GetOptionA(pair.feature, pair.option) != S_OK) {
            // Pairs after the failing one stay empty, so the snapshot must not be evaluated;
            // CheckPoster stops on this result.
            return false;
        }
    }
    return true;
}

// Looks only through reported_, so a key that CheckAndNotify has taken off the list reads as empty
// even though snapshot_ still holds its value.
std::string CCstPosterChecker::GetSnapshotValue(const std::string& key) const
{
    for (std::size_t index : reported_)
        if (snapshot_[index].feature == key) return snapshot_[index].option;
    return std::string();
}

FeatureOptionPairList CCstPosterChecker::ReportedPairs() const
{
    FeatureOptionPairList pairs;
    for (std::size_t index : reported_) pairs.push_back(snapshot_[index]);
    return pairs;
}

// The sizes are written only after the paper information has loaded, so a failure leaves the
// caller's values alone.
bool CCstPosterChecker::GetImageableSize(const std::string& paper, std::int64_t& width, std::int64_t& height)
{
    if (dataMgr_ == nullptr) return false;
    std::unique_ptr<CPaperInfo> info = CPaperInfo::CreateForPaperSize(dataMgr_->GetDeviceModelMgr(), paper);
    if (!info || !info->Load()) return false;
    width = info->imageableWidth;
    height = info->imageableHeight;
    return true;
}

bool CCstPosterChecker::GetPosterGrid(const std::string& posterMode, PosterGrid& grid)
{
    std::vector<std::string> values;
    if (dataMgr_->GetOptionAttributeList("PosterMode", posterMode, "*DdmMap:", values) != S_OK || values.empty())
        return false;
    std::int64_t code = 0;
    if (!ParseWholeNumber(values.front(), code)) return false;
    // A code of 514 gives 514 / 256 = 2 across and 514 % 256 = 2 down; 258 gives 1 and 2 and is
    // also marked as turned.
    grid.across = (code / 256) % 256;
    grid.down = code % 256;
    grid.turned = code == kTurnedPosterCode;
    return true;
}

PosterFit CCstPosterChecker::EvaluatePosterFit()
{
    if (Read("PDLKind") != "PLW") return PosterFit::Fits;
    PosterGrid grid;
    // The grid is looked up before the layout is tested, so a poster mode without a usable code
    // gives Unknown even when the page is no poster. Both results are silent.
    if (!GetPosterGrid(GetSnapshotValue("PosterMode"), grid)) return PosterFit::Unknown;
    if (GetSnapshotValue("PageLayout") != "Poster") return PosterFit::Fits;
    if (GetSnapshotValue("ApplicationZoom") != "On") return PosterFit::Fits;
    const std::string paper = GetSnapshotValue("PaperSize");
    std::string output = GetSnapshotValue("OutputPaperSize");
    // The alias is replaced by the real name so that the comparison below sees equal papers and
    // skips the second lookup.
    if (output == "SameAsPaperSize") output = paper;
    // A zoom that is no whole number cannot be judged.
    std::int64_t zoom = 0;
    if (!ParseWholeNumber(GetSnapshotValue("SpecifyZoomValue"), zoom)) return PosterFit::Unknown;
    std::int64_t wi = 0;
    std::int64_t hi = 0;
    if (!GetImageableSize(paper, wi, hi) || wi <= 0 || hi <= 0) return PosterFit::Unknown;
    std::int64_t wo = wi;
    std::int64_t ho = hi;
    if (output != paper && !GetImageableSize(output, wo, ho)) return PosterFit::Unknown;
    return ComputePosterFit(grid, wi, hi, wo, ho, zoom);
}

void CCstPosterChecker::CheckAndNotify(const std::string& name, const std::string& value)
{
    const PosterFit fit = EvaluatePosterFit();
    if (fit == PosterFit::Fits || dataMgr_ == nullptr) return;
    const std::u16string strings = StringLibraryOf(dataMgr_);
    // This must follow the evaluation: with "PageLayout" already off the list, GetSnapshotValue
    // would return an empty string for it and a poster would be judged as Fits. The changed
    // setting is dropped because messages 25 and 26 receive it separately as name and value. At
    // the opening `name` is no key, so five pairs remain.
    std::erase_if(reported_, [&](std::size_t index) {
        return snapshot_[index].feature == "PageLayout" || snapshot_[index].feature == name;
    });
    const FeatureOptionPairList pairs = ReportedPairs();
    if (fit == PosterFit::TooLarge) {
        if (opened_)
            CCstMessage_34(*dataMgr_, strings, owner_).Show(pairs);
        else
            CCstMessage_25(*dataMgr_, strings, owner_).ShowWithIds(4129, 4132, name, value, pairs);
    } else if (fit == PosterFit::TooSmall) {
        if (opened_)
            CCstMessage_35(*dataMgr_, strings, owner_).Show(pairs);
        else
            CCstMessage_26(*dataMgr_, strings, owner_).Show(name, value, pairs);
    }
}

// --- The constraint handler and its action.

std::unique_ptr<CConstraintAction> CCstHandler_Poster::CreateActionFor(const std::string& feature,
                                                                       const std::string& option,
                                                                       CWhyCstInfo& result)
{
    // The check comes first because it fills `result`, from which the new action takes its code.
    CheckSelectionFlagged(feature, option, result);
    return std::make_unique<CConstraintAction_Poster>(result.GetAction());
}

// Builds a new checker for each call, so no snapshot carries over from one change to the next. The
// result tells whether the settings could be read, not whether a message was shown.
bool CCstHandler_Poster::CheckPoster(const std::string& feature, const std::string& option)
{
    CCstPosterChecker checker(dataMgr_, owner_);
    if (!checker.TakeSnapshot(feature, option)) return false;
    checker.CheckAndNotify(feature, option);
    return true;
}

bool CConstraintAction_Poster::Execute(const std::string& feature, const std::string& option,
                                       IDeviceModelMgr* manager, CWhyCstInfo& result, ICstHandler* handler,
                                       CCstMessageCreator* creator)
{
    // Null for a handler of another class; the change is then made without a poster check.
    auto* poster = dynamic_cast<CCstHandler_Poster*>(handler);
    if (result.GetCauses().empty() && result.GetSolutions().empty()) {
        // The selection conflicts with nothing.
        if (manager == nullptr || FAILED(manager->SetOptionA(feature, option))) return false;
        // The check runs after the option is set, and a false from it does not take the option
        // back.
        return poster == nullptr || poster->CheckPoster(feature, option);
    }
    // With causes or solutions present, the standard action for the code decides. If it cannot be
    // created or returns false, the poster check is not run.
    std::unique_ptr<CConstraintAction> standard = CConstraintAction::Create(result.GetAction());
    if (!standard || !standard->Execute(feature, option, manager, result, handler, creator)) return false;
    return poster == nullptr || poster->CheckPoster(feature, option);
}

// --- The page-layout buttons of the poster and booklet dialog.

bool CRadioButtons_PageLayoutPLW::Initialize(CToolTip* toolTip)
{
    // Naming CRadioButtons as the base makes the template call that class's Initialize directly; a
    // plain virtual call would come back here without end.
    return InitializeWithPosterHandler<CRadioButtons>(*this, toolTip);
}

}  // namespace Kvpf
