// The settings rules applied to a session, and what they changed said.
#pragma once

#include <map>
#include <string>

#include "cstrecords.h"
#include "settingsrules.h"

namespace host {

class SettingsSession;

// Applies the rules (Kvpf::SettingsRule flags) to the session's settings,
// as a sheet opening over them or a job's start does; what they changed.
Kvpf::RuleChanges ApplyRules(SettingsSession& session, unsigned rules);

// How a road tells a change of what a person set.
struct ChangeTelling {
    // The change follows a choice the person just made (a value set, a
    // favorite loaded): what changed to match it (a setting its constraints
    // changed, the tray following it) is told as the sheet tells it then,
    // with its message.
    bool afterChoice = false;
    // The tray moved was one chosen (the person's, a favorite's): the
    // message names it with the settings that overrule it.
    bool trayChosen = false;
};

// The one wording of a change every road says: what changed and why. What
// changed to match a choice is the sheet's message, `message "CAPTION":
// TEXT` on one line (Kvpf::ShowOutputBinMove); any other change (a setting
// the printer's options or the job's start no longer allow) the sentence of
// the sheet's texts, in the settings' display names (Kvpf::RuleChangeText).
std::string SaidChange(SettingsSession& session, const Kvpf::RuleChange& change, ChangeTelling telling = {});

// Writes on the error stream, after "drvhost COMMAND: ", each setting the
// rules of a job's start would change when the sheet opens over the kept
// settings or drvhost print prints them, with why; nothing when they change
// none. The session's settings take the changes (it is not kept).
void WarnIfRulesChange(SettingsSession& session, const std::string& command);

// Sets FEATURE=OPTION as `set` does: the option must be settable
// (RequireSettableOption), the constraints must allow it, and the settings
// they resolve to are applied, the output tray following the rules as it
// does on a page; each is then read back. Raises HostError naming the
// refusal (code, message id and text, causes) or a setting the model did
// not take. Returns the settings applied; `changed` (when given) gets what
// changed besides the setting itself, for the road to say (SaidChange with
// `afterChoice`): each other setting the constraints' solution changed,
// then the tray's move by the rules.
Kvpf::CstEntryList SetUnderConstraints(SettingsSession& session, const std::string& printer,
                                       const std::string& feature, const std::string& option,
                                       Kvpf::RuleChanges* changed = nullptr);

// What a job takes of each setting whose kept value it does not use, from
// the changes the rules of a job's start made (ApplyRules with
// Kvpf::kRulesOfJobStart): the last value each changed setting takes, and
// every sentence that changed it, as `print` says them.
struct JobTake {
    std::string option;
    std::string sentences;
};
std::map<std::string, JobTake> JobTakes(SettingsSession& session, const Kvpf::RuleChanges& jobStart);

// Writes on the error stream, after "drvhost COMMAND: ", that the feature
// is dimmed (or hidden) by the settings it depends on when it is: its value
// is kept, and what a job takes of it by the changes of the job's start
// given (`jobStart`, as JobTakes reads them): the value as it is, or the
// value the rules give it, with why unless `saidAlready` (the road said
// those changes itself).
void WarnIfDimmed(SettingsSession& session, const std::string& printer, const std::string& feature,
                  const std::string& command, const Kvpf::RuleChanges& jobStart, bool saidAlready);

}  // namespace host
