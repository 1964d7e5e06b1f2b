/*
 * Works out which control window a message concerns from its parameters, and posts at most one
 * refresh of the dialog for each message object.
 */
#include "controls/msginfo.h"

#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

HWND CMsgInfo::GetTargetWindow() const
{
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // A tool registered by window carries its handle in idFrom, but one registered by id
        // carries that number, so the result may be an id cast to HWND that callers have to
        // compare as such.
        if (header != nullptr && header->code == static_cast<UINT>(TTN_GETDISPINFOW))
            return reinterpret_cast<HWND>(header->idFrom);
        return nullptr;
    }
    case WM_HELP: {
        const auto* help = reinterpret_cast<const HELPINFO*>(lParam);
        return help != nullptr ? static_cast<HWND>(help->hItemHandle) : nullptr;
    }
    case WM_CONTEXTMENU: {
        HWND target = reinterpret_cast<HWND>(wParam);
        if (target != window || window == nullptr) return target;
        // A right click on the dialog's background: the visible child
        // under the cursor.
        const POINT point{static_cast<LONG>(static_cast<short>(LOWORD(lParam))),
                          static_cast<LONG>(static_cast<short>(HIWORD(lParam)))};
        // The first visible child in z-order that contains the point wins. Without a hit the
        // dialog itself is returned, not null.
        for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT box{};
            if (IsWindowVisible(child) && GetWindowRect(child, &box) && PtInRect(&box, point)) return child;
        }
        return target;
    }
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<HWND>(lParam);
    default:
        return nullptr;
    }
}

void CMsgInfo::PostUpdateMessage()
{
    // The flag belongs to this message object, so the next message can post again.
    if (updatePosted != 0 || window == nullptr) return;
    PostMessageW(window, kMsgRefreshAll, 0, 0);
    updatePosted = 1;
}

}  // namespace Kvpf
