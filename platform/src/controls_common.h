// What the control classes share: the per-window state table, the way a
// control tells its parent what happened (WM_COMMAND for the classic
// controls, WM_NOTIFY for the common ones) and text copies in the shape the
// messages answer them.
//
// A control's state lives in its class's table from WM_NCCREATE to
// WM_NCDESTROY. The procedure holds a shared reference while it runs, so a
// parent that destroys the control while handling one of its notifications
// leaves the running procedure a valid state to finish with.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "win/commctrl.h"
#include "win/user.h"

namespace platform::controls {

template <class State>
class StateTable {
public:
    std::shared_ptr<State> Make(HWND window)
    {
        auto state = std::make_shared<State>();
        std::lock_guard<std::mutex> guard(lock_);
        states_[window] = state;
        return state;
    }
    std::shared_ptr<State> Get(HWND window)
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = states_.find(window);
        return it == states_.end() ? nullptr : it->second;
    }
    void Drop(HWND window)
    {
        std::shared_ptr<State> last;  // released outside the lock
        std::lock_guard<std::mutex> guard(lock_);
        auto it = states_.find(window);
        if (it == states_.end()) return;
        last = std::move(it->second);
        states_.erase(it);
    }

private:
    std::mutex lock_;
    std::map<HWND, std::shared_ptr<State>> states_;
};

// The state table of a control class, one per state type (kept past static
// destruction: windows may outlive it).
template <class State>
StateTable<State>& TableOf()
{
    static auto* table = new StateTable<State>;
    return *table;
}

// The procedure of a control class over its state table: makes the state on
// WM_NCCREATE, hands every message with its state to Handle, drops the state
// after WM_NCDESTROY. Messages of a window without state (none should
// arrive) go to DefWindowProcW.
// The font a control was given with WM_SETFONT, which every control class
// keeps the same way: WM_GETFONT answers it and the control paints its text
// in it. FontMessage answers both messages (true when it did); ForgetFont
// drops the record when the window goes.
bool FontMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
void ForgetFont(HWND window);

template <class State, LRESULT (*Handle)(State&, HWND, UINT, WPARAM, LPARAM)>
LRESULT ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    StateTable<State>& table = TableOf<State>();
    std::shared_ptr<State> state = message == WM_NCCREATE ? table.Make(window) : table.Get(window);
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    if (FontMessage(window, message, wParam, lParam, result)) return result;
    result = Handle(*state, window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        table.Drop(window);
        ForgetFont(window);
    }
    return result;
}

inline DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }
inline void SetStyleBits(HWND window, DWORD bits, bool on)
{
    const DWORD style = StyleOf(window);
    SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(on ? style | bits : style & ~bits));
}

// WM_COMMAND (id, code) from a classic control to its parent.
inline void NotifyCommand(HWND control, int code)
{
    HWND parent = GetParent(control);
    if (!parent) return;
    const int id = GetDlgCtrlID(control);
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

// WM_NOTIFY from a common control: fills the record's header and returns
// the parent's answer (0 without a parent).
inline LRESULT NotifyParent(HWND control, NMHDR& header, int code)
{
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header.code = static_cast<UINT>(code);
    HWND parent = GetParent(control);
    if (!parent) return 0;
    return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// Copies a text for WM_GETTEXT-like messages: at most capacity - 1
// characters and the terminator; the characters copied.
inline LRESULT CopyOut(std::u16string_view text, LPWSTR buffer, std::size_t capacity)
{
    if (!buffer || capacity == 0) return 0;
    const std::size_t n = std::min(text.size(), capacity - 1);
    text.copy(buffer, n);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

// A text given by pointer, empty for null.
inline std::u16string TextOf(LPARAM text)
{
    const auto* p = reinterpret_cast<LPCWSTR>(text);
    return p ? std::u16string(p) : std::u16string();
}

// Row height of list-like controls (list box, combo list, list and tree
// views) without an owner's measure: the dialog font's line at 96 dpi.
inline constexpr int kRowHeight = 17;
// The header of a report-view list.
inline constexpr int kHeaderHeight = 24;

// Paints the control: its background as its parent asks through the
// WM_CTLCOLOR* message (EraseBackground), the way every classic control
// lets its dialog colour it, then its face.
void PaintBackground(HWND control, UINT ctlColorMessage);
// Fills the rectangle with exactly the colour (the system brushes are the
// nearest stock brushes).
inline void FillColour(HDC dc, const RECT& box, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}
// The control's face on its paint's device context (controls_paint.cpp).
void PaintFace(HWND control, HDC dc);
// A list box's frame and its rows first .. last - 1 (a list box that is
// not owner-drawn), in the font and colours its face is drawn with.
void PaintListRows(HWND control, HDC dc, int first, int last);
// The faces of the list view and the tree view (controls_paint_views.cpp).
void PaintListViewFace(HWND view, HDC dc, const RECT& client);
void PaintTreeViewFace(HWND tree, HDC dc, const RECT& client);
// A rectangle's outline in the current pen; a check box's square with its
// tick when checked.
void Frame(HDC dc, const RECT& box);
void DrawCheckBox(HDC dc, const RECT& box, bool checked);
// A combo box's selection field: its frame and drop-down arrow, the field's
// height at most the client's. Answers the rectangle left for the item.
RECT DrawComboField(HDC dc, const RECT& client, int fieldHeight);

// Arrow buttons (controls_paint_arrows.cpp): a triangle pointing one way,
// black or grey when disabled; a face-coloured button framed in grey with
// its arrow (None: the bare button, as a scroll bar's thumb).
enum class Arrow { None, Up, Down, Left, Right };
void DrawArrow(HDC dc, const RECT& box, Arrow direction, bool enabled);
void DrawArrowButton(HDC dc, const RECT& box, Arrow direction, bool enabled);
// The up-down control's face: its two arrow buttons, one above the other
// (side by side when horizontal).
void DrawUpDownFace(HWND control, HDC dc, const RECT& client, bool horizontal);
// A list's vertical scroll bar: the width it takes, whether rows that do not
// all fit take one, and the bar drawn at the right of the client area for
// the rows first .. first + shown of count (arrows grey at the ends). Answers
// the client area left for the rows.
int ScrollBarWidth();
bool NeedsVerticalScrollBar(const RECT& client, int rowsShown, int rowCount);
RECT DrawVerticalScrollBar(HDC dc, const RECT& client, int first, int shown, int count, bool enabled);
// The same across the bottom of the client area, for the pixels first ..
// first + shown of a content count pixels wide.
int ScrollBarHeight();
RECT DrawHorizontalScrollBar(HDC dc, const RECT& client, int first, int shown, int count, bool enabled);
// A tree view's scroll bars (controls_paint_views.cpp), for its client area
// and the rows of its open branches: which bars it shows, how many rows and
// how many pixels of the rows' width the bars leave in view, and the widest
// row's width (its indent and label included). A row wider than the view
// takes a bar across the bottom, which leaves room for fewer rows; a bar
// down the side narrows the view. Painting and scrolling both follow it.
struct TreeViewBars {
    bool across = false;
    bool down = false;
    int rowsShown = 0;
    int widthShown = 0;
    int contentWidth = 0;
};
TreeViewBars TreeViewBarsOf(HWND tree, const RECT& client, int rowCount);
// How far the view is scrolled sideways (controls_treeview.cpp).
int TreeViewScrollX(HWND tree);

// One owner-drawn item painted: WM_DRAWITEM (ODA_DRAWENTIRE) to the
// control's parent on the paint's device context; ODS_DISABLED is added for
// a disabled control.
struct OwnerItem {
    int id;
    UINT state;
    RECT rect;
    ULONG_PTR data;
};
void PaintOwnerItems(HWND control, UINT ctlType, const std::vector<OwnerItem>& items);
// The same on a device context already begun, after what the control drew
// itself.
void DrawOwnerItems(HWND control, HDC dc, UINT ctlType, const std::vector<OwnerItem>& items);
// Fills the control's client area as its parent answers ctlColorMessage (0:
// the parent is not asked), with the system's colour when it answers none.
void EraseBackground(HWND control, HDC dc, UINT ctlColorMessage);

// The font a control draws its text in: its own, else its dialog's
// (controls take the dialog font with it), else the system's font for
// controls.
HGDIOBJ ControlFont(HWND window);

// The width of a text in pixels in the control's font (its dialog's when it
// has none of its own, else the default font for controls).
int TextWidth(HWND window, std::u16string_view text);

// The height of a line of text in the control's font (its text metrics'
// height), the row height of lists that nobody measures.
int FontLineHeight(HWND window);

// WM_MEASUREITEM to the control's parent for an owner-drawn item; the height
// the parent answers (the default when it leaves it).
UINT MeasureItem(HWND control, UINT ctlType, UINT itemId, UINT defaultHeight, ULONG_PTR itemData);

}  // namespace platform::controls
