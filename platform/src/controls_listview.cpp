// The list view (SysListView32): rows of items with sub-item texts under
// columns, item states (selected, focused), image lists, hit tests in
// report-view geometry and its own tool tip.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "controls.h"
#include "controls_common.h"

namespace platform::controls {
namespace {

// A column finds its cell texts through subItem, not through its place in the vector. Removing or
// inserting a column therefore leaves the texts of the rows untouched, and the other columns keep
// naming the same cells.
struct Column {
    std::u16string text;
    int format = LVCFMT_LEFT;
    int width = 0;
    int subItem = 0;
};

// A row's place in the vector is its item number, so an insert or erase renumbers the rows behind
// it. Only sub-items that were given a text have an entry in texts.
struct Row {
    std::map<int, std::u16string> texts;  // by sub-item
    UINT state = 0;
    int image = 0;
    LPARAM param = 0;
    int indent = 0;
};

struct ListViewState {
    std::vector<Column> columns;
    std::vector<Row> rows;
    DWORD exStyle = 0;
    // Indexed by the LVSIL_ value itself; the messages that use it refuse an index above
    // LVSIL_STATE.
    HIMAGELIST images[3] = {};
    HWND toolTip = nullptr;
    // Item number of the row drawn directly under the header; ItemBounds and HitTest both measure
    // from it.
    int top = 0;
};

bool Valid(const ListViewState& s, int item) { return item >= 0 && item < static_cast<int>(s.rows.size()); }
// Does no range check: callers test Valid first, and again after a notification, because the
// parent may have changed the rows meanwhile.
Row& RowAt(ListViewState& s, int item) { return s.rows[static_cast<std::size_t>(item)]; }

int HeaderHeight(HWND window) { return (StyleOf(window) & LVS_NOCOLUMNHEADER) ? 0 : kHeaderHeight; }

int TotalWidth(const ListViewState& s)
{
    int width = 0;
    for (const Column& c : s.columns) width += c.width;
    return width;
}

// The state change of one item with LVN_ITEMCHANGING (a non-zero answer
// refuses it) and LVN_ITEMCHANGED; false when refused or when nothing
// changes.
bool ChangeState(ListViewState& s, HWND window, int item, UINT state, UINT mask)
{
    Row& row = RowAt(s, item);
    // Only bits in mask change. With a row state of 3 (focused 1, selected 2), state 0 and mask 2
    // give 3 & ~2 = 1: the selection goes and the focus stays.
    const UINT next = (row.state & ~mask) | (state & mask);
    // A call that changes nothing stays silent, so setting the same state twice sends one pair of
    // notifications, not two.
    if (next == row.state) return false;
    NMLISTVIEW record{};
    record.iItem = item;
    record.uNewState = next;
    record.uOldState = row.state;
    record.uChanged = LVIF_STATE;
    record.lParam = row.param;
    if (NotifyParent(window, record.hdr, LVN_ITEMCHANGING) != 0) return false;
    if (!Valid(s, item)) return false;  // the parent removed it
    // The row is looked up again because the parent may have inserted or removed rows during
    // LVN_ITEMCHANGING, which can leave the earlier reference dangling.
    RowAt(s, item).state = next;
    NotifyParent(window, record.hdr, LVN_ITEMCHANGED);
    return true;
}

// Sets the state bits of one item (or all for -1), keeping one focused item
// and, with LVS_SINGLESEL, one selected item.
void SetItemState(ListViewState& s, HWND window, int item, UINT state, UINT mask)
{
    if (item == -1) {
        // The size is read on each round, as a notification may shorten the list while the loop
        // runs.
        for (int i = 0; i < static_cast<int>(s.rows.size()); ++i) ChangeState(s, window, i, state, mask);
        return;
    }
    if (!Valid(s, item)) return;
    const bool singleSelect = (StyleOf(window) & LVS_SINGLESEL) != 0;
    // The other rows give up their bits before the item gets them, so the parent hears of the loss
    // first and the gain second.
    for (int i = 0; i < static_cast<int>(s.rows.size()); ++i) {
        if (i == item) continue;
        UINT clear = 0;
        // The term mask & state is non-zero only for a bit being switched on. Clearing the focus
        // of one item, or changing other bits, thus leaves the other rows alone.
        if ((mask & state & LVIS_FOCUSED) && (RowAt(s, i).state & LVIS_FOCUSED)) clear |= LVIS_FOCUSED;
        if (singleSelect && (mask & state & LVIS_SELECTED) && (RowAt(s, i).state & LVIS_SELECTED))
            clear |= LVIS_SELECTED;
        // Both bits go in one change, so a row that loses focus and selection together causes one
        // pair of notifications.
        if (clear) ChangeState(s, window, i, 0, clear);
    }
    // Checked a second time, since the notifications above may have led the parent to delete rows.
    if (Valid(s, item)) ChangeState(s, window, item, state, mask);
}

// A cell without an entry reads as empty. Looking it up with find rather than the map's index
// operator keeps the row const and adds no blank entries.
std::u16string CellText(const Row& row, int subItem)
{
    auto it = row.texts.find(subItem);
    return it == row.texts.end() ? std::u16string() : it->second;
}

void CopyText(const std::u16string& text, LPWSTR buffer, int capacity)
{
    // LPSTR_TEXTCALLBACKW is a marker value and not a buffer, so nothing may be written through
    // it. The capacity must be positive before the cast, as a negative one would turn into a huge
    // size.
    if (buffer && buffer != LPSTR_TEXTCALLBACKW && capacity > 0) CopyOut(text, buffer, static_cast<std::size_t>(capacity));
}

LRESULT InsertColumn(ListViewState& s, int index, const LVCOLUMNW* in)
{
    if (!in || index < 0) return -1;
    Column c;
    // An index past the end appends. With two columns, index 9 gives position 2, and that real
    // position is what the caller gets back.
    const int at = std::min(index, static_cast<int>(s.columns.size()));
    // The position serves as the sub-item unless LVCF_SUBITEM names another one further down.
    c.subItem = at;
    if (in->mask & LVCF_FMT) c.format = in->fmt;
    if (in->mask & LVCF_WIDTH) c.width = std::max(0, in->cx);
    if ((in->mask & LVCF_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACKW) c.text = in->pszText;
    if (in->mask & LVCF_SUBITEM) c.subItem = in->iSubItem;
    s.columns.insert(s.columns.begin() + at, std::move(c));
    return at;
}

// The caller's mask selects the fields to fill; fields outside it keep what they held.
LRESULT GetColumn(const ListViewState& s, int index, LVCOLUMNW* out)
{
    if (!out || index < 0 || index >= static_cast<int>(s.columns.size())) return FALSE;
    const Column& c = s.columns[static_cast<std::size_t>(index)];
    if (out->mask & LVCF_FMT) out->fmt = c.format;
    if (out->mask & LVCF_WIDTH) out->cx = c.width;
    if (out->mask & LVCF_TEXT) CopyText(c.text, out->pszText, out->cchTextMax);
    if (out->mask & LVCF_SUBITEM) out->iSubItem = c.subItem;
    return TRUE;
}

// Changes only the fields named in the mask. A null text pointer keeps the old header text,
// whereas SetItem takes one as an empty text.
LRESULT SetColumn(ListViewState& s, int index, const LVCOLUMNW* in)
{
    if (!in || index < 0 || index >= static_cast<int>(s.columns.size())) return FALSE;
    Column& c = s.columns[static_cast<std::size_t>(index)];
    if (in->mask & LVCF_FMT) c.format = in->fmt;
    if (in->mask & LVCF_WIDTH) c.width = std::max(0, in->cx);
    if ((in->mask & LVCF_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACKW) c.text = in->pszText;
    if (in->mask & LVCF_SUBITEM) c.subItem = in->iSubItem;
    return TRUE;
}

// Column widths: a pixel width, or fitted to the widest cell (AUTOSIZE) or
// to the widest of cells and header (AUTOSIZE_USEHEADER, where the last
// column also fills what is left of the view).
LRESULT SetColumnWidth(ListViewState& s, HWND window, int index, int width)
{
    if (index < 0 || index >= static_cast<int>(s.columns.size())) return FALSE;
    Column& c = s.columns[static_cast<std::size_t>(index)];
    // Both LVSCW_ codes are negative, so any value from zero up is a plain pixel width.
    if (width >= 0) {
        c.width = width;
        return TRUE;
    }
    constexpr int kPadding = 12;
    // Room for a 16 pixel icon and a gap of 2, needed only in the first column and only once a
    // small image list is set.
    const int icon = (index == 0 && s.images[LVSIL_SMALL]) ? 16 + 2 : 0;
    int fitted = 0;
    // Cells are read through the column's subItem. With no rows the result stays 0, so plain
    // AUTOSIZE then closes the column.
    for (const Row& row : s.rows) fitted = std::max(fitted, TextWidth(window, CellText(row, c.subItem)) + kPadding + icon);
    if (width == LVSCW_AUTOSIZE_USEHEADER) {
        fitted = std::max(fitted, TextWidth(window, c.text) + kPadding);
        if (index + 1 == static_cast<int>(s.columns.size())) {
            RECT client{};
            GetClientRect(window, &client);
            // The column's own width is taken out of the total before the rest is shared out. In a
            // view 300 wide with columns of 80, 100 and 50, the others take 180, so the last
            // becomes at least 120, or more if its texts need it.
            const int others = TotalWidth(s) - c.width;
            fitted = std::max(fitted, static_cast<int>(client.right) - others);
        }
    } else if (width != LVSCW_AUTOSIZE) {
        // An unknown negative code fails and leaves the width as it was.
        return FALSE;
    }
    c.width = fitted;
    return TRUE;
}

LRESULT InsertItem(ListViewState& s, HWND window, const LVITEMW* in)
{
    // Only a whole item can be inserted; texts for its other sub-items come later through SetItem.
    if (!in || in->iSubItem != 0 || in->iItem < 0) return -1;
    Row row;
    if ((in->mask & LVIF_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACKW) row.texts[0] = in->pszText;
    if (in->mask & LVIF_IMAGE) row.image = in->iImage;
    if (in->mask & LVIF_PARAM) row.param = in->lParam;
    if (in->mask & LVIF_INDENT) row.indent = in->iIndent;
    // The state is held back until the row is in the list, so that it goes through SetItemState
    // with its notifications and its rules for focus and single selection.
    const UINT state = (in->mask & LVIF_STATE) ? (in->state & in->stateMask) : 0u;
    int at = std::min(in->iItem, static_cast<int>(s.rows.size()));
    const DWORD style = StyleOf(window);
    // A sorting style overrides the position the caller asked for.
    if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        const bool descending = (style & LVS_SORTDESCENDING) != 0;
        at = 0;
        while (at < static_cast<int>(s.rows.size())) {
            // The texts are compared by code unit, so case counts. The scan stops only at a row
            // that must come after the new one, which puts equal texts behind those already there:
            // adding c to a, c, d gives position 2.
            const int order = CellText(s.rows[static_cast<std::size_t>(at)], 0).compare(CellText(row, 0));
            if (descending ? order < 0 : order > 0) break;
            ++at;
        }
    }
    // The row is moved from here, so its text must not be read below this line.
    s.rows.insert(s.rows.begin() + at, std::move(row));
    NMLISTVIEW record{};
    record.iItem = at;
    record.lParam = in->lParam;
    NotifyParent(window, record.hdr, LVN_INSERTITEM);
    // The parent may already have removed the item in answer to LVN_INSERTITEM. Passing state as
    // its own mask sets the wanted bits and clears none.
    if (state && Valid(s, at)) SetItemState(s, window, at, state, state);
    return at;
}

LRESULT GetItem(ListViewState& s, LVITEMW* out)
{
    if (!out || !Valid(s, out->iItem)) return FALSE;
    const Row& row = RowAt(s, out->iItem);
    if (out->mask & LVIF_TEXT) CopyText(CellText(row, out->iSubItem), out->pszText, out->cchTextMax);
    // Image, parameter, state and indent belong to the item as a whole, so a query for another
    // sub-item ends with its text and still succeeds.
    if (out->iSubItem != 0) return TRUE;
    if (out->mask & LVIF_IMAGE) out->iImage = row.image;
    if (out->mask & LVIF_PARAM) out->lParam = row.param;
    if (out->mask & LVIF_STATE) out->state = row.state & out->stateMask;
    if (out->mask & LVIF_INDENT) out->iIndent = row.indent;
    return TRUE;
}

LRESULT SetItem(ListViewState& s, HWND window, const LVITEMW* in)
{
    if (!in || !Valid(s, in->iItem) || in->iSubItem < 0) return FALSE;
    Row& row = RowAt(s, in->iItem);
    // A null pointer stores an empty text; the callback marker leaves the old text in place.
    if ((in->mask & LVIF_TEXT) && in->pszText != LPSTR_TEXTCALLBACKW)
        row.texts[in->iSubItem] = in->pszText ? in->pszText : u"";
    if (in->iSubItem != 0) return TRUE;
    if (in->mask & LVIF_IMAGE) row.image = in->iImage;
    if (in->mask & LVIF_PARAM) row.param = in->lParam;
    if (in->mask & LVIF_INDENT) row.indent = in->iIndent;
    // The state comes last because its notifications may let the parent change the rows, after
    // which the row reference could no longer be used. The result is TRUE even if the parent
    // refuses the change.
    if (in->mask & LVIF_STATE) SetItemState(s, window, in->iItem, in->state, in->stateMask);
    return TRUE;
}

bool DeleteItem(ListViewState& s, HWND window, int item)
{
    if (!Valid(s, item)) return false;
    NMLISTVIEW record{};
    record.iItem = item;
    record.lParam = RowAt(s, item).param;
    // Sent before the erase, so the parent can still query the item and release what its parameter
    // refers to.
    NotifyParent(window, record.hdr, LVN_DELETEITEM);
    if (Valid(s, item)) s.rows.erase(s.rows.begin() + item);
    return true;
}

// Rows go from the last to the first, so no erase shifts the numbers of those still to be removed.
// The final clear takes whatever is left, which is everything when the parent declined the single
// notifications.
void DeleteAll(ListViewState& s, HWND window)
{
    if (s.rows.empty()) return;
    NMLISTVIEW record{};
    record.iItem = -1;
    // A parent that answers TRUE wants no notification for each item.
    if (NotifyParent(window, record.hdr, LVN_DELETEALLITEMS) == 0)
        while (!s.rows.empty()) DeleteItem(s, window, static_cast<int>(s.rows.size()) - 1);
    s.rows.clear();
    s.top = 0;
}

LRESULT NextItem(const ListViewState& s, int start, UINT flags)
{
    // A row must carry all the wanted bits. With neither flag given, wanted is 0 and every row
    // matches, so the answer is simply the next item after start.
    const UINT wanted = flags & (LVNI_FOCUSED | LVNI_SELECTED);
    for (int i = std::max(start + 1, 0); i < static_cast<int>(s.rows.size()); ++i)
        if ((s.rows[static_cast<std::size_t>(i)].state & wanted) == wanted) return i;
    return -1;
}

RECT ItemBounds(const ListViewState& s, HWND window, int item)
{
    // With top at 3, item 5 starts two rows below the header. An item above top gets a position
    // higher than the first row, which may be negative.
    const int y = HeaderHeight(window) + (item - s.top) * kRowHeight;
    return RECT{0, y, TotalWidth(s), y + kRowHeight};
}

// The item under a point of the client area, -1 for none; flags as
// LVM_HITTEST gives them.
int HitTest(const ListViewState& s, HWND window, POINT pt, UINT& flags, int& subItem)
{
    RECT client{};
    GetClientRect(window, &client);
    // Set before any test, so that each early return reports a miss.
    flags = LVHT_NOWHERE;
    subItem = -1;
    const int header = HeaderHeight(window);
    // This must precede the division: it rounds towards zero, so a point a few pixels up in the
    // header would otherwise count as the top row.
    if (pt.y < header) return -1;
    const int item = s.top + (pt.y - header) / kRowHeight;
    if (!Valid(s, item) || pt.x < 0) return -1;
    int left = 0;
    for (int i = 0; i < static_cast<int>(s.columns.size()); ++i) {
        const int width = s.columns[static_cast<std::size_t>(i)].width;
        // Each column includes its left edge and excludes its right one. With widths 80 and 100, x
        // = 80 falls in the second column, and a column of width 0 is never hit.
        if (pt.x >= left && pt.x < left + width) subItem = i;
        left += width;
    }
    const bool full = (s.exStyle & LVS_EX_FULLROWSELECT) != 0;
    // Right of the last column a row is hit only with full-row selection and inside the client
    // area; subItem then stays -1.
    if (subItem < 0 && !(full && pt.x < client.right)) return -1;
    const bool onIcon = s.images[LVSIL_SMALL] && subItem == 0 && pt.x < 16;
    flags = onIcon ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    return item;
}

LRESULT HitTestMessage(const ListViewState& s, HWND window, LVHITTESTINFO* info, bool withSubItem)
{
    if (!info) return -1;
    int subItem = -1;
    info->iItem = HitTest(s, window, info->pt, info->flags, subItem);
    // LVM_HITTEST reports sub-item 0 whichever column was hit; only LVM_SUBITEMHITTEST passes the
    // column on.
    info->iSubItem = withSubItem ? subItem : 0;
    return info->iItem;
}

LRESULT FindItem(const ListViewState& s, int start, const LVFINDINFOW* find)
{
    if (!find) return -1;
    constexpr UINT kPartial = 0x0008;
    const int n = static_cast<int>(s.rows.size());
    // The search starts after start (-1 for the first row) and ends at the last row without
    // wrapping round.
    for (int i = std::max(start + 1, 0); i < n; ++i) {
        const Row& row = s.rows[static_cast<std::size_t>(i)];
        // With both flags set, a match on either the parameter or the text is enough.
        if ((find->flags & LVFI_PARAM) && row.param == find->lParam) return i;
        if ((find->flags & LVFI_STRING) && find->psz) {
            std::u16string text = CellText(row, 0), wanted = find->psz;
            auto fold = [](std::u16string t) {
                for (char16_t& c : t)
                    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
                return t;
            };
            text = fold(text);
            wanted = fold(wanted);
            // Searching backwards from position 0 can match only there, which makes this a prefix
            // test: "rep" finds "Report". Without the flag the whole folded texts must be equal.
            // Folding covers A to Z only.
            if ((find->flags & kPartial) ? text.rfind(wanted, 0) == 0 : text == wanted) return i;
        }
    }
    return -1;
}

// A click on an item (or on no item, -1): the focus comes to the view, the
// item becomes the one selected and focused item, and NM_CLICK (NM_DBLCLK
// after it for a double click) reports where.
void UserClick(ListViewState& s, HWND window, int item, bool doubleClick)
{
    SetFocus(window);
    // SetItemState drops other selections only under LVS_SINGLESEL, so a click clears them here
    // for every style. For item -1 no row is spared, and the whole selection goes while the
    // focused item stays.
    for (int i = 0; i < static_cast<int>(s.rows.size()); ++i)
        if (i != item && (RowAt(s, i).state & LVIS_SELECTED)) ChangeState(s, window, i, 0, LVIS_SELECTED);
    if (Valid(s, item)) SetItemState(s, window, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    NMITEMACTIVATE record{};
    record.iItem = item;
    // The state changes above notified the parent, which may have removed the item since.
    if (Valid(s, item)) {
        const RECT bounds = ItemBounds(s, window, item);
        // Callers pass an item and no point, so a spot just inside the item's top left corner
        // stands for the click.
        record.ptAction = POINT{bounds.left + 2, bounds.top + 2};
        record.lParam = RowAt(s, item).param;
    }
    // Sent after the state changes, so a parent that reads the selection in its NM_CLICK handler
    // sees the new one.
    NotifyParent(window, record.hdr, NM_CLICK);
    if (doubleClick) NotifyParent(window, record.hdr, NM_DBLCLK);
}

// Keys: the parent hears LVN_KEYDOWN first; the navigation keys then move
// the focused item, which becomes the only selected one.
void KeyDown(ListViewState& s, HWND window, WPARAM key)
{
    NMLVKEYDOWN record{};
    record.wVKey = static_cast<WORD>(key);
    NotifyParent(window, record.hdr, LVN_KEYDOWN);
    // Counted after LVN_KEYDOWN, as the parent may add or delete items in answer to the key.
    const int count = static_cast<int>(s.rows.size());
    if (count == 0) return;
    const int focused = static_cast<int>(NextItem(s, -1, LVNI_FOCUSED));
    RECT client{};
    GetClientRect(window, &client);
    // Whole rows below the header, but at least one, so the page keys still move in a very low
    // view.
    const int page = std::max(1, (static_cast<int>(client.bottom) - HeaderHeight(window)) / kRowHeight);
    int target = focused;
    switch (key) {
    // With no focused item, focused is -1 and both arrow keys go to the first row.
    case VK_UP: target = focused < 0 ? 0 : focused - 1; break;
    case VK_DOWN: target = focused + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    case VK_PRIOR: target = focused - page; break;
    case VK_NEXT: target = focused + page; break;
    // Other keys end here and leave selection and focus as they are.
    default: return;
    }
    // Needs at least one row, which the early return above ensures. With 10 rows, focus on 8 and a
    // page of 5, VK_NEXT gives 13 and lands on 9.
    target = std::clamp(target, 0, count - 1);
    for (int i = 0; i < count; ++i)
        if (i != target && (RowAt(s, i).state & LVIS_SELECTED)) ChangeState(s, window, i, 0, LVIS_SELECTED);
    if (Valid(s, target)) SetItemState(s, window, target, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CreateToolTip(ListViewState& s, HWND window, HINSTANCE instance)
{
    s.toolTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance,
                                nullptr);
    if (!s.toolTip) return;
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // The tool is the whole window, named by its handle in uId, and the tip subclasses it to see
    // the mouse itself, so the view relays no mouse messages.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    // The tip asks the tool's window for its text, so the request comes back to this view as
    // WM_NOTIFY.
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(s.toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

LRESULT Handle(ListViewState& s, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto index = static_cast<int>(wParam);
    switch (message) {
    case WM_CREATE: {
        // The default handling runs first, and its result is returned whether or not the tool tip
        // could be created.
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        CreateToolTip(s, window, reinterpret_cast<const CREATESTRUCTW*>(lParam)->hInstance);
        return result;
    }
    case WM_NCDESTROY:
        // The view owns its image lists unless they are shared.
        if (!(StyleOf(window) & LVS_SHAREIMAGELISTS))
            for (HIMAGELIST& list : s.images)
                if (list) ImageList_Destroy(std::exchange(list, nullptr));
        return DefWindowProcW(window, message, wParam, lParam);
    case LVM_INSERTCOLUMNW: return InsertColumn(s, index, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN:
        if (index < 0 || index >= static_cast<int>(s.columns.size())) return FALSE;
        s.columns.erase(s.columns.begin() + index);
        return TRUE;
    case LVM_GETCOLUMNW: return GetColumn(s, index, reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNW: return SetColumn(s, index, reinterpret_cast<const LVCOLUMNW*>(lParam));
    // The width travels in the low word with its sign. LVSCW_AUTOSIZE (-1) may arrive as 0xFFFF,
    // and the cast to SHORT restores -1.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(s, window, index, static_cast<SHORT>(LOWORD(lParam)));
    case LVM_GETCOLUMNWIDTH:
        return index >= 0 && index < static_cast<int>(s.columns.size()) ? s.columns[static_cast<std::size_t>(index)].width : 0;
    case LVM_INSERTITEMW: return InsertItem(s, window, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMW: return GetItem(s, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMW: return SetItem(s, window, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW: {
        auto* in = reinterpret_cast<LVITEMW*>(lParam);
        if (!in) return FALSE;
        // Works on a copy, so the caller's structure stays unchanged. The item comes from wParam,
        // and the forced mask keeps SetItem from reading fields the caller may not have filled.
        LVITEMW item = *in;
        item.mask = LVIF_TEXT;
        item.iItem = index;
        return SetItem(s, window, &item);
    }
    case LVM_GETITEMTEXTW: {
        auto* out = reinterpret_cast<LVITEMW*>(lParam);
        if (!out || !Valid(s, index) || !out->pszText || out->cchTextMax <= 0) return 0;
        return CopyOut(CellText(RowAt(s, index), out->iSubItem), out->pszText, static_cast<std::size_t>(out->cchTextMax));
    }
    case LVM_SETITEMSTATE: {
        const auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        // Index -1 is let through because SetItemState takes it as all items.
        if (!in || (index != -1 && !Valid(s, index))) return FALSE;
        SetItemState(s, window, index, in->state, in->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE: return Valid(s, index) ? RowAt(s, index).state & static_cast<UINT>(lParam) : 0;
    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(s.rows.size());
    case LVM_DELETEITEM: return DeleteItem(s, window, index) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS: DeleteAll(s, window); return TRUE;
    case LVM_GETNEXTITEM: return NextItem(s, index, static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(s.rows.begin(), s.rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_HITTEST: return HitTestMessage(s, window, reinterpret_cast<LVHITTESTINFO*>(lParam), false);
    case LVM_SUBITEMHITTEST: return HitTestMessage(s, window, reinterpret_cast<LVHITTESTINFO*>(lParam), true);
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || !Valid(s, index)) return FALSE;
        // On input, left holds the code of the part wanted, so it must be read before the
        // rectangle is overwritten.
        const int part = rect->left;
        *rect = ItemBounds(s, window, index);
        const int icon = s.images[LVSIL_SMALL] ? 16 : 0;
        const int first = s.columns.empty() ? 0 : s.columns.front().width;
        if (part == LVIR_ICON) rect->right = rect->left + icon;
        else if (part == LVIR_LABEL) {
            // The label runs from the icon to the end of the first column: with a first column of
            // 120 and small images, the icon covers 0 to 16 and the label 16 to 120.
            rect->left += icon;
            rect->right = first;
        }
        return TRUE;
    }
    case LVM_ENSUREVISIBLE: {
        if (!Valid(s, index)) return FALSE;
        RECT client{};
        GetClientRect(window, &client);
        const int page = std::max(1, (static_cast<int>(client.bottom) - HeaderHeight(window)) / kRowHeight);
        // Scrolls no further than needed. With a page of 10 and top at 0, item 12 moves top to 3
        // and becomes the last full row; an item already in view changes nothing.
        if (index < s.top) s.top = index;
        else if (index >= s.top + page) s.top = index - page + 1;
        return TRUE;
    }
    case LVM_GETTOPINDEX: return s.top;
    case LVM_GETCOUNTPERPAGE: {
        RECT client{};
        GetClientRect(window, &client);
        return std::max(0, (static_cast<int>(client.bottom) - HeaderHeight(window)) / kRowHeight);
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD previous = s.exStyle;
        // A zero mask means all bits, so the new style replaces the old one entirely; otherwise
        // bits outside the mask survive.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        s.exStyle = (s.exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        return previous;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s.exStyle;
    case LVM_SETIMAGELIST: {
        if (wParam > LVSIL_STATE) return 0;
        // The replaced list is handed back and not destroyed, so from here on it is the caller's
        // to release.
        HIMAGELIST previous = s.images[wParam];
        s.images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case LVM_GETIMAGELIST: return wParam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(s.images[wParam]) : 0;
    case LVM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(s.toolTip);
    case LVM_SETTOOLTIPS: {
        HWND previous = s.toolTip;
        s.toolTip = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case LVM_FINDITEMW: return FindItem(s, index, reinterpret_cast<const LVFINDINFOW*>(lParam));
    case WM_LBUTTONDOWN:
    // A double click arrives as a button-down and then this message, so the parent gets NM_CLICK
    // for each of them, with NM_DBLCLK last.
    case WM_LBUTTONDBLCLK: {
        UINT flags = 0;
        int subItem = 0;
        const int item = HitTest(s, window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, flags, subItem);
        UserClick(s, window, item, message == WM_LBUTTONDBLCLK);
        return 0;
    }
    case WM_KEYDOWN: KeyDown(s, window, wParam); return 0;
    case WM_SETFOCUS: {
        NMHDR header{};
        NotifyParent(window, header, NM_SETFOCUS);
        return 0;
    }
    case WM_KILLFOCUS: {
        NMHDR header{};
        NotifyParent(window, header, NM_KILLFOCUS);
        return 0;
    }
    case WM_PAINT: PaintBackground(window, 0); return 0;  // the window colour, its own face
    case WM_NOTIFY: return 0;  // its tool tip asks; the view itself has no tip text
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProcedure<ListViewState, Handle>(window, message, wParam, lParam);
}

// Takes the same path as a mouse click, with focus, state changes and notifications done before it
// returns. True means the item existed; the parent may still have refused the selection through
// LVN_ITEMCHANGING.
bool ListViewChoose(HWND window, int index, bool doubleClick)
{
    auto s = TableOf<ListViewState>().Get(window);
    if (!s || !Valid(*s, index)) return false;
    UserClick(*s, window, index, doubleClick);
    return true;
}

}  // namespace platform::controls
