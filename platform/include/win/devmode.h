// The public devmode (printer form) and its field bits.
#pragma once

#include <cstddef>

#include "win/types.h"

// Counted in WCHARs, not bytes: each name array takes 64 bytes, so dmSpecVersion starts at offset
// 64 and a name must fit 32 characters with its NUL.
#define CCHDEVICENAME 32
#define CCHFORMNAME 32

// Printer-side layout of the public devmode; 220 bytes, the display variant of
// the union at offset 76 is not used by a printer driver.
struct DEVMODEW {
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    // Bytes of the public part alone; the driver's private data, dmDriverExtra bytes long, starts
    // dmSize bytes from the start, so a whole devmode takes dmSize + dmDriverExtra bytes.
    WORD dmSize;
    WORD dmDriverExtra;
    // DM_ bits telling which members below hold a value; a member whose bit is clear is not to be
    // relied on.
    DWORD dmFields;
    SHORT dmOrientation;
    SHORT dmPaperSize;
    // Length and width are in tenths of a millimetre: A4 is 2970 by 2100.
    SHORT dmPaperLength;
    SHORT dmPaperWidth;
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    // A positive value is a resolution in dots per inch, a negative one a device-independent
    // quality level.
    SHORT dmPrintQuality;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    WCHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmNup;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
using PDEVMODEW = DEVMODEW*;
using LPDEVMODEW = DEVMODEW*;
// The last thirteen DWORDs start at 168 without padding (102 + 64 for dmFormName + 2 for
// dmLogPixels), and 168 + 13 * 4 gives 220.
static_assert(sizeof(DEVMODEW) == 220);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmColor) == 92);
static_assert(offsetof(DEVMODEW, dmFormName) == 102);
static_assert(offsetof(DEVMODEW, dmBitsPerPel) == 168);
static_assert(offsetof(DEVMODEW, dmMediaType) == 196);

#define DM_SPECVERSION 0x0401

#define DM_ORIENTATION 0x00000001u
#define DM_PAPERSIZE 0x00000002u
#define DM_PAPERLENGTH 0x00000004u
#define DM_PAPERWIDTH 0x00000008u
#define DM_SCALE 0x00000010u
#define DM_POSITION 0x00000020u
#define DM_NUP 0x00000040u
#define DM_COPIES 0x00000100u
#define DM_DEFAULTSOURCE 0x00000200u
#define DM_PRINTQUALITY 0x00000400u
#define DM_COLOR 0x00000800u
#define DM_DUPLEX 0x00001000u
#define DM_YRESOLUTION 0x00002000u
#define DM_TTOPTION 0x00004000u
#define DM_COLLATE 0x00008000u
#define DM_FORMNAME 0x00010000u
#define DM_LOGPIXELS 0x00020000u
#define DM_ICMMETHOD 0x00800000u
#define DM_ICMINTENT 0x01000000u
#define DM_MEDIATYPE 0x02000000u
#define DM_DITHERTYPE 0x04000000u

#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
// dmPaperSize of a size the devmode's length and width give.
#define DMPAPER_USER 256
// dmICMIntent: saturation for graphics.
#define DMICM_SATURATE 1
// dmTTOption: how the core prints a TrueType font.
#define DMTT_BITMAP 1
#define DMTT_DOWNLOAD 2
#define DMTT_SUBDEV 3
#define DMTT_DOWNLOAD_OUTLINE 4
#define DMDUP_SIMPLEX 1
// Vertical binds on the long edge, horizontal on the short edge.
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3

#define DMBIN_UPPER 1
// Same value as DMBIN_UPPER, so one switch cannot have a case for both.
#define DMBIN_ONLYONE 1
#define DMBIN_LOWER 2
#define DMBIN_MIDDLE 3
#define DMBIN_MANUAL 4
#define DMBIN_ENVELOPE 5
#define DMBIN_ENVMANUAL 6
#define DMBIN_AUTO 7
#define DMBIN_TRACTOR 8
#define DMBIN_SMALLFMT 9
#define DMBIN_LARGEFMT 10
#define DMBIN_LARGECAPACITY 11
#define DMBIN_CASSETTE 14
#define DMBIN_FORMSOURCE 15
// Driver-defined bins are numbered from here up.
#define DMBIN_USER 256

#define DMMEDIA_STANDARD 1
#define DMMEDIA_TRANSPARENCY 2
#define DMMEDIA_GLOSSY 3
#define DMMEDIA_USER 256
