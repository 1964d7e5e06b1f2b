// The pages and dialogs the layout check shows (sheet_layout_check_test.cpp),
// for the tests that find the dialogs the sheets open: each one they find is
// to be laid out and its tips checked.
#pragma once

#include <set>
#include <string>

namespace hosttest {

// "SHEET: TITLE" of each page and dialog the layout check shows, SHEET
// "document" or "device".
std::set<std::string> LayoutCheckedWindows();

}  // namespace hosttest
