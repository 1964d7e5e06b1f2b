// The trackbar (msctls_trackbar32): a thumb on a range, moved by line,
// page, to either end or dragged.
#include <algorithm>

#include "controls.h"
#include "controls_common.h"

namespace platform::controls {
namespace {

struct TrackbarState {
    LONG minimum = 0;
    LONG maximum = 100;
    LONG position = 0;
    LONG page = 20;
    LONG line = 1;
    LONG ticFrequency = 1;
};

constexpr LONG kThumbHalf = 5;  // the thumb is 11 pixels across

LONG Clamped(const TrackbarState& s, LONG value) { return std::clamp(value, s.minimum, std::max(s.minimum, s.maximum)); }

void Scrolled(HWND window, int code, LONG position)
{
    HWND parent = GetParent(window);
    if (!parent) return;
    const UINT message = (StyleOf(window) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    const bool carries = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
    SendMessageW(parent, message, MAKEWPARAM(code, carries ? position : 0), reinterpret_cast<LPARAM>(window));
}

// One move of the user: the thumb moves, then the parent hears the code (a
// move that cannot happen, such as a page up at the minimum, is not
// reported), and the end of the move.
void UserMove(TrackbarState& s, HWND window, int code, LONG position)
{
    LONG target = s.position;
    switch (code) {
    case TB_LINEUP: target = s.position - s.line; break;
    case TB_LINEDOWN: target = s.position + s.line; break;
    case TB_PAGEUP: target = s.position - s.page; break;
    case TB_PAGEDOWN: target = s.position + s.page; break;
    case TB_TOP: target = s.minimum; break;
    case TB_BOTTOM: target = s.maximum; break;
    case TB_THUMBTRACK:
    case TB_THUMBPOSITION: target = position; break;
    default: break;
    }
    target = Clamped(s, target);
    if (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) {
        s.position = target;
        Scrolled(window, TB_THUMBTRACK, s.position);
        Scrolled(window, TB_THUMBPOSITION, s.position);
    } else if (code != TB_ENDTRACK && target != s.position) {
        s.position = target;
        Scrolled(window, code, s.position);
    }
    Scrolled(window, TB_ENDTRACK, s.position);
}

LRESULT Handle(TrackbarState& s, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TBM_GETPOS: return s.position;
    case TBM_SETPOS: s.position = Clamped(s, static_cast<LONG>(lParam)); return 0;
    case TBM_GETRANGEMIN: return s.minimum;
    case TBM_GETRANGEMAX: return s.maximum;
    case TBM_SETRANGE:
        s.minimum = static_cast<SHORT>(LOWORD(lParam));
        s.maximum = static_cast<SHORT>(HIWORD(lParam));
        s.position = Clamped(s, s.position);
        return 0;
    case TBM_SETRANGEMIN:
        s.minimum = static_cast<LONG>(lParam);
        s.position = Clamped(s, s.position);
        return 0;
    case TBM_SETRANGEMAX:
        s.maximum = static_cast<LONG>(lParam);
        s.position = Clamped(s, s.position);
        return 0;
    case TBM_SETPAGESIZE: {
        const LONG previous = s.page;
        s.page = static_cast<LONG>(lParam);
        return previous;
    }
    case TBM_GETPAGESIZE: return s.page;
    case TBM_SETLINESIZE: {
        const LONG previous = s.line;
        s.line = static_cast<LONG>(lParam);
        return previous;
    }
    case TBM_GETLINESIZE: return s.line;
    case TBM_SETTICFREQ:
        if (wParam > 0) s.ticFrequency = static_cast<LONG>(wParam);
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT:
        case VK_UP: UserMove(s, window, TB_LINEUP, 0); break;
        case VK_RIGHT:
        case VK_DOWN: UserMove(s, window, TB_LINEDOWN, 0); break;
        case VK_PRIOR: UserMove(s, window, TB_PAGEUP, 0); break;
        case VK_NEXT: UserMove(s, window, TB_PAGEDOWN, 0); break;
        case VK_HOME: UserMove(s, window, TB_TOP, 0); break;
        case VK_END: UserMove(s, window, TB_BOTTOM, 0); break;
        default: break;
        }
        return 0;
    case WM_LBUTTONDOWN: {
        // A click on the channel pages toward the click; a click on the
        // thumb starts a drag that ends where it began.
        RECT client{};
        GetClientRect(window, &client);
        const bool vertical = (StyleOf(window) & TBS_VERT) != 0;
        const LONG length = std::max<LONG>(1, vertical ? client.bottom : client.right);
        const LONG at = vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        const LONG span = std::max<LONG>(1, s.maximum - s.minimum);
        const LONG thumb = (s.position - s.minimum) * length / span;
        SetFocus(window);
        if (at < thumb - kThumbHalf) UserMove(s, window, TB_PAGEUP, 0);
        else if (at > thumb + kThumbHalf) UserMove(s, window, TB_PAGEDOWN, 0);
        else UserMove(s, window, TB_THUMBPOSITION, s.position);
        return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK TrackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProcedure<TrackbarState, Handle>(window, message, wParam, lParam);
}

}  // namespace platform::controls
