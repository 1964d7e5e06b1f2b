// The standard tree-view page: the items listed by level, and the editing
// controls under the tree for the item the user selects. A change the user
// makes is stored in the caller's item at once (OPTIF_CHANGEONCE marks it),
// marks the page changed, and goes to the caller's callback; an answer of
// CPSUICB_ACTION_OPTIF_CHANGED or _REINIT_ITEMS shows the items again as
// they are now (texts, hidden items, the editor of the selected one).
#include "compstui_treepage.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "dialog_template.h"
#include "machine/machine.h"
#include "machine/ui.h"
#include "win/propsheet.h"

namespace platform::compstui {
namespace {

// ----- What an item shows ------------------------------------------------------

enum class Editor { None, List, Number, Text, Button };

Editor EditorOf(const OPTITEM& item)
{
    const OPTTYPE* type = item.pOptType;
    if (!type) return Editor::None;
    switch (type->Type) {
    case TVOT_2STATES:
    case TVOT_3STATES:
    case TVOT_LISTBOX:
    case TVOT_COMBOBOX: return Editor::List;
    case TVOT_UDARROW:
    case TVOT_TRACKBAR:
    case TVOT_SCROLLBAR: return Editor::Number;
    case TVOT_EDITBOX: return Editor::Text;
    case TVOT_PUSHBUTTON: return type->Count > 0 ? Editor::Button : Editor::None;
    default: return Editor::None;
    }
}

// The range of a number item: its second option's icon id and lParam (the
// first holds its unit text); 0 to 32767 when it has no second option.
void RangeOf(const OPTTYPE& type, LONG& lowest, LONG& highest)
{
    lowest = 0;
    highest = 0x7FFF;
    if (type.Count < 2) return;
    lowest = static_cast<LONG>(static_cast<LONG_PTR>(type.pOptParam[1].IconID));
    highest = static_cast<LONG>(type.pOptParam[1].lParam);
    if (lowest > highest) std::swap(lowest, highest);
}

// The characters an edit box item's buffer holds with its ending NUL: the
// second option's icon id. Without it the buffer's size is unknown and the
// text is shown read-only, never written.
std::size_t TextCapacity(const OPTTYPE& type)
{
    return type.Count >= 2 ? static_cast<std::size_t>(type.pOptParam[1].IconID) : 0;
}

std::u16string NumberText(LONG value) { return machine::FromUtf8(std::to_string(value)); }

std::u16string SelectionText(const OPTITEM& item)
{
    const OPTTYPE* type = item.pOptType;
    if (!type) return {};
    switch (EditorOf(item)) {
    case Editor::List:
        if (item.Sel >= 0 && item.Sel < type->Count && type->pOptParam[item.Sel].pData)
            return type->pOptParam[item.Sel].pData;
        return {};
    case Editor::Number: return NumberText(item.Sel);
    case Editor::Text: return item.pSel ? std::u16string(item.pSel) : std::u16string();
    default: return {};
    }
}

std::u16string ItemLine(const OPTITEM& item)
{
    std::u16string text = item.pName ? item.pName : u"";
    const std::u16string selection = SelectionText(item);
    if (!selection.empty()) text += u": " + selection;
    return text;
}

void SetTextIfOther(HWND window, const std::u16string& text)
{
    if (machine::ui::Text(window) != text) SetWindowTextW(window, text.c_str());
}

// ----- The tree -------------------------------------------------------------------

HTREEITEM Insert(HWND tree, HTREEITEM parent, const std::u16string& text, LPARAM param)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>(text.c_str());
    insert.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Lists the items: each under the last shown item one level up (the items'
// title, when there is one, above them all).
void FillTree(TreePage& page)
{
    HWND tree = GetDlgItem(page.window, CPSUI_TREEVIEW_ID);
    std::vector<HTREEITEM> levels;
    HTREEITEM top = TVI_ROOT;
    if (!page.itemsTitle.empty()) top = Insert(tree, TVI_ROOT, page.itemsTitle, -1);
    page.shown.assign(page.sheet.cOptItem, nullptr);
    for (WORD i = 0; i < page.sheet.cOptItem; ++i) {
        const OPTITEM& item = page.sheet.pOptItem[i];
        if (item.Flags & OPTIF_HIDE) continue;
        const std::size_t level = item.Level;
        HTREEITEM parent = level == 0 || levels.empty() ? top : levels[std::min(level, levels.size()) - 1];
        HTREEITEM shown = Insert(tree, parent, ItemLine(item), i);
        levels.resize(level + 1);
        levels[level] = shown;
        page.shown[i] = shown;
    }
    // Every branch opens but those whose item asks to start closed
    // (OPTIF_COLLAPSE).
    if (top != TVI_ROOT) SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(top));
    for (WORD i = 0; i < page.sheet.cOptItem; ++i)
        if (page.shown[i] && !(page.sheet.pOptItem[i].Flags & OPTIF_COLLAPSE))
            SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(page.shown[i]));
}

// ----- The editing controls ---------------------------------------------------------

void ShowControl(HWND page, int id, bool visible, bool enabled)
{
    HWND control = GetDlgItem(page, id);
    ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
    EnableWindow(control, visible && enabled ? TRUE : FALSE);
}

void FillList(HWND combo, const OPTITEM& item)
{
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const OPTTYPE& type = *item.pOptType;
    for (WORD k = 0; k < type.Count; ++k) {
        const OPTPARAM& option = type.pOptParam[k];
        if (option.Flags & OPTPF_HIDE) continue;
        const LRESULT row =
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(option.pData ? option.pData : u""));
        if (row < 0) continue;
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(row), k);
        if (k == item.Sel) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    }
}

// Shows the controls that edit the current item, filled with its values.
void ShowEditor(TreePage& page)
{
    const bool wasQuiet = std::exchange(page.quiet, true);
    HWND w = page.window;
    OPTITEM* item = page.current >= 0 ? &page.sheet.pOptItem[page.current] : nullptr;
    const Editor editor = item ? EditorOf(*item) : Editor::None;
    const bool enabled = item && (item->Flags & OPTIF_DISABLED) == 0;
    ShowControl(w, CPSUI_TV_COMBOBOX_ID, editor == Editor::List, enabled);
    ShowControl(w, CPSUI_TV_EDIT_ID, editor == Editor::Number || editor == Editor::Text, enabled);
    ShowControl(w, CPSUI_TV_UPDOWN_ID, editor == Editor::Number, enabled);
    ShowControl(w, CPSUI_TV_PUSHBUTTON_ID, editor == Editor::Button, enabled);
    HWND edit = GetDlgItem(w, CPSUI_TV_EDIT_ID);
    switch (editor) {
    case Editor::List: FillList(GetDlgItem(w, CPSUI_TV_COMBOBOX_ID), *item); break;
    case Editor::Number: {
        LONG lowest = 0, highest = 0;
        RangeOf(*item->pOptType, lowest, highest);
        HWND arrows = GetDlgItem(w, CPSUI_TV_UPDOWN_ID);
        SendMessageW(arrows, UDM_SETRANGE32, static_cast<WPARAM>(lowest), highest);
        SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
        SendMessageW(edit, EM_LIMITTEXT, 0, 0);
        // The arrows rewrite their buddy's text, which puts the caret back at
        // the start: while the user types a number the box already shows,
        // neither is touched, so the next digit goes after the last one.
        if (SendMessageW(arrows, UDM_GETPOS32, 0, 0) != item->Sel) SendMessageW(arrows, UDM_SETPOS32, 0, item->Sel);
        SetTextIfOther(edit, NumberText(item->Sel));
        break;
    }
    case Editor::Text: {
        const std::size_t capacity = TextCapacity(*item->pOptType);
        SendMessageW(edit, EM_SETREADONLY, capacity == 0, 0);
        SendMessageW(edit, EM_LIMITTEXT, capacity > 0 ? capacity - 1 : 0, 0);
        page.oldText = item->pSel ? item->pSel : u"";
        SetTextIfOther(edit, page.oldText);
        break;
    }
    case Editor::Button:
        SetWindowTextW(GetDlgItem(w, CPSUI_TV_PUSHBUTTON_ID), item->pName ? item->pName : u"");
        break;
    case Editor::None: break;
    }

    // The extended check box or push button beside the value.
    const bool extended = item && item->pExtChkBox && (item->Flags & OPTIF_EXT_HIDE) == 0;
    const bool extPush = extended && (item->Flags & OPTIF_EXT_IS_EXTPUSH) != 0;
    const bool extEnabled = enabled && item && (item->Flags & OPTIF_EXT_DISABLED) == 0;
    ShowControl(w, CPSUI_TV_EXTCHKBOX_ID, extended && !extPush, extEnabled);
    ShowControl(w, CPSUI_TV_EXTPUSH_ID, extPush, extEnabled);
    if (extended && !extPush) {
        HWND box = GetDlgItem(w, CPSUI_TV_EXTCHKBOX_ID);
        SetWindowTextW(box, item->pExtChkBox->pTitle ? item->pExtChkBox->pTitle : u"");
        SendMessageW(box, BM_SETCHECK, (item->Flags & OPTIF_ECB_CHECKED) ? BST_CHECKED : BST_UNCHECKED, 0);
    } else if (extPush) {
        SetWindowTextW(GetDlgItem(w, CPSUI_TV_EXTPUSH_ID), item->pExtPush->pTitle ? item->pExtPush->pTitle : u"");
    }
    page.quiet = wasQuiet;
}

// Shows the items again as they are now, the current one still selected
// unless it is hidden now.
void Redraw(TreePage& page)
{
    const bool wasQuiet = std::exchange(page.quiet, true);
    HWND tree = GetDlgItem(page.window, CPSUI_TREEVIEW_ID);
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    FillTree(page);
    if (page.current >= 0 && page.shown[static_cast<std::size_t>(page.current)])
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET,
                     reinterpret_cast<LPARAM>(page.shown[static_cast<std::size_t>(page.current)]));
    else
        page.current = -1;
    ShowEditor(page);
    page.quiet = wasQuiet;
}

// ----- The caller's callback ---------------------------------------------------------

// Calls `function` (the page's callback when null); CPSUICB_ACTION_NONE
// without one. The old selection is the item's own unless given.
LONG Callback(TreePage& page, WORD reason, OPTITEM* current, _CPSUICALLBACK function = nullptr,
              const LONG* oldSel = nullptr, LPWSTR oldText = nullptr)
{
    if (!function) function = page.sheet.pfnCallBack;
    if (!function) return CPSUICB_ACTION_NONE;
    CPSUICBPARAM param{};
    param.cbSize = sizeof param;
    param.Reason = reason;
    param.hDlg = page.window;
    param.pOptItem = page.sheet.pOptItem;
    param.cOptItem = page.sheet.cOptItem;
    param.pCurItem = current ? current : page.sheet.pOptItem;
    if (oldText) param.pOldSel = oldText;
    else if (oldSel) param.OldSel = *oldSel;
    else if (param.pCurItem) param.pOldSel = param.pCurItem->pSel;
    param.UserData = page.sheet.UserData;
    param.Result = CPSUI_OK;
    return function(&param);
}

// Carries out a callback's answer; false when it asked for nothing.
bool Answer(TreePage& page, LONG action)
{
    if (action != CPSUICB_ACTION_OPTIF_CHANGED && action != CPSUICB_ACTION_REINIT_ITEMS) return false;
    for (WORD i = 0; i < page.sheet.cOptItem; ++i) page.sheet.pOptItem[i].Flags &= ~OPTIF_CHANGED;
    Redraw(page);
    return true;
}

// After the user changed the item: marked, the sheet told, the caller asked
// (when the item wants its callback), and the items shown as they are now.
void UserChanged(TreePage& page, OPTITEM& item, WORD reason, const LONG* oldSel, LPWSTR oldText)
{
    item.Flags |= OPTIF_CHANGEONCE;
    PropSheet_Changed(GetParent(page.window), page.window);
    const LONG action =
        (item.Flags & OPTIF_CALLBACK) ? Callback(page, reason, &item, nullptr, oldSel, oldText) : CPSUICB_ACTION_NONE;
    if (!Answer(page, action)) Redraw(page);
}

void OnListChoice(TreePage& page, OPTITEM& item)
{
    HWND combo = GetDlgItem(page.window, CPSUI_TV_COMBOBOX_ID);
    const LRESULT row = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (row < 0) return;
    const auto chosen = static_cast<LONG>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(row), 0));
    if (chosen == item.Sel || chosen < 0 || chosen >= item.pOptType->Count) return;
    if (item.pOptType->pOptParam[chosen].Flags & OPTPF_DISABLED) {
        ShowEditor(page);  // a disabled option cannot be chosen: the list shows the selection again
        return;
    }
    const LONG old = std::exchange(item.Sel, chosen);
    UserChanged(page, item, CPSUICB_REASON_SEL_CHANGED, &old, nullptr);
}

void OnEdit(TreePage& page, OPTITEM& item)
{
    const std::u16string text = machine::ui::Text(GetDlgItem(page.window, CPSUI_TV_EDIT_ID));
    if (EditorOf(item) == Editor::Number) {
        // Only a whole number within the range is taken; anything else
        // waits for the user to finish typing.
        const std::string narrow = machine::ToUtf8(text);
        if (narrow.empty()) return;
        char* end = nullptr;
        errno = 0;
        // Lenient: a typed number; blanks before it and a '+' are taken as
        // strtol takes them, nothing may follow it.
        const long value = std::strtol(narrow.c_str(), &end, 10);
        LONG lowest = 0, highest = 0;
        RangeOf(*item.pOptType, lowest, highest);
        if (errno != 0 || *end != '\0' || value < lowest || value > highest || value == item.Sel) return;
        const LONG old = std::exchange(item.Sel, static_cast<LONG>(value));
        UserChanged(page, item, CPSUICB_REASON_SEL_CHANGED, &old, nullptr);
        return;
    }
    const std::size_t capacity = TextCapacity(*item.pOptType);
    if (capacity == 0 || !item.pSel || text == page.oldText) return;
    const std::size_t kept = std::min(text.size(), capacity - 1);
    std::copy_n(text.begin(), kept, item.pSel);
    item.pSel[kept] = u'\0';
    std::u16string old = std::exchange(page.oldText, std::u16string(item.pSel));
    UserChanged(page, item, CPSUICB_REASON_SEL_CHANGED, nullptr, old.data());
}

// A push button item calls the function its option names (the page's
// callback when it names none); the button kinds that open a dialog of
// their own are not offered here.
void OnPushButton(TreePage& page, OPTITEM& item)
{
    const OPTPARAM& option = item.pOptType->pOptParam[0];
    if (option.Style != PUSHBUTTON_TYPE_CALLBACK) return;
    const auto function =
        option.pData ? reinterpret_cast<_CPSUICALLBACK>(reinterpret_cast<std::uintptr_t>(option.pData)) : nullptr;
    Answer(page, Callback(page, CPSUICB_REASON_PUSHBUTTON, &item, function));
}

void OnExtCheckBox(TreePage& page, OPTITEM& item)
{
    const bool checked = SendMessageW(GetDlgItem(page.window, CPSUI_TV_EXTCHKBOX_ID), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (checked == ((item.Flags & OPTIF_ECB_CHECKED) != 0)) return;
    if (checked) item.Flags |= OPTIF_ECB_CHECKED;
    else item.Flags &= ~OPTIF_ECB_CHECKED;
    UserChanged(page, item, CPSUICB_REASON_ECB_CHANGED, nullptr, nullptr);
}

// An extended push button calls its own function, or the page's callback
// when it has none; one that runs a dialog procedure is not offered here.
void OnExtPush(TreePage& page, OPTITEM& item)
{
    const EXTPUSH& push = *item.pExtPush;
    if (push.Flags & EPF_PUSH_TYPE_DLGPROC) return;
    const auto function = push.pfnCallBack ? machine::ProcAs<_CPSUICALLBACK>(push.pfnCallBack) : nullptr;
    Answer(page, Callback(page, CPSUICB_REASON_EXTPUSH, &item, function));
}

void OnCommand(TreePage& page, int id, UINT code)
{
    if (page.quiet || page.current < 0) return;
    OPTITEM& item = page.sheet.pOptItem[page.current];
    if (item.Flags & OPTIF_DISABLED) return;
    const Editor editor = EditorOf(item);
    if (id == CPSUI_TV_COMBOBOX_ID && code == CBN_SELCHANGE && editor == Editor::List) OnListChoice(page, item);
    else if (id == CPSUI_TV_EDIT_ID && code == EN_CHANGE && (editor == Editor::Number || editor == Editor::Text))
        OnEdit(page, item);
    else if (id == CPSUI_TV_PUSHBUTTON_ID && code == BN_CLICKED && editor == Editor::Button) OnPushButton(page, item);
    else if (id == CPSUI_TV_EXTCHKBOX_ID && code == BN_CLICKED && item.pExtChkBox &&
             (item.Flags & (OPTIF_EXT_IS_EXTPUSH | OPTIF_EXT_DISABLED | OPTIF_EXT_HIDE)) == 0)
        OnExtCheckBox(page, item);
    else if (id == CPSUI_TV_EXTPUSH_ID && code == BN_CLICKED && item.pExtPush &&
             (item.Flags & OPTIF_EXT_IS_EXTPUSH) != 0 && (item.Flags & (OPTIF_EXT_DISABLED | OPTIF_EXT_HIDE)) == 0)
        OnExtPush(page, item);
}

INT_PTR CALLBACK TreePageProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, psp->lParam);
        auto& page = *reinterpret_cast<TreePage*>(psp->lParam);
        page.window = dialog;
        page.current = -1;
        page.quiet = true;
        FillTree(page);
        ShowEditor(page);
        page.quiet = false;
        return TRUE;
    }
    auto* page = reinterpret_cast<TreePage*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!page) return FALSE;
    if (msg == WM_COMMAND) {
        OnCommand(*page, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    if (msg != WM_NOTIFY) return FALSE;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    LRESULT answer = 0;
    switch (header->code) {
    case PSN_SETACTIVE: Answer(*page, Callback(*page, CPSUICB_REASON_SETACTIVE, nullptr)); break;
    case PSN_KILLACTIVE: Answer(*page, Callback(*page, CPSUICB_REASON_KILLACTIVE, nullptr)); break;
    case PSN_APPLY: {
        const LONG action = Callback(*page, CPSUICB_REASON_APPLYNOW, nullptr);
        if (action == CPSUICB_ACTION_NO_APPLY_EXIT) answer = PSNRET_INVALID_NOCHANGEPAGE;
        else Answer(*page, action);
        break;
    }
    case static_cast<UINT>(TVN_SELCHANGEDW): {
        if (page->quiet) break;
        const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        const LPARAM index = change->itemNew.lParam;
        const bool isItem = change->itemNew.hItem != nullptr && index >= 0 && index < page->sheet.cOptItem;
        page->current = isItem ? static_cast<int>(index) : -1;
        ShowEditor(*page);
        if (isItem)
            Answer(*page, Callback(*page, CPSUICB_REASON_OPTITEM_SETFOCUS, page->sheet.pOptItem + index));
        break;
    }
    default: return FALSE;
    }
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, answer);
    return TRUE;
}

// The page's template: the tree above, the editing controls below it (all
// hidden until an item needs them).
std::vector<BYTE> TreePageTemplate(const std::u16string& title)
{
    using platform::dialogs::NameOrOrdinal;
    using platform::dialogs::PredefinedItem;
    platform::dialogs::DialogTemplate t = platform::dialogs::ShellFontDialog(WS_CHILD | DS_CONTROL, 252, 218, title);
    platform::dialogs::ItemTemplate tree =
        PredefinedItem(0, CPSUI_TREEVIEW_ID, u"", 7, 7, 238, 166,
                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                           TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    tree.windowClass = NameOrOrdinal{WC_TREEVIEWW, 0, false};
    t.items.push_back(std::move(tree));
    constexpr WORD kButton = 0x80, kEdit = 0x81, kComboBox = 0x85;
    t.items.push_back(PredefinedItem(kComboBox, CPSUI_TV_COMBOBOX_ID, u"", 7, 179, 140, 80,
                                     WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST));
    t.items.push_back(PredefinedItem(kEdit, CPSUI_TV_EDIT_ID, u"", 7, 179, 140, 14,
                                     WS_CHILD | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL));
    platform::dialogs::ItemTemplate arrows =
        PredefinedItem(0, CPSUI_TV_UPDOWN_ID, u"", 147, 179, 10, 14,
                       WS_CHILD | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS);
    arrows.windowClass = NameOrOrdinal{UPDOWN_CLASSW, 0, false};
    t.items.push_back(std::move(arrows));
    t.items.push_back(PredefinedItem(kButton, CPSUI_TV_PUSHBUTTON_ID, u"", 7, 179, 140, 14,
                                     WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON));
    t.items.push_back(PredefinedItem(kButton, CPSUI_TV_EXTCHKBOX_ID, u"", 7, 197, 238, 14,
                                     WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX));
    t.items.push_back(PredefinedItem(kButton, CPSUI_TV_EXTPUSH_ID, u"", 7, 197, 140, 14,
                                     WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON));
    return platform::dialogs::WriteDialogTemplate(t);
}

}  // namespace

std::u16string TreeItemText(const OPTITEM& item) { return ItemLine(item); }

TreePage* TreePageOf(HWND window)
{
    if (window == nullptr || !IsWindow(window) ||
        GetWindowLongPtrW(window, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&TreePageProc))
        return nullptr;
    return reinterpret_cast<TreePage*>(GetWindowLongPtrW(window, DWLP_USER));
}

LONG CheckTreePage(const COMPROPSHEETUI& cps)
{
    if (cps.cbSize != sizeof(COMPROPSHEETUI)) return ERR_CPSUI_INVALID_PDATA;
    if (!cps.hInstCaller) return ERR_CPSUI_NULL_HINST;
    if (cps.cDlgPage != 1 || !cps.pDlgPage) return ERR_CPSUI_INVALID_PDLGPAGE;
    if (cps.pDlgPage->cbSize != sizeof(DLGPAGE)) return ERR_CPSUI_INVALID_DLGPAGE_CBSIZE;
    if (cps.pDlgPage->DlgTemplateID != DP_STD_TREEVIEWPAGE) return ERR_CPSUI_INVALID_PDLGPAGE;
    if (cps.cOptItem && !cps.pOptItem) return ERR_CPSUI_NULL_POPTITEM;
    for (WORD i = 0; i < cps.cOptItem; ++i) {
        const OPTITEM& item = cps.pOptItem[i];
        if (item.cbSize != sizeof(OPTITEM)) return ERR_CPSUI_INVALID_OPTITEM_CBSIZE;
        if (item.DlgPageIdx != 0) return ERR_CPSUI_INVALID_DLGPAGEIDX;
        const OPTTYPE* type = item.pOptType;
        if (!type) continue;
        if (type->cbSize != sizeof(OPTTYPE)) return ERR_CPSUI_INVALID_OPTTYPE_CBSIZE;
        if (type->Count && !type->pOptParam) return ERR_CPSUI_NULL_POPTPARAM;
        if ((type->Type == TVOT_COMBOBOX || type->Type == TVOT_LISTBOX) && type->Count == 0)
            return ERR_CPSUI_INVALID_OPTTYPE_COUNT;
        for (WORD k = 0; k < type->Count; ++k)
            if (type->pOptParam[k].cbSize != sizeof(OPTPARAM)) return ERR_CPSUI_INVALID_OPTPARAM_CBSIZE;
    }
    return 0;
}

HPROPSHEETPAGE CreateTreePage(TreePage& page, const COMPROPSHEETUI& cps)
{
    page.sheet = cps;
    page.title = cps.pDlgPage->pTabName ? cps.pDlgPage->pTabName : u"";
    page.itemsTitle = cps.pOptItemName ? cps.pOptItemName : u"";
    page.sheet.pDlgPage = nullptr;  // the caller's may be gone; what is needed is copied
    page.dialog = TreePageTemplate(page.title);

    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof psp;
    psp.dwFlags = PSP_DLGINDIRECT | (page.title.empty() ? 0 : PSP_USETITLE);
    // The page and its controls are the sheet's own, never classes of the
    // caller's module.
    psp.hInstance = nullptr;
    psp.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(page.dialog.data());
    psp.pszTitle = page.title.c_str();
    psp.pfnDlgProc = TreePageProc;
    psp.lParam = reinterpret_cast<LPARAM>(&page);
    return CreatePropertySheetPageW(&psp);
}

}  // namespace platform::compstui
