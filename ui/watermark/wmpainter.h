// The watermark painter: one watermark record turned into mini-GDI drawing
// (watermark/minigdi/minigdi.h). Text and time stamps become filled outline
// paths (the text and an optional square or circle frame), bitmaps become
// images; the watermark sits at one of nine anchors of a page area with
// offsets, is rotated, scaled, may repeat over the page, is lightened by its
// density and turned grey when the output has no colour. The same painter
// draws the preview on the screen and the printed watermark.
//
// Units: pixels at the screen resolution (GDIInfo); the last step of every
// placement scales them to the drawing context's device resolution.
// Operations answer bool; mini-GDI objects are made only inside them, while
// the CGraphics is alive.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "watermark/minigdi/minigdi.h"
#include "watermark/watermarkrecord.h"

namespace Kvpf {

class CBitmap;

class CWatermarkPainter {
public:
    // The most tiles a repeated watermark is drawn in on one page.
    static constexpr std::size_t kMaxTiles = 4096;

    CWatermarkPainter(CGraphics* graphics, HDC measuringDc, std::int32_t pageWidth, std::int32_t pageHeight,
                      const RECT& area, const RECT& insets);
    virtual ~CWatermarkPainter() = default;
    CWatermarkPainter(const CWatermarkPainter&) = delete;
    CWatermarkPainter& operator=(const CWatermarkPainter&) = delete;

    bool DrawTextWatermark();
    bool DrawBitmapWatermark();
    bool GetExtentRect(RECT* out);
    bool GetBoundsOnPage(RECT* out);
    bool DrawDragSample();

    // The steps below are the painter's own; they are public so that the
    // preview and the tests can use them.
    COLORREF GetColor() const;
    LOGFONTW GetScaledFont() const;
    SIZE GetTextExtent() const;
    float GetFrameWidth() const;
    SIZE GetFramedExtent(SIZE text, float frame) const;
    SIZE GetRotatedBox(SIZE box) const;
    void GetAnchor(SIZE box, float& x, float& y) const;
    void SetPlacement(int ox, int oy, float x, float y, float angle);
    // Tile origins, column by column; steps below 1 (or below one device
    // pixel) are taken as that, and steps too small for the page widen until
    // it holds at most kMaxTiles.
    const std::vector<POINT>& BuildTileGrid(int stepX, int stepY);
    SIZE GetBitmapSize(const CBitmap& bitmap, int percent) const;
    // The pixels a repeated picture keeps: each side at most its tile's and
    // the page's device pixels on that side, at least 1.
    static SIZE RepeatedBitmapPixels(SIZE picture, SIZE tile, SIZE page);

    WatermarkRecord record{};
    bool colour = true;
    bool hatch = false;
    float scale = 1.0f;
    float fontScale = 1.0f;

private:
    struct Figures;
    void BuildFigures(SIZE box, bool roundOrigin, Figures& figures);
    bool DrawFramedText(SIZE box);
    bool DrawRepeatedText(SIZE box);
    bool DrawRepeatedBitmap(CBitmap& bitmap, SIZE size);
    bool DrawOutlinedText(SIZE box);
    bool IsText() const { return record.wmType == kWatermarkText || record.wmType == kWatermarkTimeStamp; }
    SIZE TextBox() const;
    // The box of the text (framed, rotated unless in a circle) or of the
    // picture at its scale; false when the picture does not load.
    bool WatermarkBox(SIZE& box) const;

    CGraphics* graphics_;
    HDC measuringDc_;
    std::int32_t pageWidth_;
    std::int32_t pageHeight_;
    RECT area_;
    RECT insets_;
    std::unique_ptr<GDIInfo> screen_;
    std::vector<POINT> tiles_;
};

}  // namespace Kvpf
