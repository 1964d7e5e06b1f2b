// Drawing the recorded path: Bézier segments, stroking and filling the path
// with the selected pen and brush, transforms combined, the DC brush and
// hatched brushes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "api_call.h"
#include "gdi_objects.h"

using namespace platform::gdi;

namespace {

// One figure of the path in device coordinates, Béziers flattened.
struct Figure {
    // Device coordinates, already rounded. A curve's start is the point before it, so it is not
    // stored twice.
    std::vector<POINT> points;
    // Set when the figure's last element carries PT_CLOSEFIGURE. The closing edge is not stored as
    // a point: StrokeFigures adds it, while FillFigures joins the ends of open figures too.
    bool closed = false;
};

// Straight pieces per curve. Flatten and PolyBezierTo share the number, so a curve is cut the same
// way whether it goes through a path or is drawn directly.
constexpr int kBezierSteps = 16;

// Weighs the four control points with the cubic Bernstein terms, which add up to 1, and rounds
// only the sum. With x = {0, 0, 100, 100} and t = 0.5 the weights are 0.125, 0.375, 0.375 and
// 0.125, which gives 50. At t = 0 and t = 1 it gives the rounded end points.
POINT BezierAt(const double (&x)[4], const double (&y)[4], double t)
{
    double u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {static_cast<LONG>(std::lround(a * x[0] + b * x[1] + c * x[2] + d * x[3])),
            static_cast<LONG>(std::lround(a * y[0] + b * y[1] + c * y[2] + d * y[3]))};
}

// Walks the recorded points and types side by side, so the two vectors must have the same length.
// Nothing in the context is changed; DrawPath clears the path itself afterwards.
std::vector<Figure> Flatten(const DeviceContext& dc)
{
    std::vector<Figure> figures;
    const auto& pts = dc.pathPoints;
    const auto& types = dc.pathTypes;
    auto device = [&](std::size_t i, double& x, double& y) {
        x = pts[i].x;
        y = pts[i].y;
        dc.ToDeviceExact(x, y);
    };
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // The close flag is masked off for the comparisons below; it is read from the raw type
        // once the element's last point is known.
        BYTE type = types[i] & ~PT_CLOSEFIGURE;
        std::size_t last = i;
        // A point after a closed figure opens a new one even without a PT_MOVETO.
        if (type == PT_MOVETO || figures.empty() || figures.back().closed) figures.emplace_back();
        Figure& figure = figures.back();
        // A curve needs all three of its points and a point to start from. Otherwise its points
        // fall to the other branch and become plain corners.
        if (type == PT_BEZIERTO && i + 2 < pts.size() && !figure.points.empty()) {
            double x[4], y[4];
            // The start was transformed when it was stored, so it must not go through device()
            // again.
            x[0] = figure.points.back().x;
            y[0] = figure.points.back().y;
            for (int k = 1; k < 4; ++k) device(i + k - 1, x[k], y[k]);
            for (int step = 1; step <= kBezierSteps; ++step)
                figure.points.push_back(BezierAt(x, y, static_cast<double>(step) / kBezierSteps));
            // Together with the loop's own ++i this skips the whole curve: one at i = 4 uses 4, 5
            // and 6, and the next pass looks at 7.
            last = i + 2;
            i += 2;
        } else {
            double x, y;
            device(i, x, y);
            figure.points.push_back({static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))});
        }
        // On a curve the flag counts only on its third point, hence last rather than i.
        if ((types[last] & PT_CLOSEFIGURE) != 0) figure.closed = true;
    }
    return figures;
}

// Alternate filling of all figures together, sampled at pixel centres.
void FillFigures(Bitmap& surface, const std::vector<Figure>& figures, COLORREF colour)
{
    LONG top = 0, bottom = 0;
    // Until a first point is seen, top and bottom hold no real extent; with no points at all the
    // row loop does not run.
    bool any = false;
    for (const Figure& f : figures)
        for (const POINT& p : f.points) {
            top = any ? std::min(top, p.y) : p.y;
            bottom = any ? std::max(bottom, p.y) : p.y;
            any = true;
        }
    // Rows are clipped to the surface and bottom is exclusive: corners at y 2 and 5 cover rows 2,
    // 3 and 4, whose centres lie at 2.5 to 4.5.
    for (LONG y = std::max<LONG>(top, 0); any && y < std::min<LONG>(bottom, surface.height); ++y) {
        double sy = y + 0.5;
        std::vector<double> crossings;
        for (const Figure& f : figures)
            for (std::size_t i = 0; i < f.points.size(); ++i) {
                const POINT& a = f.points[i];
                // The index wraps round, so the last point joins the first and every outline is
                // closed for filling.
                const POINT& b = f.points[(i + 1) % f.points.size()];
                // Corners have whole y values and sy ends in .5, so no corner lies on the sample
                // line. Horizontal edges are skipped here, which also keeps the divisor below from
                // being zero.
                if ((a.y <= sy) == (b.y <= sy)) continue;
                crossings.push_back(a.x + (sy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
            }
        std::sort(crossings.begin(), crossings.end());
        // Alternate rule: the inside lies between the 1st and 2nd crossing, then the 3rd and 4th,
        // so a figure inside another leaves a hole.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Picks pixels whose centres lie between the crossings, the right end excluded.
            // Crossings 2.5 and 5.2 give from = 2 and to = 5, so pixels 2, 3 and 4 are painted.
            LONG from = std::max<LONG>(static_cast<LONG>(std::ceil(crossings[i] - 0.5)), 0);
            LONG to = std::min<LONG>(static_cast<LONG>(std::ceil(crossings[i + 1] - 0.5)), surface.width);
            for (LONG x = from; x < to; ++x) surface.SetColour(x, y, colour);
        }
    }
}

// Draws edge by edge in device coordinates. A figure of a single point leaves no mark.
void StrokeFigures(DeviceContext& dc, const std::vector<Figure>& figures)
{
    if (!dc.state.pen || dc.state.pen->style == PS_NULL) return;
    for (const Figure& f : figures) {
        for (std::size_t i = 1; i < f.points.size(); ++i) PenLine(dc, f.points[i - 1], f.points[i]);
        if (f.closed && f.points.size() > 1) PenLine(dc, f.points.back(), f.points.front());
    }
}

enum class PathDraw { Stroke, Fill, Both };

// Shared body of the three path calls. It journals the path as recorded, paints it and then
// discards it, so one path can be drawn once. An empty closed path still succeeds.
BOOL DrawPath(const char* name, HDC hdc, PathDraw how)
{
    return platform::LastErrorCall(name, FALSE, [&]() -> BOOL {
        return OnDc(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
            // Refused before anything is touched, so a path still being recorded survives the
            // failed call.
            if (dc.pathState != DeviceContext::PathState::Closed) {
                SetLastError(ERROR_CAN_NOT_COMPLETE);
                return FALSE;
            }
            std::vector<Figure> figures = Flatten(dc);
            machine::DcCall entry;
            entry.call = name;
            bool first = true;
            for (const Figure& f : figures)
                for (const POINT& p : f.points) {
                    // The first point seeds the box; growing it from the entry's initial rectangle
                    // could pull in a corner that is not on the path. Right and bottom are the
                    // largest coordinates themselves, not one past them.
                    if (first) entry.rect = {p.x, p.y, p.x, p.y};
                    first = false;
                    entry.rect = {std::min(entry.rect.left, p.x), std::min(entry.rect.top, p.y),
                                  std::max(entry.rect.right, p.x), std::max(entry.rect.bottom, p.y)};
                }
            for (std::size_t i = 0; i < dc.pathPoints.size(); ++i) {
                // Nine bytes a point: x, y, then the type with its close flag, in the logical
                // coordinates recorded. Shifting writes the low byte first on any host, so x = 258
                // becomes 2, 1, 0, 0.
                BYTE bytes[9];
                std::int32_t x = dc.pathPoints[i].x, y = dc.pathPoints[i].y;
                for (int k = 0; k < 4; ++k) {
                    bytes[k] = static_cast<BYTE>(static_cast<std::uint32_t>(x) >> (8 * k));
                    bytes[4 + k] = static_cast<BYTE>(static_cast<std::uint32_t>(y) >> (8 * k));
                }
                bytes[8] = dc.pathTypes[i];
                entry.input.insert(entry.input.end(), bytes, bytes + 9);
            }
            entry.flags = static_cast<UINT>(dc.pathPoints.size());
            entry.result = 1;
            // The fill goes first so that the outline lies on top of it.
            if (how != PathDraw::Stroke && dc.state.brush && dc.state.brush->style != BS_NULL) {
                // The stock DC_BRUSH takes its colour from the context, where SetDCBrushColor puts
                // it, not from the shared brush object.
                COLORREF colour = dc.state.brushHandle == Stock(DC_BRUSH) ? dc.state.dcBrush : dc.state.brush->colour;
                FillFigures(*dc.state.bitmap, figures, colour);
            }
            if (how != PathDraw::Fill) StrokeFigures(dc, figures);
            dc.pathPoints.clear();
            dc.pathTypes.clear();
            dc.pathState = DeviceContext::PathState::None;
            dc.journal.push_back(std::move(entry));
            return TRUE;
        });
    });
}

}  // namespace

extern "C" {

// Each curve takes three points and starts where the one before ended, the first at the current
// position. Inside an open path the points are only recorded; otherwise they are drawn at once.
BOOL WINAPI PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt)
{
    return platform::LastErrorCall("PolyBezierTo", FALSE, [&]() -> BOOL {
        return OnDc(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
            if (apt == nullptr || cpt % 3 != 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            if (cpt == 0) return TRUE;
            if (dc.pathState == DeviceContext::PathState::Open) {
                // A curve needs a starting point in the path, so the position is recorded first
                // when the path is empty or its last figure closed. Three points on an empty path
                // therefore store four.
                if (dc.pathTypes.empty() || (dc.pathTypes.back() & PT_CLOSEFIGURE) != 0) {
                    dc.pathPoints.push_back(dc.state.position);
                    dc.pathTypes.push_back(PT_MOVETO);
                }
                for (DWORD i = 0; i < cpt; ++i) {
                    dc.pathPoints.push_back(apt[i]);
                    dc.pathTypes.push_back(PT_BEZIERTO);
                }
            } else {
                // Stays in logical coordinates; the corners are transformed afresh for each curve.
                POINT from = dc.state.position;
                for (DWORD i = 0; i < cpt; i += 3) {
                    double x[4], y[4];
                    const POINT corners[4] = {from, apt[i], apt[i + 1], apt[i + 2]};
                    for (int k = 0; k < 4; ++k) {
                        x[k] = corners[k].x;
                        y[k] = corners[k].y;
                        dc.ToDeviceExact(x[k], y[k]);
                    }
                    POINT previous = BezierAt(x, y, 0);
                    for (int step = 1; step <= kBezierSteps; ++step) {
                        POINT next = BezierAt(x, y, static_cast<double>(step) / kBezierSteps);
                        PenLine(dc, previous, next);
                        previous = next;
                    }
                    from = apt[i + 2];
                }
            }
            // Both branches move the position to the last end point, untransformed. A call with no
            // points has returned before this.
            dc.state.position = apt[cpt - 1];
            return TRUE;
        });
    });
}

BOOL WINAPI StrokePath(HDC hdc) { return DrawPath("StrokePath", hdc, PathDraw::Stroke); }
BOOL WINAPI FillPath(HDC hdc) { return DrawPath("FillPath", hdc, PathDraw::Fill); }
BOOL WINAPI StrokeAndFillPath(HDC hdc) { return DrawPath("StrokeAndFillPath", hdc, PathDraw::Both); }

// The result applies lpxf1 first and lpxf2 second; swapping them generally gives another
// transform.
BOOL WINAPI CombineTransform(XFORM* lpxfOut, const XFORM* lpxf1, const XFORM* lpxf2)
{
    if (lpxfOut == nullptr || lpxf1 == nullptr || lpxf2 == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Working from copies lets lpxfOut be the same structure as either input.
    const XFORM a = *lpxf1, b = *lpxf2;
    XFORM r;
    r.eM11 = a.eM11 * b.eM11 + a.eM12 * b.eM21;
    r.eM12 = a.eM11 * b.eM12 + a.eM12 * b.eM22;
    r.eM21 = a.eM21 * b.eM11 + a.eM22 * b.eM21;
    r.eM22 = a.eM21 * b.eM12 + a.eM22 * b.eM22;
    // The first shift passes through the second matrix: a shift of 10 followed by a doubling with
    // a shift of 5 gives 10 * 2 + 5 = 25.
    r.eDx = a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx;
    r.eDy = a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy;
    *lpxfOut = r;
    return TRUE;
}

COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color)
{
    return OnDc(hdc, static_cast<COLORREF>(CLR_INVALID), [&](DeviceContext& dc) -> COLORREF {
        COLORREF previous = dc.state.dcBrush;
        // Only the three colour bytes are kept; the top byte is dropped.
        dc.state.dcBrush = color & 0x00ffffffu;
        return previous;
    });
}

HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color)
{
    return platform::LastErrorCall("CreateHatchBrush", static_cast<HBRUSH>(nullptr), [&]() -> HBRUSH {
        if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::lock_guard lock(Lock());
        return static_cast<HBRUSH>(Add(std::make_shared<Brush>(BS_HATCHED, color)));
    });
}

}  // extern "C"
