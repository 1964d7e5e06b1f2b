// The job commands: add a job to a printer's queue, and make a job's
// job-control header and job-information record as the plug-ins make them
// at print time, over the job's spooler information and the printer's
// settings.
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <vector>

#include "dhdllproxy.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/settings_store.h"
#include "host/utf8_text.h"
#include "host/printer_handle.h"
#include "host/settings_session.h"
#include "host/spooler_queries.h"
#include "jobinfofilename.h"
#include "jobinforecord.h"
#include "machine/machine.h"
#include "pjlmaker.h"
#include "support/convert.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace host {
namespace {

// The options of jobheader and jobinfo besides --set.
struct JobOptions {
    // The first word of the command; ParseJobOptions copies it as given, and the session opens
    // this printer.
    std::string printer;
    DWORD jobId = 0;
    std::vector<std::pair<std::string, std::string>> sets;
    // Stays in force when the arguments carry no mode, since ParseJobOptions passes it as the
    // fallback to value_or.
    int mode = Kvpf::kJclFullHeader;
    bool trailer = false;
    std::string outFile;
};

// Takes the printer from the first word and the job id from the second without counting them, so
// the caller must already have ensured that both are there.
JobOptions ParseJobOptions(const Arguments& args)
{
    JobOptions options;
    options.trailer = args.trailer;
    options.outFile = args.outFile;
    options.mode = args.mode.value_or(options.mode);
    options.printer = args[0];
    const std::string& job = args[1];
    std::uint32_t id = 0;
    // Zero is refused although it parses, because StartDocPrinterW returns 0 for failure and so no
    // job carries that id.
    if (!Kvpf::ParseWholeNumber(job, id) || id == 0)
        throw UsageError("the job id is a positive number, not " + ShownText(job));
    options.jobId = id;
    options.sets = args.sets;
    return options;
}

// The job's record as the print-time code collects it, over the session's
// settings after the --set values.
void CollectRecord(SettingsSession& session, const JobOptions& options, Kvpf::JobInfoRecord& record)
{
    // The --set values go in before anything is collected, so that the record is built over the
    // changed settings.
    CommitSettings(session.Manager(), options.sets);
    Kvpf::SetPlugInModule(nullptr, DriverFileFolder(session.Printer()));
    Kvpf::JobInfoCreate(record);
    // The record keeps a pointer to the session's manager, so the session must outlive it; both
    // callers declare the session first, which destroys it last.
    record.manager = &session.Manager();
    record.passwordKey = session.Context().GetPasswordKey();
    Kvpf::JobInfoSetDoubleWord(record, Kvpf::kJobInfoJobId, options.jobId);
    if (!Kvpf::JobInfoSetPrinterNames(record, session.Printer(), options.jobId))
        throw HostError("the printer has no job " + std::to_string(options.jobId));
    Kvpf::JobInfoCollect(record, session.Printer());
}

}  // namespace

// Starts a document and ends it at once with no page or data written between, which is enough to
// get a job id that jobheader and jobinfo can take.
int RunAddJob(const Arguments& args, std::ostream& out)
{
    const win::ScopedPrinter printer = OpenPrinterOrThrow(args[0], PRINTER_ACCESS_USE);
    std::u16string document = machine::FromUtf8(args[1]);
    // The braces null the members not set below, so the job names no output file and no data type.
    DOC_INFO_1W info{};
    info.pDocName = document.data();
    const DWORD job = StartDocPrinterW(printer.get(), 1, reinterpret_cast<LPBYTE>(&info));
    if (job == 0) throw HostError("cannot add a job: " + WinErrorText(GetLastError()));
    if (!EndDocPrinter(printer.get())) throw HostError("cannot end the job: " + WinErrorText(GetLastError()));
    out << "Added job " << job << " (" << ShownText(args[1]) << ") to \"" << args[0] << "\".\n";
    return kExitOk;
}

int RunConnection(const Arguments& args, std::ostream& out)
{
    if (args[1] != "local" && args[1] != "shared-network")
        throw UsageError("the connection is \"local\" or \"shared-network\", not " + ShownText(args[1]));
    // Administer access is asked for because SetPrinterDataW below writes through this handle; a
    // caller without that right fails here, before the attributes change.
    const win::ScopedPrinter printer = OpenPrinterOrThrow(args[0], PRINTER_ACCESS_ADMINISTER);
    if (!machine::SetPrinterConnection(machine::FromUtf8(args[0]), args[1] == "shared-network"))
        throw HostError("cannot change the printer's attributes: " + WinErrorText(GetLastError()));
    out << "\"" << args[0] << "\" is " << (args[1] == "local" ? "a local printer" : "a shared network printer");
    if (args.emfDespooling) {
        const auto value = static_cast<DWORD>(*args.emfDespooling);
        // SetPrinterDataW returns its error code directly, so the check uses that result and not
        // GetLastError.
        const DWORD error = SetPrinterDataW(printer.get(), u"EMFDespoolingSetting", REG_DWORD,
                                            reinterpret_cast<const BYTE*>(&value), sizeof value);
        if (error != ERROR_SUCCESS) throw HostError("cannot set \"EMFDespoolingSetting\": " + WinErrorText(error));
        out << " with \"EMFDespoolingSetting\" " << value;
    }
    out << ".\n";
    return kExitOk;
}

// Parses only for the UsageError a bad job id raises and drops the result; no printer is opened.
void CheckJobWords(const Arguments& args) { ParseJobOptions(args); }

int RunJobHeader(const Arguments& args, std::ostream& out)
{
    const JobOptions options = ParseJobOptions(args);
    // Comes before the session is opened, so an unusable path ends the command before any setting
    // is committed.
    if (!options.outFile.empty()) RequireOutputFile(options.outFile, "the header file");
    SettingsSession session(options.printer, "");
    Kvpf::JobInfoRecord record;
    CollectRecord(session, options, record);
    // Notes go to the error stream because the header's raw bytes may be going to the output
    // stream.
    for (const std::string& note : UnreadableNameNotes()) std::cerr << "drvhost jobheader: " << note << "\n";
    Kvpf::CPJLMaker maker(session.Manager(), record);
    maker.outputMode = static_cast<Kvpf::JclOutputMode>(options.mode);
    std::string bytes;
    maker.WriteAttributes(bytes);
    // Appended to the same string, so the trailer follows the header directly in the file or on
    // the output.
    if (options.trailer) maker.WriteJobEnd(bytes);
    if (options.outFile.empty()) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    } else {
        WriteOutputFile(options.outFile, "the header file", bytes);
        out << "Wrote the job-control " << (options.trailer ? "header and trailer" : "header") << " of job "
            << options.jobId << " (" << bytes.size() << " bytes) to " << ShownPath(options.outFile) << ".\n";
    }
    return kExitOk;
}

int RunJobInfo(const Arguments& args, std::ostream& out)
{
    const JobOptions options = ParseJobOptions(args);
    if (!options.outFile.empty()) RequireOutputFile(options.outFile, "the record file");
    SettingsSession session(options.printer, "");
    Kvpf::JobInfoRecord record;
    CollectRecord(session, options, record);
    // The buffer is made as large as the announced size, then cut to the count that serializing
    // returns.
    std::string bytes(Kvpf::JobInfoSerializedSize(record), '\0');
    bytes.resize(Kvpf::JobInfoSerialize(record, reinterpret_cast<BYTE*>(bytes.data()), bytes.size()));

    Kvpf::CJobInfoFileName name;
    std::u16string fileName;
    // The key must be set from the job before the file name is asked for; if the first call fails,
    // the second is not made.
    if (FAILED(name.SetKeyFromJob(session.Printer(), options.jobId)) || FAILED(name.GetFileName(fileName)))
        throw HostError("cannot read job " + std::to_string(options.jobId));

    if (options.outFile.empty()) {
        std::ostringstream hex;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // The inner cast stops a negative char from widening: byte E1 would otherwise print as
            // ffffffe1. The width is set for each byte because the stream resets it after every
            // number.
            hex << std::hex << std::setw(2) << std::setfill('0')
                << static_cast<unsigned>(static_cast<unsigned char>(bytes[i]));
            // Sixteen bytes a line, and the last byte always ends its line: with 20 bytes, the
            // breaks fall after indexes 15 and 19.
            hex << ((i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ");
        }
        out << hex.str();
    } else {
        WriteOutputFile(options.outFile, "the record file", bytes);
        out << "Wrote the job information of job " << options.jobId << " (" << bytes.size() << " bytes) to "
            << ShownPath(options.outFile) << ".\n";
    }
    // Printed in both cases, so without an output file it follows the hex dump on the same stream.
    out << "Hand-over file: " << machine::ToUtf8(fileName) << "\n";
    return kExitOk;
}

}  // namespace host
