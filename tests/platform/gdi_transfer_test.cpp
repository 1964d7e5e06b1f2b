// Block transfers and fills over every pixel format a context can hold,
// checked pixel by pixel against a model of the operation built from
// GetPixel and SetPixel: clipped at each edge, stretched, mirrored, averaged,
// with and without a source, pattern or destination.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "support/canvas.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "win/gdi.h"

namespace {

using testsupport::kBlack;
using testsupport::kWhite;
// Runs StretchBlt, BitBlt, PatBlt and FillRect on small surfaces and compares each whole result
// with an expected surface of the same format. FormatSurface wraps a bitmap from MakeBitmap and
// fills it with a repeatable sequence, so two surfaces painted from one seed start out equal. For
// transfers, the expected pixels are computed with TernaryOperation and then painted into the
// second surface, so that any loss of colour in the format affects both sides alike. The model
// reads the destination's pixels and the contexts' colours, so it has to run after the contexts
// are set up and before the real transfer. The fill tests skip the raster operation and call
// SetPixel directly.
constexpr COLORREF kKeyColour = RGB(255, 0, 255);
constexpr COLORREF kBrushColour = RGB(200, 16, 32);
// Operations the header leaves out.
constexpr DWORD kSourceErase = 0x00440328u;    // S & ~D
// Byte 0x5A sets truth table entries 1, 3, 4 and 6, where P and D differ. S makes no difference to
// it, so the transfer can run without a source context.
constexpr DWORD kPatternInvert = 0x005A0049u;  // P ^ D
constexpr DWORD kDestinationInvert = 0x00550009u;
constexpr DWORD kMaskedSource = 0x00220326u;   // D & ~S
// Byte 0xB8 sets entries 3, 4, 5 and 7 of the truth table: the result is D where S is 1 and P
// where S is 0, so the outcome depends on all three operands.
constexpr DWORD kPatternChoice = 0x00B8074Au;  // S where P, else D

// Failure messages of the fill tests print these as their numeric values, 0 for Device32 to 4 for
// Mono, so reordering them changes what those numbers mean.
enum class PixelFormat { Device32, Dib32, Dib24, Dib8, Mono };

// A bitmap of the format.
HBITMAP MakeBitmap(PixelFormat format, int width, int height)
{
    switch (format) {
    case PixelFormat::Device32: return CreateBitmap(width, height, 1, 32, nullptr);
    case PixelFormat::Mono: return CreateBitmap(width, height, 1, 1, nullptr);
    default: {
        // BITMAPINFO declares room for a single colour, so this struct places a full table of 256
        // directly behind the header and is cast to BITMAPINFO for the call.
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[256];
        } info{};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = width;
        // Bottom-up rows for 24 bits, top-down for the others.
        info.header.biHeight = format == PixelFormat::Dib24 ? height : -height;
        info.header.biPlanes = 1;
        info.header.biBitCount = format == PixelFormat::Dib32 ? 32 : format == PixelFormat::Dib24 ? 24 : 8;
        info.header.biCompression = BI_RGB;
        // RGBQUAD is ordered blue, green, red, so entry 10 is blue 114 (370 modulo 256), green 110
        // and red 245. Multiplying by the odd number 37 gives every entry a different blue.
        // Neither pure white nor pure black is in the table, so Dib8 has to store a substitute for
        // them. The 24 and 32 bit formats don't use the table.
        for (int i = 0; i < 256; ++i)
            info.colours[i] = {static_cast<BYTE>(i * 37), static_cast<BYTE>(i * 11), static_cast<BYTE>(255 - i), 0};
        // CreateDIBSection requires somewhere to store the address of the pixels. The tests reach
        // pixels only through a context, so the address is dropped.
        void* bits = nullptr;
        return CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    }
}

// A memory context holding a bitmap of the format.
class FormatSurface : public testsupport::Canvas {
public:
    // The base class is constructed before format_, so MakeBitmap must be given the parameter; the
    // member is not yet set at that point.
    FormatSurface(PixelFormat format, int width, int height)
        : Canvas(MakeBitmap(format, width, height), width, height), format_(format)
    {
    }

    PixelFormat Kind() const { return format_; }

    using Canvas::Paint;
    // Pixels from a fixed sequence of colours.
    void Paint(unsigned seed)
    {
        // The key colour is in the list so that a transfer from colour to mono finds some source
        // pixels equal to the background colour and others that differ.
        static const COLORREF colours[] = {kWhite, kBlack, kKeyColour, RGB(12, 200, 90), RGB(255, 255, 0),
                                           RGB(1, 2, 3), RGB(128, 128, 128), RGB(250, 5, 130)};
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) {
                // A linear congruential step that relies on unsigned wrap-around modulo 2^32. The
                // seed is passed by value, so the same seed and size give the same pixels every
                // time.
                seed = seed * 1103515245u + 12345u;
                // The index comes from the upper half because the low bits of such a generator
                // repeat after very few steps. From seed 7 the first state is 3429651764, its
                // upper half is 52332, and 52332 % 8 = 4 selects RGB(255, 255, 0).
                SetPixel(Dc(), x, y, colours[(seed >> 16) % std::size(colours)]);
            }
    }

private:
    PixelFormat format_;
};

// The ternary raster operation's truth table, entry P*4 + S*2 + D.
std::uint32_t TernaryOperation(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    // The operation's truth table is held in bits 16 to 23 of the code; the low word plays no part
    // in the result.
    const DWORD code = (rop >> 16) & 0xff;
    std::uint32_t result = 0;
    // Each set entry adds the bits whose P, S and D match its index, for all 32 bit positions at
    // once. SRCAND has byte 0x88, entries 3 and 7, which give (~P & S & D) | (P & S & D) = S & D.
    // The complements also set bits above the colour, so callers must mask the result to 24 bits,
    // or to one bit for mono.
    for (unsigned i = 0; i < 8; ++i)
        if (code & (1u << i)) result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return result;
}

// Width and height may be negative, which means the box extends left or up from x, y, with that
// pixel included.
struct BlitRect {
    int x, y, w, h;
};

// Boxes may reach outside their bitmaps, and from is read only when the operation uses a source.
// Sizes that differ between to and from ask for a stretch.
struct TransferCase {
    std::string name;
    PixelFormat source;
    PixelFormat destination;
    DWORD rop;
    BlitRect to;
    BlitRect from;
    bool halftone = false;
};

constexpr int kSourceWidth = 7, kSourceHeight = 5, kDestinationWidth = 9, kDestinationHeight = 6;

// What the destination holds after the transfer, worked out pixel by pixel.
std::vector<COLORREF> ModelTransfer(const TransferCase& c, const FormatSurface& source, const FormatSurface& destination,
                            bool usesSource)
{
    // In a mono destination the operands are single bits, 1 for white and 0 for black. Otherwise
    // they are whole COLORREF values.
    const bool mono = destination.Kind() == PixelFormat::Mono;
    const std::vector<COLORREF> from = source.Pixels();
    BlitRect to = c.to, box = c.from;
    bool flipX = false, flipY = false;
    // A negative width or height on one side only mirrors.
    auto unmirror = [](BlitRect& r, bool& flipX, bool& flipY) {
        // Turns the box into the same pixels with a positive width and notes the reversal. For x =
        // 7, w = -8 the box becomes x = 0, w = 8, covering columns 0 to 7. The flag is toggled,
        // not set, so negative widths on both sides cancel out.
        if (r.w < 0) {
            r = {r.x + r.w + 1, r.y, -r.w, r.h};
            flipX = !flipX;
        }
        if (r.h < 0) {
            r = {r.x, r.y + r.h + 1, r.w, -r.h};
            flipY = !flipY;
        }
    };
    unmirror(to, flipX, flipY);
    unmirror(box, flipX, flipY);
    // Averaging applies only if the sizes differ once the signs are removed. A halftone transfer
    // of equal size, even a mirrored one, takes the single-pixel path, as does any mono
    // destination.
    const bool averaged = usesSource && c.halftone && !mono && (box.w != to.w || box.h != to.h);
    auto at = [&](int x, int y) { return from[static_cast<std::size_t>(y * kSourceWidth + x)]; };
    // A source colour as the destination takes it.
    auto convert = [&](COLORREF colour) -> std::uint32_t {
        // A mono source supplies no colours of its own: its 1 bits become the destination's
        // background colour and its 0 bits the text colour. In the other direction, a source pixel
        // equal to the source context's background colour becomes 1 and any other becomes 0.
        // Between two mono surfaces the bit passes unchanged.
        if (source.Kind() == PixelFormat::Mono && !mono)
            return colour == kWhite ? GetBkColor(destination.Dc()) : GetTextColor(destination.Dc());
        if (source.Kind() != PixelFormat::Mono && mono) return colour == GetBkColor(source.Dc()) ? 1u : 0u;
        return mono ? (colour == kWhite ? 1u : 0u) : colour;
    };
    // This has to agree with the brush the test selects: white for a mono destination, which is
    // bit 1, and kBrushColour otherwise.
    const std::uint32_t pattern = mono ? 1u : kBrushColour;
    std::vector<COLORREF> pixels = destination.Pixels();
    for (int j = 0; j < to.h; ++j)
        for (int i = 0; i < to.w; ++i) {
            const int x = to.x + i, y = to.y + j;
            if (x < 0 || y < 0 || x >= kDestinationWidth || y >= kDestinationHeight) continue;
            // Mirroring reverses the index within the unclipped box, so clipping at an edge of the
            // destination does not shift which source pixel belongs to which column.
            const int column = flipX ? to.w - 1 - i : i, row = flipY ? to.h - 1 - j : j;
            std::uint32_t s = 0;
            if (averaged) {
                // Finds the half-open range of source pixels that destination pixel k covers.
                // Shrinking 7 columns to 4 gives 0-1, 1-3, 3-5 and 5-7, with the end left out.
                // When this axis grows, a range can come out empty, as with k = 0 for 5 rows onto
                // 6, and the maximum then widens it to one pixel.
                auto span = [](int k, int count, int length, int& first, int& last) {
                    first = static_cast<int>(static_cast<long long>(k) * length / count);
                    last = std::max(first + 1, static_cast<int>(static_cast<long long>(k + 1) * length / count));
                };
                int x0, x1, y0, y1;
                span(column, to.w, box.w, x0, x1);
                span(row, to.h, box.h, y0, y1);
                unsigned r = 0, g = 0, b = 0, n = 0;
                for (int sy = box.y + y0; sy < box.y + y1; ++sy)
                    for (int sx = box.x + x0; sx < box.x + x1; ++sx) {
                        // Samples outside the source are left out of both the sum and the count,
                        // so they do not darken the average at the edge.
                        if (sx < 0 || sy < 0 || sx >= kSourceWidth || sy >= kSourceHeight) continue;
                        const COLORREF colour = convert(at(sx, sy));
                        r += GetRValue(colour);
                        g += GetGValue(colour);
                        b += GetBValue(colour);
                        ++n;
                    }
                // Adding n / 2 rounds to the nearest value: a sum of 5 over 2 samples gives 3.
                // With no sample inside the source, s is 0 and the operation still runs, so SRCAND
                // turns the pixel black. The unaveraged path leaves such a pixel alone.
                s = n == 0 ? 0 : RGB((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
            } else if (usesSource) {
                // Picks the source pixel under the centre of the destination pixel. Shrinking 7
                // columns to 3 takes columns 7/6 = 1, 21/6 = 3 and 35/6 = 5; doubling 7 to 14 uses
                // each column twice.
                const int sx = box.x + static_cast<int>((2LL * column + 1) * box.w / (2LL * to.w));
                const int sy = box.y + static_cast<int>((2LL * row + 1) * box.h / (2LL * to.h));
                // A destination pixel whose source lies outside the bitmap keeps its old value,
                // whatever the operation.
                if (sx < 0 || sy < 0 || sx >= kSourceWidth || sy >= kSourceHeight) continue;
                s = convert(at(sx, sy));
            }
            COLORREF& pixel = pixels[static_cast<std::size_t>(y * kDestinationWidth + x)];
            // The old value is read before the reference is written. Each destination pixel is
            // visited once, so no result feeds into another.
            const std::uint32_t d = mono ? (pixel == kWhite ? 1u : 0u) : pixel;
            const std::uint32_t result = TernaryOperation(c.rop, pattern, s, d);
            pixel = mono ? ((result & 1u) ? kWhite : kBlack) : (result & 0xffffffu);
        }
    return pixels;
}

// The fixture takes its cases from the list instantiated below; each case builds its own surfaces.
class TransferTest : public testsupport::MachineTest, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(TransferTest, EveryPixelIsWhatTheOperationMakesOfItsInputs)
{
    const TransferCase& c = GetParam();
    FormatSurface source(c.source, kSourceWidth, kSourceHeight);
    FormatSurface destination(c.destination, kDestinationWidth, kDestinationHeight);
    FormatSurface expected(c.destination, kDestinationWidth, kDestinationHeight);
    ASSERT_TRUE(source.Valid() && destination.Valid() && expected.Valid());
    // Different seeds give source and destination unrelated contents. The expected surface needs
    // no seed, as the model's result covers all of it.
    source.Paint(7);
    destination.Paint(11);
    // The background colour matters on the source when the destination is mono, and on the
    // destination when the source is mono. Both are set for every case, before the model reads
    // them back.
    SetBkColor(source.Dc(), kKeyColour);
    SetTextColor(destination.Dc(), RGB(0, 0, 200));
    SetBkColor(destination.Dc(), RGB(240, 230, 10));
    if (c.halftone) SetStretchBltMode(destination.Dc(), HALFTONE);
    const HBRUSH brush = CreateSolidBrush(c.destination == PixelFormat::Mono ? kWhite : kBrushColour);
    const HGDIOBJ oldBrush = SelectObject(destination.Dc(), brush);
    const DWORD code = (c.rop >> 16) & 0xff;
    // Tells whether S affects the result by comparing each truth table entry with S = 0 to its
    // partner two places up; mask 0x33 keeps entries 0, 1, 4 and 5. SRCCOPY, 0xCC, leaves 0x33, so
    // it uses the source. kPatternInvert, 0x5A, leaves 0, so it does not.
    const bool usesSource = (((code >> 2) ^ code) & 0x33) != 0;
    // The model's result goes through SetPixel into a surface of the same
    // format, which stores a colour as that format does.
    expected.Paint(ModelTransfer(c, source, destination, usesSource));

    // An operation that ignores S gets a null source context, which checks that the transfer works
    // without one. The destination changes here, so the model must already have run.
    ASSERT_TRUE(StretchBlt(destination.Dc(), c.to.x, c.to.y, c.to.w, c.to.h, usesSource ? source.Dc() : nullptr,
                           c.from.x, c.from.y, c.from.w, c.from.h, c.rop));

    EXPECT_EQ(destination.Pixels(), expected.Pixels());
    // A brush can't be deleted while it is selected into a context, so the old one goes back
    // first.
    SelectObject(destination.Dc(), oldBrush);
    DeleteObject(brush);
}

// This is the size of the source. Used as the target box, it leaves columns 7 and 8 and row 5 of
// the destination uncovered, and the comparison then also checks that they are untouched.
const BlitRect kWhole{0, 0, kSourceWidth, kSourceHeight};

// The trailing true selects halftone mode; cases without it use the context's default stretch
// mode. A new case must keep to the sizes above, since the model indexes its pixels with those
// constants.
INSTANTIATE_TEST_SUITE_P(
    Formats, TransferTest,
    ::testing::Values(
        TransferCase{"copy", PixelFormat::Device32, PixelFormat::Device32, SRCCOPY, kWhole, kWhole},
        TransferCase{"copy clipped at every edge", PixelFormat::Device32, PixelFormat::Device32, SRCCOPY, {-2, -1, 12, 8},
                     {0, 0, 12, 8}},
        TransferCase{"copy from inside", PixelFormat::Dib24, PixelFormat::Device32, SRCCOPY, {1, 1, 5, 4}, {2, 1, 5, 4}},
        TransferCase{"source left of its bitmap", PixelFormat::Dib32, PixelFormat::Device32, SRCCOPY, {0, 0, 6, 4},
                     {-3, -2, 6, 4}},
        TransferCase{"and into bottom-up rows", PixelFormat::Dib32, PixelFormat::Dib24, SRCAND, {3, 2, 7, 5}, kWhole},
        TransferCase{"paint", PixelFormat::Device32, PixelFormat::Dib32, SRCPAINT, {1, 0, 7, 5}, kWhole},
        TransferCase{"merge paint", PixelFormat::Device32, PixelFormat::Dib24, MERGEPAINT, kWhole, kWhole},
        TransferCase{"exclusive or", PixelFormat::Dib24, PixelFormat::Device32, SRCINVERT, {2, 2, 7, 5}, kWhole},
        TransferCase{"erase", PixelFormat::Device32, PixelFormat::Device32, kSourceErase, kWhole, kWhole},
        TransferCase{"three operands", PixelFormat::Dib24, PixelFormat::Dib32, kPatternChoice, {1, 1, 7, 5}, kWhole},
        TransferCase{"mono with text and background colours", PixelFormat::Mono, PixelFormat::Device32, NOTSRCCOPY,
                     {1, 0, 7, 5}, kWhole},
        TransferCase{"mono cut out", PixelFormat::Mono, PixelFormat::Dib24, kMaskedSource, kWhole, kWhole},
        TransferCase{"key into mono", PixelFormat::Dib24, PixelFormat::Mono, SRCCOPY, {0, 0, 7, 5}, kWhole},
        TransferCase{"key into mono past its end", PixelFormat::Device32, PixelFormat::Mono, SRCCOPY, {5, 3, 7, 5}, kWhole},
        TransferCase{"mono and mono", PixelFormat::Mono, PixelFormat::Mono, SRCAND, {2, 1, 7, 5}, kWhole},
        TransferCase{"mono pattern and source", PixelFormat::Mono, PixelFormat::Mono, kPatternChoice, {-1, 0, 7, 5}, kWhole},
        TransferCase{"pattern invert", PixelFormat::Device32, PixelFormat::Device32, kPatternInvert, {-1, 2, 20, 3}, kWhole},
        TransferCase{"whiteness on mono", PixelFormat::Device32, PixelFormat::Mono, WHITENESS, {3, -1, 4, 9}, kWhole},
        TransferCase{"destination invert", PixelFormat::Device32, PixelFormat::Dib24, kDestinationInvert, {2, 1, 3, 3}, kWhole},
        TransferCase{"doubled", PixelFormat::Device32, PixelFormat::Device32, SRCCOPY, {0, 0, 14, 10}, kWhole},
        TransferCase{"uneven stretch", PixelFormat::Dib24, PixelFormat::Device32, SRCPAINT, {1, 0, 9, 7}, kWhole},
        TransferCase{"shrunk", PixelFormat::Device32, PixelFormat::Dib24, SRCCOPY, {0, 0, 3, 2}, kWhole},
        TransferCase{"mirrored", PixelFormat::Device32, PixelFormat::Device32, SRCCOPY, {7, 0, -8, 5}, kWhole},
        TransferCase{"upside down source", PixelFormat::Mono, PixelFormat::Device32, SRCCOPY, {0, 0, 7, 6}, {0, 4, 7, -5}},
        TransferCase{"averaged", PixelFormat::Dib24, PixelFormat::Device32, SRCCOPY, {0, 0, 4, 3}, kWhole, true},
        TransferCase{"averaged beyond the source", PixelFormat::Device32, PixelFormat::Dib32, SRCAND, {-1, 0, 5, 6},
                     {3, 2, 6, 5}, true},
        TransferCase{"averaged mirrored", PixelFormat::Dib32, PixelFormat::Device32, SRCCOPY, {8, 5, -9, -6}, kWhole, true},
        TransferCase{"averaged from mono", PixelFormat::Mono, PixelFormat::Device32, SRCCOPY, {0, 0, 3, 2}, kWhole, true},
        TransferCase{"halftone of the same size", PixelFormat::Dib24, PixelFormat::Device32, SRCCOPY, kWhole, kWhole, true},
        TransferCase{"into 8 bits", PixelFormat::Device32, PixelFormat::Dib8, SRCCOPY, {1, 1, 7, 5}, kWhole},
        TransferCase{"from 8 bits", PixelFormat::Dib8, PixelFormat::Device32, SRCPAINT, {0, 0, 9, 6}, kWhole}),
    testsupport::CaseName{});

class FillTest : public testsupport::MachineTest {};

// A fill stores in every pixel of the box what SetPixel stores there.
TEST_F(FillTest, EveryFormatFillsAsSetPixelDoes)
{
    for (const PixelFormat format : {PixelFormat::Device32, PixelFormat::Dib32, PixelFormat::Dib24, PixelFormat::Dib8, PixelFormat::Mono})
        for (const COLORREF colour : {kBrushColour, kKeyColour, kWhite, RGB(90, 90, 90)}) {
            FormatSurface filled(format, kDestinationWidth, kDestinationHeight);
            FormatSurface expected(format, kDestinationWidth, kDestinationHeight);
            // The same seed on both surfaces means that a fill spilling outside the box shows up
            // as a difference.
            filled.Paint(3);
            expected.Paint(3);
            const HBRUSH brush = CreateSolidBrush(colour);
            // Right and bottom are exclusive and the box sticks out on the left and below. What
            // remains is columns 0 to 4 and rows 1 to 5, the range the loops below paint.
            const RECT box{-2, 1, 5, 9};
            ASSERT_TRUE(FillRect(filled.Dc(), &box, brush));
            DeleteObject(brush);
            for (int y = 1; y < kDestinationHeight; ++y)
                for (int x = 0; x < 5; ++x) SetPixel(expected.Dc(), x, y, colour);
            EXPECT_EQ(filled.Pixels(), expected.Pixels()) << static_cast<int>(format) << " " << colour;
        }
}

}  // namespace

namespace {

// A pattern fill stores in every pixel of the box the colour of the tile's
// pixel there, the tile repeated from the brush origin, as SetPixel would:
// boxes wider and narrower than the tile, on every format, from a colour
// tile and from a monochrome one (its 0 bits the text colour).
TEST_F(FillTest, PatternsRepeatTheTileFromTheBrushOriginOnEveryFormat)
{
    constexpr int kTileWidth = 3, kTileHeight = 2;
    const std::vector<COLORREF> tileColours = {kKeyColour, RGB(12, 200, 90), kBrushColour,
                                               RGB(1, 2, 3), kWhite, RGB(90, 90, 90)};
    for (const PixelFormat tileFormat : {PixelFormat::Device32, PixelFormat::Mono}) {
        FormatSurface tile(tileFormat, kTileWidth, kTileHeight);
        ASSERT_TRUE(tile.Valid());
        tile.Paint(tileColours);
        // Reading the tile back gives what its format kept, so for the mono tile these are only
        // black and white, not the colours painted.
        const std::vector<COLORREF> stored = tile.Pixels();
        // The bitmap is borrowed from the tile's context and still belongs to the tile; only the
        // brush is deleted here.
        const HBRUSH brush = CreatePatternBrush(static_cast<HBITMAP>(GetCurrentObject(tile.Dc(), OBJ_BITMAP)));
        ASSERT_NE(brush, nullptr);
        for (const PixelFormat format :
             {PixelFormat::Device32, PixelFormat::Dib32, PixelFormat::Dib24, PixelFormat::Dib8, PixelFormat::Mono})
            for (const RECT box : {RECT{-2, 1, 8, 9}, RECT{4, 0, 6, 5}}) {
                FormatSurface filled(format, kDestinationWidth, kDestinationHeight);
                FormatSurface expected(format, kDestinationWidth, kDestinationHeight);
                filled.Paint(5);
                expected.Paint(5);
                // Both contexts get the same colours: the fill uses those of the filled surface
                // for a mono tile, and the expected pixels look them up on the other one.
                for (HDC dc : {filled.Dc(), expected.Dc()}) {
                    SetBrushOrgEx(dc, 1, -1, nullptr);
                    SetTextColor(dc, RGB(0, 0, 200));
                    SetBkColor(dc, RGB(240, 230, 10));
                }
                ASSERT_TRUE(FillRect(filled.Dc(), &box, brush));
                for (int y = std::max<int>(box.top, 0); y < std::min<int>(box.bottom, kDestinationHeight); ++y)
                    for (int x = std::max<int>(box.left, 0); x < std::min<int>(box.right, kDestinationWidth); ++x) {
                        // The brush origin is (1, -1), hence x - 1 and y + 1. The remainder of a
                        // negative number is negative in C++, so the tile size is added and the
                        // remainder taken again: x = 0 gives -1, then 2, the tile's last column.
                        const int tx = ((x - 1) % kTileWidth + kTileWidth) % kTileWidth;
                        const int ty = ((y + 1) % kTileHeight + kTileHeight) % kTileHeight;
                        COLORREF colour = stored[static_cast<std::size_t>(ty * kTileWidth + tx)];
                        // A mono tile's white pixels take the background colour and its black ones
                        // the text colour, as a mono source does in a transfer.
                        if (tileFormat == PixelFormat::Mono)
                            colour = colour == kWhite ? GetBkColor(expected.Dc()) : GetTextColor(expected.Dc());
                        SetPixel(expected.Dc(), x, y, colour);
                    }
                EXPECT_EQ(filled.Pixels(), expected.Pixels())
                    << static_cast<int>(tileFormat) << " " << static_cast<int>(format) << " " << box.left;
            }
        DeleteObject(brush);
    }
}

}  // namespace

namespace {

// A pattern brush takes part in a transfer pixel by pixel, its tile
// repeated from the brush origin, with and without a source and with the
// destination read, on every format. On a monochrome destination a tile
// colour is the bit that format stores for it.
TEST_F(FillTest, PatternBrushTilesTakePartInTransfersOnEveryFormat)
{
    constexpr int kTileWidth = 3, kTileHeight = 2;
    const std::vector<COLORREF> tileColours = {kKeyColour, RGB(12, 200, 90), kWhite, RGB(1, 2, 3), kBlack,
                                               RGB(250, 240, 130)};
    FormatSurface tile(PixelFormat::Device32, kTileWidth, kTileHeight);
    ASSERT_TRUE(tile.Valid());
    tile.Paint(tileColours);
    const HBRUSH brush = CreatePatternBrush(static_cast<HBITMAP>(GetCurrentObject(tile.Dc(), OBJ_BITMAP)));
    ASSERT_NE(brush, nullptr);
    // A one-pixel mono surface that serves to ask the format itself which bit it stores for a
    // colour, so the test needs no threshold of its own.
    FormatSurface bit(PixelFormat::Mono, 1, 1);
    auto monoBit = [&](COLORREF colour) {
        SetPixel(bit.Dc(), 0, 0, colour);
        return GetPixel(bit.Dc(), 0, 0) == kWhite ? 1u : 0u;
    };
    // Clipped to the destination, this leaves columns 0 to 6 and rows 1 to 5.
    const BlitRect to{-1, 1, 8, 6};
    for (const PixelFormat format :
         {PixelFormat::Device32, PixelFormat::Dib32, PixelFormat::Dib24, PixelFormat::Dib8, PixelFormat::Mono})
        for (const DWORD rop : {PATCOPY, kPatternInvert, kPatternChoice}) {
            const bool mono = format == PixelFormat::Mono;
            // Of the three operations only kPatternChoice depends on S; the others go through
            // PatBlt, which takes no source.
            const bool usesSource = rop == kPatternChoice;
            // The source has the destination's size, so the model can index it with
            // kDestinationWidth, and the offsets from the box's corner, at most 7 and 4, stay
            // inside it.
            FormatSurface source(PixelFormat::Device32, kDestinationWidth, kDestinationHeight);
            FormatSurface filled(format, kDestinationWidth, kDestinationHeight);
            FormatSurface expected(format, kDestinationWidth, kDestinationHeight);
            source.Paint(7);
            filled.Paint(5);
            expected.Paint(5);
            SetBkColor(source.Dc(), kKeyColour);
            // A new origin applies to the next brush selected into the context, so it has to be
            // set before SelectObject.
            SetBrushOrgEx(filled.Dc(), 1, -1, nullptr);
            const HGDIOBJ oldBrush = SelectObject(filled.Dc(), brush);

            const std::vector<COLORREF> from = source.Pixels();
            std::vector<COLORREF> pixels = filled.Pixels();
            for (int y = std::max(to.y, 0); y < std::min(to.y + to.h, kDestinationHeight); ++y)
                for (int x = std::max(to.x, 0); x < std::min(to.x + to.w, kDestinationWidth); ++x) {
                    const int tx = ((x - 1) % kTileWidth + kTileWidth) % kTileWidth;
                    const int ty = ((y + 1) % kTileHeight + kTileHeight) % kTileHeight;
                    const COLORREF tileColour = tileColours[static_cast<std::size_t>(ty * kTileWidth + tx)];
                    const std::uint32_t p = mono ? monoBit(tileColour) : tileColour;
                    const COLORREF sourceColour =
                        from[static_cast<std::size_t>((y - to.y) * kDestinationWidth + (x - to.x))];
                    // The source is always a colour surface here, so for a mono destination its
                    // background colour, the key colour, becomes 1 and all others 0. For
                    // operations without a source the value cancels out in the truth table.
                    const std::uint32_t s = mono ? (sourceColour == kKeyColour ? 1u : 0u) : sourceColour;
                    COLORREF& pixel = pixels[static_cast<std::size_t>(y * kDestinationWidth + x)];
                    const std::uint32_t d = mono ? (pixel == kWhite ? 1u : 0u) : pixel;
                    const std::uint32_t result = TernaryOperation(rop, p, s, d);
                    pixel = mono ? ((result & 1u) ? kWhite : kBlack) : (result & 0xffffffu);
                }
            expected.Paint(pixels);

            // The source starts at 0, 0, which matches the model's offsets of x - to.x and y -
            // to.y: destination column 0 takes source column 1, as column 0 is clipped off.
            ASSERT_TRUE(usesSource ? BitBlt(filled.Dc(), to.x, to.y, to.w, to.h, source.Dc(), 0, 0, rop)
                                   : PatBlt(filled.Dc(), to.x, to.y, to.w, to.h, rop));

            EXPECT_EQ(filled.Pixels(), expected.Pixels()) << static_cast<int>(format) << " " << std::hex << rop;
            // The brush is shared by all rounds, so each round takes it out of its own context; by
            // the end of the loops it is selected nowhere and can be deleted.
            SelectObject(filled.Dc(), oldBrush);
        }
    DeleteObject(brush);
}

}  // namespace
