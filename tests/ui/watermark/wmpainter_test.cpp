// The watermark painter's arithmetic (colour, font, frames, folded angles,
// anchors, tiles, the repeated-bitmap budget) and what it draws through the
// screen and PostScript back-ends.
#include "watermark/wmpainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "watermark/minigdi/xspooler.h"
#include "support/canvas.h"
#include "support/map_settings_model.h"

namespace {

using Kvpf::CWatermarkPainter;

// A painter on a 96-dpi memory context with a 200 x 100 page and area.
class PainterTest : public ::testing::Test {
protected:
    PainterTest() : canvas_(200, 100), dc_(canvas_.Dc(), nullptr), graphics_(dc_) {}

    // The painter gets the address of graphics_, so it must not outlive the fixture. The insets
    // are fixed at construction, which is why the anchor test makes a new painter for each case.
    CWatermarkPainter MakePainter(const RECT& insets = {0, 0, 0, 0})
    {
        return CWatermarkPainter(&graphics_, canvas_.Dc(), 200, 100, {0, 0, 200, 100}, insets);
    }
    // Copies one unit more than the text has, the last being the terminator. The length is not
    // checked, so the text and its zero must fit wmText.
    static void SetText(Kvpf::WatermarkRecord& record, const std::u16string& text)
    {
        for (std::size_t i = 0; i <= text.size(); ++i) record.wmText[i] = i < text.size() ? text[i] : 0;
    }

    // Members are built in the order declared, and each is made from the one before it: dc_ needs
    // the canvas's context and graphics_ needs dc_. Reordering them would use an object before it
    // exists.
    testsupport::Canvas canvas_;
    Kvpf::CPaintDC dc_;
    Kvpf::CGraphics graphics_;
};

TEST_F(PainterTest, ColourIsLightenedByDensityAndGreyWithoutColour)
{
    // A COLORREF holds red in its low byte, so 0x0000FF is pure red. At density 50 red stays 255
    // while green and blue rise halfway to white, 127.5 cut to 0x7F. Without colour, red becomes
    // the grey 0x4C, 76, about 30 percent of 255.
    const struct {
        COLORREF colour;
        std::int16_t density;
        bool inColour;
        COLORREF expected;
    } cases[] = {
        {0x0000FF, 100, true, 0x0000FF},
        {0x0000FF, 50, true, 0x7F7FFF},
        {0x0000FF, 0, true, 0xFFFFFF},
        {0x0000FF, 100, false, 0x4C4C4C},
    };
    CWatermarkPainter painter = MakePainter();
    for (const auto& c : cases) {
        painter.record.wmColor = c.colour;
        painter.record.wmDensity = c.density;
        painter.colour = c.inColour;
        EXPECT_EQ(painter.GetColor(), c.expected) << std::hex << c.colour << " " << std::dec << c.density;
    }
}

TEST_F(PainterTest, FontPointsBecomeScreenPixels)
{
    CWatermarkPainter painter = MakePainter();
    painter.record.wmLogfont.lfHeight = 36;
    painter.record.wmLogfont.lfWidth = 0;
    // 36 points at 96 dpi are 36 * 96 / 72 = 48 pixels. The minus sign asks GDI for a character
    // height rather than a cell height.
    EXPECT_EQ(painter.GetScaledFont().lfHeight, -48);
    painter.fontScale = 0.5f;
    EXPECT_EQ(painter.GetScaledFont().lfHeight, -24);
}

TEST_F(PainterTest, FramesWidenTheBoxAndAnglesFold)
{
    CWatermarkPainter painter = MakePainter();
    painter.record.wmBorder = Kvpf::kWatermarkBorderSquare;
    EXPECT_EQ(painter.GetFramedExtent({100, 20}, 6).cx, 126);
    EXPECT_EQ(painter.GetFramedExtent({100, 20}, 6).cy, 30);
    painter.record.wmBorder = Kvpf::kWatermarkBorderCircle;
    // A circle has to reach the corners of the box: the diagonal of 100 x 20 is about 101.98, and
    // with 6 added and the fraction dropped both sides are 107.
    EXPECT_EQ(painter.GetFramedExtent({100, 20}, 6).cx, 107);
    EXPECT_EQ(painter.GetFramedExtent({100, 20}, 6).cy, 107);

    const struct {
        std::int16_t angle;
        std::int16_t same;
    } folds[] = {{135, 45}, {300, 60}, {200, 20}};
    for (const auto& f : folds) {
        painter.record.wmAngle = f.angle;
        const SIZE a = painter.GetRotatedBox({100, 20});
        painter.record.wmAngle = f.same;
        const SIZE b = painter.GetRotatedBox({100, 20});
        EXPECT_EQ(a.cx, b.cx) << f.angle;
        EXPECT_EQ(a.cy, b.cy) << f.angle;
    }
    painter.record.wmAngle = 90;
    const SIZE swapped = painter.GetRotatedBox({100, 20});
    // The sides swap at a right angle. One pixel is allowed for rounding in the sine and cosine.
    EXPECT_NEAR(swapped.cx, 20, 1);
    EXPECT_NEAR(swapped.cy, 100, 1);
}

TEST_F(PainterTest, AnchorsUseTheWholeInsetDifferenceInTheMiddle)
{
    // Anchors are the mark's centre measured from the page's centre, with y growing upwards. For
    // the 40 x 20 mark at the left top, x is 20 - 100 = -80 and y is 50 - 10 = 40. A left inset of
    // 10 moves a centred mark by the whole 10, not by the 5 that centring between the insets would
    // give.
    const struct {
        RECT insets;
        std::int32_t position;
        float x;
        float y;
    } cases[] = {
        {{0, 0, 0, 0}, Kvpf::kWatermarkCenter, 0, 0},
        {{10, 0, 0, 0}, Kvpf::kWatermarkCenter, 10, 0},
        {{0, 0, 0, 0}, Kvpf::kWatermarkLeftTop, 20 - 100, 50 - 10},
        {{0, 0, 0, 0}, Kvpf::kWatermarkRightBottom, 100 - 20, 10 - 50},
    };
    for (const auto& c : cases) {
        CWatermarkPainter painter = MakePainter(c.insets);
        painter.record.wmType = Kvpf::kWatermarkBitmap;  // no frame
        painter.record.wmPosition = c.position;
        float x = 0, y = 0;
        painter.GetAnchor({40, 20}, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.position;
        EXPECT_FLOAT_EQ(y, c.y) << c.position;
    }
}

TEST_F(PainterTest, TilesRunColumnByColumnWithAtLeastOnePixelSteps)
{
    CWatermarkPainter painter = MakePainter();
    const std::vector<POINT>& tiles = painter.BuildTileGrid(60, 40);
    // Columns start at 0, 60, 120 and 180 and rows at 0, 40 and 80, so 4 * 3 = 12 tiles. Index 3
    // is the top of the second column.
    ASSERT_EQ(tiles.size(), 12u);
    EXPECT_EQ(tiles[0].x, 0);
    EXPECT_EQ(tiles[2].y, 80);
    EXPECT_EQ(tiles[3].x, 60);
    EXPECT_EQ(tiles[3].y, 0);
    EXPECT_EQ(tiles[11].x, 180);
    // A step of 0 or below is one pixel, not an endless loop; steps that
    // would need more tiles than the bound widen evenly.
    const struct {
        int stepX, stepY;
        // A step of 3 gives 67 columns and 34 rows, 2278 tiles. Steps of 1 x 1 would need 20,000
        // and are widened to that same grid, while 1 x 100 needs only 200 and keeps its step.
        std::size_t tiles;
    } tiny[] = {{0, -5, 2278u}, {1, 1, 2278u}, {1, 100, 200u}, {3, 3, 2278u}};
    for (const auto& c : tiny) {
        const std::vector<POINT>& grid = painter.BuildTileGrid(c.stepX, c.stepY);
        EXPECT_EQ(grid.size(), c.tiles) << c.stepX << "x" << c.stepY;
        for (const POINT& tile : grid) ASSERT_TRUE(tile.x >= 0 && tile.x < 200 && tile.y >= 0 && tile.y < 100);
    }
}

// On a device coarser than the screen a tile is never smaller than one of
// its pixels: at 48 dpi a step of one screen pixel (96 dpi) is half a device
// pixel and becomes two.
TEST(PainterTiles, NoStepIsShorterThanADevicePixel)
{
    testsupport::Canvas canvas(4, 4);
    testsupport::MapDeviceModelMgr model;
    model.options["PDLKind"] = "PS";
    DEVMODEW devmode{};
    devmode.dmPrintQuality = 48;
    // Declared before dc, whose output points to it, so that it is destroyed after dc.
    Kvpf::CXSpooler sink;
    Kvpf::CPrintDC dc(canvas.Dc(), &model, &devmode);
    dc.output = &sink;
    Kvpf::CGraphics graphics(dc);
    CWatermarkPainter painter(&graphics, canvas.Dc(), 200, 100, {0, 0, 200, 100}, {0, 0, 0, 0});
    const std::vector<POINT>& grid = painter.BuildTileGrid(1, 100);
    // Steps of 2 across 200 pixels make 100 columns, and the step of 100 down leaves a single row.
    ASSERT_EQ(grid.size(), 100u);
    EXPECT_EQ(grid[1].x, 2);
}

// A repeated picture is written once and drawn by reference, so what is
// bounded is the picture itself, each side on its own: a one-pixel side
// stays whole while the other shrinks to the device pixels it covers.
TEST_F(PainterTest, RepeatedPicturesKeepNoMorePixelsPerSideThanTheirTileAndPageShow)
{
    // Each side kept is the smallest of the picture, tile and page sides, but at least 1. The
    // second case keeps min(2000000, 12500000, 6600) = 6600 rows, and in the last the tile height
    // of -3 is raised to 1.
    const struct {
        const char* name;
        SIZE picture, tile, page;
        SIZE kept;
    } cases[] = {
        {"small picture kept whole", {64, 64}, {100, 100}, {5000, 6600}, {64, 64}},
        {"one pixel wide, two million high", {1, 2000000}, {1, 12500000}, {5000, 6600}, {1, 6600}},
        {"wide picture on a small tile", {4000, 3000}, {400, 600}, {5000, 6600}, {400, 600}},
        {"tile larger than the page", {9000, 9000}, {20000, 20000}, {5000, 6600}, {5000, 6600}},
        {"empty tile and page keep one pixel", {10, 10}, {0, -3}, {0, 0}, {1, 1}},
    };
    for (const auto& c : cases) {
        const SIZE kept = CWatermarkPainter::RepeatedBitmapPixels(c.picture, c.tile, c.page);
        EXPECT_EQ(kept.cx, c.kept.cx) << c.name;
        EXPECT_EQ(kept.cy, c.kept.cy) << c.name;
    }
}

TEST_F(PainterTest, BoundsAndDragSampleNeedAnOffsetAndAScale)
{
    CWatermarkPainter painter = MakePainter();
    SetText(painter.record, u"HELLO");
    painter.record.wmLogfont.lfHeight = 12;
    painter.record.wmPosition = Kvpf::kWatermarkLeftTop;
    RECT bounds{};
    // The record has no offset yet, and both calls refuse it.
    EXPECT_FALSE(painter.GetBoundsOnPage(&bounds));
    EXPECT_FALSE(painter.DrawDragSample());

    painter.record.wmHorizontal = 100;  // 10 mm right: 37.8 pixels
    ASSERT_TRUE(painter.GetBoundsOnPage(&bounds));
    RECT extent{};
    ASSERT_TRUE(painter.GetExtentRect(&extent));
    // The extent starts at 0, so its right edge is the width. Moving the mark must not change its
    // size.
    EXPECT_EQ(bounds.right - bounds.left, extent.right);
    EXPECT_EQ(bounds.left, 38);  // 37.8 plus half the 0.96-pixel frame
    // With no vertical offset only half the frame is left, 0.48 pixel, which comes out as 0.
    EXPECT_EQ(bounds.top, 0);
}

TEST_F(PainterTest, TextWatermarkFillsItsOutlineOnTheScreen)
{
    CWatermarkPainter painter = MakePainter();
    SetText(painter.record, u"HH");
    painter.record.wmLogfont.lfHeight = 40;
    painter.record.wmLogfont.lfWeight = 700;
    painter.record.wmColor = RGB(255, 0, 0);
    // Full density leaves the colour unlightened, so the drawn pixels can be compared with pure
    // red.
    painter.record.wmDensity = 100;
    painter.record.wmScale = 100;
    painter.record.wmPosition = Kvpf::kWatermarkCenter;
    painter.record.wmBorder = Kvpf::kWatermarkBorderSquare;
    ASSERT_TRUE(painter.DrawTextWatermark());
    int red = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) red += GetPixel(canvas_.Dc(), x, y) == RGB(255, 0, 0) ? 1 : 0;
    // A lower bound only, since the exact count depends on the shapes of the font's letters.
    EXPECT_GT(red, 200);
    // The frame is centred on the page: its corners mirror each other.
    RECT extent{};
    ASSERT_TRUE(painter.GetExtentRect(&extent));
    const int left = 100 - extent.right / 2, top = 50 - extent.bottom / 2;
    // One pixel inside the corner. The opposite corner's last pixel is at extent - 1, so extent -
    // 2 below is its mirror image.
    EXPECT_EQ(GetPixel(canvas_.Dc(), left + 1, top + 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(canvas_.Dc(), left + extent.right - 2, top + extent.bottom - 2), RGB(255, 0, 0));
    // Six pixels left of the frame at mid-height nothing is red: the frame ends where the extent
    // says.
    EXPECT_NE(GetPixel(canvas_.Dc(), 100 - extent.right / 2 - 6, 50), RGB(255, 0, 0));
}

}  // namespace
