// The ListBox class: a list of texts with one selection (or several with
// LBS_MULTIPLESEL / LBS_EXTENDEDSEL), owner-drawn rows of a fixed height.
// Rows are as high as the font's line unless the owner measures them; a
// list with WS_VSCROLL shows its scroll bar when its rows do not all fit
// (always, greyed, with LBS_DISABLENOSCROLL), and an integral-height list
// (without LBS_NOINTEGRALHEIGHT) shows whole rows only.
#include <algorithm>

#include "controls.h"
#include "controls_common.h"
#include "controls_itemlist.h"

namespace platform::controls {
namespace {

struct ListBoxState {
    ItemList items;
    std::vector<bool> selected;  // multiple-selection lists
    int current = -1;            // the selection of a single-selection list, the caret of the others
    int top = 0;
    UINT itemHeight = 0;  // 0: the line of the font the list has now
};

bool IsMultiple(HWND window) { return (StyleOf(window) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool IsOwnerDraw(HWND window) { return (StyleOf(window) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }

void Notify(HWND window, int code)
{
    if (StyleOf(window) & LBS_NOTIFY) NotifyCommand(window, code);
}

// The rows' height: the owner's measure or the one set, else the line of
// the list's font (followed when the font changes, as a list box that
// nobody measures does).
int RowHeight(const ListBoxState& s, HWND window)
{
    return s.itemHeight != 0 ? static_cast<int>(s.itemHeight) : std::max(1, FontLineHeight(window));
}

int VisibleRows(const ListBoxState& s, HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return std::max(0, static_cast<int>(client.bottom - client.top) / RowHeight(s, window));
}

bool ShowsScrollBar(const ListBoxState& s, HWND window)
{
    const DWORD style = StyleOf(window);
    if (!(style & WS_VSCROLL)) return false;
    RECT client{};
    GetClientRect(window, &client);
    return (style & LBS_DISABLENOSCROLL) || NeedsVerticalScrollBar(client, VisibleRows(s, window), s.items.Count());
}

// A row spans the client area left of the scroll bar.
RECT ItemRect(const ListBoxState& s, HWND window, int index)
{
    RECT client{};
    GetClientRect(window, &client);
    const int h = RowHeight(s, window);
    const LONG right = client.right - (ShowsScrollBar(s, window) ? ScrollBarWidth() : 0);
    return RECT{0, (index - s.top) * h, right, (index - s.top + 1) * h};
}

// The rows painted: those on show, the last one cut by the bottom edge only
// in a list that is not of integral height.
int LastPainted(const ListBoxState& s, HWND window)
{
    const int partial = (StyleOf(window) & LBS_NOINTEGRALHEIGHT) ? 1 : 0;
    return std::min(s.items.Count(), std::max(s.top, 0) + VisibleRows(s, window) + partial);
}

void Paint(const ListBoxState& s, HWND window)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (!dc) return;
    // The list clears its rows first: an owner draws only the rows it has.
    EraseBackground(window, dc, WM_CTLCOLORLISTBOX);
    if (IsOwnerDraw(window)) {
        std::vector<OwnerItem> rows;
        const int last = LastPainted(s, window);
        for (int i = std::max(s.top, 0); i < last; ++i) {
            const bool selected = IsMultiple(window) ? s.selected[static_cast<std::size_t>(i)] : s.current == i;
            rows.push_back({i, selected ? ODS_SELECTED : 0u, ItemRect(s, window, i), s.items.At(i).data});
        }
        DrawOwnerItems(window, dc, ODT_LISTBOX, rows);
    } else {
        PaintFace(window, dc);
    }
    if (IsWindow(window) && ShowsScrollBar(s, window)) {
        RECT client{};
        GetClientRect(window, &client);
        DrawVerticalScrollBar(dc, client, s.top, VisibleRows(s, window), s.items.Count(), IsWindowEnabled(window) != FALSE);
    }
    if (IsWindow(window)) EndPaint(window, &paint);
}

// Keeps the selection flags in step with the items.
void Inserted(ListBoxState& s, int index)
{
    s.selected.insert(s.selected.begin() + index, false);
    if (s.current >= index) ++s.current;
}

// LB_ADDSTRING (append, or in order for LBS_SORT) or LB_INSERTSTRING at index.
LRESULT Add(ListBoxState& s, bool append, int index, LPARAM value)
{
    const int at = append ? s.items.Add(value) : s.items.Insert(index, value);
    if (at < 0) return LB_ERR;
    Inserted(s, at);
    return at;
}

LRESULT Delete(ListBoxState& s, int index)
{
    if (!s.items.Remove(index)) return LB_ERR;
    s.selected.erase(s.selected.begin() + index);
    if (s.current == index) s.current = -1;
    else if (s.current > index) --s.current;
    return s.items.Count();
}

LRESULT SetCurSel(ListBoxState& s, HWND window, int index)
{
    if (IsMultiple(window)) return LB_ERR;
    if (!s.items.Valid(index)) {
        s.current = -1;
        return LB_ERR;  // also for -1, which only clears the selection
    }
    s.current = index;
    return index;
}

LRESULT SetSel(ListBoxState& s, HWND window, bool select, int index)
{
    if (!IsMultiple(window)) return LB_ERR;
    if (index == -1) {
        std::fill(s.selected.begin(), s.selected.end(), select);
        return 0;
    }
    if (!s.items.Valid(index)) return LB_ERR;
    s.selected[static_cast<std::size_t>(index)] = select;
    s.current = index;
    return 0;
}

// What a click or an arrow key on row index does.
void UserSelect(ListBoxState& s, HWND window, int index)
{
    if (!s.items.Valid(index)) return;
    if (IsMultiple(window)) {
        s.selected[static_cast<std::size_t>(index)] = !s.selected[static_cast<std::size_t>(index)];
        s.current = index;
    } else {
        s.current = index;
    }
    Notify(window, LBN_SELCHANGE);
}

int RowAt(const ListBoxState& s, HWND window, LPARAM point)
{
    const int y = GET_Y_LPARAM(point);
    return s.top + y / RowHeight(s, window);
}

LRESULT Handle(ListBoxState& s, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto index = static_cast<int>(wParam);
    switch (message) {
    case WM_CREATE: {
        const DWORD style = StyleOf(window);
        s.items.Configure(!IsOwnerDraw(window) || (style & LBS_HASSTRINGS), (style & LBS_SORT) != 0);
        if (style & LBS_OWNERDRAWFIXED)
            s.itemHeight = MeasureItem(window, ODT_LISTBOX, 0, static_cast<UINT>(RowHeight(s, window)), 0);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case LB_ADDSTRING: return Add(s, true, 0, lParam);
    case LB_INSERTSTRING: return Add(s, false, index, lParam);
    case LB_DELETESTRING: return Delete(s, index);
    case LB_RESETCONTENT:
        s.items.Clear();
        s.selected.clear();
        s.current = -1;
        s.top = 0;
        return 0;
    case LB_GETCOUNT: return s.items.Count();
    case LB_GETTEXT: return s.items.CopyText(index, reinterpret_cast<void*>(lParam));
    case LB_GETTEXTLEN: return s.items.TextLength(index);
    case LB_GETITEMDATA: return s.items.DataOf(index);
    case LB_SETITEMDATA: return s.items.SetData(index, lParam);
    case LB_FINDSTRING: return s.items.Find(index, lParam, false);
    case LB_FINDSTRINGEXACT: return s.items.Find(index, lParam, true);
    case LB_SELECTSTRING: {
        const int found = s.items.Find(index, lParam, false);
        if (found < 0) return LB_ERR;
        return IsMultiple(window) ? LB_ERR : SetCurSel(s, window, found);
    }
    case LB_SETCURSEL: return SetCurSel(s, window, index);
    case LB_GETCURSEL: return s.current;  // the caret item of a multiple-selection list
    case LB_SETSEL: return SetSel(s, window, wParam != 0, static_cast<int>(lParam));
    case LB_GETSEL:
        if (!s.items.Valid(index)) return LB_ERR;
        return IsMultiple(window) ? (s.selected[static_cast<std::size_t>(index)] ? 1 : 0) : (s.current == index ? 1 : 0);
    case LB_GETSELCOUNT:
        if (!IsMultiple(window)) return LB_ERR;
        return std::count(s.selected.begin(), s.selected.end(), true);
    case LB_SETITEMHEIGHT:
        if (lParam <= 0 || lParam > 255) return LB_ERR;
        s.itemHeight = static_cast<UINT>(lParam);  // fixed rows: one height for all
        return 0;
    case LB_GETITEMHEIGHT: return RowHeight(s, window);
    case LB_GETTOPINDEX: return s.top;
    case LB_SETTOPINDEX:
        if (index != 0 && !s.items.Valid(index)) return LB_ERR;
        s.top = index;
        return 0;
    case LB_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || (index != 0 && !s.items.Valid(index))) return LB_ERR;
        *rect = ItemRect(s, window, index);
        return 1;
    }
    case LB_GETLISTBOXINFO: return VisibleRows(s, window);
    case WM_LBUTTONDOWN:
        SetFocus(window);
        UserSelect(s, window, RowAt(s, window, lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        if (s.items.Valid(RowAt(s, window, lParam))) Notify(window, LBN_DBLCLK);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_UP && s.current > 0) UserSelect(s, window, s.current - 1);
        if (wParam == VK_DOWN && s.current + 1 < s.items.Count()) UserSelect(s, window, s.current + 1);
        return 0;
    case WM_SETFOCUS: Notify(window, LBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: Notify(window, LBN_KILLFOCUS); return 0;
    case WM_PAINT: Paint(s, window); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProcedure<ListBoxState, Handle>(window, message, wParam, lParam);
}

bool ListBoxChoose(HWND window, int index, bool doubleClick)
{
    auto s = TableOf<ListBoxState>().Get(window);
    if (!s || !s->items.Valid(index)) return false;
    SetFocus(window);
    UserSelect(*s, window, index);
    if (doubleClick) Notify(window, LBN_DBLCLK);
    return true;
}

}  // namespace platform::controls

extern "C" PLATFORM_API DWORD WINAPI GetListBoxInfo(HWND hwnd)
{
    return static_cast<DWORD>(SendMessageW(hwnd, LB_GETLISTBOXINFO, 0, 0));
}
