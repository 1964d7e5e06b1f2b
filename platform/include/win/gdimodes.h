// The raster mix mode, the window origin and the clipping region of a device
// context, as the overlay drawing on printer contexts sets them up.
//
// SetROP2 answers the previous mix (0 with ERROR_INVALID_PARAMETER for a mode
// outside R2_BLACK..R2_WHITE, or ERROR_INVALID_HANDLE for a bad context);
// the mode is kept per context (not by SaveDC) and drawing does not use it.
// GetWindowOrgEx gives the origin SetWindowOrgEx set. Contexts have no
// clipping regions: SelectClipRgn(dc, NULL) answers NULLREGION, a region
// handle is refused (ERROR, ERROR_INVALID_HANDLE).
#pragma once

#include "win/gdi.h"
#include "win/types.h"

#define R2_BLACK 1
#define R2_NOTXORPEN 10
#define R2_COPYPEN 13
#define R2_WHITE 16
#define NULLREGION 1
#define RGN_ERROR 0

struct HRGN__;
using HRGN = HRGN__*;

extern "C" {

PLATFORM_API int WINAPI SetROP2(HDC hdc, int rop2);
PLATFORM_API int WINAPI GetROP2(HDC hdc);
PLATFORM_API BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppt);
PLATFORM_API int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);

}  // extern "C"
