// Window state: relations in the tree, visibility, enabled state, focus,
// activation, capture, rectangles and painting.
#include <algorithm>
#include <cstring>

#include "api_call.h"
#include "machine/machine.h"
#include "win/threads.h"
#include "window_table.h"

namespace platform::windows {
namespace {

// Keeps the changing state of windows: flags and rectangles in the shared table, and the focus,
// active and capture handles in one ThreadState per thread. Functions change state under the
// table's lock and release it before sending the messages that announce the change, so a handler
// already sees the new state and may change it again. Screen positions are not stored but worked
// out by climbing the parent chain through ScreenRect and ClientOrigin. Painting rests on a single
// needsPaint mark per window, with no record of which part is out of date.
struct ThreadState {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
};

std::map<DWORD, ThreadState>& States()
{
    // Allocated once and never freed, so no destructor runs at exit while another thread may still
    // be using it.
    static auto* states = new std::map<DWORD, ThreadState>;  // guarded by the table's lock
    return *states;
}

// Looking up a thread for the first time inserts an empty entry, so even the plain getters modify
// the map and need the lock.
ThreadState& StateOf(DWORD thread) { return States()[thread]; }

// Climbs only while the window is a WS_CHILD, because the parent field of a top-level window holds
// its owner: an owned dialog does not count as inside its owner. The map is searched directly,
// since Find would set the last error for an unknown handle.
bool IsAncestorOrSelf(Table& t, HWND ancestor, HWND window)
{
    for (HWND h = window; h;) {
        if (h == ancestor) return true;
        const Window* w = t.windows.count(h) ? t.windows[h].get() : nullptr;
        if (!w || !(w->style & WS_CHILD)) return false;
        h = w->parent;
    }
    return false;
}

// The window, when there is a rectangle to answer in (else null with the
// error).
const Window* WithRect(Table& t, HWND hWnd, LPRECT rect)
{
    const Window* w = Find(t, hWnd);
    if (w && !rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return w;
}

// Moves and sizes a window, sending what the real system sends when the
// position and size change.
BOOL Place(HWND hWnd, int x, int y, int cx, int cy, UINT flags)
{
    RECT old{};
    {
        Table& t = Windows();
        Guard guard(t.lock);
        const Window* w = Find(t, hWnd);
        if (!w) return FALSE;
        old = w->rect;
    }
    // Negative sizes become 0 here, before any handler sees them.
    WINDOWPOS pos{hWnd, nullptr, x, y, std::max(cx, 0), std::max(cy, 0), flags};
    if (flags & SWP_NOMOVE) {
        pos.x = old.left;
        pos.y = old.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = old.right - old.left;
        pos.cy = old.bottom - old.top;
    }
    // The handler gets a pointer to pos and may alter it, so everything below uses pos and not the
    // arguments. It may also destroy the window, hence the second lookup.
    Send(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    {
        Table& t = Windows();
        Guard guard(t.lock);
        Window* w = Find(t, hWnd);
        if (!w) return FALSE;
        w->rect = RECT{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
        if (!(flags & SWP_NOREDRAW)) w->needsPaint = true;
    }
    Send(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (pos.x != old.left || pos.y != old.top) Send(hWnd, WM_MOVE, 0, MAKELPARAM(pos.x, pos.y));
    // WM_SIZE carries the client size, not the outer one: 200 by 100 with a border of 4 and a
    // caption of 20 is sent as 192 by 72. The styles are read again because a handler may have
    // changed them.
    if (pos.cx != old.right - old.left || pos.cy != old.bottom - old.top) {
        const Frame f = FrameOf(static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_STYLE)),
                                static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_EXSTYLE)));
        Send(hWnd, WM_SIZE, 0,
             MAKELPARAM(std::max(pos.cx - 2 * f.border, 0), std::max(pos.cy - 2 * f.border - f.caption, 0)));
    }
    // Visibility changes last, once the new rectangle is stored and announced; ShowWindow sends
    // its own message.
    if (flags & SWP_SHOWWINDOW) ShowWindow(hWnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
    return TRUE;
}

}  // namespace

// On success the caller owns both the context and the bitmap, and the bitmap is already selected.
// On failure both outputs are null.
bool MakeSurface(int width, int height, HDC& dc, HBITMAP& surface)
{
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    // The bitmap is made to match the screen, because a new memory context holds a monochrome
    // bitmap and matching that would lose the colours.
    surface = CreateCompatibleBitmap(screen, std::max(width, 1), std::max(height, 1));
    ReleaseDC(nullptr, screen);
    if (!dc || !surface) {
        if (surface) DeleteObject(surface);
        if (dc) DeleteDC(dc);
        dc = nullptr;
        surface = nullptr;
        return false;
    }
    SelectObject(dc, surface);
    return true;
}

// Compares handles only, so it works whether or not the window is still in the table. The slots
// are emptied without sending focus, activation or capture messages.
void ForgetState(HWND hWnd)
{
    Table& t = Windows();
    Guard guard(t.lock);
    for (auto& [thread, state] : States())
        for (HWND* slot : {&state.focus, &state.active, &state.capture})
            if (*slot == hWnd) *slot = nullptr;
}

// The widest matching border wins. WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a
// captioned window gets at least 3, or 4 with WS_THICKFRAME; WS_EX_CLIENTEDGE then makes that 6.
Frame FrameOf(DWORD style, DWORD exStyle)
{
    Frame f;
    if (style & WS_THICKFRAME)
        f.border = 4;
    else if (style & WS_DLGFRAME)
        f.border = 3;
    else if (style & WS_BORDER)
        f.border = 1;
    if (exStyle & WS_EX_CLIENTEDGE) f.border += 2;
    // Both bits must be set; testing for either one would give a caption to a window that only has
    // a border.
    if ((style & WS_CAPTION) == WS_CAPTION) f.caption = GetSystemMetrics(SM_CYCAPTION);
    return f;
}

// Recurses with ClientOrigin up to the top-level window, whose rectangle is already in screen
// coordinates. A child at left 10 in a parent whose client origin is at 104 ends up at 114. The
// caller holds the table's lock.
RECT ScreenRect(Table& t, const Window& w)
{
    RECT r = w.rect;
    if ((w.style & WS_CHILD) && w.parent)
        if (const Window* p = Find(t, w.parent)) {
            const POINT origin = ClientOrigin(t, *p);
            r.left += origin.x;
            r.right += origin.x;
            r.top += origin.y;
            r.bottom += origin.y;
        }
    return r;
}

POINT ClientOrigin(Table& t, const Window& w)
{
    const RECT r = ScreenRect(t, w);
    const Frame f = FrameOf(w.style, w.exStyle);
    return POINT{r.left + f.border, r.top + f.border + f.caption};
}

}  // namespace platform::windows

using namespace platform::windows;

extern "C" {

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd)
{
    Table& t = Windows();
    Guard guard(t.lock);
    // A window is not its own child, although IsAncestorOrSelf would say so.
    if (hWnd == hWndParent || !t.windows.count(hWnd)) return FALSE;
    return IsAncestorOrSelf(t, hWndParent, hWnd) ? TRUE : FALSE;
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const Window* w = Find(t, hWnd);
    if (!w) return nullptr;
    // Cleared so that a null answer meaning "no such relative" can be told from a failure.
    SetLastError(NO_ERROR);
    if (uCmd == GW_CHILD) {
        const auto children = Children(t, hWnd);
        return children.empty() ? nullptr : children.front();
    }
    if (uCmd == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->parent;
    // Siblings of a top-level window are all top-level windows, whoever owns them. Both lists run
    // in creation order, so first, next and last refer to that order and not to stacking.
    const auto siblings = (w->style & WS_CHILD) ? Children(t, w->parent) : [&] {
        std::vector<HWND> top;
        for (const auto& [handle, other] : t.windows)
            if (!(other->style & WS_CHILD)) top.push_back(handle);
        return top;
    }();
    const auto at = std::find(siblings.begin(), siblings.end(), hWnd);
    switch (uCmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return at + 1 < siblings.end() ? *(at + 1) : nullptr;
    case GW_HWNDPREV: return at > siblings.begin() ? *(at - 1) : nullptr;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const Window* w = Find(t, hwnd);
    if (!w) return nullptr;
    switch (gaFlags) {
    case GA_PARENT: return (w->style & WS_CHILD) ? w->parent : nullptr;
    case GA_ROOT:
    case GA_ROOTOWNER: {
        HWND h = hwnd;
        for (;;) {
            const Window* cur = Find(t, h);
            // GA_ROOT stops at the first window that is not a child; GA_ROOTOWNER goes on through
            // owners as well.
            const bool up = (cur->style & WS_CHILD) || (gaFlags == GA_ROOTOWNER && cur->parent);
            if (!up || !cur->parent) return h;
            h = cur->parent;
        }
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

// Looks at direct children only and returns the first hit in creation order. The result is null
// when the point lies outside the client area, and the parent itself when no child is hit.
HWND WINAPI ChildWindowFromPointEx(HWND hWndParent, POINT pt, UINT flags)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const Window* parent = Find(t, hWndParent);
    if (!parent) return nullptr;
    RECT client{};
    GetClientRect(hWndParent, &client);
    if (!PtInRect(&client, pt)) return nullptr;
    for (HWND child : Children(t, hWndParent)) {
        const Window* w = Find(t, child);
        if (!w) continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(w->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (w->style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (w->exStyle & WS_EX_TRANSPARENT)) continue;
        // A child's rectangle is stored in the parent's client coordinates, the same as pt, so no
        // conversion is needed.
        if (PtInRect(&w->rect, pt)) return child;
    }
    return hWndParent;
}

HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT pt) { return ChildWindowFromPointEx(hWndParent, pt, CWP_ALL); }

// Lies 2 below the value the table's handles start from, so it does not coincide with a handle
// counted up from there.
HWND WINAPI GetDesktopWindow() { return reinterpret_cast<HWND>(0x10010 - 2); }

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const Window* w = Find(t, hWnd);
    if (!w) return 0;
    // The process is reported as the current one for every window found; for an unknown handle the
    // output is left untouched.
    if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
    return w->thread;
}

// Treats every command other than SW_HIDE as a plain show, and returns whether the window was
// visible before, not whether the call succeeded.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    bool wasVisible = false;
    const bool show = nCmdShow != SW_HIDE;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        Window* w = Find(t, hWnd);
        if (!w) return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        // Nothing changes, so no message is sent and no repaint is requested.
        if (wasVisible == show) return wasVisible ? TRUE : FALSE;
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        // Hiding also drops a pending paint.
        w->needsPaint = show;
    }
    Send(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!show) {
        // Hiding the window with the focus (or its parent) leaves no focus in it.
        HWND focus = GetFocus();
        if (focus && (focus == hWnd || IsChild(hWnd, focus))) SetFocus(nullptr);
    }
    return wasVisible ? TRUE : FALSE;
}

// The window and each parent up to the top-level window must have WS_VISIBLE; a visible child of a
// hidden parent answers FALSE. The owner of a top-level window does not matter.
BOOL WINAPI IsWindowVisible(HWND hWnd)
{
    Table& t = Windows();
    Guard guard(t.lock);
    for (HWND h = hWnd; h;) {
        const Window* w = t.windows.count(h) ? t.windows[h].get() : nullptr;
        if (!w || !(w->style & WS_VISIBLE)) return FALSE;
        if (!(w->style & WS_CHILD)) return TRUE;
        h = w->parent;
    }
    return FALSE;
}

// Returns whether the window was disabled before the call, so enabling a disabled window gives
// TRUE and a bad handle gives FALSE.
BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable)
{
    bool wasDisabled = false;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        Window* w = Find(t, hWnd);
        if (!w) return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (wasDisabled == !bEnable) return wasDisabled ? TRUE : FALSE;
        if (bEnable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        w->needsPaint = true;
    }
    if (!bEnable) {
        // Focus is taken away before WM_ENABLE is sent, so that handler no longer finds it in the
        // disabled window. GetFocus sees only the calling thread's focus.
        HWND focus = GetFocus();
        if (focus && (focus == hWnd || IsChild(hWnd, focus))) SetFocus(nullptr);
    }
    Send(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const Window* w = Find(t, hWnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Null means refused as well as "nothing had the focus before". A window of another thread sets
// ERROR_ACCESS_DENIED, while a disabled one is refused without setting an error here.
HWND WINAPI SetFocus(HWND hWnd)
{
    HWND old = nullptr;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        const DWORD self = GetCurrentThreadId();
        if (hWnd) {
            const Window* w = Find(t, hWnd);
            if (!w) return nullptr;
            if (w->thread != self || (w->style & WS_DISABLED)) {
                if (w->thread != self) SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
        }
        ThreadState& state = StateOf(self);
        old = state.focus;
        if (old == hWnd) return old;
        state.focus = hWnd;
    }
    if (old && IsWindow(old)) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere; without this check the window
    // would be told it has a focus it already lost.
    if (hWnd && GetFocus() == hWnd) Send(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND WINAPI GetFocus()
{
    Table& t = Windows();
    Guard guard(t.lock);
    return StateOf(GetCurrentThreadId()).focus;
}

HWND WINAPI GetActiveWindow()
{
    Table& t = Windows();
    Guard guard(t.lock);
    return StateOf(GetCurrentThreadId()).active;
}

// The slot belongs to the calling thread, whichever thread made the window. The old window is told
// first, and each message names the other window in lParam.
HWND WINAPI SetActiveWindow(HWND hWnd)
{
    HWND old = nullptr;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        if (hWnd && !Find(t, hWnd)) return nullptr;
        ThreadState& state = StateOf(GetCurrentThreadId());
        old = state.active;
        if (old == hWnd) return old;
        state.active = hWnd;
    }
    if (old && IsWindow(old)) Send(old, WM_ACTIVATE, 0 /* WA_INACTIVE */, reinterpret_cast<LPARAM>(hWnd));
    if (hWnd) Send(hWnd, WM_ACTIVATE, 1 /* WA_ACTIVE */, reinterpret_cast<LPARAM>(old));
    return old;
}

BOOL WINAPI SetForegroundWindow(HWND hWnd)
{
    if (!IsWindow(hWnd)) return FALSE;
    // A child cannot be active itself, so its top-level window is activated in its place.
    SetActiveWindow(GetAncestor(hWnd, GA_ROOT));
    return TRUE;
}

// Only swaps the slot; the window that loses the capture gets no message here, unlike in
// ReleaseCapture.
HWND WINAPI SetCapture(HWND hWnd)
{
    Table& t = Windows();
    Guard guard(t.lock);
    if (hWnd && !Find(t, hWnd)) return nullptr;
    ThreadState& state = StateOf(GetCurrentThreadId());
    HWND old = state.capture;
    state.capture = hWnd;
    return old;
}

BOOL WINAPI ReleaseCapture()
{
    HWND old = nullptr;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        ThreadState& state = StateOf(GetCurrentThreadId());
        old = state.capture;
        // Cleared before the message goes out, so GetCapture inside the WM_CAPTURECHANGED handler
        // already returns null.
        state.capture = nullptr;
    }
    if (old && IsWindow(old)) Send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture()
{
    Table& t = Windows();
    Guard guard(t.lock);
    return StateOf(GetCurrentThreadId()).capture;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const Window* w = WithRect(t, hWnd, lpRect);
    if (!w) return FALSE;
    *lpRect = ScreenRect(t, *w);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const Window* w = WithRect(t, hWnd, lpRect);
    if (!w) return FALSE;
    // The client area is the outer size less the frame, never below 0: 300 by 200 with a border of
    // 4 and a caption of 20 leaves 292 by 172.
    const Frame f = FrameOf(w->style, w->exStyle);
    *lpRect = RECT{0, 0, std::max<LONG>(w->rect.right - w->rect.left - 2 * f.border, 0),
                   std::max<LONG>(w->rect.bottom - w->rect.top - 2 * f.border - f.caption, 0)};
    return TRUE;
}

// The reverse of GetClientRect: with the same frame, a client of 292 by 172 at (0, 0) becomes (-4,
// -24, 296, 176), which is 300 by 200. A menu adds its height at the top only.
BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle)
{
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Frame f = FrameOf(dwStyle, dwExStyle);
    lpRect->left -= f.border;
    lpRect->right += f.border;
    lpRect->top -= f.border + f.caption + (bMenu ? GetSystemMetrics(SM_CYMENU) : 0);
    lpRect->bottom += f.border;
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    return Place(hWnd, X, Y, nWidth, nHeight, SWP_NOZORDER | (bRepaint ? 0u : SWP_NOREDRAW));
}

// The insert-after handle is ignored, because windows keep creation order.
BOOL WINAPI SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT uFlags)
{
    return Place(hWnd, X, Y, cx, cy, uFlags);
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const Window* w = Find(t, hWnd);
    if (!w || !lpPoint) return FALSE;
    const POINT origin = ClientOrigin(t, *w);
    lpPoint->x += origin.x;
    lpPoint->y += origin.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const Window* w = Find(t, hWnd);
    if (!w || !lpPoint) return FALSE;
    const POINT origin = ClientOrigin(t, *w);
    lpPoint->x -= origin.x;
    lpPoint->y -= origin.y;
    return TRUE;
}

// A null window stands for the screen, whose origin is (0, 0). With client origins at x 104 and
// 50, each point moves by 54. The offset is returned even when there are no points to move.
int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    Table& t = Windows();
    Guard guard(t.lock);
    POINT from{0, 0};
    POINT to{0, 0};
    if (hWndFrom) {
        const Window* w = Find(t, hWndFrom);
        if (!w) return 0;
        from = ClientOrigin(t, *w);
    }
    if (hWndTo) {
        const Window* w = Find(t, hWndTo);
        if (!w) return 0;
        to = ClientOrigin(t, *w);
    }
    const LONG dx = from.x - to.x;
    const LONG dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // A return of 0 can be a real offset or a failure; the cleared error lets the caller tell them
    // apart.
    SetLastError(NO_ERROR);
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// The rectangle and the erase flag are ignored: the whole window is marked, or every window in the
// table when the handle is null.
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT*, BOOL)
{
    Table& t = Windows();
    Guard guard(t.lock);
    if (hWnd == nullptr) {
        for (auto& [handle, w] : t.windows) w->needsPaint = true;
        return TRUE;
    }
    Window* w = Find(t, hWnd);
    if (!w) return FALSE;
    w->needsPaint = true;
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hWnd)
{
    {
        Table& t = Windows();
        Guard guard(t.lock);
        Window* w = Find(t, hWnd);
        if (!w) return FALSE;
        // Without a mark there is nothing to paint, and WM_PAINT is not sent.
        if (!w->needsPaint) return TRUE;
    }
    Send(hWnd, WM_PAINT, 0, 0);
    // A procedure that never calls BeginPaint would be asked again and again.
    Table& t = Windows();
    Guard guard(t.lock);
    // Looked up again because the paint handler may have destroyed the window.
    if (Window* w = Find(t, hWnd)) w->needsPaint = false;
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL)
{
    bool marked = false;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        const Window* w = Find(t, hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            if (lpRect) *lpRect = RECT{};
            return FALSE;
        }
        marked = w->needsPaint;
    }
    if (lpRect) {
        *lpRect = RECT{};
        // As only a mark is kept, the update area is either the whole client area or empty.
        if (marked) GetClientRect(hWnd, lpRect);
    }
    return marked ? TRUE : FALSE;
}

BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, void*, UINT flags)
{
    if (hWnd && !IsWindow(hWnd)) return FALSE;
    if (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT)) {
        InvalidateRect(hWnd, lprcUpdate, (flags & RDW_ERASE) != 0);
        if ((flags & RDW_ALLCHILDREN) && hWnd) {
            Table& t = Windows();
            Guard guard(t.lock);
            for (auto& [handle, w] : t.windows)
                if (IsAncestorOrSelf(t, hWnd, handle)) w->needsPaint = true;
        }
    }
    // Paints only this window at once; descendants marked above keep their marks until they are
    // painted in turn.
    if ((flags & RDW_UPDATENOW) && hWnd) UpdateWindow(hWnd);
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    if (!lpPaint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RECT client{};
    if (!GetClientRect(hWnd, &client)) return nullptr;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        // Cleared before the erase message, so a mark set by that handler is not wiped out here.
        if (Window* w = Find(t, hWnd)) w->needsPaint = false;
    }
    *lpPaint = PAINTSTRUCT{};
    lpPaint->rcPaint = client;
    // The window's own surface, which keeps what was painted. The window
    // erases it first (WM_ERASEBKGND); fErase tells the painter when it
    // did not.
    lpPaint->hdc = GetDC(hWnd);
    // A zero reply means the background was not erased, so fErase tells the painter to do it.
    // Without a context no message is sent.
    lpPaint->fErase = lpPaint->hdc != nullptr &&
                      Send(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(lpPaint->hdc), 0) == 0;
    return lpPaint->hdc;
}

// Only gives back the context from BeginPaint, which already removed the paint mark.
BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint)
{
    if (!lpPaint || !lpPaint->hdc) return TRUE;
    ReleaseDC(hWnd, lpPaint->hdc);
    return TRUE;
}

}  // extern "C"
