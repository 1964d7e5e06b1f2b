// A tree tab: a page of the printing-preferences or printer-properties sheet
// whose body is the common property sheet's standard tree-view page. Each
// "*Node:" of the tab's "*Tree:" entry is one item (nested nodes nested
// items) showing a feature and its value, edited with the control the page
// draws for the item's type: a drop-down list, an up-down number or a push
// button, with an extended check box or push button for a "*SubNode:". The
// tab hands the item array to the core driver's common-property-sheet
// function (CPSFUNC_ADD_PCOMPROPSHEETUIW) and keeps every item in step with
// the settings and the constraints; the page's callbacks come back through
// TreeTabPropSheetCallback to OnCallback.
//
// CDspTreeTab is abstract: the Advanced tab and the Advanced configuration
// tab are its two kinds (advancedtab.h, advancedconfigtab.h).
//
// Error style: Booleans and the callback actions of the common property
// sheet (CPSUICB_ACTION_*); nothing is thrown.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "controls/tooltip.h"
#include "display/dspbase.h"
#include "display/treetabsubclass.h"
#include "win/compstui.h"

namespace Kvpf {

class ICstHandler;

// What an item stands for: the feature (empty for a heading), its display
// name and option keywords, and the feature of its extended control.
struct TreeItemRecord {
    std::string feature;
    std::u16string displayName;
    std::vector<std::string> options;
    std::string subFeature;
    std::u16string subDisplayName;
};

// Stock icon ids of the common property sheet the items use.
constexpr ULONG_PTR kIconHeading = 64077;
constexpr ULONG_PTR kIconOption = 64072;
constexpr ULONG_PTR kIconNotAllowed = 64002;
constexpr ULONG_PTR kIconPage = 64062;
constexpr ULONG_PTR kIconDocumentOption = 64066;
constexpr ULONG_PTR kStockSeparator = 64710;
// The layout library's warning icon (7019 before Windows 6.0).
constexpr DWORD kWarningIcon = 7018;
constexpr DWORD kWarningIconOld = 7019;
// The user item id that marks the font items of the configuration tab.
constexpr BYTE kFontItemId = 'f';

class CDspTreeTab : public CDspBase {
public:
    CDspTreeTab(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange);
    ~CDspTreeTab() override;

    // The page handle the core driver gave for the added page; 0 without
    // its common-property-sheet function.
    INT_PTR CreatePage() override;

    // The owner's change permission as it is now: a sheet opened without
    // it (a locked printer property at opening) makes every tree tab read
    // only, also tabs made before the flag was cleared.
    bool OwnerAllowsChange() const;

    virtual CButtonSubClass& GetButtonSubClass() { return buttonSubClass_; }
    virtual CTreeTabSubClass* GetTabSubClass() { return tabSubClass_.get(); }
    // The page's callbacks by reason.
    virtual LONG OnCallback(CPSUICBPARAM& param);
    virtual LONG OnApplyNow(CPSUICBPARAM& param);
    virtual bool OnSelChanged(CPSUICBPARAM& param);
    virtual bool OnExtCheckBoxChanged(CPSUICBPARAM& param);
    virtual LONG OnExtPush(CPSUICBPARAM& param);
    virtual bool OnPushButton(CPSUICBPARAM& param);
    virtual bool OnSetActive(CPSUICBPARAM& param);
    virtual LONG OnItemFocus(CPSUICBPARAM& param);
    // Titles, the settings reloaded, the items built and refreshed.
    virtual bool Initialize();
    virtual void BuildItems();
    virtual OPTTYPE* CreateOptType(const std::string& feature);
    virtual OPTTYPE* CreateListOptType(const std::string& feature);
    virtual OPTTYPE* CreateRangeOptType(const std::string& feature);
    virtual OPTTYPE* CreatePushButtonOptType(const std::string& feature);
    virtual bool FindTree();
    virtual bool AddLayoutItem(const std::string& name, bool everyKind);
    // The model's features of the sheet's kind that no layout entry of its
    // hierarchy names in any branch, nor a dialog of it sets through one of
    // its entries (FeaturesSetByNode), and that a person sets (see
    // IsPersonSetting), each display name once.
    virtual bool CollectUnplacedFeatures(std::list<std::string>& features);
    // A kept setting chosen from a list or a number, named by a display name
    // that is not its keyword, and not one the driver sets for itself
    // ("*InvocationFeature:" "True", or a pseudo-setting).
    bool IsPersonSetting(const std::string& feature);
    // The feature's display name without its variants and access keys.
    std::u16string PersonName(const std::string& feature);
    virtual bool CollectLayoutFeatures(const std::string& name, std::vector<std::string>& features);
    virtual bool AddFeatureItems(const std::list<std::string>& features);
    // True when an item was marked changed (OPTIF_CHANGED).
    virtual bool RefreshItems();
    virtual bool RestoreDefaults();
    virtual bool UpdateItemState(OPTITEM& item);
    virtual bool UpdateExtState(OPTITEM& item);
    virtual bool UpdateOptionStates(OPTITEM& item);
    virtual void SetWarningIcon(OPTPARAM& param);
    virtual const std::string& GetTreeName() const { return treeName_; }
    virtual void SetTreeName(const std::string& name) { treeName_ = name; }
    virtual void AddItem(const OPTITEM& item) { items_.push_back(item); }
    virtual std::vector<OPTITEM>& GetItems() { return items_; }
    virtual TreeItemRecord* CreateItemRecord(const std::string& name);
    virtual EXTCHKBOX* CreateExtCheckBox(const TreeItemRecord& record);
    virtual EXTPUSH* CreateExtPush(const TreeItemRecord& record);
    virtual void SetItemsName(const std::u16string& title) { itemsTitle_ = title; }
    // 0 when nothing was opened, else the dialog's result (IDOK, IDCANCEL).
    virtual INT_PTR OpenDialog(const std::string& dialogName, HWND parent);
    virtual void SetCstHandler(ICstHandler* handler) { cstHandler_ = handler; }
    virtual CTreeViewSubClass& GetTreeViewSubClass() { return treeViewSubClass_; }
    virtual void AttachTreeView(HWND tree);
    virtual DWORD GetReadOnlyFlags(const std::string& feature, std::int32_t code, BYTE type);
    // True when the item's selection was changed to the model's value.
    virtual bool SyncSelection(OPTITEM& item);
    // Why the sheet shows the feature's item read-only although the
    // constraints allow a change: a value no store keeps (the printer uses
    // its own), a value a dialog keeps for itself as it closes, or on the
    // printing preferences a printer setting, which only the printer's
    // properties keep. Empty when the sheet keeps the value.
    std::u16string NotKeptReason(const std::string& feature);
    // The tip of the page's editing controls: the focused item's reason
    // for being read-only, empty for an item that can be changed.
    void ShowEditorTip(HWND page, const std::u16string& text);
    virtual void SetTabSubClass(std::unique_ptr<CTreeTabSubClass> subClass) { tabSubClass_ = std::move(subClass); }
    virtual void CreateTabSubClass(HWND page) = 0;

    const std::u16string& GetPageTitle() const { return pageTitle_; }
    const std::u16string& GetItemsTitle() const { return itemsTitle_; }
    ICstHandler* GetCstHandler() const { return cstHandler_; }
    static TreeItemRecord* RecordOf(const OPTITEM& item) { return reinterpret_cast<TreeItemRecord*>(item.UserData); }

protected:
    // IsPersonSetting that also gives the person name (PersonName) when it
    // got as far as reading it, so a caller that wants the name too does not
    // read it again.
    bool IsPersonSetting(const std::string& feature, std::u16string& name);
    // A layout entry's "Name" string from its library; empty when none.
    std::u16string LayoutNameText(const std::string& name);
    // The first value of the feature's "*Action:" when it is "OpenDialog":
    // the dialog it names (empty when it names none); false otherwise.
    bool ReadOpenDialogAction(const std::string& feature, std::string& dialog);
    bool ReadOpenDialogAction(const std::string& feature, const std::string& option, std::string& dialog);
    // The current value of an item with a record and a type: the number of
    // an up-down item, the option's index for a drop-down item.
    bool ReadSelection(const OPTITEM& item, LONG& selection);
    // Sizes the tree so that its margins to the right and bottom equal those
    // to the left and top, `reserved` pixels more below it.
    static void FitTree(HWND page, HWND tree, int reserved);
    // Sends PSM_CHANGED to the page's sheet.
    static void MarkPageChanged(HWND page);
    // A new OPTTYPE of the type with `count` parameters, owned by the tab.
    OPTTYPE* NewOptType(BYTE type, std::size_t count);
    // Keeps a text alive as long as the tab; the pointer the records take.
    LPWSTR KeepText(const std::u16string& text);
    // An item at the level with OPTIF_CALLBACK, named after the record.
    OPTITEM MakeItem(int level, TreeItemRecord* record);

    std::vector<OPTITEM> items_;
    std::string treeName_;
    std::u16string pageTitle_;
    std::u16string callerName_;
    std::u16string itemsTitle_;
    ICstHandler* cstHandler_ = nullptr;
    CButtonSubClass buttonSubClass_;
    CTreeViewSubClass treeViewSubClass_;
    std::unique_ptr<CTreeTabSubClass> tabSubClass_;
    // Made on the first item focused, owned by the page window.
    std::unique_ptr<CToolTip> editorTip_;

private:
    struct OwnedOptType {
        OPTTYPE type{};
        std::vector<OPTPARAM> params;
    };
    std::vector<std::unique_ptr<TreeItemRecord>> records_;
    std::vector<std::unique_ptr<OwnedOptType>> types_;
    std::vector<std::unique_ptr<EXTCHKBOX>> checkBoxes_;
    std::vector<std::unique_ptr<EXTPUSH>> pushes_;
    std::list<std::u16string> texts_;
    COMPROPSHEETUI sheet_{};
    DLGPAGE page_{};
};

// The common callback of every tree tab: finds the tab by the block's user
// data and answers with its OnCallback.
LONG CALLBACK TreeTabPropSheetCallback(PCPSUICBPARAM param);

// EnumChildWindows callback (parameter: the tab): subclasses the page's
// push buttons with the tab's button subclass, except the tab's own.
BOOL CALLBACK SubclassPageButtons(HWND window, LPARAM tab);

}  // namespace Kvpf
