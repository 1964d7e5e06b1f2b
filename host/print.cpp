// print: a PostScript document printed on a printer as an application
// prints it, through the printer's rendering plug-in loaded by the host's
// core driver (host/coredriver/), and a copy of the job's spool file.
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "host/commands.h"
#include "host/coredriver/printjob.h"
#include "host/host_error.h"
#include "host/printer_handle.h"
#include "host/settings_session.h"
#include "machine/machine.h"

namespace host {
namespace {

constexpr const char* kUsage =
    "print PRINTER_NAME [--devmode FILE] [--set FEATURE=OPTION]... [--supplied-res atend|header] INPUT.ps OUTPUT";

}  // namespace

int RunPrint(const Arguments& args, std::ostream& out)
{
    const std::string said = std::string("usage: drvhost ") + kUsage;
    Arguments rest;
    coredriver::SuppliedResources supplied = coredriver::SuppliedResources::AtEnd;
    bool suppliedGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--supplied-res") {
            rest.push_back(args[i]);
            continue;
        }
        if (suppliedGiven || i + 1 >= args.size()) throw UsageError("--supplied-res needs a value once; " + said);
        const std::string& value = args[++i];
        if (value != "atend" && value != "header")
            throw UsageError("--supplied-res is \"atend\" or \"header\", not \"" + value + "\"; " + said);
        supplied = value == "header" ? coredriver::SuppliedResources::InHeader : coredriver::SuppliedResources::AtEnd;
        suppliedGiven = true;
    }
    const SettingsArguments parsed = ParseSettingsArguments(rest, {3, 3, true, false, true}, kUsage);
    const std::string& printer = parsed.positional[0];
    const std::string& input = parsed.positional[1];
    const std::string& output = parsed.positional[2];
    CheckPrinterName(printer);

    coredriver::PrintRequest request;
    request.printerName = printer;
    // The document's pages stay in its file and are read as they print.
    try {
        request.content.document = coredriver::ReadDscDocument(input);
    } catch (const std::system_error& e) {
        throw HostError("cannot read " + input + ": " + e.code().message());
    } catch (const std::runtime_error& e) {
        throw HostError(input + " is no PostScript document this host can place: " + e.what());
    }
    request.content.suppliedResources = supplied;
    request.documentName = machine::FromUtf8(std::filesystem::path(input).filename().string());
    {
        // The application's devmode: the given devmode file, else the user's
        // default devmode of the printer, with the --set values made one after
        // another as `set` makes them, under the constraints.
        if (!parsed.devmodeFile.empty() && !std::filesystem::exists(parsed.devmodeFile))
            throw HostError("cannot read the devmode file " + parsed.devmodeFile);
        SettingsSession session(printer, parsed.devmodeFile);
        for (const auto& [feature, option] : parsed.sets) {
            SetUnderConstraints(session, printer, feature, option);
            session.SetPublicField(feature, option);
        }
        request.devmode = session.Devmode();
    }

    const coredriver::PrintResult result = coredriver::PrintDocument(request);
    for (const std::string& note : result.notes) out << "Core driver: " << note << "\n";
    std::uintmax_t size = 0;
    if (result.jobId != 0) {
        std::error_code error;
        std::filesystem::copy_file(result.spoolFile, output, std::filesystem::copy_options::overwrite_existing,
                                   error);
        if (error) throw HostError("cannot copy the spool file " + result.spoolFile + " to " + output + ": " +
                                   error.message());
        size = std::filesystem::file_size(output, error);
    }
    if (!result.failure.empty())
        throw HostError(result.failure + (result.jobId != 0 ? " (the spool file so far is in " + output + ")" : ""));
    out << "Printed " << input << " (" << result.pages << (result.pages == 1 ? " page" : " pages") << ") on \""
        << printer << "\" as job " << result.jobId << "; its spool file (" << size << " bytes) is copied to "
        << output << "\n";
    return kExitOk;
}

}  // namespace host
