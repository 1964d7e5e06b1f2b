/*
 * Reads a printer's driver information from the spooler and picks two things out of it: the
 * driver's name and the first dependent file with a given extension. The level 1 and level 3
 * classes load their block on construction, and their getters only view the owned bytes as the
 * matching structure. The strings such a structure points to therefore live no longer than the
 * object that holds the block.
 */
#include "spooler/driverinfo.h"

#include "spooler/spoolerblock.h"

namespace Kvpf {

CDriverInfo::~CDriverInfo() = default;

void CDriverInfo::Load(HANDLE hPrinter, DWORD level)
{
    buffer_.reset();
    // A driver's information nearly always fits a few kilobytes: offer that
    // first, so that one spooler query usually does, and ask again with the
    // size the spooler reports only when it did not fit.
    constexpr DWORD kFirstOffer = 4096;
    SpoolerBlock block = ReadSpoolerBlock(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) {
            return GetPrinterDriverW(hPrinter, nullptr, level, buffer, capacity, needed);
        },
        kFirstOffer);
    error_ = block.error;
    // The block moves over only on success, so after a failure Buffer() stays null and error_
    // holds the reason.
    if (block) buffer_ = std::move(block.data);
}

const DRIVER_INFO_1W* CDriverInfo1::GetInfo() const { return reinterpret_cast<const DRIVER_INFO_1W*>(Buffer()); }

const DRIVER_INFO_3W* CDriverInfo3::GetInfo() const { return reinterpret_cast<const DRIVER_INFO_3W*>(Buffer()); }

std::u16string GetDriverName(HANDLE hPrinter)
{
    CDriverInfo1 info(hPrinter);
    const DRIVER_INFO_1W* block = info.GetInfo();
    if (block == nullptr || block->pName == nullptr) return {};
    // The return copies the name, because pName points into the block that info frees here.
    return block->pName;
}

bool HasExtension(std::u16string_view fileName, std::u16string_view extension)
{
    const std::size_t dot = fileName.rfind(u'.');
    if (dot == std::u16string_view::npos) return false;
    // The tail keeps its dot: "a.b.CFG" gives ".CFG", which matches ".cfg" but not "cfg".
    const std::u16string_view tail = fileName.substr(dot);
    if (tail.size() != extension.size()) return false;
    auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (lower(tail[i]) != lower(extension[i])) return false;
    return true;
}

std::u16string FindDependentFile(HANDLE hPrinter, std::u16string_view extension)
{
    CDriverInfo3 info(hPrinter);
    const DRIVER_INFO_3W* block = info.GetInfo();
    if (block == nullptr) return {};
    std::u16string found;
    ForEachMultiSzEntry(block->pDependentFiles, [&](std::u16string_view entry) {
        // The walk has no early stop, so the empty test is what keeps the first match from being
        // overwritten by a later one.
        if (found.empty() && HasExtension(entry, extension)) found = entry;
    });
    return found;
}

}  // namespace Kvpf
