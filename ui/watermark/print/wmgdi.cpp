/*
 * Reads the watermark's options and draws it through the text or the picture renderer.
 * CWatermarkInfo::DrawOnDC fetches the record, decides between one anchored copy and repetition,
 * and passes both on. The text path then prepares colour, font and frame, the picture path its
 * file, scale and blending. Position and frame fall back to 0 when their option cannot be read.
 */
#include "watermark/print/wmgdi.h"

#include <string>

#include "idevicemodelmgr.h"
#include "watermark/minigdi/minigdi.h"
#include "watermark/print/overlaydraw.h"
#include "watermark/watermarkinfo.h"

namespace Kvpf {

namespace {

struct PositionRow {
    const char* keyword;
    std::uint16_t code;
};
constexpr PositionRow kPositions[] = {{"LeftTop", 0x101}, {"Top", 0x201},        {"RightTop", 0x301},
                                      {"Left", 0x102},    {"Center", 0x202},     {"Right", 0x302},
                                      {"LeftBottom", 0x103}, {"Bottom", 0x203}, {"RightBottom", 0x303}};

bool Keyword(const DriverContext& context, const char* feature, std::string& value)
{
    return context.model != nullptr && context.model->GetOptionA(feature, value) == S_OK;
}

}  // namespace

std::uint16_t GetWatermarkPositionCode(const DriverContext& context)
{
    std::string value;
    // An unreadable or unknown keyword gives 0, which is also the code for repetition.
    if (!Keyword(context, "wmPosition", value)) return 0;
    for (const PositionRow& row : kPositions)
        if (value == row.keyword) return row.code;
    return 0;
}

std::uint16_t GetWatermarkBorderKind(const DriverContext& context)
{
    std::string value;
    if (!Keyword(context, "wmBorder", value) || value == "Off") return 0;
    // A keyword other than Off and Circle gives the rectangular frame.
    return value == "Circle" ? 2 : 1;
}

COLORREF LightenColour(COLORREF colour, std::int32_t density)
{
    // Moves a channel towards 255 by what the density lacks to 100: 55 at density 30 becomes 55 +
    // 200 * 70 / 100 = 195. The arithmetic is unsigned, so the density must lie within 0 to 100.
    auto lighten = [&](std::uint32_t c) { return static_cast<std::uint32_t>(c + (255 - c) * (100 - density) / 100) & 0xFF; };
    return lighten(colour & 0xFF) | lighten((colour >> 8) & 0xFF) << 8 | lighten((colour >> 16) & 0xFF) << 16;
}

bool PrepareWatermarkFont(const DriverContext& context, std::int32_t resolution, const LOGFONTW& stored,
                          LOGFONTW& out)
{
    out = stored;
    out.lfWidth = -MulDiv(stored.lfWidth, resolution, 72);
    // The stored size is in points: 36 at 600 dpi becomes -300. The negative sign asks GDI for the
    // character height, and the frame's pen width relies on it.
    out.lfHeight = -MulDiv(stored.lfHeight, resolution, 72);
    std::int32_t angle = 0;
    // The size is already converted at this point, so when the angle cannot be read the font keeps
    // its stored escapement, and DrawTextWatermarkOnDC still draws with it.
    if (context.model == nullptr || context.model->GetOptionInt("wmAngle", angle) != S_OK) return false;
    out.lfEscapement = out.lfOrientation = angle * 10;
    return true;
}

bool DrawTextWatermarkOnDC(const GdiOverlayContext& overlay, HDC dc, const OverlayLayout& layout,
                           std::int32_t resolution, const WatermarkRecord& record, std::uint16_t position,
                           bool positioned)
{
    const DriverContext context{overlay.manager, overlay.devmode, dc};
    const COLORREF colour = LightenColour(record.wmColor, record.wmDensity);
    std::string options;
    if (!Keyword(context, "WatermarkOptions", options)) return false;
    LOGFONTW font{};
    PrepareWatermarkFont(context, resolution, record.wmLogfont, font);
    std::u16string text;
    // Stops at the capacity too, so a text that fills the field needs no terminator.
    for (std::size_t i = 0; i < kWatermarkTextCapacity && record.wmText[i] != 0; ++i) text.push_back(record.wmText[i]);
    return DrawHeaderFooterText(overlay, dc, layout, resolution, position, font, text, colour,
                                GetWatermarkBorderKind(context), positioned);
}

bool DrawBitmapWatermarkOnDC(const GdiOverlayContext& overlay, HDC dc, const OverlayLayout& layout,
                             std::int32_t resolution, const WatermarkRecord& record, std::uint16_t position,
                             bool positioned)
{
    if (overlay.manager == nullptr) return false;
    std::u16string path;
    if (overlay.manager->GetOptionW("wmBitmap", path) != S_OK) return false;
    // With no picture chosen there is nothing to draw, which is a success, unlike an option that
    // cannot be read.
    if (path.empty()) return true;
    std::int32_t scale = 0;
    if (overlay.manager->GetOptionInt("wmScale", scale) != S_OK) return false;
    std::string options;
    if (overlay.manager->GetOptionA("WatermarkOptions", options) != S_OK) return false;
    const DWORD size = overlay.devmode != nullptr ? DWORD{overlay.devmode->dmSize} + overlay.devmode->dmDriverExtra : 0;
    const char* colourMode = nullptr;
    if (overlay.manager->GetOptionFromDevmode(overlay.devmode, size, "ColorMode", &colourMode) != S_OK ||
        colourMode == nullptr || *colourMode == '\0')
        return false;
    return DrawBitmapOnPrinterDC(overlay, dc, layout, resolution, position, reinterpret_cast<LPCWSTR>(path.c_str()),
                                 options == "Transparency", scale, positioned,
                                 PrintsInGrey(overlay.manager, overlay.devmode),
                                 record.wmDensity);
}

bool CWatermarkInfo::DrawOnDC(const DriverContext& context, const OverlayLayout& layout)
{
    // Used as dots per inch; without a device mode it is 0, and a picture's size then comes out as
    // 0.
    const std::int32_t resolution = context.devmode != nullptr ? context.devmode->dmPrintQuality : 0;
    WatermarkRecord record{};
    if (!CWatermarkInfo(context.model).GetRecord(record)) return false;
    const bool repeat = record.wmRepeatOnWholePage != 0;
    // Repetition goes with position 0 and the positioned flag off, so the second layout rectangle
    // is measured and offset escapes move the copies. An anchored watermark measures the first
    // rectangle.
    const std::uint16_t position = repeat ? 0 : GetWatermarkPositionCode(context);
    // Kind 0 lets the placement add the wmHorizontal and wmVertical offsets.
    const GdiOverlayContext overlay{context.model, context.devmode, 0};
    if (record.wmType == kWatermarkBitmap)
        return DrawBitmapWatermarkOnDC(overlay, context.hdc, layout, resolution, record, position, !repeat);
    return DrawTextWatermarkOnDC(overlay, context.hdc, layout, resolution, record, position, !repeat);
}

}  // namespace Kvpf
