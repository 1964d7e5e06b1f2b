/*
 * Draws one watermark, text or bitmap, on a page through a CGraphics, and measures where it would
 * fall. Layout is in units of screen_'s dpi, with the box's centre placed relative to the page's
 * centre and y pointing up. The draw methods work out the box, get its anchor from the position,
 * offsets and insets, set graphics_->world by SetPlacement and then fill paths or draw the image.
 * Repeated watermarks skip the anchor and place a copy at each point of a tile grid. The public
 * record, scale, fontScale, colour and hatch are read at each call, so they must be set before
 * drawing.
 */
#include "watermark/wmpainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "watermark/minigdi/mgbitmap.h"
#include "win/scoped.h"

namespace Kvpf {

namespace {

// Single-precision constants as the placement arithmetic uses them.
constexpr float kPi = 3.1415925f;
// Inches per whole millimetre. GetAnchor divides by ten as well, so offsets count tenths: 254 at
// 600 dpi gives 600 units, one inch.
constexpr float kTenthMmToInch = 0.03937008f;
constexpr float kSquareMargin = 1.2f;
// Half of this, times the text's size, is the gap between a square frame and its text.
constexpr float kSquareMarginFraction = 0.20000005f;  // 1.2f - 1.0f
// Minus the tangent of 15 degrees. GetTextExtent subtracts the product, so the negative sign
// widens the text.
constexpr float kItalicSlant = -0.2679492f;
constexpr COLORREF kShadowColour = 0xC8C8C8;
// A COLORREF holds blue in its high byte, so this is pure blue, not red.
constexpr COLORREF kSampleColour = 0xFF0000;

// Cuts toward zero. Callers add 0.5 first to round, which gives the nearest integer only for
// values that are not negative.
int Truncate(double value) { return static_cast<int>(value); }

// Reads a fixed field that may be filled to its last character with no terminator, hence the bound
// by capacity.
std::u16string TextOf(const WCHAR* field, std::size_t capacity)
{
    std::size_t n = 0;
    while (n < capacity && field[n] != 0) ++n;
    return std::u16string(field, n);
}

}  // namespace

// What one framed text needs for filling, in box coordinates. Built once, it serves any number of
// placements; the frame path stays empty without a border.
struct CWatermarkPainter::Figures {
    std::unique_ptr<CFont> font;
    std::unique_ptr<CBrush> brush;
    std::unique_ptr<CPath> frame;
    std::unique_ptr<CPath> text;
};

CWatermarkPainter::CWatermarkPainter(CGraphics* graphics, HDC measuringDc, std::int32_t pageWidth,
                                     std::int32_t pageHeight, const RECT& area, const RECT& insets)
    : graphics_(graphics),
      measuringDc_(measuringDc),
      pageWidth_(pageWidth),
      pageHeight_(pageHeight),
      area_(area),
      insets_(insets),
      screen_(std::make_unique<GDIInfo>())
{
}

// Density 100 keeps the colour and 0 gives white: a channel of 0 at density 30 becomes 0 + 255 *
// 70 / 100 = 178.
COLORREF CWatermarkPainter::GetColor() const
{
    const int d = static_cast<std::int16_t>(record.wmDensity);
    auto lighten = [d](int c) { return static_cast<BYTE>(c + (255 - c) * (100 - d) / 100); };
    BYTE r = lighten(GetRValue(record.wmColor));
    BYTE g = lighten(GetGValue(record.wmColor));
    BYTE b = lighten(GetBValue(record.wmColor));
    // The grey is taken from the lightened channels, so density counts in grey output too. Full
    // red at density 100 gives 0.3 * 255, cut to 76.
    if (!colour) r = g = b = static_cast<BYTE>(Truncate(0.3 * r + 0.6 * g + 0.1 * b));
    return RGB(r, g, b);
}

// Turns the record's point sizes into layout units: 72 points at 600 dpi become a height of -600.
// GDI reads a negative height as character height rather than cell height, and GetFrameWidth
// relies on that sign. A width of 0 stays 0, which leaves the width to GDI.
LOGFONTW CWatermarkPainter::GetScaledFont() const
{
    LOGFONTW font = record.wmLogfont;
    const float width = static_cast<float>(font.lfWidth) * fontScale;
    const float height = static_cast<float>(font.lfHeight) * fontScale;
    font.lfWidth = -MulDiv(Truncate(static_cast<double>(width) + 0.5), screen_->dpiX, 72);
    font.lfHeight = -MulDiv(Truncate(static_cast<double>(height) + 0.5), screen_->dpiY, 72);
    return font;
}

SIZE CWatermarkPainter::GetTextExtent() const
{
    const LOGFONTW scaled = GetScaledFont();
    win::ScopedGdiObject font(CreateFontIndirectW(&scaled));
    HGDIOBJ previous = SelectObject(measuringDc_, font.get());
    const std::u16string text = TextOf(record.wmText, kWatermarkTextCapacity);
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT only grows the rectangle and draws nothing. DT_NOPREFIX keeps an ampersand as a
    // character instead of an underline mark.
    DrawTextW(measuringDc_, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    // The font must leave the DC before the scoped object deletes it, as GDI does not delete a
    // selected font properly.
    SelectObject(measuringDc_, previous);
    SIZE extent{r.right - r.left, r.bottom - r.top};
    if (scaled.lfItalic == 1)
        extent.cx -= Truncate(static_cast<double>(static_cast<float>(extent.cy) * kItalicSlant));
    return extent;
}

// Line width of the frame, taken from the font height: 600 units give 36, or 42 at weight 700.
// Both factors are negative because the scaled height is. wmBorder is not looked at, so text
// without a border also keeps half this width from the edges in GetAnchor.
float CWatermarkPainter::GetFrameWidth() const
{
    if (!IsText()) return 0.0f;
    const LOGFONTW font = GetScaledFont();
    const float factor = font.lfWeight == 700 ? -0.07f : -0.06f;
    return static_cast<float>(font.lfHeight) * factor * scale;
}

// The box runs along the middle of the frame line; BuildFigures puts half the line on either side.
// Text of 300 by 100 with a line of 36 gives a square frame of 396 by 156.
SIZE CWatermarkPainter::GetFramedExtent(SIZE text, float frame) const
{
    if (record.wmBorder == kWatermarkBorderSquare)
        return {Truncate(static_cast<float>(text.cx) * kSquareMargin + frame),
                Truncate(static_cast<float>(text.cy) * kSquareMargin + frame)};
    if (record.wmBorder == kWatermarkBorderCircle) {
        // The circle's diameter is the text's diagonal plus the line width, so the corners fit
        // inside: 300 by 400 with a line of 36 gives 536.
        const std::int32_t sum = text.cx * text.cx + text.cy * text.cy;
        const int side = Truncate(static_cast<double>(frame) + std::sqrt(static_cast<double>(sum)));
        return {side, side};
    }
    return text;
}

// Size of the upright rectangle around the turned box: 200 by 100 at 45 degrees gives 212 by 212.
SIZE CWatermarkPainter::GetRotatedBox(SIZE box) const
{
    int a = record.wmAngle;
    // Folds 0 to 360 degrees into 0 to 90, where sine and cosine are not negative: 135 becomes 45
    // and 350 becomes 10. The surrounding rectangle is the same for the folded angle.
    int b = a <= 90 ? a : a <= 180 ? 180 - a : a <= 270 ? a - 180 : 360 - a;
    const float t = static_cast<float>(b) / 180.0f * kPi;
    const float c = std::cos(t), s = std::sin(t);
    const float w = static_cast<float>(box.cx), h = static_cast<float>(box.cy);
    return {Truncate(w * c + h * s), Truncate(w * s + h * c)};
}

SIZE CWatermarkPainter::TextBox() const
{
    const SIZE framed = GetFramedExtent(GetTextExtent(), GetFrameWidth());
    // A circle covers the same space at every angle, so only the other shapes take the rotated
    // size.
    return record.wmBorder == kWatermarkBorderCircle ? framed : GetRotatedBox(framed);
}

// Gives the offset of the box's centre from the page's centre, y up, so a positive wmVertical
// moves the watermark up. insets_ holds four distances from the area's edges, not a rectangle.
void CWatermarkPainter::GetAnchor(SIZE box, float& x, float& y) const
{
    const int wa = (area_.right - area_.left) / 2;
    const int ha = (area_.bottom - area_.top) / 2;
    const float l = static_cast<float>(insets_.left), t = static_cast<float>(insets_.top);
    const float r = static_cast<float>(insets_.right), b = static_cast<float>(insets_.bottom);
    const float hw = static_cast<float>(box.cx / 2), hh = static_cast<float>(box.cy / 2);
    const float a = 0.5f * GetFrameWidth();
    const float dx = static_cast<float>(record.wmHorizontal) * kTenthMmToInch * static_cast<float>(screen_->dpiX) / 10;
    const float dy = static_cast<float>(record.wmVertical) * kTenthMmToInch * static_cast<float>(screen_->dpiY) / 10;
    // With an area 6000 wide, an inset of 100, a box of 1000 and a line of 36, this is 500 + 18 -
    // 3000 + 100 = -2382. The line's outer edge then lies exactly on the inset.
    const float left = hw + dx + a - static_cast<float>(wa) + l;
    const float centre = l + dx - r;
    const float right = static_cast<float>(wa - insets_.right) + dx - hw - a;
    const float top = static_cast<float>(ha - insets_.top) + dy - hh - a;
    const float middle = b + dy - t;
    const float bottom = hh + dy + a - static_cast<float>(ha) + b;
    const int position = record.wmPosition;
    // Outside the nine fixed positions the offsets alone place the centre; insets and line width
    // do not count.
    if (position < kWatermarkLeftTop || position > kWatermarkRightBottom) {
        x = dx;
        y = dy;
        return;
    }
    // Positions run row by row from the left top, three to a row: 5 is column 2, row 1, the right
    // middle.
    const int column = position % 3, row = position / 3;
    x = column == 0 ? left : column == 1 ? centre : right;
    y = row == 0 ? top : row == 1 ? middle : bottom;
}

// Replaces the world transform completely, so nothing is left over from an earlier tile or pass.
// The order of the steps matters: ox and oy bring the box's centre to the origin before the turn,
// and x and y are applied after it.
void CWatermarkPainter::SetPlacement(int ox, int oy, float x, float y, float angle)
{
    XFORM& world = graphics_->world;
    world = {1, 0, 0, 1, 0, 0};
    auto then = [&world](const XFORM& step) { CombineTransform(&world, &world, &step); };
    then({1, 0, 0, 1, static_cast<float>(ox), static_cast<float>(oy)});
    // The flip makes y point up, so that a positive angle turns counterclockwise and x and y match
    // GetAnchor. The second flip below returns to the page's downward y.
    then({1, 0, 0, -1, 0, 0});
    const float t = angle / 180.0f * kPi;
    then({std::cos(t), std::sin(t), -std::sin(t), std::cos(t), 0, 0});
    graphics_->ScaleTransform(scale, scale);
    then({1, 0, 0, 1, x, y});
    then({1, 0, 0, -1, 0, 0});
    then({1, 0, 0, 1, static_cast<float>(pageWidth_ / 2), static_cast<float>(pageHeight_ / 2)});
    // From layout units to device pixels: a device of 1200 dpi against a layout of 600 dpi doubles
    // everything.
    graphics_->ScaleTransform(static_cast<float>(graphics_->Resolution()[0]) / static_cast<float>(screen_->dpiX),
                              static_cast<float>(graphics_->Resolution()[1]) / static_cast<float>(screen_->dpiY));
}

// Coordinates start at the unrotated box's left top. roundOrigin affects only the text origin in a
// square frame: a single watermark rounds it, a repeated one cuts it.
void CWatermarkPainter::BuildFigures(SIZE box, bool roundOrigin, Figures& figures)
{
    figures.font = std::make_unique<CFont>(GetScaledFont());
    const COLORREF c = GetColor();
    if (hatch)
        figures.brush = std::make_unique<CHatchBrush>(1, c);
    else
        figures.brush = std::make_unique<CSolidBrush>(c);
    const float f = GetFrameWidth();
    const float g = 0.5f * f;
    const SIZE text = GetTextExtent();
    const float w = static_cast<float>(box.cx), h = static_cast<float>(box.cy);
    // For a box 536 wide and a line of 36, the inner outline runs from 18 to 518 and the outer one
    // from -17 to 554.
    const RECT inner{Truncate(static_cast<double>(g) + 0.5), Truncate(static_cast<double>(g) + 0.5),
                     Truncate(static_cast<double>(w - g) + 0.5), Truncate(static_cast<double>(h - g) + 0.5)};
    const RECT outer{Truncate(0.5 - static_cast<double>(g)), Truncate(0.5 - static_cast<double>(g)),
                     Truncate(static_cast<double>(w + g) + 0.5), Truncate(static_cast<double>(h + g) + 0.5)};
    figures.frame = std::make_unique<CPath>();
    POINT origin{0, 0};
    const double round = roundOrigin ? 0.5 : 0.0;
    if (record.wmBorder == kWatermarkBorderSquare) {
        figures.frame->AddRectangle(outer);
        // Reversing the outer outline before adding the inner one makes them run in opposite
        // directions, so that a winding fill leaves the inside open.
        figures.frame->Reverse();
        figures.frame->AddRectangle(inner);
        origin = {Truncate(static_cast<double>(static_cast<float>(text.cx) * kSquareMarginFraction * 0.5f + f) + round),
                  Truncate(static_cast<double>(static_cast<float>(text.cy) * kSquareMarginFraction * 0.5f + f) + round)};
    } else if (record.wmBorder == kWatermarkBorderCircle) {
        figures.frame->AddEllipse(outer);
        figures.frame->Reverse();
        figures.frame->AddEllipse(inner);
        origin = {Truncate(static_cast<double>(static_cast<float>((box.cx - text.cx) / 2) + g) + 0.5),
                  Truncate(static_cast<double>(static_cast<float>((box.cy - text.cy) / 2) + g) + 0.5)};
    }
    figures.text = std::make_unique<CPath>();
    figures.text->AddText(TextOf(record.wmText, kWatermarkTextCapacity), *figures.font, origin);
}

bool CWatermarkPainter::DrawFramedText(SIZE box)
{
    Figures figures;
    BuildFigures(box, true, figures);
    bool drawn = true;
    // The call comes before "&& drawn", so the text is still filled when the frame failed; the
    // result reports either failure.
    if (!figures.frame->Points().empty()) drawn = graphics_->FillPath(*figures.brush, *figures.frame) && drawn;
    if (!figures.text->Points().empty()) drawn = graphics_->FillPath(*figures.brush, *figures.text) && drawn;
    return drawn;
}

bool CWatermarkPainter::DrawTextWatermark()
{
    try {
        // Nothing to draw counts as success.
        if (record.wmText[0] == 0) return true;
        const SIZE framed = GetFramedExtent(GetTextExtent(), GetFrameWidth());
        if (record.wmRepeatOnWholePage) return DrawRepeatedText(framed);
        const SIZE box = record.wmBorder == kWatermarkBorderCircle ? framed : GetRotatedBox(framed);
        float x = 0, y = 0;
        // The anchor needs the rotated size to stay inside the insets, while SetPlacement below
        // centres the unrotated box, since it does the turning itself.
        GetAnchor(box, x, y);
        SetPlacement(-(framed.cx / 2), -(framed.cy / 2), x, y, record.wmAngle);
        return DrawFramedText(framed);
    } catch (const MiniGdiNotStarted&) {
        return false;
    }
}

// Fills tiles_ with left top corners, column by column, measured from 0 with y down. The returned
// reference is to the member, so the next call changes it.
const std::vector<POINT>& CWatermarkPainter::BuildTileGrid(int stepX, int stepY)
{
    tiles_.clear();
    // A step of at least 1 keeps the divisions valid and lets the loops below end.
    std::int64_t sx = std::max(stepX, 1), sy = std::max(stepY, 1);
    // A tile far smaller than the page asks for more copies than anyone can
    // tell apart (a one-pixel picture at print resolution, nearly a million
    // per page): the steps widen, keeping their ratio, until the page holds
    // at most kMaxTiles of them.
    const std::int64_t width = std::max(pageWidth_, 1), height = std::max(pageHeight_, 1);
    // Nor is a step shorter than one of the device's pixels: the page never
    // holds more tiles than it has device pixels.
    const std::int32_t* device = graphics_ != nullptr ? graphics_->Resolution() : nullptr;
    if (device != nullptr && device[0] > 0 && device[1] > 0) {
        // Rounded up to whole layout units: 600 dpi on a 300 dpi device gives a step of at least
        // 2.
        sx = std::max<std::int64_t>(sx, (screen_->dpiX + device[0] - 1) / device[0]);
        sy = std::max<std::int64_t>(sy, (screen_->dpiY + device[1] - 1) / device[1]);
    }
    const auto count = [&] { return ((width + sx - 1) / sx) * ((height + sy - 1) / sy); };
    while (count() > static_cast<std::int64_t>(kMaxTiles)) {
        // A quarter, rounded up, so even a step of 1 grows and the loop ends: 1 becomes 2, 8
        // becomes 10.
        sx += (sx + 3) / 4;
        sy += (sy + 3) / 4;
    }
    tiles_.reserve(static_cast<std::size_t>(count()));
    for (std::int64_t tx = 0; tx < pageWidth_; tx += sx)
        for (std::int64_t ty = 0; ty < pageHeight_; ty += sy) tiles_.push_back({static_cast<LONG>(tx), static_cast<LONG>(ty)});
    return tiles_;
}

bool CWatermarkPainter::DrawRepeatedText(SIZE framed)
{
    // Tiles are spaced by the rotated size so that turned copies do not run into each other.
    const SIZE step = record.wmBorder == kWatermarkBorderCircle ? framed : GetRotatedBox(framed);
    BuildTileGrid(step.cx, step.cy);
    Figures figures;
    BuildFigures(framed, false, figures);
    const int wa = (area_.right - area_.left) / 2;
    const int ha = (area_.bottom - area_.top) / 2;
    const int m = Truncate(static_cast<double>(0.5f * GetFrameWidth()) + 0.5);
    // Every tile is the same figures moved: the printer is given them once,
    // with each tile's placement.
    std::vector<XFORM> placements;
    placements.reserve(tiles_.size());
    for (const POINT& tile : tiles_) {
        // The tile's corner becomes a centre relative to the page's centre, with y turned up. m
        // leaves room for the outer half of the frame line. Insets and the record's offsets play
        // no part here.
        const int x = m - wa + tile.x + step.cx / 2;
        const int y = ha - tile.y - m - step.cy / 2;
        SetPlacement(-(framed.cx / 2), -(framed.cy / 2), static_cast<float>(x), static_cast<float>(y), record.wmAngle);
        // SetPlacement serves only to compute the matrix here; each one is copied before the next
        // tile overwrites it.
        placements.push_back(graphics_->world);
    }
    return graphics_->FillCopies(*figures.brush, {figures.frame.get(), figures.text.get()}, placements);
}

// Print size from the picture's own resolution: 300 pixels at 11811 per metre, about 300 dpi, give
// 600 units at 600 dpi and 100 percent.
SIZE CWatermarkPainter::GetBitmapSize(const CBitmap& bitmap, int percent) const
{
    constexpr double kMetreToInch = 0.03937007859349251 * 1000;
    const double w = static_cast<double>(bitmap.width) / bitmap.pixelsPerMetreX * kMetreToInch * screen_->dpiX *
                         percent / 100 + 0.5;
    const double h = static_cast<double>(bitmap.height) / bitmap.pixelsPerMetreY * kMetreToInch * screen_->dpiY *
                         percent / 100 + 0.5;
    return {Truncate(w), Truncate(h)};
}

SIZE CWatermarkPainter::RepeatedBitmapPixels(SIZE picture, SIZE tile, SIZE page)
{
    // Every copy refers to one definition of the picture, so what bounds
    // the work is the picture itself: no side keeps more pixels than its
    // tile, or the page, has device pixels on that side.
    const auto side = [](LONG pixels, LONG tileSide, LONG pageSide) {
        // Takes the smallest of the three but at least 1, so a picture is never enlarged: 2000
        // pixels on a tile of 500 and a page of 4000 keep 500.
        return std::max<LONG>(1, std::min({pixels, std::max<LONG>(tileSide, 1), std::max<LONG>(pageSide, 1)}));
    };
    return {side(picture.cx, tile.cx, page.cx), side(picture.cy, tile.cy, page.cy)};
}

bool CWatermarkPainter::DrawRepeatedBitmap(CBitmap& bitmap, SIZE size)
{
    BuildTileGrid(size.cx, size.cy);
    const auto device = [this](LONG reference, int axis) {
        const std::int64_t dpi = axis == 0 ? screen_->dpiX : screen_->dpiY;
        if (dpi <= 0) return reference;
        // Multiplied in 64 bits before dividing, so large sizes do not overflow; the clamp keeps
        // at least one pixel.
        const std::int64_t pixels = static_cast<std::int64_t>(reference) * graphics_->Resolution()[axis] / dpi;
        return static_cast<LONG>(std::clamp<std::int64_t>(pixels, 1, std::numeric_limits<LONG>::max()));
    };
    const SIZE kept = RepeatedBitmapPixels({bitmap.width, bitmap.height}, {device(size.cx, 0), device(size.cy, 1)},
                                           {device(pageWidth_, 0), device(pageHeight_, 1)});
    // Changes the caller's bitmap. The printed size stays the same, as the target rectangle below
    // still comes from size.
    bitmap.Shrink(kept.cx, kept.cy);
    const int wa = (area_.right - area_.left) / 2;
    const int ha = (area_.bottom - area_.top) / 2;
    bool drawn = true;
    for (const POINT& tile : tiles_) {
        const int x = (size.cx / 2 - wa) + tile.x;
        const int y = (ha - tile.y) - size.cy / 2;
        SetPlacement(-(size.cx / 2), -(size.cy / 2), static_cast<float>(x), static_cast<float>(y), 0);
        // A failed tile does not stop the others, but makes the result false.
        drawn = graphics_->DrawImage(bitmap, {0, 0, size.cx, size.cy}) && drawn;
    }
    return drawn;
}

bool CWatermarkPainter::DrawBitmapWatermark()
{
    try {
        if (record.wmBitmap[0] == 0) return true;
        CBitmap bitmap(TextOf(record.wmBitmap, kWatermarkBitmapCapacity));
        // Tested before the scale, so an unusable picture is reported even when the scale is 0.
        if (!bitmap.Load() || !bitmap.valid) {
            ReportUnprintedPicture(bitmap.fileName);
            return false;
        }
        // Density before grey, the same order as in GetColor.
        bitmap.ApplyDensity(static_cast<std::uint16_t>(record.wmDensity));
        if (!colour) bitmap.ToGrey();
        if (record.wmScale == 0) return false;
        const SIZE size = GetBitmapSize(bitmap, record.wmScale);
        if (record.wmRepeatOnWholePage) return DrawRepeatedBitmap(bitmap, size);
        float x = 0, y = 0;
        GetAnchor(size, x, y);
        SetPlacement(-(size.cx / 2), -(size.cy / 2), x, y, 0);
        return graphics_->DrawImage(bitmap, {0, 0, size.cx, size.cy});
    } catch (const MiniGdiNotStarted&) {
        return false;
    }
}

// The box that GetAnchor expects, without the frame line's outer half. For a bitmap the file is
// loaded just to learn its size, and false means it could not be loaded.
bool CWatermarkPainter::WatermarkBox(SIZE& box) const
{
    if (IsText()) {
        box = TextBox();
        return true;
    }
    CBitmap bitmap(TextOf(record.wmBitmap, kWatermarkBitmapCapacity));
    if (!bitmap.Load()) return false;
    box = GetBitmapSize(bitmap, record.wmScale);
    return true;
}

// Any failure after the null check leaves an empty rectangle in out.
bool CWatermarkPainter::GetExtentRect(RECT* out)
{
    if (out == nullptr) return false;
    *out = {0, 0, 0, 0};
    try {
        SIZE box{0, 0};
        if (!WatermarkBox(box)) return false;
        *out = {0, 0, box.cx, box.cy};
        return true;
    } catch (const MiniGdiNotStarted&) {
        return false;
    }
}

bool CWatermarkPainter::GetBoundsOnPage(RECT* out)
{
    // Only a single watermark with an offset has bounds here; in the refused cases out is not
    // touched.
    if (out == nullptr || (record.wmHorizontal == 0 && record.wmVertical == 0) || record.wmRepeatOnWholePage)
        return false;
    try {
        SIZE box{0, 0};
        if (!WatermarkBox(box)) return false;
        float x = 0, y = 0;
        GetAnchor(box, x, y);
        const float cx = static_cast<float>(pageWidth_ / 2) + x - static_cast<float>(box.cx / 2);
        // y is subtracted because the anchor points up and the page's coordinates down.
        const float cy = static_cast<float>(pageHeight_ / 2) - y - static_cast<float>(box.cy / 2);
        // Half the frame line, added on every side: a box of 500 centred on a page of 6000 with a
        // line of 36 spans 2732 to 3268. The result stays in layout units.
        const float k = static_cast<float>(Truncate(static_cast<double>(0.5f * GetFrameWidth()) + 0.5));
        *out = {Truncate(cx - k), Truncate(cy - k), Truncate(static_cast<float>(box.cx) + cx + k),
                Truncate(static_cast<float>(box.cy) + cy + k)};
        return true;
    } catch (const MiniGdiNotStarted&) {
        return false;
    }
}

// Like DrawFramedText, but the frame is one outline stroked with a pen instead of a filled ring.
bool CWatermarkPainter::DrawOutlinedText(SIZE box)
{
    const LOGFONTW scaled = GetScaledFont();
    CFont font(scaled);
    const COLORREF c = GetColor();
    std::unique_ptr<CBrush> brush;
    if (hatch)
        brush = std::make_unique<CHatchBrush>(1, c);
    else
        brush = std::make_unique<CSolidBrush>(c);
    const float f = GetFrameWidth();
    CPen pen;
    BrushInfo info;
    brush->GetBrushInfo(info);
    // The pen takes its look from the brush, so frame and text match when hatched.
    pen.kind = info.kind;
    pen.colour = info.colour;
    pen.hatch = info.hatch;
    // The pen width is in device pixels, unlike the paths: a line of 36 at 600 dpi becomes 72 on a
    // 1200 dpi device.
    pen.width = Truncate(static_cast<double>(static_cast<float>(graphics_->Resolution()[1]) * f /
                                             static_cast<float>(screen_->dpiY)) + 0.5);
    const SIZE text = GetTextExtent();
    POINT origin{0, 0};
    bool drawn = true;
    if (record.wmBorder == kWatermarkBorderSquare || record.wmBorder == kWatermarkBorderCircle) {
        CPath frame;
        if (record.wmBorder == kWatermarkBorderSquare) {
            frame.AddRectangle({0, 0, box.cx, box.cy});
            origin = {Truncate(static_cast<double>(static_cast<float>(text.cx) * kSquareMarginFraction * 0.5f + f) + 0.5),
                      Truncate(static_cast<double>(static_cast<float>(text.cy) * kSquareMarginFraction * 0.5f + f) + 0.5)};
        } else {
            frame.AddEllipse({0, 0, box.cx, box.cy});
            origin = {Truncate(static_cast<double>(static_cast<float>((box.cx - text.cx) / 2) + 0.5f * f) + 0.5),
                      Truncate(static_cast<double>(static_cast<float>((box.cy - text.cy) / 2) + 0.5f * f) + 0.5)};
        }
        if (!frame.Points().empty()) drawn = graphics_->DrawPath(pen, frame) && drawn;
    }
    CPath path;
    path.AddText(TextOf(record.wmText, kWatermarkTextCapacity), font, origin);
    if (!path.Points().empty()) drawn = graphics_->FillPath(*brush, path) && drawn;
    return drawn;
}

// Draws the watermark at the page's centre whatever its position, and only when scale is not 1.
// Drawing results are not passed on: true means that the sample was attempted or there was nothing
// to draw.
bool CWatermarkPainter::DrawDragSample()
{
    if (scale == 1.0f) return false;
    try {
        // GetFrameWidth includes scale; dividing it out gives the shadow the unscaled line width
        // as its offset.
        const float k = GetFrameWidth() / scale;
        if (!IsText()) {
            if (record.wmBitmap[0] == 0) return true;
            CBitmap bitmap(TextOf(record.wmBitmap, kWatermarkBitmapCapacity));
            if (!bitmap.Load()) return false;
            bitmap.ApplyDensity(static_cast<std::uint16_t>(record.wmDensity));
            if (!colour) bitmap.ToGrey();
            const SIZE size = GetBitmapSize(bitmap, record.wmScale);
            SetPlacement(-(size.cx / 2), -(size.cy / 2), 0, 0, 0);
            graphics_->DrawImage(bitmap, {0, 0, size.cx, size.cy});
            return true;
        }
        if (record.wmText[0] == 0) return true;
        const SIZE framed = GetFramedExtent(GetTextExtent(), GetFrameWidth());
        // y points up here, so (k, -k) moves the shadow right and down. It is drawn first so that
        // the sample covers it.
        SetPlacement(-(framed.cx / 2), -(framed.cy / 2), k, -k, record.wmAngle);
        record.wmColor = kShadowColour;
        DrawOutlinedText(framed);
        SetPlacement(-(framed.cx / 2), -(framed.cy / 2), 0, 0, record.wmAngle);
        // The record keeps this colour after the call, so a caller that draws again with this
        // painter must set wmColor first.
        record.wmColor = kSampleColour;
        DrawOutlinedText(framed);
        return true;
    } catch (const MiniGdiNotStarted&) {
        return false;
    }
}

}  // namespace Kvpf
