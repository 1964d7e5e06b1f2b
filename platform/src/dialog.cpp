// The dialog manager: dialogs made from templates, modal and modeless, and
// the calls on dialog items.
#include <algorithm>
#include <cwchar>
#include <limits>

#include "api_call.h"
#include "dialog_font.h"
#include "dialog_template.h"
#include "machine/ui.h"
#include "win/resources.h"
#include "window_table.h"

namespace platform::windows {
namespace {

using dialogs::DialogTemplate;
using dialogs::NameOrOrdinal;

// A text or an ordinal as the window calls take it: an ordinal as
// 0xFFFF followed by the number.
struct WideName {
    // get() points into this string, so the WideName must outlive the call that reads the pointer.
    std::u16string storage;
    LPCWSTR get() const { return storage.c_str(); }
};
// An ordinal of 101 becomes the units 0xFFFF, 0x0065 and the terminator that c_str() adds.
WideName WindowTitle(const NameOrOrdinal& name)
{
    if (!name.isOrdinal) return WideName{name.text};
    return WideName{std::u16string{char16_t{0xFFFF}, static_cast<char16_t>(name.ordinal)}};
}

// The fallback covers both an empty name and an ordinal that PredefinedClass does not know. Make
// passes the dialog class for the window itself and Static for its items.
std::u16string ClassOf(const NameOrOrdinal& name, const char16_t* fallback)
{
    if (name.isOrdinal) {
        const auto predefined = dialogs::PredefinedClass(name.ordinal);
        return predefined.empty() ? std::u16string(fallback) : predefined;
    }
    return name.text.empty() ? std::u16string(fallback) : name.text;
}

// The caller must hold the table's lock, and may use the returned pointer only while holding it,
// because the window entry owns the state. A window that exists but was not made as a dialog gives
// null with ERROR_WINDOW_NOT_DIALOG.
DialogState* StateOf(Table& t, HWND dialog)
{
    Window* w = Find(t, dialog);
    if (!w) return nullptr;
    if (!w->dialog) {
        SetLastError(ERROR_WINDOW_NOT_DIALOG);
        return nullptr;
    }
    return w->dialog.get();
}

// The template resource of the module; false with the lookup's error.
bool LoadTemplate(HINSTANCE instance, LPCWSTR name, DialogTemplate& out)
{
    HRSRC found = FindResourceW(instance, name, RT_DIALOG);
    if (!found) return false;
    HGLOBAL loaded = LoadResource(instance, found);
    const DWORD size = SizeofResource(instance, found);
    const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
    if (!bytes || !dialogs::ReadDialogTemplate(bytes, size, out)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return true;
}

// The size of an in-memory template is not given: it is read up to what a
// template can hold at most.
bool ReadInMemory(LPCDLGTEMPLATEW tmpl, DialogTemplate& out)
{
    if (!tmpl || !dialogs::ReadDialogTemplate(reinterpret_cast<const BYTE*>(tmpl), 0x7FFFFFFF, out)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return true;
}

// Builds the dialog in a fixed order: hidden window, state, procedure, font, items, WM_INITDIALOG,
// focus, and showing last. The procedure therefore finds all its controls in place when it
// initialises. Null means that creation failed or that the dialog was gone by the end of
// WM_INITDIALOG.
HWND Make(HINSTANCE instance, const DialogTemplate& source, HWND parent, DLGPROC proc, LPARAM param, UINT templateId,
          bool modal, bool page = false)
{
    // A copy, because a page rewrites the style and position below while the caller's template
    // stays as read.
    DialogTemplate tmpl = source;
    if (page) {
        // A property page lives inside its sheet's frame: a child control
        // parent without a frame of its own, placed by the sheet.
        tmpl.style = (tmpl.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE)) |
                     WS_CHILD | DS_CONTROL;
        tmpl.x = 0;
        tmpl.y = 0;
    }
    // Base units from the template's font (the system font without one).
    dialogs::BaseUnits units{8, 16};
    HFONT font = nullptr;
    if (tmpl.hasFont) {
        // A weight of 0 in the template counts as 400, the normal weight.
        const int weight = tmpl.weight ? tmpl.weight : 400;
        units = dialogs::BaseUnitsOf(dialogs::MeasureDialogFont(tmpl.face, tmpl.pointSize, weight, tmpl.italic != 0));
        font = dialogs::DialogFont(tmpl.face, tmpl.pointSize, weight, tmpl.italic != 0, tmpl.charset);
    }
    // Four horizontal units make one base width and eight vertical units one base height. With 8
    // by 16 base units, 100 by 50 dialog units become 200 by 100 pixels. MulDiv rounds to the
    // nearest pixel, so 5 units at a base width of 7 give 9, not 8.
    const auto toX = [&](int v) { return MulDiv(v, units.x, 4); };
    const auto toY = [&](int v) { return MulDiv(v, units.y, 8); };

    DWORD style = tmpl.style;
    DWORD exStyle = tmpl.exStyle;
    if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    // This has to come before the frame is measured, since AdjustWindowRectEx adds room for a
    // caption if the style still has one. WS_EX_CONTROLPARENT marks the dialog as one whose
    // controls take part in its parent's tab order.
    if (style & DS_CONTROL) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    // The wish to be visible is remembered and taken out of the style, so the window stays hidden
    // while its items are created and WM_INITDIALOG runs.
    const bool visible = (style & WS_VISIBLE) != 0;
    style &= ~WS_VISIBLE;

    // The template's size is that of the client area, so the frame is added around it. A client
    // width of 200 with a 3 pixel border on both sides gives left -3 and right 203, hence a width
    // of 206.
    RECT r{0, 0, toX(tmpl.cx), toY(tmpl.cy)};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    int x = toX(tmpl.x);
    int y = toY(tmpl.y);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (!(style & WS_CHILD)) {
        // A top-level dialog is placed from its owner's client area (or the
        // screen), centred on it with DS_CENTER.
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (parent) {
            RECT client{};
            GetClientRect(parent, &client);
            POINT origin{0, 0};
            ClientToScreen(parent, &origin);
            area = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
        }
        if (style & DS_CENTER) {
            // For an area from 100 to 900 and a width of 300, x is 100 + (800 - 300) / 2 = 350. A
            // dialog wider than the area sticks out equally on both sides.
            x = area.left + (area.right - area.left - width) / 2;
            y = area.top + (area.bottom - area.top - height) / 2;
        } else if (!(style & DS_ABSALIGN)) {
            // With DS_ABSALIGN the template's position is already in screen coordinates and is
            // left alone. A child dialog skips this whole block, as its position is relative to
            // its parent.
            x += area.left;
            y += area.top;
        }
    }
    const std::u16string cls = ClassOf(tmpl.windowClass, u"#32770");
    HWND dialog = CreateWindowExW(exStyle, cls.c_str(), tmpl.title.c_str(), style, x, y, width, height, parent,
                                  nullptr, instance, nullptr);
    if (!dialog) return nullptr;
    {
        Table& t = Windows();
        // The lock covers only the attaching of the state. It is released before the calls below,
        // which can run the dialog's procedure and other window code.
        Guard guard(t.lock);
        Window* w = Find(t, dialog);
        if (!w) return nullptr;
        auto state = std::make_shared<DialogState>();
        state->modal = modal;
        state->font = font;
        state->ownFont = font;
        state->baseX = units.x;
        state->baseY = units.y;
        state->templateId = templateId;
        w->dialog = std::move(state);
    }
    // Stored only after the state is attached, so that the procedure can already use calls that
    // need it, such as EndDialog and MapDialogRect, from its first message on.
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (tmpl.hasFont) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    // Items are created in template order, and the tab and group searches further down walk the
    // children in that same order.
    for (const auto& item : tmpl.items) {
        const std::u16string itemClass = ClassOf(item.windowClass, u"Static");
        const WideName title = WindowTitle(item.title);
        // The creation data reaches the control as its count word and bytes.
        std::vector<BYTE> data;
        if (!item.data.empty()) {
            // The count leaves out its own two bytes and is stored low byte first: 300 bytes of
            // data start with 0x2C, 0x01.
            const WORD count = static_cast<WORD>(item.data.size());
            data = {static_cast<BYTE>(count & 0xFF), static_cast<BYTE>(count >> 8)};
            data.insert(data.end(), item.data.begin(), item.data.end());
        }
        // Every item is forced to be a child, whatever its template style says. For a child window
        // the menu argument carries the control's id, which GetDlgItem later looks for.
        HWND child = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, itemClass.c_str(), title.get(),
                                     (item.style | WS_CHILD) & ~WS_POPUP, toX(item.x), toY(item.y), toX(item.cx),
                                     toY(item.cy), dialog, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)),
                                     instance, data.empty() ? nullptr : data.data());
        if (!child) {
            // With DS_NOFAILCREATE a control that cannot be created is left out and the dialog
            // goes on without it.
            if (tmpl.style & DS_NOFAILCREATE) continue;
            // Destroying the dialog can change the last error, so the reason for the failed
            // control is saved first and put back afterwards.
            const DWORD error = GetLastError();
            if (IsWindow(dialog)) DestroyWindow(dialog);
            SetLastError(error);
            return nullptr;
        }
        if (tmpl.hasFont) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }

    // The first tab stop goes to the procedure as wParam. A nonzero answer asks for the focus to
    // be set there; zero leaves the focus as the procedure arranged it.
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    const LRESULT focusFirst = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    // The procedure may have destroyed the dialog while initialising, and the handle must not be
    // used after that.
    if (!IsWindow(dialog)) return nullptr;
    if (focusFirst && first && IsWindow(first)) SetFocus(first);
    // A modal dialog is shown even if its template lacks WS_VISIBLE, since the user has to be able
    // to answer it.
    if (visible || modal) ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

// Runs a dialog until EndDialog marks it as ended or its window disappears, then destroys what is
// left of it. The return value is the result stored in the state, or -1 if the dialog could not be
// made.
INT_PTR RunModalDialog(HINSTANCE instance, const DialogTemplate& tmpl, HWND parent, DLGPROC proc, LPARAM param,
                       UINT templateId)
{
    // The owner is the top-level window of the one given.
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    HWND dialog = Make(instance, tmpl, owner, proc, param, templateId, true);
    if (!dialog) return -1;
    std::shared_ptr<DialogState> state;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        // This shared reference keeps the state alive after the window is destroyed, so that the
        // result can still be read at the end.
        state = Find(t, dialog)->dialog;
    }
    // Only an owner that was enabled is disabled here and enabled again later. One that was
    // already disabled, for instance by an outer modal dialog, stays so.
    const bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner) EnableWindow(owner, FALSE);
    const auto ended = [&] { return state->ended || !IsWindow(dialog); };
    const auto cancel = [&] {
        // As the Escape key does; a dialog that ignores it is ended anyway.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        if (!ended()) EndDialog(dialog, IDCANCEL);
    };
    const bool answered = machine::ui::RunModal(machine::ui::ModalKind::Dialog, dialog, ended, cancel);
    // The owner is enabled before the dialog is destroyed, so that it can take input again by the
    // time the dialog is gone.
    if (disabledOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    machine::ui::Record({machine::ui::ModalKind::Dialog, dialog, templateId, answered, state->result});
    return state->result;
}

// A template named by a string has no number and gets 0, a value that machine::ui::Find refuses to
// look for.
UINT IdOf(LPCWSTR name) { return IS_INTRESOURCE(name) ? static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)) : 0; }

// The dialog's children in creation order; false for a window that is gone.
bool ChildrenOf(HWND dialog, std::vector<HWND>& children)
{
    Table& t = Windows();
    Guard guard(t.lock);
    if (!Find(t, dialog)) return false;
    // The handles are copied out under the lock, so callers can go through them and call window
    // functions without holding it.
    children = Children(t, dialog);
    return true;
}

// Tests the control's own WS_VISIBLE bit, not whether it can be seen on screen. Make depends on
// this: it looks for the first tab stop while the dialog itself is still hidden.
bool CanTab(HWND h)
{
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

}  // namespace

// Makes a modeless dialog from template bytes, so nothing here waits for an answer. The id is kept
// in the dialog's state for lookups by template, and page selects the frameless child form used
// inside a property sheet.
HWND MakeDialogFromBytes(HINSTANCE instance, const BYTE* bytes, std::size_t size, HWND parent, DLGPROC proc,
                         LPARAM param, UINT templateId, bool page)
{
    DialogTemplate tmpl;
    if (!dialogs::ReadDialogTemplate(bytes, size, tmpl)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return Make(instance, tmpl, parent, proc, param, templateId, false, page);
}

HWND MakeDialogFromResource(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param, bool page)
{
    DialogTemplate tmpl;
    if (!LoadTemplate(instance, name, tmpl)) return nullptr;
    return Make(instance, tmpl, parent, proc, param, IdOf(name), false, page);
}

bool ReadResourceTemplate(HINSTANCE instance, LPCWSTR name, dialogs::DialogTemplate& out)
{
    return LoadTemplate(instance, name, out);
}

}  // namespace platform::windows

using namespace platform::windows;

extern "C" {

HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam)
{
    return platform::LastErrorCall("CreateDialogParamW", static_cast<HWND>(nullptr), [&] {
        return MakeDialogFromResource(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam, false);
    });
}

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    return platform::LastErrorCall("CreateDialogIndirectParamW", static_cast<HWND>(nullptr), [&]() -> HWND {
        return MakeDialogFromBytes(hInstance, reinterpret_cast<const BYTE*>(lpTemplate), 0x7FFFFFFF, hWndParent,
                                   lpDialogFunc, dwInitParam, 0, false);
    });
}

INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam)
{
    return platform::LastErrorCall("DialogBoxParamW", INT_PTR{-1}, [&]() -> INT_PTR {
        // A parent handle that is no longer a window fails here, before any template is read. A
        // null parent is allowed and gives a dialog without an owner.
        if (hWndParent && !IsWindow(hWndParent)) return -1;
        platform::dialogs::DialogTemplate tmpl;
        if (!LoadTemplate(hInstance, lpTemplateName, tmpl)) return -1;
        return RunModalDialog(hInstance, tmpl, hWndParent, lpDialogFunc, dwInitParam, IdOf(lpTemplateName));
    });
}

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    return platform::LastErrorCall("DialogBoxIndirectParamW", INT_PTR{-1}, [&]() -> INT_PTR {
        if (hWndParent && !IsWindow(hWndParent)) return -1;
        platform::dialogs::DialogTemplate tmpl;
        if (!ReadInMemory(hDialogTemplate, tmpl)) return -1;
        return RunModalDialog(hInstance, tmpl, hWndParent, lpDialogFunc, dwInitParam, 0);
    });
}

// Only marks the dialog as ended and stores the result. The window of a modal dialog is destroyed
// by RunModalDialog once it notices the mark, so a procedure can call this and go on using its
// handle until it returns.
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult)
{
    bool modal = false;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        DialogState* state = StateOf(t, hDlg);
        if (!state) return FALSE;
        state->ended = true;
        state->result = nResult;
        modal = state->modal;
    }
    // A modeless dialog has no loop waiting for the mark, so it is hidden here and its owner still
    // has to destroy it.
    if (!modal) ShowWindow(hDlg, SW_HIDE);
    return TRUE;
}

// Looks through the children of any window, not only of dialogs. If several share an id, the one
// created first is returned.
HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    Table& t = Windows();
    Guard guard(t.lock);
    if (!Find(t, hDlg)) return nullptr;
    for (HWND child : Children(t, hDlg))
        if (t.windows[child]->id == nIDDlgItem) return child;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hWnd)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const Window* w = Find(t, hWnd);
    // Only a child window has a control id; for other windows the answer is 0.
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SetWindowTextW(item, lpString) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax)
{
    // Emptied first, so that a missing control leaves an empty string and not the buffer's old
    // contents.
    if (lpString && cchMax > 0) lpString[0] = 0;
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? static_cast<UINT>(GetWindowTextW(item, lpString, cchMax)) : 0;
}

BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned)
{
    // The same bits read differently by sign: 0xFFFFFFFF is written as -1 when signed and as
    // 4294967295 otherwise.
    const std::string text = bSigned ? std::to_string(static_cast<int>(uValue)) : std::to_string(uValue);
    return SetDlgItemTextW(hDlg, nIDDlgItem, machine::FromUtf8(text).c_str());
}

UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned)
{
    // Set to FALSE up front so that each early return reports failure. A caller needs this flag to
    // tell a real 0 from text that is not a number.
    if (lpTranslated) *lpTranslated = FALSE;
    WCHAR buffer[64] = {};
    if (!GetDlgItem(hDlg, nIDDlgItem)) return 0;
    GetDlgItemTextW(hDlg, nIDDlgItem, buffer, 64);
    std::size_t i = 0;
    while (buffer[i] == u' ' || buffer[i] == u'\t') ++i;
    bool negative = false;
    // A sign is accepted only for signed reads; otherwise it fails the digit test on the next
    // line.
    if (bSigned && (buffer[i] == u'-' || buffer[i] == u'+')) negative = buffer[i++] == u'-';
    if (buffer[i] < u'0' || buffer[i] > u'9') return 0;
    long long value = 0;
    for (; buffer[i] >= u'0' && buffer[i] <= u'9'; ++i) {
        value = value * 10 + (buffer[i] - u'0');
        // Checking after each digit keeps the sum far below the limit of long long, however many
        // digits follow. 4294967295 passes and 4294967296 fails.
        if (value > 0xFFFFFFFFll) return 0;
    }
    while (buffer[i] == u' ' || buffer[i] == u'\t') ++i;
    // Only blanks may follow the digits, so "12 " gives 12 and "12a" fails.
    if (buffer[i] != 0) return 0;
    if (negative) value = -value;
    // The sign is applied before the range test, which lets -2147483648 through but refuses
    // 2147483648. A negative result is returned as its bit pattern: -5 comes back as 0xFFFFFFFB.
    if (bSigned && (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())) return 0;
    if (lpTranslated) *lpTranslated = TRUE;
    return static_cast<UINT>(value);
}

BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
    HWND item = GetDlgItem(hDlg, nIDButton);
    if (!item) return FALSE;
    SendMessageW(item, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
    HWND item = GetDlgItem(hDlg, nIDButton);
    return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    if (!IsWindow(hDlg)) return FALSE;
    // Ids in the range without a control are skipped. If nIDCheckButton lies outside the range,
    // the whole group ends up unchecked.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (HWND item = GetDlgItem(hDlg, id))
            SendMessageW(item, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    std::vector<HWND> children;
    if (!ChildrenOf(hDlg, children)) return nullptr;
    // Reversing the list lets one forward search serve both directions.
    if (bPrevious) std::reverse(children.begin(), children.end());
    auto start = std::find(children.begin(), children.end(), hCtl);
    const std::size_t n = children.size();
    // A null or unknown control starts from the last position, so the first step wraps round to
    // index 0. With no children at all the loop below does not run and the result is null.
    const std::size_t from = start == children.end() ? n - 1 : static_cast<std::size_t>(start - children.begin());
    // The last step comes back to the starting control, so a dialog's only tab stop is returned as
    // its own successor. Of three children, the one after index 2 is (2 + 1) % 3 = 0.
    for (std::size_t step = 1; step <= n; ++step) {
        HWND candidate = children[(from + step) % n];
        if (CanTab(candidate)) return candidate;
    }
    return nullptr;
}

HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    std::vector<HWND> children;
    if (!ChildrenOf(hDlg, children)) return nullptr;
    auto at = std::find(children.begin(), children.end(), hCtl);
    if (at == children.end()) return children.empty() ? nullptr : children.front();
    // The group runs from an item with WS_GROUP up to the next one.
    const auto groupStart = [&](HWND h) { return (GetWindowLongPtrW(h, GWL_STYLE) & WS_GROUP) != 0; };
    // Walks back to the nearest item with WS_GROUP, or to the first child if there is none before
    // it.
    std::size_t begin = static_cast<std::size_t>(at - children.begin());
    while (begin > 0 && !groupStart(children[begin])) --begin;
    std::size_t end = begin + 1;
    while (end < children.size() && !groupStart(children[end])) ++end;
    const std::size_t size = end - begin;
    const std::size_t here = static_cast<std::size_t>(at - children.begin()) - begin;
    // The loop stops short of a full round, so hCtl itself comes back only when no other item of
    // the group is visible and enabled. WS_TABSTOP plays no part here.
    for (std::size_t step = 1; step < size; ++step) {
        // Adding size before subtracting keeps the unsigned value from dropping below zero. In a
        // group of 4, going back from position 0 gives (0 + 4 - 1) % 4 = 3, the last item.
        const std::size_t k = bPrevious ? (here + size - step) % size : (here + step) % size;
        HWND candidate = children[begin + k];
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(candidate, GWL_STYLE));
        if ((style & WS_VISIBLE) && !(style & WS_DISABLED)) return candidate;
    }
    return hCtl;
}

BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const DialogState* state = StateOf(t, hDlg);
    if (!state) return FALSE;
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Uses the base units that Make stored for this dialog, so the results match its controls. At
    // 8 by 16, a left of 40 becomes 80 and a top of 14 becomes 28.
    lpRect->left = MulDiv(lpRect->left, state->baseX, 4);
    lpRect->right = MulDiv(lpRect->right, state->baseX, 4);
    lpRect->top = MulDiv(lpRect->top, state->baseY, 8);
    lpRect->bottom = MulDiv(lpRect->bottom, state->baseY, 8);
    return TRUE;
}

// The same 8 by 16 that Make uses for a template without a font. A dialog with its own font can
// have other units, which MapDialogRect takes into account.
LONG WINAPI GetDialogBaseUnits() { return MAKELONG(8, 16); }

// TRUE means that the message has been dealt with, either as a dialog key or by the dispatch at
// the end, so the caller must not dispatch it again. Messages for windows outside the dialog give
// FALSE and are left to the caller.
BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg)
{
    if (!lpMsg || !IsWindow(hDlg) || (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))) return FALSE;
    if (lpMsg->message == WM_KEYDOWN) {
        // The focused control is asked which keys it wants for itself, with the message passed
        // along so that it can decide by key. A key that it claims leaves the switch and is
        // dispatched to it as usual.
        const UINT code = lpMsg->hwnd == hDlg ? 0u : static_cast<UINT>(SendMessageW(lpMsg->hwnd, WM_GETDLGCODE,
                                                                                  lpMsg->wParam,
                                                                                  reinterpret_cast<LPARAM>(lpMsg)));
        const bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
        switch (lpMsg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) break;
            // A negative key state means that Shift is held down, which turns the search
            // backwards.
            if (HWND next = GetNextDlgTabItem(hDlg, GetFocus(), GetKeyState(VK_SHIFT) < 0)) SetFocus(next);
            return TRUE;
        case VK_RETURN:
            if (wantsAll) break;
            {
                // The low word of the answer is the default button's id. Return sends that
                // button's command to the dialog without the button being clicked itself.
                const int id = LOWORD(SendMessageW(hDlg, DM_GETDEFID, 0, 0));
                SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, id)));
            }
            return TRUE;
        case VK_ESCAPE:
            if (wantsAll) break;
            // The command is sent even if the dialog has no Cancel button; lParam is then null.
            SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDCANCEL)));
            return TRUE;
        default: break;
        }
    }
    DispatchMessageW(lpMsg);
    return TRUE;
}

}  // extern "C"

namespace machine::ui {

HWND Find(UINT templateId)
{
    if (templateId == 0) return nullptr;
    Table& t = Windows();
    Guard guard(t.lock);
    // The search runs from the end of the table, so of several dialogs made from one template the
    // last entry is returned. Dialogs already being destroyed are passed over.
    for (auto it = t.windows.rbegin(); it != t.windows.rend(); ++it)
        if (it->second->dialog && it->second->dialog->templateId == templateId && !it->second->destroying)
            return it->first;
    return nullptr;
}

bool Ended(HWND dialog)
{
    Table& t = Windows();
    Guard guard(t.lock);
    DialogState* state = StateOf(t, dialog);
    // A window that is gone, or that is not a dialog, counts as ended too, so a caller waiting on
    // this does not wait for a handle that can no longer answer.
    return state == nullptr || state->ended;
}

}  // namespace machine::ui
