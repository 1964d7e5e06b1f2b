// The placement arithmetic of the header/footer and watermark drawn on a
// printer context of the PCL/PLW path: the page area from the renderer's
// layout record, an anchored or repeated text box turned by its angle, the
// point of each copy, and the watermark's offsets in device pixels.
//
// Position codes: high byte the column (1 left, 2 centre, 3 right), low byte
// the row (1 top, 2 middle, 3 bottom); 0 repeats over the page area.
#pragma once

#include <cstdint>

#include "win/devmode.h"
#include "win/types.h"

namespace Kvpf {

class IDeviceModelMgr;

struct GdiOverlayContext {
    IDeviceModelMgr* manager = nullptr;
    const DEVMODEW* devmode = nullptr;
    std::int32_t kind = 0;  // 1 header/footer, 0 watermark
};

// The renderer's 44-byte page layout: three flags, then two rectangles.
struct OverlayLayout {
    std::int32_t flags[3];
    std::int32_t first[4];   // left, top, right, bottom
    std::int32_t second[4];
};
static_assert(sizeof(OverlayLayout) == 44);

struct TextPlacement {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1;
    float x = 0, y = 0;
    float stepX = 0, stepY = 0;
    std::uint16_t columns = 0;
    std::uint16_t rows = 0;
};

// The most copies a repeated text is drawn in: enough to cover a page with
// a small text, far from what an empty or tiny box would ask.
inline constexpr std::int64_t kMaxTextCopies = 4096;

bool GetPageArea(const OverlayLayout& layout, bool positioned, float& w, float& h);
// The number of copies to draw (0 for an empty extent).
std::int32_t ComputeTextPlacement(const GdiOverlayContext& context, float areaW, float areaH, float w, float h,
                                  std::int32_t angle, std::int32_t border, std::uint16_t position,
                                  TextPlacement& out);
// 0, or -1 when the copy lies beyond the grid.
int PlaceCopyPoint(const TextPlacement& placement, float x, float y, std::int32_t copy, float& outX, float& outY);
// The watermark's offsets ("wmHorizontal", "wmVertical") in pixels of the
// page area; a zero imageable extent gives 0.
bool GetWatermarkOffset(const GdiOverlayContext& context, float areaW, float areaH, float& dx, float& dy);

}  // namespace Kvpf
