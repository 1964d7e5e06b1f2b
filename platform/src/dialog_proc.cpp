// The dialog class's window procedure: the dialog procedure first, then the
// dialog manager's own answers.
#include <utility>

#include "window_table.h"

namespace {

// Messages whose answer is the dialog procedure's return value itself
// rather than DWLP_MSGRESULT.
bool AnswersDirectly(UINT msg)
{
    switch (msg) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON: return true;
    default: return false;
    }
}

}  // namespace

extern "C" LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    using namespace platform::windows;
    const auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
    if (proc != nullptr) {
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
        const INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
        if (handled || AnswersDirectly(Msg)) {
            if (AnswersDirectly(Msg)) return handled;
            return IsWindow(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : 0;
        }
        if (!IsWindow(hDlg)) return 0;
    }
    switch (Msg) {
    case WM_ERASEBKGND: {
        // The dialog's face: the brush its procedure answers for
        // WM_CTLCOLORDLG, else the face colour.
        auto dc = reinterpret_cast<HDC>(wParam);
        RECT client{};
        if (dc == nullptr || !GetClientRect(hDlg, &client)) return 0;
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg)));
        if (brush != nullptr) {
            FillRect(dc, &client, brush);
            return 1;
        }
        // The exact face colour (the system brushes are the nearest stock
        // ones).
        HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        FillRect(dc, &client, face);
        DeleteObject(face);
        return 1;
    }
    case WM_CLOSE: {
        // Closing a dialog is its Cancel command.
        PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDCANCEL)));
        return 0;
    }
    case DM_GETDEFID: {
        Table& t = Windows();
        Guard guard(t.lock);
        const Window* w = Find(t, hDlg);
        const int id = w && w->dialog ? w->dialog->defaultId : IDOK;
        return MAKELRESULT(id, DC_HASDEFID);
    }
    case DM_SETDEFID: {
        Table& t = Windows();
        Guard guard(t.lock);
        Window* w = Find(t, hDlg);
        if (w && w->dialog) w->dialog->defaultId = static_cast<int>(wParam);
        return TRUE;
    }
    case WM_SETFONT: {
        Table& t = Windows();
        Guard guard(t.lock);
        Window* w = Find(t, hDlg);
        if (w && w->dialog) w->dialog->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    }
    case WM_GETFONT: {
        Table& t = Windows();
        Guard guard(t.lock);
        const Window* w = Find(t, hDlg);
        return w && w->dialog ? reinterpret_cast<LRESULT>(w->dialog->font) : 0;
    }
    case WM_NEXTDLGCTL: {
        HWND next = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
        if (next) SetFocus(next);
        return 0;
    }
    case WM_INITDIALOG:
    case WM_COMMAND:
    case WM_NOTIFY: return 0;
    case WM_NCDESTROY: {
        // The font made from the template goes with the dialog.
        HFONT own = nullptr;
        {
            Table& t = Windows();
            Guard guard(t.lock);
            Window* w = Find(t, hDlg);
            if (w && w->dialog) own = std::exchange(w->dialog->ownFont, nullptr);
        }
        if (own) DeleteObject(own);
        return DefWindowProcW(hDlg, Msg, wParam, lParam);
    }
    case WM_GETDLGCODE: return 0;
    default: return DefWindowProcW(hDlg, Msg, wParam, lParam);
    }
}
