#include "printerdatalock.h"

#include <cstdio>
#include <string>
#include <vector>

#include "spooler/infobuffers.h"
#include "spooler/spoolerblock.h"
#include "win/files.h"
#include "win/spooler.h"
#include "win/threads.h"

namespace Kvpf {
namespace {

// Up to 30 s in steps of 5 ms: writers hold the lock for one package write.
constexpr int kLockAttempts = 6000;
constexpr DWORD kLockPauseMs = 5;

// FNV-1a of the printer's name: one lock file per printer, whatever
// characters its name has.
std::u16string LockFileName(const std::u16string& printerName)
{
    std::uint32_t hash = 2166136261u;
    for (char16_t c : printerName) {
        hash = (hash ^ (c & 0xFF)) * 16777619u;
        hash = (hash ^ (c >> 8)) * 16777619u;
    }
    char text[32];
    std::snprintf(text, sizeof text, "~settings-%08x.lock", static_cast<unsigned>(hash));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// The machine's printer-driver folder, which every process of the machine
// shares; empty when the spooler gives none.
std::u16string DriverFolder()
{
    const SpoolerBlock folder = ReadSpoolerBlock([](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, buffer, capacity, needed);
    });
    const auto* text = folder.As<WCHAR>();
    if (text == nullptr) return {};
    return std::u16string(text);
}

}  // namespace

CPrinterDataWriteLock::CPrinterDataWriteLock(HANDLE printer)
{
    const std::u16string folder = DriverFolder();
    CPrinterInfoBuffer info(printer, 4);
    if (folder.empty() || !info.LoadPrinterInfo()) return;
    const auto* level4 = reinterpret_cast<const PRINTER_INFO_4W*>(info.Get());
    if (level4->pPrinterName == nullptr) return;
    std::u16string path = folder;
    if (path.back() != u'\\') path += u'\\';
    path += LockFileName(level4->pPrinterName);
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        file_.reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file_ || GetLastError() != ERROR_SHARING_VIOLATION) return;
        Sleep(kLockPauseMs);
    }
}

}  // namespace Kvpf
