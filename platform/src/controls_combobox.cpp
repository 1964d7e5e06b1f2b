// The ComboBox class: a list with a selection field, which is a child Edit
// for CBS_DROPDOWN and CBS_SIMPLE and the selected item for
// CBS_DROPDOWNLIST.
#include <algorithm>

#include "controls.h"
#include "controls_common.h"
#include "controls_itemlist.h"

namespace platform::controls {
namespace {

struct ComboState {
    ItemList items;
    int current = -1;
    HWND edit = nullptr;
    bool dropped = false;
    bool quietEdit = false;  // the combo itself is writing the edit's text
    bool focused = false;
    UINT fieldHeight = kRowHeight + 3;  // the selection field (index -1)
    UINT itemHeight = kRowHeight;       // the rows of the list
    int minVisible = 30;
};

UINT KindOf(HWND window) { return StyleOf(window) & 3u; }
bool IsOwnerDraw(HWND window) { return (StyleOf(window) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

std::u16string ItemText(const ComboState& s, int index)
{
    return s.items.Valid(index) && s.items.HasStrings() ? s.items.At(index).text : std::u16string();
}

// Shows the item in the edit without the edit's changes reaching the
// parent; the text is selected while the combo has the focus.
void ShowInEdit(ComboState& s, int index)
{
    if (!s.edit) return;
    const std::u16string text = ItemText(s, index);
    s.quietEdit = true;
    SendMessageW(s.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    s.quietEdit = false;
    if (s.focused) SendMessageW(s.edit, EM_SETSEL, 0, -1);
}

LRESULT SetCurSel(ComboState& s, int index)
{
    s.current = s.items.Valid(index) ? index : -1;
    ShowInEdit(s, s.current);
    return s.current == -1 ? CB_ERR : s.current;
}

void Drop(ComboState& s, HWND window)
{
    if (s.dropped || KindOf(window) == CBS_SIMPLE) return;
    s.dropped = true;
    NotifyCommand(window, CBN_DROPDOWN);
}

// Closing the list ends the selection: accepted (CBN_SELENDOK) or not.
void RollUp(ComboState& s, HWND window, bool accepted)
{
    NotifyCommand(window, accepted ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!s.dropped) return;
    s.dropped = false;
    NotifyCommand(window, CBN_CLOSEUP);
}

// The user picks row index from the list: the list drops, the selection
// moves (CBN_SELCHANGE, while the edit still shows the old text), the edit
// shows the item, and the list closes with the selection accepted.
void UserSelect(ComboState& s, HWND window, int index)
{
    Drop(s, window);
    s.current = index;
    NotifyCommand(window, CBN_SELCHANGE);
    ShowInEdit(s, s.current);
    RollUp(s, window, true);
}

// The keys of the list: F4 opens or closes it; while it is open the arrows
// move through its items (the edit shows each, without telling the
// parent), Enter closes it with the item chosen and Escape without a
// choice. False for any other key, and for these on a simple combo.
bool ListKey(ComboState& s, HWND window, WPARAM key)
{
    constexpr WPARAM kF4 = 0x73;
    if (KindOf(window) == CBS_SIMPLE) return false;
    if (key == kF4) {
        if (s.dropped)
            RollUp(s, window, false);
        else
            Drop(s, window);
        return true;
    }
    if (!s.dropped) return false;
    switch (key) {
    case VK_DOWN:
    case VK_UP: {
        const int next = s.current + (key == VK_DOWN ? 1 : -1);
        if (s.items.Valid(next)) {
            s.current = next;
            NotifyCommand(window, CBN_SELCHANGE);
            ShowInEdit(s, s.current);
        }
        return true;
    }
    case VK_RETURN: RollUp(s, window, true); return true;
    case VK_ESCAPE: RollUp(s, window, false); return true;
    default: return false;
    }
}

// What the child edit tells its parent, passed on as the combo's own
// notification.
LRESULT FromEdit(ComboState& s, HWND window, WPARAM wParam)
{
    switch (HIWORD(wParam)) {
    case EN_UPDATE:
        if (!s.quietEdit) NotifyCommand(window, CBN_EDITUPDATE);
        break;
    case EN_CHANGE:
        if (!s.quietEdit) NotifyCommand(window, CBN_EDITCHANGE);
        break;
    case EN_SETFOCUS:
        s.focused = true;
        SendMessageW(s.edit, EM_SETSEL, 0, -1);
        NotifyCommand(window, CBN_SETFOCUS);
        break;
    case EN_KILLFOCUS:
        s.focused = false;
        if (s.dropped) RollUp(s, window, false);
        NotifyCommand(window, CBN_KILLFOCUS);
        break;
    default: break;
    }
    return 0;
}

// A drop-down combo is as tall as its field with the frame (the height its
// creator gives is the list's when it drops); the edit fills the field left
// of the arrow.
void FitToField(const ComboState& s, HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    const bool simple = KindOf(window) == CBS_SIMPLE;
    const int height = simple ? static_cast<int>(client.bottom) : static_cast<int>(s.fieldHeight) + 2;
    if (!simple)
        SetWindowPos(window, nullptr, 0, 0, client.right, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (s.edit) {
        const int width = std::max(1, static_cast<int>(client.right) - 1 - (simple ? 1 : GetSystemMetrics(SM_CXVSCROLL)));
        const int fieldBottom = std::min(height, static_cast<int>(s.fieldHeight) + 2);
        SetWindowPos(s.edit, nullptr, 1, 1, width, std::max(1, fieldBottom - 2), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Create(ComboState& s, HWND window, const CREATESTRUCTW& create)
{
    const DWORD style = StyleOf(window);
    s.items.Configure(!IsOwnerDraw(window) || (style & CBS_HASSTRINGS), (style & CBS_SORT) != 0);
    if (KindOf(window) != CBS_DROPDOWNLIST) {
        const DWORD editStyle = WS_CHILD | WS_VISIBLE | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0u);
        s.edit = CreateWindowExW(0, WC_EDITW, create.lpszName, editStyle, 0, 0, create.cx, create.cy, window,
                                 reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(COMBOBOX_EDIT_ID)),
                                 create.hInstance, nullptr);
    }
    if (style & CBS_OWNERDRAWFIXED) {
        s.fieldHeight = MeasureItem(window, ODT_COMBOBOX, static_cast<UINT>(-1), s.fieldHeight, 0);
        s.itemHeight = MeasureItem(window, ODT_COMBOBOX, 0, s.itemHeight, 0);
    }
    FitToField(s, window);
}

LRESULT FillComboBoxInfo(const ComboState& s, HWND window, COMBOBOXINFO* info)
{
    if (info == nullptr) return FALSE;
    RECT client{};
    GetClientRect(window, &client);
    const bool simple = KindOf(window) == CBS_SIMPLE;
    const LONG button = simple ? 0 : GetSystemMetrics(SM_CXVSCROLL);
    const LONG fieldBottom = std::min<LONG>(client.bottom, static_cast<LONG>(s.fieldHeight));
    info->rcItem = RECT{client.left, client.top, std::max(client.left, client.right - button), fieldBottom};
    info->rcButton = simple ? RECT{} : RECT{client.right - button, client.top, client.right, fieldBottom};
    info->stateButton = simple ? STATE_SYSTEM_INVISIBLE : (s.dropped ? STATE_SYSTEM_PRESSED : 0u);
    info->hwndCombo = window;
    info->hwndItem = s.edit != nullptr ? s.edit : window;
    info->hwndList = nullptr;
    return TRUE;
}

LRESULT Handle(ComboState& s, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto index = static_cast<int>(wParam);
    switch (message) {
    case WM_CREATE:
        Create(s, window, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
        return DefWindowProcW(window, message, wParam, lParam);
    case CB_ADDSTRING: {
        const int at = s.items.Add(lParam);
        if (s.current >= at) ++s.current;
        return at;
    }
    case CB_INSERTSTRING: {
        const int at = s.items.Insert(index, lParam);
        if (at < 0) return CB_ERR;
        if (s.current >= at) ++s.current;
        return at;
    }
    case CB_DELETESTRING:
        if (!s.items.Remove(index)) return CB_ERR;
        if (s.current == index) s.current = -1;
        else if (s.current > index) --s.current;
        return s.items.Count();
    case CB_RESETCONTENT:
        s.items.Clear();
        s.current = -1;
        // The edit is emptied as an ordinary text change: its notifications
        // reach the parent.
        if (s.edit && s.items.HasStrings()) SendMessageW(s.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
        return TRUE;
    case CB_GETCOUNT: return s.items.Count();
    case CB_GETCURSEL: return s.current;
    case CB_SETCURSEL: return SetCurSel(s, index);
    case CB_GETLBTEXT: return s.items.CopyText(index, reinterpret_cast<void*>(lParam));
    case CB_GETLBTEXTLEN: return s.items.TextLength(index);
    case CB_GETITEMDATA: return s.items.DataOf(index);
    case CB_SETITEMDATA: return s.items.SetData(index, lParam);
    case CB_FINDSTRING: return s.items.Find(index, lParam, false);
    case CB_FINDSTRINGEXACT: return s.items.Find(index, lParam, true);
    case CB_SELECTSTRING: {
        const int found = s.items.Find(index, lParam, false);
        return found < 0 ? CB_ERR : SetCurSel(s, found);
    }
    case CB_LIMITTEXT:
        if (s.edit) SendMessageW(s.edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_SETEDITSEL:
        if (!s.edit) return CB_ERR;
        SendMessageW(s.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
                     static_cast<LPARAM>(static_cast<SHORT>(HIWORD(lParam))));
        return TRUE;
    case CB_GETEDITSEL:
        if (!s.edit) return CB_ERR;
        return SendMessageW(s.edit, EM_GETSEL, wParam, lParam);
    case CB_SETITEMHEIGHT:
        if (lParam <= 0 || lParam > 255 || index < -1) return CB_ERR;
        (index == -1 ? s.fieldHeight : s.itemHeight) = static_cast<UINT>(lParam);
        if (index == -1) FitToField(s, window);
        return 0;
    case CB_GETITEMHEIGHT: return static_cast<LRESULT>(index == -1 ? s.fieldHeight : s.itemHeight);
    case CB_SETMINVISIBLE:
        if (index < 1) return FALSE;
        s.minVisible = index;
        return TRUE;
    case CB_GETMINVISIBLE: return s.minVisible;
    case CB_SHOWDROPDOWN:
        if (wParam) Drop(s, window);
        else if (s.dropped) RollUp(s, window, false);
        return TRUE;
    case CB_GETDROPPEDSTATE: return s.dropped ? TRUE : FALSE;
    case CB_GETCOMBOBOXINFO: return FillComboBoxInfo(s, window, reinterpret_cast<COMBOBOXINFO*>(lParam));
    case WM_SETTEXT:
        if (s.edit) return SendMessageW(s.edit, WM_SETTEXT, wParam, lParam);
        if (const int found = s.items.Find(-1, lParam, true); found >= 0) {
            s.current = found;
            return TRUE;
        }
        return CB_ERR;
    case WM_GETTEXT:
        if (s.edit) return SendMessageW(s.edit, WM_GETTEXT, wParam, lParam);
        return CopyOut(ItemText(s, s.current), reinterpret_cast<LPWSTR>(lParam), wParam);
    case WM_GETTEXTLENGTH:
        if (s.edit) return SendMessageW(s.edit, WM_GETTEXTLENGTH, 0, 0);
        return static_cast<LRESULT>(ItemText(s, s.current).size());
    case WM_COMMAND:
        if (s.edit && reinterpret_cast<HWND>(lParam) == s.edit) return FromEdit(s, window, wParam);
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // With an edit field the keys are the field's, which holds the focus.
        if (s.edit) return SendMessageW(s.edit, message, wParam, lParam);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_CHAR:
    case WM_KEYDOWN:
        if (message == WM_KEYDOWN && ListKey(s, window, wParam)) return 0;
        if (s.edit) return SendMessageW(s.edit, message, wParam, lParam);
        if (message == WM_KEYDOWN && wParam == VK_DOWN && s.current + 1 < s.items.Count()) {
            s.current += 1;
            NotifyCommand(window, CBN_SELCHANGE);
        }
        if (message == WM_KEYDOWN && wParam == VK_UP && s.current > 0) {
            s.current -= 1;
            NotifyCommand(window, CBN_SELCHANGE);
        }
        return 0;
    case WM_SETFOCUS:
        if (s.edit) {
            SetFocus(s.edit);
            return 0;
        }
        s.focused = true;
        NotifyCommand(window, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (s.edit) return 0;  // the edit has it and reports its loss
        s.focused = false;
        if (s.dropped) RollUp(s, window, false);
        NotifyCommand(window, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(window);
        if (s.dropped) RollUp(s, window, false);
        else Drop(s, window);
        return 0;
    case WM_PAINT:
        if (IsOwnerDraw(window)) {
            // The selection field shows the current item, drawn by the owner.
            RECT client{};
            GetClientRect(window, &client);
            PAINTSTRUCT paint{};
            if (HDC dc = BeginPaint(window, &paint)) {
                // The combo draws its frame and arrow; the owner draws the
                // current item inside.
                EraseBackground(window, dc, WM_CTLCOLOREDIT);
                const RECT item = DrawComboField(dc, client, static_cast<int>(s.fieldHeight));
                DrawOwnerItems(window, dc, ODT_COMBOBOX,
                               {{s.current, ODS_COMBOBOXEDIT | (s.focused ? ODS_SELECTED | ODS_FOCUS : 0u), item,
                                 s.items.Valid(s.current) ? s.items.At(s.current).data : 0}});
                if (IsWindow(window)) EndPaint(window, &paint);
            }
            return 0;
        }
        PaintBackground(window, WM_CTLCOLOREDIT);
        return 0;
    case WM_GETDLGCODE:
        // An open list takes Enter and Escape itself.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (s.dropped ? DLGC_WANTALLKEYS : 0u);
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProcedure<ComboState, Handle>(window, message, wParam, lParam);
}

bool ComboChoose(HWND window, int index)
{
    auto s = TableOf<ComboState>().Get(window);
    if (!s || !s->items.Valid(index)) return false;
    SetFocus(window);
    UserSelect(*s, window, index);
    return true;
}

}  // namespace platform::controls
