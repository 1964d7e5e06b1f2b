#include "host/sheet_geometry.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/sheet_listview.h"
#include "host/utf8_text.h"
#include "machine/gdi.h"
#include "machine/machine.h"
#include "machine/ui.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/user.h"

namespace host {
namespace {

// The box of a check box or radio button and the gap after it, as the
// platform draws them.
constexpr int kMarkRoom = 12 + 4;
// A push button's text keeps off its frame; a group box's title starts and
// ends this far inside it.
constexpr int kButtonInset = 3;
constexpr int kGroupTitleInset = 6;

std::u16string WindowTextOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<std::size_t>(std::max(length, 0)) + 1, u'\0');
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

// The font the control draws with: its own, else its parent's, else the
// default GUI font.
HGDIOBJ FontOf(HWND control)
{
    auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (font == nullptr)
        if (HWND parent = GetParent(control)) font = reinterpret_cast<HGDIOBJ>(SendMessageW(parent, WM_GETFONT, 0, 0));
    return font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT);
}

// The text as drawn: an ampersand marks the next letter (underlined, not
// shown) unless the control shows ampersands as they are; "&&" shows one.
std::u16string ShownText(const std::u16string& text, bool prefixes)
{
    if (!prefixes) return text;
    std::u16string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

struct Extent {
    int width = 0;
    int height = 0;
};

// The widest line's extent and the height of all lines (CR LF or LF breaks).
Extent LinesExtent(HDC dc, const std::u16string& text)
{
    Extent extent;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(u'\n', start);
        std::u16string line = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        SIZE size{};
        GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
        extent.width = std::max(extent.width, static_cast<int>(size.cx));
        extent.height += static_cast<int>(metrics.tmHeight);
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    return extent;
}

std::string Pair(int a, int b)
{
    return std::to_string(a) + "," + std::to_string(b);
}

// What an owner painted in one item: the extent of its text in the font it
// drew with, and the room it gave the text (up to the item's right edge,
// after an icon drawn before it).
struct PaintedFit {
    Extent text;
    Extent room;
    // Drawn to end in "..." where it does not fit across.
    bool ellipsis = false;
    // The least room to spare, across or down (below 0: cut).
    int Spare() const { return std::min(room.width - text.width, room.height - text.height); }
};

// A text the owner asked to end in an ellipsis where it is too long.
bool EndsInEllipsis(const machine::DcCall& call)
{
    return call.call == "DrawTextW" && (call.flags & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
}

// The measure of the text with the least room, and ` ellipsis` when that
// text is drawn to end in one.
std::string FitText(const PaintedFit& fit)
{
    return " text " + Pair(fit.text.width, fit.text.height) + " in " + Pair(fit.room.width, fit.room.height) +
           (fit.ellipsis ? " ellipsis" : "");
}

// The extent of a painted text in the font of its journal entry: the
// control's font with the face, height and weight the owner drew with.
Extent PaintedExtent(HDC dc, HGDIOBJ controlFont, const machine::DcCall& call)
{
    LOGFONTW logFont{};
    GetObjectW(controlFont, sizeof logFont, &logFont);
    logFont.lfHeight = call.fontHeight;
    logFont.lfWeight = call.fontWeight;
    const std::size_t length = std::min(call.face.size(), std::size(logFont.lfFaceName) - 1);
    std::copy_n(call.face.begin(), length, logFont.lfFaceName);
    logFont.lfFaceName[length] = u'\0';
    const HGDIOBJ font = CreateFontIndirectW(&logFont);
    const HGDIOBJ old = SelectObject(dc, font);
    const bool prefixes = call.call == "DrawTextW" && (call.flags & DT_NOPREFIX) == 0;
    Extent extent = LinesExtent(dc, ShownText(call.text, prefixes));
    // A painted line's letters leave the font's leading above them blank:
    // an item as high as the letters shows them whole.
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    extent.height -= static_cast<int>(metrics.tmInternalLeading);
    SelectObject(dc, old);
    DeleteObject(font);
    return extent;
}

// Asks the owner of a combo or list box to draw item `index` (-1: none) in
// `item` with `state` (ODS_COMBOBOXEDIT for a combo's closed box) on a
// surface of its own, as the control does when it paints, and reads from
// the surface's journal the text it drew with the least room, and in how
// many columns (texts side by side) it drew; with `shown`, the texts it
// drew, left to right. False when nothing was written.
bool PaintedItemFit(HWND control, bool combo, LRESULT index, UINT state, const RECT& item, PaintedFit& fit,
                    int* columns = nullptr, std::vector<std::u16string>* shown = nullptr)
{
    HWND owner = GetParent(control);
    HDC dc = CreateCompatibleDC(nullptr);
    if (owner == nullptr || dc == nullptr) return false;
    // Only the journal of the drawing calls is read, never a pixel: a surface
    // of one pixel clips the owner's painting to nothing, so its texts are
    // not rasterized for a picture no one looks at.
    HBITMAP surface = CreateCompatibleBitmap(dc, 1, 1);
    const HGDIOBJ oldSurface = SelectObject(dc, surface);
    const HGDIOBJ controlFont = FontOf(control);
    const HGDIOBJ oldFont = SelectObject(dc, controlFont);
    DRAWITEMSTRUCT record{};
    record.CtlType = combo ? ODT_COMBOBOX : ODT_LISTBOX;
    record.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
    record.itemID = static_cast<UINT>(index);
    record.itemAction = ODA_DRAWENTIRE;
    record.itemState = state | (IsWindowEnabled(control) ? 0u : ODS_DISABLED);
    record.hwndItem = control;
    record.hDC = dc;
    record.rcItem = item;
    record.itemData = static_cast<ULONG_PTR>(
        SendMessageW(control, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    SendMessageW(owner, WM_DRAWITEM, record.CtlID, reinterpret_cast<LPARAM>(&record));
    // The icons drawn in the item's left half, and the texts with the box
    // each was given (a text drawn at a point has the rest of the item).
    int iconRight = item.left;
    std::vector<std::pair<const machine::DcCall*, RECT>> texts;
    const std::vector<machine::DcCall> journal = machine::DcJournal(dc);
    for (const machine::DcCall& call : journal) {
        if (call.call == "DrawIconEx" && call.rect.left < item.left + (item.right - item.left) / 2) {
            iconRight = std::max<int>(iconRight, call.rect.right);
            continue;
        }
        const bool inRect = call.call == "DrawTextW";
        if ((!inRect && call.call != "TextOutW" && call.call != "ExtTextOutW") || call.text.empty()) continue;
        texts.emplace_back(&call, inRect ? call.rect : RECT{call.at.x, item.top, item.right, item.bottom});
    }
    bool drawn = false;
    std::vector<LONG> lefts;
    for (const auto& [call, box] : texts) {
        if (std::find(lefts.begin(), lefts.end(), box.left) == lefts.end()) lefts.push_back(box.left);
        // A text ends at the item's edge, and where another drawn to its
        // right begins (a column of its own).
        const int left = std::max<int>(box.left, iconRight);
        int right = std::min(box.right, item.right);
        for (const auto& other : texts)
            if (other.second.left > box.left) right = std::min<int>(right, other.second.left);
        const int top = std::max(box.top, item.top);
        const int bottom = std::min(box.bottom, item.bottom);
        const PaintedFit painted{PaintedExtent(dc, controlFont, *call), Extent{right - left, bottom - top},
                                 EndsInEllipsis(*call)};
        // The item's least room against its text is what shows a cut.
        if (!drawn || painted.Spare() < fit.Spare()) fit = painted;
        drawn = true;
    }
    if (columns != nullptr) *columns = static_cast<int>(lefts.size());
    if (shown != nullptr) {
        std::stable_sort(texts.begin(), texts.end(),
                         [](const auto& a, const auto& b) { return a.second.left < b.second.left; });
        shown->clear();
        for (const auto& text : texts) shown->push_back(text.first->text);
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldSurface);
    DeleteObject(surface);
    DeleteDC(dc);
    return drawn;
}

// An owner-drawn combo measured by what its owner paints: the current item
// in the closed box (beside the arrow) and every item as a row of the
// dropped list (as wide as the combo inside the list's frame, less a
// scroll bar when it holds more rows than it shows). The text with the
// least room to spare is the one reported.
std::string OwnerDrawnComboFit(HWND combo, int width, int height)
{
    const int arrow = GetSystemMetrics(SM_CXVSCROLL);
    const int field = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    const int row = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    const LRESULT visible = SendMessageW(combo, CB_GETMINVISIBLE, 0, 0);
    bool found = false;
    PaintedFit worst;
    auto measure = [&](LRESULT index, UINT state, const RECT& item) {
        PaintedFit fit;
        if (!PaintedItemFit(combo, true, index, state, item, fit)) return;
        if (!found || fit.Spare() < worst.Spare()) worst = fit;
        found = true;
    };
    const RECT closed{1, 1, std::max(2, width - arrow), std::min(height, field + 2) - 1};
    measure(SendMessageW(combo, CB_GETCURSEL, 0, 0), ODS_COMBOBOXEDIT, closed);
    const int rowWidth = width - 2 - (count > visible ? arrow : 0);
    for (LRESULT i = 0; i < count; ++i) measure(i, 0, RECT{0, 0, rowWidth, row});
    if (!found) return {};
    return FitText(worst);
}

// A list box's rows as they show: an owner-drawn list's as its owner paints
// each row (left of the scroll bar when it has one), the text with the
// least room to spare reported, and the columns of text a row shows
// (` columns N`: the most texts side by side in one row). A list the
// platform draws shows one column; when its owner would paint its rows in
// more (its control draws them, but the list was made without an
// owner-draw style, so it never asks), ` owner columns M` follows: what
// the person was meant to read is not drawn.
std::string ListRowsFit(HWND list, bool ownerDrawn, int width, int height)
{
    const int row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(list, GWL_STYLE));
    const bool bar = (style & WS_VSCROLL) != 0 && row > 0 && count * row > height;
    const RECT item{0, 0, width - (bar ? GetSystemMetrics(SM_CXVSCROLL) : 0), std::max(row, 1)};
    bool found = false;
    int columns = 0;
    PaintedFit worst;
    // A list the platform draws: its first row tells how its owner would
    // paint them.
    const LRESULT probed = ownerDrawn ? count : std::min<LRESULT>(count, 1);
    for (LRESULT i = 0; i < probed; ++i) {
        PaintedFit fit;
        int drawn = 0;
        if (!PaintedItemFit(list, false, i, 0, item, fit, &drawn)) continue;
        columns = std::max(columns, drawn);
        if (!found || fit.Spare() < worst.Spare()) worst = fit;
        found = true;
    }
    if (!ownerDrawn) return count > 0 && columns > 1 ? " columns 1 owner columns " + std::to_string(columns) : "";
    if (!found) return {};
    return FitText(worst) + " columns " + std::to_string(columns);
}

// A report's cells as the view draws them: each in its column, inset from
// its edges (the first column's less), shortened with an ellipsis where the
// column is too narrow. A column that reaches past the view's right edge
// is cut there instead, mid-letter. The cell with the least room is
// reported, with ` ellipsis` when its column ends inside the view.
std::string ReportCellsFit(HWND view, HDC dc, int width, int lineHeight)
{
    constexpr int kFirstInset = 4;
    constexpr int kOtherInset = 8;
    const LRESULT rows = SendMessageW(view, LVM_GETITEMCOUNT, 0, 0);
    bool found = false;
    PaintedFit worst;
    int left = 0;
    for (int column = 0;; ++column) {
        LVCOLUMNW info{};
        info.mask = LVCF_WIDTH | LVCF_SUBITEM;
        if (SendMessageW(view, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info)) == 0)
            break;
        const int right = left + info.cx;
        const int room = std::min(right, width) - left - (column == 0 ? kFirstInset : kOtherInset);
        for (LRESULT row = 0; row < rows && left < width; ++row) {
            const std::u16string shown = ListViewCellText(view, static_cast<int>(row), info.iSubItem);
            if (shown.empty()) continue;
            const PaintedFit fit{LinesExtent(dc, shown), Extent{room, lineHeight}, right <= width};
            if (!found || fit.Spare() < worst.Spare()) worst = fit;
            found = true;
        }
        left = right;
    }
    return found ? FitText(worst) : std::string();
}

bool IsOwnerDrawn(HWND control, bool combo)
{
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    return combo ? (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0
                 : (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

}  // namespace

std::u16string ShownItemText(HWND control, bool combo, LRESULT index)
{
    std::u16string text = ListItemText(control, combo, index);
    if (index < 0 || !IsOwnerDrawn(control, combo)) return text;
    RECT client{};
    GetClientRect(control, &client);
    const auto height = static_cast<int>(SendMessageW(control, combo ? CB_GETITEMHEIGHT : LB_GETITEMHEIGHT, 0, 0));
    PaintedFit fit;
    std::vector<std::u16string> shown;
    if (!PaintedItemFit(control, combo, index, 0, RECT{0, 0, client.right, std::max(height, 1)}, fit, nullptr,
                        &shown) ||
        shown.size() < 2)
        return text;
    text = shown.front() + u": " + shown[1];
    for (std::size_t i = 2; i < shown.size(); ++i) text += u", " + shown[i];
    return text;
}

std::u16string ListItemText(HWND control, bool combo, LRESULT index)
{
    const LRESULT length =
        SendMessageW(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return {};
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string ClientGeometry(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return " @0,0," + Pair(client.right - client.left, client.bottom - client.top);
}

std::string ControlGeometry(HWND window, HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    const std::string box =
        " @" + Pair(rect.left, rect.top) + "," + Pair(rect.right - rect.left, rect.bottom - rect.top);
    // A group box frames others: it is named so that holding them is not
    // taken for an overlap. A check box or radio button is named too: its
    // text may caption the control beside it, a push button's does not.
    if (machine::ui::ClassName(control) != WC_BUTTONW) return box;
    const UINT type = static_cast<UINT>(GetWindowLongPtrW(control, GWL_STYLE)) & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return box + " group";
    const bool mark = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
                      type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    return mark ? box + " mark" : box;
}

std::string TextFit(HWND control)
{
    const std::u16string cls = machine::ui::ClassName(control);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    RECT client{};
    GetClientRect(control, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;

    HDC dc = GetDC(control);
    if (dc == nullptr) return {};
    const HGDIOBJ oldFont = SelectObject(dc, FontOf(control));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int lineHeight = static_cast<int>(metrics.tmHeight);

    std::string fit;
    auto single = [&](const std::u16string& text, bool prefixes, int roomWidth, int roomHeight) {
        if (text.empty()) return;
        const Extent extent = LinesExtent(dc, ShownText(text, prefixes));
        fit = " text " + Pair(extent.width, extent.height) + " in " + Pair(roomWidth, roomHeight);
    };

    if (cls == WC_BUTTONW) {
        const UINT type = style & BS_TYPEMASK;
        const std::u16string text = WindowTextOf(control);
        if (style & (BS_ICON | BS_BITMAP)) {
            // The picture is shown in place of the text.
        } else if (type == BS_GROUPBOX) {
            single(text, true, width - 2 * kGroupTitleInset, lineHeight);
        } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
                   type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
            single(text, true, width - kMarkRoom, height);
        } else if (type != BS_OWNERDRAW) {
            single(text, true, width - 2 * kButtonInset, height - 2 * kButtonInset);
        }
    } else if (cls == WC_STATICW) {
        const DWORD type = style & SS_TYPEMASK;
        const std::u16string text = WindowTextOf(control);
        const bool prefixes = !(style & SS_NOPREFIX);
        if (text.empty() || (type > SS_RIGHT && type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE)) {
            // A picture, frame or owner-drawn static.
        } else if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE || (style & SS_CENTERIMAGE)) {
            single(text, prefixes, width, height);
        } else {
            // A wrapping text: the height its lines take at the control's
            // width (and the width of a word longer than a line).
            const std::u16string shown = ShownText(text, prefixes);
            RECT needed{0, 0, width, 0};
            DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &needed,
                      DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
            fit =
                " text " + Pair(needed.right - needed.left, needed.bottom - needed.top) + " in " + Pair(width, height);
        }
    } else if (cls == WC_COMBOBOXW || cls == WC_LISTBOXW) {
        const bool combo = cls == WC_COMBOBOXW;
        const bool ownerDrawn = IsOwnerDrawn(control, combo);
        if (!ownerDrawn) {
            const LRESULT count = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
            std::u16string widest;
            int widestWidth = -1;
            for (LRESULT i = 0; i < count; ++i) {
                const std::u16string item = ListItemText(control, combo, i);
                SIZE size{};
                GetTextExtentPoint32W(dc, item.c_str(), static_cast<int>(item.size()), &size);
                if (size.cx > widestWidth) {
                    widestWidth = static_cast<int>(size.cx);
                    widest = item;
                }
            }
            // A combo's field ends at its arrow; a list's rows at its
            // scroll bar when it has one, and each is as high as the list
            // made it.
            const int arrow = combo || (style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
            const int rowHeight = combo ? lineHeight : static_cast<int>(SendMessageW(control, LB_GETITEMHEIGHT, 0, 0));
            if (widestWidth >= 0) single(widest, false, width - arrow - 4, rowHeight);
        } else if (combo) {
            fit = OwnerDrawnComboFit(control, width, height);
        }
        if (!combo) fit += ListRowsFit(control, ownerDrawn, width, height);
        // A list's row height, an owner-drawn one's as its owner measured
        // it: whether the rows fit the box is read from it.
        if (!combo) fit += " row " + std::to_string(SendMessageW(control, LB_GETITEMHEIGHT, 0, 0));
    } else if (cls == WC_LISTVIEWW && (style & LVS_TYPEMASK) == LVS_REPORT) {
        fit = ReportCellsFit(control, dc, width, lineHeight);
    } else if (cls == WC_EDITW && (style & ES_MULTILINE)) {
        // Its lines wrapped at its width (beside its scroll bar, when it
        // has one) against the height inside its frame; ` scrolls` when a
        // scroll bar brings the lines below into view.
        const bool bar = (style & WS_VSCROLL) != 0;
        // A line break that ends the text opens an empty line: nothing to miss.
        std::u16string text = WindowTextOf(control);
        while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
        const int roomWidth = width - 5 - (bar ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        if (!text.empty() && roomWidth > 0) {
            RECT needed{0, 0, roomWidth, 0};
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
                      DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
            fit = " text " + Pair(needed.right - needed.left, needed.bottom - needed.top) + " in " +
                  Pair(roomWidth, height - 2) + (bar ? " scrolls" : "");
        }
    } else if (cls == WC_EDITW && !(style & ES_AUTOHSCROLL)) {
        // An edit that scrolls its text sideways may hold more than it shows.
        single(WindowTextOf(control), false, width - 5, height);
    }
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    ReleaseDC(control, dc);
    return fit;
}

}  // namespace host
