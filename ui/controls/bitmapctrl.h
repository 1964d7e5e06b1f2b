// The picture controls: a static dialog item showing the picture of a
// feature's current option (or of the feature), or, for a feature marked
// "*ImageMixed:" "True", several option pictures composed at their
// "*XOffset:"/"*YOffset:" into one image. Magenta pixels (255, 0, 255) are
// transparent and show what the control showed before its first picture.
// Pictures are drawn for 96 dots per inch and scaled to the screen's
// LOGPIXELSX/LOGPIXELSY; the control grows to a single picture's scaled
// size and never shrinks back. The clickable variants show the hand cursor;
// one selects the next selectable option, one runs the feature's
// "*Action:" dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/ctrlbase.h"
#include "win/gdi.h"
#include "win/window.h"

namespace Kvpf {

// One picture of a composition, in the order added.
struct BitmapLayer {
    int id = 0;
    int x = 0;
    int y = 0;
    int flag = 1;
};

// A picture loaded for one composition: the image with its magenta pixels
// made white, and the colour mask (black where the picture is transparent,
// white elsewhere).
struct LoadedBitmapLayer {
    HDC imageDc = nullptr;
    HBITMAP image = nullptr;
    HGDIOBJ oldImage = nullptr;
    HDC maskDc = nullptr;
    HBITMAP mask = nullptr;
    HGDIOBJ oldMask = nullptr;
    int width = 0;
    int height = 0;
};

// Selects the picture into a memory surface and builds its colour mask:
// magenta pixels become white in the picture and black in the mask, so that
// the mask painted with SRCPAINT and the picture with SRCAND leave the
// background showing through them. Owns the picture from the call on; false
// (nothing held) when a surface cannot be made.
bool BuildMaskedLayer(HBITMAP image, LoadedBitmapLayer& layer);
// Frees the surfaces, the picture and the mask.
void FreeMaskedLayer(LoadedBitmapLayer& layer);
// Draws a layer built above at (x, y) of the target: the mask with SRCPAINT,
// then the picture with SRCAND.
void DrawMaskedLayer(HDC target, int x, int y, const LoadedBitmapLayer& layer);

// The grey a job in black and white prints a colour in: the job's weights
// 0.3, 0.59 and 0.11, rounded.
std::uint8_t PrintedGrey(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Turns the colours of ink of the picture into their printed greys; the
// transparent magenta and the greys (a colour whose parts lie within 24 of
// each other: paper edges, staples' steel) stay. False when the picture's
// pixels cannot be read or written.
bool GreyInk(HBITMAP bitmap);

// The entries of a 256-colour picture's colour table that hold the print's
// ink, first to last: as the adjustment sample's areas, 2 to 127. The other
// entries (the magenta, the paper and the colour a person chose for it,
// the marks about the sheet such as the arrows of a shift) are no ink.
inline constexpr int kFirstInkEntry = 2;
inline constexpr int kLastInkEntry = 127;

// Where a picture of width x height is drawn to fill a client area of
// clientWidth x clientHeight: as large as the area holds with its aspect
// kept (rounded to the nearest pixel), centred; empty when either size is
// not positive.
RECT FittedPictureRect(int width, int height, int clientWidth, int clientHeight);

class CBitmapCtrl : public CCtrlBase {
public:
    using LayerList = std::vector<std::unique_ptr<BitmapLayer>>;

    CBitmapCtrl(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind);
    ~CBitmapCtrl() override;

    int EndUpdate() override;
    int Refresh() override;

    virtual void MoveCtrl(const RECT& rect);
    virtual LRESULT OnMessage(CMsgInfo& msg);
    virtual void PaintPicture();
    // The control's rectangle in dialog client coordinates, grown to the
    // last single picture drawn.
    virtual RECT GetCtrlRect();
    virtual void Redraw();
    virtual bool NeedsRedraw(bool stateChanged, bool valueChanged) { return stateChanged || valueChanged; }
    virtual bool LoadLayer(HMODULE module, int id, LoadedBitmapLayer& layer);
    virtual void FreeLayer(LoadedBitmapLayer& layer);
    virtual bool SubclassWindow();
    // The saved window procedure, or E_FAIL without one.
    virtual LRESULT WindowProc(CMsgInfo& msg);
    virtual bool OnPaint(const LayerList& layers);
    virtual void AddLayer(int id, int x, int y);
    virtual bool ComposeLayers(HDC dc, const LayerList& layers);
    // The picture, its ink in grey while DrawsInGrey: a picture that keeps
    // its ink apart (InkInPalette) greys those entries of its colour table
    // alone, any other its every colour (GreyInk).
    virtual HBITMAP LoadBitmapHandle(HMODULE module, int id);
    // Whether the picture shows a print that comes out in black and white
    // now: its ink is drawn in grey, and a change redraws it. No picture
    // does by itself.
    virtual bool DrawsInGrey() { return false; }
    // Whether the control's pictures are 256-colour pictures that hold their
    // ink in the entries kFirstInkEntry to kLastInkEntry and show other
    // colours beside it (coloured paper, arrows).
    virtual bool InkInPalette() { return false; }
    virtual void BeforeRefresh() {}
    // The second "*Bitmap:" value of the current option (of the feature
    // when it has no options) as a whole number; 0 unless exactly two.
    virtual int GetPictureID();
    virtual void LoadOffsetBitmaps();
    // Fills the work surface from the background cache taken at width x
    // height (a zero size paints nothing and succeeds).
    virtual bool PrepareBackground(HDC dc, int width, int height);
    // The module holding the picture: the "*Bitmap:" library first, then
    // the layout picture library.
    virtual HMODULE GetPictureModule(int id);
    virtual void ClearLayers() { layers_.clear(); }
    virtual bool IsImageMixed();
    virtual SIZE GetPictureSize() { return lastSize_; }
    virtual int ScaleX(int value);
    virtual int ScaleY(int value);
    // A picture's size in pixels (loaded, measured, released).
    virtual SIZE GetBitmapSize(int id);
    virtual bool DrawScaled(HDC target, HDC source, int width, int height, bool mixed);

    const LayerList& Layers() const { return layers_; }

protected:
    // The work surface's size for a composition (0 x 0: nothing to draw).
    SIZE CompositionSize(const LayerList& layers, bool mixed);
    // A whole number from a description value; 0 when it is none.
    static int WholeNumber(const std::string& text);

    LayerList layers_;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    HDC cacheDc_ = nullptr;
    HBITMAP cacheBitmap_ = nullptr;
    HGDIOBJ oldCacheBitmap_ = nullptr;
    SIZE cacheSize_{0, 0};
    SIZE lastSize_{0, 0};
    WNDPROC savedProc_ = nullptr;
    bool composingMixed_ = false;
    // DrawsInGrey when the picture was last refreshed.
    bool drawnGrey_ = false;

private:
    RECT GetCtrlRectUngrown();
    // The brush the dialog colours static items with (WM_CTLCOLORSTATIC).
    HBRUSH BackgroundBrush(HDC dc);
    bool TakeBackground(HDC windowDc, int width, int height);
    void DropBackground();
};

// A picture the user can click: the hand cursor while it is enabled and
// visible; a click runs OnClickAction. Double clicks come as two clicks.
class CClickBitmap : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;

    int EndUpdate() override;
    LRESULT OnMessage(CMsgInfo& msg) override;
    virtual LRESULT OnSetCursor(CMsgInfo& msg);
    // Does nothing; true.
    virtual bool OnClickAction(CMsgInfo& msg);
};

// A click selects the next selectable option after the current one.
class CSelectOptionBitmap : public CClickBitmap {
public:
    using CClickBitmap::CClickBitmap;

    void Redraw() override;
    bool NeedsRedraw(bool stateChanged, bool valueChanged) override;
    bool OnClickAction(CMsgInfo& msg) override;

protected:
    bool clicked_ = false;
};

// A click opens the dialog of the feature's "*Action:" OpenDialog.
class CActionBitmap : public CClickBitmap {
public:
    using CClickBitmap::CClickBitmap;

    bool OnClickAction(CMsgInfo& msg) override;
    // A picture that starts an action takes no value a sheet could drop.
    bool IsKeptBySheet() override { return true; }
};

}  // namespace Kvpf
