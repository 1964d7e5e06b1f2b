// print: a PostScript document printed on a printer as an application
// prints it, through the printer's rendering plug-in loaded by the host's
// core driver (host/coredriver/), and a copy of the job's spool file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <system_error>
#include <tuple>

#include "host/commands.h"
#include "host/delayed_print.h"
#include "host/coredriver/pclrenderer.h"
#include "host/coredriver/printjob.h"
#include "host/devmode_file.h"
#include "host/host_error.h"
#include "host/message_answers.h"
#include "host/plugin_notes.h"
#include "host/printer_handle.h"
#include "host/rule_reports.h"
#include "host/setting_refusals.h"
#include "host/settings_store.h"
#include "host/test_points.h"
#include "host/settings_session.h"
#include "host/sheet_script.h"
#include "host/utf8_text.h"
#include "host/watermark_by_name.h"
#include "support/convert.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "machine/ui.h"
#include "privatedevmode.h"
#include "spooler/infobuffers.h"
#include "win/gdi.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace host {
namespace {

bool HasEscape(const coredriver::ContextReport& context, const std::string& start)
{
    for (const std::string& line : context.escapes)
        if (line.rfind(start, 0) == 0 && line.find("-> 1", line.size() - 4) != std::string::npos) return true;
    return false;
}

// The priority of a job of the printer; 0 when it cannot be read.
DWORD JobPriority(const std::string& printer, DWORD jobId)
{
    win::ScopedPrinter handle;
    const std::u16string name = machine::FromUtf8(printer);
    if (jobId == 0 || !OpenPrinterW(name.c_str(), handle.out(), nullptr)) return 0;
    Kvpf::CJobInfoBuffer job(handle.get(), jobId, 1);
    if (!job.LoadJobInfo()) return 0;
    return reinterpret_cast<const JOB_INFO_1W*>(job.Get())->Priority;
}

// The document events of every context, the private escapes its rendering
// plug-in received and the route the job data took; the first event the
// user-interface plug-in refused (-1), or empty.
std::string ReportDocumentEvents(const coredriver::PrintResult& result, const std::string& printer, std::ostream& out)
{
    std::string refused;
    std::string route;
    for (std::size_t i = 0; i < result.contexts.size(); ++i) {
        const coredriver::ContextReport& context = result.contexts[i];
        if (i == 0) {
            out << "Document events: ";
        } else {
            out << "Document events of job " << context.jobId << " (priority " << JobPriority(printer, context.jobId)
                << "): ";
        }
        out << coredriver::DescribeDocumentEvents(context.events) << "\n";
        for (const std::string& line : context.escapes) out << "  private escape " << line << "\n";
        for (const std::string& line : context.notes) out << "  " << line << "\n";
        for (const coredriver::DocumentEventRecord& record : context.events)
            if (record.result == -1 && refused.empty()) refused = coredriver::DocumentEventName(record.event);
        if (route.empty() && i == 0 && HasEscape(context, "'FPDj'")) route = "by 'FPDj' on the application's context";
        if (route.empty() && i > 0 && HasEscape(context, "'FPDn'") && HasEscape(context, "'FPDj'"))
            route = "by the job-information job " + std::to_string(context.jobId) + " ('FPDn', 'FPDj')";
    }
    if (route.empty() && !result.contexts.empty()) {
        for (const std::string& line : result.contexts.front().notes)
            if (line.rfind("hand-over file ", 0) == 0) route = "by the hand-over file";
    }
    if (!result.contexts.empty()) out << "Job data: " << (route.empty() ? "not sent" : route) << "\n";
    return refused;
}

// What the job opened with the shell (the accounting web page) since the
// launch `from`: one "launch: VERB FILE" line each.
void ReportShellLaunches(std::size_t from, std::ostream& out)
{
    const std::vector<machine::ui::ShellLaunch> launches = machine::ui::ShellLaunches();
    for (std::size_t i = from; i < launches.size(); ++i)
        out << "launch: " << machine::ToUtf8(launches[i].verb) << " " << machine::ToUtf8(launches[i].file) << "\n";
}

// The message boxes the job's checks showed, numbered; the last one, or
// empty.
std::string ReportMessageBoxes(std::ostream& out)
{
    const std::vector<machine::MessageBoxRecord> boxes = machine::MessageBoxLog();
    for (std::size_t i = 0; i < boxes.size(); ++i) PrintBox(i + 1, boxes[i], out);
    if (boxes.empty()) return std::string();
    const machine::MessageBoxRecord& last = boxes.back();
    std::string text = Kvpf::WideToUtf8(last.text);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return "message box " + std::to_string(boxes.size()) + " \"" + Kvpf::WideToUtf8(last.caption) + "\": " + text;
}

// What the plug-ins say on the debug output during the job about a part of
// it they leave out (a watermark picture they could not read).
PluginNotes LeftOutNotes() { return PluginNotes("Watermark "); }

// PRINTER_NAME INPUT OUTPUT of the command line, the printer's name checked.
std::tuple<const std::string&, const std::string&, const std::string&> PrintTarget(const Arguments& args)
{
    CheckPrinterName(args[0]);
    // Nothing is printed for an output the job could not be written to.
    RequireOutputFile(args[2], "the output file");
    return {args[0], args[1], args[2]};
}

// A request to print the document on the printer. The document's pages stay
// in its file and are read as they print.
coredriver::PrintRequest NewRequest(const std::string& printer, const std::string& input)
{
    coredriver::PrintRequest request;
    request.printerName = printer;
    try {
        request.content.document = coredriver::ReadDscDocument(input);
    } catch (const HostError&) {
        throw;
    } catch (const std::system_error& e) {
        throw HostError("cannot read " + ShownPath(input) + ": " + e.code().message());
    } catch (const std::runtime_error& e) {
        // The reader's own words, which quote nothing of the document.
        throw HostError(ShownPath(input) + " is no PostScript document this host can place: " + e.what());
    }
    request.documentName = machine::FromUtf8(std::filesystem::path(input).filename().string());
    return request;
}

// The application's reset of its context with the devmode; a refusal's
// error is kept for the report.
std::function<void(HDC)> ResetWith(std::vector<BYTE> devmode, DWORD& error)
{
    return [devmode = std::move(devmode), &error](HDC dc) {
        if (ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(devmode.data())) == nullptr)
            error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_INVALID_PARAMETER;
    };
}

// A devmode file the print reads: one that is not there is refused, not
// made at the defaults as the settings commands make it.
void RequireDevmodeFile(const std::string& file)
{
    if (!HostFileIsThere(file))
        throw FileNotFoundError("cannot read the devmode file " + ShownPath(file) + ": No such file or directory");
}

// The job's start over a devmode of the job: a setting the installed
// options no longer allow (a devmode kept from before an option was
// removed, a value set without the rules) becomes what the printer can do,
// as a sheet opened over the devmode would make it, the tray follows the
// finishing and the job-start constraints run: each setting changed is said
// on the error stream on a line of its own, with why, `lead` naming the
// devmode where the job has more than one. The changes said.
Kvpf::RuleChanges StartJob(SettingsSession& session, const std::string& lead = std::string())
{
    Kvpf::RuleChanges changes = ApplyRules(session, Kvpf::kRulesOfJobStart);
    for (const Kvpf::RuleChange& change : changes)
        std::cerr << "drvhost print: " << lead << SaidChange(session, change) << "\n";
    return changes;
}

// The application's devmode: the given devmode file, else the user's
// default devmode of the printer, with the --set values made one after
// another as `set` makes them, under the constraints. Under the Unidrv core
// the renderer speaks the language the settings name (PDLKind).
std::unique_ptr<SettingsSession> ApplicationSession(const Arguments& args, bool unidrvCore)
{
    const std::string& printer = args[0];
    if (!args.devmodeFile.empty()) RequireDevmodeFile(args.devmodeFile);
    auto session = std::make_unique<SettingsSession>(printer, args.devmodeFile);
    // The settings an application sets meet the job's start as on a sheet
    // opened over the devmode.
    StartJob(*session);
    for (const auto& [feature, option] : args.sets) {
        if (!(unidrvCore && feature == "PDLKind")) RequireJobSetting(*session, feature);
        Kvpf::RuleChanges changed;
        SetUnderConstraints(*session, printer, feature, option, &changed);
        // What the value made of the other settings is told as the sheet
        // tells it after a choice: why.
        for (const Kvpf::RuleChange& change : changed)
            std::cerr << "drvhost print: "
                      << SaidChange(*session, change, {.afterChoice = true, .trayChosen = feature == "OutputBin"})
                      << "\n";
        if (feature == "wmName") SelectWatermarkByName(*session, option);
        session->SetPublicField(feature, option);
    }
    // What the settings set left that the rules change; then each value
    // set that is dimmed, once all are set (a later value may dim an
    // earlier one), with what the job takes of it.
    if (!args.sets.empty()) {
        const Kvpf::RuleChanges jobStart = StartJob(*session);
        for (const auto& set : args.sets) WarnIfDimmed(*session, printer, set.first, "print", jobStart, true);
    }
    // The job's type and its copies go together on every road: an
    // application's devmode that asks Sample Print at one copy is refused as
    // the sheet refuses it, before anything is printed.
    RequireJobTypeTakesCopies(*session);
    return session;
}

// The devmode the application resets its context with (--reset-devmode):
// the job goes on with it, so it starts the job as the application's own
// devmode does (StartJob, the job type's copies), what that changes said
// naming it, before anything is printed. The devmode the reset takes.
std::vector<BYTE> ResetDevmode(const std::string& printer, const std::string& file)
{
    RequireDevmodeFile(file);
    SettingsSession session(printer, file);
    const std::string lead = "--reset-devmode " + ShownPath(file) + ": ";
    StartJob(session, lead);
    try {
        RequireJobTypeTakesCopies(session);
    } catch (const HostError& refused) {
        throw HostError(lead + refused.what(), refused.ExitCode());
    }
    return session.Devmode();
}

// Tells the spooler that the job's output is written, as the port does once
// it has sent a job: a printer that keeps printed jobs keeps the job and its
// spool file, any other drops both; a job not spooled whole, or whose spool
// file cannot be removed, stays as it is. Says, for the print's last line,
// what became of the job and where its spool file is afterwards.
std::string SendToPrinter(const std::string& printer, DWORD jobId)
{
    const std::string spoolFile = machine::SpoolFilePath(jobId);
    win::ScopedPrinter handle;
    const std::u16string name = machine::FromUtf8(printer);
    if (!OpenPrinterW(name.c_str(), handle.out(), nullptr) ||
        !SetJobW(handle.get(), jobId, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER))
        return "; the job stays in the queue (" + WinErrorText(GetLastError()) + "), its spool file at " +
               ShownPath(spoolFile);
    // The job still in the queue is one the printer keeps.
    DWORD needed = 0;
    if (!GetJobW(handle.get(), jobId, 1, nullptr, 0, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER)
        return "; the printer keeps printed jobs: the job stays in its queue, its spool file at " +
               ShownPath(spoolFile);
    return " and removed from the spool folder";
}

// The job's spool file copied to OUTPUT (its size; 0 without a job), after
// which the spooler takes every job of the print as sent: `fate` says where
// the job's spool file is then. Raises HostError for an event the plug-in
// failed or a call that failed.
std::uintmax_t CopySpoolFile(const coredriver::PrintResult& result, const std::string& printer,
                             const std::string& refused, const std::string& lastBox, const std::string& output,
                             std::string& fate)
{
    std::uintmax_t size = 0;
    if (result.jobId != 0) {
        size = CopyToOutputFile(output, "the output file", result.spoolFile);
        fate = SendToPrinter(printer, result.jobId);
    }
    // The other jobs the print made (the job data's own job) print as well.
    for (const coredriver::ContextReport& context : result.contexts)
        if (context.jobId != 0 && context.jobId != result.jobId) SendToPrinter(printer, context.jobId);
    if (!refused.empty())
        throw HostError("the user-interface plug-in failed the document at " + refused +
                        (lastBox.empty() ? std::string() : " after " + lastBox) +
                        (result.failure.empty() ? std::string() : " (" + result.failure + ")"));
    if (!result.failure.empty())
        throw HostError(result.failure +
                        (result.jobId != 0 ? " (the spool file so far is in " + ShownPath(output) + ")" : ""));
    return size;
}

// ----- print --core unidrv

// "--overlay PASS=W,N,H": the renderer's overlay request in pass 0 (end of
// page) or 1 (end of document).
void ParseOverlay(const std::string& value, coredriver::PclRendererScript& script)
{
    const std::string refused = "--overlay is PASS=W,N,H with PASS 0 or 1 and three numbers, not " + ShownText(value);
    const std::size_t equals = value.find('=');
    long pass = -1;
    if (equals == std::string::npos || !Kvpf::ParseWholeNumber(value.substr(0, equals), 0, 1, pass)) throw UsageError(refused);
    coredriver::OverlayFlags flags{};
    std::size_t start = equals + 1;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const std::size_t comma = i + 1 < flags.size() ? value.find(',', start) : value.size();
        long number = 0;
        if (comma == std::string::npos || !Kvpf::ParseWholeNumber(value.substr(start, comma - start), INT32_MIN, INT32_MAX, number))
            throw UsageError(refused);
        flags[i] = static_cast<std::int32_t>(number);
        start = comma + 1;
    }
    if (!script.overlay.emplace(static_cast<int>(pass), flags).second)
        throw UsageError("--overlay names pass " + std::to_string(pass) + " twice");
}

// The application's devmode laid out for the Unidrv core, the plug-in's
// block (with its settings) carried over from the session's devmode.
std::vector<BYTE> UnidrvDevmode(std::vector<BYTE> postScript)
{
    win::ScopedInterface<IPrintCoreHelperUni> core(machine::CreateUnidrvCore());
    if (!core) throw HostError("the Unidrv core cannot be made");
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(postScript.data());
    const Kvpf::OemPrivateDevmode* block =
        postScript.size() >= sizeof(DEVMODEW) ? Kvpf::GetOemPrivateDevmode(devmode, Kvpf::kCorePostScript) : nullptr;
    if (block == nullptr || reinterpret_cast<const BYTE*>(block) + block->size > postScript.data() + postScript.size())
        throw HostError("the job's devmode carries no plug-in block");
    std::vector<BYTE> laidOut = WithPluginBlock(core.get(), {}, block, block->size);
    // The application's public settings (paper, orientation, resolution,
    // colour, copies) go with the job as they would in its own devmode; the
    // fields that describe the layout stay the Unidrv core's.
    DEVMODEW publicFields = *devmode;
    const auto* laidOutFields = reinterpret_cast<const DEVMODEW*>(laidOut.data());
    publicFields.dmSpecVersion = laidOutFields->dmSpecVersion;
    publicFields.dmDriverVersion = laidOutFields->dmDriverVersion;
    publicFields.dmSize = laidOutFields->dmSize;
    publicFields.dmDriverExtra = laidOutFields->dmDriverExtra;
    std::memcpy(laidOut.data(), &publicFields, sizeof publicFields);
    return laidOut;
}

// What the plug-in did on the application's context, in order: its pages,
// the renderer's escapes and the texts and pictures it drew.
void ReportContextCalls(const std::vector<machine::DcCall>& calls, std::ostream& out)
{
    out << "Drawn on the application's context:\n";
    for (const machine::DcCall& call : calls) {
        if (call.call == "StartPage" || call.call == "EndPage") {
            out << "  " << call.call << "\n";
        } else if (call.call == "ExtEscape" && (call.flags >> 8) == 0x50) {
            std::int32_t first = 0;
            if (call.input.size() >= sizeof first) std::memcpy(&first, call.input.data(), sizeof first);
            out << "  " << coredriver::EscapeName(call.flags);
            if (call.input.size() >= sizeof first) out << " {" << first << "}";
            out << "\n";
        } else if (call.call == "TextOutW" || call.call == "ExtTextOutW" || call.call == "DrawTextW") {
            char colour[8];
            std::snprintf(colour, sizeof colour, "#%02X%02X%02X", GetRValue(call.textColor),
                          GetGValue(call.textColor), GetBValue(call.textColor));
            out << "  text " << ListedText(machine::ToUtf8(call.text)) << " in \""
                << machine::ToUtf8(call.askedFace.empty() ? call.face : call.askedFace)
                << "\" " << call.fontHeight << (call.fontWeight >= FW_BOLD ? " bold" : "")
                << (call.fontItalic ? " italic" : "") << " " << colour << "\n";
        } else if (call.call.find("DIB") != std::string::npos || call.call.find("Blt") != std::string::npos) {
            out << "  picture (" << call.call << ")\n";
        }
    }
}

int RunPrintUnidrv(const Arguments& args, std::ostream& out)
{
    for (const auto& [option, given] : {std::pair{"--supplied-res", !args.suppliedResources.empty()},
                                        std::pair{"--print-host", args.printHost},
                                        std::pair{"--script", !args.scriptFile.empty()}})
        if (given) throw UsageError(std::string(option) + " is for the PostScript core");
    const std::vector<machine::MessageBoxAnswer> answers = ReadAnswers(args);
    coredriver::PclRendererScript script;
    script.refusedEscapes = testpoints::RefusedEscapes();
    const std::string& resetFile = args.resetDevmodeFile;
    for (const std::string& overlay : args.overlays) ParseOverlay(overlay, script);
    const auto& [printer, input, output] = PrintTarget(args);
    coredriver::PrintRequest request = NewRequest(printer, input);
    std::string delayed;
    {
        const std::unique_ptr<SettingsSession> session = ApplicationSession(args, true);
        // The renderer speaks the printer's page-description language.
        std::string pdl;
        if (session->Manager().GetOptionA("PDLKind", pdl) != S_OK || (pdl != "PCL" && pdl != "PLW"))
            throw HostError("the Unidrv core prints PCL or PLW, and \"PDLKind\" of " + ShownText(printer) + " is " +
                            ShownText(pdl));
        script.pdl = pdl;
        request.devmode = UnidrvDevmode(session->Devmode());
        delayed = DelayedStartNotice(session->Manager(), true);
    }
    for (const std::string& note : UnreadableNameNotes()) std::cerr << "drvhost print: " << note << "\n";
    // Under the Unidrv core the application resets its context after the
    // document started, before the first page.
    DWORD resetError = ERROR_SUCCESS;
    if (!resetFile.empty())
        request.afterStartDoc = ResetWith(UnidrvDevmode(ResetDevmode(printer, resetFile)), resetError);
    request.driver = std::make_shared<coredriver::UnidrvCoreDriver>(script);
    std::vector<machine::DcCall> calls;
    request.beforeDeleteDC = [&calls](HDC dc) { calls = machine::DcJournal(dc); };

    machine::ResetMessageBoxes();
    const std::size_t launchesBefore = machine::ui::ShellLaunches().size();
    for (const machine::MessageBoxAnswer& answer : answers) machine::QueueMessageBoxAnswer(answer.answer, answer.tick);
    PluginNotes leftOut = LeftOutNotes();
    const coredriver::PrintResult result = coredriver::PrintDocument(request);
    ShowPluginNotes(leftOut, out);
    const std::string lastBox = ReportMessageBoxes(out);
    machine::ResetMessageBoxes();
    ReportShellLaunches(launchesBefore, out);
    if (resetError != ERROR_SUCCESS)
        throw HostError("ResetDCW refused the devmode of " + ShownPath(resetFile) + ": " + WinErrorText(resetError));
    out << "Core driver: Unidrv, renderer stand-in (PDL " << script.pdl << ")\n";
    for (const std::string& note : result.notes) out << "Core driver: " << note << "\n";
    const std::string refused = ReportDocumentEvents(result, printer, out);
    ReportContextCalls(calls, out);
    std::string fate;
    const std::uintmax_t size = CopySpoolFile(result, printer, refused, lastBox, output, fate);
    if (!delayed.empty()) out << delayed << "\n";
    out << "Printed " << ShownPath(input) << " (" << result.pages << (result.pages == 1 ? " page" : " pages")
        << ") on \"" << printer << "\" through the Unidrv core as job " << result.jobId << "; its spool file ("
        << size << " bytes) is copied to " << ShownPath(output) << fate << "\n";
    return kExitOk;
}

}  // namespace

int RunPrint(const Arguments& args, std::ostream& out)
{
    testpoints::ArmFaults();
    // --core unidrv prints through the Unidrv core and its renderer.
    if (args.core == "unidrv") return RunPrintUnidrv(args, out);
    if (!args.overlays.empty()) throw UsageError("--overlay is for the Unidrv core");
    const std::vector<machine::MessageBoxAnswer> answers = ReadAnswers(args);
    const std::string& scriptFile = args.scriptFile;
    const coredriver::SuppliedResources supplied = args.suppliedResources == "header"
                                                       ? coredriver::SuppliedResources::InHeader
                                                       : coredriver::SuppliedResources::AtEnd;
    const bool printHost = args.printHost;
    const std::string& resetFile = args.resetDevmodeFile;
    const auto& [printer, input, output] = PrintTarget(args);
    coredriver::PrintRequest request = NewRequest(printer, input);
    request.printHost = printHost;
    request.content.suppliedResources = supplied;
    request.content.refusedEscapes = testpoints::RefusedEscapes();
    std::string delayed;
    {
        const std::unique_ptr<SettingsSession> session = ApplicationSession(args, false);
        request.devmode = session->Devmode();
        // A delayed job says when the printer will start it.
        delayed = DelayedStartNotice(session->Manager(), true);
    }
    for (const std::string& note : UnreadableNameNotes()) std::cerr << "drvhost print: " << note << "\n";

    // The application resets its context with another devmode before the
    // document starts.
    DWORD resetError = ERROR_SUCCESS;
    if (!resetFile.empty()) request.beforeStartDoc = ResetWith(ResetDevmode(printer, resetFile), resetError);
    // The checks' message boxes take the answers in turn; a dialog opened at
    // print time follows the script.
    machine::ResetMessageBoxes();
    const std::size_t launchesBefore = machine::ui::ShellLaunches().size();
    coredriver::PrintResult result;
    PluginNotes leftOut = LeftOutNotes();
    if (scriptFile.empty()) {
        for (const machine::MessageBoxAnswer& answer : answers)
            machine::QueueMessageBoxAnswer(answer.answer, answer.tick);
        result = coredriver::PrintDocument(request);
    } else {
        RunWithDialogScript(out, printer, scriptFile, answers, [&] { result = coredriver::PrintDocument(request); });
    }
    ShowPluginNotes(leftOut, out);
    const std::string lastBox = ReportMessageBoxes(out);
    machine::ResetMessageBoxes();
    ReportShellLaunches(launchesBefore, out);
    if (resetError != ERROR_SUCCESS)
        throw HostError("ResetDCW refused the devmode of " + ShownPath(resetFile) + ": " + WinErrorText(resetError));
    for (const std::string& note : result.notes) out << "Core driver: " << note << "\n";
    const std::string refused = ReportDocumentEvents(result, printer, out);
    std::string fate;
    const std::uintmax_t size = CopySpoolFile(result, printer, refused, lastBox, output, fate);
    if (!delayed.empty()) out << delayed << "\n";
    out << "Printed " << ShownPath(input) << " (" << result.pages << (result.pages == 1 ? " page" : " pages")
        << ") on \"" << printer << "\" as job " << result.jobId << "; its spool file (" << size
        << " bytes) is copied to " << ShownPath(output) << fate << "\n";
    return kExitOk;
}

}  // namespace host
