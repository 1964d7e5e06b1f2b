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

// Of `count` pages, `perSheet` to a sheet (at least 1), front to back or
// back to front.
PageOrder PlanPageOrder(std::size_t count, std::size_t perSheet, bool backToFront);

// Of `count` pages as a booklet: two to a side, folded in the middle.
PageOrder PlanBooklet(std::size_t count);

}  // namespace host::coredriver
