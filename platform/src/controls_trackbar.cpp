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

// The channel runs the control's length less half a thumb at either end,
// so the thumb stays whole at both ends of the range.
struct Geometry {
    bool vertical;
    LONG start;   // where the minimum's thumb centre is
    LONG length;  // from the minimum's centre to the maximum's
    LONG across;  // the client's other side
};

Geometry GeometryOf(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    const bool vertical = (StyleOf(window) & TBS_VERT) != 0;
    const LONG along = vertical ? client.bottom : client.right;
    const LONG start = kThumbHalf + 3;
    return Geometry{vertical, start, std::max<LONG>(1, along - 2 * start), vertical ? client.right : client.bottom};
}

// The centre of the thumb for a value along the channel.
LONG Place(const TrackbarState& s, const Geometry& g, LONG value)
{
    const LONG span = std::max<LONG>(1, s.maximum - s.minimum);
    return g.start + (Clamped(s, value) - s.minimum) * g.length / span;
}

// The channel, the tick marks below (right of) it and the thumb at the
// position.
void Paint(const TrackbarState& s, HWND window)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr) return;
    EraseBackground(window, dc, WM_CTLCOLORSTATIC);
    const Geometry g = GeometryOf(window);
    const DWORD style = StyleOf(window);
    // Coordinates along and across the channel, turned for a vertical bar.
    auto point = [&](LONG along, LONG across) { return g.vertical ? POINT{across, along} : POINT{along, across}; };
    auto box = [&](LONG a1, LONG c1, LONG a2, LONG c2) {
        const POINT p1 = point(a1, c1);
        const POINT p2 = point(a2, c2);
        return RECT{p1.x, p1.y, p2.x, p2.y};
    };
    const LONG channel = 8;  // the channel's middle across
    const RECT track = box(g.start - 2, channel - 2, g.start + g.length + 3, channel + 2);
    FillColour(dc, track, GetSysColor(COLOR_WINDOW));
    Frame(dc, track);
    if (!(style & TBS_NOTICKS)) {
        // Every frequency step with TBS_AUTOTICKS, else the two ends.
        auto tick = [&](LONG value) {
            const POINT from = point(Place(s, g, value), channel + 12);
            const POINT to = point(Place(s, g, value), channel + 16);
            MoveToEx(dc, from.x, from.y, nullptr);
            LineTo(dc, to.x, to.y);
        };
        const LONG step = (style & TBS_AUTOTICKS) ? std::max<LONG>(1, s.ticFrequency) : std::max<LONG>(1, s.maximum - s.minimum);
        for (LONG value = s.minimum; value < s.maximum; value += step) tick(value);
        tick(s.maximum);
    }
    const LONG centre = Place(s, g, s.position);
    const RECT thumb = box(centre - kThumbHalf, channel - 7, centre + kThumbHalf + 1, channel + 8);
    FillColour(dc, thumb, GetSysColor(IsWindowEnabled(window) ? COLOR_HIGHLIGHT : COLOR_GRAYTEXT));
    Frame(dc, thumb);
    EndPaint(window, &paint);
}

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
        const Geometry g = GeometryOf(window);
        const LONG at = g.vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        const LONG thumb = Place(s, g, s.position);
        SetFocus(window);
        if (at < thumb - kThumbHalf) UserMove(s, window, TB_PAGEUP, 0);
        else if (at > thumb + kThumbHalf) UserMove(s, window, TB_PAGEDOWN, 0);
        else UserMove(s, window, TB_THUMBPOSITION, s.position);
        return 0;
    }
    case WM_PAINT: Paint(s, window); return 0;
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
