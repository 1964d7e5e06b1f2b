// The mini-GDI: a small drawing layer over the graphics calls. Its users
// record figures as paths (text outlines, ellipses, rectangles), pick pens
// and brushes, load bitmaps (mgbitmap.h), and hand them to a drawing context,
// CGraphics, whose back-end (xdriver.h) the device-context wrapper chooses:
// GDI on a screen or memory context (CPaintDC), PostScript or PCL XL text in
// an output sink on a printer (CPrintDC). The same painting code so gives the
// preview and the printer's page text.
//
// Errors: drawing calls answer bool. Creating a GDI object while no drawing
// context is alive on this thread throws MiniGdiNotStarted; users create
// objects only inside a drawing and catch it where their entry point is.
//
// The start token is per thread: the preview on the dialog thread and a
// print on an application thread each have their own, so they never share a
// device context. On one thread only one CGraphics may be alive at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "win/devmode.h"
#include "win/gdi.h"
#include "win/types.h"

namespace Kvpf {

class IDeviceModelMgr;
class CXSpooler;
class IXDriver;
class CDC;

// A point of a recorded path; type is a GDI point type (6 move-to, 2
// line-to, 4 Bezier-to), plus 1 to close the figure after it.
struct PathPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    BYTE type = 0;
    bool operator==(const PathPoint&) const = default;
};

struct BrushInfo {
    std::int32_t kind = 0;    // 0 solid, 1 hatched
    COLORREF colour = 0;      // 0x00BBGGRR
    std::int32_t hatch = -1;  // -1 for solid brushes
};

struct PenInfo {
    std::int32_t style = 0;  // always solid
    std::int32_t width = 0;  // device units
};

// A packed 24-bit DIB: its header and its pixel rows.
struct DibRef {
    const BITMAPINFO* info = nullptr;
    const BYTE* rows = nullptr;
};

struct DriverContext {
    IDeviceModelMgr* model = nullptr;
    const DEVMODEW* devmode = nullptr;  // null for screen contexts
    HDC hdc = nullptr;
};

class MiniGdiNotStarted : public std::runtime_error {
public:
    MiniGdiNotStarted() : std::runtime_error("Mini-GDI module is not started!") {}
};

// Whether a drawing context is alive on this thread, and its device context.
class CGSToken {
public:
    static CGSToken& Instance();
    virtual ~CGSToken() = default;

    int notStarted = 1;
    CDC* current = nullptr;
};

class CGDIObject {
public:
    CGDIObject();  // throws MiniGdiNotStarted outside a drawing
    virtual ~CGDIObject() = default;
    CGDIObject(const CGDIObject&) = delete;
    CGDIObject& operator=(const CGDIObject&) = delete;
};

class CFont : public CGDIObject {
public:
    explicit CFont(const LOGFONTW& font);
    LOGFONTW logFont{};
};

class CPath : public CGDIObject {
public:
    CPath();
    ~CPath() override = default;

    bool AddText(const std::u16string& text, const CFont& font, POINT origin);
    bool AddEllipse(const RECT& rect);
    bool AddRectangle(const RECT& rect);
    // Appends the device context's closed path; false when it has none.
    bool ReadPath();
    void GetPoints(std::vector<PathPoint>& points) const { points = points_; }
    // The points from last to first: the first becomes a move-to, the last
    // takes the type of the point before it (a figure drawn the other way).
    void Reverse();

    const std::vector<PathPoint>& Points() const { return points_; }

private:
    template <class Draw>
    bool Record(Draw&& draw);

    std::vector<PathPoint> points_;
    HDC hdc_ = nullptr;
};

class CPen : public CGDIObject {
public:
    std::int32_t kind = 0;
    std::int32_t width = 1;
    COLORREF colour = 0;
    std::int32_t hatch = -1;
};

class CBrush : public CGDIObject {
public:
    virtual int GetKind() const { return -1; }
    virtual bool GetBrushInfo(BrushInfo& info) const = 0;
};

class CSolidBrush : public CBrush {
public:
    explicit CSolidBrush(COLORREF c) : colour(c) {}
    int GetKind() const override { return 0; }
    bool GetBrushInfo(BrushInfo& info) const override;
    COLORREF colour;
};

class CHatchBrush : public CBrush {
public:
    CHatchBrush(std::int32_t h, COLORREF c) : colour(c), hatch(h) {}
    int GetKind() const override { return 1; }
    bool GetBrushInfo(BrushInfo& info) const override;
    COLORREF colour;
    std::int32_t hatch;
};

class CDC {
public:
    virtual ~CDC() = default;
    // The back-end for this context, owned by the caller; null when none.
    virtual IXDriver* CreateDriver() { return nullptr; }

    HDC hdc = nullptr;
    bool isPrinter = false;
    IDeviceModelMgr* model = nullptr;
    const DEVMODEW* devmode = nullptr;
    CXSpooler* output = nullptr;  // printers: set before a CGraphics is built
};

// A printer: PostScript when "PDLKind" is "PS", PCL XL for any other kind.
class CPrintDC : public CDC {
public:
    CPrintDC(HDC dc, IDeviceModelMgr* manager, const DEVMODEW* dm);
    IXDriver* CreateDriver() override;
};

// A screen or memory context drawn on with GDI.
class CPaintDC : public CDC {
public:
    CPaintDC(HDC dc, IDeviceModelMgr* manager);
    IXDriver* CreateDriver() override;
};

// The screen's resolution (96 dpi when no screen context can be had).
class GDIInfo {
public:
    GDIInfo();
    virtual ~GDIInfo() = default;
    std::int32_t dpiX = 96;
    std::int32_t dpiY = 96;
};

class CBitmap;

// Whether the job's devmode asks for black and white, by the plug-in's
// "ColorMode" "Mono" or by the core driver's colour mode "OutputColor" "Gray"
// (which makes the job's own colours grey): then everything the plug-in draws
// on the page is grey too. Both are read from the devmode the job prints
// with; the model's current options answer for the core's features from the
// core driver's own settings, which are not the job's.
bool PrintsInGrey(IDeviceModelMgr* model, const DEVMODEW* devmode);
// The colour's grey (the job's weights 0.3, 0.59 and 0.11), in all three parts.
COLORREF GreyOf(COLORREF colour);

class CGraphics {
public:
    explicit CGraphics(CDC& dc);
    virtual ~CGraphics();
    CGraphics(const CGraphics&) = delete;
    CGraphics& operator=(const CGraphics&) = delete;

    bool DrawPath(const CPen& pen, const CPath& path);
    bool FillPath(const CBrush& brush, const CPath& path);
    // Fills the paths with the brush once under each of the world
    // transforms, which differ from the first in their translation alone:
    // each copy the paths in turn, as FillPath would for each transform. A
    // back-end that draws copies itself gets the paths once and each copy's
    // offset in device units. `world` is left at the last transform.
    bool FillCopies(const CBrush& brush, const std::vector<const CPath*>& paths, const std::vector<XFORM>& transforms);
    bool DrawImage(const CBitmap& bitmap, const RECT& rect);
    // Both apply after the present transform; a zero factor is refused.
    bool ScaleTransform(float sx, float sy);
    bool TranslateTransform(float dx, float dy);

    const std::int32_t* Resolution() const { return resolution_; }
    bool HasDriver() const { return driver_ != nullptr; }
    CDC& Dc() const { return *dc_; }

    XFORM world{1, 0, 0, 1, 0, 0};

private:
    // Copies the points into the working vector in device units.
    void MapPoints(const std::vector<PathPoint>& points);

    CDC* dc_;
    std::unique_ptr<IXDriver> driver_;
    DriverContext context_;
    BrushInfo lineColour_;
    BYTE reserved_[16]{};
    PenInfo pen_;
    std::vector<PathPoint> working_;
    BrushInfo fill_;
    std::int32_t resolution_[2]{96, 96};
};

}  // namespace Kvpf
