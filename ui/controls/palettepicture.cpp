// 256-colour pictures recoloured: see palettepicture.h.
#include "controls/palettepicture.h"

#include <cstring>
#include <optional>
#include <vector>

#include "win/resources.h"
#include "win/scoped.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr std::size_t kPaletteTableBytes = 256 * sizeof(RGBQUAD);
// Larger samples are not pictures of a dialog.
constexpr LONG kPaletteLargestSide = 8192;

// Copied out rather than cast, so the resource bytes need no particular alignment. The caller must
// have checked that they hold a full header.
BITMAPINFOHEADER ReadPaletteHeader(const BYTE* resource)
{
    BITMAPINFOHEADER header{};
    std::memcpy(&header, resource, sizeof header);
    return header;
}

// Rows are padded to whole 32-bit units: a width of 10 gives (80 + 31) / 32 = 3 units, so 12
// bytes.
std::size_t PaletteRowBytes(LONG width) { return ((static_cast<std::size_t>(width) * 8 + 31) / 32) * 4; }

}  // namespace

// The order of the tests decides the answer: a picture without a 256-entry table is NotPalette
// before its other fields are looked at, and Broken is left for one that claims such a table but
// cannot be drawn here. An 8-bit picture with biClrUsed 16 is therefore NotPalette, while one with
// biClrUsed 0 has the full table.
PaletteBitmapKind ClassifyPaletteBitmap(const BYTE* resource, std::size_t size)
{
    if (resource == nullptr || size < sizeof(BITMAPINFOHEADER)) return PaletteBitmapKind::Broken;
    const BITMAPINFOHEADER header = ReadPaletteHeader(resource);
    const bool tableOf256 = header.biClrUsed == 256 || (header.biClrUsed == 0 && header.biBitCount == 8);
    if (!tableOf256) return PaletteBitmapKind::NotPalette;
    // The table starts at the header's own size; an 8-bit picture of plain
    // rows is all this path draws.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biBitCount != 8 || header.biCompression != BI_RGB ||
        header.biPlanes != 1)
        return PaletteBitmapKind::Broken;
    // In 64 bits: the most negative height has no 32-bit opposite.
    const std::int64_t height = header.biHeight < 0 ? -std::int64_t{header.biHeight} : header.biHeight;
    if (header.biWidth <= 0 || header.biWidth > kPaletteLargestSide || height <= 0 || height > kPaletteLargestSide)
        return PaletteBitmapKind::Broken;
    // The side limit keeps this product small: at most 8192 * 8192 bytes, which cannot overflow.
    const std::size_t pixels = PaletteRowBytes(header.biWidth) * static_cast<std::size_t>(height);
    // Each subtraction follows the test that keeps it from wrapping below zero. A 10 by 2 picture
    // with a 40-byte header needs 40 + 1024 + 24 = 1088 bytes.
    if (header.biSize > size || size - header.biSize < kPaletteTableBytes ||
        size - header.biSize - kPaletteTableBytes < pixels)
        return PaletteBitmapKind::Broken;
    return PaletteBitmapKind::Palette;
}

// The caller owns the bitmap returned and must free it with DeleteObject. The resource itself is
// only read; `adjust` works on a copy of the table.
HBITMAP BuildRecolouredBitmapOn(HDC memory, HDC reference, const BYTE* resource, std::size_t size,
                                const std::function<void(PaletteEntryBgr*)>& adjust)
{
    if (memory == nullptr || reference == nullptr) return nullptr;
    if (ClassifyPaletteBitmap(resource, size) != PaletteBitmapKind::Palette) return nullptr;
    const BITMAPINFOHEADER stored = ReadPaletteHeader(resource);
    // The header copy: 40 bytes of header and the 1024-byte table, recoloured.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + kPaletteTableBytes);
    std::memcpy(info.data(), resource, sizeof(BITMAPINFOHEADER));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    // The stored header may be longer than 40 bytes. The copy keeps only the first 40, so its size
    // must say so, or GDI would look for the table in the wrong place.
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biClrUsed = 256;
    auto* table = reinterpret_cast<PaletteEntryBgr*>(info.data() + sizeof(BITMAPINFOHEADER));
    std::memcpy(table, resource + stored.biSize, kPaletteTableBytes);
    if (adjust) adjust(table);
    const auto* recoloured = reinterpret_cast<const BITMAPINFO*>(info.data());

    // On a palette display the recoloured table is what the rows map to;
    // the context gets its own palette back before it goes.
    win::ScopedRealizedPalette palette(memory, recoloured->bmiColors, 256);
    // Negating is within range because the classification has limited the height to 8192 either
    // way. The copied header keeps its sign, which tells SetDIBits whether the rows run top-down.
    const LONG height = stored.biHeight < 0 ? -stored.biHeight : stored.biHeight;
    HBITMAP bitmap = CreateCompatibleBitmap(reference, stored.biWidth, height);
    const BYTE* pixels = resource + stored.biSize + kPaletteTableBytes;
    // SetDIBits returns the number of rows set, so 0 means failure, and the blank bitmap is freed
    // instead of being handed out.
    if (bitmap != nullptr &&
        SetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels, recoloured, DIB_RGB_COLORS) == 0) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

HBITMAP BuildRecolouredBitmap(HDC reference, const BYTE* resource, std::size_t size,
                              const std::function<void(PaletteEntryBgr*)>& adjust)
{
    if (ClassifyPaletteBitmap(resource, size) != PaletteBitmapKind::Palette) return nullptr;
    // Without a window's context the picture is made for the screen.
    std::optional<win::ScopedWindowDc> screen;
    // The optional lives to the end of the function, so the screen's context stays valid while the
    // memory context and bitmap are made from it.
    if (reference == nullptr) reference = screen.emplace(nullptr).get();
    if (reference == nullptr) return nullptr;
    win::ScopedDc memory(CreateCompatibleDC(reference));
    return BuildRecolouredBitmapOn(memory.get(), reference, resource, size, adjust);
}

HBITMAP LoadRecolouredPicture(HMODULE module, int id, HWND window,
                              const std::function<void(PaletteEntryBgr*)>& adjust, PaletteBitmapKind* kind)
{
    PaletteBitmapKind unused = PaletteBitmapKind::Broken;
    // Results go through one reference, so the code below need not ask whether the caller wanted
    // the kind. It starts as Broken, which is what the early returns leave behind.
    PaletteBitmapKind& found = kind != nullptr ? *kind : unused;
    found = PaletteBitmapKind::Broken;
    if (module == nullptr) return nullptr;
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
    if (resource == nullptr) return nullptr;
    HGLOBAL loaded = LoadResource(module, resource);
    const auto* data = static_cast<const BYTE*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    if (data == nullptr) return nullptr;
    const std::size_t size = SizeofResource(module, resource);
    found = ClassifyPaletteBitmap(data, size);
    if (found != PaletteBitmapKind::Palette) return nullptr;
    // A null window yields the screen's context. Should GetDC fail, BuildRecolouredBitmap gets
    // null and tries the screen itself.
    HDC windowDc = GetDC(window);
    HBITMAP bitmap = BuildRecolouredBitmap(windowDc, data, size, adjust);
    if (windowDc != nullptr) ReleaseDC(window, windowDc);
    return bitmap;
}

}  // namespace Kvpf
