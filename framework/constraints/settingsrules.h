// The rules the settings follow whichever road changed them, applied in one
// place: the rules the document sheet runs as it opens ("DocProp" = "OPEN":
// a setting that the installed options or the other settings no longer
// allow, such as a staple without a finisher or a tray the configuration
// lacks, becomes what the printer can do), the output-bin rule (the tray
// follows the finishing settings) and the rules of a job's start
// ("Printing" = "START"), and at a job's start the rule that a value the
// constraints hide is not used (the feature prints at its default, as a
// sheet that hides the control leaves no way to see or change it). The
// sheet as it opens, a favorite loaded, each command of the host that
// changes settings or prints and the job's start (CDeviceModelMgr::BeginJob)
// run them here, and each change comes back with the settings that made the
// rule act, so that every road can say what changed and why.
//
// Error style: Booleans. Apply is false only where the run stops: the
// output-bin rule proposes more than one change, or the opening check
// refused the opening rules' resolution; the changes made before stay.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cstrecords.h"
#include "win/types.h"

namespace Kvpf {

class CCstHandler_OutputBin;
class CCstMessageCreator;
class IDataMgr;

// The rules, as flags. A run applies those it is given in this order: the
// opening rules, the hidden values, the output-bin rule (the tray follows
// what the job uses), the job-start rules, and the hidden values again after
// a job-start rule changed something.
enum SettingsRule : unsigned {
    kRuleOpening = 1,    // "DocProp" = "OPEN"
    kRuleOutputBin = 2,  // the output tray follows the finishing settings
    kRuleJobStart = 4,   // "Printing" = "START"
    kRuleHidden = 8,     // a value the constraints hide takes its feature's default
};

// What a sheet opening over the settings resolves: its rules, then the tray.
inline constexpr unsigned kRulesOfOpening = kRuleOpening | kRuleOutputBin;
// What a job's start resolves: the sheet's, then the job-start rules; a
// value hidden then is not used.
inline constexpr unsigned kRulesOfJobStart = kRuleOpening | kRuleOutputBin | kRuleJobStart | kRuleHidden;

// One setting a rule changed.
struct RuleChange {
    SettingsRule rule = kRuleOpening;
    std::string feature;
    std::string before;
    std::string after;
    // The settings that made the rule act, as they were then (the changed
    // setting itself left out); empty for a change that only follows
    // another change of the same rules.
    CstEntryList causes;

    bool operator==(const RuleChange&) const = default;
};

using RuleChanges = std::vector<RuleChange>;

class CSettingsRules {
public:
    // Reads, resolves and changes the settings through the data manager (not
    // owned), as the sheet does; the output-bin rule and the reasons need
    // its constraint handler and device-model manager.
    explicit CSettingsRules(IDataMgr& dataMgr) : dataMgr_(dataMgr) {}
    CSettingsRules(const CSettingsRules&) = delete;
    CSettingsRules& operator=(const CSettingsRules&) = delete;

    // The engine's own output-bin check in place of one over the handler
    // (not owned).
    void SetOutputBinCheck(CCstHandler_OutputBin* check) { outputBin_ = check; }
    // Called with the opening rules' resolution (and whether the resolution
    // was allowed) before any of it is applied: false applies none of it and
    // ends the run, as the sheet does when the resolution would change a
    // printer setting the administrator fixed.
    void SetOpeningCheck(std::function<bool(bool resolved, const CFinalSolutionsInfo& solutions)> check)
    {
        openingCheck_ = std::move(check);
    }

    // Applies the rules given (SettingsRule flags) and adds each setting
    // they changed to Changes().
    bool Apply(unsigned rules);
    const RuleChanges& Changes() const { return changes_; }
    // The opening rules' changes as (feature, option) pairs, as the
    // favorites' messages list the changes a load needed.
    CstEntryList OpeningChanges() const;

private:
    // The resolution of the pseudo-selection, applied as the sheet applies
    // it (every pair, whatever the check returned).
    bool ApplyEvent(SettingsRule rule, const std::string& feature, const std::string& option);
    bool ApplyOutputBin();
    // Each setting a job carries (the devmode's, those kept beside it) that
    // the constraints hide as a whole takes its feature's default, the
    // constraints read again after each change; a feature changes once.
    void ApplyHidden();

    IDataMgr& dataMgr_;
    CCstHandler_OutputBin* outputBin_ = nullptr;
    std::function<bool(bool, const CFinalSolutionsInfo&)> openingCheck_;
    RuleChanges changes_;
};

// The rules applied with a run of their own; the changes are added to
// `changes` (when given).
bool ApplySettingsRules(IDataMgr& dataMgr, unsigned rules, RuleChanges* changes = nullptr);

// Tells the output-bin rule's move as the sheet tells it, with message 16:
// a tray chosen (`chosen`: the person's, a favorite's, a devmode's) that
// the settings overrule is named with the settings against it (the move's
// causes) and the tray it became; a move that another change made is listed
// as a setting changed to match that selection. The box's button; 0 when no
// box could be made.
int ShowOutputBinMove(CCstMessageCreator& creator, const RuleChange& move, bool chosen);

// One sentence that says what the rule changed and why, in the settings'
// display names: text 4260 (a setting the rules do not allow with its
// causes), 4261 (the tray, with the settings it follows) or 4262 (a change
// that follows the others).
std::u16string RuleChangeText(IDataMgr& dataMgr, const RuleChange& change, HWND window = nullptr);

}  // namespace Kvpf
