#include "host/rule_reports.h"

#include <cstddef>
#include <iostream>
#include <optional>
#include <vector>

#include "cstmessage.h"
#include "featurepaper.h"
#include "host/constraint_messages.h"
#include "host/delayed_print.h"
#include "host/host_error.h"
#include "host/joined_text.h"
#include "host/secret_values.h"
#include "host/setting_refusals.h"
#include "host/settings_session.h"
#include "host/utf8_text.h"
#include "support/convert.h"

namespace host {

// A spooler form the paper feature offers (a common or local form) is
// taken when it is the selected form: the paper then reads as the core's
// size for it.
static bool IsSelectedForm(Kvpf::CDeviceModelMgr& manager, const std::string& feature, const std::string& option)
{
    if (feature != "PaperSize") return false;
    std::string selected;
    const std::optional<std::u16string> name = Kvpf::PaperFormName(manager, option);
    if (!name || manager.GetOptionA("SelectedFormName", selected) != S_OK || selected.empty()) return false;
    return Kvpf::WideToUtf8(*name) == selected;
}

Kvpf::RuleChanges ApplyRules(SettingsSession& session, unsigned rules)
{
    Kvpf::RuleChanges changes;
    if (session.Manager().EnsureCstHandler()) Kvpf::ApplySettingsRules(session.Data(), rules, &changes);
    return changes;
}

std::string SaidChange(SettingsSession& session, const Kvpf::RuleChange& change, ChangeTelling telling)
{
    // What changed to match a choice (the choice's own constraints, the
    // tray following it) the sheet tells with its message ("Settings
    // Changed"), a tray chosen that the settings overrule named with them;
    // what the printer's options no longer allow it changes silently, and
    // the roads say it in a sentence.
    if (telling.afterChoice && (change.rule == Kvpf::kRuleSelection || change.rule == Kvpf::kRuleOutputBin)) {
        Kvpf::CCstMessageCreator creator(session.Data(), session.StringLibraries(), nullptr);
        const bool overruled = telling.trayChosen && change.rule == Kvpf::kRuleOutputBin;
        const ShownBox box = CaptureBox([&] { Kvpf::ShowOutputBinMove(creator, change, overruled); });
        if (!box.text.empty()) return "message \"" + box.caption + "\": " + box.text;
    }
    return Kvpf::WideToUtf8(Kvpf::RuleChangeText(session.Data(), change));
}

void WarnIfRulesChange(SettingsSession& session, const std::string& command)
{
    for (const Kvpf::RuleChange& change : ApplyRules(session, Kvpf::kRulesOfJobStart))
        std::cerr << "drvhost " << command << ": " << change.feature << "=" << change.before << " is kept, but "
                  // A hidden value stays on the sheet, out of sight.
                  << (change.rule == Kvpf::kRuleHidden ? "a job takes " : "the sheet and drvhost print take ")
                  << change.feature << "=" << change.after << ": " << SaidChange(session, change) << "\n";
}

std::map<std::string, JobTake> JobTakes(SettingsSession& session, const Kvpf::RuleChanges& jobStart)
{
    std::map<std::string, JobTake> taken;
    for (const Kvpf::RuleChange& change : jobStart) {
        JobTake& take = taken[change.feature];
        take.option = change.after;
        if (!take.sentences.empty()) take.sentences += ' ';
        take.sentences += SaidChange(session, change);
    }
    return taken;
}

// A value the constraints dim out now is kept for when the settings that
// dim it change: the person is told so, as the sheet shows the control
// dimmed, with what a job takes of it meanwhile (a job's start leaves out
// a value the constraints hide, and uses a dimmed one).
void WarnIfDimmed(SettingsSession& session, const std::string& printer, const std::string& feature,
                  const std::string& command, const Kvpf::RuleChanges& jobStart, bool saidAlready)
{
    Kvpf::CDeviceModelMgr& manager = session.Manager();
    // The constraints are read again: the values set since they were last
    // read may dim the feature or lift its dimming.
    if (!manager.EnsureCstHandler() || manager.IsOptionSelectable(feature)) return;
    Kvpf::ICstHandler* handler = manager.GetCstHandler();
    const bool hidden = handler != nullptr && handler->GetFeatureConstraint(feature) == Kvpf::kCstActionHide;
    // What a job takes of the feature (the last value the job's start gives
    // it), and why, unless the road said it.
    std::optional<std::string> taken;
    std::vector<std::string> sentences;
    for (const Kvpf::RuleChange& change : jobStart) {
        if (change.feature != feature) continue;
        taken = change.after;
        if (!saidAlready) sentences.push_back(SaidChange(session, change));
    }
    // The setting as the sheet names it; the command that shows its state
    // takes its keyword.
    std::cerr << "drvhost " << command << ": " << SettingName(manager, feature) << " is "
              << (hidden ? "hidden" : "dimmed") << " by the settings it depends on: it is kept, "
              << (!taken ? "and a job takes it as it is"
                         : "but a job takes " + ShownOption(feature, *taken) +
                               (saidAlready ? std::string() : " (" + Join(sentences) + ")"))
              << "; its state: drvhost options \"" << printer << "\" " << feature << "\n";
}

Kvpf::CstEntryList SetUnderConstraints(SettingsSession& session, const std::string& printer,
                                       const std::string& feature, const std::string& given,
                                       Kvpf::RuleChanges* changed)
{
    // A time of day is typed as HH:MM and kept as its number.
    const std::string option = KeptOption(feature, given);
    RequireSettableOption(session, printer, feature, option);
    Kvpf::CFinalSolutionsInfo solutions;
    if (!session.Data().CheckSelectionWithConstraints(nullptr, 0, feature, option, solutions)) {
        Kvpf::CWhyCstInfo why;
        session.Data().CheckSelectionFlagged(nullptr, 0, feature, option, why);
        const std::string text = ConstraintMessageText(session, why.GetAction(), why.GetMessageName(), feature, option,
                                                  why.GetCauses());
        throw HostError(
            RefusalText(feature, option, {why.GetAction(), why.GetMessageName(), text, why.GetCauses(), {}}));
    }
    Kvpf::CDeviceModelMgr& manager = session.Manager();
    std::vector<std::string> before;
    for (const Kvpf::CstEntry& item : solutions.GetItems()) manager.GetOptionA(item.feature, before.emplace_back());
    manager.ApplySettingsList(solutions);
    for (std::size_t i = 0; i < solutions.GetItems().size(); ++i) {
        const Kvpf::CstEntry& item = solutions.GetItems()[i];
        std::string now;
        manager.GetOptionA(item.feature, now);
        // The model changed the value on its way in (cut it to its store):
        // the command fails, and what it was before stays.
        if (now != item.option && !IsSelectedForm(manager, item.feature, item.option))
            throw HostError(SettingText(manager, item.feature, item.option) +
                            " is not taken: the settings would read " + SettingText(manager, item.feature, now) +
                            (item.feature == feature ? ""
                                                     : " (a setting " + SettingText(manager, feature, option) +
                                                           " needs)") +
                            "; " + item.feature + " stays " + ShownText(manager, item.feature, before[i]));
    }
    // Each other setting the solution changed is a change the person did
    // not make: told, with the setting that made it.
    if (changed != nullptr) changed->clear();
    for (std::size_t i = 0; i < solutions.GetItems().size() && changed != nullptr; ++i) {
        const Kvpf::CstEntry& item = solutions.GetItems()[i];
        std::string now;
        manager.GetOptionA(item.feature, now);
        if (item.feature != feature && now != before[i])
            changed->push_back({Kvpf::kRuleSelection, item.feature, before[i], now, {{feature, option, 0}}});
    }
    // The output tray follows the finishing settings as on the sheet: the
    // bin the rules move it to is the setting this change makes.
    Kvpf::CstEntryList applied = solutions.GetItems();
    for (const Kvpf::RuleChange& move : ApplyRules(session, Kvpf::kRuleOutputBin)) {
        std::erase_if(applied, [&](const Kvpf::CstEntry& earlier) { return earlier.feature == move.feature; });
        applied.push_back({move.feature, move.after, 0});
        if (changed != nullptr) changed->push_back(move);
    }
    return applied;
}

}  // namespace host
