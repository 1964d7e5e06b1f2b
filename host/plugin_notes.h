// What the plug-ins say on the debug output for a person to read: the
// values of a devmode they brought into a setting's range, the changes the
// device data model's session made, the parts of a job they left out. The
// host program shows each as a `Plug-in:` line. The changes a sheet's rules
// make of the settings kept the host words itself, as it words every
// road's.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace host {

class SettingsSession;

// Reads the notes of one kind (the strings that begin with its prefix) the
// plug-ins say on the debug output after the reader is made.
class PluginNotes {
public:
    explicit PluginNotes(std::string prefix);

    // The notes said since the last Take, without their line ends, each
    // once in the reader's life (a page that says one again adds none).
    std::vector<std::string> Take();

private:
    std::string prefix_;
    std::size_t from_;
    std::set<std::string> said_;
};

// Writes each note said since the last Take as `Plug-in: NOTE` on a line of
// its own, a control byte in it written out.
void ShowPluginNotes(PluginNotes& notes, std::ostream& out);

// A session of the printer for the description's wording alone (display
// names, the sentences of a change): at the defaults, its devmode saying
// nothing, its notes kept.
std::unique_ptr<SettingsSession> WordingSession(const std::string& printer);

// What the plug-in's rules changed of the settings kept (the notes
// Kvpf::GiveOutRuleChanges writes as a sheet opens and at its OK), said as
// every road says a rule's change: SaidChange, over a session of the
// printer made for the wording when the first change comes.
class PluginRuleChanges {
public:
    // `lead` goes before each sentence ("drvhost sheet: ").
    PluginRuleChanges(std::string printer, std::string lead);
    ~PluginRuleChanges();
    PluginRuleChanges(const PluginRuleChanges&) = delete;
    PluginRuleChanges& operator=(const PluginRuleChanges&) = delete;

    // Writes a line `LEAD SENTENCE` for each change given out since the
    // last call, each once.
    void Say(std::ostream& out);

private:
    std::string printer_;
    std::string lead_;
    PluginNotes notes_;
    std::unique_ptr<SettingsSession> wording_;
};

}  // namespace host
