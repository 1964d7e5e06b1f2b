// ticket: the special-pages job ticket that the rendering plug-in puts in
// front of a job's header, over the printer's settings after the --set
// values and, with --summary, a special-pages list given in hexadecimal as
// the settings store it.
#include <algorithm>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/host_error.h"
#include "host/settings_session.h"
#include "qpifmaker.h"
#include "support/convert.h"
#include "support/pagerecordlist.h"

namespace host {
namespace {

constexpr const char* kUsage =
    "ticket PRINTER_NAME [--set FEATURE=OPTION]... [--devmode FILE] [--summary HEX] [--out FILE]";
constexpr const char* kSummary = "SpecialPagesSummary";

std::vector<BYTE> ParseSummary(const std::string& hex)
{
    DWORD size = 0;
    if (Kvpf::ParseHexBytes(hex.c_str(), nullptr, size) != E_OUTOFMEMORY || size == 0)
        throw UsageError("the special-pages list is hexadecimal, two digits a byte, not \"" + hex + "\"");
    std::vector<BYTE> bytes(size);
    if (Kvpf::ParseHexBytes(hex.c_str(), bytes.data(), size) != S_OK)
        throw UsageError("the special-pages list is hexadecimal, two digits a byte, not \"" + hex + "\"");
    return bytes;
}

// The number of special pages the stored list holds.
std::int32_t CountSpecialPages(Kvpf::IDeviceModelMgr& manager)
{
    DWORD size = 0;
    manager.GetOptionString(kSummary, nullptr, &size);
    if (size == 0) return 0;
    std::vector<BYTE> summary(size);
    if (manager.GetOptionString(kSummary, summary.data(), &size) != S_OK) return 0;
    Kvpf::SpecialPagesRecordList list;
    return Kvpf::ParseListViewDisplayInfo(list, summary.data(), std::min<std::size_t>(size, summary.size()));
}

}  // namespace

int RunTicket(const Arguments& args, std::ostream& out)
{
    std::string summaryHex;
    std::string outFile;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--summary" || arg == "--out") {
            std::string& target = arg == "--summary" ? summaryHex : outFile;
            if (!target.empty()) throw UsageError(arg + " is given twice; usage: drvhost " + kUsage);
            if (i + 1 >= args.size() || args[i + 1].empty())
                throw UsageError(arg + " needs a value; usage: drvhost " + kUsage);
            target = args[++i];
        } else {
            rest.push_back(arg);
        }
    }
    const SettingsArguments parsed = ParseSettingsArguments(rest, {1, 1, true, false, true}, kUsage);
    const std::string& printer = parsed.positional[0];
    const std::vector<BYTE> summary = summaryHex.empty() ? std::vector<BYTE>() : ParseSummary(summaryHex);

    SettingsSession session(printer, parsed.devmodeFile);
    Kvpf::CDeviceModelMgr& manager = session.Manager();
    CommitSettings(manager, parsed.sets);
    if (!summary.empty() &&
        manager.SetOptionString(kSummary, summary.data(), static_cast<DWORD>(summary.size())) != S_OK)
        throw HostError("the printer does not take this special-pages list");

    Kvpf::CQPIFMaker maker(manager, nullptr);
    if (!maker.IsSpecialPagesEnabled()) {
        out << "Special pages are off for \"" << printer << "\" (pfsst_QPIF_SpecialPages is not ON): no ticket.\n";
        return kExitOk;
    }
    std::string ticket;
    maker.MakeSpecialPages(ticket);
    if (ticket.empty()) {
        if (CountSpecialPages(manager) == 0) {
            out << "The special-pages list of \"" << printer << "\" is empty: no ticket.\n";
            return kExitOk;
        }
        throw HostError("the special-pages ticket cannot be made: a page of the list names a paper, duplex mode, "
                        "cover option or position that the printer's description gives no ticket value");
    }
    if (outFile.empty()) {
        out.write(ticket.data(), static_cast<std::streamsize>(ticket.size()));
        out << "\n";
        return kExitOk;
    }
    WriteHostFileBytes(outFile, ticket);
    out << "Wrote the special-pages ticket of \"" << printer << "\" (" << CountSpecialPages(manager)
        << " special pages, " << ticket.size() << " bytes) to " << outFile << ".\n";
    return kExitOk;
}

}  // namespace host
