// The faces of the list view and the tree view: a report's header and rows
// with their cells, check boxes, small icons and the selection; a tree's
// rows indented by level with the lines between siblings, the box that
// shows a branch open (-) or closed (+), check boxes and the selection.
// Like the classic faces, everything is read back through the views' own
// messages, so a face shows what the view holds.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controls_common.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/user.h"

namespace platform::controls {

namespace {

constexpr int kIconSize = 16;
constexpr int kTreeIndent = 19;
constexpr int kExpandBox = 9;
constexpr int kCellPadding = 6;
// The state image's index in an item's state: 1 an empty check box, 2 a
// checked one (the views' check-box styles).
constexpr UINT kStateImageMask = 0xF000u;
constexpr UINT kCheckedImage = 2;

// The selection shows in the highlight colour while the view has the focus
// or asks to show it always, else in the face colour.
bool ShowsSelection(HWND view, DWORD alwaysStyle)
{
    return GetFocus() == view || (StyleOf(view) & alwaysStyle) != 0;
}

void DrawSmallIcon(HDC dc, HIMAGELIST images, int index, int x, int y)
{
    if (images == nullptr || index < 0) return;
    HICON icon = ImageList_GetIcon(images, index, ILD_NORMAL);
    if (icon == nullptr) return;
    DrawIconEx(dc, x, y, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
}

// A line in the colour of grey text, as the views draw their grid and
// tree lines.
void GreyLine(HDC dc, int x1, int y1, int x2, int y2)
{
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Text in a box, in the highlight colours when selected (the box filled
// first).
void CellText(HDC dc, const std::u16string& text, RECT box, UINT align, bool selected, bool highlight)
{
    if (selected) FillColour(dc, box, GetSysColor(highlight ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    const COLORREF old =
        SetTextColor(dc, selected && highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetTextColor(dc));
    box.left += 2;
    box.right -= 2;
    if (!text.empty())
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
                  align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    SetTextColor(dc, old);
}

// ----- List view ------------------------------------------------------------------

struct ViewColumn {
    int width = 0;
    int format = LVCFMT_LEFT;
    int subItem = 0;
    std::u16string text;
};

std::vector<ViewColumn> Columns(HWND view)
{
    std::vector<ViewColumn> columns;
    for (int i = 0;; ++i) {
        WCHAR text[260] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.pszText = text;
        column.cchTextMax = 260;
        if (!SendMessageW(view, LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column))) break;
        columns.push_back({column.cx, column.fmt, column.iSubItem, text});
    }
    return columns;
}

std::u16string ListCell(HWND view, int item, int subItem)
{
    WCHAR text[520] = {};
    LVITEMW cell{};
    cell.iSubItem = subItem;
    cell.pszText = text;
    cell.cchTextMax = 520;
    SendMessageW(view, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
    return text;
}

UINT AlignOf(int format)
{
    switch (format & 3) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
    }
}

void PaintHeader(HDC dc, const std::vector<ViewColumn>& columns, const RECT& client)
{
    const RECT header{client.left, client.top, client.right, client.top + kHeaderHeight};
    FillColour(dc, header, GetSysColor(COLOR_BTNFACE));
    GreyLine(dc, header.left, header.bottom - 1, header.right, header.bottom - 1);
    int left = client.left;
    for (const ViewColumn& column : columns) {
        const RECT box{left + kCellPadding - 2, header.top, left + column.width - 2, header.bottom - 1};
        CellText(dc, column.text, box, AlignOf(column.format), false, false);
        left += column.width;
        GreyLine(dc, left - 1, header.top + 3, left - 1, header.bottom - 4);
    }
}

// The width of a text on one line in the context's font.
int LineWidth(HDC dc, const std::u16string& text)
{
    RECT measured{0, 0, 0, 0};
    if (!text.empty())
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return measured.right;
}

void PaintListRow(HWND view, HDC dc, const std::vector<ViewColumn>& columns, int item, const RECT& row,
                  DWORD exStyle)
{
    LVITEMW info{};
    info.mask = LVIF_STATE | LVIF_IMAGE;
    info.iItem = item;
    info.stateMask = LVIS_SELECTED | LVIS_STATEIMAGEMASK;
    SendMessageW(view, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info));
    const bool selected = (info.state & LVIS_SELECTED) != 0;
    const bool highlight = ShowsSelection(view, LVS_SHOWSELALWAYS);
    const bool fullRow = (exStyle & LVS_EX_FULLROWSELECT) != 0;
    auto* images = reinterpret_cast<HIMAGELIST>(SendMessageW(view, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    int left = row.left;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ViewColumn& column = columns[c];
        RECT cell{left, row.top, left + column.width, row.bottom};
        left += column.width;
        const std::u16string text = ListCell(view, item, column.subItem);
        if (c == 0) {
            if (exStyle & LVS_EX_CHECKBOXES) {
                const int middle = (row.top + row.bottom) / 2;
                DrawCheckBox(dc, RECT{cell.left + 3, middle - 6, cell.left + 16, middle + 7},
                             ((info.state & kStateImageMask) >> 12) == kCheckedImage);
                cell.left += 18;
            }
            if (images != nullptr) {
                DrawSmallIcon(dc, images, info.iImage, cell.left + 1, (row.top + row.bottom - kIconSize) / 2);
                cell.left += kIconSize + 2;
            }
            // Without full-row selection only the label is marked, as wide
            // as its text.
            if (!fullRow) cell.right = std::min<LONG>(cell.right, cell.left + LineWidth(dc, text) + 4);
        } else {
            cell.left += kCellPadding - 2;
        }
        CellText(dc, text, cell, AlignOf(column.format), selected && (fullRow || c == 0), highlight);
    }
    if (exStyle & LVS_EX_GRIDLINES) GreyLine(dc, row.left, row.bottom - 1, left, row.bottom - 1);
}

}  // namespace

void PaintListViewFace(HWND view, HDC dc, const RECT& client)
{
    std::vector<ViewColumn> columns = Columns(view);
    const DWORD style = StyleOf(view);
    const bool report = (style & LVS_TYPEMASK) == LVS_REPORT;
    if (!report || columns.empty()) {
        // The other views show the items' labels one under another.
        columns.assign(1, ViewColumn{static_cast<int>(client.right - client.left), LVCFMT_LEFT, 0, {}});
    } else if (!(style & LVS_NOCOLUMNHEADER)) {
        PaintHeader(dc, columns, client);
    }
    const auto exStyle = static_cast<DWORD>(SendMessageW(view, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    const LRESULT count = SendMessageW(view, LVM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = std::max<LRESULT>(SendMessageW(view, LVM_GETTOPINDEX, 0, 0), 0); i < count; ++i) {
        RECT row{};
        row.left = LVIR_BOUNDS;
        if (!SendMessageW(view, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&row))) break;
        if (row.top >= client.bottom) break;
        if (!report) row.right = client.right;
        PaintListRow(view, dc, columns, static_cast<int>(i), row, exStyle);
    }
    // Rows that do not all fit take a scroll bar at the side, beside the
    // header too.
    const auto shown = static_cast<int>(SendMessageW(view, LVM_GETCOUNTPERPAGE, 0, 0));
    if (!(style & LVS_NOSCROLL) && NeedsVerticalScrollBar(client, shown, static_cast<int>(count)))
        DrawVerticalScrollBar(dc, client, static_cast<int>(SendMessageW(view, LVM_GETTOPINDEX, 0, 0)), shown,
                              static_cast<int>(count), IsWindowEnabled(view) != FALSE);
}

// ----- Tree view ------------------------------------------------------------------

namespace {

HTREEITEM TreeNext(HWND tree, UINT flag, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, flag, reinterpret_cast<LPARAM>(item)));
}

int LevelOf(HWND tree, HTREEITEM item)
{
    int level = 0;
    for (HTREEITEM up = TreeNext(tree, TVGN_PARENT, item); up != nullptr; up = TreeNext(tree, TVGN_PARENT, up)) ++level;
    return level;
}

// The box of a branch: a minus when open, a plus when closed.
void ExpandBox(HDC dc, int cx, int cy, bool expanded)
{
    const RECT box{cx - kExpandBox / 2, cy - kExpandBox / 2, cx + kExpandBox / 2 + 1, cy + kExpandBox / 2 + 1};
    FillColour(dc, box, GetSysColor(COLOR_WINDOW));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    MoveToEx(dc, cx - 2, cy, nullptr);
    LineTo(dc, cx + 3, cy);
    if (!expanded) {
        MoveToEx(dc, cx, cy - 2, nullptr);
        LineTo(dc, cx, cy + 3);
    }
}

// The level an item is drawn at: with TVS_LINESATROOT the roots get a
// column for their lines and box.
int DrawnLevel(HWND tree, HTREEITEM item)
{
    const DWORD style = StyleOf(tree);
    const int rootColumn = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS)) ? 1 : 0;
    return LevelOf(tree, item) + rootColumn;
}

// Where the check box or else the label of a row begins, from the row's
// left edge; the check box's width when the view has them.
int RowIndent(HWND tree, HTREEITEM item) { return DrawnLevel(tree, item) * kTreeIndent; }
int CheckBoxWidth(HWND tree) { return (StyleOf(tree) & TVS_CHECKBOXES) ? 16 : 0; }
// The label's box reaches 1 pixel past the indent and 4 past the text.
constexpr int kLabelMargins = 5;

std::u16string ItemText(HWND tree, HTREEITEM item)
{
    WCHAR text[520] = {};
    TVITEMW info{};
    info.mask = TVIF_TEXT;
    info.hItem = item;
    info.pszText = text;
    info.cchTextMax = 520;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info));
    return text;
}

void PaintTreeRow(HWND tree, HDC dc, HTREEITEM item, const RECT& row, bool highlight)
{
    const DWORD style = StyleOf(tree);
    WCHAR text[520] = {};
    TVITEMW info{};
    info.mask = TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN;
    info.hItem = item;
    info.stateMask = TVIS_SELECTED | TVIS_EXPANDED | kStateImageMask;
    info.pszText = text;
    info.cchTextMax = 520;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info));
    const int level = DrawnLevel(tree, item);
    const int middle = (row.top + row.bottom) / 2;
    const int x = row.left + RowIndent(tree, item);
    auto columnCentre = [&](int column) { return row.left + column * kTreeIndent + kTreeIndent / 2; };
    if ((style & TVS_HASLINES) && level > 0) {
        // This row's line joins it to its siblings above and below; the
        // lines of the levels above pass by where their item has a later
        // sibling.
        const int own = columnCentre(level - 1);
        const bool first = TreeNext(tree, TVGN_PREVIOUS, item) == nullptr && TreeNext(tree, TVGN_PARENT, item) == nullptr;
        const bool more = TreeNext(tree, TVGN_NEXT, item) != nullptr;
        GreyLine(dc, own, first ? middle : row.top, own, more ? row.bottom : middle + 1);
        GreyLine(dc, own, middle, x, middle);
        int column = level - 2;
        for (HTREEITEM up = TreeNext(tree, TVGN_PARENT, item); up != nullptr && column >= 0;
             up = TreeNext(tree, TVGN_PARENT, up), --column)
            if (TreeNext(tree, TVGN_NEXT, up) != nullptr) GreyLine(dc, columnCentre(column), row.top, columnCentre(column), row.bottom);
    }
    if ((style & TVS_HASBUTTONS) && info.cChildren > 0 && level > 0)
        ExpandBox(dc, columnCentre(level - 1), middle, (info.state & TVIS_EXPANDED) != 0);
    int left = x;
    if (style & TVS_CHECKBOXES) {
        DrawCheckBox(dc, RECT{left + 1, middle - 6, left + 14, middle + 7}, ((info.state & kStateImageMask) >> 12) == kCheckedImage);
        left += 16;
    }
    const std::u16string label = text;
    const RECT box{left + 1, row.top, left + kLabelMargins + LineWidth(dc, label), row.bottom};
    CellText(dc, label, box, DT_LEFT, (info.state & TVIS_SELECTED) != 0, highlight);
}

// The widest row of the open branches.
int ContentWidth(HWND tree)
{
    int widest = 0;
    for (HTREEITEM item = TreeNext(tree, TVGN_ROOT, nullptr); item != nullptr;
         item = TreeNext(tree, TVGN_NEXTVISIBLE, item))
        widest = std::max(widest, RowIndent(tree, item) + CheckBoxWidth(tree) + kLabelMargins +
                                      TextWidth(tree, ItemText(tree, item)));
    return widest;
}

}  // namespace

TreeViewBars TreeViewBarsOf(HWND tree, const RECT& client, int rowCount)
{
    TreeViewBars bars;
    bars.contentWidth = ContentWidth(tree);
    const int clientWidth = static_cast<int>(client.right - client.left);
    const auto rowsIn = [&](bool across) {
        const int height = static_cast<int>(client.bottom - client.top) - (across ? ScrollBarHeight() : 0);
        return std::max(0, height) / kRowHeight;
    };
    const bool scrollBars = !(StyleOf(tree) & TVS_NOSCROLL) && clientWidth > ScrollBarWidth() &&
                            client.bottom - client.top > ScrollBarHeight();
    bars.across = scrollBars && bars.contentWidth > clientWidth;
    bars.down = scrollBars && rowCount > rowsIn(bars.across);
    if (bars.down && !bars.across && bars.contentWidth > clientWidth - ScrollBarWidth()) {
        bars.across = true;
        bars.down = rowCount > rowsIn(bars.across);
    }
    bars.rowsShown = rowsIn(bars.across);
    bars.widthShown = clientWidth - (bars.down ? ScrollBarWidth() : 0);
    return bars;
}

void PaintTreeViewFace(HWND tree, HDC dc, const RECT& client)
{
    HTREEITEM first = TreeNext(tree, TVGN_FIRSTVISIBLE, nullptr);
    int above = 0;
    int count = 0;
    for (HTREEITEM item = TreeNext(tree, TVGN_ROOT, nullptr); item != nullptr; item = TreeNext(tree, TVGN_NEXTVISIBLE, item)) {
        if (item == first) above = count;
        ++count;
    }
    const TreeViewBars bars = TreeViewBarsOf(tree, client, count);
    const bool across = bars.across, down = bars.down;
    const int width = bars.contentWidth;
    const int scrollX = across ? TreeViewScrollX(tree) : 0;
    const bool highlight = ShowsSelection(tree, TVS_SHOWSELALWAYS);
    for (HTREEITEM item = first; item != nullptr; item = TreeNext(tree, TVGN_NEXTVISIBLE, item)) {
        RECT row{};
        // The message takes the item's handle in the rectangle it fills.
        std::memcpy(&row, &item, sizeof item);
        if (!SendMessageW(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row))) break;
        if (row.top >= client.bottom) break;
        row.left -= scrollX;
        PaintTreeRow(tree, dc, item, row, highlight);
    }
    const bool enabled = IsWindowEnabled(tree) != FALSE;
    RECT rows = client;
    if (down) {
        RECT bar = client;
        if (across) bar.bottom -= ScrollBarHeight();
        rows = DrawVerticalScrollBar(dc, bar, above, bars.rowsShown, count, enabled);
        rows.bottom = client.bottom;
    }
    if (across) {
        DrawHorizontalScrollBar(dc, rows, scrollX, static_cast<int>(rows.right - rows.left), width, enabled);
        // The corner between the two bars is the face colour.
        if (down)
            FillColour(dc, RECT{rows.right, client.bottom - ScrollBarHeight(), client.right, client.bottom},
                       GetSysColor(COLOR_BTNFACE));
    }
}

}  // namespace platform::controls
