// The items of a tree view as a person reads them, for tests and the host
// program's listing.
#include <array>

#include "machine/ui.h"
#include "win/commctrl.h"

namespace {

// Lists a tree view's items depth first and selects one by its place in that list, through window
// messages to the control. CollectTreeItems follows the child and sibling links for both public
// calls; SelectTreeItem also takes the handles, so an index into TreeItems' result fits while the
// tree is unchanged.
HTREEITEM NextTreeItem(HWND tree, UINT relation, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

void CollectTreeItems(HWND tree, HTREEITEM item, int depth, std::vector<machine::ui::TreeItemText>& items,
                      std::vector<HTREEITEM>* handles = nullptr)
{
    for (; item != nullptr; item = NextTreeItem(tree, TVGN_NEXT, item)) {
        // Pushed in step with the item below, so handles[i] and items[i] describe the same node.
        if (handles != nullptr) handles->push_back(item);
        std::array<WCHAR, 260> text{};
        TVITEMW query{};
        query.mask = TVIF_TEXT | TVIF_HANDLE | TVIF_STATE;
        query.stateMask = TVIS_EXPANDED;
        query.hItem = item;
        query.pszText = text.data();
        query.cchTextMax = static_cast<int>(text.size());
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query));
        items.push_back({depth, text.data(), (query.state & TVIS_EXPANDED) != 0});
        CollectTreeItems(tree, NextTreeItem(tree, TVGN_CHILD, item), depth + 1, items, handles);
    }
}

}  // namespace

namespace machine::ui {

std::vector<TreeItemText> TreeItems(HWND tree)
{
    std::vector<TreeItemText> items;
    if (ClassName(tree) != WC_TREEVIEWW) return items;
    CollectTreeItems(tree, NextTreeItem(tree, TVGN_ROOT, nullptr), 0, items);
    return items;
}

bool SelectTreeItem(HWND tree, std::size_t index)
{
    if (ClassName(tree) != WC_TREEVIEWW) return false;
    std::vector<TreeItemText> items;
    std::vector<HTREEITEM> handles;
    CollectTreeItems(tree, NextTreeItem(tree, TVGN_ROOT, nullptr), 0, items, &handles);
    if (index >= handles.size()) return false;
    const HTREEITEM wanted = handles[index];
    // The walk below passes over whatever lies under a collapsed parent, so the ancestors are
    // opened before rows are counted.
    for (HTREEITEM up = NextTreeItem(tree, TVGN_PARENT, wanted); up != nullptr; up = NextTreeItem(tree, TVGN_PARENT, up))
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(up));
    // Its row in display order.
    int row = 0;
    // Row and index differ when a branch is closed: with root A closed over A1, then root B, index
    // 2 is B but its row is 1.
    for (HTREEITEM item = NextTreeItem(tree, TVGN_ROOT, nullptr); item != nullptr;
         item = NextTreeItem(tree, TVGN_NEXTVISIBLE, item), ++row)
        if (item == wanted) return SelectItem(tree, row);
    return false;
}

}  // namespace machine::ui
