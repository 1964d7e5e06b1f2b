// A watermark picture for the mini-GDI: read from a .bmp file, converted to
// one packed 24-bit bottom-up DIB (a 44-byte header, then the rows), which
// can be lightened, turned grey and shrunk before a back-end draws it.
//
// The file's headers are outside input: every size and count is checked
// against the file before it is used (64-bit arithmetic), so a damaged or
// hostile file answers false and nothing else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "watermark/minigdi/minigdi.h"
#include "win/scoped.h"

namespace Kvpf {

// Says on the debug output that the watermark's picture file was left out of
// the job because it could not be read as a picture (missing, damaged, or
// larger than the printer's reader takes): the job prints without it.
void ReportUnprintedPicture(const std::u16string& fileName);

// What the headers of a .bmp file say, read and checked the one way every
// road that prints a picture reads them: the sides (rows counted upwards),
// the resolution (a default for none) and the colour table.
struct BmpFacts {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t pixelsPerMetreX = 0;
    std::int32_t pixelsPerMetreY = 0;
    std::vector<RGBQUAD> colourTable;
};
// False for a missing or damaged file: a header of an unknown kind, sides
// out of bounds, or an image or colour table that lies past the file's end.
bool ReadBmpFacts(const std::u16string& fileName, BmpFacts& facts);
// Loads the file (into `handle`) and converts it through `dc` into a 24-bit
// bottom-up DIB (the 44-byte header, then the rows) in `dib`, which stays
// empty when the conversion fails. False when the file does not load.
bool LoadBmpAs24(const std::u16string& fileName, const BmpFacts& facts, HDC dc, win::ScopedGdiObject& handle,
                 std::vector<BYTE>& dib);

class CBitmap : public CGDIObject {
public:
    // Rows wider than this many pixels are refused.
    static constexpr std::int64_t kMaxRowPixels = 65536;
    static constexpr std::int32_t kDefaultPixelsPerMetre = 3780;
    static constexpr std::size_t kDibHeaderSize = 44;

    explicit CBitmap(std::u16string fileName);
    ~CBitmap() override = default;

    // Reads the file's headers, loads it and converts it to 24 bits. False
    // for a missing, damaged or unloadable file; true once it is loaded,
    // with `valid` telling whether the conversion worked. The conversion
    // reads through `dc`, by default the context being drawn on.
    bool Load(HDC dc = nullptr);
    // Every byte c becomes c + (255 - c) * (100 - percent) / 100.
    bool ApplyDensity(std::uint16_t percent);
    bool ToGrey();
    // Shrinks by the factor (outside (0, 1] taken as 1), at least 1 x 1.
    bool Scale(double factor);
    // Shrinks each side to at most the given pixels (at least 1); a side
    // already that small stays as it is.
    bool Shrink(std::int32_t toWidth, std::int32_t toHeight);

    DibRef Dib() const;

    bool valid = false;
    win::ScopedGdiObject bitmapHandle;
    std::u16string fileName;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t colourCount = 0;
    std::vector<RGBQUAD> colourTable;
    std::int32_t pixelsPerMetreX = 0;
    std::int32_t pixelsPerMetreY = 0;

private:
    bool ReadHeader();
    std::size_t Stride() const { return ((static_cast<std::size_t>(width) * 3 + 3) / 4) * 4; }
    BYTE* Rows() { return dib_.empty() ? nullptr : dib_.data() + kDibHeaderSize; }

    std::vector<BYTE> dib_;  // the owned 44-byte header and rows
};

}  // namespace Kvpf
