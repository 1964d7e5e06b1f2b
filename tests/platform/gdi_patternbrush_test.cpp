// Pattern brushes: the tile is copied, painted from the context's origin by
// FillRect and by the pattern raster operations, a monochrome tile takes
// the context's text and background colours, and the brush is a counted
// drawing object like the others.
#include <gtest/gtest.h>

#include <vector>

#include "machine/machine.h"
#include "support/canvas.h"
#include "support/machine_fixture.h"
#include "win/gdi.h"

namespace {

using testsupport::Canvas;

constexpr COLORREF kTileA = RGB(10, 20, 30);
constexpr COLORREF kTileB = RGB(200, 100, 50);

class PatternBrushTest : public testsupport::MachineTest {};

// A 2 x 2 tile: A B on the first row, B A on the second.
HBITMAP MakeTile()
{
    Canvas tile(2, 2);
    tile.Paint({kTileA, kTileB, kTileB, kTileA});
    // A separate bitmap receives the copy, because the canvas and its context are gone when the
    // function returns.
    HBITMAP bitmap = CreateCompatibleBitmap(tile.Dc(), 2, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, 2, 2, tile.Dc(), 0, 0, SRCCOPY);
    // A bitmap that is still selected could not be deleted, so it is released before the caller
    // gets it. The caller then owns it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

TEST_F(PatternBrushTest, FillRectAndPatCopyTileFromTheOrigin)
{
    HBITMAP tile = MakeTile();
    HBRUSH brush = CreatePatternBrush(tile);
    ASSERT_NE(brush, nullptr);
    // The brush keeps its own copy.
    ASSERT_TRUE(DeleteObject(tile));
    Canvas canvas(5, 3);
    // The box starts at x = 1, so it shows where the tile is anchored. Counted from the context's
    // origin, (1, 0) is the tile's second column and gives B; counted from the corner of the box
    // it would give A.
    const RECT box{1, 0, 5, 2};
    ASSERT_TRUE(FillRect(canvas.Dc(), &box, brush));
    EXPECT_EQ(GetPixel(canvas.Dc(), 1, 0), kTileB);
    EXPECT_EQ(GetPixel(canvas.Dc(), 2, 0), kTileA);
    // Column 4 is even and row 1 odd, which selects the first pixel of the tile's second row, B.
    EXPECT_EQ(GetPixel(canvas.Dc(), 4, 1), kTileB);
    EXPECT_EQ(GetPixel(canvas.Dc(), 3, 1), kTileA);
    Canvas patterned(4, 4);
    HGDIOBJ old = SelectObject(patterned.Dc(), brush);
    ASSERT_TRUE(PatBlt(patterned.Dc(), 0, 0, 4, 4, PATCOPY));
    SelectObject(patterned.Dc(), old);
    EXPECT_EQ(GetPixel(patterned.Dc(), 0, 0), kTileA);
    EXPECT_EQ(GetPixel(patterned.Dc(), 1, 0), kTileB);
    // 3 is odd both ways, so this is the tile's second column and second row, A.
    EXPECT_EQ(GetPixel(patterned.Dc(), 3, 3), kTileA);
    EXPECT_EQ(GetPixel(patterned.Dc(), 2, 3), kTileB);
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(PatternBrushTest, MonochromeTilesPaintTextAndBackgroundColours)
{
    HBITMAP mono = CreateBitmap(2, 1, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, mono);
    // Only the second pixel is set to white. The first keeps the value the bitmap was made with
    // and must paint as the text colour.
    SetPixel(dc, 1, 0, RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    HBRUSH brush = CreatePatternBrush(mono);
    ASSERT_NE(brush, nullptr);
    Canvas canvas(2, 1);
    // The colours are set after the brush was made, so they have to be looked up when painting: a
    // 0 bit gives the text colour A, a 1 bit the background colour B.
    SetTextColor(canvas.Dc(), kTileA);
    SetBkColor(canvas.Dc(), kTileB);
    const RECT box{0, 0, 2, 1};
    FillRect(canvas.Dc(), &box, brush);
    EXPECT_EQ(GetPixel(canvas.Dc(), 0, 0), kTileA);
    EXPECT_EQ(GetPixel(canvas.Dc(), 1, 0), kTileB);
    DeleteObject(brush);
    DeleteObject(mono);
}

TEST_F(PatternBrushTest, BrushesAreCountedAndABadBitmapIsRefused)
{
    const std::size_t before = machine::GdiObjectCount(machine::GdiObjectKind::Brush);
    HBITMAP tile = MakeTile();
    HBRUSH brush = CreatePatternBrush(tile);
    // Compared with the count taken at the start, so brushes that already exist do not matter.
    EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Brush), before + 1);
    DeleteObject(brush);
    DeleteObject(tile);
    EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Brush), before);
    SetLastError(0);
    // The error was cleared just before, so it must be this call that reports the invalid handle.
    EXPECT_EQ(CreatePatternBrush(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    HBRUSH solid = CreateSolidBrush(kTileA);
    // A live handle of the wrong kind is refused too, not just a null one.
    EXPECT_EQ(CreatePatternBrush(reinterpret_cast<HBITMAP>(solid)), nullptr);
    DeleteObject(solid);
}

}  // namespace
