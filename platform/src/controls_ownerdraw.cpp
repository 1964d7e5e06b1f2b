// Owner-drawn items: the measure and draw records the controls send their
// parents, and the text widths the controls lay out by.
#include "controls_common.h"

namespace platform::controls {

UINT MeasureItem(HWND control, UINT ctlType, UINT itemId, UINT defaultHeight, ULONG_PTR itemData)
{
    RECT client{};
    GetClientRect(control, &client);
    MEASUREITEMSTRUCT record{};
    record.CtlType = ctlType;
    record.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
    record.itemID = itemId;
    record.itemWidth = static_cast<UINT>(client.right - client.left);
    record.itemHeight = defaultHeight;
    record.itemData = itemData;
    if (HWND parent = GetParent(control))
        SendMessageW(parent, WM_MEASUREITEM, record.CtlID, reinterpret_cast<LPARAM>(&record));
    return record.itemHeight;
}

BOOL DrawItem(HWND control, UINT ctlType, int itemId, UINT action, UINT state, const RECT& rect, ULONG_PTR data)
{
    HWND parent = GetParent(control);
    if (!parent) return FALSE;
    DRAWITEMSTRUCT record{};
    record.CtlType = ctlType;
    record.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
    record.itemID = static_cast<UINT>(itemId);
    record.itemAction = action;
    record.itemState = state | (IsWindowEnabled(control) ? 0u : ODS_DISABLED);
    record.hwndItem = control;
    record.hDC = GetDC(control);
    record.rcItem = rect;
    record.itemData = data;
    const LRESULT drawn = SendMessageW(parent, WM_DRAWITEM, record.CtlID, reinterpret_cast<LPARAM>(&record));
    if (record.hDC) ReleaseDC(control, record.hDC);
    return drawn ? TRUE : FALSE;
}

int TextWidth(HWND, std::u16string_view text)
{
    // The dialog font's average character is 6 pixels wide at 96 dpi.
    return static_cast<int>(text.size()) * 6;
}

}  // namespace platform::controls
