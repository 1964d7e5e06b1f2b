// The watermark preview: a picture control that shows the current
// watermark on a miniature of the preview paper ("wmPreviewPaperSize" in
// "wmPreviewOrientation"), with a drop shadow, the printable area and the
// user's print margins. The watermark is drawn by the painter at full page
// size in screen pixels on an off-screen page and reduced into the control
// (HALFTONE), so the preview has the print's geometry.
//
// Two layout entries make it: "BMP_T014_wmPreviewBitmap" on the watermark
// tab shows only; any other (the edit dialog's "BMP_D026_wmPreviewBitmap")
// also draws the offset guides and lets the user drag a single watermark,
// writing whole millimetres to "wmHorizontal" and "wmVertical" and showing
// them in dialog items 41038 and 41040.
//
// Error style: bool; a page that cannot be prepared paints nothing and the
// previous picture stays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/bitmapctrl.h"

namespace Kvpf {

class CWatermarkPainter;
class GDIInfo;

// A memory context with its own bitmap selected; freed with the object.
class CPreviewSurface {
public:
    CPreviewSurface() = default;
    ~CPreviewSurface() { Free(); }
    CPreviewSurface(const CPreviewSurface&) = delete;
    CPreviewSurface& operator=(const CPreviewSurface&) = delete;

    // A context compatible with `like` and a bitmap of w x h; false (nothing
    // held) when either cannot be made.
    bool Make(HDC like, int w, int h);
    void Free();
    HDC dc() const { return dc_; }
    bool ready() const { return dc_ != nullptr; }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

class CBitmapCtrl_WatermarkPreview : public CBitmapCtrl {
public:
    CBitmapCtrl_WatermarkPreview(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                 int textKind);
    ~CBitmapCtrl_WatermarkPreview() override;

    int EndUpdate() override;
    int Refresh() override;
    // The preview has no feature of its own: it shows while its layout
    // entry is there.
    bool IsFeatureAvailable() override { return true; }
    // WM_PAINT to OnPaintMessage, the mouse to the dragging, the rest to the
    // control's own window procedure.
    LRESULT OnMessage(CMsgInfo& msg) override;
    virtual LRESULT OnPaintMessage(CMsgInfo& msg);

    virtual bool PreparePage();
    // The print margins in page pixels from the imageable edges.
    virtual bool GetMargins(RECT& margins);
    // Micrometres from the page's top-left corner.
    virtual bool GetImageableArea(const std::string& paper, RECT& area);
    virtual bool GetPrintableOrigin(const std::string& paper, POINT& origin);
    virtual bool GetCustomOrigin(const char* attribute, LONG& value);
    // "(x,y)" to its two integers; false when the text has not that form.
    static bool ParseOriginPair(const std::string& text, POINT& pair);
    virtual void DrawMarginsAndGuides(CWatermarkPainter& painter);
    virtual void DrawFrame();
    virtual void ComposePreview();
    virtual void FreePageResources();

    // Dragging (dialog preview only).
    virtual void BuildDragImage();
    virtual bool CursorToPage(POINT& point, bool strict);
    virtual void DragMove(bool strict);

    bool IsDialogPreview();
    // The page picture in the control: x, y, width, height.
    RECT PagePicture() const { return {pictureX_, pictureY_, pictureW_, pictureH_}; }
    const RECT& PageRect() const { return page_; }
    const RECT& ImageableRect() const { return imageable_; }
    const RECT& MarginRect() const { return margins_; }
    float Reduction() const { return reduction_; }
    bool IsDragging() const { return dragging_; }

private:
    // The preview's own drawing: the painter over the page, then the guides.
    void PaintWatermark();
    std::string ReadSetting(const char* feature);
    bool ReadPaperDimension(const std::string& paper, LONG& width, LONG& length);

    CPreviewSurface client_;
    CPreviewSurface background_;
    bool backgroundTaken_ = false;
    bool dragging_ = false;
    CPreviewSurface page_dc_;
    CPreviewSurface shadow_;
    CPreviewSurface face_;
    CPreviewSurface canvas_;
    std::int32_t pictureX_ = 0;
    std::int32_t pictureY_ = 0;
    std::int32_t pictureW_ = 0;
    std::int32_t pictureH_ = 0;
    RECT page_{0, 0, 0, 0};
    RECT imageable_{0, 0, 0, 0};
    HBRUSH white_ = nullptr;
    HBRUSH shadowBrush_ = nullptr;
    std::string lastPaper_;
    std::string lastOrientation_;
    bool rebuild_ = true;
    std::unique_ptr<GDIInfo> screen_;
    std::int32_t reducedImageableLeft_ = 0;
    std::int32_t reducedImageableTop_ = 0;
    RECT reducedMargins_{0, 0, 0, 0};
    RECT margins_{0, 0, 0, 0};
    RECT extent_{0, 0, 0, 0};
    bool outside_ = false;
    float reduction_ = 1.0f;
};

}  // namespace Kvpf
