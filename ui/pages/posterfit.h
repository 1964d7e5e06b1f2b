// The poster fit check of the PLW printer language: a poster prints the page,
// enlarged by the application zoom, on a grid of output sheets (one tile per
// sheet). The check tells the user when the zoomed page is larger than the
// grid (message 25 after a change, 34 when the document properties open) or
// leaves at least a whole row and column of sheets empty (26 after a change,
// 35 at the opening).
//
// The check runs on a snapshot of the six settings that decide the fit, taken
// as they will be once the change under way is made. The controls that
// change those settings through the poster constraint handler below run it
// after each accepted change; the zoom box runs it after an accepted value.
//
// Error style: Booleans; the user is told through the messages. A setting
// that cannot be read, or a paper or poster grid without its information,
// gives no message.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "constraintaction.h"
#include "controls/dlgclasses/ownedparts.h"
#include "csthandler_override.h"
#include "cstmessage.h"
#include "win/types.h"

namespace Kvpf {

// What a poster fit evaluation finds.
enum class PosterFit {
    Fits = 1,      // nothing to report
    Unknown = 2,   // cannot be judged: no message
    TooLarge = 3,  // the zoomed page is larger than the tiles
    TooSmall = 4,  // whole sheets stay empty
};

// The grid of a "PosterMode" option: its first "*DdmMap:" value N holds the
// sheets across in bits 8 to 15 and the sheets down in bits 0 to 7.
struct PosterGrid {
    std::int64_t across = 0;
    std::int64_t down = 0;
    bool turned = false;  // N = 258 (one across, two down): the sheets are turned
};

// The fit of a page of imageable size (wi, hi) zoomed by `zoom` percent on the
// grid of output sheets of imageable size (wo, ho). All arithmetic is in 64
// bits, so no paper size or zoom a description may hold overflows it.
PosterFit ComputePosterFit(const PosterGrid& grid, std::int64_t wi, std::int64_t hi, std::int64_t wo, std::int64_t ho,
                           std::int64_t zoom);

class CCstPosterChecker {
public:
    // The keys of the snapshot, in report order.
    static constexpr std::array<const char*, 6> kKeys = {"PaperSize",        "OutputPaperSize", "ApplicationZoom",
                                                         "SpecifyZoomValue", "PageLayout",      "PosterMode"};

    CCstPosterChecker(IDataMgr* dataMgr, HWND owner) : dataMgr_(dataMgr), owner_(owner) {}
    CCstPosterChecker(const CCstPosterChecker&) = delete;
    CCstPosterChecker& operator=(const CCstPosterChecker&) = delete;
    virtual ~CCstPosterChecker() = default;

    // Records the six settings with `name` taking `value`; nothing unless
    // "PDLKind" is "PLW". False when a setting cannot be read.
    bool TakeSnapshot(const std::string& name, const std::string& value);
    // Evaluates the snapshot and shows the message the result calls for.
    void CheckAndNotify(const std::string& name, const std::string& value);

    PosterFit EvaluatePosterFit();
    // The snapshot value of the key; empty when the key is not reported.
    std::string GetSnapshotValue(const std::string& key) const;
    // The imageable width and height of a paper-size option.
    bool GetImageableSize(const std::string& paper, std::int64_t& width, std::int64_t& height);
    // The pairs still on the report list, in key order.
    FeatureOptionPairList ReportedPairs() const;

private:
    std::string Read(const std::string& feature);
    bool GetPosterGrid(const std::string& posterMode, PosterGrid& grid);

    IDataMgr* dataMgr_;
    HWND owner_;
    bool opened_ = false;
    std::array<FeatureOptionPair, 6> snapshot_;
    std::vector<std::size_t> reported_;  // indexes into snapshot_
};

// The constraint handler of the controls that change a poster setting: every
// change goes through its action, which runs the poster check after the
// change is made.
class CCstHandler_Poster : public CCstHandler_Override {
public:
    CCstHandler_Poster(ICstHandler* wrapped, IDataMgr* dataMgr, HWND owner)
        : CCstHandler_Override(wrapped), dataMgr_(dataMgr), owner_(owner)
    {
    }
    std::unique_ptr<CConstraintAction> CreateActionFor(const std::string& feature, const std::string& option,
                                                       CWhyCstInfo& result) override;
    // The poster check with the feature taking the option; false when a
    // setting cannot be read.
    virtual bool CheckPoster(const std::string& feature, const std::string& option);

private:
    IDataMgr* dataMgr_;
    HWND owner_;
};

class CConstraintAction_Poster : public CConstraintAction_SelectionChange {
public:
    using CConstraintAction_SelectionChange::CConstraintAction_SelectionChange;
    // A change that meets nothing is set at once; any other runs the
    // standard action for its code. A change made is followed by the poster
    // check of the handler (a CCstHandler_Poster).
    bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,
                 CWhyCstInfo& result, ICstHandler* handler, CCstMessageCreator* creator) override;
};

// Initialises a control of a poster setting: its base's initialisation, then
// a poster handler of its own over the data manager's handler (the control's
// window owning the messages) and the information of its feature over that
// handler. Once initialised, nothing is made again.
template <class Base, class Control>
bool InitializeWithPosterHandler(Control& control, CToolTip* toolTip)
{
    if (control.HasDspInfo() && control.GetOwnedCstHandler() != nullptr) return true;
    IDataMgr* dataMgr = control.GetDataMgr();
    if (!control.Base::Initialize(toolTip) || dataMgr == nullptr) return false;
    auto handler = std::make_unique<CCstHandler_Poster>(dataMgr->GetCstHandler(), dataMgr, control.GetCtrlWindow());
    InstallOwnedHandler(control, dataMgr, std::move(handler));
    return true;
}

}  // namespace Kvpf
