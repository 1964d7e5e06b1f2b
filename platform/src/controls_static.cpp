// The Static class: texts, frames and pictures.
#include "controls.h"
#include "controls_common.h"

namespace platform::controls {
namespace {

// Keeps the picture handles given to a static window, sizes the window to a bitmap, reports clicks
// and paints. StaticProc hands messages to Handle through ControlProcedure, and both
// picture-setting messages meet in SetImage, which swaps the stored handle and asks for a repaint.
// Handles are stored and returned here but not deleted, so freeing them stays with the caller.
struct StaticState {
    HANDLE bitmap = nullptr;
    HANDLE icon = nullptr;
};

UINT TypeOf(HWND window) { return StyleOf(window) & SS_TYPEMASK; }

// A picture static takes its picture's size unless told to keep its own.
void FitToBitmap(HWND window, HANDLE bitmap)
{
    if (!bitmap || (StyleOf(window) & (SS_CENTERIMAGE | SS_REALSIZECONTROL))) return;
    BITMAP info{};
    // Zero means the handle gave no bitmap data, so the window keeps its size.
    if (GetObjectW(bitmap, sizeof(info), &info) == 0) return;
    // SWP_NOMOVE makes the two zeros ignored; a 32 by 20 bitmap gives a window 32 by 20 overall.
    SetWindowPos(window, nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns the handle replaced, null if there was none. A type that does not match the window's
// style returns 0 and leaves the state alone.
LRESULT SetImage(StaticState& s, HWND window, WPARAM type, HANDLE image)
{
    HANDLE previous = nullptr;
    switch (type) {
    case IMAGE_BITMAP:
        if (TypeOf(window) != SS_BITMAP) return 0;
        previous = s.bitmap;
        s.bitmap = image;
        FitToBitmap(window, image);
        break;
    case IMAGE_ICON:
        if (TypeOf(window) != SS_ICON) return 0;
        previous = s.icon;
        s.icon = image;
        break;
    default: return 0;
    }
    InvalidateRect(window, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT Handle(StaticState& s, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case STM_SETIMAGE: return SetImage(s, window, wParam, reinterpret_cast<HANDLE>(lParam));
    case STM_GETIMAGE:
        if (wParam == IMAGE_BITMAP) return reinterpret_cast<LRESULT>(s.bitmap);
        if (wParam == IMAGE_ICON) return reinterpret_cast<LRESULT>(s.icon);
        return 0;
    // The icon comes in wParam here, while STM_SETIMAGE has the type there and the handle in
    // lParam.
    case STM_SETICON: return SetImage(s, window, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
    case STM_GETICON: return reinterpret_cast<LRESULT>(s.icon);
    case WM_LBUTTONDOWN:
        // Only a static that asks for it reports clicks; the others let the
        // click through to what lies below.
        if (StyleOf(window) & SS_NOTIFY) NotifyCommand(window, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (StyleOf(window) & SS_NOTIFY) NotifyCommand(window, STN_DBLCLK);
        return 0;
    case WM_PAINT:
        if (TypeOf(window) == SS_OWNERDRAW) {
            RECT client{};
            GetClientRect(window, &client);
            // An owner-drawn static counts as a single item covering the whole client area.
            PaintOwnerItems(window, ODT_STATIC, {{0, 0, client, 0}});
        } else {
            PaintBackground(window, WM_CTLCOLORSTATIC);
        }
        return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProcedure<StaticState, Handle>(window, message, wParam, lParam);
}

}  // namespace platform::controls
