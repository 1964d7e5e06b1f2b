/*
 * Turns a box size, an angle and a position code into the points at which copies are drawn.
 * GetPageArea gives the extent, ComputeTextPlacement fills a TextPlacement with a rotation, an
 * origin and, for repetition, a grid, and PlaceCopyPoint maps a point of the unturned box through
 * it. The placement must therefore be computed before points are asked for. Coordinates are pixels
 * with y running down.
 */
#include "support/convert.h"
#include "watermark/print/overlayplace.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "idevicemodelmgr.h"

namespace Kvpf {

namespace {

// The quotient rounded up: the truncated one, plus one when it falls short.
std::int64_t Cover(float total, float step)
{
    const auto q = static_cast<std::int64_t>(total / step);
    return static_cast<float>(q) * step < total ? q + 1 : q;
}

}  // namespace

bool GetPageArea(const OverlayLayout& layout, bool positioned, float& w, float& h)
{
    // Positioned drawing measures the first rectangle, drawing moved by escapes the second. The
    // absolute differences below accept edges in either order.
    const std::int32_t* r = positioned ? layout.first : layout.second;
    w = std::fabs(static_cast<float>(r[2]) - static_cast<float>(r[0]));
    h = std::fabs(static_cast<float>(r[3]) - static_cast<float>(r[1]));
    return true;
}

std::int32_t ComputeTextPlacement(const GdiOverlayContext& context, float areaW, float areaH, float w, float h,
                                  std::int32_t angle, std::int32_t border, std::uint16_t position,
                                  TextPlacement& out)
{
    out = TextPlacement{};
    const float a = static_cast<float>(angle * 3.1415926536 / 180);
    const float s = std::sin(a), c = std::cos(a);
    // With y running down, this matrix turns counterclockwise for a positive angle, as
    // lfEscapement does.
    out.m11 = c;
    out.m12 = s;
    out.m21 = -s;
    out.m22 = c;
    float m = w, o = h;
    if (border == 2) {
        // Turns the box about its centre, so the circle stays in place and its extent remains w by
        // h.
        out.x = -(w / 2 * c + h / 2 * s - w / 2);
        out.y = -(-s * w / 2 + h / 2 * c - h / 2);
    } else {
        // Brings a negative angle into range, -30 to 330, then folds it into 0 to 90, here 30,
        // where sine and cosine are not negative and give the extent of the turned box.
        const std::int32_t d = ((angle % 360) + 360) % 360;
        const std::int32_t folded = d <= 90 ? d : d <= 180 ? 180 - d : d <= 270 ? d - 180 : 360 - d;
        const float b = static_cast<float>(folded * 3.1415925 / 180);
        const float sb = std::sin(b), cb = std::cos(b);
        m = w * cb + h * sb;
        o = w * sb + h * cb;
        // Moves the box's top-left corner, quadrant by quadrant, so that the turned box starts at
        // 0,0. A 400 by 100 box at 90 degrees covers 100 by 400, and its corner goes to y 400.
        if (d <= 90) {
            out.x = 0;
            out.y = w * sb;
        } else if (d <= 180) {
            out.x = w * cb;
            out.y = o;
        } else if (d <= 270) {
            out.x = m;
            out.y = h * cb;
        } else {
            out.x = h * sb;
            out.y = 0;
        }
    }
    // A box without extent draws nothing.
    if (!(m >= 1.0f) || !(o >= 1.0f)) return 0;
    // An anchored box leaves columns and rows at 0, which tells PlaceCopyPoint that there is no
    // grid.
    if (position != 0) {
        float dx = 0, dy = 0;
        if (context.kind != 1) GetWatermarkOffset(context, areaW, areaH, dx, dy);
        const int column = position >> 8, row = position & 0xFF;
        out.x += (column == 2 ? (areaW - m) / 2 : column == 3 ? areaW - m : 0) + dx;
        out.y += (row == 2 ? (areaH - o) / 2 : row == 3 ? areaH - o : 0) - dy;
        return 1;
    }
    out.stepX = m;
    out.stepY = o;
    const std::int64_t columns = std::max<std::int64_t>(Cover(areaW, m), 1);
    const std::int64_t rows = std::max<std::int64_t>(Cover(areaH, o), 1);
    // The counts are stored in 16 bits; a larger grid draws nothing.
    if (columns > 0xFFFF || rows > 0xFFFF) return 0;
    out.columns = static_cast<std::uint16_t>(columns);
    out.rows = static_cast<std::uint16_t>(rows);
    return static_cast<std::int32_t>(std::min(columns * rows, kMaxTextCopies));
}

int PlaceCopyPoint(const TextPlacement& p, float x, float y, std::int32_t copy, float& outX, float& outY)
{
    // Copies run along a row first: with 5 columns, copy 7 is column 2 of row 1, both from 0. On
    // -1 the outputs are left untouched.
    if (p.columns != 0 || p.rows != 0) {
        if (copy < 0 || p.columns == 0 || static_cast<std::int64_t>(p.rows) * p.columns < std::int64_t{copy} + 1)
            return -1;
        outX = static_cast<float>(copy % p.columns) * p.stepX + p.x + (y * p.m12 + x * p.m11);
        outY = x * p.m21 + y * p.m22 + static_cast<float>(copy / p.columns) * p.stepY + p.y;
        return 0;
    }
    outX = y * p.m12 + x * p.m11 + p.x;
    outY = x * p.m21 + y * p.m22 + p.y;
    return 0;
}

bool GetWatermarkOffset(const GdiOverlayContext& context, float areaW, float areaH, float& dx, float& dy)
{
    // Zeroed first, so a caller can ignore a false answer and go on without an offset.
    dx = dy = 0;
    if (context.manager == nullptr) return false;
    const DWORD size = context.devmode != nullptr ? DWORD{context.devmode->dmSize} + context.devmode->dmDriverExtra : 0;
    const char* paper = nullptr;
    if (context.manager->GetOptionFromDevmode(context.devmode, size, "PaperSize", &paper) != S_OK || paper == nullptr ||
        *paper == '\0')
        return false;
    std::vector<std::string> e;
    if (context.manager->GetOptionAttributeList("PaperSize", paper, "ImageableArea", e) != S_OK || e.size() < 4)
        return false;
    const char* orientation = nullptr;
    if (context.manager->GetOptionFromDevmode(context.devmode, size, "Orientation", &orientation) != S_OK ||
        orientation == nullptr)
        return false;
    const bool landscape = std::string(orientation) == "Landscape";
    std::int32_t horizontal = 0, vertical = 0;
    if (context.manager->GetOptionInt("wmHorizontal", horizontal) != S_OK ||
        context.manager->GetOptionInt("wmVertical", vertical) != S_OK)
        return false;
    // The description's edges are read as atoi reads them, like every paper number.
    const auto edge = [&e](std::size_t i) { return static_cast<long long>(LeadingDecimal(e[i])); };
    // The edges 29700, 500, 21000 and 500 give 200 here and 287 below. In portrait a horizontal
    // offset of 10 on an area 4724 pixels wide then becomes 10 * 4724 / 200 = 236.2 pixels;
    // landscape swaps the two extents.
    const float a = static_cast<float>(edge(2) - 2 * edge(3)) / 100.0f;
    const float b = static_cast<float>(edge(0) - 2 * edge(1)) / 100.0f;
    const float across = landscape ? b : a, down = landscape ? a : b;
    // A zero imageable extent has no scale: the offset stays 0.
    dx = across != 0 ? static_cast<float>(horizontal) * areaW / across : 0;
    dy = down != 0 ? static_cast<float>(vertical) * areaH / down : 0;
    return true;
}

}  // namespace Kvpf
