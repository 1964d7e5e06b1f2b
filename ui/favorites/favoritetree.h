// The settings tree of the edit-favorites dialog: the layout of the
// document tabs ("DOCPROP") walked from the tabs down through the dialogs,
// menus and pages their controls open, one line "label : value" per
// setting of the selected favorite. A line whose value is not the
// feature's default starts with "*", and every branch above it is opened.
//
// The tree is built again only when another favorite is selected. While it
// is built the favorite's values are put into the current settings, so that
// settings that depend on others show as the favorite would make them; the
// settings are restored from a backup afterwards.
//
// Error style: Booleans; nodes that cannot be made are left out silently.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/treeview.h"

namespace Kvpf {

class CFavoriteDataCache;
class CFavoriteEditCache;
class CSPElement;

// One node to be made.
struct FavoriteNodeRecord {
    std::int32_t type = 0;
    std::string name;
    std::string feature;
    std::string target;
};

// What a component or element node is made with (absent for other nodes).
struct FavoriteNodeExtra {
    std::int32_t component = 0;
    const CSPElement* element = nullptr;
};

// A setting recorded by favorites that the tree shows although it has no
// place of its own in the layout's data.
bool IsFavoriteTreeFeature(IDataMgr* dataMgr, const std::string& feature);

// A branch of the tree; the setting lines derive from it.
class CNodeItem_Favorite : public CNodeItem {
public:
    CNodeItem_Favorite(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                       HWND treeWindow, CFavoriteDataCache* cache);
    ~CNodeItem_Favorite() override;

    bool InsertIntoTree(HTREEITEM parent) override;
    void CreateChildren() override { CreateChildNodes(); }
    void GetNodeText(std::u16string& text) override { GetLabel(text); }
    // The node's feature; nodes without a layout entry of their own have
    // none.
    std::string GetFeatureName() override;

    virtual void CreateChildNodes();
    virtual void GetLabel(std::u16string& label);
    virtual bool IsExpandMarked() const { return expandMark_; }
    virtual void MarkExpand() { expandMark_ = true; }
    virtual void CollectChildRecords(std::vector<FavoriteNodeRecord>& records);
    void SetParentNode(const CNodeItem_Favorite* parent) { parent_ = parent; }
    // This node or one above it stands for the layout entry.
    bool IsOnPath(const std::string& name) const;

protected:
    CFavoriteEditCache* Cache() const;
    // Cut to this control's part and freed of access-key markers.
    std::u16string CleanText(const std::u16string& text);
    // The "FavoriteName" string of the node, else the feature's display name.
    std::u16string FeatureLabel(const std::string& feature);
    std::u16string FeatureDisplayName(const std::string& feature);
    // The display name of an option, "unknown" shown as empty when asked.
    std::u16string OptionLabel(const std::string& feature, const std::string& option, bool hideUnknown);
    // The favorite's value of the feature; isDefault as the cache says.
    std::u16string Value(const std::string& feature, bool& isDefault);
    std::string ValueA(const std::string& feature, bool& isDefault);
    std::int32_t ValueInt(const std::string& feature, bool& isDefault);
    std::u16string LayoutString(const std::string& name, const char* attribute);
    std::u16string DescriptionString(DWORD id);
    // The node's feature and the label of its line (the display name only,
    // or the "FavoriteName" string first); false, the line empty, without.
    bool BeginLine(std::string& feature, std::u16string& name, std::u16string& label, bool displayNameOnly);
    // "*" for a changed value (the expand mark set with it).
    std::u16string Mark(bool changed);
    void MakeChildren(const std::vector<FavoriteNodeRecord>& records, const FavoriteNodeExtra* extra);
    // The node's line names its setting and shows no value.
    static bool ShowsNoValue(CNodeItem_Favorite& node);
    // The label is the name of this node's own setting.
    bool NamesOwnSetting(const std::u16string& label);

    CFavoriteDataCache* cache_;
    bool expandMark_ = false;
    const CNodeItem_Favorite* parent_ = nullptr;
};

// The factory of the tree's nodes.
class CFavNodeCreator {
public:
    CFavNodeCreator(CSystemUIInfo* owner, IDataMgr* dataMgr, CFavoriteDataCache* cache)
        : owner_(owner), dataMgr_(dataMgr), cache_(cache)
    {
    }
    virtual ~CFavNodeCreator() = default;

    virtual std::unique_ptr<CNodeItem_Favorite> CreateNode(HWND dialog, const FavoriteNodeRecord& record,
                                                           HWND treeWindow, const FavoriteNodeExtra* extra);
    virtual std::unique_ptr<CNodeItem_Favorite> CreateSpecialNode(HWND dialog, const FavoriteNodeRecord& record,
                                                                  HWND treeWindow, const FavoriteNodeExtra* extra);
    virtual std::unique_ptr<CNodeItem_Favorite> CreateGenericNode(HWND dialog, const FavoriteNodeRecord& record,
                                                                  HWND treeWindow);

private:
    CSystemUIInfo* owner_;
    IDataMgr* dataMgr_;
    CFavoriteDataCache* cache_;
};

// The tree control of the dialog.
class CTreeView_Favorite : public CTreeView {
public:
    CTreeView_Favorite(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind,
                       CFavoriteDataCache* cache)
        : CTreeView(owner, dataMgr, dialog, name, textKind), cache_(cache)
    {
    }
    ~CTreeView_Favorite() override;
    CFavoriteDataCache* GetDataCache() const { return cache_; }

    // Keeps the control: the nodes are made by the first refresh, for the
    // favorite selected then, and every other favorite may show nodes even
    // when this one shows none.
    bool Initialize(CToolTip* toolTip) override;
    int EndUpdate() override;
    int Refresh() override;
    // 1 when another favorite is selected than the one shown.
    int GetDisplayState() override;
    const std::u16string& GetValueText() override;
    void CreateChildren() override { CreateChildNodes(); }
    virtual void CreateChildNodes();

private:
    void Rebuild();

    CFavoriteDataCache* cache_;
    // The favorite shown last: its entry and its stored name.
    const void* shownEntry_ = nullptr;
    std::u16string shownName_;
    bool shownOnce_ = false;
};

}  // namespace Kvpf
