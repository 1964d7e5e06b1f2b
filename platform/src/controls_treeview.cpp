// The tree view (SysTreeView32): items under items, branches opened and
// closed, one selected item and the first visible one. Item handles are
// keys of the view's own table, so a deleted item's handle is refused.
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "controls.h"
#include "controls_common.h"

namespace platform::controls {
namespace {

using Key = ULONG_PTR;

// SB_LINELEFT and SB_LINERIGHT move scrollX by this much before OnScroll clamps the result.
constexpr int kScrollStep = 8;  // pixels of one sideways arrow step

// One item, held by value in TreeState::nodes. The links to other items are keys and not pointers,
// so each has to be looked up in that table.
struct Node {
    std::u16string text;
    LPARAM param = 0;
    UINT state = 0;
    int image = 0;
    int selectedImage = 0;
    int children = 0;  // cChildren as given (1: has children even when none are inserted)
    // 0 marks a top-level item, whose siblings are then TreeState::roots.
    Key parent = 0;
    // Kept in display order, since VisibleRows and the sibling lookups in NextItem read it as it
    // stands.
    std::vector<Key> kids;
};

// The nodes table owns the items; roots and each kids list hold only keys and set the order. An
// item's key must be in the table and in the one list its parent field points to, so Insert and
// Delete change both together.
struct TreeState {
    std::map<Key, Node> nodes;
    std::vector<Key> roots;
    // Starting above 0 leaves 0 free to mean "no item" in parent, selected and firstVisible.
    // Insert only moves it upward, so a deleted item's key is not handed to the next item.
    Key next = 0x1000;  // item handles step by 8, as pointers would
    Key selected = 0;
    // A key and not a row number, so the same item stays on top when rows are added above it. 0
    // means the view starts at its first row.
    Key firstVisible = 0;
    int scrollX = 0;  // pixels the rows are scrolled to the left
    HIMAGELIST images[2] = {};
};

Key KeyOf(HTREEITEM item) { return reinterpret_cast<Key>(item); }
HTREEITEM HandleOf(Key key) { return reinterpret_cast<HTREEITEM>(key); }
bool IsRoot(HTREEITEM item) { return item == nullptr || item == TVI_ROOT; }

// Null for a handle that is not in the table. The pointer stays good while other items come and
// go, because std::map does not move its elements, but it dies with its own item.
Node* Find(TreeState& s, HTREEITEM item)
{
    auto it = s.nodes.find(KeyOf(item));
    return it == s.nodes.end() ? nullptr : &it->second;
}

// A non-zero parent must already be in the table: operator[] would quietly add an empty item for
// an unknown key.
std::vector<Key>& SiblingsOf(TreeState& s, Key parent) { return parent ? s.nodes[parent].kids : s.roots; }

// The rows in display order: every root, and the children of each expanded
// item.
std::vector<Key> VisibleRows(TreeState& s)
{
    // The list is built afresh on each call, so it is a snapshot that later changes to the tree do
    // not touch. With roots A and D, and A expanded over B and C, it reads A, B, C, D.
    std::vector<Key> rows;
    // The walk calls itself, which a lambda stored with auto could not do by name, hence the
    // std::function.
    std::function<void(const std::vector<Key>&)> walk = [&](const std::vector<Key>& keys) {
        for (Key key : keys) {
            rows.push_back(key);
            const Node& node = s.nodes[key];
            // A closed item cuts off its whole branch, even where items further down still have
            // TVIS_EXPANDED set. They show again as they were once it is reopened.
            if (node.state & TVIS_EXPANDED) walk(node.kids);
        }
    };
    walk(s.roots);
    return rows;
}

// Sets the fields but not the mask, so the caller has to say which of them count. The text is not
// passed along.
void FillItem(const Node& node, Key key, TVITEMW& item)
{
    item.hItem = HandleOf(key);
    item.state = node.state;
    item.lParam = node.param;
}

// Answers the new handle, or 0 for a null record or a parent that is not in the table. All checks
// come before the first change, so a refused insert leaves the tree as it was.
LRESULT Insert(TreeState& s, const TVINSERTSTRUCTW* in)
{
    if (!in) return 0;
    Key parent = 0;
    if (!IsRoot(in->hParent)) {
        if (!Find(s, in->hParent)) return 0;
        parent = KeyOf(in->hParent);
    }
    const TVITEMEXW& item = in->itemex;
    Node node;
    node.parent = parent;
    // LPSTR_TEXTCALLBACKW is a marker and not a readable address, so it must be ruled out before
    // the copy. The text stays empty then.
    if ((item.mask & TVIF_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACKW) node.text = item.pszText;
    if (item.mask & TVIF_PARAM) node.param = item.lParam;
    // An item cannot arrive selected, because s.selected names the selection and inserting does
    // not change it.
    if (item.mask & TVIF_STATE) node.state = item.state & item.stateMask & ~TVIS_SELECTED;
    if (item.mask & TVIF_IMAGE) node.image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE) node.selectedImage = item.iSelectedImage;
    if (item.mask & TVIF_CHILDREN) node.children = item.cChildren;
    const Key key = s.next;
    s.next += 8;
    std::vector<Key>& siblings = SiblingsOf(s, parent);
    // The end is also where the item goes when hInsertAfter names something that is not among
    // these siblings.
    auto at = siblings.end();
    if (in->hInsertAfter == TVI_FIRST) {
        at = siblings.begin();
    } else if (in->hInsertAfter == TVI_SORT) {
        // Finds the first sibling with a greater text, which gives a sorted list only if the
        // siblings are sorted already. Among "a" and "c", a new "b" lands before "c", while a
        // second "c" goes after the first. The comparison is by code unit, so case counts.
        at = std::find_if(siblings.begin(), siblings.end(), [&](Key k) { return s.nodes[k].text > node.text; });
    } else if (in->hInsertAfter != TVI_LAST) {
        auto after = std::find(siblings.begin(), siblings.end(), KeyOf(in->hInsertAfter));
        if (after != siblings.end()) at = after + 1;
    }
    siblings.insert(at, key);  // before the emplace: the parent's record stays where it is
    s.nodes.emplace(key, std::move(node));
    return reinterpret_cast<LRESULT>(HandleOf(key));
}

// Removes the item and everything below it; TVN_DELETEITEMW reaches the
// parent for each, the children first.
void Delete(TreeState& s, HWND window, Key key)
{
    // A copy, because each nested Delete removes its own key from this item's kids list while the
    // loop runs.
    const std::vector<Key> kids = s.nodes[key].kids;
    for (Key kid : kids) Delete(s, window, kid);
    auto it = s.nodes.find(key);
    if (it == s.nodes.end()) return;
    NMTREEVIEWW record{};
    record.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    FillItem(it->second, key, record.itemOld);
    NotifyParent(window, record.hdr, TVN_DELETEITEMW);
    // The parent has just run its own code and may have deleted this very item, so the iterator
    // from before the notification cannot be used again.
    it = s.nodes.find(key);
    if (it == s.nodes.end()) return;
    // The parent's record is still there at this point, since a branch is removed from the bottom
    // up.
    std::vector<Key>& siblings = SiblingsOf(s, it->second.parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), key), siblings.end());
    s.nodes.erase(key);
    // The selection is dropped without TVN_SELCHANGINGW or TVN_SELCHANGEDW; the parent hears only
    // of the deletion.
    if (s.selected == key) s.selected = 0;
    if (s.firstVisible == key) s.firstVisible = 0;
}

// A null handle or TVI_ROOT empties the whole tree and succeeds even if it was empty already. The
// roots are copied first because Delete takes each one out of s.roots.
LRESULT DeleteItem(TreeState& s, HWND window, HTREEITEM item)
{
    if (IsRoot(item)) {
        const std::vector<Key> roots = s.roots;
        for (Key key : roots) Delete(s, window, key);
        return TRUE;
    }
    if (!Find(s, item)) return FALSE;
    Delete(s, window, KeyOf(item));
    return TRUE;
}

// A count given by the program is enough, so a branch can be opened before its children have been
// inserted.
bool HasChildren(const Node& node) { return !node.kids.empty() || node.children > 0; }

LRESULT Expand(TreeState& s, UINT action, HTREEITEM item)
{
    Node* node = Find(s, item);
    if (!node || !HasChildren(*node)) return FALSE;
    // The low two bits hold the action and any higher flags are dropped: 0x8001 & 3 is 1, which is
    // TVE_COLLAPSE.
    switch (action & 3u) {
    case TVE_EXPAND: node->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE; break;
    case TVE_COLLAPSE: node->state &= ~TVIS_EXPANDED; break;
    case TVE_TOGGLE: node->state ^= TVIS_EXPANDED; node->state |= TVIS_EXPANDEDONCE; break;
    default: return FALSE;
    }
    return TRUE;
}

// Works in two stages: the first switch answers the flags that need no item, and the second runs
// only once the item is known to exist. Key 0 turns into a null handle, which is how "none" is
// reported.
LRESULT NextItem(TreeState& s, UINT flag, HTREEITEM item)
{
    auto answer = [](Key key) { return reinterpret_cast<LRESULT>(HandleOf(key)); };
    switch (flag) {
    case TVGN_ROOT: return s.roots.empty() ? 0 : answer(s.roots.front());
    case TVGN_CARET: return answer(s.selected);
    case TVGN_FIRSTVISIBLE: {
        if (s.firstVisible) return answer(s.firstVisible);
        return s.roots.empty() ? 0 : answer(s.roots.front());
    }
    case TVGN_DROPHILITE: return 0;
    // The last row of all the opened branches, whether or not it lies inside the window.
    case TVGN_LASTVISIBLE: {
        const std::vector<Key> rows = VisibleRows(s);
        return rows.empty() ? 0 : answer(rows.back());
    }
    // Without an item the child asked for is the first root. With one, the break leads on to the
    // lookup below.
    case TVGN_CHILD:
        if (IsRoot(item)) return s.roots.empty() ? 0 : answer(s.roots.front());
        break;
    default: break;
    }
    const Node* node = Find(s, item);
    if (!node) return 0;
    const Key key = KeyOf(item);
    switch (flag) {
    case TVGN_CHILD: return node->kids.empty() ? 0 : answer(node->kids.front());
    case TVGN_PARENT: return answer(node->parent);
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        const std::vector<Key>& siblings = SiblingsOf(s, node->parent);
        auto it = std::find(siblings.begin(), siblings.end(), key);
        if (flag == TVGN_NEXT) return (it == siblings.end() || it + 1 == siblings.end()) ? 0 : answer(*(it + 1));
        return it == siblings.begin() ? 0 : answer(*(it - 1));
    }
    // "Visible" here means that every branch above the item is open, not that it is scrolled into
    // view. An item in a closed branch has no neighbours and gets 0.
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        const std::vector<Key> rows = VisibleRows(s);
        auto it = std::find(rows.begin(), rows.end(), key);
        if (it == rows.end()) return 0;
        if (flag == TVGN_NEXTVISIBLE) return it + 1 == rows.end() ? 0 : answer(*(it + 1));
        return it == rows.begin() ? 0 : answer(*(it - 1));
    }
    default: return 0;
    }
}

// Opens the branches above the item so that it shows.
void Reveal(TreeState& s, Key key)
{
    // Climbs the parent links until the 0 above a root. The item itself is neither opened nor
    // closed.
    for (Key up = s.nodes[key].parent; up; up = s.nodes[up].parent) s.nodes[up].state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
}

// The selection moves with TVN_SELCHANGINGW (a non-zero answer keeps the
// old one) and TVN_SELCHANGEDW.
bool Select(TreeState& s, HWND window, Key key, UINT action)
{
    // Choosing the selected item again succeeds without any notification. Key 0 is allowed and
    // clears the selection.
    if (key == s.selected) return true;
    NMTREEVIEWW record{};
    record.action = action;
    record.itemOld.mask = record.itemNew.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    // With nothing selected, itemOld stays zeroed, so its handle is null.
    if (s.selected) FillItem(s.nodes[s.selected], s.selected, record.itemOld);
    if (key) FillItem(s.nodes[key], key, record.itemNew);
    if (NotifyParent(window, record.hdr, TVN_SELCHANGINGW) != 0) return false;
    if (key && !s.nodes.count(key)) return false;  // deleted by the parent meanwhile
    // The old item may also have gone during the notification; indexing the table without this
    // check would bring it back as an empty record.
    if (s.selected && s.nodes.count(s.selected)) s.nodes[s.selected].state &= ~TVIS_SELECTED;
    s.selected = key;
    if (key) {
        s.nodes[key].state |= TVIS_SELECTED;
        Reveal(s, key);
        // Reads the state again so that TVN_SELCHANGEDW carries the TVIS_SELECTED just set.
        // itemOld still shows the old item as it was before the change.
        record.itemNew.state = s.nodes[key].state;
    }
    NotifyParent(window, record.hdr, TVN_SELCHANGEDW);
    return true;
}

LRESULT SelectItem(TreeState& s, HWND window, UINT flag, HTREEITEM item)
{
    // A null item becomes key 0, which TVGN_CARET takes as "select nothing" and TVGN_FIRSTVISIBLE
    // refuses.
    const Key key = item ? KeyOf(item) : 0;
    if (key && !s.nodes.count(key)) return FALSE;
    switch (flag) {
    case TVGN_CARET: return Select(s, window, key, TVC_UNKNOWN) ? TRUE : FALSE;
    case TVGN_FIRSTVISIBLE:
        if (!key) return FALSE;
        // The branches are opened first, because a top item inside a closed branch would not be
        // found among the visible rows.
        Reveal(s, key);
        s.firstVisible = key;
        return TRUE;
    case TVGN_DROPHILITE: return TRUE;
    default: return FALSE;
    }
}

LRESULT GetItem(TreeState& s, TVITEMW* out)
{
    if (!out) return FALSE;
    const Node* node = Find(s, out->hItem);
    if (!node) return FALSE;
    if (out->mask & TVIF_TEXT) {
        // A missing or zero-sized buffer only skips the text; the other fields are still filled
        // and the answer is still TRUE.
        if (out->pszText && out->cchTextMax > 0) CopyOut(node->text, out->pszText, static_cast<std::size_t>(out->cchTextMax));
    }
    if (out->mask & TVIF_PARAM) out->lParam = node->param;
    if (out->mask & TVIF_STATE) out->state = node->state & out->stateMask;
    if (out->mask & TVIF_IMAGE) out->iImage = node->image;
    if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = node->selectedImage;
    // Inserted children outweigh the count the program gave; that count is reported only while
    // there are none.
    if (out->mask & TVIF_CHILDREN) out->cChildren = node->kids.empty() ? node->children : 1;
    return TRUE;
}

LRESULT SetItem(TreeState& s, const TVITEMW* in)
{
    if (!in) return FALSE;
    Node* node = Find(s, in->hItem);
    if (!node) return FALSE;
    // A null text empties the item's text, whereas the callback marker leaves the old text in
    // place.
    if ((in->mask & TVIF_TEXT) && in->pszText != LPSTR_TEXTCALLBACKW) node->text = in->pszText ? in->pszText : u"";
    if (in->mask & TVIF_PARAM) node->param = in->lParam;
    // Only the bits named in stateMask change. State 0x22 with mask 0x20 and new state 0 becomes
    // 0x02.
    if (in->mask & TVIF_STATE) node->state = (node->state & ~in->stateMask) | (in->state & in->stateMask);
    if (in->mask & TVIF_IMAGE) node->image = in->iImage;
    if (in->mask & TVIF_SELECTEDIMAGE) node->selectedImage = in->iSelectedImage;
    if (in->mask & TVIF_CHILDREN) node->children = in->cChildren;
    return TRUE;
}

// The row of an item counted from the first visible row; -1 when hidden.
int RowOf(TreeState& s, Key key)
{
    const std::vector<Key> rows = VisibleRows(s);
    auto first = s.firstVisible ? std::find(rows.begin(), rows.end(), s.firstVisible) : rows.begin();
    auto it = std::find(rows.begin(), rows.end(), key);
    // Rows above the top one count as hidden too. With the top at index 3, the item at index 5 is
    // row 2 and the one at index 1 gives -1.
    if (it == rows.end() || first == rows.end() || it < first) return -1;
    return static_cast<int>(it - first);
}

// The view's scroll bars over its rows.
TreeViewBars BarsOf(TreeState& s, HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    // Passes the number of all displayed rows, not just those below the current top.
    return TreeViewBarsOf(window, client, static_cast<int>(VisibleRows(s).size()));
}

// The rows that fit in the view, one at least.
int PageRows(TreeState& s, HWND window) { return std::max(1, BarsOf(s, window).rowsShown); }

// The first row shown moved to `top`, kept within the rows.
void ScrollRowsTo(TreeState& s, HWND window, long top)
{
    const std::vector<Key> rows = VisibleRows(s);
    if (rows.empty()) return;
    // The highest top that still fills the page: 20 rows with 8 shown give 12, so a request for 15
    // ends at 12. If all rows fit, it is 0.
    const long last = std::max(0L, static_cast<long>(rows.size()) - PageRows(s, window));
    s.firstVisible = rows[static_cast<std::size_t>(std::clamp(top, 0L, last))];
    InvalidateRect(window, nullptr, TRUE);
}

// The reverse of ScrollRowsTo: the display index of the top row, or 0 when no top is set or it is
// not among the displayed rows.
long TopRow(TreeState& s)
{
    const std::vector<Key> rows = VisibleRows(s);
    auto first = s.firstVisible ? std::find(rows.begin(), rows.end(), s.firstVisible) : rows.begin();
    return first == rows.end() ? 0 : first - rows.begin();
}

// WM_VSCROLL and WM_HSCROLL: the view's own scroll bars. Rows step one at a
// time, sideways a step is 8 pixels; a page is what the view shows.
LRESULT OnScroll(TreeState& s, HWND window, bool across, WPARAM wParam)
{
    const int code = LOWORD(wParam);
    if (!across) {
        const long top = TopRow(s);
        const long page = PageRows(s, window);
        switch (code) {
        // The targets may run past either end, as top - 1 does at the first row, since
        // ScrollRowsTo clamps them.
        case SB_LINEUP: ScrollRowsTo(s, window, top - 1); break;
        case SB_LINEDOWN: ScrollRowsTo(s, window, top + 1); break;
        case SB_PAGEUP: ScrollRowsTo(s, window, top - page); break;
        case SB_PAGEDOWN: ScrollRowsTo(s, window, top + page); break;
        case SB_THUMBPOSITION:
        // The thumb position travels in the high word of wParam, so it can name rows up to 65535
        // only.
        case SB_THUMBTRACK: ScrollRowsTo(s, window, HIWORD(wParam)); break;
        case SB_TOP: ScrollRowsTo(s, window, 0); break;
        case SB_BOTTOM: ScrollRowsTo(s, window, static_cast<long>(VisibleRows(s).size())); break;
        default: break;
        }
        return 0;
    }
    const TreeViewBars bars = BarsOf(s, window);
    const int view = bars.widthShown;
    // Content 300 pixels wide in a view of 200 can move by 100; content that fits cannot move at
    // all.
    const int furthest = std::max(0, bars.contentWidth - view);
    int x = s.scrollX;
    switch (code) {
    case SB_LINELEFT: x -= kScrollStep; break;
    case SB_LINERIGHT: x += kScrollStep; break;
    case SB_PAGELEFT: x -= view; break;
    case SB_PAGERIGHT: x += view; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: x = HIWORD(wParam); break;
    case SB_LEFT: x = 0; break;
    case SB_RIGHT: x = furthest; break;
    default: break;
    }
    // Clamping after the switch covers every code at once: a left step from 4 gives -4 and ends at
    // 0. It also pulls the offset back if the content has become narrower.
    s.scrollX = std::clamp(x, 0, furthest);
    InvalidateRect(window, nullptr, TRUE);
    return 0;
}

// A click on row index of the display order.
bool UserClick(TreeState& s, HWND window, int row)
{
    const std::vector<Key> rows = VisibleRows(s);
    if (row < 0 || row >= static_cast<int>(rows.size())) return false;
    // The key is taken before the parent is notified, because the row number may mean another item
    // afterwards. For the same reason the item is looked up again before it is selected.
    const Key key = rows[static_cast<std::size_t>(row)];
    SetFocus(window);
    NMHDR header{};
    if (NotifyParent(window, header, NM_CLICK) != 0) return true;  // the parent handled the click
    if (s.nodes.count(key)) Select(s, window, key, TVC_BYMOUSE);
    return true;
}

LRESULT Handle(TreeState& s, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TVM_INSERTITEMW: return Insert(s, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam));
    case TVM_DELETEITEM: return DeleteItem(s, window, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND: return Expand(s, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETNEXTITEM: return NextItem(s, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
    case TVM_SELECTITEM: return SelectItem(s, window, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETITEMW: return GetItem(s, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW: return SetItem(s, reinterpret_cast<const TVITEMW*>(lParam));
    case TVM_GETCOUNT: return static_cast<LRESULT>(s.nodes.size());
    case TVM_GETITEMSTATE: {
        const Node* node = Find(s, reinterpret_cast<HTREEITEM>(wParam));
        return node ? node->state & static_cast<UINT>(lParam) : 0;
    }
    case TVM_GETVISIBLECOUNT: {
        RECT client{};
        GetClientRect(window, &client);
        // How many whole rows the client height holds, regardless of how many items there are.
        return std::max(0, static_cast<int>(client.bottom) / kRowHeight);
    }
    case TVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect) return FALSE;
        // The caller passes the item handle in the first bytes of the rectangle that receives the
        // answer, so it must be read before the rectangle is written.
        const Key key = KeyOf(*reinterpret_cast<HTREEITEM*>(rect));
        if (!s.nodes.count(key)) return FALSE;
        const int row = RowOf(s, key);
        if (row < 0) return FALSE;
        RECT client{};
        GetClientRect(window, &client);
        *rect = RECT{0, row * kRowHeight, client.right, (row + 1) * kRowHeight};
        return TRUE;
    }
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info) return 0;
        const std::vector<Key> rows = VisibleRows(s);
        auto first = s.firstVisible ? std::find(rows.begin(), rows.end(), s.firstVisible) : rows.begin();
        // Integer division rounds toward zero, so a point just above the client would otherwise
        // count as the first row.
        const long offset = info->pt.y >= 0 ? info->pt.y / kRowHeight : -1;
        info->hItem = nullptr;
        info->flags = TVHT_NOWHERE;
        if (offset >= 0 && first != rows.end() && offset < rows.end() - first) {
            info->hItem = HandleOf(*(first + offset));
            info->flags = TVHT_ONITEMLABEL;
        }
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_ENSUREVISIBLE: {
        const Key key = KeyOf(reinterpret_cast<HTREEITEM>(lParam));
        if (!s.nodes.count(key)) return FALSE;
        // Must come before the rows are listed, otherwise an item in a closed branch would be
        // missing from them.
        Reveal(s, key);
        // The tree scrolls the item into its rows on show.
        const std::vector<Key> rows = VisibleRows(s);
        RECT client{};
        GetClientRect(window, &client);
        // At least 1, so that a window lower than one row still puts the item itself on top.
        const long page = std::max(1, static_cast<int>(client.bottom) / kRowHeight);
        const long at = std::find(rows.begin(), rows.end(), key) - rows.begin();
        auto first = s.firstVisible ? std::find(rows.begin(), rows.end(), s.firstVisible) : rows.begin();
        const long top = first == rows.end() ? 0 : first - rows.begin();
        // Scrolls no further than needed: an item above the view becomes the top row, one below it
        // the last whole row. With 5 rows to a page and the top at 0, the item at index 7 makes
        // index 3 the top, showing 3 to 7. An item already in view moves nothing.
        if (at < top) s.firstVisible = key;
        else if (at >= top + page) s.firstVisible = rows[static_cast<std::size_t>(at - page + 1)];
        return TRUE;
    }
    case TVM_SETIMAGELIST: {
        // wParam indexes the two-element array directly, so anything above 1 has to be turned away
        // here.
        if (wParam > 1) return 0;
        HIMAGELIST previous = s.images[wParam];
        s.images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_KEYDOWN: {
        if (!s.selected) return 0;
        // 0 stands for "not an up or down key". It is also the value of TVGN_ROOT, so it must not
        // reach NextItem.
        const UINT flag = wParam == VK_UP ? TVGN_PREVIOUSVISIBLE : wParam == VK_DOWN ? TVGN_NEXTVISIBLE : 0;
        if (flag) {
            const Key to = KeyOf(reinterpret_cast<HTREEITEM>(NextItem(s, flag, HandleOf(s.selected))));
            // At the first or last row there is no neighbour, and the selection stays where it is.
            if (to) Select(s, window, to, TVC_BYKEYBOARD);
        }
        if (wParam == VK_RIGHT) Expand(s, TVE_EXPAND, HandleOf(s.selected));
        if (wParam == VK_LEFT) Expand(s, TVE_COLLAPSE, HandleOf(s.selected));
        return 0;
    }
    case WM_LBUTTONDOWN: {
        const int row = GET_Y_LPARAM(lParam) / kRowHeight;
        const std::vector<Key> rows = VisibleRows(s);
        auto first = s.firstVisible ? std::find(rows.begin(), rows.end(), s.firstVisible) : rows.begin();
        // The row under the mouse counts from the top of the window, while UserClick wants the
        // display index. With the top at index 4, a click on the third row (2) gives 6.
        UserClick(s, window, static_cast<int>(first - rows.begin()) + row);
        return 0;
    }
    case WM_VSCROLL: return OnScroll(s, window, false, wParam);
    case WM_HSCROLL: return OnScroll(s, window, true, wParam);
    case WM_PAINT: PaintBackground(window, 0); return 0;  // the window colour, its own face
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK TreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProcedure<TreeState, Handle>(window, message, wParam, lParam);
}

// 0 as well for a window that has no tree state.
int TreeViewScrollX(HWND tree)
{
    auto s = TableOf<TreeState>().Get(tree);
    return s ? s->scrollX : 0;
}

// Takes the same path as a mouse click, with focus, NM_CLICK and selection. The index counts from
// the first displayed row of the whole tree, not from the top of the window. False means no tree
// state or no such row; a click the parent handled itself still gives true.
bool TreeViewChoose(HWND window, int index)
{
    auto s = TableOf<TreeState>().Get(window);
    return s && UserClick(*s, window, index);
}

}  // namespace platform::controls
