// drvhost's command line: each command declares its positional words and its
// options once; one parser reads every command's arguments against its
// declaration, and its synopsis, its own help and the overview all come from
// the same declarations.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/commands.h"

namespace host {

// The whole numbers an option takes, both ends included.
struct NumberRange {
    long least;
    long most;
};

struct OptionDeclaration {
    const char* name;      // "--devmode"
    const char* value;     // what it takes, "FILE"; null for a flag
    bool repeated;         // may be given more than once, its values kept in order
    const char* meaning;   // one line of what it does, for the command's own help
    // A whole number in this range, refused by the parser otherwise (before
    // the command touches the machine); any text when not set.
    std::optional<NumberRange> numbers = std::nullopt;
};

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
