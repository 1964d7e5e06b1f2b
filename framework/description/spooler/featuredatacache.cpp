/*
 * Ties feature values cached in the printer data to one description through a stored ID word.
 * Readers compare that word with the expected hash before they fetch a value, and a mismatch reads
 * the same as an absent value. Writing stores only the value behind its header and leaves both ID
 * values as they are.
 */
#include "spooler/featuredatacache.h"

#include <cstring>
#include <new>

#include "spooler/printerdata.h"

namespace Kvpf {
namespace {

// The first 32-bit word of a value (little-endian); false when the value is
// missing. A value shorter than four bytes has its missing bytes as zero.
bool ReadFirstWord(HANDLE hPrinter, const char16_t* name, std::uint32_t& word)
{
    DWORD size = 0;
    std::unique_ptr<BYTE[]> data = GetPrinterDataAlloc(hPrinter, name, size);
    if (!data) return false;
    word = 0;
    // Bytes 34 12 alone give 0x1234; bytes after the fourth are ignored.
    for (DWORD i = 0; i < size && i < 4; ++i) word |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    return true;
}

}  // namespace

bool IsFeatureDataCacheIdValid(HANDLE hPrinter, std::int32_t expectedHash)
{
    std::uint32_t id = 0;
    if (!ReadFirstWord(hPrinter, u"FeatureDataCache_ID", id)) return expectedHash == 0;
    return id == static_cast<std::uint32_t>(expectedHash);
}

std::unique_ptr<BYTE[]> ReadFeatureDataCacheIfValid(HANDLE hPrinter, const WCHAR* name, DWORD& size,
                                                    std::int32_t expectedHash)
{
    if (name == nullptr || !IsFeatureDataCacheIdValid(hPrinter, expectedHash)) return nullptr;
    return GetPrinterDataAlloc(hPrinter, name, size);
}

bool IsFeatureDataCacheIdConfirmed(HANDLE hPrinter)
{
    std::uint32_t id = 0;
    std::uint32_t check = 0;
    // The results can be ignored because a failed read leaves the word at 0, so two missing values
    // confirm each other.
    ReadFirstWord(hPrinter, u"FeatureDataCache_ID", id);
    ReadFirstWord(hPrinter, u"FeatureDataCache_ID_Check", check);
    return id == check;
}

bool WriteFeatureDataCache(HANDLE hPrinter, const WCHAR* name, const void* data, DWORD length)
{
    if (name == nullptr || data == nullptr || length == 0) return false;
    // Keeps the sum below from wrapping: the largest length let through is 0xFFFFFFF7, which gives
    // a total of 0xFFFFFFFF.
    if (length > 0xFFFFFFFFu - kFeatureDataCacheHeaderSize) return false;
    const DWORD total = length + kFeatureDataCacheHeaderSize;
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[total]);
    if (!block) return false;
    // Byte 6 carries the data offset, 8, so four bytes of data make a value of 12 bytes with the
    // data at 8.
    const BYTE header[kFeatureDataCacheHeaderSize] = {0, 0, 0, 0, 1, 0, kFeatureDataCacheHeaderSize, 0};
    std::memcpy(block.get(), header, sizeof(header));
    std::memcpy(block.get() + kFeatureDataCacheHeaderSize, data, length);
    return SetPrinterDataRaw(hPrinter, name, block.get(), total);
}

}  // namespace Kvpf
