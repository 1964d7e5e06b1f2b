// drvhost: a command-line program standing in for the print spooler and the
// core printer driver on the simulated machine named by KVPF_MACHINE_ROOT.
#include <exception>
#include <iostream>
#include <string>

#include "host/commands.h"
#include "host/host_error.h"
#include "machine/machine.h"

namespace {

using host::Arguments;

struct Command {
    const char* name;
    int (*run)(const Arguments&, std::ostream&);
    const char* synopsis;
    const char* summary;
};

int RunHelp(const Arguments& args, std::ostream& out);

const Command kCommands[] = {
    {"install", host::RunInstall, "install DRIVER_FOLDER PRINTER_NAME",
     "copy the driver folder (see its driver.ini) into the machine's driver folder, add the driver and a "
     "printer that uses it"},
    {"list", host::RunList, "list", "list the printers with their driver and port"},
    {"remove", host::RunRemove, "remove PRINTER_NAME", "remove the printer (its driver stays installed)"},
    {"describe", host::RunDescribe, "describe PRINTER_NAME",
     "load the printer's device description through the description cache and print its features, options "
     "and defaults, where the description came from and how long that took"},
    {"setting", host::RunSetting, "setting NAME [VALUE]",
     "show or change a machine setting (user, computer, acp, country, measure, decimal, os_version, language, "
     "clock, utc_offset_minutes)"},
    {"help", RunHelp, "help", "print this text"},
};

void PrintUsage(std::ostream& out)
{
    out << "Usage: drvhost COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const Command& c : kCommands) out << "  " << c.synopsis << "\n      " << c.summary << "\n";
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
    const std::string name = argv[1];
    const Arguments args(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        if (name != c.name) continue;
        try {
            machine::CreateStandardFolders();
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
