// The tree of a tab built from the layout: the "*Tree:" entry and below it
// the "*Node:" entries, each a node object without a window of its own
// whose text is its feature's display name (this node's variant) or, for a
// folder without a feature, its "Name" resource string; a leaf adds its
// feature's current option ("NAME: OPTION"). Nodes whose feature the model
// does not know are left out with their subtree, and so are folders left
// empty. The texts are taken when the nodes are put into the tree.
#pragma once

#include <memory>
#include <vector>

#include "controls/ctrlbase.h"
#include "win/commctrl.h"

namespace Kvpf {

class CNodeItem : public CCtrlBase {
public:
    using Children = std::vector<std::unique_ptr<CNodeItem>>;

    CNodeItem(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind);
    ~CNodeItem() override;

    // Takes the text and makes the children; false (the parent drops the
    // node) for an empty folder or a feature the model does not know. No
    // display info is made.
    bool Initialize(CToolTip* toolTip) override;

    // Inserts the node as the last child of `parent` in the tree window,
    // then its children under it.
    virtual bool InsertIntoTree(HTREEITEM parent);
    // One node object per child entry of kind "*Node:" that keeps itself.
    virtual void CreateChildren();
    virtual void GetNodeText(std::u16string& text);
    virtual void SetText(const std::u16string& text) { text_ = text; }
    virtual HWND GetTreeWindow() { return treeWindow_; }
    virtual void SetTreeWindow(HWND window) { treeWindow_ = window; }
    virtual Children& GetChildren() { return children_; }
    virtual void DeleteChildren() { children_.clear(); }
    virtual HTREEITEM GetTreeItem() { return treeItem_; }

    const std::u16string& GetText() const { return text_; }

    // The node's feature from the layout (empty for a folder): nodes have
    // no display info to ask.
    std::string GetFeatureName() override;

protected:
    HTREEITEM treeItem_ = nullptr;
    HWND treeWindow_ = nullptr;
    std::u16string text_;
    Children children_;
};

class CTreeView : public CNodeItem {
public:
    using CNodeItem::CNodeItem;

    // Registers the tool tip when the tree names a feature, makes the
    // nodes; false (the tree and its title hidden) when none is kept.
    bool Initialize(CToolTip* toolTip) override;
    // Fills the control with the nodes at its root, in place of what it
    // held, every branch open; 1.
    int EndUpdate() override;
    // Rebuilds the nodes and the control's items when GetDisplayState
    // reports a change (trees built on this one); 0.
    int Refresh() override;
    int GetDisplayState() override { return 0; }
    // The tree has no display info to make a text from: it shows none.
    LRESULT OnToolTipText(CMsgInfo& msg) override;
};

}  // namespace Kvpf
