// Drawing the recorded path: fills and strokes consume it and are journalled,
// Bezier segments join it, the DC brush paints the context's own colour,
// transforms combine in order.
#include <gtest/gtest.h>

#include "machine/gdi.h"
#include "support/canvas.h"
#include "win/gdi.h"

namespace {

using testsupport::Canvas;

constexpr COLORREF kFillRed = RGB(255, 0, 0);
constexpr COLORREF kPenGreen = RGB(0, 255, 0);

// Leaves a closed square as the context's current path and draws nothing yet. MoveToEx and three
// LineTo calls give four points; CloseFigure adds the last side without another point, hence the 4
// expected in the journal.
void RecordPathSquare(HDC dc, int left, int top, int size)
{
    BeginPath(dc);
    MoveToEx(dc, left, top, nullptr);
    LineTo(dc, left + size, top);
    LineTo(dc, left + size, top + size);
    LineTo(dc, left, top + size);
    CloseFigure(dc);
    EndPath(dc);
}

TEST(PathDrawing, FillAndStrokeConsumeThePathAndAreJournalled)
{
    Canvas canvas(40, 40);
    HDC dc = canvas.Dc();
    PatBlt(dc, 0, 0, 40, 40, WHITENESS);
    machine::ClearDcJournal(dc);
    // No closed path: refused.
    EXPECT_FALSE(FillPath(dc));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CAN_NOT_COMPLETE));

    const struct {
        BOOL (*draw)(HDC);
        const char* name;
        bool fills;
        bool strokes;
    } cases[] = {{FillPath, "FillPath", true, false},
                 {StrokePath, "StrokePath", false, true},
                 {StrokeAndFillPath, "StrokeAndFillPath", true, true}};
    // DC_BRUSH has no colour of its own and paints with the one set on the context, so
    // SetDCBrushColor below decides the fill.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
    HPEN pen = CreatePen(PS_SOLID, 1, kPenGreen);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // Returns the colour it replaces, which is white for a new context.
    EXPECT_EQ(SetDCBrushColor(dc, kFillRed), RGB(255, 255, 255));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Wiped for each case, so that pixels from the previous one cannot satisfy the checks.
        PatBlt(dc, 0, 0, 40, 40, WHITENESS);
        RecordPathSquare(dc, 10, 10, 20);
        ASSERT_TRUE(c.draw(dc));
        // The square runs from 10 to 30. (20, 20) is inside it and tells whether it was filled;
        // (10, 20) lies on its left edge and turns green only when the pen was used.
        EXPECT_EQ(GetPixel(dc, 20, 20) == kFillRed, c.fills);
        EXPECT_EQ(GetPixel(dc, 10, 20) == kPenGreen, c.strokes);
        EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
        EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), -1);  // consumed
        const machine::DcCall call = machine::DcJournal(dc).back();
        EXPECT_EQ(call.call, c.name);
        EXPECT_EQ(call.flags, 4u);
        // Nine bytes a point, so 36 for the square.
        EXPECT_EQ(call.input.size(), 4u * 9u);
        // The journal's rectangle follows the path: 10 + 20 = 30.
        EXPECT_EQ(call.rect.right, 30);
    }
    // The pen must leave the context before it is deleted, or it would live on while selected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    EXPECT_EQ(SetDCBrushColor(nullptr, kFillRed), CLR_INVALID);
}

TEST(PathDrawing, BezierSegmentsJoinThePathAndNeedWholeTriples)
{
    Canvas canvas(20, 20);
    HDC dc = canvas.Dc();
    const POINT curve[3] = {{5, 0}, {10, 5}, {10, 10}};
    // Each curve takes two control points and an end point, so a count of 2 is refused.
    EXPECT_FALSE(PolyBezierTo(dc, curve, 2));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    BeginPath(dc);
    MoveToEx(dc, 0, 0, nullptr);
    ASSERT_TRUE(PolyBezierTo(dc, curve, 3));
    EndPath(dc);
    // Four, because the start set by MoveToEx is a point of the path too, ahead of the three of
    // the curve.
    POINT points[4];
    BYTE types[4];
    ASSERT_EQ(GetPath(dc, points, types, 4), 4);
    EXPECT_EQ(types[0], PT_MOVETO);
    EXPECT_EQ(types[3], PT_BEZIERTO);
    EXPECT_EQ(points[3].x, 10);
}

TEST(PathDrawing, CombinedTransformsApplyTheFirstThenTheSecond)
{
    const XFORM scale{2, 0, 0, 3, 0, 0};
    // An XFORM lists its 2 x 2 matrix first and the offsets last, so this one moves by (10, 20).
    const XFORM move{1, 0, 0, 1, 10, 20};
    XFORM out{};
    ASSERT_TRUE(CombineTransform(&out, &scale, &move));
    // (1, 1) scales to (2, 3), then moves to (12, 23).
    EXPECT_FLOAT_EQ(1 * out.eM11 + 1 * out.eM21 + out.eDx, 12);
    EXPECT_FLOAT_EQ(1 * out.eM12 + 1 * out.eM22 + out.eDy, 23);
    // The other order scales the offsets as well: (10, 20) becomes (10 * 2, 20 * 3) = (20, 60).
    ASSERT_TRUE(CombineTransform(&out, &move, &scale));
    EXPECT_FLOAT_EQ(out.eDx, 20);
    EXPECT_FLOAT_EQ(out.eDy, 60);
    EXPECT_FALSE(CombineTransform(nullptr, &move, &scale));
}

TEST(PathDrawing, HatchBrushesTakeOnlyTheHatchStyles)
{
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, kFillRed);
    ASSERT_NE(hatch, nullptr);
    EXPECT_TRUE(DeleteObject(hatch));
    // One past HS_DIAGCROSS, which is 5 and the last of the hatch styles.
    EXPECT_EQ(CreateHatchBrush(6, kFillRed), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
