// Headless windows: the window tree with each window's class, text, styles,
// owning module and data. Classes, procedures and messages are in
// win/user.h; CreateWindowExW needs a registered class (else
// ERROR_CANNOT_FIND_WND_CLASS) and sends WM_NCCREATE and WM_CREATE, and the
// text calls go through WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH.
//
// A window created with a parent is a child of it; DestroyWindow destroys
// the window's children and owned windows with it. GetParent answers the
// parent of a child window and the owner of a WS_POPUP window (the
// hWndParent given without WS_CHILD, or that window's top-level window
// when it is a child); other top-level windows have none.
#pragma once

#include "win/types.h"

using HMENU = struct HMENU__*;

#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_CAPTION 0x00C00000u

#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)

#define GCL_STYLE (-26)

#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_INDEX 1413L

extern "C" {

// Null with ERROR_INVALID_WINDOW_HANDLE when hWndParent is not a window.
PLATFORM_API HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                                         DWORD dwStyle, int X, int Y, int nWidth, int nHeight, HWND hWndParent,
                                         HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
PLATFORM_API BOOL WINAPI DestroyWindow(HWND hWnd);
PLATFORM_API BOOL WINAPI IsWindow(HWND hWnd);
// Null (last error 0) for a top-level window that is not an owned pop-up.
PLATFORM_API HWND WINAPI GetParent(HWND hWnd);
PLATFORM_API BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString);
// Copies at most nMaxCount - 1 characters and a terminator; returns the
// characters copied (0 for an empty text or an invalid window).
PLATFORM_API int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
PLATFORM_API int WINAPI GetWindowTextLengthW(HWND hWnd);
// GWL_STYLE, GWL_EXSTYLE, GWLP_WNDPROC, GWLP_HINSTANCE, GWLP_HWNDPARENT,
// GWLP_ID, GWLP_USERDATA, and offsets 0 and up into the class's extra
// window bytes; another index (or an offset past the extra bytes) gives 0
// with ERROR_INVALID_INDEX. The setter returns the previous value.
PLATFORM_API LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex);
PLATFORM_API LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);

// The window's class: GCL_STYLE only (its class styles, shared by every
// window of the class); another index gives 0 with ERROR_INVALID_INDEX, a
// window that is not there 0 with ERROR_INVALID_WINDOW_HANDLE. The setter
// returns the previous value.
PLATFORM_API ULONG_PTR WINAPI GetClassLongPtrW(HWND hWnd, int nIndex);
PLATFORM_API ULONG_PTR WINAPI SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);

// Calls the procedure for every descendant of the window, depth first in
// creation order (a child, then its children, then the next child), until
// it answers FALSE. FALSE with ERROR_INVALID_WINDOW_HANDLE for a parent that
// is not a window; otherwise TRUE.
using WNDENUMPROC = BOOL(CALLBACK*)(HWND, LPARAM);
PLATFORM_API BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);

}  // extern "C"
