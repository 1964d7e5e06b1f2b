// The Edit class: a line of text with a selection, a length limit, a
// one-step undo buffer, read-only and number-only modes and a password
// character; a multi-line edit's lines scroll.
#include <algorithm>

#include "controls.h"
#include "controls_common.h"

namespace platform::controls {
namespace {

constexpr std::size_t kDefaultLimit = 32767;      // before EM_LIMITTEXT
constexpr std::size_t kLargestLimit = 0x7FFFFFFE;  // EM_LIMITTEXT 0
constexpr WCHAR kDefaultPasswordChar = 0x25CF;     // a black circle

// What the running undo step collects: typed characters or deletions. A
// change of kind, a caret move or a selection starts a new step.
enum class Run { None, Typing, Deleting };

struct EditState {
    std::u16string text;
    std::size_t anchor = 0;  // the selection runs from anchor to caret
    std::size_t caret = 0;
    std::size_t limit = kDefaultLimit;
    std::u16string undoText;
    bool canUndo = false;
    Run run = Run::None;
    bool modified = false;
    WCHAR password = 0;
    int firstLine = 0;  // a multi-line edit's first visible line
};

std::size_t SelStart(const EditState& s) { return std::min(s.anchor, s.caret); }
std::size_t SelEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

// Stores the text (the window table keeps it too, for whoever reads the
// window's text directly), places the caret and tells the parent.
void Changed(EditState& s, HWND window, std::u16string text, std::size_t caret, bool byUser)
{
    s.text = std::move(text);
    s.anchor = s.caret = std::min(caret, s.text.size());
    s.modified = byUser;
    DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
    NotifyCommand(window, EN_UPDATE);
    NotifyCommand(window, EN_CHANGE);
}

// Opens a new undo step unless the running one is of the same kind.
void BeginStep(EditState& s, Run kind)
{
    if (s.run == kind) return;
    s.undoText = s.text;
    s.canUndo = true;
    s.run = kind;
}

// The edit beeps at what it does not take.
bool Refuse()
{
    MessageBeep(0);
    return false;
}

// Replaces the selection with what the user typed or pasted; false when the
// edit refuses it.
bool UserInsert(EditState& s, HWND window, std::u16string insert)
{
    const DWORD style = StyleOf(window);
    if (style & ES_READONLY) return Refuse();
    if (style & ES_NUMBER)
        for (char16_t c : insert)
            if (c < u'0' || c > u'9') return Refuse();
    if (style & (ES_UPPERCASE | ES_LOWERCASE))
        for (char16_t& c : insert) {
            if ((style & ES_UPPERCASE) && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
            if ((style & ES_LOWERCASE) && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        }
    const std::size_t start = SelStart(s), end = SelEnd(s);
    const std::size_t kept = s.text.size() - (end - start);
    if (kept + insert.size() > s.limit) {
        NotifyCommand(window, EN_MAXTEXT);
        return false;
    }
    BeginStep(s, Run::Typing);
    std::u16string next = s.text.substr(0, start) + insert + s.text.substr(end);
    Changed(s, window, std::move(next), start + insert.size(), true);
    return true;
}

// Deletes the selection, or the character before (backspace) or after the
// caret.
void UserDelete(EditState& s, HWND window, bool before)
{
    if (StyleOf(window) & ES_READONLY) {
        Refuse();
        return;
    }
    std::size_t start = SelStart(s), end = SelEnd(s);
    if (start == end) {
        if (before && start > 0) --start;
        else if (!before && end < s.text.size()) ++end;
        else return;
    }
    BeginStep(s, Run::Deleting);
    std::u16string next = s.text.substr(0, start) + s.text.substr(end);
    Changed(s, window, std::move(next), start, true);
}

void Undo(EditState& s, HWND window)
{
    if (!s.canUndo) return;
    std::u16string restored = std::move(s.undoText);
    s.undoText = s.text;  // a second undo takes the change back again
    s.run = Run::None;
    const std::size_t caret = restored.size();
    Changed(s, window, std::move(restored), caret, true);
}

void MoveCaret(EditState& s, std::size_t to, bool extend)
{
    s.caret = std::min(to, s.text.size());
    if (!extend) s.anchor = s.caret;
    s.run = Run::None;
}

LRESULT OnChar(EditState& s, HWND window, WCHAR c)
{
    switch (c) {
    case 0x08: UserDelete(s, window, true); return 0;
    case 0x01:  // Ctrl+A selects everything
        MoveCaret(s, 0, false);
        s.caret = s.text.size();
        return 0;
    case 0x1A: Undo(s, window); return 0;  // Ctrl+Z
    default: break;
    }
    if (c < 0x20) return 0;  // Enter, Tab, Escape and the other controls belong to the dialog
    UserInsert(s, window, std::u16string(1, c));
    return 0;
}

LRESULT OnKeyDown(EditState& s, HWND window, WPARAM key)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (key) {
    case VK_DELETE: UserDelete(s, window, false); break;
    case VK_LEFT: MoveCaret(s, s.caret > 0 ? s.caret - 1 : 0, shift); break;
    case VK_RIGHT: MoveCaret(s, s.caret + 1, shift); break;
    case VK_HOME: MoveCaret(s, 0, shift); break;
    case VK_END: MoveCaret(s, s.text.size(), shift); break;
    default: break;
    }
    return 0;
}

LRESULT SetSel(EditState& s, WPARAM wParam, LPARAM lParam)
{
    const auto start = static_cast<int>(wParam);
    const auto end = static_cast<int>(lParam);
    s.run = Run::None;
    if (start == -1) {  // no selection, the caret stays
        s.anchor = s.caret;
        return 0;
    }
    const std::size_t size = s.text.size();
    s.anchor = start < 0 ? size : std::min(static_cast<std::size_t>(start), size);
    s.caret = end < 0 ? size : std::min(static_cast<std::size_t>(end), size);
    return 0;
}

LRESULT GetSel(const EditState& s, WPARAM wParam, LPARAM lParam)
{
    const auto start = static_cast<DWORD>(SelStart(s));
    const auto end = static_cast<DWORD>(SelEnd(s));
    if (auto* out = reinterpret_cast<DWORD*>(wParam)) *out = start;
    if (auto* out = reinterpret_cast<DWORD*>(lParam)) *out = end;
    if (start > 0xFFFF || end > 0xFFFF) return -1;
    return MAKELONG(start, end);
}

LRESULT ReplaceSel(EditState& s, HWND window, bool canUndo, std::u16string insert)
{
    const std::size_t start = SelStart(s), end = SelEnd(s);
    const std::size_t kept = s.text.size() - (end - start);
    const std::size_t room = s.limit > kept ? s.limit - kept : 0;
    const bool cut = insert.size() > room;
    if (cut) insert.resize(room);
    s.run = Run::None;
    if (canUndo) {
        s.undoText = s.text;
        s.canUndo = true;
    }
    std::u16string next = s.text.substr(0, start) + insert + s.text.substr(end);
    Changed(s, window, std::move(next), start + insert.size(), true);
    if (cut) NotifyCommand(window, EN_MAXTEXT);
    return 0;
}

bool IsMultiLine(HWND window) { return (StyleOf(window) & ES_MULTILINE) != 0; }

// A multi-line edit's lines as it paints them: wrapped at its width inside
// its frame, less its scroll bar.
int WrappedLineCount(const EditState& s, HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    const int bar = (StyleOf(window) & WS_VSCROLL) ? ScrollBarWidth() : 0;
    RECT box{0, 0, std::max<LONG>(1, client.right - client.left - 5 - bar), 0};
    HDC dc = GetDC(window);
    if (dc == nullptr) return 1;
    const HGDIOBJ old = SelectObject(dc, ControlFont(window));
    const std::u16string shown = s.password != 0 ? std::u16string(s.text.size(), s.password) : s.text;
    if (!shown.empty())
        DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &box,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return std::max(1, static_cast<int>(box.bottom - box.top) / std::max(1, FontLineHeight(window)));
}

// The whole lines the edit shows at once.
int VisibleLineCount(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return std::max(1, static_cast<int>(client.bottom - client.top - 2) / std::max(1, FontLineHeight(window)));
}

// Moves the first visible line to `line`, kept between the top and the
// line that brings the last one into view; repaints when it moved.
void ScrollTo(EditState& s, HWND window, int line)
{
    const int last = std::max(0, WrappedLineCount(s, window) - VisibleLineCount(window));
    const int first = std::clamp(line, 0, last);
    if (first == s.firstLine) return;
    s.firstLine = first;
    InvalidateRect(window, nullptr, TRUE);
}

LRESULT OnVScroll(EditState& s, HWND window, WPARAM wParam)
{
    if (!IsMultiLine(window)) return 0;
    const int page = VisibleLineCount(window);
    switch (LOWORD(wParam)) {
    case SB_LINEUP: ScrollTo(s, window, s.firstLine - 1); break;
    case SB_LINEDOWN: ScrollTo(s, window, s.firstLine + 1); break;
    case SB_PAGEUP: ScrollTo(s, window, s.firstLine - page); break;
    case SB_PAGEDOWN: ScrollTo(s, window, s.firstLine + page); break;
    case SB_THUMBPOSITION: ScrollTo(s, window, static_cast<int>(HIWORD(wParam))); break;
    case SB_TOP: ScrollTo(s, window, 0); break;
    case SB_BOTTOM: ScrollTo(s, window, WrappedLineCount(s, window)); break;
    default: break;
    }
    return 0;
}

LRESULT Handle(EditState& s, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        s.text = TextOf(reinterpret_cast<LPARAM>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpszName));
        if (StyleOf(window) & ES_PASSWORD) s.password = kDefaultPasswordChar;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETTEXT:
        // A text set by the program is not an edit of the user: no undo,
        // no limit, and the caret goes to the start.
        s.canUndo = false;
        s.undoText.clear();
        s.run = Run::None;
        s.firstLine = 0;
        Changed(s, window, TextOf(lParam), 0, false);
        return TRUE;
    case WM_GETTEXT: return CopyOut(s.text, reinterpret_cast<LPWSTR>(lParam), wParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s.text.size());
    case WM_CHAR: return OnChar(s, window, static_cast<WCHAR>(wParam));
    case WM_KEYDOWN: return OnKeyDown(s, window, wParam);
    case WM_LBUTTONDOWN:
        SetFocus(window);
        MoveCaret(s, s.text.size(), false);
        return 0;
    case WM_SETFOCUS: NotifyCommand(window, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS:
        s.run = Run::None;
        NotifyCommand(window, EN_KILLFOCUS);
        return 0;
    case WM_PAINT:
        // A read-only or disabled edit is coloured as a static.
        PaintBackground(window, ((StyleOf(window) & ES_READONLY) || !IsWindowEnabled(window)) ? WM_CTLCOLORSTATIC
                                                                                             : WM_CTLCOLOREDIT);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
               ((StyleOf(window) & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0u);
    case EM_SETSEL: return SetSel(s, wParam, lParam);
    case EM_GETSEL: return GetSel(s, wParam, lParam);
    case EM_REPLACESEL: return ReplaceSel(s, window, wParam != 0, TextOf(lParam));
    case EM_LIMITTEXT: s.limit = wParam ? static_cast<std::size_t>(wParam) : kLargestLimit; return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s.limit);
    case EM_CANUNDO: return s.canUndo ? TRUE : FALSE;
    case EM_UNDO: Undo(s, window); return TRUE;  // a single-line edit always answers TRUE
    case EM_EMPTYUNDOBUFFER:
        s.canUndo = false;
        s.undoText.clear();
        s.run = Run::None;
        return 0;
    case EM_GETMODIFY: return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY: s.modified = wParam != 0; return 0;
    case EM_SETREADONLY: SetStyleBits(window, ES_READONLY, wParam != 0); return TRUE;
    case EM_SETPASSWORDCHAR:
        s.password = static_cast<WCHAR>(wParam);
        SetStyleBits(window, ES_PASSWORD, s.password != 0);
        return 0;
    case EM_GETPASSWORDCHAR: return s.password;
    case EM_GETLINECOUNT: return IsMultiLine(window) ? WrappedLineCount(s, window) : 1;
    case EM_GETFIRSTVISIBLELINE: return IsMultiLine(window) ? s.firstLine : 0;
    case EM_LINESCROLL:
        // A single-line edit scrolls sideways only.
        if (!IsMultiLine(window)) return FALSE;
        ScrollTo(s, window, s.firstLine + static_cast<int>(lParam));
        return TRUE;
    case WM_VSCROLL: return OnVScroll(s, window, wParam);
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProcedure<EditState, Handle>(window, message, wParam, lParam);
}

}  // namespace platform::controls
