/*
 * Looks up a tree-view page's state from its window handle and reports its items and items' title
 * from there, not from the tree control.
 */
#include "machine/treepage.h"

#include "compstui_treepage.h"

namespace machine::compstui {

bool TreePageItems(HWND page, std::vector<TreePageItem>& items)
{
    items.clear();
    const platform::compstui::TreePage* tree = platform::compstui::TreePageOf(page);
    if (tree == nullptr) return false;
    // Items flagged OPTIF_HIDE are listed too, though FillTree leaves them out of the tree.
    for (WORD i = 0; i < tree->sheet.cOptItem; ++i) {
        const OPTITEM& item = tree->sheet.pOptItem[i];
        items.push_back(TreePageItem{item.Level, platform::compstui::TreeItemText(item), item.Flags});
    }
    return true;
}

std::u16string TreePageTitle(HWND page)
{
    const platform::compstui::TreePage* tree = platform::compstui::TreePageOf(page);
    // Empty both for a window that is no tree-view page and for a page without an items' title.
    return tree != nullptr ? tree->itemsTitle : std::u16string();
}

}  // namespace machine::compstui
