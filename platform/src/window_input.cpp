// The machine's scripted input state (cursor, keys), its screen metrics and
// colours, and the rectangle helpers.
#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#include "machine/machine.h"
#include "machine/ui.h"
#include "gdi_objects.h"
#include "window_table.h"

namespace {

// Keeps one process-wide record of cursor position, held keys and cursor shape, which scripted
// actions write and the Win32 input calls read back. SetCursorPos goes through SetCursorPosition,
// and GetAsyncKeyState through GetKeyState, so both routes see the same state under one lock.
// Metrics and colours are fixed tables, with some metrics scaled by the "logpixels" setting. The
// rectangle helpers touch only their arguments.
struct InputState {
    std::mutex lock;
    // In screen coordinates; it is stored as given, with no clamping to the 1920 by 1080 that
    // GetSystemMetrics reports.
    POINT cursor{0, 0};
    // Indexed by virtual key code, so every index must be checked to lie in 0 to 255 first.
    std::array<bool, 256> down{};
    HCURSOR shape = nullptr;
};

// Allocated once and never deleted, so the lock and state stay usable while other statics are
// being destroyed.
InputState& Input()
{
    static auto* state = new InputState;
    return *state;
}

}  // namespace

namespace machine::ui {

void SetCursorPosition(POINT screen)
{
    std::lock_guard guard(Input().lock);
    Input().cursor = screen;
}

void SetKey(int virtualKey, bool down)
{
    // Codes outside the array are ignored without an error, matching GetKeyState, which reads them
    // as up.
    if (virtualKey < 0 || virtualKey > 255) return;
    std::lock_guard guard(Input().lock);
    Input().down[static_cast<std::size_t>(virtualKey)] = down;
}

// Lifts every key at once; the cursor position and shape stay as they are.
void ReleaseKeys()
{
    std::lock_guard guard(Input().lock);
    Input().down.fill(false);
}

// Counts the records of all threads, child windows included, under the table's lock.
std::size_t WindowCount()
{
    auto& t = platform::windows::Windows();
    platform::windows::Guard guard(t.lock);
    return t.windows.size();
}

}  // namespace machine::ui

extern "C" {

BOOL WINAPI GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(Input().lock);
    *lpPoint = Input().cursor;
    return TRUE;
}

BOOL WINAPI SetCursorPos(int X, int Y)
{
    machine::ui::SetCursorPosition(POINT{X, Y});
    return TRUE;
}

// Only the high bit is ever set, which makes the SHORT negative while the key is held; no toggle
// state is kept. Holding VK_LSHIFT makes VK_SHIFT read as held, but holding VK_SHIFT leaves
// VK_LSHIFT up.
SHORT WINAPI GetKeyState(int nVirtKey)
{
    if (nVirtKey < 0 || nVirtKey > 255) return 0;
    std::lock_guard guard(Input().lock);
    auto& down = Input().down;
    bool held = down[static_cast<std::size_t>(nVirtKey)];
    // The generic Shift and Ctrl keys are down while either side is.
    if (nVirtKey == VK_SHIFT) held = held || down[VK_LSHIFT] || down[VK_RSHIFT];
    if (nVirtKey == VK_CONTROL) held = held || down[VK_LCONTROL] || down[VK_RCONTROL];
    return held ? static_cast<SHORT>(0x8000) : SHORT{0};
}

SHORT WINAPI GetAsyncKeyState(int vKey) { return GetKeyState(vKey); }

HCURSOR WINAPI SetCursor(HCURSOR hCursor)
{
    std::lock_guard guard(Input().lock);
    // Hands back the shape set before, which is null on the first call, so a caller can restore
    // it.
    return std::exchange(Input().shape, hCursor);
}

// The handle is 0x10000 plus the ordinal, so it is never null and differs for each cursor:
// IDC_ARROW, ordinal 32512 (0x7F00), gives 0x17F00.
HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName)
{
    // The system's cursors (IDC_ARROW and the like: ordinals with no
    // instance) are shared handles; a module's own cursors are not kept.
    if (hInstance == nullptr && IS_INTRESOURCE(lpCursorName))
        return reinterpret_cast<HCURSOR>(0x10000 + reinterpret_cast<ULONG_PTR>(lpCursorName));
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

int WINAPI GetSystemMetrics(int nIndex)
{
    const int dpi = static_cast<int>(machine::SettingNumber("logpixels"));
    // MulDiv rounds to the nearest integer: at 144 dpi, 17 becomes 25.5 and so 26. A setting of
    // zero or less counts as 96, which leaves the sizes unscaled.
    const auto scaled = [&](int at96) { return MulDiv(at96, dpi > 0 ? dpi : 96, 96); };
    switch (nIndex) {
    case SM_CXSCREEN: return 1920;
    case SM_CYSCREEN: return 1080;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return scaled(17);
    case SM_CYCAPTION: return scaled(23);
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON: return scaled(32);
    case SM_CYMENU: return scaled(20);
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return scaled(16);
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return scaled(15);
    default: return 0;
    }
}

DWORD WINAPI GetSysColor(int nIndex)
{
    switch (nIndex) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    // An index not listed gives 0, the same value as black, so the result cannot show that it was
    // unknown.
    default: return 0;
    }
}

HBRUSH WINAPI GetSysColorBrush(int nIndex)
{
    // System brushes are never deleted, and paint the system's colour.
    return platform::gdi::SolidStockBrush(GetSysColor(nIndex));
}

BOOL WINAPI MessageBeep(UINT) { return TRUE; }

BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom)
{
    if (!lprc) return FALSE;
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT* lprcSrc)
{
    if (!lprcDst || !lprcSrc) return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy)
{
    if (!lprc) return FALSE;
    lprc->left += dx;
    lprc->right += dx;
    lprc->top += dy;
    lprc->bottom += dy;
    return TRUE;
}

// Each edge moves, so the width changes by twice dx: {10, 10, 20, 20} inflated by 2 and 3 becomes
// {8, 7, 22, 23}. Negative amounts shrink it and may cross the edges, which IsRectEmpty then
// reports as empty.
BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy)
{
    if (!lprc) return FALSE;
    lprc->left -= dx;
    lprc->right += dx;
    lprc->top -= dy;
    lprc->bottom += dy;
    return TRUE;
}

BOOL WINAPI IsRectEmpty(const RECT* lprc) { return !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top; }

BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2)
{
    if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
    // Built in a local first, so the destination may be one of the sources. {0, 0, 10, 10} and {5,
    // 5, 20, 20} give {5, 5, 10, 10}; rectangles that only share an edge give zero width and count
    // as not meeting.
    const RECT r{std::max(lprcSrc1->left, lprcSrc2->left), std::max(lprcSrc1->top, lprcSrc2->top),
                 std::min(lprcSrc1->right, lprcSrc2->right), std::min(lprcSrc1->bottom, lprcSrc2->bottom)};
    if (IsRectEmpty(&r)) {
        *lprcDst = RECT{};
        return FALSE;
    }
    *lprcDst = r;
    return TRUE;
}

BOOL WINAPI PtInRect(const RECT* lprc, POINT pt)
{
    // The left and top edges are inside, the right and bottom ones outside, so a point on the
    // border of two adjoining rectangles belongs to just one. A null rectangle contains nothing.
    return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}

}  // extern "C"
