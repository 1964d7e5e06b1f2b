// Owner-drawn items: the measure record the controls send their parents,
// and the text widths the controls lay out by.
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

int TextWidth(HWND, std::u16string_view text)
{
    // The dialog font's average character is 6 pixels wide at 96 dpi.
    return static_cast<int>(text.size()) * 6;
}

}  // namespace platform::controls
