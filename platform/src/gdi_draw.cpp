// Shapes: rectangles, ellipses, polygons and lines drawn with the selected
// pen and brush, or recorded into the open path.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "api_call.h"
#include "gdi_objects.h"

using namespace platform::gdi;

namespace {

// Clips one pixel to the surface, so callers may pass coordinates beyond its edges. The width and
// height themselves are already outside.
void Plot(Bitmap& surface, int x, int y, COLORREF colour)
{
    if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return;
    surface.SetColour(x, y, colour);
}

// Also guards against a missing pen, so code that has passed this test may use the pen pointer.
bool HasPen(const DeviceContext& dc) { return dc.state.pen && dc.state.pen->style != PS_NULL; }
bool HasBrush(const DeviceContext& dc) { return dc.state.brush && dc.state.brush->style != BS_NULL; }

// A pen stroke of the pen's width centred on the point.
void Stamp(DeviceContext& dc, int x, int y)
{
    // The square starts half a width before the point: width 3 at x = 10 covers 9 to 11, and width
    // 2 covers 9 and 10. The pen must exist, which callers make sure of through HasPen.
    int w = dc.state.pen->width;
    for (int j = 0; j < w; ++j)
        for (int i = 0; i < w; ++i) Plot(*dc.state.bitmap, x - w / 2 + i, y - w / 2 + j, dc.state.pen->colour);
}

// A line in device pixels; the end point itself is drawn only when asked.
void Line(DeviceContext& dc, POINT a, POINT b, bool withEnd)
{
    if (!HasPen(dc)) return;
    // Bresenham's method with dy kept negative, so one error term serves all slopes. From (0,0) to
    // (4,2) it starts with dx = 4, dy = -2, error = 2 and stamps (0,0), (1,1), (2,1) and (3,2),
    // then stops at the end point.
    int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int error = dx + dy;
    int x = a.x, y = a.y;
    // A dashed pen of width 1 draws 18 pixels and leaves 6, as the screen
    // does; wider dashed pens draw solid lines.
    const bool dashed = dc.state.pen->style == PS_DASH && dc.state.pen->width <= 1;
    // A line of zero length skips the loop and draws nothing unless withEnd is set. The step count
    // starts again with each call, so every polygon edge begins its own dash.
    for (int step = 0; x != b.x || y != b.y; ++step) {
        if (!dashed || step % 24 < 18) Stamp(dc, x, y);
        // Taken once before either update, so both tests judge the same error and a single step
        // can move diagonally.
        int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
    }
    if (withEnd) Stamp(dc, x, y);
}


// A rectangle's edges in order, whichever corners were given.
RECT Ordered(int left, int top, int right, int bottom)
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// The device box a shape fills: without a pen one pixel smaller each way.
RECT ShapeBox(const DeviceContext& dc, int left, int top, int right, int bottom)
{
    RECT box = DeviceBox(dc, left, top, right, bottom);
    // The box's right and bottom are exclusive: a 10 by 10 shape covers pixels 0 to 9 with a pen
    // and 0 to 8 without.
    if (!HasPen(dc)) {
        --box.right;
        --box.bottom;
    }
    return box;
}

void FillBox(Bitmap& surface, const RECT& r, COLORREF colour)
{
    // The colour is converted to the surface's raw form once, not for each pixel. The box is then
    // clipped to the surface.
    const std::uint32_t raw = surface.RawOf(colour);
    const int left = static_cast<int>(std::max<LONG>(r.left, 0));
    const int right = static_cast<int>(std::min<LONG>(r.right, surface.width));
    for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, surface.height); ++y)
        surface.FillRaw(static_cast<int>(y), left, right, raw);
}

// Path recording -------------------------------------------------------------

bool Recording(const DeviceContext& dc) { return dc.pathState == DeviceContext::PathState::Open; }

// The smallest rectangle holding the points (at least one).
RECT PointBounds(const POINT* points, std::size_t count)
{
    // Starts from the first point, which is why the list must not be empty. The right and bottom
    // are the largest coordinates themselves, not one past them.
    RECT r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (std::size_t i = 0; i < count; ++i) {
        r.left = std::min(r.left, points[i].x);
        r.top = std::min(r.top, points[i].y);
        r.right = std::max(r.right, points[i].x);
        r.bottom = std::max(r.bottom, points[i].y);
    }
    return r;
}

// The journal entry of a shape: its logical bounds and, for a polygon, the
// number of its points.
void JournalShape(DeviceContext& dc, const char* name, RECT bounds, UINT count)
{
    // The entry is added before the shape is drawn or recorded, with the coordinates as the
    // caller's logical ones. inPath tells later readers which of the two happened.
    machine::DcCall entry;
    entry.call = name;
    entry.rect = bounds;
    entry.at = POINT{bounds.left, bounds.top};
    entry.flags = count;
    entry.inPath = Recording(dc);
    entry.result = TRUE;
    dc.journal.push_back(std::move(entry));
}

void Record(DeviceContext& dc, POINT p, BYTE type)
{
    // A move after a move replaces it: an empty figure leaves nothing.
    if (type == PT_MOVETO && !dc.pathTypes.empty() && dc.pathTypes.back() == PT_MOVETO) {
        // The type is already PT_MOVETO, so only the point changes and the two arrays keep equal
        // length.
        dc.pathPoints.back() = p;
        return;
    }
    dc.pathPoints.push_back(p);
    dc.pathTypes.push_back(type);
}

void RecordFigure(DeviceContext& dc, const std::vector<POINT>& points)
{
    for (std::size_t i = 0; i < points.size(); ++i) Record(dc, points[i], i == 0 ? PT_MOVETO : PT_LINETO);
    // The figure is closed by a flag on its last point, without repeating the first. A single
    // point has no segment to close and gets none.
    if (points.size() > 1) dc.pathTypes.back() |= PT_CLOSEFIGURE;
}

// Common wrapper for the drawing calls: the body runs on the context through OnDc, inside
// LastErrorCall under the call's name.
template <class Body>
BOOL Draw(const char* name, HDC hdc, Body&& body)
{
    return platform::LastErrorCall(name, FALSE, [&]() -> BOOL { return OnDc(hdc, FALSE, body); });
}

}  // namespace

namespace platform::gdi {

// The device box of a logical rectangle: the bounds of its mapped corners.
RECT DeviceBox(const DeviceContext& dc, int left, int top, int right, int bottom)
{
    // All four corners are needed because the world transform may rotate or shear. A 10 by 10
    // square turned by 45 degrees has two opposite corners both at x = 0, while the other two
    // reach -7 and 7.
    std::array<POINT, 4> corners{dc.ToDevice(left, top), dc.ToDevice(right, top), dc.ToDevice(left, bottom),
                                 dc.ToDevice(right, bottom)};
    return PointBounds(corners.data(), corners.size());
}

// A line of the selected pen, both ends drawn.
void PenLine(DeviceContext& dc, POINT from, POINT to) { Line(dc, from, to, true); }

}  // namespace platform::gdi

extern "C" {

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    return Draw("FillRect", hDC, [&](DeviceContext& dc) -> BOOL {
        // A system colour index + 1 is not a brush this raster knows.
        auto brush = FindAs<Brush>(hbr, Kind::Brush);
        // The brush comes from the argument, not from the context's selected one.
        if (!brush || lprc == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (brush->style == BS_NULL) return TRUE;
        const RECT box = DeviceBox(dc, lprc->left, lprc->top, lprc->right, lprc->bottom);
        if (!brush->pattern) {
            FillBox(*dc.state.bitmap, box, brush->colour);
            return TRUE;
        }
        Bitmap& surface = *dc.state.bitmap;
        const int left = static_cast<int>(std::max<LONG>(box.left, 0));
        const int right = static_cast<int>(std::min<LONG>(box.right, surface.width));
        // Leaves before the row buffer is sized: a negative width cast to size_t would ask for an
        // enormous vector.
        if (left >= right) return TRUE;
        // The pattern's colours are converted to the surface's raw form by the lambda, so finished
        // rows can be copied without a conversion for each pixel.
        BrushRows brushRows(*brush, dc, [&surface](COLORREF colour) { return surface.RawOf(colour); });
        std::vector<std::uint32_t> row(static_cast<std::size_t>(right - left));
        for (LONG y = std::max<LONG>(box.top, 0); y < std::min<LONG>(box.bottom, surface.height); ++y) {
            brushRows.Row(static_cast<int>(y), left, right - left, row.data());
            surface.PutRaw(static_cast<int>(y), left, row.data(), right - left);
        }
        return TRUE;
    });
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    return Draw("Rectangle", hdc, [&](DeviceContext& dc) -> BOOL {
        const auto [l, t, r, b] = Ordered(left, top, right, bottom);
        if (Recording(dc)) {
            // Counter-clockwise from the top right corner; the compatible
            // mode leaves out the right and bottom edges.
            int inset = dc.state.graphicsMode == GM_COMPATIBLE ? 1 : 0;
            // Points are recorded in logical coordinates, without ToDevice. In compatible mode 0,
            // 0, 10, 10 is recorded as (9,0), (0,0), (0,9), (9,9).
            RecordFigure(dc, {{r - inset, t}, {l, t}, {l, b - inset}, {r - inset, b - inset}});
            return TRUE;
        }
        RECT box = ShapeBox(dc, l, t, r, b);
        // The brush covers the whole box first and the pen's edges go over it; the other order
        // would paint over the outline.
        if (HasBrush(dc)) FillBox(*dc.state.bitmap, box, dc.state.brush->colour);
        if (HasPen(dc)) {
            int w = dc.state.pen->width;
            COLORREF c = dc.state.pen->colour;
            // The four edges lie inside the box, so a wider pen grows inwards. With width 1 and a
            // bottom of 10, the lower edge is row 9.
            FillBox(*dc.state.bitmap, {box.left, box.top, box.right, box.top + w}, c);
            FillBox(*dc.state.bitmap, {box.left, box.bottom - w, box.right, box.bottom}, c);
            FillBox(*dc.state.bitmap, {box.left, box.top, box.left + w, box.bottom}, c);
            FillBox(*dc.state.bitmap, {box.right - w, box.top, box.right, box.bottom}, c);
        }
        return TRUE;
    });
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return Draw("Ellipse", hdc, [&](DeviceContext& dc) -> BOOL {
        const auto [l, t, r, b] = Ordered(left, top, right, bottom);
        JournalShape(dc, "Ellipse", RECT{l, t, r, b}, 0);
        if (Recording(dc)) {
            // Four Bézier quarters, counter-clockwise from the right end.
            const double k = 0.5522847498;
            double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
            // Maps the unit circle onto the box and rounds to whole logical points. For 0, 0, 100,
            // 50 the centre is (50,25), so (1,0) becomes (100,25) and (0,-1) becomes (50,0).
            auto at = [&](double x, double y) {
                return POINT{static_cast<LONG>(std::lround(cx + x * rx)), static_cast<LONG>(std::lround(cy + y * ry))};
            };
            Record(dc, at(1, 0), PT_MOVETO);
            // Each row holds two control points and an end point, and each quarter starts where
            // the previous one ended. With the opening move the path has 1 + 4 * 3 = 13 points.
            const double quarter[4][6] = {{1, -k, k, -1, 0, -1},
                                          {-k, -1, -1, -k, -1, 0},
                                          {-1, k, -k, 1, 0, 1},
                                          {k, 1, 1, k, 1, 0}};
            for (const auto& q : quarter)
                for (int i = 0; i < 3; ++i) Record(dc, at(q[2 * i], q[2 * i + 1]), PT_BEZIERTO);
            dc.pathTypes.back() |= PT_CLOSEFIGURE;
            return TRUE;
        }
        RECT box = ShapeBox(dc, l, t, r, b);
        double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
        double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
        // Without a pen, a shape one pixel wide or high has shrunk to nothing here, so it draws
        // nothing and still succeeds. It also keeps zero radii out of the divisions below.
        if (rx <= 0 || ry <= 0) return TRUE;
        double w = HasPen(dc) ? dc.state.pen->width : 0;
        // Tests a point against the ellipse with both radii reduced by shrink. When the pen is as
        // thick as a radius the inner ellipse vanishes, so the whole shape takes the pen's colour.
        auto inside = [&](double x, double y, double shrink) {
            double ax = rx - shrink, ay = ry - shrink;
            if (ax <= 0 || ay <= 0) return false;
            double nx = (x - cx) / ax, ny = (y - cy) / ay;
            return nx * nx + ny * ny <= 1.0;
        };
        Bitmap& surface = *dc.state.bitmap;
        for (LONG y = box.top; y < box.bottom; ++y)
            for (LONG x = box.left; x < box.right; ++x) {
                // Pixels are judged at their centres, which keeps the shape symmetric. In a 10 by
                // 10 box, pixel (0,0) gives 0.81 + 0.81 = 1.62 and lies outside, while (0,4) gives
                // 0.81 + 0.01 = 0.82 and lies inside.
                double px = x + 0.5, py = y + 0.5;
                if (!inside(px, py, 0)) continue;
                // Inside the full ellipse but outside the shrunk one is the pen's ring. The rest
                // takes the brush, or is left as it was when there is none.
                if (w > 0 && !inside(px, py, w))
                    Plot(surface, x, y, dc.state.pen->colour);
                else if (HasBrush(dc))
                    Plot(surface, x, y, dc.state.brush->colour);
            }
        return TRUE;
    });
}

BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt)
{
    return Draw("Polygon", hdc, [&](DeviceContext& dc) -> BOOL {
        if (apt == nullptr || cpt < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The points are copied because they are mapped to device pixels in place further down,
        // and the caller's array is const. The journal and the path take them before that mapping.
        std::vector<POINT> points(apt, apt + cpt);
        JournalShape(dc, "Polygon", PointBounds(points.data(), points.size()), static_cast<UINT>(cpt));
        if (Recording(dc)) {
            RecordFigure(dc, points);
            return TRUE;
        }
        for (POINT& p : points) p = dc.ToDevice(p.x, p.y);
        Bitmap& surface = *dc.state.bitmap;
        if (HasBrush(dc)) {
            // Alternate filling, sampled at pixel centres.
            LONG top = points[0].y, bottom = points[0].y;
            for (const POINT& p : points) {
                top = std::min(top, p.y);
                bottom = std::max(bottom, p.y);
            }
            for (LONG y = std::max<LONG>(top, 0); y < std::min<LONG>(bottom, surface.height); ++y) {
                // Vertices have whole coordinates, so a scan line at a half never passes through
                // one. Each edge is therefore clearly crossed or not.
                double sy = y + 0.5;
                std::vector<double> crossings;
                for (std::size_t i = 0; i < points.size(); ++i) {
                    const POINT& a = points[i];
                    const POINT& b = points[(i + 1) % points.size()];
                    // Skips edges with both ends on the same side of the scan line. Horizontal
                    // edges always fall under this, so the division below cannot be by zero.
                    if ((a.y <= sy) == (b.y <= sy)) continue;
                    crossings.push_back(a.x + (sy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
                }
                // Sorted crossings are taken in pairs, and the pixels between the first and second
                // of each pair are filled. A closed outline crosses a line an even number of
                // times, so none is left over.
                std::sort(crossings.begin(), crossings.end());
                for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
                    for (LONG x = static_cast<LONG>(std::ceil(crossings[i] - 0.5));
                         x < static_cast<LONG>(std::ceil(crossings[i + 1] - 0.5)); ++x)
                        Plot(surface, x, y, dc.state.brush->colour);
            }
        }
        // Each edge leaves out its end, which the next edge draws as its start. The index wraps to
        // close the outline, drawn after the fill so that it stays on top.
        for (std::size_t i = 0; i < points.size(); ++i) Line(dc, points[i], points[(i + 1) % points.size()], false);
        return TRUE;
    });
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return Draw("MoveToEx", hdc, [&](DeviceContext& dc) -> BOOL {
        if (lppt != nullptr) *lppt = dc.state.position;
        // The position is kept in logical units and changes while recording too, so LineTo can
        // start from it in either case.
        dc.state.position = {x, y};
        if (Recording(dc)) Record(dc, {x, y}, PT_MOVETO);
        return TRUE;
    });
}

BOOL WINAPI LineTo(HDC hdc, int x, int y)
{
    return Draw("LineTo", hdc, [&](DeviceContext& dc) -> BOOL {
        POINT from = dc.state.position;
        dc.state.position = {x, y};
        if (Recording(dc)) {
            // A figure needs a starting move, so one is added from the current position when the
            // path is empty or the last figure was closed. CloseFigure does not change the
            // position, so the new figure starts there and not at the closed figure's first point.
            if (dc.pathTypes.empty() || (dc.pathTypes.back() & PT_CLOSEFIGURE) != 0) Record(dc, from, PT_MOVETO);
            Record(dc, {x, y}, PT_LINETO);
            return TRUE;
        }
        // The end pixel is left out, so in a chain of LineTo calls each joint is stamped as the
        // start of the next line. PenLine, in contrast, draws both ends.
        Line(dc, dc.ToDevice(from.x, from.y), dc.ToDevice(x, y), false);
        return TRUE;
    });
}

}  // extern "C"
