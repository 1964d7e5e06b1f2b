/*
 * Draws a text with an optional frame, or a picture, on a printer context, once at an anchor or
 * repeated over the page area. Both paths save the context, switch it to pixel units, work out a
 * size in device pixels and place the copies. The text path takes its grid from
 * ComputeTextPlacement and its points from PlaceCopyPoint, while the picture path lays out its own
 * unturned grid. Repeated copies are moved by an offset escape, which must be sent before the
 * drawing call it applies to.
 */
#include "watermark/print/overlaydraw.h"

#include <cmath>
#include <cstring>

#include "watermark/minigdi/mgbitmap.h"
#include "watermark/minigdi/minigdi.h"
#include "watermark/print/dibfile.h"
#include "watermark/print/wmpagecontext.h"
#include "win/gdimodes.h"
#include "win/memory.h"
#include "win/scoped.h"

namespace Kvpf {

namespace {

// Passes two 32-bit values, 8 bytes. The picture loop stops when the answer is not positive; the
// text loop goes on.
int SendOffset(HDC dc, std::int32_t x, std::int32_t y)
{
    std::int32_t offset[2] = {x, y};
    return ExtEscape(dc, kEscapeOverlayOffset, sizeof offset, reinterpret_cast<LPCSTR>(offset), 0, nullptr);
}

// Makes one logical unit one pixel, with y running down, and lifts the application's clipping. It
// must follow SaveDC, so that the RestoreDC at the end brings the old settings back.
void PrepareDc(HDC dc)
{
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
}

}  // namespace

bool DrawHeaderFooterText(const GdiOverlayContext& context, HDC dc, const OverlayLayout& layout, std::int32_t,
                          std::uint16_t position, const LOGFONTW& font, const std::u16string& text, COLORREF colour,
                          std::int32_t border, bool positioned)
{
    // A black and white job draws its header, footer and marks in grey.
    if (PrintsInGrey(context.manager, context.devmode)) colour = GreyOf(colour);
    const int saved = SaveDC(dc);
    PrepareDc(dc);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetBkMode(dc, TRANSPARENT);
    win::ScopedGdiObject created(CreateFontIndirectW(&font));
    HGDIOBJ previousFont = created ? SelectObject(dc, created.get()) : nullptr;

    // DT_CALCRECT measures without drawing, and DT_NOPREFIX makes an ampersand count as a
    // character, as TextOutW prints it.
    RECT box{0, 0, 0, 0};
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &box,
              DT_CALCRECT | DT_NOPREFIX);
    float tw = static_cast<float>(box.right - box.left), th = static_cast<float>(box.bottom - box.top);
    if (font.lfItalic != 0) tw += th * 0.2679492f;
    float areaW = 0, areaH = 0;
    GetPageArea(layout, positioned, areaW, areaH);
    const std::int32_t angle = TruncToInt32(font.lfEscapement / 10.0 + 0.5);

    float offsetX = 0, offsetY = 0, framedW = tw, framedH = th;
    win::ScopedGdiObject pen;
    HGDIOBJ previousPen = nullptr, previousBrush = nullptr;
    std::int32_t penWidth = 0;
    if (border == 1 || border == 2) {
        // A negative lfHeight makes the pen width positive: height -100 gives 6, or 7 at weight
        // 700.
        penWidth = TruncToInt32(-font.lfHeight * (font.lfWeight == 700 ? 0.07 : 0.06) + 0.5);
        pen.reset(CreatePen(PS_SOLID, penWidth, colour));
        if (pen) previousPen = SelectObject(dc, pen.get());
        previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        if (border == 1) {
            framedW = tw * 1.2f + static_cast<float>(penWidth);
            framedH = th * 1.2f + static_cast<float>(penWidth);
        } else {
            // The circle's diameter is the diagonal of the text box plus a pen width on both
            // sides: a 400 by 300 text with pen 6 gives 500 + 12 = 512, and the offsets 56 and 106
            // centre the text in it.
            framedW = framedH = std::sqrt(tw * tw + th * th) + 2.0f * static_cast<float>(penWidth);
        }
        offsetX = (framedW - tw) / 2;
        offsetY = (framedH - th) / 2;
    }
    TextPlacement placement;
    // The framed size is placed, not the text size, so it is the frame that meets the anchor.
    const std::int32_t count =
        ComputeTextPlacement(context, areaW, areaH, framedW, framedH, angle, border, position, placement);
    POINT origin{0, 0};
    // PrepareDc leaves the window origin alone; adding it here cancels the shift it would give the
    // drawing.
    GetWindowOrgEx(dc, &origin);
    placement.x += static_cast<float>(origin.x);
    placement.y += static_cast<float>(origin.y);
    SetROP2(dc, R2_COPYPEN);
    SetTextColor(dc, colour);

    for (std::int32_t i = 0; i < count; ++i) {
        float sx = 0, sy = 0;
        if (position == 0) {
            float x0 = 0, y0 = 0, xi = 0, yi = 0;
            PlaceCopyPoint(placement, offsetX, offsetY, 0, x0, y0);
            PlaceCopyPoint(placement, offsetX, offsetY, i, xi, yi);
            // The offset is the whole-pixel distance from copy 0. Without the positioned flag the
            // same amount is taken off the drawing point below, so the copy is drawn where copy 0
            // lies: points 10.5 and 260.75 send 250 and leave 10.75, cut to 10.
            sx = std::trunc(xi - x0);
            sy = std::trunc(yi - y0);
            SendOffset(dc, TruncToInt32(sx), TruncToInt32(sy));
        } else if (!positioned) {
            float x0 = 0, y0 = 0;
            PlaceCopyPoint(placement, offsetX, offsetY, 0, x0, y0);
            sx = std::trunc(x0);
            sy = std::trunc(y0);
            SendOffset(dc, TruncToInt32(sx), TruncToInt32(sy));
        }
        float qx = 0, qy = 0;
        PlaceCopyPoint(placement, offsetX, offsetY, i, qx, qy);
        if (!positioned) {
            qx -= sx;
            qy -= sy;
        }
        TextOutW(dc, TruncToInt32(qx), TruncToInt32(qy), reinterpret_cast<LPCWSTR>(text.c_str()),
                 static_cast<int>(text.size()));
        if (border == 1 || border == 2) {
            const float shiftX = position == 0 ? -sx : 0, shiftY = position == 0 ? -sy : 0;
            // A pen straddles its outline, so the frame is pulled in by half the pen width to keep
            // its outer edge inside the framed box.
            const float half = static_cast<float>(penWidth) / 2;
            if (border == 2) {
                // Ellipse takes an upright box, so the centre alone goes through the rotation; a
                // circle needs no more.
                float cx = 0, cy = 0;
                PlaceCopyPoint(placement, framedW / 2, framedH / 2, i, cx, cy);
                cx += shiftX;
                cy += shiftY;
                Ellipse(dc, TruncToInt32(cx - framedW / 2 + half + 0.5), TruncToInt32(cy - framedH / 2 + half + 0.5),
                        TruncToInt32(cx + framedW / 2 - half + 0.5), TruncToInt32(cy + framedH / 2 - half + 0.5));
            } else {
                // The corners belong to the unturned box and are rotated one by one to follow the
                // text. Width 246 and pen 6 put the sides at 3 and 243.
                const float corners[4][2] = {{half, half},
                                             {half + framedW - penWidth, half},
                                             {half + framedW - penWidth, half + framedH - penWidth},
                                             {half, half + framedH - penWidth}};
                POINT points[4];
                for (int k = 0; k < 4; ++k) {
                    float px = 0, py = 0;
                    PlaceCopyPoint(placement, corners[k][0], corners[k][1], i, px, py);
                    points[k] = {TruncToInt32(px + shiftX), TruncToInt32(py + shiftY)};
                }
                Polygon(dc, points, 4);
            }
        }
    }
    // A pen or font must not be deleted while it is selected, so the old objects go back before
    // the scoped ones are destroyed.
    if (previousFont != nullptr) SelectObject(dc, previousFont);
    if (previousBrush != nullptr) SelectObject(dc, previousBrush);
    if (previousPen != nullptr) SelectObject(dc, previousPen);
    RestoreDC(dc, saved);
    return true;
}

bool DrawBitmapOnPrinterDC(const GdiOverlayContext& context, HDC dc, const OverlayLayout& layout,
                           std::int32_t resolution, std::uint16_t position, LPCWSTR fileName, bool transparent,
                           std::int32_t scale, bool positioned, bool mono, std::int32_t density)
{
    if (dc == nullptr) return false;
    const int saved = SaveDC(dc);
    if (saved == 0) return false;
    PrepareDc(dc);
    float areaW = 0, areaH = 0;
    GetPageArea(layout, positioned, areaW, areaH);
    win::ScopedGlobal block(LoadDibFile(fileName, mono, density));
    BITMAPINFOHEADER header{};
    if (!block || !GetDibInfoHeader(block.get(), header)) {
        ReportUnprintedPicture(reinterpret_cast<const char16_t*>(fileName));
        RestoreDC(dc, saved);
        return false;
    }
    const std::int32_t width = header.biWidth;
    const std::int32_t height = header.biHeight;
    win::ScopedDc memory(CreateCompatibleDC(dc));
    win::ScopedGdiObject picture(CreateCompatibleBitmap(dc, width, height < 0 ? -height : height));
    const double ppmX = header.biXPelsPerMeter > 0 ? header.biXPelsPerMeter : 3780;
    const double ppmY = header.biYPelsPerMeter > 0 ? header.biYPelsPerMeter : 3780;
    // Pixels over pixels per metre give metres; the factors 10 and 25.4 turn them into device
    // pixels with the scale in per cent. 378 pixels at 3780 per metre are 10 cm, which at 600 dpi
    // and scale 100 makes 2362.
    const std::int32_t dw = TruncToInt32(10.0 / ppmX * width * resolution * scale / 25.4);
    const std::int32_t dh = TruncToInt32(10.0 / ppmY * (height < 0 ? -height : height) * resolution * scale / 25.4);
    const BYTE* data = static_cast<const BYTE*>(GlobalLock(block.get()));
    bool done = data != nullptr;
    // A size that truncates to 0 draws nothing and still counts as done.
    if (done && dw > 0 && dh > 0) {
        const auto* info = reinterpret_cast<const BITMAPINFO*>(data);
        const BYTE* bits = data + 40 + 4 * static_cast<std::size_t>(GetDibColorCount(header));
        const DWORD rop = transparent ? SRCAND : SRCCOPY;
        const std::int32_t rows = height < 0 ? -height : height;
        if (position == 0) {
            // A picture shrunk to a few pixels would ask for millions of
            // copies: its steps widen, keeping their ratio, until the page
            // holds at most kMaxTextCopies of them, so it is still drawn
            // over the whole page (as the PostScript road spaces its tiles).
            const auto steps = [](std::int64_t length, std::int64_t step) {
                return static_cast<std::int64_t>(std::ceil(static_cast<double>(length) / static_cast<double>(step)));
            };
            std::int64_t stepX = dw, stepY = dh;
            // The steps grow by at least 1 a round, so the loop ends. A drawn size of 20 by 20 on
            // 4800 by 6800 would need 81600 copies; the steps go 20, 25, 32 and on to 99, which
            // leaves 49 by 69, or 3381.
            while (steps(areaW, stepX) * steps(areaH, stepY) > kMaxTextCopies) {
                stepX += (stepX + 3) / 4;
                stepY += (stepY + 3) / 4;
            }
            const std::int64_t columnCount = steps(areaW, stepX);
            const std::int64_t rowCount = steps(areaH, stepY);
            for (std::int64_t c = 0; done && c < columnCount; ++c)
                for (std::int64_t r = 0; done && r < rowCount; ++r) {
                    // The picture is drawn at 0,0 and the escape alone moves it, so a refused
                    // escape ends both loops and the call answers false.
                    if (SendOffset(dc, static_cast<std::int32_t>(c * stepX), static_cast<std::int32_t>(r * stepY)) <= 0) {
                        done = false;
                        break;
                    }
                    StretchDIBits(dc, 0, 0, dw, dh, 0, 0, width, rows, bits, info, DIB_RGB_COLORS, rop);
                }
        } else {
            float dx = 0, dy = 0;
            if (context.kind != 1) GetWatermarkOffset(context, areaW, areaH, dx, dy);
            const int column = position >> 8, row = position & 0xFF;
            // Position 0x203 is the centre column and bottom row: with area width 4800 and picture
            // width 2362, x is 1219 before the offset. As y runs down, subtracting dy moves the
            // picture up for a positive vertical offset.
            const std::int32_t x = (column == 2 ? TruncToInt32((areaW - dw) * 0.5) : column == 3 ? TruncToInt32(areaW - dw) : 0) +
                                   TruncToInt32(dx + 0.5);
            const std::int32_t y = (row == 2 ? TruncToInt32((areaH - dh) * 0.5) : row == 3 ? TruncToInt32(areaH - dh) : 0) -
                                   TruncToInt32(dy + 0.5);
            StretchDIBits(dc, x, y, dw, dh, 0, 0, width, rows, bits, info, DIB_RGB_COLORS, rop);
        }
    }
    if (data != nullptr) GlobalUnlock(block.get());
    RestoreDC(dc, saved);
    return done;
}

}  // namespace Kvpf
