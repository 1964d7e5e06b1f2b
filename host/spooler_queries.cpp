/*
 * Asks the spooler for printers, drivers and driver folders and turns its raw answers into strings
 * and records that own their text. The two listings go through Enumerate, which runs the size
 * protocol, raises HostError on failure and leaves a record count that fits the returned block.
 * The spooler's structures point into that block, so each function copies what it needs before the
 * block goes out of scope. The folder functions differ at the end of the path: DriverDirectory
 * strips the trailing backslash, FolderOfDriverFile keeps it.
 */
#include "host/spooler_queries.h"

#include <cstdint>

#include "host/host_error.h"
#include "machine/machine.h"
#include "spooler/driverinfo.h"
#include "spooler/spoolerblock.h"
#include "win/spooler.h"

namespace host {
namespace {

// A field the spooler leaves null becomes an empty string.
std::string Narrow(LPCWSTR text) { return text ? machine::ToUtf8(text) : std::string(); }

// Runs a spooler enumeration with the size protocol; count is the number of
// records listed (0 when there is nothing to list).
template <typename Call>
Kvpf::SpoolerBlock Enumerate(Call call, DWORD& count, const char* what)
{
    // Starts at zero so that the count is defined even if the call fails before setting it.
    count = 0;
    // The lambda adds &count to the three arguments of the size protocol. Each call writes the
    // count again, so the last one decides.
    Kvpf::SpoolerBlock block = Kvpf::ReadSpoolerBlock(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) { return call(buffer, capacity, needed, &count); });
    if (!block) throw HostError(std::string("cannot list the ") + what + ": " + WinErrorText(block.error));
    // Without data there is no record to point at, and the callers' loops must not run.
    if (block.size == 0) count = 0;
    return block;
}

}  // namespace

std::vector<PrinterEntry> ListPrinters()
{
    DWORD count = 0;
    auto buffer = Enumerate(
        [](LPBYTE buf, DWORD size, LPDWORD needed, LPDWORD returned) {
            return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buf, size, needed, returned);
        },
        count, "printers");
    std::vector<PrinterEntry> printers;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data.get());
    for (DWORD i = 0; i < count; ++i)
        printers.push_back({Narrow(info[i].pPrinterName), Narrow(info[i].pDriverName), Narrow(info[i].pPortName)});
    return printers;
}

std::vector<std::u16string> DriverRecord::Files() const
{
    // These three are listed even when empty, and no duplicates are removed; only the help file is
    // left out when there is none.
    std::vector<std::u16string> files{driverPath, dataFile, configFile};
    if (!helpFile.empty()) files.push_back(helpFile);
    files.insert(files.end(), dependentFiles.begin(), dependentFiles.end());
    return files;
}

std::vector<DriverRecord> ListDrivers()
{
    DWORD count = 0;
    auto buffer = Enumerate(
        [](LPBYTE buf, DWORD size, LPDWORD needed, LPDWORD returned) {
            return EnumPrinterDriversW(nullptr, nullptr, 3, buf, size, needed, returned);
        },
        count, "printer drivers");
    std::vector<DriverRecord> drivers;
    const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data.get());
    auto text = [](LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); };
    for (DWORD i = 0; i < count; ++i) {
        // The last field tells a null list from one that is present but empty; dependentFiles is
        // empty in both cases.
        DriverRecord d{text(info[i].pName),     text(info[i].pDriverPath), text(info[i].pDataFile),
                       text(info[i].pConfigFile), text(info[i].pHelpFile), {}, info[i].pDependentFiles != nullptr};
        // The list is a run of null-terminated strings closed by an empty one. For "a.dll",
        // "b.dll" f stands at 0, then 6, then at 12, where the null character ends the loop.
        // Stepping by the length alone would stop at the first string's own terminator.
        for (LPCWSTR f = info[i].pDependentFiles; f != nullptr && *f != 0; f += std::char_traits<char16_t>::length(f) + 1)
            d.dependentFiles.emplace_back(f);
        drivers.push_back(std::move(d));
    }
    return drivers;
}

std::u16string DriverDirectory()
{
    const Kvpf::SpoolerBlock block = Kvpf::ReadSpoolerBlock([](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, buffer, capacity, needed);
    });
    const auto* text = block.As<char16_t>();
    if (text == nullptr)
        throw HostError("cannot find the printer-driver directory: " +
                        WinErrorText(block ? GetLastError() : block.error));
    std::u16string dir(text, std::char_traits<char16_t>::length(text));
    while (!dir.empty() && dir.back() == u'\\') dir.pop_back();
    return dir;
}

std::u16string DriverFileFolder(HANDLE printer)
{
    const Kvpf::CDriverInfo3 info(printer);
    if (info.GetInfo() == nullptr)
        throw HostError("cannot read the printer's driver: " + WinErrorText(info.GetError()));
    // A driver without a data file gives an empty folder, not an error.
    return FolderOfDriverFile(info.GetInfo()->pDataFile != nullptr ? info.GetInfo()->pDataFile : u"");
}

std::u16string FolderOfDriverFile(const std::u16string& file)
{
    const std::size_t slash = file.find_last_of(u'\\');
    // The +1 keeps the backslash: for "C:\d\x.dll" slash is 4 and the first five characters,
    // "C:\d\", are returned.
    return slash == std::u16string::npos ? std::u16string() : file.substr(0, slash + 1);
}

}  // namespace host
