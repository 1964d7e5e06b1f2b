// The raster: block transfers by raster operation, colour and monochrome
// conversions, stretching, shapes, and PNG pictures of the results.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/canvas.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "win/gdi.h"

namespace {

using testsupport::Canvas;
using testsupport::kBlack;
using testsupport::kBlue;
using testsupport::kWhite;

// The key colour of the transparency tests. It occurs in neither picture below, so a pixel holding
// it was put there by the test itself.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
// Three different non-zero channels, so swapped or dropped colour bytes change the result.
constexpr COLORREF kRed = RGB(200, 16, 32);
constexpr COLORREF kTeal = RGB(0, 128, 128);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Four rows of four, top row first: pixel (x, y) is element y * 4 + x. Element 6, for example, is
// column 2 of row 1, teal.
const std::vector<COLORREF> kSource = {kBlack, kWhite, kRed,   kTeal,  kWhite, kRed,  kTeal,  kBlack,
                                       kRed,   kTeal,  kBlack, kWhite, kTeal,  kBlack, kWhite, kRed};
// Paired with kSource by index, so an operation meets equal and different colours. At index 6 teal
// meets red: OR gives RGB(200, 144, 160) and AND gives black.
const std::vector<COLORREF> kDestination = {kWhite, kWhite, kBlack, kBlack, kTeal, kRed,   kRed,   kTeal,
                                            kBlack, kRed,   kWhite, kTeal,  kRed,  kWhite, kTeal,  kBlack};

class RasterTest : public testsupport::MachineTest {
protected:
    // Writes the context's picture, reads it back and compares it with the
    // pixels the context holds.
    void ExpectPngRoundTrip(const Canvas& canvas, const std::string& name)
    {
        // The file goes under the fixture's Root(), and the name is used as it stands, including
        // the space in names such as "merge paint".
        const std::string path = Root() + "/" + name + ".png";
        ASSERT_TRUE(machine::WritePng(canvas.Dc(), path));
        machine::PngImage image;
        ASSERT_TRUE(machine::ReadPng(path, image));
        // The size is fixed, so the helper suits 4x4 canvases only.
        EXPECT_EQ(image.width, 4);
        EXPECT_EQ(image.height, 4);
        EXPECT_EQ(image.pixels, canvas.Pixels());
    }
};

struct RopCase {
    std::string name;
    DWORD rop;
    // Works on whole 32-bit values, so a complement also sets the top byte. The caller has to mask
    // the result to 24 bits before comparing.
    std::function<COLORREF(COLORREF pattern, COLORREF source, COLORREF destination)> expected;
};

class RopTest : public RasterTest, public ::testing::WithParamInterface<RopCase> {};

// Runs one BitBlt over the full picture, then recomputes all 16 pixels with the case's own
// function and compares the two.
TEST_P(RopTest, CombinesSourcePatternAndDestinationPixelByPixel)
{
    const RopCase& c = GetParam();
    Canvas source(4, 4), destination(4, 4);
    source.Paint(kSource);
    destination.Paint(kDestination);
    // A solid brush gives the same pattern colour at each pixel, so one value serves as the
    // pattern operand throughout.
    const HBRUSH brush = CreateSolidBrush(kRed);
    const HGDIOBJ oldBrush = SelectObject(destination.Dc(), brush);

    ASSERT_TRUE(BitBlt(destination.Dc(), 0, 0, 4, 4, source.Dc(), 0, 0, c.rop));

    std::vector<COLORREF> expected;
    // The mask drops the byte above the three channels: for a black source ~s is 0xffffffff, which
    // becomes 0xffffff, white.
    for (std::size_t i = 0; i < 16; ++i) expected.push_back(c.expected(kRed, kSource[i], kDestination[i]) & 0xffffff);
    EXPECT_EQ(destination.Pixels(), expected);
    ExpectPngRoundTrip(destination, c.name);
    // The brush has to leave the context before it is deleted, since GDI does not free an object
    // that is still selected.
    SelectObject(destination.Dc(), oldBrush);
    DeleteObject(brush);
}

// Each lambda states its operation in plain bit arithmetic. In "merge paint" a white source pixel
// has a complement of 0 and so leaves the destination alone, while a black one turns it white.
INSTANTIATE_TEST_SUITE_P(
    Rops, RopTest,
    ::testing::Values(RopCase{"copy", SRCCOPY, [](COLORREF, COLORREF s, COLORREF) { return s; }},
                      RopCase{"paint", SRCPAINT, [](COLORREF, COLORREF s, COLORREF d) { return s | d; }},
                      RopCase{"and", SRCAND, [](COLORREF, COLORREF s, COLORREF d) { return s & d; }},
                      RopCase{"merge paint", MERGEPAINT, [](COLORREF, COLORREF s, COLORREF d) { return ~s | d; }},
                      RopCase{"not source", NOTSRCCOPY, [](COLORREF, COLORREF s, COLORREF) { return ~s; }},
                      RopCase{"pattern", PATCOPY, [](COLORREF p, COLORREF, COLORREF) { return p; }}),
    testsupport::CaseName{});

TEST_F(RasterTest, ColourToMonoKeysOnSourceBackgroundAndBackUsesDestinationColours)
{
    Canvas colour(4, 4), mono(4, 4, true), back(4, 4);
    std::vector<COLORREF> picture = kSource;
    // Keys the diagonal and the top right corner. The white pixels at 1, 4, 11 and 14 stay in the
    // picture and must still come out black, which shows that the match with the background colour
    // decides, not brightness.
    for (std::size_t i : {0u, 5u, 10u, 15u, 3u}) picture[i] = kMagenta;
    colour.Paint(picture);
    // Set on the source context, because a colour to mono transfer turns pixels equal to the
    // source's background into 1 bits and the rest into 0 bits.
    SetBkColor(colour.Dc(), kMagenta);

    // The picture with its key pixels one colour and all others another.
    auto keyed = [&](COLORREF key, COLORREF other) {
        std::vector<COLORREF> pixels;
        for (COLORREF c : picture) pixels.push_back(c == kMagenta ? key : other);
        return pixels;
    };
    ASSERT_TRUE(BitBlt(mono.Dc(), 0, 0, 4, 4, colour.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(mono.Pixels(), keyed(kWhite, kBlack));
    ExpectPngRoundTrip(mono, "mask");

    // Mono to colour: 0 bits take the text colour, 1 bits the background.
    SetTextColor(back.Dc(), kBlue);
    // These colours belong to the destination context this time. They are neither black nor white,
    // so a plain copy of the mask would not pass.
    SetBkColor(back.Dc(), kGreen);
    ASSERT_TRUE(BitBlt(back.Dc(), 0, 0, 4, 4, mono.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(back.Pixels(), keyed(kGreen, kBlue));
    ExpectPngRoundTrip(back, "mask-coloured");
}

TEST_F(RasterTest, MaskedCopyKeepsDestinationWhereKeyWas)
{
    // The usual transparent copy: AND the mask, then paint the picture with
    // its key turned black.
    Canvas picture(4, 4), mask(4, 4, true), destination(4, 4);
    std::vector<COLORREF> pixels = kSource;
    // The destination holds red at index 6, unlike the teal it replaces here, so the surviving
    // pixel can be told from the source picture.
    pixels[6] = kMagenta;
    picture.Paint(pixels);
    // Makes the mask 1 at index 6 and 0 elsewhere. It must be set before the mask is made, and is
    // replaced afterwards for the next step.
    SetBkColor(picture.Dc(), kMagenta);
    BitBlt(mask.Dc(), 0, 0, 4, 4, picture.Dc(), 0, 0, SRCCOPY);
    // The picture is now the destination of a mono transfer, so its own text and background
    // colours expand the mask: 0 bits to black, 1 bits to white.
    SetTextColor(picture.Dc(), kBlack);
    SetBkColor(picture.Dc(), kWhite);
    // The result is destination AND NOT source. At the key, magenta & ~white is black; elsewhere
    // the colour & ~black is unchanged.
    BitBlt(picture.Dc(), 0, 0, 4, 4, mask.Dc(), 0, 0, 0x00220326u /* DSna */);
    destination.Paint(kDestination);
    // The same expansion for the destination context, so that the mask works as all-zero or
    // all-one operands in the AND below.
    SetTextColor(destination.Dc(), kBlack);
    SetBkColor(destination.Dc(), kWhite);

    // The AND must come first: it keeps red at index 6 and blackens the other pixels, and the OR
    // then lays the picture over black. In the other order the AND would wipe out the picture just
    // painted.
    BitBlt(destination.Dc(), 0, 0, 4, 4, mask.Dc(), 0, 0, SRCAND);
    BitBlt(destination.Dc(), 0, 0, 4, 4, picture.Dc(), 0, 0, SRCPAINT);

    std::vector<COLORREF> expected = pixels;
    expected[6] = kDestination[6];
    EXPECT_EQ(destination.Pixels(), expected);
}

TEST_F(RasterTest, StretchNearestRepeatsAndHalftoneAverages)
{
    Canvas source(4, 4), destination(4, 4);
    source.Paint(kSource);
    // 2x2 corner of the source doubled.
    ASSERT_TRUE(StretchBlt(destination.Dc(), 0, 0, 4, 4, source.Dc(), 0, 0, 2, 2, SRCCOPY));
    // The corner is black, white over white, red (elements 0, 1, 4 and 5 of kSource), each
    // repeated twice across and twice down.
    const std::vector<COLORREF> doubled = {kBlack, kBlack, kWhite, kWhite, kBlack, kBlack, kWhite, kWhite,
                                           kWhite, kWhite, kRed,   kRed,   kWhite, kWhite, kRed,   kRed};
    EXPECT_EQ(destination.Pixels(), doubled);

    // Halving with HALFTONE: each pixel the mean of its 2x2 box.
    Canvas small(2, 2);
    // The stretch mode is read from the destination context, and it stays in force for both
    // reductions below.
    SetStretchBltMode(small.Dc(), HALFTONE);
    // Reads the doubled picture made above, so each 2x2 box has a single colour and its mean is
    // that same colour.
    ASSERT_TRUE(StretchBlt(small.Dc(), 0, 0, 2, 2, destination.Dc(), 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(GetPixel(small.Dc(), 0, 0), kBlack);
    EXPECT_EQ(GetPixel(small.Dc(), 1, 1), kRed);
    // A mixed box: black, white, black, white.
    StretchBlt(small.Dc(), 0, 0, 1, 1, source.Dc(), 0, 0, 2, 2, SRCCOPY);
    // The mean of black, white, white and red, with 2 added before dividing by 4 to round to
    // nearest. Red is 712 / 4 = 178, green 528 / 4 = 132 and blue 544 / 4 = 136.
    EXPECT_EQ(GetPixel(small.Dc(), 0, 0), RGB((0 + 255 + 255 + 200 + 2) / 4, (0 + 255 + 255 + 16 + 2) / 4,
                                              (0 + 255 + 255 + 32 + 2) / 4));
}

TEST_F(RasterTest, MirroredStretchFlipsTheSource)
{
    Canvas source(4, 4), destination(4, 4);
    source.Paint(kSource);
    // A negative width runs leftwards from the starting column: source columns 0 to 3 land on
    // destination columns 3 to 0.
    ASSERT_TRUE(StretchBlt(destination.Dc(), 3, 0, -4, 4, source.Dc(), 0, 0, 4, 4, SRCCOPY));
    // At x = 0, y = 0 the expected element is 3, teal, the right end of the source's top row.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(destination.Dc(), x, y), kSource[static_cast<std::size_t>(y * 4 + 3 - x)]);
}

TEST_F(RasterTest, StretchDIBitsReadsBottomUpRowsOfAnyDepth)
{
    // A 2x2 4-bit DIB, bottom row first: indexes 1 2 / 0 3 from the top.
    struct {
        // The colour table has to follow the header directly, as in a BITMAPINFO, because the
        // struct is passed through a cast to that type.
        BITMAPINFOHEADER header;
        RGBQUAD colours[16];
    } info{};
    // The positive height of 2 marks the rows as bottom-up, and the count of 4 says how many table
    // entries are used.
    info.header = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 4, BI_RGB, 0, 0, 0, 4, 0};
    info.colours[0] = {0, 0, 0, 0};
    // RGBQUAD stores blue, green, red, so this entry is red and entry 3 is blue.
    info.colours[1] = {0, 0, 255, 0};
    info.colours[2] = {0, 255, 0, 0};
    info.colours[3] = {255, 0, 0, 0};
    // Each row is padded to four bytes and the high nibble is the left pixel: 0x03 gives indexes 0
    // and 3 for the bottom row, 0x12 gives 1 and 2 for the top.
    const BYTE bits[8] = {0x03, 0, 0, 0, 0x12, 0, 0, 0};
    Canvas destination(4, 4);
    // Captures by reference, so the change to the header further down takes effect in the second
    // call.
    auto draw = [&] {
        return StretchDIBits(destination.Dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits,
                             reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    };
    // The answer is the number of scan lines copied.
    EXPECT_EQ(draw(), 2);
    EXPECT_EQ(GetPixel(destination.Dc(), 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(destination.Dc(), 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(destination.Dc(), 0, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(destination.Dc(), 1, 1), RGB(0, 0, 255));

    // A DIB cannot have 7 bits per pixel. The call must copy no lines and leave an error code.
    info.header.biBitCount = 7;
    EXPECT_EQ(draw(), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(RasterTest, ShapesFillWithBrushAndOutlineWithPen)
{
    Canvas canvas(8, 8);
    RECT all{0, 0, 8, 8};
    FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const HBRUSH brush = CreateSolidBrush(kRed);
    const HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
    const HGDIOBJ oldBrush = SelectObject(canvas.Dc(), brush);
    const HGDIOBJ oldPen = SelectObject(canvas.Dc(), pen);

    // Covers columns and rows 1 to 4, since the right and bottom coordinates are exclusive.
    ASSERT_TRUE(Rectangle(canvas.Dc(), 1, 1, 5, 5));
    EXPECT_EQ(GetPixel(canvas.Dc(), 1, 1), kBlue);
    EXPECT_EQ(GetPixel(canvas.Dc(), 4, 4), kBlue);  // right and bottom edges are the last inside
    EXPECT_EQ(GetPixel(canvas.Dc(), 2, 2), kRed);
    EXPECT_EQ(GetPixel(canvas.Dc(), 5, 5), kWhite);

    // Wipes the previous shape, so the checks that follow see only the next one.
    FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The long side runs along x + y = 8: (2, 2) lies inside, (7, 7) outside, and (3, 0) on the
    // top edge.
    const POINT triangle[] = {{0, 0}, {8, 0}, {0, 8}};
    ASSERT_TRUE(Polygon(canvas.Dc(), triangle, 3));
    EXPECT_EQ(GetPixel(canvas.Dc(), 2, 2), kRed);
    EXPECT_EQ(GetPixel(canvas.Dc(), 7, 7), kWhite);
    EXPECT_EQ(GetPixel(canvas.Dc(), 3, 0), kBlue);

    FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(Ellipse(canvas.Dc(), 0, 0, 8, 8));
    EXPECT_EQ(GetPixel(canvas.Dc(), 0, 0), kWhite);
    EXPECT_EQ(GetPixel(canvas.Dc(), 4, 4), kRed);
    // The leftmost point of the outline, halfway down the 8x8 box.
    EXPECT_EQ(GetPixel(canvas.Dc(), 0, 4), kBlue);

    FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The line runs along x + y = 7, so it passes through (3, 4).
    MoveToEx(canvas.Dc(), 0, 7, nullptr);
    ASSERT_TRUE(LineTo(canvas.Dc(), 7, 0));
    EXPECT_EQ(GetPixel(canvas.Dc(), 0, 7), kBlue);
    EXPECT_EQ(GetPixel(canvas.Dc(), 3, 4), kBlue);
    EXPECT_EQ(GetPixel(canvas.Dc(), 7, 0), kWhite);  // the end point is left out

    // Both objects are deselected first, so that the deletions below can free them.
    SelectObject(canvas.Dc(), oldBrush);
    SelectObject(canvas.Dc(), oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

TEST_F(RasterTest, TransferFromAMissingSourceContextFails)
{
    Canvas destination(4, 4);
    // A plain copy needs source pixels, so a null source context must fail and set the error code.
    EXPECT_FALSE(BitBlt(destination.Dc(), 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // An operation without a source needs none.
    EXPECT_TRUE(BitBlt(destination.Dc(), 0, 0, 4, 4, nullptr, 0, 0, WHITENESS));
    EXPECT_EQ(GetPixel(destination.Dc(), 3, 3), kWhite);
}

}  // namespace

namespace {

// A dashed pen of width 1 leaves gaps of 6 after every 18 pixels; a wider one
// draws a solid line.
TEST_F(RasterTest, DashedPenLeavesGapsOnlyAtWidthOne)
{
    for (const int width : {1, 2}) {
        Canvas canvas(60, 4);
        RECT all{0, 0, 60, 4};
        FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const HPEN pen = CreatePen(PS_DASH, width, kBlue);
        ASSERT_NE(pen, nullptr);
        const HGDIOBJ old = SelectObject(canvas.Dc(), pen);
        MoveToEx(canvas.Dc(), 0, 1, nullptr);
        // The pattern repeats every 24 pixels: ink at 0 to 17, gap at 18 to 23, ink at 24 to 41,
        // gap at 42 to 47, then ink again from 48.
        ASSERT_TRUE(LineTo(canvas.Dc(), 60, 1));
        for (const int x : {0, 17, 24, 41, 48}) EXPECT_EQ(GetPixel(canvas.Dc(), x, 1), kBlue) << width << " " << x;
        // The probes are the first and last pixels of both gaps. At width 2 the same places must
        // be inked.
        for (const int x : {18, 23, 42, 47})
            EXPECT_EQ(GetPixel(canvas.Dc(), x, 1), width == 1 ? kWhite : kBlue) << width << " " << x;
        SelectObject(canvas.Dc(), old);
        DeleteObject(pen);
    }
    // Clears the thread's last error, so the code checked below must come from the refused pen.
    SetLastError(0);
    EXPECT_EQ(CreatePen(7, 1, kBlue), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
