// The items of the common property sheet's standard tree-view page as the
// caller's records hold them, for tests and the host program: what the tree
// lists and what it leaves out (hidden items), with the flags the caller and
// the user set.
#pragma once

#if !defined(KVPF_PLATFORM_CONTROL)
#error "machine/treepage.h is for tests, benchmarks, fuzz targets and the host program (link platform_control)"
#endif

#include <string>
#include <vector>

#include "win/compstui.h"

namespace machine::compstui {

struct TreePageItem {
    int level;
    std::u16string text;  // "name: selection" as the tree lists it
    DWORD flags;          // the item's OPTIF_ flags
};

// The page's items in order; false for a window that is no tree-view page.
PLATFORM_API bool TreePageItems(HWND page, std::vector<TreePageItem>& items);
// The items' title above the tree; empty for any other window.
PLATFORM_API std::u16string TreePageTitle(HWND page);

}  // namespace machine::compstui
