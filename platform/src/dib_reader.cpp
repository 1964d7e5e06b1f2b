// Reading DIBs from outside bytes; see dib_reader.h.
#include "dib_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "win/littleendian.h"

namespace platform::gdi {

namespace {

// The largest picture read: the raster's own bound on pixels.
constexpr long long kMaxPixels = 1LL << 28;

// The size of the older core header (BITMAPCOREHEADER).
constexpr std::uint32_t kCoreHeaderSize = 12;

// The compression value of pixels laid out by colour masks (BI_BITFIELDS).
constexpr std::uint32_t kBitFields = 3;

}  // namespace

std::shared_ptr<Bitmap> ReadDib(std::span<const std::uint8_t> dib, std::size_t bitsOffset, int rows)
{
    if (dib.size() < kCoreHeaderSize) return nullptr;
    const std::uint32_t headerSize = win::LoadLe32(dib, 0);
    const bool core = headerSize == kCoreHeaderSize;
    if (!core && (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > dib.size())) return nullptr;
    // The older core header has 16-bit sizes (never top-down) and a table
    // of three-byte colours.
    const std::int32_t width = core ? win::LoadLe16(dib, 4) : static_cast<std::int32_t>(win::LoadLe32(dib, 4));
    const std::int32_t height = core ? win::LoadLe16(dib, 6) : static_cast<std::int32_t>(win::LoadLe32(dib, 8));
    const std::uint16_t planes = win::LoadLe16(dib, core ? 8 : 12);
    const std::uint16_t bpp = win::LoadLe16(dib, core ? 10 : 14);
    const std::uint32_t compression = core ? BI_RGB : win::LoadLe32(dib, 16);
    const std::uint32_t coloursUsed = core ? 0 : win::LoadLe32(dib, 32);
    if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1) return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
    if (core && (bpp == 16 || bpp == 32)) return nullptr;
    // Bit fields are read when they are the layout the plain form has (the
    // masks follow a 40-byte header, or sit inside a larger one).
    std::size_t masksEnd = headerSize;
    if (compression == kBitFields) {
        if (bpp != 16 && bpp != 32) return nullptr;
        const std::size_t masksAt = headerSize == sizeof(BITMAPINFOHEADER) ? headerSize : 40;
        if (masksAt + 12 > dib.size()) return nullptr;
        if (headerSize == sizeof(BITMAPINFOHEADER)) masksEnd = masksAt + 12;
        const std::uint32_t red = win::LoadLe32(dib, masksAt), green = win::LoadLe32(dib, masksAt + 4),
                            blue = win::LoadLe32(dib, masksAt + 8);
        const bool plain = bpp == 32 ? red == 0x00FF0000u && green == 0x0000FF00u && blue == 0x000000FFu
                                     : red == 0x7C00u && green == 0x03E0u && blue == 0x001Fu;
        if (!plain) return nullptr;
    } else if (compression != BI_RGB) {
        return nullptr;
    }
    const long long absHeight = height < 0 ? -static_cast<long long>(height) : height;
    const long long usedRows = rows > 0 ? rows : absHeight;
    if (usedRows > absHeight || static_cast<long long>(width) * usedRows > kMaxPixels) return nullptr;

    // The colour table as the raster reads it: biClrUsed entries when fewer
    // than the format allows, else all of them.
    std::size_t colours = 0;
    if (bpp <= 8) {
        const std::size_t full = std::size_t{1} << bpp;
        colours = coloursUsed != 0 && coloursUsed < full ? coloursUsed : full;
    }
    const std::size_t entrySize = core ? 3 : sizeof(RGBQUAD);
    const std::size_t tableEnd = masksEnd + colours * entrySize;
    if (tableEnd > dib.size()) return nullptr;
    const std::size_t bitsAt = bitsOffset != 0 ? bitsOffset : tableEnd;
    if (bitsAt < tableEnd || bitsAt > dib.size()) return nullptr;
    const std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
    const std::size_t bitsSize = stride * static_cast<std::size_t>(usedRows);
    if (bitsSize > dib.size() - bitsAt) return nullptr;

    // A plain 40-byte header and four-byte colour table in aligned storage,
    // with the rows the caller asked for, for the raster's own reader of
    // DIB headers.
    std::vector<std::uint32_t> info((std::max(sizeof(BITMAPINFO), sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD)) + 3) / 4, 0);
    auto* header = reinterpret_cast<BITMAPINFO*>(info.data());
    header->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header->bmiHeader.biWidth = width;
    header->bmiHeader.biHeight = height < 0 ? -static_cast<LONG>(usedRows) : static_cast<LONG>(usedRows);
    header->bmiHeader.biPlanes = 1;
    header->bmiHeader.biBitCount = bpp;
    header->bmiHeader.biCompression = BI_RGB;
    header->bmiHeader.biClrUsed = static_cast<DWORD>(colours);
    auto* table = reinterpret_cast<std::uint8_t*>(header->bmiColors);
    for (std::size_t i = 0; i < colours; ++i)
        std::memcpy(table + i * sizeof(RGBQUAD), dib.data() + masksEnd + i * entrySize, 3);
    return DibCopy(header, dib.data() + bitsAt);
}

std::shared_ptr<Bitmap> ReadBitmapFile(std::span<const std::uint8_t> file)
{
    if (file.size() < kBitmapFileHeaderSize || file[0] != 'B' || file[1] != 'M') return nullptr;
    const std::uint32_t bitsOffset = win::LoadLe32(file, 10);
    if (bitsOffset < kBitmapFileHeaderSize || bitsOffset > file.size()) return nullptr;
    const std::span<const std::uint8_t> dib = file.subspan(kBitmapFileHeaderSize);
    return ReadDib(dib, bitsOffset - kBitmapFileHeaderSize);
}

bool ReadIconImage(std::span<const std::uint8_t> dib, IconImage& image)
{
    // Icon images have the 40-byte header and a plain colour table.
    if (dib.size() < sizeof(BITMAPINFOHEADER) || win::LoadLe32(dib, 0) < sizeof(BITMAPINFOHEADER) ||
        win::LoadLe32(dib, 16) != BI_RGB)
        return false;
    const auto height = static_cast<std::int32_t>(win::LoadLe32(dib, 8));
    // Icons are stored bottom-up with twice their height: the image rows,
    // then the rows of the AND mask.
    if (height <= 0 || height % 2 != 0) return false;
    const int rows = height / 2;
    image.colour = ReadDib(dib, 0, rows);
    if (!image.colour) return false;
    const std::size_t headerSize = win::LoadLe32(dib, 0);
    const std::size_t colours = image.colour->palette.size();
    const std::size_t imageAt = headerSize + colours * sizeof(RGBQUAD);
    const std::size_t maskAt = imageAt + image.colour->bits.size();
    image.mask = NewBitmap(image.colour->width, rows, 1, false);
    image.mask->topDown = false;
    const std::size_t maskSize = image.mask->bits.size();
    if (maskAt > dib.size() || maskSize > dib.size() - maskAt) return false;
    std::memcpy(image.mask->bits.data(), dib.data() + maskAt, maskSize);
    return true;
}

std::shared_ptr<Bitmap> DeviceBitmapOf(const Bitmap& dib, bool monochrome)
{
    auto device = NewBitmap(dib.width, dib.height, monochrome ? 1 : 32, false);
    if (monochrome) {
        for (int y = 0; y < dib.height; ++y)
            for (int x = 0; x < dib.width; ++x) device->SetColour(x, y, dib.Colour(x, y));
        return device;
    }
    // A 32-bit device pixel holds its colour's 0x00RRGGBB value, which is a
    // 24- or 32-bit pixel's own value and, for the indexed formats, that of
    // its table entry (black past the table's end). The rows are converted
    // from their bytes.
    std::uint32_t entries[256];
    if (dib.bpp == 1 || dib.bpp == 4 || dib.bpp == 8) {
        for (std::uint32_t i = 0; i < (1u << dib.bpp); ++i) {
            const RGBQUAD q = i < dib.palette.size() ? dib.palette[i] : RGBQUAD{0, 0, 0, 0};
            entries[i] = ToRgbx(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
        }
    }
    for (int y = 0; y < dib.height; ++y) {
        const std::uint8_t* from = dib.Row(y);
        std::uint8_t* to = device->Row(y);
        auto put = [to](int x, std::uint32_t raw) { StoreRgbx<4>(to + 4 * static_cast<std::ptrdiff_t>(x), raw); };
        switch (dib.bpp) {
        case 1:
            for (int x = 0; x < dib.width; ++x) put(x, entries[LoadBit(from, x)]);
            break;
        case 4:
            for (int x = 0; x < dib.width; ++x) put(x, entries[(from[x / 2] >> (x % 2 ? 0 : 4)) & 0xfu]);
            break;
        case 8:
            for (int x = 0; x < dib.width; ++x) put(x, entries[from[x]]);
            break;
        case 24:
            for (int x = 0; x < dib.width; ++x) put(x, LoadRgbx<3>(from + 3 * static_cast<std::ptrdiff_t>(x)));
            break;
        case 32:
            for (int x = 0; x < dib.width; ++x) put(x, LoadRgbx<4>(from + 4 * static_cast<std::ptrdiff_t>(x)));
            break;
        default:
            for (int x = 0; x < dib.width; ++x) put(x, ToRgbx(dib.Colour(x, y)));
            break;
        }
    }
    return device;
}

}  // namespace platform::gdi
