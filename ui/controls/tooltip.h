// The tool-tip window of a display: one per tab or dialog. Controls register
// their windows (texts asked for on demand through TTN_GETDISPINFOW, which
// the display routes to the control's OnToolTipText) or areas with fixed
// texts. Every message carries a zero-filled TOOLINFOW of the size the
// system expects, whose hwnd is the parent dialog.
#pragma once

#include <string>

#include "win/gdi.h"  // RECT
#include "win/types.h"

namespace Kvpf {

class CToolTip {
public:
    CToolTip() = default;
    CToolTip(const CToolTip&) = delete;
    CToolTip& operator=(const CToolTip&) = delete;
    // The window is left to go with its parent.
    virtual ~CToolTip() = default;

    // Creates the tool-tip window owned by the dialog (tips wrap at
    // maxTipWidth pixels when it is not 0); false without a window.
    virtual bool Create(HWND dialog, int maxTipWidth);
    // An area of the dialog with a fixed text.
    virtual bool AddToolRect(UINT_PTR id, const RECT& rect, const std::u16string& text);
    // A window with a fixed text.
    virtual bool AddToolText(HWND window, const std::u16string& text);
    // A window whose text is asked for when shown.
    virtual bool AddTool(HWND window);
    // As AddTool, and the window's area of the dialog as a second tool with
    // the window's control id: a disabled window takes no mouse input, so
    // while it is dimmed its tip comes from the dialog's area over it.
    virtual bool AddToolWithArea(HWND window);
    // Only the second tool of AddToolWithArea: the window's area of the
    // dialog, its text asked for when shown.
    virtual bool AddToolArea(HWND window);
    virtual LRESULT UpdateToolText(HWND window, const std::u16string& text);
    virtual LRESULT UpdateTipText(UINT_PTR id, const std::u16string& text);
    virtual LRESULT NewToolRect(UINT_PTR id, const RECT& rect);

    HWND GetWindow() const { return window_; }
    HWND GetParentWindow() const { return parent_; }
    UINT GetToolRecordSize() const { return recordSize_; }

private:
    LRESULT Send(UINT message, UINT flags, UINT_PTR id, const RECT* rect, LPCWSTR text, bool withModule);

    HWND parent_ = nullptr;
    HWND window_ = nullptr;
    UINT recordSize_ = 0;
};

}  // namespace Kvpf
