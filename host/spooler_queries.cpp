#include "host/spooler_queries.h"

#include <cstdint>

#include "host/host_error.h"
#include "machine/machine.h"
#include "spooler/driverinfo.h"
#include "win/spooler.h"

namespace host {
namespace {

std::string Narrow(LPCWSTR text) { return text ? machine::ToUtf8(text) : std::string(); }

// Runs a spooler enumeration with the size protocol (first call for the size,
// second for the data) into an 8-byte aligned buffer.
template <typename Call>
std::vector<std::uint64_t> Enumerate(Call call, DWORD& count, const char* what)
{
    DWORD needed = 0;
    count = 0;
    if (call(nullptr, 0, &needed, &count)) return {};
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        throw HostError(std::string("cannot list the ") + what + ": " + WinErrorText(GetLastError()));
    if (needed == 0) return {};  // nothing to list
    std::vector<std::uint64_t> buffer((needed + 7) / 8);
    if (!call(reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &count))
        throw HostError(std::string("cannot list the ") + what + ": " + WinErrorText(GetLastError()));
    return buffer;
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
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        printers.push_back({Narrow(info[i].pPrinterName), Narrow(info[i].pDriverName), Narrow(info[i].pPortName)});
    return printers;
}

std::vector<std::u16string> DriverRecord::Files() const
{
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
    const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    auto text = [](LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); };
    for (DWORD i = 0; i < count; ++i) {
        DriverRecord d{text(info[i].pName),     text(info[i].pDriverPath), text(info[i].pDataFile),
                       text(info[i].pConfigFile), text(info[i].pHelpFile), {}, info[i].pDependentFiles != nullptr};
        for (LPCWSTR f = info[i].pDependentFiles; f != nullptr && *f != 0; f += std::char_traits<char16_t>::length(f) + 1)
            d.dependentFiles.emplace_back(f);
        drivers.push_back(std::move(d));
    }
    return drivers;
}

std::u16string DriverDirectory()
{
    DWORD needed = 0;
    GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed);
    std::vector<std::uint64_t> buffer((needed + 7) / 8 + 1);
    DWORD size = static_cast<DWORD>(buffer.size() * 8);
    if (needed == 0 ||
        !GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buffer.data()), size, &needed))
        throw HostError("cannot find the printer-driver directory: " + WinErrorText(GetLastError()));
    std::u16string dir(reinterpret_cast<const char16_t*>(buffer.data()));
    while (!dir.empty() && dir.back() == u'\\') dir.pop_back();
    return dir;
}

std::u16string DriverFileFolder(HANDLE printer)
{
    const Kvpf::CDriverInfo3 info(printer);
    if (info.GetInfo() == nullptr)
        throw HostError("cannot read the printer's driver: " + WinErrorText(info.GetError()));
    return FolderOfDriverFile(info.GetInfo()->pDataFile != nullptr ? info.GetInfo()->pDataFile : u"");
}

std::u16string FolderOfDriverFile(const std::u16string& file)
{
    const std::size_t slash = file.find_last_of(u'\\');
    return slash == std::u16string::npos ? std::u16string() : file.substr(0, slash + 1);
}

}  // namespace host
