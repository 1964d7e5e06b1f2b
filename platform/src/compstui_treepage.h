// The standard tree-view page of the common property-sheet UI: the caller's
// items in a tree, and below it the control that edits the selected item
// (a drop-down list, a number with arrows, a text box, a push button, and the
// item's extended check box or push button). What the user does there
// changes the caller's items and is reported to the caller's callback; the
// callback's answer redraws the items.
#pragma once

#include <string>
#include <vector>

#include "win/commctrl.h"
#include "win/compstui.h"

namespace platform::compstui {

// A tree-view page: a copy of the caller's description (its items stay the
// caller's), the page's template and title, and what the page shows now.
struct TreePage {
    COMPROPSHEETUI sheet{};
    std::u16string title;
    std::u16string itemsTitle;
    std::vector<BYTE> dialog;

    HWND window = nullptr;
    std::vector<HTREEITEM> shown;  // by item index; null for an item not shown
    int current = -1;              // the item being edited
    std::u16string oldText;        // an edit box item's text before the user's change
    bool quiet = false;            // the page itself is setting its controls
};

// Checks the caller's description of a tree-view page; 0 or the ERR_CPSUI_
// code of the first record that is wrong.
LONG CheckTreePage(const COMPROPSHEETUI& cps);

// Fills the page from a checked description and makes its property page
// (null when that fails); the page must live as long as the property page.
HPROPSHEETPAGE CreateTreePage(TreePage& page, const COMPROPSHEETUI& cps);

// The tree-view page shown in the window; null for any other window.
TreePage* TreePageOf(HWND window);

// What an item shows: "name: selection" as the tree lists it.
std::u16string TreeItemText(const OPTITEM& item);

}  // namespace platform::compstui
