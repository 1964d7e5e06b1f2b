// One window message as the displays and controls pass it on: the message,
// its parameters, the dialog window it reached and whether a refresh of the
// dialog's controls was posted for it. Built on the stack for one message.
#pragma once

#include "win/types.h"

namespace Kvpf {

class CMsgInfo {
public:
    CMsgInfo(UINT message, WPARAM wParam, LPARAM lParam, HWND window)
        : message(message), wParam(wParam), lParam(lParam), window(window)
    {
    }
    virtual ~CMsgInfo() = default;

    // The window the message is aimed at (tool window, help item, the
    // control under a right click, the control of a command); null for
    // other messages.
    HWND GetTargetWindow() const;
    // Posts WM_APP + 1 to the dialog once per message, however many controls
    // changed a setting while it was handled.
    void PostUpdateMessage();

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    HWND window;
    BYTE updatePosted = 0;
};

// The UI's private window messages.
inline constexpr UINT kMsgRefreshAll = 0x8001;      // WM_APP + 1, posted
inline constexpr UINT kMsgReloadRequest = 0x8002;   // WM_APP + 2, posted
inline constexpr UINT kMsgDeferredFocus = 0x8003;   // WM_APP + 3
inline constexpr UINT kMsgUpdateHotKeys = 0x8004;   // WM_APP + 4, sent

}  // namespace Kvpf
