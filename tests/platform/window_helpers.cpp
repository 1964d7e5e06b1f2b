// Helpers of the window-system tests.
#include "window_helpers.h"

#include <algorithm>
#include <map>

namespace windowtest {

// Provides the windows and simple controls that the window tests run against. Register ties each
// class to the module handle from TestModule, and windows made for that module then run the
// procedures here. The controls report to their parent through NotifyParent, and a parent of class
// TestWindow records those messages in the shared log. The log and the combo box states live as
// long as the process.
HINSTANCE TestModule() { return reinterpret_cast<HINSTANCE>(0x7A0000); }

std::vector<Logged>& Log()
{
    static std::vector<Logged> log;
    return log;
}

// Keeps the order and the repeats of the log; the order of the wanted list has no effect.
std::vector<std::pair<HWND, UINT>> Filtered(std::initializer_list<UINT> wanted)
{
    std::vector<std::pair<HWND, UINT>> found;
    for (const auto& entry : Log())
        if (std::find(wanted.begin(), wanted.end(), entry.message) != wanted.end())
            found.emplace_back(entry.window, entry.message);
    return found;
}

LRESULT CALLBACK LoggingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Logged before the default handling, so messages which that handling sends in turn come later
    // in the log. A pointer in lParam may be stale by the time the log is read.
    Log().push_back(Logged{hWnd, msg, wParam, lParam});
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

namespace {

// A class keeps the procedure of its first registration.
void Register(const char16_t* name, WNDPROC proc)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = TestModule();
    wc.lpszClassName = name;
    RegisterClassExW(&wc);  // once per process: a second call finds it taken
}

// SendMessageW waits, so the parent has handled the notification before the control goes on.
void NotifyParent(HWND control, WORD code)
{
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
}

LRESULT CALLBACK EditProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CHAR) {
        const int length = GetWindowTextLengthW(hWnd);
        // One extra character leaves room for the terminator, which the resize drops again. With
        // "hel" and an incoming "l", 4 characters are reserved, cut to 3, and the text becomes
        // "hell".
        std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
        GetWindowTextW(hWnd, text.data(), length + 1);
        text.resize(static_cast<std::size_t>(length));
        text += static_cast<char16_t>(wParam);
        // The new text is stored before the parent is told, so a parent that reads it on either
        // notification sees the added character.
        DefWindowProcW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        NotifyParent(hWnd, static_cast<WORD>(kEnUpdate));
        NotifyParent(hWnd, static_cast<WORD>(kEnChange));
        return 0;
    }
    // Asks the dialog manager to pass typed characters on to this control.
    if (msg == WM_GETDLGCODE) return DLGC_WANTCHARS | DLGC_HASSETSEL;
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

struct ComboState {
    std::vector<std::u16string> items;
    // -1 means that nothing is selected.
    int selected = -1;
};
std::map<HWND, ComboState>& Combos()
{
    static std::map<HWND, ComboState> combos;
    return combos;
}

LRESULT CALLBACK ComboProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Creates the state on a window's first message. Map references stay valid when other combo
    // boxes are added.
    ComboState& state = Combos()[hWnd];
    switch (msg) {
    case kCbAddString:
        state.items.emplace_back(reinterpret_cast<LPCWSTR>(lParam));
        return static_cast<LRESULT>(state.items.size() - 1);
    case kCbGetCount: return static_cast<LRESULT>(state.items.size());
    case kCbGetCurSel: return state.selected;
    case kCbSetCurSel:
        // wParam is unsigned, so an index of -1 is refused as too large and the selection stays as
        // it was.
        if (wParam >= state.items.size()) return -1;
        state.selected = static_cast<int>(wParam);
        return state.selected;
    case kCbGetLbText: {
        if (wParam >= state.items.size()) return -1;
        const auto& text = state.items[wParam];
        // The caller's buffer must hold the text and a terminator; the returned length leaves the
        // terminator out.
        std::copy(text.begin(), text.end(), reinterpret_cast<LPWSTR>(lParam));
        reinterpret_cast<LPWSTR>(lParam)[text.size()] = 0;
        return static_cast<LRESULT>(text.size());
    }
    // The erase ends the life of state, so nothing may use it after this.
    case WM_NCDESTROY: Combos().erase(hWnd); return 0;
    default: return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK ButtonProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_LBUTTONUP: NotifyParent(hWnd, BN_CLICKED); return 0;
    case BM_SETCHECK: SetPropW(hWnd, u"check", reinterpret_cast<HANDLE>(wParam)); return 0;
    // A missing property reads as 0, so a button that was not set counts as unchecked.
    case BM_GETCHECK: return reinterpret_cast<LRESULT>(GetPropW(hWnd, u"check"));
    case WM_NCDESTROY: RemovePropW(hWnd, u"check"); return 0;
    default: return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
}

}  // namespace

HWND MakeWindow(DWORD style, HWND parent, int id, const char16_t* text)
{
    Register(u"TestWindow", LoggingProc);
    // For a child window the menu parameter carries the control id; for other windows it is a menu
    // handle, and id 0 means none.
    return CreateWindowExW(0, u"TestWindow", text, style, 0, 0, 100, 50, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), TestModule(), nullptr);
}

void RegisterTestControls()
{
    Register(u"Edit", EditProc);
    Register(u"ComboBox", ComboProc);
    Register(u"Button", ButtonProc);
    Register(u"Static", DefWindowProcW);
}

platform::dialogs::ItemTemplate Control(WORD classOrdinal, DWORD id, const char16_t* text, short x, short y, short cx,
                                        short cy, DWORD style)
{
    return platform::dialogs::PredefinedItem(classOrdinal, id, text, x, y, cx, cy, style);
}

// AsTemplate points into the returned bytes, so the caller must keep the vector while the template
// is in use.
std::vector<BYTE> DialogBytes(DWORD style, short cx, short cy, const char16_t* title,
                              std::vector<platform::dialogs::ItemTemplate> items)
{
    platform::dialogs::DialogTemplate t = platform::dialogs::ShellFontDialog(style, cx, cy, title);
    t.items = std::move(items);
    return platform::dialogs::WriteDialogTemplate(t);
}

}  // namespace windowtest
