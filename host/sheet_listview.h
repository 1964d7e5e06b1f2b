// What a person sees of and does with a report list view of an open sheet:
// its rows as the column texts, the row named by its first column text or
// by "#N" (from 0), and the keys that move its selection.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace host {

struct ListViewRow {
    std::vector<std::string> texts;  // one per column, UTF-8
    bool selected = false;
};

bool IsListView(HWND window);
// The text of one cell: the row's item (sub-item 0) or a sub-item.
std::u16string ListViewCellText(HWND list, int row, int subItem);
// Every row with the texts of every column; empty for a window that is no
// list view.
std::vector<ListViewRow> ListViewRows(HWND list);
// The row whose first column reads `name`, or "#N"; -1 when none.
int FindListViewRow(HWND list, const std::string& name);
// The virtual key of a key name ("up", "down", "left", "right", "home",
// "end", "pageup", "pagedown") or a decimal key code from 1 to 255 ("40");
// 0 for others.
int VirtualKeyByName(const std::string& name);

}  // namespace host
