// The tree tab's answers to the common property sheet's callbacks, the
// dialogs its items open, and the hooks on the page, the tree and the page's
// push buttons (see treetab.h and treetabsubclass.h).
#include <algorithm>
#include <list>

#include "controls/menu.h"
#include "display/dspcreator.h"
#include "display/dspdlg.h"
#include "display/uicommand.h"
#include "base/helpviewer.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "display/treetab.h"
#include "routines/queryroutines.h"
#include "support/convert.h"
#include "win/commctrl.h"
#include "win/htmlhelp.h"
#include "win/propsheet.h"
#include "win/user.h"
#include "win/window.h"

namespace Kvpf {
namespace {

// The common tree page's controls that edit the chosen item, under the tree.
constexpr int kTreeEditorIds[] = {CPSUI_TV_COMBOBOX_ID,   CPSUI_TV_EDIT_ID,      CPSUI_TV_UPDOWN_ID,
                                  CPSUI_TV_PUSHBUTTON_ID, CPSUI_TV_EXTCHKBOX_ID, CPSUI_TV_EXTPUSH_ID};

// The first child of the page whose class is the class name.
HWND FindChildOfClass(HWND parent, const char16_t* className)
{
    // Only direct children are walked, in Z order, so a tree nested deeper is not found. The class
    // name has to match exactly, case included.
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[64] = {};
        const int length = GetClassNameW(child, name, 64);
        if (length > 0 && std::u16string(name, static_cast<std::size_t>(length)) == className) return child;
    }
    return nullptr;
}

}  // namespace

// The 1 given by several branches is CPSUICB_ACTION_OPTIF_CHANGED, which has the sheet redraw the
// items flagged as changed, so a bool handler returns true just when that is needed. OnExtPush,
// OnItemFocus and OnApplyNow pick their own action codes.
LONG CDspTreeTab::OnCallback(CPSUICBPARAM& param)
{
    switch (param.Reason) {
    case CPSUICB_REASON_SEL_CHANGED: return OnSelChanged(param) ? 1 : 0;
    case CPSUICB_REASON_PUSHBUTTON: return OnPushButton(param) ? 1 : 0;
    case CPSUICB_REASON_ECB_CHANGED: return OnExtCheckBoxChanged(param) ? 1 : 0;
    case CPSUICB_REASON_EXTPUSH: return OnExtPush(param);
    case CPSUICB_REASON_APPLYNOW: return OnApplyNow(param);
    case CPSUICB_REASON_OPTITEM_SETFOCUS: return OnItemFocus(param);
    case CPSUICB_REASON_SETACTIVE:
        InitDisplay(true, FindChildOfClass(param.hDlg, WC_TREEVIEWW));
        return OnSetActive(param) ? 1 : 0;
    default: return CPSUICB_ACTION_NONE;
    }
}

// Turns the sheet's selection into an option value and sets it through the data manager, which may
// show messages over the page. The result is true when the change was accepted or when
// SyncSelection returned true.
bool CDspTreeTab::OnSelChanged(CPSUICBPARAM& param)
{
    OPTITEM* item = param.pCurItem;
    const TreeItemRecord* record = item != nullptr ? RecordOf(*item) : nullptr;
    if (record == nullptr || item->pOptType == nullptr) return false;
    std::string value;
    // For an up-down arrow Sel is the number itself, so 25 becomes "25". For other types it is an
    // index into the record's options, so 2 takes the third one. An index outside the list leaves
    // the value empty and nothing is set.
    if (item->pOptType->Type == TVOT_UDARROW) {
        value = std::to_string(item->Sel);
    } else if (item->Sel >= 0 && static_cast<std::size_t>(item->Sel) < record->options.size()) {
        value = record->options[static_cast<std::size_t>(item->Sel)];
    }
    bool accepted = false;
    if (!value.empty() && dataMgr_->ChangeOptionWithMessages(record->feature, value, cstHandler_, param.hDlg)) {
        accepted = true;
        std::string dialog;
        // The new value is already set when the dialog opens, so the backup taken by the dialog's
        // command includes it: cancelling returns to this value, not to the one before, unless the
        // command's AfterCancel changes it. The refresh follows because the dialog may have
        // changed further settings.
        if (ReadOpenDialogAction(record->feature, value, dialog) && !dialog.empty()) OpenDialog(dialog, param.hDlg);
        RefreshItems();
    }
    // This runs for a refused or empty value too, because the item then holds a selection that was
    // not stored.
    const bool putBack = SyncSelection(*item);
    return accepted || putBack;
}

// The check box drives the record's sub-feature, not its feature. False means that there was no
// sub-feature, no fitting option, or a store that failed; the items are then not refreshed.
bool CDspTreeTab::OnExtCheckBoxChanged(CPSUICBPARAM& param)
{
    OPTITEM* item = param.pCurItem;
    const TreeItemRecord* record = item != nullptr ? RecordOf(*item) : nullptr;
    if (record == nullptr || record->subFeature.empty()) return false;
    std::list<std::string> options;
    dataMgr_->EnumOptionsToList(record->subFeature, options, 0);
    const bool checked = (item->Flags & OPTIF_ECB_CHECKED) != 0;
    std::string chosen;
    // The sub-feature may spell its states either way: a ticked box with the options "True" and
    // "False" stores "True". If a list held both spellings, the later match would win.
    for (const std::string& option : options)
        if (checked ? (option == "On" || option == "True") : (option == "Off" || option == "False")) chosen = option;
    if (chosen.empty() || FAILED(dataMgr_->SetOptionA(record->subFeature, chosen))) return false;
    RefreshItems();
    return true;
}

// The dialog is looked up by the sub-feature. OpenDialog gives 0 when nothing opened, so only a
// dialog closed with OK marks the page as changed.
LONG CDspTreeTab::OnExtPush(CPSUICBPARAM& param)
{
    const TreeItemRecord* record = param.pCurItem != nullptr ? RecordOf(*param.pCurItem) : nullptr;
    std::string dialog;
    if (record != nullptr && !record->subFeature.empty() && ReadOpenDialogAction(record->subFeature, dialog) &&
        !dialog.empty() && OpenDialog(dialog, param.hDlg) == IDOK)
        MarkPageChanged(param.hDlg);
    return CPSUICB_ACTION_NONE;
}

// The features "Help" and "Defaults" are handled by name before a dialog is looked up. Help
// returns false even when it was shown, since it changes no setting.
bool CDspTreeTab::OnPushButton(CPSUICBPARAM& param)
{
    const TreeItemRecord* record = param.pCurItem != nullptr ? RecordOf(*param.pCurItem) : nullptr;
    if (record == nullptr) return false;
    if (record->feature == "Help") {
        std::u16string helpFile;
        if (owner_ == nullptr || !owner_->GetHelpFile(helpFile) || helpFile.empty()) return false;
        // The "::" joins the help file to a page inside it, the form HTML Help expects. Without a
        // topic this button opens nothing, while F1 on the tree still opens the plain help file.
        const std::string topic = dataMgr_->GetLayoutAttrID("*HelpTopic:", name_);
        if (!topic.empty())
            ShowHtmlHelpOnThread(GetDesktopWindow(), helpFile + u"::" + Utf8ToWide(topic), HH_DISPLAY_TOPIC, 0);
        return false;
    }
    if (record->feature == "Defaults") return RestoreDefaults();
    std::string dialog;
    if (ReadOpenDialogAction(record->feature, dialog) && !dialog.empty() && OpenDialog(dialog, param.hDlg) == IDOK) {
        MarkPageChanged(param.hDlg);
        return RefreshItems();
    }
    return false;
}

// The page hook is created only while there is none, but the tree is looked up, given its menu and
// help path, and fitted again at each activation. A page without a tree still has its items
// refreshed.
bool CDspTreeTab::OnSetActive(CPSUICBPARAM& param)
{
    HWND page = param.hDlg;
    if (!tabSubClass_) CreateTabSubClass(page);
    HWND tree = FindChildOfClass(page, WC_TREEVIEWW);
    if (tree != nullptr) {
        AttachTreeView(tree);
        FitTree(page, tree, 0);
    }
    return RefreshItems();
}

// Stretches the tree over the page and keeps the editing controls below it. With the tree at (10,
// 10), a client height of 500, nothing reserved and controls from 380 to 440, the band is 60 + 10
// = 70 and the tree height 500 - 20 - 70 = 410. The tree then ends at 420, and the shift of 10 +
// 410 + 10 - 380 = 50 puts the controls at 430 to 490. A second call computes a shift of 0, so
// repeated activation does not make them drift.
void CDspTreeTab::FitTree(HWND page, HWND tree, int reserved)
{
    RECT treeRect{}, pageRect{}, client{};
    GetWindowRect(tree, &treeRect);
    GetWindowRect(page, &pageRect);
    GetClientRect(page, &client);
    const int x = treeRect.left - pageRect.left;
    const int y = treeRect.top - pageRect.top;
    // The item's editing controls keep their band under the tree, moved
    // down with its bottom: the tree never runs under them.
    int editorsTop = 0, editorsBottom = 0;
    bool hasEditors = false;
    for (const int id : kTreeEditorIds) {
        HWND editor = GetDlgItem(page, id);
        if (editor == nullptr) continue;
        RECT rect{};
        GetWindowRect(editor, &rect);
        const int top = rect.top - pageRect.top;
        const int bottom = rect.bottom - pageRect.top;
        // The first control found sets both edges; otherwise the initial 0 would always win the
        // minimum and make the band too tall.
        editorsTop = hasEditors ? std::min(editorsTop, top) : top;
        editorsBottom = hasEditors ? std::max(editorsBottom, bottom) : bottom;
        hasEditors = true;
    }
    const int band = hasEditors ? editorsBottom - editorsTop + x : 0;
    const int treeHeight = client.bottom - 2 * y - reserved - band;
    MoveWindow(tree, x, y, client.right - 2 * x, treeHeight, TRUE);
    if (!hasEditors) return;
    const int shift = y + treeHeight + x - editorsTop;
    for (const int id : kTreeEditorIds) {
        HWND editor = GetDlgItem(page, id);
        if (editor == nullptr) continue;
        RECT rect{};
        GetWindowRect(editor, &rect);
        // One shift serves all the controls, so each keeps its size, its column and its place
        // relative to the others.
        MoveWindow(editor, rect.left - pageRect.left, rect.top - pageRect.top + shift, rect.right - rect.left,
                   rect.bottom - rect.top, TRUE);
    }
}

// The path and the menu are set before the tree is hooked, so the first message that reaches the
// hook finds both. Without a help file the path stays empty, and the hook then shows no help on
// F1.
void CDspTreeTab::AttachTreeView(HWND tree)
{
    std::u16string helpPath;
    if (owner_ != nullptr) owner_->GetHelpFile(helpPath);
    const std::string topic = dataMgr_->GetLayoutAttrID("*HelpTopic:", name_);
    if (!topic.empty() && !helpPath.empty()) helpPath += u"::" + Utf8ToWide(topic);
    auto menu = std::make_unique<CContextMenu>(owner_, dataMgr_, tree, kAdvancedContextMenu, 1, topic);
    menu->Build();
    treeViewSubClass_.SetHelpPath(helpPath);
    treeViewSubClass_.SetMenu(std::move(menu));
    treeViewSubClass_.Subclass(tree);
}

LONG CDspTreeTab::OnItemFocus(CPSUICBPARAM& param)
{
    const OPTITEM* item = param.pCurItem;
    const TreeItemRecord* record = item != nullptr ? RecordOf(*item) : nullptr;
    if (item != nullptr && item->pOptType != nullptr && item->pOptType->Type == TVOT_PUSHBUTTON && record != nullptr &&
        record->feature != "OpenVersions" && record->feature != "Defaults") {
        std::u16string text;
        if (dataMgr_->LoadDescriptionString(4, text)) buttonSubClass_.AppendLabel(text);
    }
    // A read-only item says why: the store that does not keep it, or the
    // settings that dim it.
    // A printer setting that the settings dim on the printer's own sheet as
    // well is named by what dims it: that, not the sheet, is what keeps it
    // from acting.
    std::u16string why;
    if (item != nullptr && record != nullptr && (item->Flags & OPTIF_DISABLED) != 0) {
        why = NotKeptReason(record->feature);
        if (why.empty() || IsPrinterDataFeature(*dataMgr_, record->feature)) {
            // Only the first line of the display name is used: "Tray\nnote" gives "Tray". Without
            // a line break find returns npos and substr keeps the whole name.
            const std::u16string dimmedBy = ConstraintDimmedReason(
                *dataMgr_, record->feature, record->displayName.substr(0, record->displayName.find(u'\n')), param.hDlg);
            if (!dimmedBy.empty()) why = dimmedBy;
        }
    }
    ShowEditorTip(param.hDlg, why);
    return CPSUICB_ACTION_NONE;
}

// The result is handed to the sheet before the items are reported as applied. A missing callback
// counts as a failure too, but an owner without a sheet handle skips this step and still applies.
LONG CDspTreeTab::OnApplyNow(CPSUICBPARAM&)
{
    if (!OwnerAllowsChange()) return CPSUICB_ACTION_NONE;
    if (owner_ != nullptr && owner_->GetSheetHandle() != nullptr) {
        PFNCOMPROPSHEET function = owner_->GetSheetCallback();
        // A result the sheet did not take keeps the sheet open on the page.
        if (function == nullptr ||
            function(owner_->GetSheetHandle(), CPSFUNC_SET_RESULT, static_cast<LPARAM>(pageHandle_), CPSUI_OK) ==
                ERR_CPSUI_GETLASTERROR)
            return CPSUICB_ACTION_NO_APPLY_EXIT;
    }
    RefreshItems();
    return CPSUICB_ACTION_ITEMS_APPLIED;
}

// Returns the dialog's result, or 0 when nothing was opened. Since 0 is not IDOK, the callers that
// test for IDOK then leave the page unmarked.
INT_PTR CDspTreeTab::OpenDialog(const std::string& dialogName, HWND parent)
{
    if (dialogName.empty()) return 0;
    CDspCreator creator;
    std::unique_ptr<CDspDlg> dialog;
    try {
        dialog.reset(creator.CreateDlg(owner_, dataMgr_, OwnerAllowsChange() ? 1 : 0, dialogName));
    } catch (const std::invalid_argument&) {
        // A name the layout does not hold opens nothing.
        return 0;
    }
    if (!dialog) return 0;
    dialog->SetParentWindow(parent);
    // The command keeps a plain pointer to the dialog. It is a temporary that ends with this
    // statement, before the local that owns the dialog is destroyed.
    return CreateOpenDlgCommand(dialog.get(), dataMgr_, dialogName)->Execute();
}

// Each path returns TRUE, because FALSE would end the enumeration at the first window that is
// skipped. All hooked buttons share the tab's one button subclass and therefore its one label;
// buttons that the page hook claims as its own are left out.
BOOL CALLBACK SubclassPageButtons(HWND window, LPARAM tab)
{
    auto* treeTab = reinterpret_cast<CDspTreeTab*>(tab);
    WCHAR name[16] = {};
    const int length = GetClassNameW(window, name, 16);
    if (treeTab == nullptr || length <= 0 || std::u16string(name, static_cast<std::size_t>(length)) != u"Button")
        return TRUE;
    CTreeTabSubClass* page = treeTab->GetTabSubClass();
    if (page != nullptr && page->IsOwnButton(window)) return TRUE;
    treeTab->GetButtonSubClass().Subclass(window);
    return TRUE;
}

}  // namespace Kvpf
