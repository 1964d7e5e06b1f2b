// A picture of a window as a person sees it: its frame and caption, then its
// client area and those of its visible descendants, each painted afresh
// (WM_PAINT) and copied from its window surface to its place.
#include <algorithm>
#include <string>

#include "controls_common.h"
#include "machine/ui.h"
#include "win/gdi.h"
#include "window_table.h"

using namespace platform::windows;
using platform::controls::FillColour;

namespace {

// Draws a picture of a window into a bitmap the size of its outer rectangle. Snapshot makes the
// bitmap, PaintFrame fills in the border and caption, and PaintClient walks the window tree and
// copies each surface over them. Screen coordinates are turned into bitmap coordinates by
// subtracting the top-left corner of outer. Taking a picture sends messages, so it runs the
// windows' own paint code.
void PaintFrame(HWND window, HDC dc, const RECT& outer)
{
    const RECT whole{0, 0, outer.right - outer.left, outer.bottom - outer.top};
    FillColour(dc, whole, GetSysColor(COLOR_BTNFACE));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, whole.left, whole.top, whole.right, whole.bottom);
    SelectObject(dc, oldBrush);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // The distance from the outer top to the client origin covers border and caption: a border of
    // 4 and a caption of 20 give 24, so the strip fills rows 1 to 23.
    const int captionBottom = origin.y - outer.top;
    if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) != WS_CAPTION || captionBottom <= 1) return;
    const RECT caption{1, 1, whole.right - 1, captionBottom};
    FillColour(dc, caption, GetSysColor(COLOR_HIGHLIGHT));
    const int length = GetWindowTextLengthW(window);
    // The extra element leaves room for the terminator; the resize then trims to the count really
    // copied.
    std::u16string text(static_cast<std::size_t>(std::max(length, 0)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(std::max(GetWindowTextW(window, text.data(), length + 1), 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    RECT textBox{caption.left + 4, caption.top, caption.right, caption.bottom};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textBox, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

// Copies a window before its children, so that children land on top of it. Returning early for a
// hidden window also skips everything below it.
void PaintClient(HWND window, HDC dc, const RECT& outer)
{
    if (!IsWindowVisible(window)) return;
    // UpdateWindow sends WM_PAINT only to a window marked for painting, so the mark has to come
    // first.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    if (HDC surface = GetDC(window)) {
        BitBlt(dc, origin.x - outer.left, origin.y - outer.top, client.right, client.bottom, surface, 0, 0, SRCCOPY);
        ReleaseDC(window, surface);
    }
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        PaintClient(child, dc, outer);
}

}  // namespace

namespace machine::ui {

HBITMAP Snapshot(HWND window)
{
    RECT outer{};
    if (!IsWindow(window) || !GetWindowRect(window, &outer)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HDC dc = nullptr;
    HBITMAP picture = nullptr;
    if (!MakeSurface(outer.right - outer.left, outer.bottom - outer.top, dc, picture)) return nullptr;
    HGDIOBJ old = SelectObject(dc, picture);
    PaintFrame(window, dc, outer);
    PaintClient(window, dc, outer);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Only the context is deleted; the bitmap passes to the caller, who must delete it.
    return picture;
}

}  // namespace machine::ui
