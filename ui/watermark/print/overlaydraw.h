// The two renderers of the PCL/PLW overlay: a text (the header/footer items
// or a text watermark) with its font, colour, angle and optional frame, and a
// .bmp picture, each at an anchor of the page area or repeated over it,
// drawn with plain GDI calls on the application's printer context. Where
// the renderer places the drawing itself (no positioned flag) each copy is
// preceded by escape 0x5004 with its origin offset.
//
// Every call saves and restores the device context.
#pragma once

#include <cstdint>
#include <string>

#include "watermark/print/overlayplace.h"
#include "win/gdi.h"
#include "win/types.h"

namespace Kvpf {

inline constexpr int kEscapeOverlayOffset = 0x5004;

// Always true.
bool DrawHeaderFooterText(const GdiOverlayContext& context, HDC dc, const OverlayLayout& layout,
                          std::int32_t resolution, std::uint16_t position, const LOGFONTW& font,
                          const std::u16string& text, COLORREF colour, std::int32_t border, bool positioned);
// False when the picture cannot be read or an offset escape is refused.
bool DrawBitmapOnPrinterDC(const GdiOverlayContext& context, HDC dc, const OverlayLayout& layout,
                           std::int32_t resolution, std::uint16_t position, LPCWSTR fileName, bool transparent,
                           std::int32_t scale, bool positioned, bool mono, std::int32_t density);

}  // namespace Kvpf
