// Drawing: an integer raster of our own behind the graphics-device calls.
//
// Device contexts: the screen (GetDC(nullptr) or CreateDCW(u"DISPLAY")), a
// 1920x1080 32-bit surface whose LOGPIXELSX/LOGPIXELSY come from the machine
// setting "logpixels" (96 by default), and memory contexts
// (CreateCompatibleDC) that start with a 1x1 monochrome bitmap selected and
// draw on the bitmap selected into them; window contexts (GetDC of a window)
// and printer contexts (below).
//
// Objects (bitmaps, solid brushes, pens, fonts, icons, device contexts) live
// in one process-wide table; their handles are keys of it, so a deleted or unknown
// handle is refused (ERROR_INVALID_HANDLE, or ERROR_INVALID_PARAMETER where
// Windows answers that). Stock objects are never deleted. A brush or pen
// (or font) deleted while selected stays alive until it is deselected; a bitmap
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
#define ERROR_CANCELLED 1223L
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
#define PS_DASH 1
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
// Logical palettes: version 0x300 and palNumEntries entries (the structure
// holds the first; the caller allocates room for the rest).
struct HPALETTE__;
using HPALETTE = HPALETTE__*;
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);
using LPPALETTEENTRY = PALETTEENTRY*;
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
static_assert(sizeof(LOGPALETTE) == 8);
using LPLOGPALETTE = LOGPALETTE*;
#define OBJ_PAL 5
#define DEFAULT_PALETTE 15
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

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

// The screen's context for a null window; for a window a context drawing on
// the window's own surface, the size of its client area and kept while the
// window lives (BeginPaint draws on it too); null with
// ERROR_INVALID_WINDOW_HANDLE for a window that is not there. ReleaseDC
// answers 1 when it released a context GetDC gave for that window, else 0.
PLATFORM_API HDC WINAPI GetDC(HWND hWnd);
PLATFORM_API int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
// The display driver (u"DISPLAY"), or a printer (u"WINSPOOL", or no driver
// name, and the printer's name: see "Printer contexts" below); other drivers give null
// with ERROR_INVALID_PARAMETER.
PLATFORM_API HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const void* pdm);
// An information context: as CreateDCW, but a printer's one starts no
// document (StartDocW: SP_ERROR, ERROR_INVALID_PARAMETER).
PLATFORM_API HDC WINAPI CreateICW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const void* pdm);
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

// ----- Palettes (gdi_palette.cpp) -------------------------------------------
//
// A palette is a drawing object (GetObjectType OBJ_PAL; GetObjectW gives its
// entry count as a WORD; DeleteObject as for a brush: one deleted while
// selected goes when it is deselected). Every context starts with the stock
// DEFAULT_PALETTE (the 20 static colours); SelectObject refuses palettes
// (null, ERROR_INVALID_PARAMETER). SelectPalette and RealizePalette are
// journalled (machine/gdi.h's DcJournal): SelectPalette keeps the selected
// palette's entries (PALETTEENTRY bytes) in input and bForceBackground in
// flags, RealizePalette its answer.

// Null with ERROR_INVALID_PARAMETER for no palette or one without entries.
PLATFORM_API HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal);
// The previously selected palette; null with ERROR_INVALID_HANDLE for a bad
// context or palette.
PLATFORM_API HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
// Maps the selected palette onto the surface: a true-colour (or monochrome)
// surface has no palette to map to and answers 0; a palette-based one (an
// indexed DIB section, 1, 4 or 8 bits, selected in a memory context) takes
// the palette's first entries as its colour table, so drawing on it maps
// through the palette, and answers the entries mapped. GDI_ERROR for a bad
// context.
PLATFORM_API UINT WINAPI RealizePalette(HDC hdc);
// Copies up to nEntries entries from iStartIndex and answers how many; with
// pPalEntries null answers the palette's entry count. 0 for a bad handle
// (ERROR_INVALID_HANDLE) or a start past the last entry.
PLATFORM_API UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStartIndex, UINT nEntries,
                                           LPPALETTEENTRY pPalEntries);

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

// ----- Drawing the path (gdi_pathdraw.cpp) ----------------------------------
//
// Bézier segments join the open path (or, without one, are drawn with the
// pen from the current position). StrokePath, FillPath and
// StrokeAndFillPath draw the closed path with the selected pen and brush
// (alternate filling; every figure closed for the fill) and consume it; each
// is journalled (machine/gdi.h's DcJournal: rect the device bounds, input the
// logical points as int32 x, int32 y, type). FALSE with
// ERROR_CAN_NOT_COMPLETE when no closed path exists.
#define DC_BRUSH 18
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5
#define BS_HATCHED 2
#define BS_PATTERN 3
PLATFORM_API BOOL WINAPI PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt);
PLATFORM_API BOOL WINAPI StrokePath(HDC hdc);
PLATFORM_API BOOL WINAPI FillPath(HDC hdc);
PLATFORM_API BOOL WINAPI StrokeAndFillPath(HDC hdc);
// The result applies the first transform, then the second; FALSE with
// ERROR_INVALID_PARAMETER for a null argument.
PLATFORM_API BOOL WINAPI CombineTransform(XFORM* lpxfOut, const XFORM* lpxf1, const XFORM* lpxf2);
// The colour the stock DC_BRUSH paints with on this context (white at
// first); answers the previous one, CLR_INVALID for a bad context.
PLATFORM_API COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color);
// A brush of a hatch style (HS_*) painted as its colour by this raster;
// ERROR_INVALID_PARAMETER for another style.
PLATFORM_API HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color);
// A brush that tiles a copy of the bitmap from the context's origin (its
// brush origin, SetBrushOrgEx): FillRect and the pattern raster operations
// (PATCOPY, ...) paint the tile's pixels; a monochrome tile paints the
// context's text colour for 0 and background colour for 1. The bitmap stays
// the caller's. Null with ERROR_INVALID_HANDLE for no bitmap.
PLATFORM_API HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm);

}  // extern "C"

// ----- Text --------------------------------------------------------------------
//
// Fonts are logical until text is measured or drawn with them: a font object
// keeps its LOGFONTW and is realised on one outline face per family from the
// machine's font folder ("/usr/share/fonts/truetype/dejavu", the families
// "DejaVu Sans", "DejaVu Serif" and "DejaVu Sans Mono", each a regular and a
// bold face). A face name the machine lacks falls back by the font's pitch
// and family (fixed pitch or FF_MODERN: the mono family, FF_ROMAN: the serif
// family, else the sans family); weights from FW_SEMIBOLD take the bold face;
// italics are slanted, underline and strike-out drawn as bars.
//
// Sizes are logical units: lfHeight < 0 asks for that character (em)
// height, > 0 for that cell height (ascent + descent), 0 for a 16-unit em;
// lfWidth != 0 scales the glyphs so that the average character width is
// |lfWidth|; ems and widths above 16384 units are realised at 16384.
// lfEscapement (tenths of a degree, counter-clockwise) turns the baseline.
// Each glyph advances by its advance width rounded to whole units, so that
// extents are sums of GetCharWidth32W widths.
//
// When the font folder or a face file is missing, text calls fail with
// ERROR_FILE_NOT_FOUND and name the missing file in machine::ErrorDetail.
//
// Drawing text fills the glyph outlines (non-zero winding, sampled at pixel
// centres, no smoothing) in the text colour through the context's
// transforms; in OPAQUE mode the text's cell box is filled with the
// background colour first. Inside BeginPath/EndPath the outlines (lines and
// Bézier curves, each glyph contour a closed figure) go into the path
// instead. Every text call is kept in the context's journal
// (machine/gdi.h).

struct HFONT__;
using HFONT = HFONT__*;
using LPINT = int*;

#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92);
using PLOGFONTW = LOGFONTW*;
using LPLOGFONTW = LOGFONTW*;

// The same font with its face name in the ANSI code page.
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTA) == 60);
using PLOGFONTA = LOGFONTA*;

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICW) == 60);
using LPTEXTMETRICW = TEXTMETRICW*;

// What font enumeration hands its callback: a NEWTEXTMETRICW (the metrics
// plus flags, cell height and em size) for outline fonts.
struct NEWTEXTMETRICW : TEXTMETRICW {
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};
static_assert(sizeof(NEWTEXTMETRICW) == 76);
struct ENUMLOGFONTW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
};
struct ENUMLOGFONTEXW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
    WCHAR elfScript[LF_FACESIZE];
};
// The callback gets an ENUMLOGFONTW (EnumFontFamiliesW) or ENUMLOGFONTEXW
// (EnumFontFamiliesExW) as its LOGFONTW, and a NEWTEXTMETRICW; it answers 0
// to stop.
using FONTENUMPROCW = int(CALLBACK*)(const LOGFONTW* lpelfe, const TEXTMETRICW* lpntme, DWORD FontType,
                                     LPARAM lParam);

// Weights, character sets, pitch and family.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_ULTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_DEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_ULTRABOLD 800
#define FW_HEAVY 900
#define FW_BLACK 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define PROOF_QUALITY 2
// Further character sets, output and clipping precisions and qualities of a
// LOGFONTW (values as documented for GDI).
#define MAC_CHARSET 77
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define JOHAB_CHARSET 130
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define OEM_CHARSET 255
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8
#define OUT_PS_ONLY_PRECIS 10
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define CLIP_MASK 0x0f
#define CLIP_LH_ANGLES 0x10
#define CLIP_TT_ALWAYS 0x20
#define CLIP_DFA_DISABLE 0x40
#define CLIP_DFA_OVERRIDE 0x40
#define CLIP_EMBEDDED 0x80
#define DRAFT_QUALITY 1
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
// tmPitchAndFamily bits (TMPF_FIXED_PITCH set means a variable pitch).
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08
// Font types of enumeration.
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004
#define NTM_REGULAR 0x00000040
#define NTM_BOLD 0x00000020
#define NTM_ITALIC 0x00000001
#define NTM_PS_OPENTYPE 0x00020000
#define NTM_TT_OPENTYPE 0x00040000

// Stock fonts.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define OBJ_FONT 6

// Text alignment.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define GDI_ERROR_ALIGN 0xFFFFFFFFu

// ExtTextOutW options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawTextW formats.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

extern "C" {

// A font object for the logical font; null with ERROR_INVALID_PARAMETER for
// a null pointer. CreateFontW fills a LOGFONTW from its arguments (a face
// name longer than 31 characters is cut).
PLATFORM_API HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf);
PLATFORM_API HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                                      DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                                      DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                                      DWORD iPitchAndFamily, LPCWSTR pszFaceName);

// The selected font's metrics in logical units.
PLATFORM_API BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm);
// The face the selected font was realised on: with lpName null the length
// needed with the terminator; else the characters copied with the
// terminator (cut to c); 0 on a bad context.
PLATFORM_API int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName);
// Width of the c characters (sum of their advances) and the cell height.
PLATFORM_API BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
// Advances of the characters iFirst..iLast (inclusive); FALSE with
// ERROR_INVALID_PARAMETER when iLast < iFirst.
PLATFORM_API BOOL WINAPI GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer);
PLATFORM_API BOOL WINAPI GetCharWidthW(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer);

PLATFORM_API UINT WINAPI SetTextAlign(HDC hdc, UINT align);
PLATFORM_API UINT WINAPI GetTextAlign(HDC hdc);

// Draws c characters at the reference point, placed by the text alignment
// (TA_UPDATECP draws at the current position and moves it past the text).
PLATFORM_API BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
// Like TextOutW; ETO_OPAQUE fills lprc with the background colour,
// ETO_CLIPPED keeps the drawing inside lprc; lpDx (when given) holds each
// character's advance.
PLATFORM_API BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprc, LPCWSTR lpString,
                                     UINT c, const INT* lpDx);
// Formats the text (cchText -1: up to its terminator) in the rectangle:
// lines broken at line feeds (unless DT_SINGLELINE) and, with DT_WORDBREAK,
// between words that pass the right edge (DT_EDITCONTROL also inside words
// longer than a line); DT_EXPANDTABS, "&" prefixes (unless DT_NOPREFIX; "&&"
// draws one "&"), DT_END_ELLIPSIS and DT_WORD_ELLIPSIS, horizontal
// alignment, and for single lines DT_VCENTER and DT_BOTTOM. Drawing is kept
// inside the rectangle unless DT_NOCLIP. With DT_CALCRECT nothing is drawn:
// the rectangle's right and bottom edges are set to the formatted text's
// extent. Answers the text's height (with DT_VCENTER or DT_BOTTOM the
// offset from the rectangle's top to the text's bottom); 0 on failure.
PLATFORM_API int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);

// Calls the callback once per family (lpLogfont's face name empty or null)
// or once per face of the named family; answers the callback's last answer
// (1 when it was never called). Outline families come as TRUETYPE_FONTTYPE;
// on a printer context the printer's device fonts come too, as
// DEVICE_FONTTYPE. EnumFontFamiliesExW takes the family from lfFaceName
// (lfCharSet DEFAULT_CHARSET or ANSI_CHARSET; other sets have no fonts).
PLATFORM_API int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam);
PLATFORM_API int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam,
                                            DWORD dwFlags);

}  // extern "C"

// ----- Printer contexts ------------------------------------------------------
//
// CreateDCW(u"WINSPOOL", printer name, null, devmode or null) opens a printer
// handle of its own (OpenPrinterW's errors pass through) and hands the
// printer to the printer driver registered for its driver name
// (machine/gdi.h); without one the context is not made (null,
// ERROR_UNKNOWN_PRINTER_DRIVER). The driver gives the device's resolution
// and page for GetDeviceCaps (TECHNOLOGY answers DT_RASPRINTER). A document
// runs StartDocW (the spooler's job id, or SP_ERROR), StartPage, EndPage ...
// EndDoc, each going to the spooler (StartDocPrinterW, StartPagePrinter,
// EndPagePrinter, EndDocPrinter on the context's handle) and to the driver;
// calls out of order give SP_ERROR with ERROR_INVALID_PARAMETER. AbortDoc
// (and DeleteDC of a context with a document open) tells the driver and
// aborts the spooler's document (AbortPrinter: job and spool file go, or
// the job stays when its spool file cannot be removed).
// ExtEscape goes to the driver's escape; other contexts support no escapes
// (0). Each step tells the driver's user interface the spooler's document
// events (win/docevent.h, machine/gdi.h). The context keeps every call it received
// in its journal (machine/gdi.h). Printer contexts draw nowhere: text on
// them is measured and journalled.

#define DT_RASPRINTER 2
#define SP_ERROR (-1)
#define QUERYESCSUPPORT 8
#define DI_APPBANDING 0x00000001

struct DEVMODEW;

struct DOCINFOW {
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;
    LPCWSTR lpszDatatype;
    DWORD fwType;
};
using LPDOCINFOW = DOCINFOW*;

extern "C" {

PLATFORM_API int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi);
PLATFORM_API int WINAPI StartPage(HDC hdc);
PLATFORM_API int WINAPI EndPage(HDC hdc);
PLATFORM_API int WINAPI EndDoc(HDC hdc);
PLATFORM_API int WINAPI AbortDoc(HDC hdc);
// Resets a printer context between pages with another devmode: the driver's
// user interface hears DOCUMENTEVENT_RESETDCPRE, the device takes the
// devmode, then RESETDCPOST. The context, or null (ERROR_INVALID_PARAMETER
// inside a page, ERROR_INVALID_HANDLE for another context, the device's
// error when it refuses the devmode).
PLATFORM_API HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* lpdm);
// The driver's answer: > 0 done, 0 not supported, < 0 failed.
PLATFORM_API int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput,
                                  LPSTR lpOutData);

}  // extern "C"

// ----- Icons -----------------------------------------------------------------
//
// An icon holds a copy of an AND mask (1 bit) and, for colour icons, a colour
// bitmap of the same size; a monochrome icon's mask is twice as high (the AND
// half on top of the XOR half). Icons are drawing objects, counted per kind.
// Icons are also loaded from resources and files (win/images.h); a shared one
// (LR_SHARED, LoadIconW) is the process's: DestroyIcon answers TRUE and
// leaves it, and it is not counted.

struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
using PICONINFO = ICONINFO*;

#define ERROR_INVALID_CURSOR_HANDLE 1402L

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008
#define DI_NOMIRROR 0x0010

extern "C" {

// Copies the bitmaps; null with ERROR_INVALID_PARAMETER without a mask or
// when the sizes disagree.
PLATFORM_API HICON WINAPI CreateIconIndirect(PICONINFO piconinfo);
// FALSE with ERROR_INVALID_CURSOR_HANDLE for a handle that is no icon (or
// one destroyed already); TRUE, keeping it, for a shared icon.
PLATFORM_API BOOL WINAPI DestroyIcon(HICON hIcon);
// New copies of the icon's bitmaps, which the caller deletes.
PLATFORM_API BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo);
// Draws the icon at (xLeft, yTop) stretched to cxWidth x cyWidth (0: the
// icon's own size, or 32 x 32 with DI_DEFAULTSIZE). DI_MASK applies the AND
// mask, DI_IMAGE copies the image, DI_NORMAL both (AND, then XOR); a 32-bit
// colour image with alpha values is blended by them instead. With
// hbrFlickerFreeDraw the rectangle is filled with that brush first.
PLATFORM_API BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
                                    UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw, UINT diFlags);
// DrawIconEx at the default icon size (32 x 32), DI_NORMAL.
PLATFORM_API BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon);

}  // extern "C"
