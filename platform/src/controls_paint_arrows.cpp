// The arrow buttons the controls share and what is made of them: the
// up-down control's two buttons, the date-time picker's field and a list's
// vertical scroll bar (its two arrow buttons, the track and the thumb that
// shows which part of the items is on show).
#include <algorithm>

#include "controls_common.h"
#include "win/gdi.h"
#include "win/user.h"

namespace platform::controls {

void DrawArrow(HDC dc, const RECT& box, Arrow direction, bool enabled)
{
    const int cx = (box.left + box.right) / 2;
    const int cy = (box.top + box.bottom) / 2;
    // The arrow grows with its button, from 2 to 4 pixels each side.
    const int half = std::clamp<int>(std::min(box.right - box.left, box.bottom - box.top) / 4, 2, 4);
    POINT points[3];
    switch (direction) {
    case Arrow::None: return;
    case Arrow::Up: points[0] = {cx - half, cy + half / 2}; points[1] = {cx + half, cy + half / 2}; points[2] = {cx, cy - half / 2 - 1}; break;
    case Arrow::Down: points[0] = {cx - half, cy - half / 2}; points[1] = {cx + half, cy - half / 2}; points[2] = {cx, cy + half / 2 + 1}; break;
    case Arrow::Left: points[0] = {cx + half / 2, cy - half}; points[1] = {cx + half / 2, cy + half}; points[2] = {cx - half / 2 - 1, cy}; break;
    case Arrow::Right: points[0] = {cx - half / 2, cy - half}; points[1] = {cx - half / 2, cy + half}; points[2] = {cx + half / 2 + 1, cy}; break;
    }
    const COLORREF colour = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    HBRUSH brush = CreateSolidBrush(colour);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, points, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void DrawArrowButton(HDC dc, const RECT& box, Arrow direction, bool enabled)
{
    FillColour(dc, box, GetSysColor(COLOR_BTNFACE));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Frame(dc, box);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    DrawArrow(dc, box, direction, enabled);
}

void DrawUpDownFace(HWND control, HDC dc, const RECT& client, bool horizontal)
{
    const bool enabled = IsWindowEnabled(control) != FALSE;
    if (horizontal) {
        const LONG middle = (client.left + client.right) / 2;
        DrawArrowButton(dc, RECT{client.left, client.top, middle, client.bottom}, Arrow::Left, enabled);
        DrawArrowButton(dc, RECT{middle, client.top, client.right, client.bottom}, Arrow::Right, enabled);
        return;
    }
    const LONG middle = (client.top + client.bottom) / 2;
    DrawArrowButton(dc, RECT{client.left, client.top, client.right, middle}, Arrow::Up, enabled);
    DrawArrowButton(dc, RECT{client.left, middle, client.right, client.bottom}, Arrow::Down, enabled);
}

bool NeedsVerticalScrollBar(const RECT& client, int rowsShown, int rowCount)
{
    return rowCount > rowsShown && client.right - client.left > ScrollBarWidth();
}

int ScrollBarWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

namespace {

// A scroll bar in `bar`, along its length: arrow buttons at both ends (grey
// at the end reached), the track between them, and the thumb as long as the
// part on show.
void DrawScrollBar(HDC dc, const RECT& bar, bool horizontal, int first, int shown, int count, bool enabled)
{
    const int length = horizontal ? bar.right - bar.left : bar.bottom - bar.top;
    const int breadth = horizontal ? bar.bottom - bar.top : bar.right - bar.left;
    const int arrow = std::min<int>(breadth, length / 2);
    const RECT back = horizontal ? RECT{bar.left, bar.top, bar.left + arrow, bar.bottom}
                                 : RECT{bar.left, bar.top, bar.right, bar.top + arrow};
    const RECT forward = horizontal ? RECT{bar.right - arrow, bar.top, bar.right, bar.bottom}
                                    : RECT{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
    const RECT track = horizontal ? RECT{back.right, bar.top, forward.left, bar.bottom}
                                  : RECT{bar.left, back.bottom, bar.right, forward.top};
    // The track is a lighter shade between the window and the face colour.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    FillColour(dc, track, RGB((GetRValue(face) + GetRValue(window)) / 2, (GetGValue(face) + GetGValue(window)) / 2,
                              (GetBValue(face) + GetBValue(window)) / 2));
    const bool scrolls = enabled && count > shown;
    DrawArrowButton(dc, back, horizontal ? Arrow::Left : Arrow::Up, scrolls && first > 0);
    DrawArrowButton(dc, forward, horizontal ? Arrow::Right : Arrow::Down, scrolls && first + shown < count);
    const int room = length - 2 * arrow;
    if (scrolls && room > 8) {
        // The thumb is as long as the part on show, at least 8 pixels.
        const int thumb = std::max(8, room * shown / count);
        const int at = (room - thumb) * std::clamp(first, 0, count - shown) / std::max(1, count - shown);
        DrawArrowButton(dc,
                        horizontal ? RECT{track.left + at, track.top, track.left + at + thumb, track.bottom}
                                   : RECT{track.left, track.top + at, track.right, track.top + at + thumb},
                        Arrow::None, true);
    }
}

}  // namespace

RECT DrawVerticalScrollBar(HDC dc, const RECT& client, int first, int shown, int count, bool enabled)
{
    const RECT bar{client.right - ScrollBarWidth(), client.top, client.right, client.bottom};
    DrawScrollBar(dc, bar, false, first, shown, count, enabled);
    return RECT{client.left, client.top, bar.left, client.bottom};
}

int ScrollBarHeight() { return GetSystemMetrics(SM_CYHSCROLL); }

RECT DrawHorizontalScrollBar(HDC dc, const RECT& client, int first, int shown, int count, bool enabled)
{
    const RECT bar{client.left, client.bottom - ScrollBarHeight(), client.right, client.bottom};
    DrawScrollBar(dc, bar, true, first, shown, count, enabled);
    return RECT{client.left, client.top, client.right, bar.top};
}

}  // namespace platform::controls
