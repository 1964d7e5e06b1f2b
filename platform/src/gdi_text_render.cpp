// Drawing text: the figures of a run of glyphs, filled onto the context's
// surface or recorded into its open path, and the calls that draw a run at
// a reference point (TextOutW, ExtTextOutW).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

#include "api_call.h"
#include "gdi_text.h"

using namespace platform::gdi;

namespace platform::gdi {

void PlaceAlongBaseline(const RealFont& font, double x, double y, double along, double across, double& outX,
                        double& outY)
{
    double c = std::cos(font.angle), s = std::sin(font.angle);
    outX = x + along * c + across * s;
    outY = y - along * s + across * c;
}

namespace {

// A bar of the text's frame, wound like the outer contours of the glyphs so
// that where it crosses them nothing cancels.
void AppendBar(Outline& out, double left, double right, double top, double height)
{
    out.push_back({PT_MOVETO, left, top});
    out.push_back({PT_LINETO, right, top});
    out.push_back({PT_LINETO, right, top + height});
    out.push_back({PT_LINETO, left, top + height});
}

struct Edge {
    double x0, y0, x1, y1;
};

// A node of a figure list in device pixels.
struct DevicePoint {
    double x, y;
};

// What a fill stores on the surface, in order: pixels [from, to) of a row,
// or (`single`) the one pixel `from` of it.
struct FillMark {
    LONG row;
    LONG from;
    LONG to;
    bool single;
};

// The working lists of a fill, kept by each thread from one fill to the
// next so that painting a window's many texts does not allocate them anew
// for each (a fill calls nothing that fills again).
struct FillScratch {
    std::vector<Edge> edges;
    std::vector<Edge> acrossColumns;
    std::vector<Edge> waiting;
    std::vector<Edge> active;
    std::vector<std::pair<double, int>> crossings;
    std::vector<DevicePoint> points;
    std::vector<FillMark> marks;
    std::string key;
};

FillScratch& ThreadFillScratch()
{
    thread_local FillScratch scratch;
    return scratch;
}

// Walks the scan line through `centre` (a row's when `rows`, else a
// column's) and calls `inside(from, to)` for each stretch of it that the
// figures cover by the non-zero rule, in coordinates along the line.
template <typename Inside>
void ScanLine(const std::vector<Edge>& edges, double centre, bool rows, std::vector<std::pair<double, int>>& crossings,
              Inside inside)
{
    crossings.clear();
    for (const Edge& e : edges) {
        const double a0 = rows ? e.y0 : e.x0, a1 = rows ? e.y1 : e.x1;
        const double b0 = rows ? e.x0 : e.y0, b1 = rows ? e.x1 : e.y1;
        if ((a0 <= centre) == (a1 <= centre)) continue;
        crossings.emplace_back(b0 + (centre - a0) * (b1 - b0) / (a1 - a0), a1 > a0 ? 1 : -1);
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
        winding += crossings[k].second;
        if (winding != 0) inside(crossings[k].first, crossings[k + 1].first);
    }
}

// Calls `inside(line, from, to)` for the covered stretches of each scan
// line from `first` to before `end` (rows when `rows`, else columns). The
// edges are swept in order, so a line looks only at the edges that span it:
// a long run of text costs in proportion to its length, not to its length
// times its width.
template <typename Inside>
void SweepLines(const std::vector<Edge>& edges, bool rows, LONG first, LONG end, FillScratch& scratch, Inside inside)
{
    std::vector<std::pair<double, int>>& crossings = scratch.crossings;
    auto low = [rows](const Edge& e) { return rows ? std::min(e.y0, e.y1) : std::min(e.x0, e.x1); };
    auto high = [rows](const Edge& e) { return rows ? std::max(e.y0, e.y1) : std::max(e.x0, e.x1); };
    // An edge with an end that is not a number crosses no line.
    std::vector<Edge>& waiting = scratch.waiting;
    waiting.clear();
    for (const Edge& e : edges)
        if (!std::isnan(rows ? e.y0 : e.x0) && !std::isnan(rows ? e.y1 : e.x1)) waiting.push_back(e);
    std::sort(waiting.begin(), waiting.end(), [&](const Edge& a, const Edge& b) { return low(a) < low(b); });
    std::vector<Edge>& active = scratch.active;
    active.clear();
    std::size_t next = 0;
    for (LONG line = first; line < end; ++line) {
        const double centre = line + 0.5;
        // An edge crosses the line when its low end is at or before the
        // centre and its high end after it; the centre only grows.
        while (next < waiting.size() && low(waiting[next]) <= centre) active.push_back(waiting[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge& e) { return high(e) <= centre; }),
                     active.end());
        if (active.empty()) {
            if (next >= waiting.size()) return;
            continue;
        }
        ScanLine(active, centre, rows, crossings, [&](double from, double to) { inside(line, from, to); });
    }
}

}  // namespace

Outline TextOutline(const RealFont& font, double x, double y, std::u16string_view text,
                    const std::vector<int>& advances, int underlineAt)
{
    Outline frame;
    std::u32string points = CodePoints(text);
    // The glyphs' nodes and three bars, in one allocation.
    std::size_t nodes = 12;
    for (char32_t point : points) nodes += font.GlyphNodes(point);
    frame.reserve(nodes);
    double pen = 0;
    double prefixLeft = 0, prefixRight = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        font.AppendGlyph(points[i], pen, frame);
        if (static_cast<int>(i) == underlineAt) {
            prefixLeft = pen;
            prefixRight = pen + advances[i];
        }
        pen += advances[i];
    }
    if (font.logFont.lfUnderline != 0) AppendBar(frame, 0, pen, font.underlinePosition, font.underlineThickness);
    else if (underlineAt >= 0)
        AppendBar(frame, prefixLeft, prefixRight, font.underlinePosition, font.underlineThickness);
    if (font.logFont.lfStrikeOut != 0)
        AppendBar(frame, 0, pen, -font.strikeoutPosition, font.strikeoutThickness);
    for (OutlineNode& n : frame) PlaceAlongBaseline(font, x, y, n.x, n.y, n.x, n.y);
    return frame;
}

namespace {

// Whether the figures (their nodes in device pixels) lie wholly outside the
// surface (or the clip) by more than the rounding of a pixel, so that filling
// them sets no pixel. The box of their points holds every curve, whose
// control points bound it. A point that is not a finite number says nothing.
bool MissesSurface(const Bitmap& surface, const std::vector<DevicePoint>& points, const RECT* clip)
{
    double left = 0, right = 0, top = 0, bottom = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double x = points[i].x, y = points[i].y;
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        left = i == 0 ? x : std::min(left, x);
        right = i == 0 ? x : std::max(right, x);
        top = i == 0 ? y : std::min(top, y);
        bottom = i == 0 ? y : std::max(bottom, y);
    }
    double rowFirst = 0, rowEnd = surface.height, columnFirst = 0, columnEnd = surface.width;
    if (clip != nullptr) {
        rowFirst = std::max<double>(rowFirst, clip->top);
        rowEnd = std::min<double>(rowEnd, clip->bottom);
        columnFirst = std::max<double>(columnFirst, clip->left);
        columnEnd = std::min<double>(columnEnd, clip->right);
    }
    constexpr double kMargin = 2;
    return bottom < rowFirst - kMargin || top > rowEnd + kMargin || right < columnFirst - kMargin ||
           left > columnEnd + kMargin || rowEnd <= rowFirst || columnEnd <= columnFirst;
}

// Works out which pixels the figures (`types` with their nodes in device
// pixels) fill on a surface of `width` by `height` and appends them to
// `marks` in the order a fill stores them. Nothing but these inputs decides
// them.
void Rasterise(const Outline& types, const std::vector<DevicePoint>& points, int width, int height, const RECT* clip,
               bool keepThinStrokes, FillScratch& scratch, std::vector<FillMark>& marks)
{
    // Edges that cross rows, and (for thin strokes) those that cross columns.
    std::vector<Edge>& edges = scratch.edges;
    std::vector<Edge>& acrossColumns = scratch.acrossColumns;
    edges.clear();
    acrossColumns.clear();
    double startX = 0, startY = 0, lastX = 0, lastY = 0;
    bool open = false;
    auto lineTo = [&](double x, double y) {
        if (y != lastY) edges.push_back({lastX, lastY, x, y});
        if (keepThinStrokes && x != lastX) acrossColumns.push_back({lastX, lastY, x, y});
        lastX = x;
        lastY = y;
    };
    for (std::size_t i = 0; i < types.size(); ++i) {
        const BYTE type = types[i].type;
        const double x = points[i].x, y = points[i].y;
        if (type == PT_MOVETO) {
            if (open) lineTo(startX, startY);
            startX = lastX = x;
            startY = lastY = y;
            open = true;
        } else if (type == PT_BEZIERTO && i + 2 < types.size()) {
            const double x2 = points[i + 1].x, y2 = points[i + 1].y;
            const double x3 = points[i + 2].x, y3 = points[i + 2].y;
            double x0 = lastX, y0 = lastY;
            // Enough steps that each is about two pixels of the control polygon.
            double length = std::hypot(x - x0, y - y0) + std::hypot(x2 - x, y2 - y) + std::hypot(x3 - x2, y3 - y2);
            int steps = std::clamp(static_cast<int>(length / 2), 2, 64);
            for (int k = 1; k <= steps; ++k) {
                double t = static_cast<double>(k) / steps, u = 1 - t;
                double bx = u * u * u * x0 + 3 * u * u * t * x + 3 * u * t * t * x2 + t * t * t * x3;
                double by = u * u * u * y0 + 3 * u * u * t * y + 3 * u * t * t * y2 + t * t * t * y3;
                lineTo(bx, by);
            }
            i += 2;
        } else {
            lineTo(x, y);
        }
    }
    if (open) lineTo(startX, startY);
    if (edges.empty()) return;

    double top = edges[0].y0, bottom = edges[0].y0;
    for (const Edge& e : edges) {
        top = std::min({top, e.y0, e.y1});
        bottom = std::max({bottom, e.y0, e.y1});
    }
    // Rows and columns as pixel numbers, far coordinates (or not a number)
    // pinned just outside the surface.
    auto pixel = [](double v, int limit) -> LONG {
        return v >= -1.0 && v <= limit + 1.0 ? static_cast<LONG>(v) : v > 0 ? limit + 1 : -1;
    };
    LONG rowFirst = std::max<LONG>(0, pixel(std::floor(top), height));
    LONG rowEnd = std::min<LONG>(height, pixel(std::ceil(bottom), height) + 1);
    LONG columnFirst = 0, columnEnd = width;
    if (clip != nullptr) {
        rowFirst = std::max<LONG>(rowFirst, clip->top);
        rowEnd = std::min<LONG>(rowEnd, clip->bottom);
        columnFirst = std::max<LONG>(0, clip->left);
        columnEnd = std::min<LONG>(width, clip->right);
    }
    SweepLines(edges, true, rowFirst, rowEnd, scratch, [&](LONG row, double left, double right) {
        LONG from = std::max<LONG>(columnFirst, pixel(std::ceil(left - 0.5), width));
        LONG to = std::min<LONG>(columnEnd, pixel(std::ceil(right - 0.5), width));
        if (from < to) marks.push_back({row, from, to, false});
        if (keepThinStrokes && from >= to && right > left) {
            const LONG middle = pixel(std::floor((left + right) / 2), width);
            if (middle >= columnFirst && middle < columnEnd) marks.push_back({row, middle, middle + 1, true});
        }
    });
    if (!keepThinStrokes || acrossColumns.empty()) return;

    // The same along each column, for the stretches thinner than a row: a
    // pixel is filled only where no row centre lies inside the stretch.
    double left = acrossColumns[0].x0, right = acrossColumns[0].x0;
    for (const Edge& e : acrossColumns) {
        left = std::min({left, e.x0, e.x1});
        right = std::max({right, e.x0, e.x1});
    }
    const LONG rowLimitFirst = clip != nullptr ? std::max<LONG>(0, clip->top) : 0;
    const LONG rowLimitEnd = clip != nullptr ? std::min<LONG>(height, clip->bottom) : height;
    const LONG columnStop = std::min<LONG>(columnEnd, pixel(std::ceil(right), width) + 1);
    const LONG columnStart = std::max<LONG>(columnFirst, pixel(std::floor(left), width));
    SweepLines(acrossColumns, false, columnStart, columnStop, scratch, [&](LONG column, double top, double bottom) {
        if (!(bottom > top) || std::ceil(top - 0.5) < std::ceil(bottom - 0.5)) return;
        const LONG middle = pixel(std::floor((top + bottom) / 2), height);
        if (middle >= rowLimitFirst && middle < rowLimitEnd) marks.push_back({middle, column, column + 1, true});
    });
}

// The pixels of the glyph fills made lately on this thread, by everything
// that decides them: the node types and device coordinates (bit for bit),
// the surface's size and the clip. A window's texts are drawn again at the
// same places each time it is painted, so most fills of a sheet's controls
// are found here. The table is emptied when it grows past its budget.
class FillMemo {
public:
    static void MakeKey(const Outline& types, const std::vector<DevicePoint>& points, int width, int height,
                        const RECT* clip, std::string& key)
    {
        const int size[2] = {width, height};
        const LONG box[4] = {clip != nullptr ? clip->left : 0, clip != nullptr ? clip->top : 0,
                             clip != nullptr ? clip->right : 0, clip != nullptr ? clip->bottom : 0};
        const std::size_t head = sizeof size + 1 + sizeof box;
        key.resize(head + types.size() + points.size() * sizeof(DevicePoint));
        char* out = key.data();
        std::memcpy(out, size, sizeof size);
        out[sizeof size] = clip != nullptr ? 1 : 0;
        std::memcpy(out + sizeof size + 1, box, sizeof box);
        out += head;
        for (const OutlineNode& n : types) *out++ = static_cast<char>(n.type);
        std::memcpy(out, points.data(), points.size() * sizeof(DevicePoint));
    }

    const std::vector<FillMark>* Find(const std::string& key) const
    {
        auto found = fills_.find(key);
        return found != fills_.end() ? &found->second : nullptr;
    }

    void Keep(const std::string& key, const std::vector<FillMark>& marks)
    {
        const std::size_t cost = key.size() + marks.size() * sizeof(FillMark) + kEntryOverhead;
        if (cost > kBudget) return;
        if (bytes_ + cost > kBudget) {
            fills_.clear();
            bytes_ = 0;
        }
        fills_.emplace(key, marks);
        bytes_ += cost;
    }

private:
    static constexpr std::size_t kBudget = 4u << 20;
    static constexpr std::size_t kEntryOverhead = 128;
    std::unordered_map<std::string, std::vector<FillMark>> fills_;
    std::size_t bytes_ = 0;
};

FillMemo& ThreadFillMemo()
{
    thread_local FillMemo memo;
    return memo;
}

void StoreMarks(Bitmap& surface, const std::vector<FillMark>& marks, std::uint32_t raw)
{
    for (const FillMark& m : marks) {
        if (m.single) surface.SetRaw(m.from, m.row, raw);
        else surface.FillRaw(m.row, m.from, m.to, raw);
    }
}

}  // namespace

void FillOutline(DeviceContext& dc, const Outline& outline, COLORREF colour, const RECT* clip, bool keepThinStrokes)
{
    if (outline.empty() || dc.state.bitmap == nullptr) return;
    FillScratch& scratch = ThreadFillScratch();
    std::vector<DevicePoint>& points = scratch.points;
    points.resize(outline.size());
    for (std::size_t i = 0; i < outline.size(); ++i) {
        double x = outline[i].x, y = outline[i].y;
        dc.ToDeviceExact(x, y);
        points[i] = {x, y};
    }
    Bitmap& surface = *dc.state.bitmap;
    if (MissesSurface(surface, points, clip)) return;
    std::vector<FillMark>& marks = scratch.marks;
    // Glyph fills are remembered; the plain figures (boxes, cells) are
    // quicker to fill than to look up.
    if (!keepThinStrokes) {
        marks.clear();
        Rasterise(outline, points, surface.width, surface.height, clip, false, scratch, marks);
        if (!marks.empty()) StoreMarks(surface, marks, surface.RawOf(colour));
        return;
    }
    FillMemo& memo = ThreadFillMemo();
    FillMemo::MakeKey(outline, points, surface.width, surface.height, clip, scratch.key);
    const std::vector<FillMark>* known = memo.Find(scratch.key);
    if (known == nullptr) {
        marks.clear();
        Rasterise(outline, points, surface.width, surface.height, clip, true, scratch, marks);
        memo.Keep(scratch.key, marks);
        known = &marks;
    }
    if (!known->empty()) StoreMarks(surface, *known, surface.RawOf(colour));
}

namespace {
// A logical coordinate rounded, kept within the coordinate space.
LONG Coordinate(double v)
{
    if (!(v > -2147483648.0)) return std::numeric_limits<LONG>::min();
    if (!(v < 2147483647.0)) return std::numeric_limits<LONG>::max();
    return static_cast<LONG>(std::lround(v));
}
}  // namespace

void RecordOutline(DeviceContext& dc, const Outline& outline)
{
    for (const OutlineNode& n : outline) {
        if (n.type == PT_MOVETO && !dc.pathTypes.empty() && dc.pathTypes.back() != PT_MOVETO)
            dc.pathTypes.back() |= PT_CLOSEFIGURE;
        dc.pathPoints.push_back({Coordinate(n.x), Coordinate(n.y)});
        dc.pathTypes.push_back(n.type);
    }
    if (!outline.empty() && dc.pathTypes.back() != PT_MOVETO) dc.pathTypes.back() |= PT_CLOSEFIGURE;
}

}  // namespace platform::gdi

namespace {


void FillLogicalRect(DeviceContext& dc, const RECT& r, COLORREF colour)
{
    Outline box = {{PT_MOVETO, static_cast<double>(r.left), static_cast<double>(r.top)},
                   {PT_LINETO, static_cast<double>(r.right), static_cast<double>(r.top)},
                   {PT_LINETO, static_cast<double>(r.right), static_cast<double>(r.bottom)},
                   {PT_LINETO, static_cast<double>(r.left), static_cast<double>(r.bottom)}};
    FillOutline(dc, box, colour, nullptr);
}

// Draws a run at (x, y) placed by the context's text alignment; `dx` gives
// the advances when not empty.
BOOL DrawRun(DeviceContext& dc, const char* call, int x, int y, UINT options, const RECT* rect,
             std::u16string_view text, const INT* dx)
{
    auto real = RealiseSelected(dc);
    if (!real) {
        JournalText(dc, call, text, {x, y}, rect, options, FALSE);
        return FALSE;
    }
    bool recording = dc.pathState == DeviceContext::PathState::Open;
    std::vector<int> advances = dx != nullptr ? std::vector<int>(dx, dx + text.size()) : Advances(*real, text);
    double width = 0;
    for (int a : advances) width += a;

    UINT align = dc.state.textAlign;
    POINT reference = (align & TA_UPDATECP) != 0 ? dc.state.position : POINT{x, y};
    double along = (align & TA_CENTER) == TA_CENTER ? -width / 2 : (align & TA_CENTER) == TA_RIGHT ? -width : 0;
    double across = (align & TA_BASELINE) == TA_BASELINE ? 0
                    : (align & TA_BASELINE) == TA_BOTTOM ? -real->metrics.tmDescent
                                                          : real->metrics.tmAscent;
    double baseX, baseY;
    PlaceAlongBaseline(*real, reference.x, reference.y, along, across, baseX, baseY);

    if (!recording) {
        if ((options & ETO_OPAQUE) != 0 && rect != nullptr) FillLogicalRect(dc, *rect, dc.state.background);
        else if (dc.state.bkMode == OPAQUE && !text.empty()) {
            // The cell behind the run.
            Outline cell;
            double corners[4][2] = {{0, -static_cast<double>(real->metrics.tmAscent)},
                                    {width, -static_cast<double>(real->metrics.tmAscent)},
                                    {width, static_cast<double>(real->metrics.tmDescent)},
                                    {0, static_cast<double>(real->metrics.tmDescent)}};
            for (int i = 0; i < 4; ++i) {
                OutlineNode n{static_cast<BYTE>(i == 0 ? PT_MOVETO : PT_LINETO), 0, 0};
                PlaceAlongBaseline(*real, baseX, baseY, corners[i][0], corners[i][1], n.x, n.y);
                cell.push_back(n);
            }
            FillOutline(dc, cell, dc.state.background, nullptr);
        }
    }
    Outline figures = TextOutline(*real, baseX, baseY, text, advances);
    if (recording) {
        RecordOutline(dc, figures);
    } else {
        RECT clip{};
        bool clipped = (options & ETO_CLIPPED) != 0 && rect != nullptr;
        if (clipped) clip = DeviceBox(dc, rect->left, rect->top, rect->right, rect->bottom);
        FillOutline(dc, figures, dc.state.text, clipped ? &clip : nullptr, true);
    }
    if ((align & TA_UPDATECP) != 0) {
        double endX, endY;
        PlaceAlongBaseline(*real, reference.x, reference.y, along + width, 0, endX, endY);
        // The position moves past the run for left-aligned text only.
        if ((align & TA_CENTER) == TA_LEFT)
            dc.state.position = {Coordinate(endX), Coordinate(endY)};
    }
    JournalText(dc, call, text, reference, rect, options, TRUE);
    return TRUE;
}

}  // namespace

extern "C" {

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c)
{
    return platform::LastErrorCall("TextOutW", FALSE, [&]() -> BOOL {
        return OnDc(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
            if (c < 0 || (c > 0 && lpString == nullptr)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            return DrawRun(dc, "TextOutW", x, y, 0, nullptr,
                           std::u16string_view(lpString, static_cast<std::size_t>(c)), nullptr);
        });
    });
}

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprc, LPCWSTR lpString, UINT c,
                        const INT* lpDx)
{
    return platform::LastErrorCall("ExtTextOutW", FALSE, [&]() -> BOOL {
        return OnDc(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
            if ((c > 0 && lpString == nullptr) || c > 0x7fffffffu) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            std::u16string_view text = c > 0 ? std::u16string_view(lpString, c) : std::u16string_view();
            return DrawRun(dc, "ExtTextOutW", x, y, options, lprc, text, lpDx);
        });
    });
}

}  // extern "C"
