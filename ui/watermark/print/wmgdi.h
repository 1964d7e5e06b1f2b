// The watermark drawn straight onto the printer context of the PCL/PLW path
// (CWatermarkInfo::DrawOnDC): its anchor and frame from the settings, its
// font at the device's resolution, its colour lightened by the density.
//
// Error style: bool; false without drawing when a needed setting is unreadable.
#pragma once

#include <cstdint>

#include "watermark/minigdi/minigdi.h"
#include "watermark/print/overlayplace.h"
#include "watermark/watermarkrecord.h"

namespace Kvpf {

std::uint16_t GetWatermarkPositionCode(const DriverContext& context);
std::uint16_t GetWatermarkBorderKind(const DriverContext& context);
COLORREF LightenColour(COLORREF colour, std::int32_t density);
bool PrepareWatermarkFont(const DriverContext& context, std::int32_t resolution, const LOGFONTW& stored,
                          LOGFONTW& out);
bool DrawTextWatermarkOnDC(const GdiOverlayContext& overlay, HDC dc, const OverlayLayout& layout,
                           std::int32_t resolution, const WatermarkRecord& record, std::uint16_t position,
                           bool positioned);
bool DrawBitmapWatermarkOnDC(const GdiOverlayContext& overlay, HDC dc, const OverlayLayout& layout,
                             std::int32_t resolution, const WatermarkRecord& record, std::uint16_t position,
                             bool positioned);

}  // namespace Kvpf
