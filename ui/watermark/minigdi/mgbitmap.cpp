/*
 * Turns a .bmp file into one owned block of 24-bit pixels and edits those pixels in place. Load
 * first has the headers checked by ReadBmpFacts, because the sides found there later size the
 * buffers, and then lets LoadBmpAs24 load and convert the picture. The edits work on dib_ and
 * answer false while it is empty. Width, height and dib_ have to change together, since the row
 * length is computed from the width. Scale ends in Shrink, which swaps in a smaller block and
 * updates all three.
 */
#include "watermark/minigdi/mgbitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "win/debugapi.h"
#include "win/files.h"
#include "win/images.h"
#include "win/littleendian.h"

namespace Kvpf {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kCoreHeaderSize = 12;
// The most colours an 8-bit pixel can index.
constexpr std::int64_t kMaxColours = 256;

// ReadFile succeeds with fewer bytes at the end of the file, so the count has to be compared as
// well.
bool ReadExactly(HANDLE file, BYTE* to, std::size_t count)
{
    DWORD read = 0;
    return ReadFile(file, to, static_cast<DWORD>(count), &read, nullptr) != FALSE && read == count;
}

}  // namespace

CBitmap::CBitmap(std::u16string name) : fileName(std::move(name)) {}

// Reads strictly forward: file header, info header, then colour table. After a false answer the
// facts may be partly filled and must not be used.
bool ReadBmpFacts(const std::u16string& fileName, BmpFacts& facts)
{
    facts = BmpFacts{};
    std::int32_t& width = facts.width;
    std::int32_t& height = facts.height;
    std::int32_t& pixelsPerMetreX = facts.pixelsPerMetreX;
    std::int32_t& pixelsPerMetreY = facts.pixelsPerMetreY;
    std::vector<RGBQUAD>& colourTable = facts.colourTable;
    constexpr std::int32_t kDefaultPixelsPerMetre = CBitmap::kDefaultPixelsPerMetre;
    constexpr std::int64_t kMaxRowPixels = CBitmap::kMaxRowPixels;
    win::ScopedFile file(CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return false;
    const std::int64_t fileSize = size.QuadPart;

    BYTE fileHeader[kFileHeaderSize];
    // The signature is the letters "BM", read as a little-endian number.
    if (!ReadExactly(file.get(), fileHeader, sizeof fileHeader) || win::LoadLe16(fileHeader) != 0x4D42) return false;
    const std::int64_t pixelOffset = win::LoadLe32(fileHeader, 10);

    BYTE info[kInfoHeaderSize]{};
    // The first four bytes hold the header's own size, which decides the layout of the rest.
    if (!ReadExactly(file.get(), info, 4)) return false;
    const std::int64_t headerSize = win::LoadLe32(info);
    std::int64_t bitCount = 0;
    std::int64_t used = 0;
    std::int64_t entrySize = 4;
    if (headerSize == static_cast<std::int64_t>(kCoreHeaderSize)) {
        // The old core header: 16-bit sizes, 3-byte colour entries.
        if (!ReadExactly(file.get(), info + 4, kCoreHeaderSize - 4)) return false;
        width = win::LoadLe16(info, 4);
        height = win::LoadLe16(info, 6);
        bitCount = win::LoadLe16(info, 10);
        entrySize = 3;
        pixelsPerMetreX = pixelsPerMetreY = kDefaultPixelsPerMetre;
    } else {
        // Sizes below 40 other than the core header's 12 are refused, as the fields read below
        // would not all be there.
        if (headerSize < static_cast<std::int64_t>(kInfoHeaderSize) || headerSize > fileSize) return false;
        if (!ReadExactly(file.get(), info + 4, kInfoHeaderSize - 4)) return false;
        // Read as signed, because a negative height marks rows stored from the top down.
        width = static_cast<std::int32_t>(win::LoadLe32(info, 4));
        height = static_cast<std::int32_t>(win::LoadLe32(info, 8));
        bitCount = win::LoadLe16(info, 14);
        used = win::LoadLe32(info, 32);
        // Zero means the file names no resolution; the default of 3780 pixels per metre is about
        // 96 per inch.
        auto resolution = [](std::uint32_t v) {
            return v == 0 ? kDefaultPixelsPerMetre : static_cast<std::int32_t>(v);
        };
        pixelsPerMetreX = resolution(win::LoadLe32(info, 24));
        pixelsPerMetreY = resolution(win::LoadLe32(info, 28));
        // Longer headers begin with the same 40 bytes. The rest is skipped so that the next read
        // starts at the colour table: a 124-byte header skips 84 bytes.
        if (headerSize > static_cast<std::int64_t>(kInfoHeaderSize)) {
            LARGE_INTEGER skip{};
            skip.QuadPart = headerSize - static_cast<std::int64_t>(kInfoHeaderSize);
            if (!SetFilePointerEx(file.get(), skip, nullptr, FILE_CURRENT)) return false;
        }
    }
    // Without a pixel depth no row length can be worked out below.
    if (bitCount == 0) return false;
    // Top-down files give a negative height; the picture is |height| rows.
    const std::int64_t rows = std::llabs(static_cast<std::int64_t>(height));
    if (width <= 0 || width > kMaxRowPixels || rows == 0) return false;
    // From here on the height is a plain row count, which the loops and buffer sizes rely on.
    height = static_cast<std::int32_t>(rows);
    // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8 words, so
    // 32 bytes. With the width capped at 65536 and the depth a 16-bit value, stride times rows
    // fits in 64 bits.
    const std::int64_t stride = ((static_cast<std::int64_t>(width) * bitCount + 31) / 32) * 4;
    // The offset is tested first so that the subtraction cannot go negative. The compression field
    // is not read: a run-length coded file is measured by its unpacked size too.
    if (pixelOffset > fileSize || stride * rows > fileSize - pixelOffset) return false;

    if (bitCount == 1 || bitCount == 4 || bitCount == 8) {
        // A used count of 0 means the full table for the depth, 16 entries at 4 bits.
        std::int64_t count = used != 0 ? used : (std::int64_t{1} << bitCount);
        const std::int64_t tableStart = static_cast<std::int64_t>(kFileHeaderSize) + headerSize;
        // Checked before the table is allocated, so the file's count cannot ask for more than 256
        // entries or reach past the end.
        if (count > kMaxColours || tableStart + count * entrySize > fileSize) return false;
        std::vector<BYTE> table(static_cast<std::size_t>(count * entrySize));
        if (!ReadExactly(file.get(), table.data(), table.size())) return false;
        for (std::int64_t i = 0; i < count; ++i) {
            const BYTE* e = table.data() + i * entrySize;
            // File entries are stored blue, green, red, the order of RGBQUAD. The reserved byte is
            // set to 0 for both entry sizes.
            colourTable.push_back({e[0], e[1], e[2], 0});
        }
    }
    return true;
}

// Members change only after a successful read, so a refused file leaves the earlier values. The
// colour count fits 16 bits, as the table has at most 256 entries.
bool CBitmap::ReadHeader()
{
    BmpFacts facts;
    if (!ReadBmpFacts(fileName, facts)) return false;
    width = facts.width;
    height = facts.height;
    pixelsPerMetreX = facts.pixelsPerMetreX;
    pixelsPerMetreY = facts.pixelsPerMetreY;
    colourTable = std::move(facts.colourTable);
    colourCount = static_cast<std::uint16_t>(colourTable.size());
    return true;
}

void ReportUnprintedPicture(const std::u16string& fileName)
{
    const std::u16string line = u"Watermark picture not printed: " + fileName +
                                u" cannot be read as a .bmp picture (missing, damaged or too large)";
    OutputDebugStringW(reinterpret_cast<LPCWSTR>(line.c_str()));
}

// Answers true as soon as the file is loaded, even when the conversion is skipped or fails. `dib`
// is written only on full success, so the caller has to pass it in empty.
bool LoadBmpAs24(const std::u16string& fileName, const BmpFacts& facts, HDC dc, win::ScopedGdiObject& handle,
                 std::vector<BYTE>& dib)
{
    // LR_CREATEDIBSECTION keeps the file's own colours instead of mapping them to the display's.
    handle.reset(LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(fileName.c_str()), IMAGE_BITMAP, 0, 0,
                            LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!handle) return false;
    if (dc == nullptr) return true;
    // A picture with a colour table reads through it on a palette display;
    // the context's own palette comes back when the conversion ends.
    std::optional<win::ScopedRealizedPalette> palette;
    if (!facts.colourTable.empty()) palette.emplace(dc, facts.colourTable.data(), facts.colourTable.size());
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = facts.width;
    header.biHeight = facts.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    // 44 bytes are the 40-byte header plus the one colour entry that BITMAPINFO declares.
    std::vector<BYTE> probe(CBitmap::kDibHeaderSize);
    std::memcpy(probe.data(), &header, sizeof header);
    auto* probeInfo = reinterpret_cast<BITMAPINFO*>(probe.data());
    // With no buffer given, GetDIBits only fills in the header, including the image size.
    if (GetDIBits(dc, static_cast<HBITMAP>(handle.get()), 0, static_cast<UINT>(facts.height), nullptr, probeInfo,
                  DIB_RGB_COLORS) == 0)
        return true;
    std::uint64_t imageSize = probeInfo->bmiHeader.biSizeImage;
    const std::uint64_t stride = ((static_cast<std::uint64_t>(facts.width) * 3 + 3) / 4) * 4;
    const std::uint64_t computed = stride * static_cast<std::uint64_t>(facts.height);
    // The reported size may be 0; the larger of it and the computed one is used. For 10 x 20
    // pixels the stride is (30 + 3) / 4 * 4 = 32, so at least 640 bytes.
    if (imageSize == 0 || imageSize < computed) imageSize = computed;
    std::vector<BYTE> block(CBitmap::kDibHeaderSize + imageSize);
    std::memcpy(block.data(), probe.data(), CBitmap::kDibHeaderSize);
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    info->bmiHeader.biSizeImage = static_cast<DWORD>(imageSize);
    const int lines = GetDIBits(dc, static_cast<HBITMAP>(handle.get()), 0, static_cast<UINT>(facts.height),
                                block.data() + CBitmap::kDibHeaderSize, info, DIB_RGB_COLORS);
    // A partial conversion is dropped.
    if (lines == facts.height) dib = std::move(block);
    return true;
}

bool CBitmap::Load(HDC dc)
{
    valid = false;
    if (!ReadHeader()) return false;
    // Outside a CGraphics there is no current context; the file then loads, but `valid` stays
    // false.
    if (dc == nullptr) {
        CDC* current = CGSToken::Instance().current;
        dc = current != nullptr ? current->hdc : nullptr;
    }
    BmpFacts facts;
    facts.width = width;
    facts.height = height;
    facts.colourTable = colourTable;
    // LoadBmpAs24 leaves the block alone when the conversion fails, so an earlier picture's pixels
    // have to go first.
    dib_.clear();
    if (!LoadBmpAs24(fileName, facts, dc, bitmapHandle, dib_)) return false;
    // Answers true once loaded; the conversion decides `valid`.
    valid = !dib_.empty();
    return true;
}

// The result points into dib_ and must not be kept past a Load, Scale or Shrink, or past this
// object's life.
DibRef CBitmap::Dib() const
{
    if (dib_.empty()) return {};
    return {reinterpret_cast<const BITMAPINFO*>(dib_.data()), dib_.data() + kDibHeaderSize};
}

// Moves each byte towards white. At 30 percent, 0 becomes 178 and 100 becomes 208; 255 stays. At
// 100 percent nothing changes. The padding at the row ends is not touched.
bool CBitmap::ApplyDensity(std::uint16_t percent)
{
    if (dib_.empty()) return false;
    const int keep = 100 - static_cast<int>(percent);
    for (std::int32_t y = 0; y < height; ++y) {
        BYTE* row = Rows() + static_cast<std::size_t>(y) * Stride();
        for (std::size_t x = 0; x < static_cast<std::size_t>(width) * 3; ++x)
            row[x] = static_cast<BYTE>(row[x] + (255 - row[x]) * keep / 100);
    }
    return true;
}

bool CBitmap::ToGrey()
{
    if (dib_.empty()) return false;
    for (std::int32_t y = 0; y < height; ++y) {
        BYTE* p = Rows() + static_cast<std::size_t>(y) * Stride();
        for (std::int32_t x = 0; x < width; ++x, p += 3) {
            const BYTE grey = static_cast<BYTE>(0.3 * p[0] + 0.6 * p[1] + 0.1 * p[2]);
            // The picture stays 24-bit with three equal bytes per pixel, so header and stride
            // remain valid.
            p[0] = p[1] = p[2] = grey;
        }
    }
    return true;
}

bool CBitmap::Scale(double factor)
{
    if (dib_.empty()) return false;
    // Written as a negation so that a NaN factor also becomes 1. A factor of 0.5 turns 101 x 50
    // into 51 x 25.
    if (!(factor > 0.0 && factor <= 1.0)) factor = 1.0;
    return Shrink(static_cast<std::int32_t>(width * factor + 0.5), static_cast<std::int32_t>(height * factor + 0.5));
}

bool CBitmap::Shrink(std::int32_t toWidth, std::int32_t toHeight)
{
    if (dib_.empty()) return false;
    // The clamp needs a width and height of at least 1, which the header check guarantees.
    const std::int32_t newWidth = std::clamp<std::int32_t>(toWidth, 1, width);
    const std::int32_t newHeight = std::clamp<std::int32_t>(toHeight, 1, height);
    if (newWidth == width && newHeight == height) return true;
    // Each side keeps every k-th pixel of its own ratio: a picture one pixel
    // wide and a million high loses rows only.
    const double fx = static_cast<double>(newWidth) / width;
    const double fy = static_cast<double>(newHeight) / height;
    const std::size_t newStride = ((static_cast<std::size_t>(newWidth) * 3 + 3) / 4) * 4;
    std::vector<BYTE> block(kDibHeaderSize + static_cast<std::size_t>(newHeight) * newStride);
    std::memcpy(block.data(), dib_.data(), kDibHeaderSize);
    const BYTE* source = Rows();
    BYTE* target = block.data() + kDibHeaderSize;
    for (std::int32_t i = 0; i < newHeight; ++i) {
        // Picks the nearest source row without blending. Going from 8 to 6, the ratio is 0.75 and
        // rows 0, 1, 3, 4, 5 and 7 are kept; columns work the same way.
        const auto sy = static_cast<std::int32_t>(i / fy + 0.5);
        // Keeps rounding from ever leading to a read past the last row.
        if (sy >= height) break;
        for (std::int32_t j = 0; j < newWidth; ++j) {
            const auto sx = static_cast<std::int32_t>(j / fx + 0.5);
            if (sx >= width) break;
            std::memcpy(target + static_cast<std::size_t>(i) * newStride + static_cast<std::size_t>(j) * 3,
                        source + static_cast<std::size_t>(sy) * Stride() + static_cast<std::size_t>(sx) * 3, 3);
        }
    }
    auto& h = *reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    h.biWidth = newWidth;
    h.biHeight = newHeight;
    h.biSizeImage = static_cast<DWORD>(static_cast<std::size_t>(newHeight) * newStride);
    // The sides change only after the copying, because Stride() above still has to describe the
    // old rows.
    width = newWidth;
    height = newHeight;
    dib_ = std::move(block);
    return true;
}

}  // namespace Kvpf
