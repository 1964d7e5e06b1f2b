// Drawing: an integer raster of our own behind the graphics-device calls.
//
// Device contexts: the screen (GetDC(nullptr) or CreateDCW(u"DISPLAY")), a
// 1920x1080 32-bit surface whose LOGPIXELSX/LOGPIXELSY come from the machine
// setting "logpixels" (96 by default), and memory contexts
// (CreateCompatibleDC) that start with a 1x1 monochrome bitmap selected and
// draw on the bitmap selected into them.
//
// Objects (bitmaps, solid brushes, pens, device contexts) live in one
// process-wide table; their handles are keys of it, so a deleted or unknown
// handle is refused (ERROR_INVALID_HANDLE, or ERROR_INVALID_PARAMETER where
// Windows answers that). Stock objects are never deleted. A brush or pen
// deleted while selected stays alive until it is deselected; a bitmap
// selected into a context cannot be deleted (FALSE).
//
// Bitmaps are 1 bit (monochrome: 0 black, 1 white) or 32 bits per pixel;
// DIB sections keep the layout their BITMAPINFO asks for (1, 4, 8, 16, 24
// or 32 bits, BI_RGB). Blits convert between colour and monochrome by each
// context's colours, as Windows does: a monochrome source's 0 bits take the
// destination's text colour and its 1 bits its background colour; a colour
// source going to a monochrome destination gives 1 where a pixel equals the
// source context's background colour, else 0. Brushes and pens drawn on a
// monochrome surface become white when their brightness is at least half.
// Any ternary raster operation is evaluated from its code.
//
// Coordinates go through the world transform (GM_ADVANCED only) and the
// page mapping (MM_TEXT or MM_ANISOTROPIC with window and viewport origins
// and extents). Shapes under a rotating transform are drawn within the
// bounds of their mapped corners. While a path is open the drawing calls
// record their points instead of drawing.
#pragma once

#include "win/types.h"

struct HDC__;
using HDC = HDC__*;
using HGDIOBJ = void*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HPEN__;
using HPEN = HPEN__*;
using COLORREF = DWORD;

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;
struct SIZE {
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;

#define RGB(r, g, b) \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>(static_cast<WORD>(c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))
#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1)))

#define ERROR_CAN_NOT_COMPLETE 1003L
#define ERROR_INVALID_PIXEL_FORMAT 2000L

// Raster operations.
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define MERGEPAINT 0x00BB0226u
#define NOTSRCCOPY 0x00330008u
#define PATCOPY 0x00F00021u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// GetDeviceCaps indexes.
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define DT_RASDISPLAY 1

// Background modes and stretch modes.
#define TRANSPARENT 1
#define OPAQUE 2
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

// Graphics and mapping modes, transforms.
#define GM_COMPATIBLE 1
#define GM_ADVANCED 2
#define MM_TEXT 1
#define MM_ANISOTROPIC 8
#define MWT_IDENTITY 1
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3

// Path point types.
#define PT_CLOSEFIGURE 0x01
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
#define PT_MOVETO 0x06

// Object kinds (GetObjectType), stock objects, pen and brush styles.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define PS_SOLID 0
#define PS_NULL 5
#define BS_SOLID 0
#define BS_NULL 1

// DIBs.
#define BI_RGB 0u
#define DIB_RGB_COLORS 0u

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};
struct XFORM {
    float eM11;
    float eM12;
    float eM21;
    float eM22;
    float eDx;
    float eDy;
};

extern "C" {

// ----- Device contexts -----------------------------------------------------

// The screen's context for a null window (other windows have no surface yet:
// null with ERROR_INVALID_WINDOW_HANDLE). ReleaseDC answers 1 when released.
PLATFORM_API HDC WINAPI GetDC(HWND hWnd);
PLATFORM_API int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
// Only the display driver (u"DISPLAY"): other drivers give null with
// ERROR_INVALID_PARAMETER.
PLATFORM_API HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const void* pdm);
// A memory context compatible with hdc (null: the screen).
PLATFORM_API HDC WINAPI CreateCompatibleDC(HDC hdc);
PLATFORM_API BOOL WINAPI DeleteDC(HDC hdc);
// Keeps the context's selections, colours, modes, transforms and current
// position; RestoreDC with a negative level counts back from the last save,
// a positive one names a saved level. 0 / FALSE on a bad handle or level.
PLATFORM_API int WINAPI SaveDC(HDC hdc);
PLATFORM_API BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);
PLATFORM_API int WINAPI GetDeviceCaps(HDC hdc, int index);

PLATFORM_API COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
PLATFORM_API COLORREF WINAPI GetTextColor(HDC hdc);
PLATFORM_API COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
PLATFORM_API COLORREF WINAPI GetBkColor(HDC hdc);
PLATFORM_API int WINAPI SetBkMode(HDC hdc, int mode);
PLATFORM_API int WINAPI GetBkMode(HDC hdc);
PLATFORM_API int WINAPI SetStretchBltMode(HDC hdc, int mode);
PLATFORM_API int WINAPI GetStretchBltMode(HDC hdc);
PLATFORM_API BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);

// ----- Objects --------------------------------------------------------------

PLATFORM_API HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// 1 or 32 bits per pixel, one plane; lpBits (rows padded to 16 bits, as
// Windows' device-dependent bitmaps) may be null.
PLATFORM_API HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                                         const void* lpBits);
PLATFORM_API HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                                             HANDLE hSection, DWORD offset);
// With lpvBits null and biBitCount 0 fills in the header; else copies
// cLines scan lines from uStartScan (bottom-up unless biHeight < 0) in the
// asked format (1, 16, 24 or 32 bits) and answers the lines copied.
PLATFORM_API int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi,
                                  UINT usage);
PLATFORM_API int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits,
                                  const BITMAPINFO* lpbmi, UINT ColorUse);
PLATFORM_API int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                                      int ySrc, int SrcWidth, int SrcHeight, const void* lpBits,
                                      const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop);
PLATFORM_API HBRUSH WINAPI CreateSolidBrush(COLORREF color);
PLATFORM_API HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
PLATFORM_API HGDIOBJ WINAPI GetStockObject(int i);
// The previous object of that kind; null (ERROR_INVALID_HANDLE) for a bad
// context or object; a bitmap already selected elsewhere or of a format the
// context cannot hold is refused (null).
PLATFORM_API HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
PLATFORM_API HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
PLATFORM_API BOOL WINAPI DeleteObject(HGDIOBJ ho);
PLATFORM_API DWORD WINAPI GetObjectType(HGDIOBJ h);
// BITMAP, DIBSECTION (for DIB sections when c is large enough), LOGBRUSH or
// LOGPEN; with pv null the size needed.
PLATFORM_API int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv);

// ----- Raster -----------------------------------------------------------

PLATFORM_API BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
PLATFORM_API BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                                    int ySrc, int wSrc, int hSrc, DWORD rop);
PLATFORM_API BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
PLATFORM_API COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
PLATFORM_API COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);

// ----- Shapes --------------------------------------------------------------

PLATFORM_API int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
PLATFORM_API BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
PLATFORM_API BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom);
PLATFORM_API BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt);
PLATFORM_API BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
PLATFORM_API BOOL WINAPI LineTo(HDC hdc, int x, int y);

// ----- Coordinates -----------------------------------------------------------

// number * numerator / denominator with a 64-bit product, rounded half away
// from zero; -1 when the denominator is 0 or the result does not fit.
PLATFORM_API int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);
PLATFORM_API int WINAPI SetGraphicsMode(HDC hdc, int iMode);
PLATFORM_API int WINAPI GetGraphicsMode(HDC hdc);
// Both need GM_ADVANCED (else FALSE); a transform that cannot be inverted is
// refused.
PLATFORM_API BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM* lpxf);
PLATFORM_API BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM* lpxf, DWORD mode);
PLATFORM_API BOOL WINAPI GetWorldTransform(HDC hdc, XFORM* lpxf);
PLATFORM_API int WINAPI SetMapMode(HDC hdc, int iMode);
PLATFORM_API int WINAPI GetMapMode(HDC hdc);
PLATFORM_API BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
PLATFORM_API BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
// Kept only in MM_ANISOTROPIC (TRUE without effect in MM_TEXT).
PLATFORM_API BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
PLATFORM_API BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
PLATFORM_API BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c);

// ----- Paths ------------------------------------------------------------

PLATFORM_API BOOL WINAPI BeginPath(HDC hdc);
PLATFORM_API BOOL WINAPI EndPath(HDC hdc);
PLATFORM_API BOOL WINAPI AbortPath(HDC hdc);
PLATFORM_API BOOL WINAPI CloseFigure(HDC hdc);
// The closed path's points in logical units: with cpt 0 the count; -1 with
// ERROR_CAN_NOT_COMPLETE when no closed path exists, ERROR_INVALID_PARAMETER
// when cpt is too small.
PLATFORM_API int WINAPI GetPath(HDC hdc, LPPOINT apt, LPBYTE aj, int cpt);

}  // extern "C"
