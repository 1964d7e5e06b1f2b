// drvhost's command line: each command declares its positional words and its
// options once; one parser reads every command's arguments against its
// declaration, and its synopsis, its own help and the overview all come from
// the same declarations.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/commands.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace host {

// An option a command declares: how the synopsis and the help show it, the
// checks the parser (CLI11) makes of its values and the member of Arguments
// its value goes to. The functions below make one of each type.
struct OptionDeclaration {
    const char* name;     // "--devmode"
    const char* value;    // what it takes, "FILE"; null for a flag
    bool repeated;        // may be given more than once, its values kept in order
    const char* meaning;  // one line of what it does, for the command's own help
    // Adds the option to the parser with the checks of its type.
    std::function<CLI::Option*(CLI::App&)> declare;
    // Puts the value the parser read and checked in its member of the arguments.
    std::function<void(const CLI::Option&, Arguments&)> keep;
};

// Any text, the empty one too; given twice is refused.
OptionDeclaration TextOption(const char* name, const char* value, std::optional<std::string> Arguments::*into,
                             const char* meaning);
// A text that may not be empty: a file or folder name, a hexadecimal list.
OptionDeclaration WordOption(const char* name, const char* value, std::string Arguments::*into, const char* meaning);
// One of the words of `words` ("ps|unidrv"), which the synopsis shows.
OptionDeclaration ChoiceOption(const char* name, const char* words, std::string Arguments::*into, const char* meaning);
// A whole number in decimal digits from `least` to `most`.
OptionDeclaration NumberOption(const char* name, const char* value, std::optional<int> Arguments::*into, int least,
                               int most, const char* meaning);
// A flag, taking no value; given again it stays given.
OptionDeclaration FlagOption(const char* name, bool Arguments::*into, const char* meaning);
// Any text, given as often as wanted; the values kept in order.
OptionDeclaration RepeatedOption(const char* name, const char* value, std::vector<std::string> Arguments::*into,
                                 const char* meaning);
// --set FEATURE=OPTION, given as often as wanted: the settings a command
// makes first, in order.
OptionDeclaration SetOption();

struct CommandDeclaration {
    const char* name;
    int (*run)(const Arguments&, std::ostream&);
    const char* words;  // the positional words as the synopsis shows them
    std::size_t minWords;
    std::size_t maxWords;
    std::vector<OptionDeclaration> options;
    const char* summary;  // one line, for the overview
    const char* details;  // the command's own help: what it does, in full
    bool usesMachine;  // needs the machine root and its standard folders
    // Reads the printers: warn first when the database has lost them.
    bool readsPrinters = false;
    // Refuses (UsageError, or HostError for a named folder that is not
    // there) the words that can be judged without the machine, before it
    // is made; null when the declaration's checks and
    // the printer name's are all there is to judge first. `run` is called
    // only once these checks have passed, and does not make them again.
    void (*checkWords)(const Arguments&) = nullptr;
};

// "set PRINTER_NAME FEATURE OPTION [--devmode FILE] [--kind K]".
std::string Synopsis(const CommandDeclaration& command);

// The command's own help (`drvhost COMMAND --help`): its synopsis, what it
// does and one line for each option.
std::string CommandHelp(const CommandDeclaration& command);

// The text broken into lines of at most `width` columns (counted in
// characters) at its blanks, its first line starting at column `start`,
// each line after it with `indent` blanks; a word longer than a line stands
// alone. Line ends in the text are kept, and a line that begins with a blank
// is kept as it is laid out.
std::string Wrapped(const std::string& text, std::size_t indent, std::size_t width, std::size_t start = 0);

// What the command line asked for: the command's arguments, or its own help
// (then `help` holds it).
struct CommandLine {
    Arguments arguments;
    std::string help;
};

// Reads argv[1] as one of the commands (set in `command`) and the rest as its
// arguments. Raises UsageError for an unknown command (`command` then null)
// or arguments that do not fit the command's declaration.
CommandLine ReadCommandLine(const std::vector<CommandDeclaration>& commands, int argc, char** argv,
                            const CommandDeclaration*& command);

}  // namespace host
