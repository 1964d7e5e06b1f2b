// The Button class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons.
#include "controls.h"
#include "controls_common.h"

namespace platform::controls {
namespace {

// Each message is handled with the window's own ButtonState, while the kind of button is read from
// the window style whenever it matters. A press of the mouse or the space bar sets pushed; the
// matching release clears it and runs Clicked, which moves the check of the automatic kinds and
// then tells the parent. A release without a recorded press does nothing, so losing the focus in
// between cancels the click.
struct ButtonState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    HANDLE bitmap = nullptr;
    HANDLE icon = nullptr;
};

UINT TypeOf(HWND window) { return StyleOf(window) & BS_TYPEMASK; }

bool IsCheckType(UINT type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
           type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

UINT MaxCheck(UINT type) { return (type == BS_3STATE || type == BS_AUTO3STATE) ? BST_INDETERMINATE : BST_CHECKED; }

// The value is masked to two bits and then capped by the kind: 2 (indeterminate) becomes 1 on a
// two-state check box but stays 2 on a three-state one, where 3 also becomes 2. Kinds without a
// check ignore the call.
void SetCheck(ButtonState& s, HWND window, UINT check)
{
    const UINT type = TypeOf(window);
    if (!IsCheckType(type)) return;
    s.check = std::min(check & 3u, MaxCheck(type));
    // A checked radio button is the tab stop of its group.
    if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) SetStyleBits(window, WS_TABSTOP, s.check != 0);
}

// The auto radio buttons of the group other than this one lose their check.
void ClearGroup(HWND window)
{
    HWND parent = GetParent(window);
    if (!parent) return;
    // The group walk wraps round, so coming back to the starting window ends it.
    for (HWND sibling = GetNextDlgGroupItem(parent, window, FALSE); sibling && sibling != window;
         sibling = GetNextDlgGroupItem(parent, sibling, FALSE)) {
        // IsButton comes first because the same low style bits mean something else in other
        // classes. Going through BM_SETCHECK makes the sibling update its own state and give up
        // its tab stop.
        if (IsButton(sibling) && TypeOf(sibling) == BS_AUTORADIOBUTTON)
            SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// What a completed click does: the automatic styles move their check, then
// the parent hears BN_CLICKED.
void Clicked(ButtonState& s, HWND window)
{
    switch (TypeOf(window)) {
    case BS_GROUPBOX: return;  // a frame, not a button
    case BS_AUTOCHECKBOX: SetCheck(s, window, s.check ? BST_UNCHECKED : BST_CHECKED); break;
    // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
    case BS_AUTO3STATE: SetCheck(s, window, (s.check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
        SetCheck(s, window, BST_CHECKED);
        ClearGroup(window);
        break;
    default: break;
    }
    // Sent last, so a parent that asks for the check in its handler reads the new one. The
    // non-automatic check boxes and radio buttons arrive here unchanged; their parent sets the
    // check.
    NotifyCommand(window, BN_CLICKED);
}

LRESULT Handle(ButtonState& s, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_GETCHECK: return IsCheckType(TypeOf(window)) ? s.check : 0;
    case BM_SETCHECK: SetCheck(s, window, static_cast<UINT>(wParam)); return 0;
    case BM_GETSTATE:
        // The check fills the low two bits and the flags lie above it: checked (1) with the focus
        // (8) answers 9.
        return (IsCheckType(TypeOf(window)) ? s.check : 0) | (s.pushed ? BST_PUSHED : 0) |
               (s.focused ? BST_FOCUS : 0);
    case BM_SETSTATE: s.pushed = wParam != 0; return 0;
    case BM_SETSTYLE:
        SetWindowLongPtrW(window, GWL_STYLE,
                          static_cast<LONG_PTR>((StyleOf(window) & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
        return 0;
    case BM_CLICK:
        // Sent messages reach a disabled window too, so the test has to be made here.
        if (!IsWindowEnabled(window)) return 0;
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageW(window, WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_SETIMAGE: {
        HANDLE& slot = wParam == IMAGE_ICON ? s.icon : s.bitmap;
        if (wParam != IMAGE_ICON && wParam != IMAGE_BITMAP) return 0;
        // The old handle goes back to the sender; the button deletes neither image.
        HANDLE previous = slot;
        slot = reinterpret_cast<HANDLE>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case BM_GETIMAGE:
        if (wParam == IMAGE_ICON) return reinterpret_cast<LRESULT>(s.icon);
        if (wParam == IMAGE_BITMAP) return reinterpret_cast<LRESULT>(s.bitmap);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // the second press of a pair pushes the button again
        if (TypeOf(window) == BS_GROUPBOX) return 0;
        s.pushed = true;
        SetFocus(window);
        return 0;
    case WM_LBUTTONUP:
        if (!s.pushed) return 0;
        // Cleared before the parent is told, since its handler may run further messages or destroy
        // the button, and a nested release must not click again.
        s.pushed = false;
        Clicked(s, window);
        return 0;
    case WM_KEYDOWN:
        // Key repeat only sets the flag again; the click comes once, at the release.
        if (wParam == VK_SPACE && TypeOf(window) != BS_GROUPBOX) s.pushed = true;
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && s.pushed) {
            s.pushed = false;
            Clicked(s, window);
        }
        return 0;
    case WM_SETFOCUS:
        s.focused = true;
        if (StyleOf(window) & BS_NOTIFY) NotifyCommand(window, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s.focused = false;
        s.pushed = false;
        if (StyleOf(window) & BS_NOTIFY) NotifyCommand(window, BN_KILLFOCUS);
        return 0;
    case WM_PAINT:
        if (TypeOf(window) == BS_OWNERDRAW) {
            RECT client{};
            GetClientRect(window, &client);
            PaintOwnerItems(window, ODT_BUTTON,
                            {{0, (s.pushed ? ODS_SELECTED : 0u) | (s.focused ? ODS_FOCUS : 0u), client, 0}});
            return 0;
        }
        // Check boxes, radio buttons and group boxes are coloured as
        // statics, push buttons as buttons.
        PaintBackground(window, IsCheckType(TypeOf(window)) || TypeOf(window) == BS_GROUPBOX ? WM_CTLCOLORSTATIC
                                                                                             : WM_CTLCOLORBTN);
        return 0;
    case WM_GETDLGCODE:
        switch (TypeOf(window)) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
        }
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProcedure<ButtonState, Handle>(window, message, wParam, lParam);
}

// Goes by the state table rather than the class name, so it holds from WM_NCCREATE until
// WM_NCDESTROY has been handled.
bool IsButton(HWND window) { return TableOf<ButtonState>().Get(window) != nullptr; }

}  // namespace platform::controls
