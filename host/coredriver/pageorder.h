// The order in which the host's core PostScript driver plays a document's
// pages: which document page each played page prints, its place on its
// sheet, and after which of them a sheet ends. Back to front reverses the
// sheets; a booklet folds them.
#pragma once

#include <cstddef>
#include <vector>

namespace host::coredriver {

// The played pages in the order they go out, one entry of each list per
// played page.
struct PageOrder {
    std::vector<std::size_t> pages;  // the document's page (from 0)
    std::vector<int> cells;          // its place on its sheet
    std::vector<bool> sheetEnds;     // whether its sheet ends after it
};

// The order in which the pages of an N-up sheet fill its cells: along the
// rows (left to right or right to left) then down, or down the columns
// then on (to the right or to the left).
enum class SheetOrder { RightThenDown, LeftThenDown, DownThenRight, DownThenLeft };

// The order the core driver's "%PagesOnSheetOrder" names (its keyword);
// RightThenDown for any other.
SheetOrder SheetOrderNamed(const char* keyword);

// The cell (from 0, left to right then down, as the sheet is read) of the
// sheet's `nth` page (from 0) on a sheet of `columns` by `rows` cells.
int CellOf(int nth, int columns, int rows, SheetOrder order);

// Of `count` pages, `columns` by `rows` to a sheet (at least 1 each),
// filling each sheet in `order`, front to back or back to front.
PageOrder PlanPageOrder(std::size_t count, int columns, int rows, SheetOrder order, bool backToFront);

// Of `count` pages as a booklet: two to a side, folded in the middle.
PageOrder PlanBooklet(std::size_t count);

}  // namespace host::coredriver
