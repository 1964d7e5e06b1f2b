// ticket: the special-pages job ticket that the rendering plug-in puts in
// front of a job's header, over the printer's settings after the --set
// values and, with --summary, a special-pages list given in hexadecimal as
// the settings store it.
#include <cstdint>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/host_error.h"
#include "host/settings_session.h"
#include "host/settings_store.h"
#include "host/utf8_text.h"
#include "qpifmaker.h"
#include "spooler/spoolerblock.h"
#include "support/convert.h"
#include "support/pagerecordlist.h"
#include "win/littleendian.h"

namespace host {
namespace {

// Both the write in RunTicket and the read in CountSpecialPages go through this one key, so the
// count covers a list given with --summary.
constexpr const char* kSummary = "SpecialPagesSummary";

// The list's bytes: exact pairs of hexadecimal digits, nothing else.
std::vector<BYTE> ParseSummary(const std::string& hex)
{
    // Gives 0 to 15 for a digit of either case, and -1 for any other character, which the loop
    // below turns into an error.
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    const std::string said = "the special-pages list is hexadecimal, two digits a byte";
    // An even length has to be settled first, as the loop reads hex[i + 1] without a bounds check
    // of its own.
    if (hex.size() % 2 != 0)
        throw UsageError(said + ": " + ShownText(hex) + " has an odd number of digits (" + std::to_string(hex.size()) +
                         ")");
    std::vector<BYTE> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        // The offset counts bytes, not digits: in "00zz" the bad pair starts at digit 2 and is
        // reported at byte offset 1.
        if (high < 0 || low < 0)
            throw UsageError(said + "; " + ShownText(hex.substr(i, 2)) + " at byte offset " + std::to_string(i / 2) +
                             " is no byte");
        // The first digit is the high half: "1f" gives 1 * 16 + 15 = 31.
        bytes.push_back(static_cast<BYTE>(high * 16 + low));
    }
    return bytes;
}

// Checks that the list adds up as the settings keep it (see
// support/pagerecordlist.h): its count, each record's kind and length, the
// end byte, and the page range of each exception; raises HostError naming
// the byte offset of the first fault.
void CheckSummary(const std::vector<BYTE>& list)
{
    // It throws on every call, and the checks below rely on that: nothing after a refuse runs on
    // with a bad offset or a size of 0.
    auto refuse = [](std::size_t offset, const std::string& why) {
        throw HostError("the special-pages list is refused at byte offset " + std::to_string(offset) + ": " + why);
    };
    constexpr std::size_t kCountSize = 4;
    if (list.size() < kCountSize) refuse(list.size(), "it ends inside its 4-byte record count");
    const std::uint32_t claimed = win::LoadLe32(list);
    std::uint32_t records = 0;
    std::size_t p = kCountSize;
    // Only the end byte leaves the loop normally. The claimed count does not steer the walk, so a
    // wrong count cannot make it read past the list.
    while (true) {
        if (p >= list.size()) refuse(p, "the list ends without its end byte (00)");
        const BYTE kind = list[p];
        if (kind == Kvpf::kSpecialPagesEnd) break;
        std::size_t size = 0;
        switch (kind) {
        case Kvpf::kSpecialPagesFrontCover:
        case Kvpf::kSpecialPagesBackCover: size = Kvpf::kCoverRecordSize; break;
        case Kvpf::kSpecialPagesInsert: size = Kvpf::kInsertRecordSize; break;
        case Kvpf::kSpecialPagesException: size = Kvpf::kExceptionRecordSize; break;
        default:
            refuse(p, "record kind " + std::to_string(kind) +
                          " is none of 1 front cover, 2 back cover, 3 insert, 4 exception pages");
        }
        // The kind and length bytes must both be there before list[p + 1] is read. The subtraction
        // cannot wrap, as p is below the list's size here.
        if (list.size() - p < 2) refuse(p, "a record of kind " + std::to_string(kind) + " is cut short");
        const std::size_t length = list[p + 1];
        // Only a shorter length is refused. A longer one is accepted, and the walk then skips the
        // whole stated length, not just the known size.
        if (length < size)
            refuse(p + 1, "a record of kind " + std::to_string(kind) + " has the length " + std::to_string(length) +
                              ", less than its " + std::to_string(size) + " bytes");
        if (list.size() - p < length)
            refuse(p, "a record of kind " + std::to_string(kind) + " is cut short: it needs " +
                          std::to_string(length) + " bytes, the list holds " + std::to_string(list.size() - p));
        if (kind == Kvpf::kSpecialPagesException) {
            const std::uint16_t first = win::LoadLe16(list, p + 8);
            const std::uint16_t last = win::LoadLe16(list, p + 10);
            // Equal numbers pass, so an exception may cover a single page.
            if (first > last)
                refuse(p + 8, "the exception pages run from " + std::to_string(first) + " to " +
                                  std::to_string(last) + ", a first page after the last");
        }
        ++records;
        p += length;
    }
    // Compared once the walk has counted the records: 02 00 00 00 00 claims 2 but ends at once
    // with 0, and is refused, while five zero bytes are a valid empty list.
    if (claimed != records)
        refuse(0, "the count says " + std::to_string(claimed) + (claimed == 1 ? " record" : " records") +
                      ", the list holds " + std::to_string(records));
    // Zero bytes after the end byte are accepted as padding.
    for (std::size_t q = p + 1; q < list.size(); ++q)
        if (list[q] != 0) refuse(q, "bytes other than 00 follow the end byte");
}

// The number of special pages the stored list holds.
std::int32_t CountSpecialPages(Kvpf::IDeviceModelMgr& manager)
{
    const Kvpf::SpoolerBlock summary = Kvpf::ReadOptionString(manager, kSummary);
    // An unset option and one of no bytes both count as no pages.
    if (!summary || summary.size == 0) return 0;
    Kvpf::SpecialPagesRecordList list;
    return Kvpf::ParseListViewDisplayInfo(list, summary.data.get(), summary.size);
}

}  // namespace

// Refuses malformed input before it opens the printer, then puts the settings in place, and only
// then lets the maker build the ticket from them. Having no ticket to make is a normal result with
// kExitOk; a list that yields none despite its pages is an error.
int RunTicket(const Arguments& args, std::ostream& out)
{
    const std::string& summaryHex = args.summaryHex;
    const std::string& outFile = args.outFile;
    const std::string& printer = args[0];
    const std::vector<BYTE> summary = summaryHex.empty() ? std::vector<BYTE>() : ParseSummary(summaryHex);
    // Skipped without --summary, because an empty vector would be refused as ending inside its
    // record count.
    if (!summaryHex.empty()) CheckSummary(summary);
    if (!outFile.empty()) RequireOutputFile(outFile, "the ticket file");

    SettingsSession session(printer, args.devmodeFile);
    Kvpf::CDeviceModelMgr& manager = session.Manager();
    CommitSettings(manager, args.sets);
    // Stored after the --set values, so this list is the one that stands if they name the same
    // option. Without --summary the list already in the settings stays in use.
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
    // An empty ticket alone does not tell an empty list from a failed one, so the stored pages are
    // counted: zero is reported as normal, anything else raises the error.
    if (ticket.empty()) {
        if (CountSpecialPages(manager) == 0) {
            out << "The special-pages list of \"" << printer << "\" is empty: no ticket.\n";
            return kExitOk;
        }
        throw HostError("the special-pages ticket cannot be made: a page of the list names a paper, duplex mode, "
                        "cover option or position that the printer's description gives no ticket value");
    }
    if (outFile.empty()) {
        // Written by length, so a zero byte in the ticket would not cut it short. The newline is
        // added for this output only; the file gets the ticket's bytes alone.
        out.write(ticket.data(), static_cast<std::streamsize>(ticket.size()));
        out << "\n";
        return kExitOk;
    }
    WriteOutputFile(outFile, "the ticket file", ticket);
    out << "Wrote the special-pages ticket of \"" << printer << "\" (" << CountSpecialPages(manager)
        << " special pages, " << ticket.size() << " bytes) to " << ShownPath(outFile) << ".\n";
    return kExitOk;
}

}  // namespace host
