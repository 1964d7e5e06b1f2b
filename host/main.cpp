// drvhost: a command-line program standing in for the print spooler and the
// core printer driver on the simulated machine named by KVPF_MACHINE_ROOT.
#include <exception>
#include <iostream>
#include <string>

#include "support/startupsettings.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/machine_check.h"
#include "machine/machine.h"
#include "win/modules.h"

namespace {

using host::Arguments;

struct Command {
    const char* name;
    int (*run)(const Arguments&, std::ostream&);
    const char* synopsis;
    const char* summary;
    bool usesMachine;  // needs the machine root and its standard folders
    // Reads the printers: warn first when the database has lost them.
    bool readsPrinters = false;
};

int RunHelp(const Arguments& args, std::ostream& out);

const Command kCommands[] = {
    {"install", host::RunInstall, "install DRIVER_FOLDER PRINTER_NAME",
     "copy the driver folder (see its driver.ini) into the machine's driver folder, add the driver and a "
     "printer that uses it",
     true},
    {"list", host::RunList, "list", "list the printers with their driver and port", true, true},
    {"remove", host::RunRemove, "remove PRINTER_NAME", "remove the printer (its driver stays installed)", true},
    {"describe", host::RunDescribe, "describe PRINTER_NAME",
     "load the printer's device description through the description cache and print its features, options "
     "and defaults, where the description came from and how long that took",
     true, true},
    {"core-options", host::RunCoreOptions, "core-options PRINTER_NAME [--devmode FILE] [FEATURE=OPTION ...]",
     "play the PostScript core driver over the printer's data file and show the core driver's features and the "
     "public devmode's fields, from the devmode FILE when given (made at the defaults when missing); each "
     "FEATURE=OPTION is set in FILE (public:FIELD names a public devmode field that shares a core feature's name)",
     true, true},
    {"setting", host::RunSetting, "setting NAME [VALUE]", "show or change a machine setting (listed below)", true},
    {"text", host::RunText, "text TEXT OUT.png [--font FACE] [--size POINTS] [--width PIXELS] [--bold]",
     "lay the text out in the font (points at the screen's resolution; with --width, broken into lines that "
     "wide) and write it as a PNG picture; prints the face the font was realised on, its metrics and the text's "
     "box",
     true},
    {"help", RunHelp, "help", "print this text (also drvhost --help or -h)", false},
};

void PrintUsage(std::ostream& out)
{
    out << "Usage: drvhost COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const Command& c : kCommands) out << "  " << c.synopsis << "\n      " << c.summary << "\n";
    out << "\nMachine settings:\n";
    for (const host::MachineSetting& s : host::MachineSettings())
        out << "  " << s.name << "\n      " << s.meaning << "\n";
    out << "\nThe machine is the folder named by the environment variable " << machine::kRootVariable
        << "\n(now " << machine::Root() << ").\n"
        << "Exit codes: 0 done, 1 the command failed, 2 bad arguments.\n";
}

int RunHelp(const Arguments& args, std::ostream& out)
{
    host::ExpectArgumentCount(args, 0, 0, "help");
    PrintUsage(out);
    return host::kExitOk;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        PrintUsage(std::cerr);
        return host::kExitUsage;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h") name = "help";
    const Arguments args(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        if (name != c.name) continue;
        try {
            if (c.usesMachine) {
                machine::CreateStandardFolders();
                // As a plug-in does at process attach: the levelled log follows
                // "DebugLevel" of the machine and is named after this program.
                Kvps::InitializeStartupSettings(GetModuleHandleW(nullptr));
                if (c.readsPrinters) host::WarnIfDatabaseLostItsDrivers(std::cerr);
            }
            return c.run(args, std::cout);
        } catch (const host::HostError& e) {
            std::cerr << "drvhost " << name << ": " << e.what() << "\n";
            return e.ExitCode();
        } catch (const std::exception& e) {
            std::cerr << "drvhost " << name << ": " << e.what() << "\n";
            return host::kExitFailed;
        } catch (...) {
            std::cerr << "drvhost " << name << ": unexpected failure\n";
            return host::kExitFailed;
        }
    }
    std::cerr << "drvhost: unknown command \"" << name << "\"\n\n";
    PrintUsage(std::cerr);
    return host::kExitUsage;
}
