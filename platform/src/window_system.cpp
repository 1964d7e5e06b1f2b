// The window system's answers about itself and its trees: the walk over a
// window's descendants, the class styles of a window's class and the
// non-client metrics with their fonts.
#include <algorithm>
#include <cstring>
#include <vector>

#include "machine/machine.h"
#include "window_table.h"

namespace {

using namespace platform::windows;

// Depth first in creation order; false when the procedure stopped the walk.
bool WalkChildren(HWND parent, WNDENUMPROC procedure, LPARAM lParam)
{
    std::vector<HWND> children;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        children = Children(t, parent);
    }
    for (HWND child : children) {
        if (!IsWindow(child)) continue;
        if (!procedure(child, lParam)) return false;
        if (!WalkChildren(child, procedure, lParam)) return false;
    }
    return true;
}

// The record's fonts: the dialog font's face at the screen's resolution.
LOGFONTW SystemFont(LONG weight)
{
    const int dpi = static_cast<int>(machine::SettingNumber("logpixels"));
    LOGFONTW font{};
    font.lfHeight = -MulDiv(8, dpi > 0 ? dpi : 96, 72);
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    const std::u16string face = u"MS Shell Dlg";
    std::copy(face.begin(), face.end(), font.lfFaceName);
    return font;
}

// The style word of a window's class for a class-long index; null (and the
// last error set for a wrong index) when there is none. The caller holds the
// table's lock.
UINT* ClassStyleOf(Table& t, HWND hWnd, int nIndex)
{
    Window* w = Find(t, hWnd);
    if (w == nullptr) return nullptr;
    if (nIndex != GCL_STYLE) {
        SetLastError(ERROR_INVALID_INDEX);
        return nullptr;
    }
    return &w->cls->info.style;
}

}  // namespace

extern "C" {

BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    {
        Table& t = Windows();
        Guard guard(t.lock);
        if (Find(t, hWndParent) == nullptr) return FALSE;
    }
    if (lpEnumFunc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WalkChildren(hWndParent, lpEnumFunc, lParam);
    return TRUE;
}

ULONG_PTR WINAPI GetClassLongPtrW(HWND hWnd, int nIndex)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const UINT* style = ClassStyleOf(t, hWnd, nIndex);
    return style != nullptr ? *style : 0;
}

ULONG_PTR WINAPI SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    Table& t = Windows();
    Guard guard(t.lock);
    UINT* style = ClassStyleOf(t, hWnd, nIndex);
    if (style == nullptr) return 0;
    const ULONG_PTR previous = *style;
    *style = static_cast<UINT>(dwNewLong);
    return previous;
}

BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT)
{
    auto* metrics = static_cast<NONCLIENTMETRICSW*>(pvParam);
    if (uiAction != SPI_GETNONCLIENTMETRICS || metrics == nullptr || metrics->cbSize != sizeof(NONCLIENTMETRICSW) ||
        (uiParam != 0 && uiParam != sizeof(NONCLIENTMETRICSW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memset(metrics, 0, sizeof(*metrics));
    metrics->cbSize = sizeof(NONCLIENTMETRICSW);
    metrics->iBorderWidth = 1;
    metrics->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    metrics->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
    metrics->iCaptionWidth = GetSystemMetrics(SM_CYCAPTION);
    metrics->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
    metrics->lfCaptionFont = SystemFont(FW_BOLD);
    metrics->iSmCaptionWidth = GetSystemMetrics(SM_CYCAPTION);
    metrics->iSmCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
    metrics->lfSmCaptionFont = SystemFont(FW_NORMAL);
    metrics->iMenuWidth = GetSystemMetrics(SM_CYMENU);
    metrics->iMenuHeight = GetSystemMetrics(SM_CYMENU);
    metrics->lfMenuFont = SystemFont(FW_NORMAL);
    metrics->lfStatusFont = SystemFont(FW_NORMAL);
    metrics->lfMessageFont = SystemFont(FW_NORMAL);
    return TRUE;
}

}  // extern "C"
