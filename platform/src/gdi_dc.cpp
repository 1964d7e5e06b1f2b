// Device contexts: the screen and memory contexts, their saved states,
// capabilities, colours and modes, and the coordinate calls (world
// transform, page mapping, MulDiv) and paths.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "api_call.h"
#include "gdi_objects.h"
#include "machine/machine.h"
#include "win/user.h"
#include "win/window.h"

using namespace platform::gdi;

namespace platform::gdi {

// Maps one logical point to a whole device pixel. ToDeviceExact does the arithmetic in doubles on
// the by-value copies of x and y, and rounding comes once at the end, halves away from zero, so
// 2.5 becomes 3 and -2.5 becomes -3.
POINT DeviceContext::ToDevice(double x, double y) const
{
    ToDeviceExact(x, y);
    return {static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
}

void DeviceContext::ToDeviceExact(double& x, double& y) const
{
    // The world transform applies only in GM_ADVANCED and runs before the page mapping, so the
    // window origin is subtracted from already transformed coordinates.
    const DcState& s = state;
    if (s.graphicsMode == GM_ADVANCED) {
        const XFORM& w = s.world;
        // Both results are worked out before x and y are overwritten, because the second formula
        // still needs the untransformed x.
        double wx = x * w.eM11 + y * w.eM21 + w.eDx;
        double wy = x * w.eM12 + y * w.eM22 + w.eDy;
        x = wx;
        y = wy;
    }
    if (s.mapMode == MM_ANISOTROPIC) {
        // Moves to the window origin, scales, then moves to the viewport origin. With window
        // origin 10, extents 200 over 100 and viewport origin 5, x = 30 gives (30 - 10) * 200 /
        // 100 + 5 = 45. The window extent is a divisor, so it must stay nonzero; SetExtent refuses
        // zeros for that reason.
        x = (x - s.windowOrg.x) * s.viewportExt.cx / s.windowExt.cx + s.viewportOrg.x;
        y = (y - s.windowOrg.y) * s.viewportExt.cy / s.windowExt.cy + s.viewportOrg.y;
    } else {
        x = x - s.windowOrg.x + s.viewportOrg.x;
        y = y - s.windowOrg.y + s.viewportOrg.y;
    }
}

// Builds a context with the stock objects selected, but does not register it; callers pass the
// result to Add to get a handle. The surface argument counts only for a non-memory context, and a
// null one falls back to the screen's surface.
std::shared_ptr<DeviceContext> MakeDc(bool memory, std::shared_ptr<Bitmap> surface)
{
    auto dc = std::make_shared<DeviceContext>();
    dc->memory = memory;
    DcState& s = dc->state;
    // Each tool is kept twice, as the handle and as the object found from it, so drawing code can
    // use the object without another lookup. The two must be changed together.
    s.brushHandle = static_cast<HBRUSH>(Stock(WHITE_BRUSH));
    s.brush = FindAs<Brush>(s.brushHandle, Kind::Brush);
    s.penHandle = static_cast<HPEN>(Stock(BLACK_PEN));
    s.pen = FindAs<Pen>(s.penHandle, Kind::Pen);
    s.fontHandle = static_cast<HFONT>(Stock(SYSTEM_FONT));
    s.font = FindAs<Font>(s.fontHandle, Kind::Font);
    s.paletteHandle = static_cast<HPALETTE>(Stock(DEFAULT_PALETTE));
    s.palette = FindAs<Palette>(s.paletteHandle, Kind::Palette);
    if (memory) {
        s.bitmapHandle = DefaultBitmap();
        s.bitmap = FindAs<Bitmap>(s.bitmapHandle, Kind::Bitmap);
    } else {
        s.bitmap = surface ? std::move(surface) : ScreenSurface();
    }
    // Takes the state's hold on its selected objects. DestroyDc gives it back with ReleaseState,
    // so leaving out either call would unbalance the pair.
    RetainState(s);
    return dc;
}

}  // namespace platform::gdi

namespace {

HDC NewDc(bool memory) { return static_cast<HDC>(Add(MakeDc(memory))); }

// Removes a context only if its kind matches the memory flag; a mismatch fails just like an
// unknown handle. The callers here hold the table's lock.
BOOL DestroyDc(HDC hdc, bool memory)
{
    auto dc = FindDc(hdc);
    if (!dc || dc->memory != memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Every level still saved holds its objects through the RetainState in SaveDC, so each is
    // released as well as the current state, before the handle goes.
    for (const DcState& saved : dc->saved) ReleaseState(saved);
    ReleaseState(dc->state);
    Remove(hdc);
    return TRUE;
}

// Accepts a transform only if it can be undone. The coefficients 1, 2, 2, 4 give 1 * 4 - 2 * 2 = 0
// and are refused. An infinite or NaN coefficient makes the determinant non-finite, so that one
// test covers all four; the offsets are not part of it and are tested separately.
bool Invertible(const XFORM& x)
{
    // Widening to double first keeps the products of large finite floats from overflowing to
    // infinity.
    double det = static_cast<double>(x.eM11) * x.eM22 - static_cast<double>(x.eM12) * x.eM21;
    return std::isfinite(det) && det != 0 && std::isfinite(x.eDx) && std::isfinite(x.eDy);
}

// Order matters: scaling by 2 and then moving by 10 gives eDx = 10, while moving by 10 and then
// scaling by 2 gives eDx = 20.
XFORM Multiply(const XFORM& a, const XFORM& b)
{
    // a then b.
    return {a.eM11 * b.eM11 + a.eM12 * b.eM21,        a.eM11 * b.eM12 + a.eM12 * b.eM22,
            a.eM21 * b.eM11 + a.eM22 * b.eM21,        a.eM21 * b.eM12 + a.eM22 * b.eM22,
            a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx,  a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy};
}

}  // namespace

extern "C" {

HDC WINAPI GetDC(HWND hWnd)
{
    return platform::LastErrorCall("GetDC", static_cast<HDC>(nullptr), [&]() -> HDC {
        // The desktop window's context is the screen's, released by the
        // desktop window.
        const bool desktop = hWnd != nullptr && hWnd == GetDesktopWindow();
        // An ordinary window is handed to WindowDc before the table's lock is taken here. Only a
        // null window or the desktop goes on to get a screen context.
        if (hWnd != nullptr && !desktop) return WindowDc(hWnd);
        std::lock_guard lock(Lock());
        auto dc = MakeDc(false);
        dc->common = true;
        // The window is kept exactly as passed, because ReleaseDC compares it: a context got with
        // null must be released with null, and one got with the desktop's handle with that handle.
        // GetDeviceCaps also reads it.
        dc->window = hWnd;
        return static_cast<HDC>(Add(dc));
    });
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC)
{
    std::lock_guard lock(Lock());
    // Only a common context, by the window it was got for.
    auto dc = FindDc(hDC);
    // A context from CreateDCW or CreateCompatibleDC is not marked common here, so it gives 0 and
    // has to go through DeleteDC. This path returns without setting the last error.
    if (!dc || !dc->common || dc->window != hWnd) return 0;
    return DestroyDc(hDC, false) ? 1 : 0;
}

HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR, const void* pdm)
{
    return platform::LastErrorCall("CreateDCW", static_cast<HDC>(nullptr), [&]() -> HDC {
        // A local copy is taken so that the name can be upper-cased without touching the caller's
        // string. Only a to z are folded, which is enough for "display" to match "DISPLAY".
        std::u16string driver = pwszDriver != nullptr ? std::u16string(pwszDriver) : std::u16string();
        for (auto& ch : driver)
            if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
        // The printer's driver is called without the table's lock.
        // No driver name with a device name names a printer, as "WINSPOOL" does.
        if (driver == u"WINSPOOL" || (pwszDriver == nullptr && pwszDevice != nullptr))
            return CreatePrinterDc(pwszDevice, static_cast<const DEVMODEW*>(pdm), false);
        std::lock_guard lock(Lock());
        // Reached with a null driver only when the device is null too; that combination fails here
        // with the invalid parameter error.
        if (driver != u"DISPLAY") {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return NewDc(false);
    });
}

// Takes the same path as CreateDCW except for the last argument to CreatePrinterDc, which is true
// here. For the display it returns an ordinary screen context, so drawing on it is not blocked at
// this point.
HDC WINAPI CreateICW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR, const void* pdm)
{
    return platform::LastErrorCall("CreateICW", static_cast<HDC>(nullptr), [&]() -> HDC {
        std::u16string driver = pwszDriver != nullptr ? std::u16string(pwszDriver) : std::u16string();
        for (auto& ch : driver)
            if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
        // No driver name with a device name names a printer, as "WINSPOOL" does.
        if (driver == u"WINSPOOL" || (pwszDriver == nullptr && pwszDevice != nullptr))
            return CreatePrinterDc(pwszDevice, static_cast<const DEVMODEW*>(pdm), true);
        std::lock_guard lock(Lock());
        if (driver != u"DISPLAY") {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return NewDc(false);
    });
}

HDC WINAPI CreateCompatibleDC(HDC hdc)
{
    return platform::LastErrorCall("CreateCompatibleDC", static_cast<HDC>(nullptr), [&]() -> HDC {
        std::lock_guard lock(Lock());
        // The given context is only checked for existence. A null handle is allowed, and the new
        // memory context starts with the default bitmap, whatever surface hdc has.
        if (hdc != nullptr && !FindDc(hdc)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        return NewDc(true);
    });
}

BOOL WINAPI DeleteDC(HDC hdc)
{
    return platform::LastErrorCall("DeleteDC", FALSE, [&]() -> BOOL {
        NotifyPrinterDelete(hdc);
        // Declared outside the locked block so that the detached printer outlives the lock and can
        // be finished after it is let go.
        std::shared_ptr<PrinterContext> printer;
        BOOL done = FALSE;
        {
            std::lock_guard lock(Lock());
            auto dc = FindDc(hdc);
            if (dc) printer = DetachPrinter(*dc);
            // Passing the context's own kind makes the check in DestroyDc succeed, so both kinds
            // can be deleted. For an unknown handle the call is made just for its error code and
            // FALSE.
            done = dc ? DestroyDc(hdc, dc->memory) : DestroyDc(hdc, true);
        }
        // A printer's document still open is aborted, outside the lock.
        if (printer) FinishPrinter(std::move(printer));
        return done;
    });
}

int WINAPI SaveDC(HDC hdc)
{
    return OnDc(hdc, 0, [](DeviceContext& dc) {
        // The copy refers to the same objects as the current state, so these now have two holders
        // and need a second RetainState. The size after the push is the level, counted from 1,
        // that RestoreDC accepts.
        dc.saved.push_back(dc.state);
        RetainState(dc.state);
        return static_cast<int>(dc.saved.size());
    });
}

BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC)
{
    return OnDc(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
        int count = static_cast<int>(dc.saved.size());
        // A negative number counts back from the newest level: with three saved, -1 gives 3 + 1 -
        // 1 = 3 and -3 gives 1. Zero and anything outside 1 to count is refused before the state
        // is touched.
        int level = nSavedDC < 0 ? count + 1 + nSavedDC : nSavedDC;
        if (nSavedDC == 0 || level < 1 || level > count) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Restoring a level drops it and every later one.
        ReleaseState(dc.state);
        dc.state = dc.saved[static_cast<std::size_t>(level - 1)];
        // The restored level's hold on its objects passes to the current state, so releasing
        // starts one entry after it. With three saved and level 2, index 2 is released, index 1 is
        // taken over, and one level stays saved.
        for (int i = level; i < count; ++i) ReleaseState(dc.saved[static_cast<std::size_t>(i)]);
        dc.saved.resize(static_cast<std::size_t>(level - 1));
        return TRUE;
    });
}

int WINAPI GetDeviceCaps(HDC hdc, int index)
{
    return OnDc(hdc, 0, [&](DeviceContext& dc) -> int {
        // PrinterCaps is asked first; when it answers, the display values below are skipped.
        if (int value = 0; PrinterCaps(dc, index, value)) return value;
        const Bitmap& surface = *dc.state.bitmap;
        int dpi = static_cast<int>(machine::SettingNumber("logpixels"));
        if (dpi <= 0) dpi = 96;
        switch (index) {
        case TECHNOLOGY: return DT_RASDISPLAY;
        // Memory and window contexts report the size of the whole screen, not of the bitmap
        // selected into them. Other contexts report their own surface.
        case HORZRES: return dc.memory || dc.window ? ScreenSurface()->width : surface.width;
        case VERTRES: return dc.memory || dc.window ? ScreenSurface()->height : surface.height;
        // Millimetres from pixels at 25.4 per inch, with both sides times ten to stay in integers:
        // 1920 pixels at 96 dpi give 1920 * 254 / 960 = 508.
        case HORZSIZE: return MulDiv(ScreenSurface()->width, 254, dpi * 10);
        case VERTSIZE: return MulDiv(ScreenSurface()->height, 254, dpi * 10);
        case BITSPIXEL: return surface.Mono() ? 1 : 32;
        case PLANES: return 1;
        case NUMCOLORS: return surface.Mono() ? 2 : -1;
        case LOGPIXELSX:
        case LOGPIXELSY: return dpi;
        default: return 0;
        }
    });
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color)
{
    return OnDc(hdc, CLR_INVALID, [&](DeviceContext& dc) { return std::exchange(dc.state.text, color); });
}
COLORREF WINAPI GetTextColor(HDC hdc)
{
    return OnDc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.state.text; });
}
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color)
{
    return OnDc(hdc, CLR_INVALID, [&](DeviceContext& dc) { return std::exchange(dc.state.background, color); });
}
COLORREF WINAPI GetBkColor(HDC hdc)
{
    return OnDc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.state.background; });
}

int WINAPI SetBkMode(HDC hdc, int mode)
{
    return OnDc(hdc, 0, [&](DeviceContext& dc) -> int {
        if (mode != TRANSPARENT && mode != OPAQUE) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The exchange stores the new mode and returns the old one in a single step. Both valid
        // modes are nonzero, so a result of 0 can stand for failure.
        return std::exchange(dc.state.bkMode, mode);
    });
}
int WINAPI GetBkMode(HDC hdc)
{
    return OnDc(hdc, 0, [](DeviceContext& dc) { return dc.state.bkMode; });
}

int WINAPI SetStretchBltMode(HDC hdc, int mode)
{
    return OnDc(hdc, 0, [&](DeviceContext& dc) -> int {
        if (mode < BLACKONWHITE || mode > HALFTONE) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return std::exchange(dc.state.stretchMode, mode);
    });
}
int WINAPI GetStretchBltMode(HDC hdc)
{
    return OnDc(hdc, 0, [](DeviceContext& dc) { return dc.state.stretchMode; });
}

namespace {
// Sets one of the context's points, giving back the old one.
BOOL SetPoint(HDC hdc, int x, int y, LPPOINT lppt, POINT DcState::*member)
{
    return OnDc(hdc, FALSE, [&](DeviceContext& dc) {
        // The old point is written out before the new one is stored. The member pointer picks the
        // field, which lets the brush, window and viewport origins share this body.
        if (lppt != nullptr) *lppt = dc.state.*member;
        dc.state.*member = {x, y};
        return TRUE;
    });
}
}  // namespace

BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPoint(hdc, x, y, lppt, &DcState::brushOrg);
}

// ----- Coordinates -------------------------------------------------------------

int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0) return -1;
    // The product of two 32-bit values fits in 64 bits, so nothing is lost before the division.
    long long product = static_cast<long long>(nNumber) * nNumerator;
    long long d = nDenominator;
    // Half away from zero: |product| * 2 + |d| over 2 |d|, signed after.
    bool negative = (product < 0) != (d < 0);
    unsigned long long p = product < 0 ? 0ull - static_cast<unsigned long long>(product)
                                       : static_cast<unsigned long long>(product);
    unsigned long long q = d < 0 ? static_cast<unsigned long long>(-d) : static_cast<unsigned long long>(d);
    // Adding half the divisor rounds to nearest: 5 * 1 / 2 becomes (5 + 1) / 2 = 3, and -5 * 1 / 2
    // gives the same magnitude, made negative below as -3.
    unsigned long long result = (p + q / 2) / q;
    // A negative result may reach one further than a positive one, as int does. A quotient out of
    // range gives -1, the same value as a zero divisor, so callers cannot tell -1 from a true
    // result of -1.
    if (result > (negative ? 2147483648ull : 2147483647ull)) return -1;
    return negative ? static_cast<int>(-static_cast<long long>(result)) : static_cast<int>(result);
}

int WINAPI SetGraphicsMode(HDC hdc, int iMode)
{
    return OnDc(hdc, 0, [&](DeviceContext& dc) -> int {
        if (iMode != GM_COMPATIBLE && iMode != GM_ADVANCED) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Back to the compatible mode only with the identity transform, as
        // Windows insists.
        const XFORM& w = dc.state.world;
        // The comparison is exact, so a transform that is merely close to identity also keeps the
        // context in advanced mode. The refusal returns 0 without setting an error here.
        if (iMode == GM_COMPATIBLE &&
            !(w.eM11 == 1 && w.eM12 == 0 && w.eM21 == 0 && w.eM22 == 1 && w.eDx == 0 && w.eDy == 0))
            return 0;
        return std::exchange(dc.state.graphicsMode, iMode);
    });
}
int WINAPI GetGraphicsMode(HDC hdc)
{
    return OnDc(hdc, 0, [](DeviceContext& dc) { return dc.state.graphicsMode; });
}

BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM* lpxf)
{
    return OnDc(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
        // The context must already be in GM_ADVANCED, so SetGraphicsMode comes first. A refused
        // transform leaves the old one in place.
        if (dc.state.graphicsMode != GM_ADVANCED || lpxf == nullptr || !Invertible(*lpxf)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        dc.state.world = *lpxf;
        return TRUE;
    });
}

BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM* lpxf, DWORD mode)
{
    return OnDc(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
        if (dc.state.graphicsMode != GM_ADVANCED) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        XFORM result;
        if (mode == MWT_IDENTITY) {
            result = {1, 0, 0, 1, 0, 0};
        } else if ((mode == MWT_LEFTMULTIPLY || mode == MWT_RIGHTMULTIPLY) && lpxf != nullptr) {
            // A left multiply applies the new transform before the current one, a right multiply
            // after it. With a world that moves by 10 and a new scale of 2, left gives 2x + 10 and
            // right gives 2x + 20.
            result = mode == MWT_LEFTMULTIPLY ? Multiply(*lpxf, dc.state.world) : Multiply(dc.state.world, *lpxf);
        } else {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The product is checked rather than the argument, since two invertible matrices can still
        // overflow or underflow to a singular one in float. The world is stored only after this
        // passes.
        if (!Invertible(result)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        dc.state.world = result;
        return TRUE;
    });
}

BOOL WINAPI GetWorldTransform(HDC hdc, XFORM* lpxf)
{
    return OnDc(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
        if (lpxf == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *lpxf = dc.state.world;
        return TRUE;
    });
}

int WINAPI SetMapMode(HDC hdc, int iMode)
{
    return OnDc(hdc, 0, [&](DeviceContext& dc) -> int {
        // The fixed metric and English modes are not drawn by this raster.
        if (iMode != MM_TEXT && iMode != MM_ANISOTROPIC) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Returning to MM_TEXT discards the extents, so a later switch to MM_ANISOTROPIC starts at
        // a scale of one to one. The origins are kept, as they apply in both modes.
        if (iMode == MM_TEXT) {
            dc.state.windowExt = {1, 1};
            dc.state.viewportExt = {1, 1};
        }
        return std::exchange(dc.state.mapMode, iMode);
    });
}
int WINAPI GetMapMode(HDC hdc)
{
    return OnDc(hdc, 0, [](DeviceContext& dc) { return dc.state.mapMode; });
}

BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPoint(hdc, x, y, lppt, &DcState::windowOrg);
}
BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPoint(hdc, x, y, lppt, &DcState::viewportOrg);
}

namespace {
BOOL SetExtent(HDC hdc, int x, int y, LPSIZE lpsz, SIZE DcState::*member)
{
    return OnDc(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
        if (lpsz != nullptr) *lpsz = dc.state.*member;
        // In MM_TEXT the call succeeds but changes nothing, so SetMapMode has to be called before
        // the extents are set.
        if (dc.state.mapMode != MM_ANISOTROPIC) return TRUE;
        // Zero is refused because ToDeviceExact divides by the window extent. Negative values are
        // accepted and flip the axis. The old extent has already been written to lpsz by now, even
        // when this fails.
        if (x == 0 || y == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        dc.state.*member = {x, y};
        return TRUE;
    });
}
}  // namespace

BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz)
{
    return SetExtent(hdc, x, y, lpsz, &DcState::windowExt);
}
BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz)
{
    return SetExtent(hdc, x, y, lpsz, &DcState::viewportExt);
}

BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c)
{
    return OnDc(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
        // A count of zero succeeds even with a null array, since no point is read.
        if (c < 0 || (c > 0 && lppt == nullptr)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Points are converted in place, so the caller's logical values are replaced by rounded
        // device ones.
        for (int i = 0; i < c; ++i) lppt[i] = dc.ToDevice(lppt[i].x, lppt[i].y);
        return TRUE;
    });
}

// ----- Paths ---------------------------------------------------------------

namespace {
// Starting and aborting a path both discard whatever was recorded, whether still open or already
// ended. Points and types are cleared together because they are parallel arrays.
BOOL ResetPath(HDC hdc, DeviceContext::PathState state)
{
    return OnDc(hdc, FALSE, [&](DeviceContext& dc) {
        dc.pathState = state;
        dc.pathPoints.clear();
        dc.pathTypes.clear();
        return TRUE;
    });
}
}  // namespace

BOOL WINAPI BeginPath(HDC hdc) { return ResetPath(hdc, DeviceContext::PathState::Open); }

BOOL WINAPI EndPath(HDC hdc)
{
    return OnDc(hdc, FALSE, [](DeviceContext& dc) -> BOOL {
        // Only an open path can be ended, so a second EndPath fails. The points stay, and GetPath
        // reads them only in the Closed state set here.
        if (dc.pathState != DeviceContext::PathState::Open) {
            SetLastError(ERROR_CAN_NOT_COMPLETE);
            return FALSE;
        }
        dc.pathState = DeviceContext::PathState::Closed;
        return TRUE;
    });
}

BOOL WINAPI AbortPath(HDC hdc) { return ResetPath(hdc, DeviceContext::PathState::None); }

BOOL WINAPI CloseFigure(HDC hdc)
{
    return OnDc(hdc, FALSE, [](DeviceContext& dc) -> BOOL {
        // Needs an open path whose last figure is not closed yet.
        if (dc.pathState != DeviceContext::PathState::Open || dc.pathTypes.empty() ||
            dc.pathTypes.back() == PT_MOVETO || (dc.pathTypes.back() & PT_CLOSEFIGURE) != 0) {
            SetLastError(ERROR_CAN_NOT_COMPLETE);
            return FALSE;
        }
        // Closing adds no point; it only flags the last one. LineTo looks for this flag to know
        // that it must start a new figure.
        dc.pathTypes.back() |= PT_CLOSEFIGURE;
        return TRUE;
    });
}

int WINAPI GetPath(HDC hdc, LPPOINT apt, LPBYTE aj, int cpt)
{
    return OnDc(hdc, -1, [&](DeviceContext& dc) -> int {
        if (dc.pathState != DeviceContext::PathState::Closed) {
            SetLastError(ERROR_CAN_NOT_COMPLETE);
            return -1;
        }
        int count = static_cast<int>(dc.pathPoints.size());
        // A count of zero asks for the size only, so a caller can ask first, allocate, and call
        // again. The buffers are not looked at in that case.
        if (cpt == 0) return count;
        // The copy is all or nothing: a buffer too small for the whole path, or a negative count,
        // fails before anything is written.
        if (cpt < count || apt == nullptr || aj == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        for (int i = 0; i < count; ++i) {
            apt[i] = dc.pathPoints[static_cast<std::size_t>(i)];
            aj[i] = dc.pathTypes[static_cast<std::size_t>(i)];
        }
        return count;
    });
}

}  // extern "C"
