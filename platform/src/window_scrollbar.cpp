// ShowScrollBar: a window's own scroll bars are its WS_HSCROLL and
// WS_VSCROLL styles; the scroll-bar controls (SB_CTL) are not kept here.
#include "win/user.h"
#include "win/window.h"

BOOL WINAPI ShowScrollBar(HWND hWnd, int wBar, BOOL bShow)
{
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    LONG_PTR bits = 0;
    if (wBar == SB_HORZ) bits = WS_HSCROLL;
    else if (wBar == SB_VERT) bits = WS_VSCROLL;
    else if (wBar == SB_BOTH) bits = WS_HSCROLL | WS_VSCROLL;
    if (bits == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const LONG_PTR style = GetWindowLongPtrW(hWnd, GWL_STYLE);
    const LONG_PTR wanted = bShow ? (style | bits) : (style & ~bits);
    if (wanted != style) {
        SetWindowLongPtrW(hWnd, GWL_STYLE, wanted);
        InvalidateRect(hWnd, nullptr, TRUE);
    }
    return TRUE;
}
