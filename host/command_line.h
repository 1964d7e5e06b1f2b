// drvhost's command line: each command declares its positional words and its
// options once; one parser reads every command's arguments against its
// declaration, and its synopsis, its own help and the overview all come from
// the same declarations.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "host/commands.h"

namespace host {

struct OptionDeclaration {
    const char* name;      // "--devmode"
    const char* value;     // what it takes, "FILE"; null for a flag
    bool repeated;         // may be given more than once, its values kept in order
};

struct CommandDeclaration {
    const char* name;
    int (*run)(const Arguments&, std::ostream&);
    const char* words;  // the positional words as the synopsis shows them
    std::size_t minWords;
    std::size_t maxWords;
    std::vector<OptionDeclaration> options;
    const char* summary;
    bool usesMachine;  // needs the machine root and its standard folders
    // Reads the printers: warn first when the database has lost them.
    bool readsPrinters = false;
};

// "set PRINTER_NAME FEATURE OPTION [--devmode FILE] [--kind K]".
std::string Synopsis(const CommandDeclaration& command);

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
