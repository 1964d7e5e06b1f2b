/*
 * Runs a tree page of print settings with three push buttons of its own below the tree.
 * CDspAdvanced builds the rows, hides some features through its own constraint handler and reacts
 * to selections, some of which open a further dialog. When the page is first activated it makes a
 * CAdvancedTabSubClass, which creates the buttons and routes the page's WM_COMMAND and
 * WM_CONTEXTMENU messages to them. The Defaults button calls back into the tab for the features
 * shown at that moment, and afterwards the page is told to activate again. The data manager holds
 * the option values that all these parts read and write.
 */
#include "display/advancedtab.h"

#include <algorithm>
#include <vector>

#include "controls/menu.h"
#include "controls/msginfo.h"
#include "devinfo/docmon.h"
#include "base/systemuiinfo.h"
#include "base/uimodule.h"
#include "idatamgr.h"
#include "support/oshelpers.h"
#include "win/gdi.h"
#include "win/propsheet.h"
#include "win/user.h"

namespace Kvpf {
namespace {

constexpr const char* kDocumentOption = "ND_T007_DocumentOption";
constexpr const char* kDetail = "ND_T007_Detail";
constexpr DWORD kCopiesUnitString = 8235;

// Dialog units of the buttons under the tree.
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonRowHeight = 21;  // the button and a 7-unit margin

// The features whose push button reads as the setup action.
constexpr const char* kSetupFeatures[] = {"OpenMargins",       "OpenMarginShift",          "OpenGlimsureSettings",
                                          "OpenTabStockSetup", "OpenTabStockSetupMargin", "OpenSpecifyFont"};

// Dialog units of the page in pixels.
RECT ToPixels(HWND page, RECT units)
{
    MapDialogRect(page, &units);
    return units;
}

}  // namespace

// Two features are hidden in every case and a third when no document monitor was found; the rest
// is left to the handler this one wraps. The monitor's state is fixed at construction, so a
// monitor started later shows up only after the tab is initialized again.
std::int32_t CCstHandler_Pellwood::GetFeatureConstraint(const std::string& feature)
{
    if (feature == "RESDLL" || feature == "PageRegion") return kCstActionHide;
    if (feature == "UseDocumentMonitor" && !documentMonitor_) return kCstActionHide;
    return CCstHandler_Override::GetFeatureConstraint(feature);
}

CButton_Advanced::CButton_Advanced(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND page, const std::string& name,
                                   const std::string& pageName, int id, HWND window, ShownFeatures shown)
    : CButton(owner, dataMgr, page, name, pageName), id_(id), window_(window), shown_(std::move(shown))
{
    // What the base reaches directly is this window too.
    ctrlWindow_ = titleWindow_ = window;
    ctrlId_ = titleId_ = id;
}

void CButton_Advanced::ExecuteDefaultCommand()
{
    // Only the Defaults button is given a callback. It is run at the press, not at creation, so
    // the command covers the rows visible now, including those that a setting has shown or hidden
    // since.
    if (!shown_) {
        CButton::ExecuteDefaultCommand();
        return;
    }
    CUICmd_Default_Shown command(dataMgr_, owner_ != nullptr ? owner_->GetMode() : kModeDocumentProperties, pageName_,
                                 shown_());
    command.Execute();
}

// Each button object goes before its window, so it is never left with a destroyed handle. The page
// may already have taken its child windows down, hence the IsWindow test. Resetting the values
// leaves the map's nodes alone, which keeps the loop valid until the final clear.
CAdvancedTabSubClass::~CAdvancedTabSubClass()
{
    for (auto& [window, button] : buttons_) {
        button.reset();
        if (IsWindow(window)) DestroyWindow(window);
    }
    buttons_.clear();
}

void CAdvancedTabSubClass::CreateButton(const std::string& name, const RECT& units, int id,
                                        const ShownFeatures& shown)
{
    const RECT pixels = ToPixels(page_, units);
    HWND window = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"Button", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                  pixels.left, pixels.top, pixels.right - pixels.left, pixels.bottom - pixels.top,
                                  page_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), UIModuleHandle(), nullptr);
    // A window that could not be created gets no entry in buttons_, so the later loops and the
    // message routing simply pass it by.
    if (window == nullptr) return;
    // A new control starts with the system font; taking the page's font makes it match the dialog
    // and lets the Versions label be measured correctly.
    SendMessageW(window, WM_SETFONT, static_cast<WPARAM>(SendMessageW(page_, WM_GETFONT, 0, 0)), FALSE);
    buttons_[window] = std::make_unique<CButton_Advanced>(owner_, dataMgr_, page_, name, tabName_, id, window, shown);
}

void CAdvancedTabSubClass::CreateButtons(bool canChange, const ShownFeatures& shown)
{
    // The client size in dialog units, rounded to the nearest unit.
    RECT client{};
    GetClientRect(page_, &client);
    // Mapping 1000 units at once keeps the fraction that a single unit would lose to whole pixels.
    // If 1000 units are 1500 pixels, a client width of 379 pixels gives (379000 + 750) / 1500 =
    // 253 units. A failed mapping leaves a divisor of at least 1.
    RECT thousand{0, 0, 1000, 1000};
    MapDialogRect(page_, &thousand);
    const long unitsX = thousand.right > 0 ? thousand.right : 1;
    const long unitsY = thousand.bottom > 0 ? thousand.bottom : 1;
    const int width = static_cast<int>((client.right * 1000L + unitsX / 2) / unitsX);
    const int height = static_cast<int>((client.bottom * 1000L + unitsY / 2) / unitsY);

    // Ids above the highest one in use cannot clash with the page's own controls. The scan has to
    // come before the buttons are created; starting at 0 also drops negative ids.
    int baseId = 0;
    for (HWND child = GetWindow(page_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        baseId = std::max(baseId, GetDlgCtrlID(child));

    // On a page 252 units wide Defaults spans 141 to 191 and Help 195 to 245, which leaves 4 units
    // between them and 7 at the right edge.
    const int top = height - kButtonRowHeight;
    CreateButton("BTN_T007_Versions", RECT{7, top, 7 + kButtonWidth, top + kButtonHeight}, baseId + 1, nullptr);
    CreateButton("BTN_T007_Defaults", RECT{width - 111, top, width - 111 + kButtonWidth, top + kButtonHeight},
                 baseId + 2, shown);
    CreateButton("BTN_T007_Help", RECT{width - 57, top, width - 57 + kButtonWidth, top + kButtonHeight}, baseId + 3,
                 nullptr);

    for (auto& [window, button] : buttons_) {
        // The map is ordered by window handle, not by creation, so Versions has to be found by its
        // id.
        if (button->GetCtrlID() != baseId + 1) continue;
        // Versions is as wide as its label when that is wider.
        std::u16string display, label;
        dataMgr_->GetFeatureDisplayNameW("OpenVersions", display);
        button->ExtractCtrlText(label, display);
        RECT text{};
        HDC dc = GetDC(page_);
        if (dc != nullptr) {
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
            // DT_CALCRECT only measures: it writes the label's size into the rectangle and draws
            // nothing. Without a device context the rectangle stays empty and the standard width
            // wins below.
            DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_SINGLELINE | DT_CALCRECT);
            // The control's font belongs to the control, so it is taken out of the device context
            // before that is released.
            if (old != nullptr) SelectObject(dc, old);
            ReleaseDC(page_, dc);
        }
        RECT standard = ToPixels(page_, RECT{7, top, 7 + kButtonWidth, top + kButtonHeight});
        // With a standard width of 75 pixels a label of 90 makes the button 90 wide, and one of 60
        // leaves it at 75.
        const int pixels = std::max<int>(standard.right - standard.left, text.right - text.left);
        MoveWindow(window, standard.left, standard.top, pixels, standard.bottom - standard.top, TRUE);
    }
    if (!canChange)
        if (HWND defaults = GetDlgItem(page_, baseId + 2)) EnableWindow(defaults, FALSE);
    for (auto& [window, button] : buttons_) {
        // A button that fails to initialize is not refreshed, but its window and map entry remain.
        if (!button->Initialize(nullptr)) continue;
        button->Refresh();
    }
}

LRESULT CAdvancedTabSubClass::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CMsgInfo msg(message, wParam, lParam, window);
    if (message == WM_CONTEXTMENU) {
        auto found = buttons_.find(msg.GetTargetWindow());
        if (found == buttons_.end()) {
            // A click outside the three buttons gets the tab's menu and ends here, whereas a
            // button's click is also handed on to the base procedure.
            ShowTabContextMenu(lParam);
            return 0;
        }
        found->second->OnContextMenu(msg);
        return CSubClassBase::WindowProc(window, message, wParam, lParam);
    }
    if (message == WM_COMMAND) {
        // For a control's command lParam is the control's window. Menu and accelerator commands
        // carry 0 there, match no button and go on to the base class.
        auto found = buttons_.find(reinterpret_cast<HWND>(lParam));
        if (found == buttons_.end()) return CSubClassBase::WindowProc(window, message, wParam, lParam);
        CButton_Advanced& button = *found->second;
        button.OnCommand(msg);
        if (button.GetFeatureName() == "Defaults" && savedProc_ != nullptr) {
            // The page reads its items again, as when it is shown.
            NMHDR header{};
            header.hwndFrom = window;
            header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
            header.code = static_cast<UINT>(PSN_SETACTIVE);
            // Calling the saved procedure directly hands the page the notification without a
            // second pass through this WindowProc.
            CallWindowProcW(savedProc_, window, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
        }
        return 0;
    }
    return CSubClassBase::WindowProc(window, message, wParam, lParam);
}

CDspAdvanced::~CDspAdvanced()
{
    // The items' handler goes with the tab; nothing may ask it afterwards.
    SetCstHandler(nullptr);
}

bool CDspAdvanced::Initialize()
{
    // The monitor is opened only to learn whether it exists. After the close the handle is
    // compared with null and must not be used for anything else.
    HANDLE monitor = OpenDocMon(0);
    CloseDocMon(monitor);
    tabCstHandler_ = std::make_unique<CCstHandler_Pellwood>(dataMgr_->GetCstHandler(), monitor != nullptr);
    // The handler has to be in place before the base class builds the items, or the constraints
    // above would not apply to them.
    SetCstHandler(tabCstHandler_.get());
    CDspTreeTab::Initialize();
    dataMgr_->LoadDescriptionString(kCopiesUnitString, copiesUnit_);
    // Initialize built the items before the unit was known.
    for (OPTITEM& item : items_) {
        const TreeItemRecord* record = RecordOf(item);
        // The type test matters because the first parameter holds the unit text only in an up-down
        // field; in a list it would be the first choice's text.
        if (record != nullptr && record->feature == "Copies" && item.pOptType != nullptr &&
            item.pOptType->Type == TVOT_UDARROW)
            item.pOptType->pOptParam[0].pData = KeepText(copiesUnit_);
    }
    if (!treeName_.empty()) SetItemsName(LayoutNameText(treeName_));
    return true;
}

OPTTYPE* CDspAdvanced::CreateRangeOptType(const std::string& feature)
{
    OPTTYPE* type = CDspTreeTab::CreateRangeOptType(feature);
    // During the first build the unit is still empty and Initialize fills it in afterwards; types
    // created later get it here.
    if (feature == "Copies" && !copiesUnit_.empty()) type->pOptParam[0].pData = KeepText(copiesUnit_);
    return type;
}

bool CDspAdvanced::AddLayoutItem(const std::string& name, bool everyKind)
{
    // This heading is built by hand to give it its own icon. Its children are added by recursion,
    // so a child that needs special treatment, such as the detail group, still gets it.
    if (name == kDocumentOption) {
        TreeItemRecord* record = CreateItemRecord(name);
        // The tree's levels start two below the layout's: layout level 2 becomes tree level 0.
        OPTITEM item = MakeItem(dataMgr_->GetLayoutLevel(name) - 2, record);
        // An item without an option type is a heading, and its Sel names the icon instead of a
        // choice.
        item.Sel = static_cast<LONG>(kIconDocumentOption);
        AddItem(item);
        std::list<std::string> children;
        if (dataMgr_->EnumLayout(name, children, true))
            for (const std::string& child : children) AddLayoutItem(child, false);
        return true;
    }
    const bool added = CDspTreeTab::AddLayoutItem(name, everyKind);
    if (name == kDetail) {
        std::list<std::string> unplaced;
        // The leftovers are collected after the base call, when the rows it adds for this group
        // are already in the tree.
        CollectUnplacedFeatures(unplaced);
        AddFeatureItems(unplaced);
    }
    return added;
}

// Rows without a record, without a feature name or with OPTIF_HIDE are left out. A row with an
// extended check box yields two names, its feature and the one behind the box, so that restoring
// defaults covers both.
FeatureList CDspAdvanced::ShownItemFeatures() const
{
    FeatureList features;
    for (const OPTITEM& item : items_) {
        const TreeItemRecord* record = RecordOf(item);
        if (record == nullptr || record->feature.empty() || (item.Flags & OPTIF_HIDE) != 0) continue;
        features.push_back(record->feature);
        if (item.pExtChkBox != nullptr && !record->subFeature.empty()) features.push_back(record->subFeature);
    }
    return features;
}

// The answer follows the option stored in the data manager, not the row's Sel. An empty name means
// that the current choice has no dialog, and both callers test for it.
std::string CDspAdvanced::OffsetStackingDialog()
{
    std::string option;
    dataMgr_->GetOptionA("OffsetStacking", option);
    if (option == "OffsetPerPage") return "DLG_D043_SpecifyPage";
    if (option == "OffsetPerCollate") return "DLG_D044_SpecifyCollate";
    return {};
}

bool CDspAdvanced::OnSelChanged(CPSUICBPARAM& param)
{
    // The base class goes first so that the new choice is stored when OffsetStackingDialog reads
    // the option below.
    const bool result = CDspTreeTab::OnSelChanged(param);
    const TreeItemRecord* record = param.pCurItem != nullptr ? RecordOf(*param.pCurItem) : nullptr;
    if (record == nullptr) return result;
    if (record->feature == "OffsetStacking") {
        const std::string dialog = OffsetStackingDialog();
        if (!dialog.empty() && OpenDialog(dialog, param.hDlg) == IDCANCEL) {
            std::vector<std::string> options;
            dataMgr_->EnumOptionsToVector("OffsetStacking", options, 0);
            // Cancel takes the choice back: OldSel is the index before the change, so OldSel 1
            // writes options[1] again. An index outside the list writes nothing, but the items are
            // still refreshed.
            if (param.OldSel >= 0 && static_cast<std::size_t>(param.OldSel) < options.size())
                dataMgr_->SetOptionA("OffsetStacking", options[static_cast<std::size_t>(param.OldSel)]);
            RefreshItems();
            return true;
        }
    } else if (record->feature == "PaperTraySelectionMethod") {
        std::string pdl, source, method;
        dataMgr_->GetOptionA("PDLKind", pdl);
        if (pdl != "PS" && owner_ != nullptr) {
            owner_->SetWindow(param.hDlg);
            // The bin is switched to "Auto" only if all of these hold: the sheet was opened from
            // an application, the source is "FormSource" and the method is "Application". A failed
            // read ends the chain, so an unset string is never compared.
            if (owner_->GetInvocationContext(param.hDlg) == kInvokedApplication &&
                SUCCEEDED(dataMgr_->GetOptionA("DefaultSource", source)) && source == "FormSource" &&
                SUCCEEDED(dataMgr_->GetOptionA("PaperTraySelectionMethod", method)) && method == "Application")
                dataMgr_->SetOptionA("InputBin", "Auto");
        }
    }
    return result;
}

LONG CDspAdvanced::OnExtPush(CPSUICBPARAM& param)
{
    const TreeItemRecord* record = param.pCurItem != nullptr ? RecordOf(*param.pCurItem) : nullptr;
    if (record != nullptr && record->feature == "OffsetStacking") {
        const std::string dialog = OffsetStackingDialog();
        if (!dialog.empty() && OpenDialog(dialog, param.hDlg) == IDOK) {
            // The dialog's edits leave the row's own selection as it was, so the page has to be
            // marked as changed by hand. Any answer but OK falls through to the base class.
            MarkPageChanged(param.hDlg);
            return CPSUICB_ACTION_NONE;
        }
    }
    return CDspTreeTab::OnExtPush(param);
}

LONG CDspAdvanced::OnItemFocus(CPSUICBPARAM& param)
{
    // The label of the item that had the focus before must not stay on the button of the next one.
    buttonSubClass_.ClearLabel();
    const OPTITEM* item = param.pCurItem;
    const TreeItemRecord* record = item != nullptr ? RecordOf(*item) : nullptr;
    if (item != nullptr && item->pOptType != nullptr && item->pOptType->Type == TVOT_PUSHBUTTON) {
        const std::string feature = record != nullptr ? record->feature : std::string();
        std::u16string label;
        if (std::find(std::begin(kSetupFeatures), std::end(kSetupFeatures), feature) != std::end(kSetupFeatures))
            dataMgr_->GetFeatureDisplayNameW("ActSetup", label);
        else if (item->pName != nullptr)
            label = item->pName;
        buttonSubClass_.SetLabel(label);
        EnumChildWindows(param.hDlg, &SubclassPageButtons, reinterpret_cast<LPARAM>(static_cast<CDspTreeTab*>(this)));
        // Help stops here, after the button has its label, and skips the base class's focus
        // handling.
        if (feature == "Help") return CPSUICB_ACTION_NONE;
    }
    return CDspTreeTab::OnItemFocus(param);
}

bool CDspAdvanced::OnSetActive(CPSUICBPARAM& param)
{
    HWND page = param.hDlg;
    HWND tree = GetDlgItem(page, CPSUI_TREEVIEW_ID);
    if (tree != nullptr) {
        AttachTreeView(tree);
        // The buttons' row stays free below the tree.
        RECT buttons{0, 0, 0, kButtonRowHeight};
        MapDialogRect(page, &buttons);
        FitTree(page, tree, buttons.bottom);
    }
    // The buttons are made on the first activation only; later ones refit the tree, keep the
    // buttons and refresh the items.
    if (!tabSubClass_) CreateTabSubClass(page);
    return RefreshItems();
}

void CDspAdvanced::CreateTabSubClass(HWND page)
{
    auto subClass = std::make_unique<CAdvancedTabSubClass>(owner_, dataMgr_, name_, page);
    // The buttons exist before the page is subclassed, so the new procedure finds them in the map
    // from its first message on. The lambda holds a bare pointer to this tab, which therefore has
    // to outlive the subclass object.
    subClass->CreateButtons(OwnerAllowsChange(), [this] { return ShownItemFeatures(); });
    subClass->Subclass(page);
    SetTabSubClass(std::move(subClass));
}

}  // namespace Kvpf
