// The user's actions on the headless screen, each sent as the messages the
// real input produces; windows a user cannot reach are refused.
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "controls.h"
#include "machine/machine.h"
#include "machine/ui.h"
#include "window_table.h"

namespace {

using namespace platform::windows;

// Messages of the list controls that a user's choice sends (as the
// controls define them).
constexpr UINT kComboGetCount = 0x0146;
constexpr UINT kComboSetCurSel = 0x014E;
constexpr UINT kListGetCount = 0x018B;
constexpr UINT kListSetCurSel = 0x0186;
constexpr WORD kComboSelChange = 1;
constexpr WORD kComboDropDown = 7;
constexpr WORD kComboCloseUp = 8;
constexpr WORD kComboSelEndOk = 9;
constexpr WORD kListSelChange = 1;
constexpr DWORD kUpDownHorizontal = 0x0040;  // UDS_HORZ
constexpr DWORD kTrackbarVertical = 0x0002;  // TBS_VERT

struct TipState {
    std::mutex lock;
    machine::ui::TipSource source;
};

TipState& Tips()
{
    static auto* tips = new TipState;
    return *tips;
}

POINT Centre(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return POINT{client.right / 2, client.bottom / 2};
}

void PointCursorAt(HWND window, POINT client)
{
    POINT screen = client;
    ClientToScreen(window, &screen);
    machine::ui::SetCursorPosition(screen);
}

void Notify(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (!parent) return;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

void Press(HWND window, UINT down, UINT up, WPARAM keys, POINT at)
{
    PointCursorAt(window, at);
    SendMessageW(window, down, keys, MAKELPARAM(at.x, at.y));
    if (IsWindow(window)) SendMessageW(window, up, 0, MAKELPARAM(at.x, at.y));
}

std::u16string FoldedClass(HWND window) { return Folded(machine::ui::ClassName(window)); }

// The dialog whose keyboard handles a key on the window: the outermost
// dialog around it.
HWND KeyboardDialog(HWND window)
{
    HWND found = nullptr;
    Table& t = Windows();
    Guard guard(t.lock);
    for (HWND h = window; h;) {
        const Window* w = t.windows.count(h) ? t.windows[h].get() : nullptr;
        if (!w) break;
        if (w->dialog) found = h;
        if (!(w->style & WS_CHILD)) break;
        h = w->parent;
    }
    return found;
}

// A dialog button a user could press, when the dialog has it; a dialog
// without one takes the command from the keyboard.
bool CommandReachable(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    return !button || machine::ui::Reachable(button);
}

}  // namespace

namespace machine::ui {

HWND Item(HWND root, int id)
{
    std::vector<HWND> children;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        if (!Find(t, root)) return nullptr;
        children = Children(t, root);
    }
    for (HWND child : children)
        if (GetDlgCtrlID(child) == id) return child;
    for (HWND child : children)
        if (HWND inner = Item(child, id)) return inner;
    return nullptr;
}

std::u16string Text(HWND window)
{
    const int length = std::max(GetWindowTextLengthW(window), 0);
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    text.resize(static_cast<std::size_t>(std::max(GetWindowTextW(window, text.data(), length + 1), 0)));
    return text;
}

std::u16string ClassName(HWND window)
{
    WCHAR name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

bool Reachable(HWND window)
{
    if (!IsWindow(window) || !IsWindowVisible(window)) return false;
    for (HWND h = window; h; h = GetAncestor(h, GA_PARENT))
        if (!IsWindowEnabled(h)) return false;
    return true;
}

bool Click(HWND window)
{
    if (!Reachable(window)) return false;
    Press(window, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, Centre(window));
    Pump();
    return true;
}

bool DoubleClick(HWND window)
{
    if (!Reachable(window)) return false;
    const POINT at = Centre(window);
    Press(window, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, at);
    // The class style is read at the second press: a window procedure may
    // have changed it on the first.
    const bool pairs = IsWindow(window) && (GetClassLongPtrW(window, GCL_STYLE) & CS_DBLCLKS) != 0;
    if (IsWindow(window)) Press(window, pairs ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, at);
    Pump();
    return true;
}

bool RightClick(HWND window)
{
    if (!Reachable(window)) return false;
    Press(window, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, Centre(window));
    Pump();
    return true;
}

bool Focus(HWND window)
{
    if (!Reachable(window)) return false;
    // A control that holds the focus already (itself or a part of it) keeps
    // it: a click into it moves nothing, so no focus loss is reported.
    if (GetFocus() == window || IsChild(window, GetFocus())) return true;
    SetFocus(window);
    Pump();
    // A control may hand the focus to a part of itself (a combo box to its edit).
    return GetFocus() == window || IsChild(window, GetFocus());
}

bool Type(HWND window, std::u16string_view text)
{
    // A read-only edit takes no keystrokes: typing into it does nothing.
    if (FoldedClass(window) == u"edit" && (GetWindowLongPtrW(window, GWL_STYLE) & ES_READONLY) != 0) return false;
    if (!Focus(window)) return false;
    for (char16_t ch : text) {
        if (!IsWindow(window)) return false;
        SendMessageW(window, WM_CHAR, ch, 1);
    }
    Pump();
    return true;
}

bool Key(int virtualKey, HWND window)
{
    HWND target = window ? window : GetFocus();
    if (!Reachable(target)) return false;
    SetKey(virtualKey, true);
    MSG message{target, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1, 0, {}};
    if (HWND dialog = KeyboardDialog(target))
        IsDialogMessageW(dialog, &message);
    else
        SendMessageW(target, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1);
    if (IsWindow(target)) SendMessageW(target, WM_KEYUP, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(0xC0000001u));
    SetKey(virtualKey, false);
    Pump();
    return true;
}

bool F1(HWND window)
{
    HWND target = window ? window : GetFocus();
    if (!Reachable(target)) return false;
    SetKey(VK_F1, true);
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = GetDlgCtrlID(target);
    info.hItemHandle = target;
    info.dwContextId = 0;
    GetCursorPos(&info.MousePos);
    SendMessageW(target, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    SetKey(VK_F1, false);
    Pump();
    return true;
}

bool SelectItem(HWND window, int index)
{
    if (!Reachable(window) || index < 0) return false;
    // The list controls make their own choice, as a click on the row does.
    if (platform::controls::Choose(window, index, false)) {
        Pump();
        return true;
    }
    const std::u16string cls = FoldedClass(window);
    if (cls == u"combobox") {
        if (index >= SendMessageW(window, kComboGetCount, 0, 0)) return false;
        Notify(window, kComboDropDown);
        SendMessageW(window, kComboSetCurSel, static_cast<WPARAM>(index), 0);
        Notify(window, kComboSelChange);
        Notify(window, kComboSelEndOk);
        Notify(window, kComboCloseUp);
    } else if (cls == u"listbox") {
        if (index >= SendMessageW(window, kListGetCount, 0, 0)) return false;
        SendMessageW(window, kListSetCurSel, static_cast<WPARAM>(index), 0);
        Notify(window, kListSelChange);
    } else {
        return false;
    }
    Pump();
    return true;
}

bool Spin(HWND window, int steps)
{
    // Only an up-down control has arrows to click.
    if (!Reachable(window) || FoldedClass(window) != u"msctls_updown32") return false;
    RECT client{};
    GetClientRect(window, &client);
    const bool horizontal = (GetWindowLongPtrW(window, GWL_STYLE) & kUpDownHorizontal) != 0;
    // Up is the upper half (the right half of a horizontal one).
    const POINT up = horizontal ? POINT{client.right * 3 / 4, client.bottom / 2} : POINT{client.right / 2, client.bottom / 4};
    const POINT down = horizontal ? POINT{client.right / 4, client.bottom / 2} : POINT{client.right / 2, client.bottom * 3 / 4};
    // Each click's posted messages run before the next click, as between a
    // person's clicks: a buddy that shows its new value only after a posted
    // refresh is then read at that value by the next step.
    for (int i = 0; i < std::abs(steps) && IsWindow(window); ++i) {
        Press(window, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, steps > 0 ? up : down);
        Pump();
    }
    return true;
}

bool Scroll(HWND window, int steps)
{
    if (!Reachable(window)) return false;
    const bool vertical = (GetWindowLongPtrW(window, GWL_STYLE) & kTrackbarVertical) != 0;
    const WPARAM key = steps > 0 ? (vertical ? VK_DOWN : VK_RIGHT) : (vertical ? VK_UP : VK_LEFT);
    for (int i = 0; i < std::abs(steps) && IsWindow(window); ++i) {
        SendMessageW(window, WM_KEYDOWN, key, 1);
        if (IsWindow(window)) SendMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    }
    Pump();
    return true;
}

bool ScrollView(HWND window, int steps, bool across, bool page)
{
    if (!Reachable(window) || ClassName(window) != WC_TREEVIEWW) return false;
    const WPARAM code = page ? (steps > 0 ? SB_PAGEDOWN : SB_PAGEUP) : (steps > 0 ? SB_LINEDOWN : SB_LINEUP);
    for (int i = 0; i < std::abs(steps) && IsWindow(window); ++i) {
        SendMessageW(window, across ? WM_HSCROLL : WM_VSCROLL, code, 0);
        if (IsWindow(window)) SendMessageW(window, across ? WM_HSCROLL : WM_VSCROLL, SB_ENDSCROLL, 0);
    }
    Pump();
    return true;
}

void SetTipSource(TipSource source)
{
    std::lock_guard guard(Tips().lock);
    Tips().source = std::move(source);
}

std::u16string RequestTip(HWND tool)
{
    if (!IsWindow(tool) || !IsWindowVisible(tool)) return {};
    // A disabled child takes no mouse input: the move over it goes to its
    // first enabled parent, and a tip shows only for a tool of that window
    // (an area of it that covers the child).
    HWND receiver = tool;
    while (receiver != nullptr && !IsWindowEnabled(receiver))
        receiver = (GetWindowLongPtrW(receiver, GWL_STYLE) & WS_CHILD) != 0 ? GetParent(receiver) : nullptr;
    if (receiver == nullptr || !Reachable(receiver)) return {};
    TipSource source;
    {
        std::lock_guard guard(Tips().lock);
        source = Tips().source;
    }
    PointCursorAt(tool, Centre(tool));
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(receiver, &at);
    SendMessageW(receiver, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    std::u16string text = source ? source(receiver) : std::u16string();
    Pump();
    return text;
}

HBITMAP DrawItem(HWND item, UINT itemId, UINT state)
{
    if (!IsWindow(item)) return nullptr;
    HWND parent = GetParent(item);
    if (!parent) return nullptr;
    RECT client{};
    GetClientRect(item, &client);
    const std::u16string cls = FoldedClass(item);
    const UINT type = cls == u"static" ? ODT_STATIC : cls == u"combobox" ? ODT_COMBOBOX
                                                    : cls == u"listbox"  ? ODT_LISTBOX
                                                                         : ODT_BUTTON;
    HDC dc = nullptr;
    HBITMAP surface = nullptr;
    if (!MakeSurface(client.right, client.bottom, dc, surface)) return nullptr;
    DRAWITEMSTRUCT dis{type, static_cast<UINT>(GetDlgCtrlID(item)), itemId, ODA_DRAWENTIRE, state, item, dc, client, 0};
    const LRESULT drawn = SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    DeleteDC(dc);
    if (!drawn) {
        DeleteObject(surface);
        return nullptr;
    }
    return surface;
}

bool Activate(HWND sheet, int page) { return IsSheet(sheet) && Reachable(sheet) && SheetActivate(sheet, page); }

bool Apply(HWND sheet) { return IsSheet(sheet) && Reachable(sheet) && SheetApply(sheet); }

bool Ok(HWND window)
{
    if (!Reachable(window)) return false;
    if (IsSheet(window)) return SheetOk(window);
    if (IsCommonDialog(window)) return CommonDialogOk(window);
    if (!CommandReachable(window, IDOK)) return false;
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
    Pump();
    return true;
}

bool Cancel(HWND window)
{
    if (!IsWindow(window)) return false;
    if (IsMenuWindow(window)) return EndMenu(window, 0);
    if (!Reachable(window)) return false;
    if (IsSheet(window)) return SheetCancel(window);
    if (IsCommonDialog(window)) return CommonDialogCancel(window);
    if (!CommandReachable(window, IDCANCEL)) return false;
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
    Pump();
    return true;
}

}  // namespace machine::ui
