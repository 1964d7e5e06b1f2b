// change and outputbin: a setting changed as a control of the property
// sheet changes it (the constraint engine's action, with its message boxes
// answered from the queue given on the command line), and the output bin
// that the finishing settings require, as a job's start checks it.
#include <string>
#include <utility>
#include <vector>

#include "cstmessage.h"
#include "csthandler_outputbin.h"
#include "host/commands.h"
#include "host/delayed_print.h"
#include "host/host_error.h"
#include "host/message_answers.h"
#include "host/rule_reports.h"
#include "host/secret_values.h"
#include "host/setting_refusals.h"
#include "host/settings_session.h"
#include "host/settings_store.h"
#include "host/utf8_text.h"
#include "host/watermark_by_name.h"
#include "machine/machine.h"
#include "spooler/printercontext.h"
#include "support/convert.h"
#include "support/timeofday.h"
#include "win/msgbox.h"

namespace host {
namespace {

struct AnswerWord {
    const char* word;
    int answer;
};
constexpr AnswerWord kAnswerWords[] = {{"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}};

const char* AnswerName(int answer)
{
    for (const AnswerWord& word : kAnswerWords)
        if (word.answer == answer) return word.word;
    return "closed without an answer";
}

}  // namespace

machine::MessageBoxAnswer ParseAnswer(const std::string& text)
{
    std::string word = text;
    bool tick = false;
    if (const std::size_t comma = text.find(','); comma != std::string::npos) {
        if (text.substr(comma + 1) != "tick")
            throw UsageError("an answer is ok, cancel, yes or no, optionally followed by \",tick\"; not " +
                             ShownText(text));
        word = text.substr(0, comma);
        tick = true;
    }
    for (const AnswerWord& known : kAnswerWords)
        if (word == known.word) return {known.answer, tick};
    throw UsageError("an answer is ok, cancel, yes or no, optionally followed by \",tick\"; not " + ShownText(text));
}

std::vector<machine::MessageBoxAnswer> ReadAnswers(const Arguments& args)
{
    std::vector<machine::MessageBoxAnswer> answers;
    for (const std::string& value : args.answers) answers.push_back(ParseAnswer(value));
    return answers;
}

void PrintBox(std::size_t number, const machine::MessageBoxRecord& box, std::ostream& out)
{
    out << "box " << number << ": style " << box.style << ", caption \"" << Kvpf::WideToUtf8(box.caption) << "\", "
        << (box.checkBox ? "check box \"" + Kvpf::WideToUtf8(box.valueName) + "\"" : std::string("no check box"))
        << ", answer " << box.answer << " (" << AnswerName(box.answer) << ")" << (box.ticked ? ", ticked" : "")
        << "\n";
    std::string body = Kvpf::WideToUtf8(box.text);
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A value the box inserts (a name given) is outside text.
        out << "  | " << ControlBytesShown(line) << "\n";
        start = end + 1;
    }
}

int RunChange(const Arguments& args, std::ostream& out)
{
    const std::vector<machine::MessageBoxAnswer> answers = ReadAnswers(args);
    const std::string& printer = args[0];
    const std::string& feature = args[1];
    // A time of day is typed as HH:MM and kept as its number.
    const std::string option = KeptOption(feature, args[2]);
    SettingsSession session(printer, args.devmodeFile);
    // The sheet opens over the kept settings: what the printer's options no
    // longer allow becomes what the printer can do (before the settings the
    // command line arranges on its page).
    std::vector<std::string> reasons;
    const Kvpf::RuleChanges opening = ApplyRules(session, Kvpf::kRulesOfOpening);
    for (const Kvpf::RuleChange& change : opening) reasons.push_back(SaidChange(session, change));
    CommitSettings(session.Manager(), args.sets);
    RequireSettableOption(session, printer, feature, option);
    Kvpf::ICstHandler* handler = session.Manager().GetCstHandler();
    if (handler == nullptr) throw HostError("the printer's constraints cannot be read");
    handler->RefreshConstrainedFeatures();

    machine::ResetMessageBoxes();
    for (const machine::MessageBoxAnswer& answer : answers) machine::QueueMessageBoxAnswer(answer.answer, answer.tick);
    const std::unique_ptr<Kvpf::SettingsSnapshot> before = session.Manager().CreateSettingsSnapshot();
    Kvpf::CCstMessageCreator creator(session.Data(), session.StringLibraries(), nullptr);
    const bool committed = session.Data().ChangeOptionWithConstraints(feature, option, handler, &creator);
    // A watermark's name chooses the stored watermark, as the list does.
    if (committed && feature == "wmName") SelectWatermarkByName(session, option);
    // A refused change keeps nothing, the opening's changes neither; the
    // settings a change keeps are those the sheet's rules allow.
    if (!committed) reasons.clear();
    const bool opened = !reasons.empty();
    if (committed)
        for (const Kvpf::RuleChange& change : ApplyRules(session, Kvpf::kRulesOfOpening))
            reasons.push_back(SaidChange(session, change));
    const std::unique_ptr<Kvpf::SettingsSnapshot> after = session.Manager().CreateSettingsSnapshot();

    const std::vector<machine::MessageBoxRecord> boxes = machine::MessageBoxLog();
    for (std::size_t i = 0; i < boxes.size(); ++i) PrintBox(i + 1, boxes[i], out);
    if (boxes.empty()) out << "no message box\n";
    bool changed = false;
    // The opening's changes are committed with the change, as they stand
    // after it.
    if (committed)
        for (const Kvpf::RuleChange& change : opening) {
            const auto now = after->find(change.feature);
            const auto old = before->find(change.feature);
            // One the change moved again is named with the change's own.
            if (now == after->end() || (old != before->end() && old->second != now->second)) continue;
            out << "committed " << change.feature << "=" << ShownOption(session.Manager(), change.feature, now->second)
                << "\n";
        }
    for (const auto& [name, value] : *after) {
        const auto old = before->find(name);
        if (old != before->end() && old->second == value) continue;
        // A temporary setting that followed (a summary derived from the
        // finishing, a dialog's state) is not kept: only the settings the
        // change keeps are named as committed.
        if (name != feature && session.Manager().Context().Storage(name).IsTemporary()) continue;
        out << "committed " << name << "=" << ShownOption(session.Manager(), name, value) << "\n";
        changed = true;
    }
    for (const std::string& reason : reasons) out << reason << "\n";
    // Said before the settings are kept.
    out.flush();
    if (changed || opened) SaveChangedSettings(session, args, feature);
    // Choosing Delayed Print, or its time, says when the jobs will start.
    if (committed && (feature == "JobType" || Kvpf::IsTimeOfDayFeature(feature)))
        if (const std::string notice = DelayedStartNotice(session.Manager(), false); !notice.empty())
            out << notice << "\n";
    if (const std::size_t unused = machine::QueuedMessageBoxAnswers(); unused != 0)
        out << unused << " answer" << (unused == 1 ? " was" : "s were") << " not used\n";
    if (!committed) {
        out << "refused\n";
        return kExitFailed;
    }
    return kExitOk;
}

int RunOutputBin(const Arguments& args, std::ostream& out)
{
    SettingsSession session(args[0], std::string());
    CommitSettings(session.Manager(), args.sets);
    Kvpf::CDeviceModelMgr& manager = session.Manager();
    std::unique_ptr<Kvpf::CCstHandler_OutputBin> check = Kvpf::CreateOutputBinCheck(manager.GetCstHandler(), &manager);
    const Kvpf::FinishingState state = check->ReadFinishingState();
    out << "finishing: finisher " << state.finisher << ", output method " << state.outputMethod << ", staple "
        << state.stapleCode << ", punch " << state.punchCode << ", fold " << state.foldCode << "\n";
    Kvpf::CFinalSolutionsInfo proposal;
    check->ApplySolutions(std::string(), std::string(), proposal);
    std::string current;
    manager.GetOptionA("OutputBin", current);
    if (proposal.GetItems().empty()) {
        out << "unchanged (OutputBin=" << current << ")\n";
        return kExitOk;
    }
    for (const Kvpf::CstEntry& item : proposal.GetItems())
        out << "proposed " << item.feature << "=" << item.option << " (now " << current << ")\n";
    return kExitOk;
}

}  // namespace host
