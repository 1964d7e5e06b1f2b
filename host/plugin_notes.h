// What the plug-ins say on the debug output for a person to read: the
// values of a devmode they brought into a setting's range, the changes the
// device data model's session made, the parts of a job they left out. The
// host program shows each as a `Plug-in:` line.
#pragma once

#include <cstddef>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace host {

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

}  // namespace host
