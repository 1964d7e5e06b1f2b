/*
 * Puts a picture's 24-bit pixels behind a fresh 40-byte header in one movable block, then lightens
 * and greys them there in place. ReadBmpFacts and LoadBmpAs24 do the checking and converting, and
 * LoadDibFile adds its own size limit before it allocates. A refused picture goes through Refuse,
 * while a failed device context, allocation or lock gives null without it.
 */
#include "watermark/print/dibfile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "watermark/minigdi/mgbitmap.h"
#include "win/gdi.h"
#include "win/memory.h"
#include "win/scoped.h"

namespace Kvpf {

namespace {

constexpr UINT kMovableZeroed = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which round up to 4
// words, so 16 bytes.
std::uint64_t RowBytes(std::uint32_t bits, std::int64_t width) { return ((bits * static_cast<std::uint64_t>(width) + 31) / 32) * 4; }

// The weights 85, 86 and 85 add up to 256, so white stays 255 and a grey pixel keeps its value.
// The outer two weigh the same, so red and blue may come in either order.
BYTE Grey(BYTE a, BYTE middle, BYTE c) { return static_cast<BYTE>(((a + c) * 85 + middle * 86) / 256); }

HGLOBAL Refuse()
{
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
}

}  // namespace

BYTE LightenByte(BYTE c, std::int32_t density)
{
    // Density 100 keeps the byte and 0 gives white; a byte of 100 at density 40 becomes 100 + 155
    // * 60 / 100 = 193.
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
    // A top-down picture has a negative height, so its absolute value counts the rows.
    if (header.biSizeImage == 0)
        header.biSizeImage = static_cast<DWORD>(RowBytes(header.biBitCount, header.biWidth) *
                                                static_cast<std::uint64_t>(std::llabs(static_cast<std::int64_t>(header.biHeight))));
    return true;
}

HGLOBAL LoadDibFile(LPCWSTR fileName, bool mono, std::int32_t density)
{
    if (density < 0) density = 0;
    if (density > 100) density = 100;
    // The picture is read as the PostScript road reads it, through the same
    // checks and the same conversion to 24 bits: a file one road refuses
    // (an image that lies past the end of the file, a size of 0 with too few
    // bytes, a compression neither reads) the other refuses too, with the
    // same line, and no block is ever drawn from bytes that were not read.
    win::ScopedDc memory(CreateCompatibleDC(nullptr));
    if (!memory) return nullptr;
    const std::u16string name(reinterpret_cast<const char16_t*>(fileName));
    BmpFacts facts;
    win::ScopedGdiObject loaded;
    std::vector<BYTE> dib;
    if (!ReadBmpFacts(name, facts) || !LoadBmpAs24(name, facts, memory.get(), loaded, dib) || dib.empty())
        return Refuse();
    BITMAPINFOHEADER header{};
    std::memcpy(&header, dib.data(), sizeof header);
    header.biXPelsPerMeter = facts.pixelsPerMetreX;
    header.biYPelsPerMeter = facts.pixelsPerMetreY;
    // 24-bit pixels need no colour table, so the bits can start right after the 40 header bytes.
    header.biClrUsed = header.biClrImportant = 0;
    const std::uint64_t width = static_cast<std::uint64_t>(header.biWidth);
    const std::uint64_t rows = static_cast<std::uint64_t>(std::llabs(static_cast<std::int64_t>(header.biHeight)));
    const std::uint64_t stride = RowBytes(24, header.biWidth);
    // Checked in 64 bits before the size is narrowed to the header's DWORD and used for the
    // allocation.
    if (stride * rows > kDibMaxImageBytes) return Refuse();
    header.biSizeImage = static_cast<DWORD>(stride * rows);
    win::ScopedGlobal block(GlobalAlloc(kMovableZeroed, 40 + static_cast<std::size_t>(header.biSizeImage)));
    if (!block) return nullptr;
    BYTE* data = static_cast<BYTE*>(GlobalLock(block.get()));
    if (data == nullptr) return nullptr;
    std::memcpy(data, &header, 40);
    BYTE* bits = data + 40;
    std::memcpy(bits, dib.data() + CBitmap::kDibHeaderSize, header.biSizeImage);
    for (std::uint64_t row = 0; row < rows; ++row) {
        BYTE* p = bits + row * stride;
        for (std::uint64_t x = 0; x < width; ++x, p += 3) {
            if (density != 100)
                for (int k = 0; k < 3; ++k) p[k] = LightenByte(p[k], density);
            if (mono && !(p[0] == p[1] && p[1] == p[2])) p[0] = p[1] = p[2] = Grey(p[0], p[1], p[2]);
        }
    }
    GlobalUnlock(block.get());
    // Ownership passes to the caller here; on the earlier returns the scoped holder still has the
    // block.
    return block.release();
}

}  // namespace Kvpf
