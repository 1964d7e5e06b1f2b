// Coordinates: MulDiv, world transforms, the page mapping, and paths.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "win/gdi.h"

// Points compare and print by value (found by argument lookup, so at the
// points' own, global scope).
static bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
static std::ostream& operator<<(std::ostream& os, const POINT& p) { return os << "(" << p.x << "," << p.y << ")"; }

namespace {

struct MulDivCase {
    const char* name;
    int number, numerator, denominator;
    // A -1 is also how MulDiv reports failure, as in the rows for a zero denominator and an
    // overflowing result.
    int expected;
};

class MulDivTest : public ::testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivTest, RoundsHalvesAwayFromZeroOverA64BitProduct)
{
    const MulDivCase& c = GetParam();
    // In the 64-bit row, 100000 * 100000 is 10000000000, too large for an int, yet dividing by
    // 1000 gives 10000000, which fits.
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MulDivTest,
    ::testing::Values(MulDivCase{"exact", 10, 96, 72, 13},  // 13.33
                      MulDivCase{"half up", 3, 1, 2, 2},
                      MulDivCase{"negative half away from zero", -3, 1, 2, -2},
                      MulDivCase{"negative denominator", 3, 1, -2, -2},
                      MulDivCase{"both negative", -3, 1, -2, 2},
                      MulDivCase{"below half", 5, 1, 3, 2},
                      MulDivCase{"product beyond 32 bits", 100000, 100000, 1000, 10000000},
                      MulDivCase{"font height at 144 dpi", 12, 144, 72, 24},
                      MulDivCase{"division by zero", 5, 1, 0, -1},
                      MulDivCase{"result overflows", INT_MAX, 2, 1, -1},
                      MulDivCase{"smallest int fits", INT_MIN, 1, 1, INT_MIN}),
    testsupport::CaseName{});

class CoordinatesTest : public testsupport::MachineTest {
protected:
    void TearDown() override
    {
        // The DC goes before the base class takes down the machine.
        DeleteDC(dc_);
        MachineTest::TearDown();
    }
    // Takes the points by value because LPtoDP converts them in place; the caller's list stays as
    // it was.
    std::vector<POINT> Map(std::vector<POINT> points)
    {
        EXPECT_TRUE(LPtoDP(dc_, points.data(), static_cast<int>(points.size())));
        return points;
    }
    HDC dc_ = CreateCompatibleDC(nullptr);
};

TEST_F(CoordinatesTest, WorldTransformNeedsAdvancedModeAndAppliesBeforeThePage)
{
    // The fields give x' = 2x + 10 and y' = 3y + 20, so (1,1) becomes (12,23).
    const XFORM scale{2, 0, 0, 3, 10, 20};
    EXPECT_FALSE(SetWorldTransform(dc_, &scale));  // compatible mode
    ASSERT_EQ(SetGraphicsMode(dc_, GM_ADVANCED), GM_COMPATIBLE);
    ASSERT_TRUE(SetWorldTransform(dc_, &scale));
    EXPECT_EQ(Map({{1, 1}, {0, 0}}), (std::vector<POINT>{{12, 23}, {10, 20}}));

    // Right multiplication applies the new transform after the old one.
    const XFORM shift{1, 0, 0, 1, 5, 0};
    ASSERT_TRUE(ModifyWorldTransform(dc_, &shift, MWT_RIGHTMULTIPLY));
    // The shift comes last: 12 + 5 = 17.
    EXPECT_EQ(Map({{1, 1}}), (std::vector<POINT>{{17, 23}}));
    ASSERT_TRUE(ModifyWorldTransform(dc_, &shift, MWT_LEFTMULTIPLY));
    // Now a second shift comes first: x = 1 + 5 = 6, scaled to 2 * 6 + 10 = 22, and the earlier
    // right-hand shift makes it 27.
    EXPECT_EQ(Map({{1, 1}}), (std::vector<POINT>{{27, 23}}));

    // Its determinant is 1 * 1 - 1 * 1 = 0, so the transform has no inverse.
    const XFORM singular{1, 1, 1, 1, 0, 0};
    EXPECT_FALSE(SetWorldTransform(dc_, &singular));
    // Back to the compatible mode only after the identity is restored.
    EXPECT_EQ(SetGraphicsMode(dc_, GM_COMPATIBLE), 0);
    ASSERT_TRUE(ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY));
    EXPECT_EQ(SetGraphicsMode(dc_, GM_COMPATIBLE), GM_ADVANCED);

    // A 90 degree rotation.
    SetGraphicsMode(dc_, GM_ADVANCED);
    // Here x' = -y and y' = x, which takes (10,0) to (0,10) and (0,10) to (-10,0).
    const XFORM rotate{0, 1, -1, 0, 0, 0};
    ASSERT_TRUE(SetWorldTransform(dc_, &rotate));
    EXPECT_EQ(Map({{10, 0}, {0, 10}}), (std::vector<POINT>{{0, 10}, {-10, 0}}));
}

TEST_F(CoordinatesTest, AnisotropicMappingScalesWindowToViewport)
{
    // Extents are kept only in the anisotropic mode.
    ASSERT_TRUE(SetWindowExtEx(dc_, 1000, 1000, nullptr));
    EXPECT_EQ(Map({{5, 5}}), (std::vector<POINT>{{5, 5}}));

    ASSERT_EQ(SetMapMode(dc_, MM_ANISOTROPIC), MM_TEXT);
    // Set again, since the extents given before the mode change were not kept.
    SetWindowExtEx(dc_, 1000, 1000, nullptr);
    SetViewportExtEx(dc_, 100, -50, nullptr);
    SetWindowOrgEx(dc_, 100, 0, nullptr);
    SetViewportOrgEx(dc_, 10, 60, nullptr);
    // x' = (x - 100) * 100 / 1000 + 10 and y' = y * -50 / 1000 + 60. For (600,200) that is 50 + 10
    // = 60 and -10 + 60 = 50; the negative extent turns the y axis round.
    EXPECT_EQ(Map({{100, 0}, {1100, 1000}, {600, 200}}), (std::vector<POINT>{{10, 60}, {110, 10}, {60, 50}}));
    EXPECT_EQ(SetMapMode(dc_, 3 /* a fixed metric mode */), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CoordinatesTest, BlitsAndShapesGoThroughTheMapping)
{
    const HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, nullptr);
    const HGDIOBJ old = SelectObject(dc_, bitmap);
    SetViewportOrgEx(dc_, 4, 4, nullptr);
    RECT r{0, 0, 2, 2};
    ASSERT_TRUE(FillRect(dc_, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
    // GetPixel maps its coordinates too, so the origin goes back to 0 to read device pixels. The
    // fill covered 4 and 5 in each direction; the right and bottom edges are left out.
    SetViewportOrgEx(dc_, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(dc_, 4, 4), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc_, 3, 3), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc_, 6, 6), RGB(0, 0, 0));
    // A bitmap has to be out of the DC before it can be deleted.
    SelectObject(dc_, old);
    DeleteObject(bitmap);
}

TEST_F(CoordinatesTest, PathRecordsFiguresInsteadOfDrawing)
{
    const HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, nullptr);
    const HGDIOBJ old = SelectObject(dc_, bitmap);
    EXPECT_EQ(GetPath(dc_, nullptr, nullptr, 0), -1);  // no path yet
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CAN_NOT_COMPLETE));

    ASSERT_TRUE(BeginPath(dc_));
    MoveToEx(dc_, 1, 1, nullptr);
    LineTo(dc_, 5, 1);
    LineTo(dc_, 5, 5);
    ASSERT_TRUE(CloseFigure(dc_));
    EXPECT_FALSE(CloseFigure(dc_));  // already closed
    const POINT triangle[] = {{8, 8}, {12, 8}, {8, 12}};
    Polygon(dc_, triangle, 3);
    EXPECT_EQ(GetPath(dc_, nullptr, nullptr, 0), -1);  // still open
    ASSERT_TRUE(EndPath(dc_));
    EXPECT_FALSE(EndPath(dc_));

    const int count = GetPath(dc_, nullptr, nullptr, 0);
    // Three points for the lines and three for the polygon: closing a figure marks its last point
    // and adds none.
    ASSERT_EQ(count, 6);
    std::vector<POINT> points(6);
    std::vector<BYTE> types(6);
    // Room for 5 of the 6 points is an error, not a shortened answer.
    EXPECT_EQ(GetPath(dc_, points.data(), types.data(), 5), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ASSERT_EQ(GetPath(dc_, points.data(), types.data(), 6), 6);
    EXPECT_EQ(points, (std::vector<POINT>{{1, 1}, {5, 1}, {5, 5}, {8, 8}, {12, 8}, {8, 12}}));
    EXPECT_EQ(types, (std::vector<BYTE>{PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO, PT_LINETO,
                                        PT_LINETO | PT_CLOSEFIGURE}));
    // Nothing was drawn.
    EXPECT_EQ(GetPixel(dc_, 3, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc_, 9, 9), RGB(0, 0, 0));

    // An ellipse is four Bézier quarters; a new path starts empty.
    ASSERT_TRUE(BeginPath(dc_));
    Ellipse(dc_, 0, 0, 10, 20);
    EndPath(dc_);
    // A size of 0 only asks for the count, so the arrays of 6 are not written. One start point and
    // three points for each of four curves make 13.
    ASSERT_EQ(GetPath(dc_, points.data(), types.data(), 0), 13);
    points.resize(13);
    types.resize(13);
    GetPath(dc_, points.data(), types.data(), 13);
    // The box from (0,0) to (10,20) has its centre at (5,10). The path starts at the rightmost
    // point, and every third point ends a quarter: top, left, bottom and back to the start.
    EXPECT_EQ(points[0], (POINT{10, 10}));
    EXPECT_EQ(points[3], (POINT{5, 0}));
    EXPECT_EQ(points[6], (POINT{0, 10}));
    EXPECT_EQ(points[9], (POINT{5, 20}));
    EXPECT_EQ(points[12], (POINT{10, 10}));
    EXPECT_EQ(types[1], PT_BEZIERTO);
    EXPECT_EQ(types[12], PT_BEZIERTO | PT_CLOSEFIGURE);
    SelectObject(dc_, old);
    DeleteObject(bitmap);
}

}  // namespace
