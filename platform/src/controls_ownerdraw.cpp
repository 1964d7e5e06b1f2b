// What the controls ask their parents about drawing (the owner-draw
// measure, the background colour), the font each was given and the text
// widths they lay out by, measured in that font.
#include "controls_common.h"

namespace platform::controls {

namespace {

// Remembers the font each control window was given and uses it to measure and draw. FontMessage
// stores the handle in a per-window FontRecord, and ControlFont reads it back through WM_GETFONT
// for the drawing and measuring functions, so these depend on the window procedure rather than on
// the table. Ordinary painting runs from PaintBackground through EraseBackground to PaintFace,
// while owner-drawn items go from PaintOwnerItems to DrawOwnerItems, which has the parent draw
// each one. ForgetFont drops a window's record.
struct FontRecord {
    HFONT font = nullptr;
};

}  // namespace

// Returns true when the message was a font message and `result` holds its answer; otherwise
// `result` is left untouched. Only the handle is kept: the font is not deleted here, even when
// another replaces it.
bool FontMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_SETFONT) {
        StateTable<FontRecord>& fonts = TableOf<FontRecord>();
        std::shared_ptr<FontRecord> record = fonts.Get(window);
        if (!record) record = fonts.Make(window);
        record->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam) != 0) InvalidateRect(window, nullptr, TRUE);
        result = 0;
        return true;
    }
    if (message == WM_GETFONT) {
        const std::shared_ptr<FontRecord> record = TableOf<FontRecord>().Get(window);
        // Zero stands for no font set, which sends ControlFont on to the parent.
        result = record ? reinterpret_cast<LRESULT>(record->font) : 0;
        return true;
    }
    return false;
}

void ForgetFont(HWND window) { TableOf<FontRecord>().Drop(window); }

UINT MeasureItem(HWND control, UINT ctlType, UINT itemId, UINT defaultHeight, ULONG_PTR itemData)
{
    RECT client{};
    GetClientRect(control, &client);
    MEASUREITEMSTRUCT record{};
    record.CtlType = ctlType;
    record.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
    record.itemID = itemId;
    record.itemWidth = static_cast<UINT>(client.right - client.left);
    // The default is filled in before asking, so it stands when there is no parent or the parent
    // leaves the record alone. Only the height is read back; a width the parent writes is ignored.
    record.itemHeight = defaultHeight;
    record.itemData = itemData;
    if (HWND parent = GetParent(control))
        SendMessageW(parent, WM_MEASUREITEM, record.CtlID, reinterpret_cast<LPARAM>(&record));
    return record.itemHeight;
}

void EraseBackground(HWND control, HDC dc, UINT ctlColorMessage)
{
    HWND parent = GetParent(control);
    // A message of 0 skips the parent and leads to the window colour below. A brush the parent
    // returns stays the parent's, so it is not deleted after the fill.
    const LRESULT brush = parent != nullptr && ctlColorMessage != 0
                              ? SendMessageW(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc),
                                             reinterpret_cast<LPARAM>(control))
                              : 0;
    // A parent that leaves the question gets the system's colours, as the
    // default window procedure answers it: the window colour behind edits,
    // lists and views, the face colour behind the others. The surface keeps
    // what was painted before, so a face is never drawn over an old one.
    RECT client{};
    GetClientRect(control, &client);
    if (brush) {
        FillRect(dc, &client, reinterpret_cast<HBRUSH>(brush));
        return;
    }
    const bool window =
        ctlColorMessage == 0 || ctlColorMessage == WM_CTLCOLOREDIT || ctlColorMessage == WM_CTLCOLORLISTBOX;
    FillColour(dc, client, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
}

void PaintBackground(HWND control, UINT ctlColorMessage)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(control, &paint);
    if (!dc) return;
    // The background must come first, because PaintFace draws its text transparently over it.
    EraseBackground(control, dc, ctlColorMessage);
    PaintFace(control, dc);
    EndPaint(control, &paint);
}

// Tries the control's own font, then its parent's, then the stock GUI font. Callers only borrow
// the result and must not delete it.
HGDIOBJ ControlFont(HWND window)
{
    auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
    if (!font)
        if (HWND parent = GetParent(window)) font = reinterpret_cast<HGDIOBJ>(SendMessageW(parent, WM_GETFONT, 0, 0));
    return font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT);
}

void DrawOwnerItems(HWND control, HDC dc, UINT ctlType, const std::vector<OwnerItem>& items)
{
    // The owner draws with the control's font selected, as it measures.
    const HGDIOBJ oldFont = SelectObject(dc, ControlFont(control));
    HWND parent = GetParent(control);
    const UINT disabled = IsWindowEnabled(control) ? 0u : ODS_DISABLED;
    for (const OwnerItem& item : items) {
        // Checked before each item because the parent's WM_DRAWITEM handler can destroy the
        // control; the remaining items are then skipped.
        if (!parent || !IsWindow(control)) break;
        DRAWITEMSTRUCT record{};
        record.CtlType = ctlType;
        record.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
        record.itemID = static_cast<UINT>(item.id);
        record.itemAction = ODA_DRAWENTIRE;
        record.itemState = item.state | disabled;
        record.hwndItem = control;
        record.hDC = dc;
        record.rcItem = item.rect;
        record.itemData = item.data;
        SendMessageW(parent, WM_DRAWITEM, record.CtlID, reinterpret_cast<LPARAM>(&record));
    }
    if (oldFont != nullptr) SelectObject(dc, oldFont);
}

void PaintOwnerItems(HWND control, UINT ctlType, const std::vector<OwnerItem>& items)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(control, &paint);
    if (!dc) return;
    DrawOwnerItems(control, dc, ctlType, items);
    // The parent may have destroyed the control while drawing, and EndPaint needs a living window.
    if (IsWindow(control)) EndPaint(control, &paint);
}

// Width in pixels of the text as a single line; 0 for empty text or when measuring fails.
int TextWidth(HWND window, std::u16string_view text)
{
    if (text.empty()) return 0;
    const HGDIOBJ font = ControlFont(window);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return 0;
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    const BOOL measured = GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &extent);
    // The old font goes back before the DC is deleted, so the control's font is not left selected
    // in it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return measured ? extent.cx : 0;
}

int FontLineHeight(HWND window)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return kRowHeight;
    const HGDIOBJ old = SelectObject(dc, ControlFont(window));
    TEXTMETRICW metrics{};
    const BOOL measured = GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    return measured && metrics.tmHeight > 0 ? metrics.tmHeight : kRowHeight;
}

}  // namespace platform::controls
