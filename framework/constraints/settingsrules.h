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
// run them here and nowhere else, and each change comes back with the
// settings that made the rule act, so that every road can say what changed
// and why.
//
// Error style: Booleans. Apply is false only where the run stops: the
// output-bin rule proposes more than one change, or the opening check
// refused the opening rules' resolution; the changes made before stay.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cstrecords.h"
#include "win/types.h"

namespace Kvpf {

class CCstHandler_OutputBin;
class CCstMessageCreator;
class IDataMgr;

// The rules, as flags named by what each runs. A run applies those it is
// given in this order: the opening constraints, the hidden values, the
// output-bin rule, the job-start constraints, and the hidden values again
// after a job-start constraint changed something.
enum SettingsRule : unsigned {
    kRuleDocPropOpen = 1,    // the constraints of "DocProp" = "OPEN"
    kRuleOutputBin = 2,      // the output tray follows the finishing settings
    kRulePrintingStart = 4,  // the constraints of "Printing" = "START"
    kRuleHidden = 8,         // a value the constraints hide takes its feature's default
    // Not a rule a run applies: the constraints of a setting a person chose
    // changed another setting with it (their solution), which the roads
    // tell as they tell a rule's change.
    kRuleSelection = 16,
};

// What a sheet opening over the settings resolves: its constraints, then
// the tray.
inline constexpr unsigned kRulesOfOpening = kRuleDocPropOpen | kRuleOutputBin;
// What a job's start resolves: what the sheet's opening resolves, then the
// job-start constraints; a value hidden then is not used.
inline constexpr unsigned kRulesOfJobStart = kRulesOfOpening | kRulePrintingStart | kRuleHidden;

// One setting a rule changed.
struct RuleChange {
    SettingsRule rule = kRuleDocPropOpen;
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
    // What the job-start constraints of the last run resolved to (the
    // pseudo-selection itself left out), each pair applied: the job's start
    // hands the same list on to the core driver's features
    // (CDeviceModelMgr::ApplySettingsList).
    const CFinalSolutionsInfo& JobStartSolutions() const { return jobStartSolutions_; }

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
    CFinalSolutionsInfo jobStartSolutions_;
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

// The prefix of the note a sheet writes on the debug output for each change
// its rules made of the settings kept (as it opens, the tray at OK), so
// that the program that shows the sheet can say it in the words every road
// says a rule's change with.
inline constexpr char kRuleChangeNotePrefix[] = "Rule change: ";

// The change as that note, on one line: kRuleChangeNotePrefix, then the
// rule's flag, the feature, the option before, the option after and the
// causes (FEATURE=OPTION joined by commas), separated by spaces; a byte of a
// field that would end or split it (a space, '%', ',', '=', a control byte)
// is written as %XX.
std::string RuleChangeNote(const RuleChange& change);
// The change a note says (a line RuleChangeNote wrote, its line end left
// out); nothing for a line that is no such note.
std::optional<RuleChange> ReadRuleChangeNote(std::string_view note);
// Writes each change's note on the debug output, a line each: how a sheet
// gives out what its rules changed of the settings kept.
void GiveOutRuleChanges(const RuleChanges& changes);

// One sentence that says what the rule changed and why, in the settings'
// display names: text 4260 (a setting the rules do not allow with its
// causes), 4261 (the tray, with the settings it follows) or 4262 (a change
// that follows the others).
std::u16string RuleChangeText(IDataMgr& dataMgr, const RuleChange& change, HWND window = nullptr);

}  // namespace Kvpf
