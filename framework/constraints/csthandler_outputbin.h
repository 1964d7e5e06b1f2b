// The output-bin rules: over the committed finishing settings, the bin that
// a job must go to, proposed as ("OutputBin", bin) when it differs from the
// committed bin. One rule on every road: a change made on a page or by a
// command, the sheet's OK and a job's start all commit its single proposed
// item (`Commit`), so the tray shown is the tray kept and printed.
//
// Error style: Booleans; the check never fails. A setting that cannot be read
// counts as an empty value, and an unknown or unreadable "OutputMethod"
// counts as "None", so the finisher's rules apply.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "csthandler_override.h"
#include "win/types.h"

namespace Kvpf {

class IDataMgr;
class IDeviceModelMgr;

// The finishing settings the bin rules read.
struct FinishingState {
    // "None" 0, "Light" 1, "BFinisher" 2, "CFinisher" 3, "DFinisher" 4,
    // "CFinisherBooklet" 5, "DFinisherFold" 6, "SBFinisher" 7,
    // "AFinisher" 10, anything else 15.
    std::int32_t finisher = 0;
    bool stacker = false;
    // "None" 0, "LargeStack" 1, "FaceUp" 2, "MailBin1".."MailBin10" 3..12,
    // "FaceDown" 13, "Top" 14, "HCStack" 18.
    std::int32_t outputMethod = 0;
    bool offsetCatchTray = false;
    bool offsetStacking = false;
    std::int32_t stapleCode = 0;  // 11: stapled and folded booklet
    // "None" 0, "Poster" 1, anything else 2.
    std::int32_t pageLayout = 0;
    bool foldAndStaple = false;
    std::int32_t punchCode = 0;
    std::int32_t foldCode = 0;
    bool innerOutputTray = false;
    bool interposer = false;  // a cover or separator from the interposer
    // A mailbox unit is installed: its bins are trays of the printer. True
    // for a model that has no "MailboxUnit" setting.
    bool mailboxUnit = true;

    bool operator==(const FinishingState&) const = default;
};

class CCstHandler_OutputBin : public CCstHandler_Override {
public:
    // Neither pointer is owned; the wrapped handler answers the paper-size
    // macro of the finisher that chooses by paper.
    CCstHandler_OutputBin(ICstHandler* handler, IDeviceModelMgr* manager)
        : CCstHandler_Override(handler), manager_(manager)
    {
    }

    // Adds ("OutputBin", bin) when the rules' bin differs from the committed
    // one; the feature and option are not used. Always true.
    bool ApplySolutions(const std::string& feature, const std::string& option,
                        CFinalSolutionsInfo& solutions) override;

    FinishingState ReadFinishingState();
    std::string ChooseOutputBin(const FinishingState& state);

    // Commits the single pair the rules propose through the manager and adds
    // it to `moved` (when given). False, with nothing committed, when they
    // propose more than one.
    bool Commit(CstEntryList* moved = nullptr);

    // The settings the rules chose the bin by, as they are now: the
    // finisher, and each other one that is not at its "none" value and that
    // the constraints do not hide.
    CstEntryList DecidingSettings();

    // The settings that keep the rules off the tray, as they are now: for a
    // mailbox's tray without the mailbox unit, the unit; the settings just
    // changed (`changedFrom`: each with its value before the change) whose
    // value before sent the job there; else the finishing settings one of
    // whose other values would send the job there with the finisher
    // installed (the staple, punch, fold, booklet or offset), of those the
    // constraints do not dim or hide now; else the installed options one of
    // whose other states would (an inner output tray not installed); else
    // the settings that decide (DecidingSettings), the finisher among them.
    CstEntryList SettingsAgainst(const std::string& tray, const CstEntryList& changedFrom = {});

    // True when the rules would move each tray the list offers, other than
    // the one they choose now, were it chosen: the settings the choice of a
    // tray resolves to (a mailbox's output method) are taken into account,
    // and a tray the constraints refuse is no choice. False when the rules
    // keep one of them, or when a choice would change a finishing setting
    // the rules read through the finishing routines (not foreseen here).
    bool OverridesEveryChoice();

protected:
    IDeviceModelMgr* Manager() const { return manager_; }

private:
    // The bin of a finisher that chooses by paper size ("AFinisher").
    std::string ChooseByPaperSize();
    // Whether the model's tray list has the tray (a model that lists none
    // has every tray).
    bool ListsTray(const std::string& tray);
    // The bin the rules choose with `values` in place of the committed ones.
    std::string BinForeseen(const CstEntryList& values);
    // The committed value (or the one a foreseen choice gives it); empty
    // when it cannot be read.
    std::string Value(const std::string& feature);
    bool Readable(const std::string& feature, std::string& value);

    IDeviceModelMgr* manager_;
    // Values a foreseen choice gives, read in place of the committed ones.
    const CstEntryList* foreseen_ = nullptr;
};

// Why a choice of the feature's list is not kept, where the list is
// offered, when a rule overrides every choice it offers (the output tray,
// OverridesEveryChoice): text 4177 with the list's name, the settings that
// decide and the choice the rules keep. Empty for a feature without such a
// rule, and while a choice of the list is kept.
std::u16string OverruledChoicesReason(IDataMgr& dataMgr, const std::string& feature, const std::u16string& name,
                                      HWND window);

// The output-bin check of this engine.
std::unique_ptr<CCstHandler_OutputBin> CreateOutputBinCheck(ICstHandler* handler, IDeviceModelMgr* manager);

}  // namespace Kvpf
