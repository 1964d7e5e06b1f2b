#include "watermark/print/dibfile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "win/files.h"
#include "win/memory.h"
#include "win/scoped.h"

namespace Kvpf {

namespace {

constexpr UINT kMovableZeroed = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr DWORD kReadPiece = 32768;

std::uint32_t Le32(const BYTE* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

bool ReadDibFileBytes(HANDLE file, void* into, DWORD size)
{
    DWORD read = 0;
    return ReadFile(file, into, size, &read, nullptr) && read == size;
}

// Reads up to `size` bytes in pieces; the count actually read.
std::uint64_t ReadFileInChunks(HANDLE file, BYTE* into, std::uint64_t size)
{
    std::uint64_t done = 0;
    while (done < size) {
        const DWORD piece = static_cast<DWORD>(std::min<std::uint64_t>(kReadPiece, size - done));
        DWORD read = 0;
        if (!ReadFile(file, into + done, piece, &read, nullptr) || read == 0) break;
        done += read;
    }
    return done;
}

std::uint64_t RowBytes(std::uint32_t bits, std::int64_t width) { return ((bits * static_cast<std::uint64_t>(width) + 31) / 32) * 4; }

BYTE Grey(BYTE a, BYTE middle, BYTE c) { return static_cast<BYTE>(((a + c) * 85 + middle * 86) / 256); }

HGLOBAL Refuse()
{
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
}

// The header, read and made a 40-byte one; the colour table entries' size.
bool ReadDibHeader(HANDLE file, BITMAPINFOHEADER& header, DWORD& entrySize)
{
    BYTE raw[40] = {};
    if (!ReadDibFileBytes(file, raw, 4)) return false;
    const std::uint32_t size = Le32(raw);
    if (size == 12) {
        if (!ReadDibFileBytes(file, raw + 4, 8)) return false;
        header.biSize = 40;
        header.biWidth = Le16(raw + 4);
        header.biHeight = Le16(raw + 6);
        header.biPlanes = Le16(raw + 8);
        header.biBitCount = Le16(raw + 10);
        entrySize = 3;
    } else if (size == 40) {
        if (!ReadDibFileBytes(file, raw + 4, 36)) return false;
        std::memcpy(&header, raw, 40);
        entrySize = 4;
    } else {
        return false;
    }
    const std::int64_t width = header.biWidth, height = std::llabs(static_cast<std::int64_t>(header.biHeight));
    const WORD bits = header.biBitCount;
    if (width <= 0 || width > kDibMaxSide || height == 0 || height > kDibMaxSide) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (header.biClrUsed > 256) return false;
    const std::uint64_t needed = RowBytes(bits, width) * static_cast<std::uint64_t>(height);
    if (header.biSizeImage == 0) header.biSizeImage = static_cast<DWORD>(needed);
    if (header.biSizeImage > kDibMaxImageBytes) return false;
    // Uncompressed bits are read and drawn whole rows at a time: an image
    // size that cannot hold every row is a damaged file.
    if ((header.biCompression == 0 || header.biCompression == 3) && header.biSizeImage < needed) return false;
    if (size == 12) header.biClrUsed = header.biClrImportant = GetDibColorCount(header);
    if (header.biClrUsed == 0) header.biClrUsed = GetDibColorCount(header);
    return true;
}

}  // namespace

BYTE LightenByte(BYTE c, std::int32_t density)
{
    return static_cast<BYTE>(c + (255 - c) * (100 - density) / 100);
}

std::uint32_t GetDibColorCount(const BITMAPINFOHEADER& header)
{
    if (header.biSize == 40 && header.biClrUsed != 0) return header.biClrUsed;
    switch (header.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

bool GetDibInfoHeader(HGLOBAL block, BITMAPINFOHEADER& header)
{
    if (block == nullptr || GlobalSize(block) < sizeof header) return false;
    const void* data = GlobalLock(block);
    if (data == nullptr) return false;
    std::memcpy(&header, data, sizeof header);
    GlobalUnlock(block);
    if (header.biSizeImage == 0)
        header.biSizeImage = static_cast<DWORD>(RowBytes(header.biBitCount, header.biWidth) *
                                                static_cast<std::uint64_t>(std::llabs(static_cast<std::int64_t>(header.biHeight))));
    return true;
}

HGLOBAL LoadDibFile(LPCWSTR fileName, bool mono, std::int32_t density)
{
    if (density < 0) density = 0;
    if (density > 100) density = 100;
    win::ScopedFile file(CreateFileW(fileName, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return nullptr;
    const DWORD start = SetFilePointer(file.get(), 0, nullptr, FILE_CURRENT);
    BYTE fileHeader[14] = {};
    if (!ReadDibFileBytes(file.get(), fileHeader, 14) || Le16(fileHeader) != 0x4D42) return Refuse();
    BITMAPINFOHEADER header{};
    DWORD entrySize = 4;
    if (!ReadDibHeader(file.get(), header, entrySize)) return Refuse();
    const std::uint32_t count = std::min<std::uint32_t>(header.biClrUsed, 256);

    // Header and colour table.
    std::vector<BYTE> table(static_cast<std::size_t>(count) * entrySize);
    if (!table.empty() && !ReadDibFileBytes(file.get(), table.data(), static_cast<DWORD>(table.size()))) return Refuse();
    const std::size_t headBytes = 40 + 4 * static_cast<std::size_t>(count);
    const std::size_t total = headBytes + header.biSizeImage;
    win::ScopedGlobal block(GlobalAlloc(kMovableZeroed, total));
    if (!block) return nullptr;
    BYTE* data = static_cast<BYTE*>(GlobalLock(block.get()));
    if (data == nullptr) return nullptr;
    std::memcpy(data, &header, 40);
    for (std::uint32_t i = 0; i < count; ++i) {
        BYTE* entry = data + 40 + 4 * i;
        std::memcpy(entry, table.data() + static_cast<std::size_t>(i) * entrySize, 3);
        entry[3] = 0;
        if (mono && !(entry[0] == entry[1] && entry[1] == entry[2])) entry[0] = entry[1] = entry[2] = Grey(entry[0], entry[1], entry[2]);
        for (int k = 0; k < 3; ++k) entry[k] = LightenByte(entry[k], density);
    }

    // The bits, from the file header's offset when it gives one.
    const std::uint32_t bitsOffset = Le32(fileHeader + 10);
    if (bitsOffset != 0) SetFilePointer(file.get(), static_cast<LONG>(start + bitsOffset), nullptr, FILE_BEGIN);
    BYTE* bits = data + headBytes;
    const std::uint64_t read = ReadFileInChunks(file.get(), bits, header.biSizeImage);
    if (count == 0 && header.biBitCount == 24) {
        const std::uint64_t width = static_cast<std::uint64_t>(header.biWidth);
        const std::uint64_t stride = width * 3 + width % 4;
        const std::uint64_t rows = static_cast<std::uint64_t>(std::llabs(static_cast<std::int64_t>(header.biHeight)));
        for (std::uint64_t row = 0; row < rows && (row + 1) * stride - width % 4 <= read; ++row) {
            BYTE* p = bits + row * stride;
            for (std::uint64_t x = 0; x < width; ++x, p += 3) {
                if (density != 100)
                    for (int k = 0; k < 3; ++k) p[k] = LightenByte(p[k], density);
                if (mono && !(p[0] == p[1] && p[1] == p[2])) p[0] = p[1] = p[2] = Grey(p[0], p[1], p[2]);
            }
        }
    }
    GlobalUnlock(block.get());
    return block.release();
}

}  // namespace Kvpf
