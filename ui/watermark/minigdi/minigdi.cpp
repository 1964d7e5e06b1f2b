/*
 * Draws outlines and pictures through a driver that the device context chooses. A CGraphics enters
 * its context in the thread's token; while it lives, objects built on CGDIObject can be created
 * and CPath can record shapes from that context. Each drawing call maps its points through `world`
 * into device units, keeps them in working_ and passes them to the driver. Without a driver the
 * calls answer false. The destructor closes the drawing and clears the token, so paths, brushes
 * and bitmaps belong between the two.
 */
#include "watermark/minigdi/minigdi.h"

#include <new>
#include <string>

#include "idevicemodelmgr.h"
#include "watermark/minigdi/mgbitmap.h"
#include "watermark/minigdi/xdriver.h"
#include "win/scoped.h"

namespace Kvpf {

// One token per thread, so drawing on one thread does not affect the current context of another.
CGSToken& CGSToken::Instance()
{
    thread_local CGSToken token;
    return token;
}

CGDIObject::CGDIObject()
{
    // Refuses objects made on a thread while its token says no drawing is under way.
    if (CGSToken::Instance().notStarted == 1) throw MiniGdiNotStarted();
}

CFont::CFont(const LOGFONTW& font) : logFont(font)
{
    // The face name keeps at most 31 characters.
    logFont.lfFaceName[LF_FACESIZE - 1] = 0;
}

// ----- Paths -----------------------------------------------------------------

CPath::CPath()
{
    CDC* dc = CGSToken::Instance().current;
    // With no current context the handle is null; BeginPath then fails and every Add call answers
    // false.
    hdc_ = dc != nullptr ? dc->hdc : nullptr;
}

// Between BeginPath and EndPath, GDI collects the outline of what `draw` does instead of putting
// it on the device; ReadPath then fetches the points.
template <class Draw>
bool CPath::Record(Draw&& draw)
{
    // In opaque mode the recorded text would include the background boxes of the characters.
    SetBkMode(hdc_, TRANSPARENT);
    if (!BeginPath(hdc_)) return false;
    draw();
    EndPath(hdc_);
    return ReadPath();
}

bool CPath::AddText(const std::u16string& text, const CFont& font, POINT origin)
{
    return Record([&] {
        win::ScopedGdiObject created(CreateFontIndirectW(&font.logFont));
        HGDIOBJ previous = SelectObject(hdc_, created.get());
        TextOutW(hdc_, origin.x, origin.y, text.c_str(), static_cast<int>(text.size()));
        // The old font goes back in before `created` is destroyed, since a font still selected
        // into a context cannot be deleted.
        SelectObject(hdc_, previous);
    });
}

bool CPath::AddEllipse(const RECT& rect)
{
    return Record([&] { Ellipse(hdc_, rect.left, rect.top, rect.right, rect.bottom); });
}

bool CPath::AddRectangle(const RECT& rect)
{
    return Record([&] { Rectangle(hdc_, rect.left, rect.top, rect.right, rect.bottom); });
}

bool CPath::ReadPath()
{
    // A call with size 0 only asks for the number of points: 0 for an empty path, -1 for an error.
    int count = GetPath(hdc_, nullptr, nullptr, 0);
    if (count < 1) return false;
    try {
        std::vector<POINT> points(static_cast<std::size_t>(count));
        std::vector<BYTE> types(static_cast<std::size_t>(count));
        count = GetPath(hdc_, points.data(), types.data(), count);
        if (count < 1) return false;
        // New points are added behind those already there, so several shapes can build up in one
        // path. Reserving first means that running out of memory leaves points_ as it was.
        points_.reserve(points_.size() + static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) points_.push_back({points[i].x, points[i].y, types[i]});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// A path has to begin with a move, so the new first point becomes one, and the old starting point
// at the end takes its neighbour's type. Move A, line B, line C becomes move C, line B, line A.
// Only the two ends are adjusted, which suits a path of one figure.
void CPath::Reverse()
{
    if (points_.size() <= 1) return;
    std::vector<PathPoint> reversed(points_.rbegin(), points_.rend());
    reversed.front().type = PT_MOVETO;
    reversed.back().type = reversed[reversed.size() - 2].type;
    points_ = std::move(reversed);
}

// ----- Brushes ---------------------------------------------------------------

bool CSolidBrush::GetBrushInfo(BrushInfo& info) const
{
    // Kind 0 is solid and kind 1 hatched; -1 fills the place of the hatch style.
    info = {0, colour, -1};
    return true;
}

bool CHatchBrush::GetBrushInfo(BrushInfo& info) const
{
    info = {1, colour, hatch};
    return true;
}

// ----- Device contexts -------------------------------------------------------

bool PrintsInGrey(IDeviceModelMgr* model, const DEVMODEW* devmode)
{
    if (model == nullptr) return false;
    // The full size is the public part plus the driver's private data behind it.
    const DWORD size = devmode != nullptr ? DWORD{devmode->dmSize} + devmode->dmDriverExtra : 0;
    // A setting that cannot be read counts as not matching, so the job then stays in colour.
    const auto reads = [&](const char* feature, const char* option) {
        const char* current = nullptr;
        return model->GetOptionFromDevmode(devmode, size, feature, &current) == S_OK && current != nullptr &&
               std::string(current) == option;
    };
    return reads("ColorMode", "Mono") || reads("OutputColor", "Gray");
}

COLORREF GreyOf(COLORREF colour)
{
    // The weights add up to 100, and the 50 rounds to the nearest value: (200, 100, 50) gives
    // (12450 + 50) / 100 = 125. White stays 255.
    const int grey = (GetRValue(colour) * 30 + GetGValue(colour) * 59 + GetBValue(colour) * 11 + 50) / 100;
    return RGB(grey, grey, grey);
}

CPrintDC::CPrintDC(HDC dc, IDeviceModelMgr* manager, const DEVMODEW* dm)
{
    hdc = dc;
    isPrinter = true;
    // The model and the DEVMODE are kept as pointers, so both have to outlive this context.
    model = manager;
    devmode = dm;
}

IXDriver* CPrintDC::CreateDriver()
{
    std::string kind;
    // An unreadable "PDLKind" yields no driver, and CGraphics then draws nothing. Any kind other
    // than "PS" gets the PCL driver.
    if (model == nullptr || FAILED(model->GetOptionA("PDLKind", kind))) return nullptr;
    const bool grey = PrintsInGrey(model, devmode);
    IXDriver* driver = kind == "PS" ? static_cast<IXDriver*>(new CXDriverPS(grey)) : new CXDriverPCL(grey);
    driver->AttachOutput(output);
    return driver;
}

CPaintDC::CPaintDC(HDC dc, IDeviceModelMgr* manager)
{
    hdc = dc;
    model = manager;
}

IXDriver* CPaintDC::CreateDriver() { return new CXDriverDisp; }

GDIInfo::GDIInfo()
{
    win::ScopedWindowDc screen(nullptr);
    // Without a screen context the resolution members keep their initial values.
    if (screen.get() == nullptr) return;
    dpiX = GetDeviceCaps(screen.get(), LOGPIXELSX);
    dpiY = GetDeviceCaps(screen.get(), LOGPIXELSY);
}

// ----- The drawing context ---------------------------------------------------

CGraphics::CGraphics(CDC& dc) : dc_(&dc)
{
    CGSToken& token = CGSToken::Instance();
    token.current = &dc;
    token.notStarted = 0;
    driver_.reset(dc.CreateDriver());
    context_ = {dc.model, dc.devmode, dc.hdc};
    // The driver may be missing. context_ is filled first because the driver reads the resolution
    // through it.
    if (driver_) driver_->GetResolution(&context_, resolution_);
}

// EndDraw runs while the token still names the context. Clearing the token affects the whole
// thread, so two CGraphics must not overlap on one thread: the first to end would take the context
// from the other.
CGraphics::~CGraphics()
{
    if (driver_) driver_->EndDraw();
    CGSToken& token = CGSToken::Instance();
    token.current = nullptr;
    token.notStarted = 1;
}

void CGraphics::MapPoints(const std::vector<PathPoint>& points)
{
    std::vector<POINT> mapped(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) mapped[i] = {points[i].x, points[i].y};
    HDC dc = context_.hdc;
    if (!mapped.empty()) {
        // World transforms work only in the advanced graphics mode.
        int mode = SetGraphicsMode(dc, GM_ADVANCED);
        // Starts as the identity, which is put back if the context's own transform cannot be read.
        XFORM kept{1, 0, 0, 1, 0, 0};
        GetWorldTransform(dc, &kept);
        SetWorldTransform(dc, &world);
        LPtoDP(dc, mapped.data(), static_cast<int>(mapped.size()));
        // The transform goes back before the mode, because GDI refuses to leave the advanced mode
        // while a transform other than the identity is set.
        SetWorldTransform(dc, &kept);
        SetGraphicsMode(dc, mode != 0 ? mode : GM_COMPATIBLE);
    }
    // Copying the points keeps their types; only the coordinates are replaced.
    working_ = points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        working_[i].x = mapped[i].x;
        working_[i].y = mapped[i].y;
    }
}

bool CGraphics::DrawPath(const CPen& pen, const CPath& path)
{
    if (!driver_) return false;
    MapPoints(path.Points());
    if (pen.kind == 1)
        CHatchBrush(pen.hatch, pen.colour).GetBrushInfo(lineColour_);
    else
        CSolidBrush(pen.colour).GetBrushInfo(lineColour_);
    // The pen's width is passed on as given; only the points go through `world`.
    pen_ = {0, pen.width};
    return driver_->StrokePath(&context_, reserved_, &working_, &lineColour_, &pen_);
}

bool CGraphics::FillPath(const CBrush& brush, const CPath& path)
{
    if (!driver_) return false;
    brush.GetBrushInfo(fill_);
    MapPoints(path.Points());
    return driver_->FillPath(&context_, reserved_, &working_, &fill_);
}

// Fills all paths once per transform. A driver that can repeat figures gets them once with a list
// of offsets; this needs transforms that differ only in position, as the figures are mapped
// through the first one alone.
bool CGraphics::FillCopies(const CBrush& brush, const std::vector<const CPath*>& paths,
                           const std::vector<XFORM>& transforms)
{
    if (!driver_) return false;
    bool drawn = true;
    if (!driver_->DrawsCopies()) {
        for (const XFORM& transform : transforms) {
            world = transform;
            // FillPath stands before the &&, so the remaining copies are still drawn after one
            // fails.
            for (const CPath* path : paths)
                if (!path->Points().empty()) drawn = FillPath(brush, *path) && drawn;
        }
        return drawn;
    }
    if (transforms.empty()) return true;
    brush.GetBrushInfo(fill_);
    // The copies lie where the first one's origin moves to under each
    // transform, in whole device units.
    std::vector<POINT> offsets;
    offsets.reserve(transforms.size());
    const std::vector<PathPoint> origin{{0, 0, PT_MOVETO}};
    POINT first{0, 0};
    for (std::size_t i = 0; i < transforms.size(); ++i) {
        world = transforms[i];
        MapPoints(origin);
        // The first copy has offset (0, 0). Origins at (100, 50) and (400, 50) give offsets (0, 0)
        // and (300, 0).
        if (i == 0) first = {working_[0].x, working_[0].y};
        offsets.push_back({working_[0].x - first.x, working_[0].y - first.y});
    }
    std::vector<std::vector<PathPoint>> figures;
    world = transforms.front();
    for (const CPath* path : paths) {
        if (path->Points().empty()) continue;
        MapPoints(path->Points());
        figures.push_back(working_);
    }
    // Leaves `world` at the last transform, as the loop for other drivers does.
    world = transforms.back();
    if (figures.empty()) return true;
    return driver_->FillCopies(&context_, reserved_, figures, fill_, offsets);
}

bool CGraphics::DrawImage(const CBitmap& bitmap, const RECT& rect)
{
    if (!driver_ || !bitmap.valid) return false;
    // Only two opposite corners are mapped, so the picture follows moves and scaling but stays
    // parallel to the axes.
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    std::vector<PathPoint> two{{corners[0].x, corners[0].y, PT_MOVETO}, {corners[1].x, corners[1].y, PT_LINETO}};
    MapPoints(two);
    RECT mapped{working_[0].x, working_[0].y, working_[1].x, working_[1].y};
    return driver_->DrawImage(&context_, reserved_, mapped, bitmap.Dib(), nullptr, SRCCOPY);
}

bool CGraphics::ScaleTransform(float sx, float sy)
{
    // A factor of 0 would flatten everything onto a line or a point.
    if (sx == 0.0f || sy == 0.0f) return false;
    const XFORM scale{sx, 0, 0, sy, 0, 0};
    // The new step applies after those already in `world`, so the order of calls matters: a move
    // by 10 followed by a scale of 2 takes x = 0 to 20, the reverse order to 10.
    return CombineTransform(&world, &world, &scale) == 1;
}

bool CGraphics::TranslateTransform(float dx, float dy)
{
    const XFORM move{1, 0, 0, 1, dx, dy};
    return CombineTransform(&world, &world, &move) == 1;
}

}  // namespace Kvpf
