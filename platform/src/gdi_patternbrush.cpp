// Pattern brushes: CreatePatternBrush and the colour such a brush paints at
// a pixel. The brush keeps its own copy of the tile, so the caller may
// delete the bitmap at once, as on Windows.
#include "api_call.h"
#include "gdi_objects.h"

namespace platform::gdi {

COLORREF BrushColourAt(const Brush& brush, const DeviceContext& dc, int x, int y)
{
    if (!brush.pattern || brush.pattern->width <= 0 || brush.pattern->height <= 0) return brush.colour;
    const Bitmap& tile = *brush.pattern;
    // Tiled from the brush origin in device pixels.
    int tx = (x - dc.state.brushOrg.x) % tile.width;
    int ty = (y - dc.state.brushOrg.y) % tile.height;
    if (tx < 0) tx += tile.width;
    if (ty < 0) ty += tile.height;
    if (tile.Mono()) return (tile.Raw(tx, ty) != 0 ? dc.state.background : dc.state.text) & 0x00ffffffu;
    return tile.Colour(tx, ty);
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" {

HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm)
{
    return platform::LastErrorCall("CreatePatternBrush", static_cast<HBRUSH>(nullptr), [&]() -> HBRUSH {
        std::lock_guard lock(Lock());
        auto bitmap = FindAs<Bitmap>(hbm, Kind::Bitmap);
        if (!bitmap) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        auto brush = std::make_shared<Brush>(BS_PATTERN, RGB(0, 0, 0));
        brush->pattern = CopyBitmap(*bitmap);
        return static_cast<HBRUSH>(Add(std::move(brush)));
    });
}

}  // extern "C"
