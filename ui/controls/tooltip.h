// The tool-tip window of a display: one per tab or dialog, asking the
// controls for their texts on demand (TTN_GETDISPINFOW).
#pragma once

#include "win/types.h"

namespace Kvpf {

class CToolTip {
public:
    CToolTip() = default;
    CToolTip(const CToolTip&) = delete;
    CToolTip& operator=(const CToolTip&) = delete;
    virtual ~CToolTip() = default;

    // Creates the tool-tip window owned by the dialog; it goes with the
    // dialog.
    virtual bool Create(HWND dialog, int maxTipWidth);
    // Registers a control window whose text is asked for when shown.
    virtual bool AddTool(HWND control);
    HWND GetWindow() const { return window_; }

private:
    HWND window_ = nullptr;
    HWND dialog_ = nullptr;
};

}  // namespace Kvpf
