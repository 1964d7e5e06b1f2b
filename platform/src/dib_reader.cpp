// Reading DIBs from outside bytes; see dib_reader.h.
#include "dib_reader.h"

#include <cstring>
#include <vector>

namespace platform::gdi {

namespace {

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The largest picture read: the raster's own bound on pixels.
constexpr long long kMaxPixels = 1LL << 28;

}  // namespace

std::shared_ptr<Bitmap> ReadDib(std::span<const std::uint8_t> dib, std::size_t bitsOffset, int rows)
{
    if (dib.size() < sizeof(BITMAPINFOHEADER)) return nullptr;
    const std::uint32_t headerSize = Le32(dib, 0);
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > dib.size()) return nullptr;
    const auto width = static_cast<std::int32_t>(Le32(dib, 4));
    const auto height = static_cast<std::int32_t>(Le32(dib, 8));
    const std::uint16_t planes = Le16(dib, 12);
    const std::uint16_t bpp = Le16(dib, 14);
    const std::uint32_t compression = Le32(dib, 16);
    const std::uint32_t coloursUsed = Le32(dib, 32);
    if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1 || compression != BI_RGB) return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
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
    const std::size_t tableEnd = headerSize + colours * sizeof(RGBQUAD);
    if (tableEnd > dib.size()) return nullptr;
    const std::size_t bitsAt = bitsOffset != 0 ? bitsOffset : tableEnd;
    if (bitsAt < tableEnd || bitsAt > dib.size()) return nullptr;
    const std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
    const std::size_t bitsSize = stride * static_cast<std::size_t>(usedRows);
    if (bitsSize > dib.size() - bitsAt) return nullptr;

    // The header and colour table copied into aligned storage, with the rows
    // the caller asked for, for the raster's own reader of DIB headers.
    std::vector<std::uint32_t> info((tableEnd + 3) / 4, 0);
    std::memcpy(info.data(), dib.data(), tableEnd);
    auto* header = reinterpret_cast<BITMAPINFO*>(info.data());
    header->bmiHeader.biHeight = height < 0 ? -static_cast<LONG>(usedRows) : static_cast<LONG>(usedRows);
    return DibCopy(header, dib.data() + bitsAt);
}

std::shared_ptr<Bitmap> ReadBitmapFile(std::span<const std::uint8_t> file)
{
    if (file.size() < kBitmapFileHeaderSize || file[0] != 'B' || file[1] != 'M') return nullptr;
    const std::uint32_t bitsOffset = Le32(file, 10);
    if (bitsOffset < kBitmapFileHeaderSize || bitsOffset > file.size()) return nullptr;
    const std::span<const std::uint8_t> dib = file.subspan(kBitmapFileHeaderSize);
    return ReadDib(dib, bitsOffset - kBitmapFileHeaderSize);
}

bool ReadIconImage(std::span<const std::uint8_t> dib, IconImage& image)
{
    if (dib.size() < sizeof(BITMAPINFOHEADER)) return false;
    const auto height = static_cast<std::int32_t>(Le32(dib, 8));
    // Icons are stored bottom-up with twice their height: the image rows,
    // then the rows of the AND mask.
    if (height <= 0 || height % 2 != 0) return false;
    const int rows = height / 2;
    image.colour = ReadDib(dib, 0, rows);
    if (!image.colour) return false;
    const std::size_t headerSize = Le32(dib, 0);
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
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x) device->SetColour(x, y, dib.Colour(x, y));
    return device;
}

}  // namespace platform::gdi
