// The items of a tree view as a person reads them, for tests and the host
// program's listing.
#include <array>

#include "machine/ui.h"
#include "win/commctrl.h"

namespace {

HTREEITEM NextTreeItem(HWND tree, UINT relation, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

void CollectTreeItems(HWND tree, HTREEITEM item, int depth, std::vector<machine::ui::TreeItemText>& items)
{
    for (; item != nullptr; item = NextTreeItem(tree, TVGN_NEXT, item)) {
        std::array<WCHAR, 260> text{};
        TVITEMW query{};
        query.mask = TVIF_TEXT | TVIF_HANDLE | TVIF_STATE;
        query.stateMask = TVIS_EXPANDED;
        query.hItem = item;
        query.pszText = text.data();
        query.cchTextMax = static_cast<int>(text.size());
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query));
        items.push_back({depth, text.data(), (query.state & TVIS_EXPANDED) != 0});
        CollectTreeItems(tree, NextTreeItem(tree, TVGN_CHILD, item), depth + 1, items);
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

}  // namespace machine::ui
