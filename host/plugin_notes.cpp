/*
 * Picks the plug-ins' notes out of the machine's debug strings by prefix and prints the new ones.
 * PluginNotes holds a position in that log and the set of notes already given. ShowPluginNotes
 * prints what Take returns, while PluginRuleChanges parses each note and words it through a
 * settings session.
 */
#include "host/plugin_notes.h"

#include <optional>

#include "host/rule_reports.h"
#include "host/settings_session.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "settingsrules.h"

namespace host {

PluginNotes::PluginNotes(std::string prefix) : prefix_(std::move(prefix)), from_(machine::DebugStrings().size()) {}

std::vector<std::string> PluginNotes::Take()
{
    const std::vector<std::u16string> strings = machine::DebugStrings();
    const std::u16string prefix = machine::FromUtf8(prefix_);
    // The strings were cleared since: all of them are new.
    if (from_ > strings.size()) from_ = 0;
    std::vector<std::string> notes;
    for (std::size_t i = from_; i < strings.size(); ++i) {
        if (strings[i].rfind(prefix, 0) != 0) continue;
        std::string line = machine::ToUtf8(strings[i]);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        // Line ends are gone by now, so "x\n" and "x\r\n" count as one note. The set keeps its own
        // copy, which leaves the line free to move.
        if (said_.insert(line).second) notes.push_back(std::move(line));
    }
    // Strings without the prefix are passed over for good too. After a clear, from_ 5 with 2
    // strings restarts at 0 and ends at 2.
    if (strings.size() > from_) from_ = strings.size();
    return notes;
}

}  // namespace host

namespace host {

void ShowPluginNotes(PluginNotes& notes, std::ostream& out)
{
    for (const std::string& note : notes.Take()) out << "Plug-in: " << ControlBytesShown(note) << "\n";
}

}  // namespace host

namespace host {

std::unique_ptr<SettingsSession> WordingSession(const std::string& printer)
{
    return std::make_unique<SettingsSession>(printer, std::string(), nullptr, SettingsSession::Start::Defaults,
                                             SettingsSession::NotesTold::Kept);
}

PluginRuleChanges::PluginRuleChanges(std::string printer, std::string lead)
    : printer_(std::move(printer)), lead_(std::move(lead)), notes_(Kvpf::kRuleChangeNotePrefix)
{
}

// Defined here because unique_ptr needs the complete SettingsSession to delete it, and the header
// only declares that class.
PluginRuleChanges::~PluginRuleChanges() = default;

void PluginRuleChanges::Say(std::ostream& out)
{
    for (const std::string& note : notes_.Take()) {
        // A note that does not parse is dropped for good, as Take has already counted it as said.
        const std::optional<Kvpf::RuleChange> change = Kvpf::ReadRuleChangeNote(note);
        if (!change) continue;
        // The display names are the description's: a session at the
        // defaults, whose devmode says nothing, words them.
        if (!wording_) wording_ = WordingSession(printer_);
        out << lead_ << SaidChange(*wording_, *change) << "\n";
    }
}

}  // namespace host
