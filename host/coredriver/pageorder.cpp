#include "host/coredriver/pageorder.h"

#include <cstring>

namespace host::coredriver {

SheetOrder SheetOrderNamed(const char* keyword)
{
    if (keyword == nullptr) return SheetOrder::RightThenDown;
    if (std::strcmp(keyword, "LeftThenDown") == 0) return SheetOrder::LeftThenDown;
    if (std::strcmp(keyword, "DownThenRight") == 0) return SheetOrder::DownThenRight;
    if (std::strcmp(keyword, "DownThenLeft") == 0) return SheetOrder::DownThenLeft;
    return SheetOrder::RightThenDown;
}

int CellOf(int nth, int columns, int rows, SheetOrder order)
{
    if (columns < 1 || rows < 1) return 0;
    int column = nth % columns, row = nth / columns;
    switch (order) {
    case SheetOrder::RightThenDown: break;
    case SheetOrder::LeftThenDown: column = columns - 1 - column; break;
    case SheetOrder::DownThenRight:
        row = nth % rows;
        column = nth / rows;
        break;
    case SheetOrder::DownThenLeft:
        row = nth % rows;
        column = columns - 1 - nth / rows;
        break;
    }
    return row * columns + column;
}

// Back to front, the pages go out last first, so that the stack lies in
// reading order face up; N-up sheets are composed from that sequence, so
// every sheet but the last is full, as the plug-in counts its sheets. The
// core knows the document's pages, as the real one knows the pages it
// spooled.
PageOrder PlanPageOrder(std::size_t count, int columns, int rows, SheetOrder sheetOrder, bool backToFront)
{
    PageOrder order;
    const auto perSheet = static_cast<std::size_t>(columns > 0 && rows > 0 ? columns * rows : 1);
    for (std::size_t i = 0; i < count; ++i) {
        order.pages.push_back(backToFront ? count - 1 - i : i);
        order.cells.push_back(CellOf(static_cast<int>(i % perSheet), columns, rows, sheetOrder));
        order.sheetEnds.push_back((i + 1) % perSheet == 0 || i + 1 == count);
    }
    return order;
}

// A booklet folds its sheets in the middle: the pages, made up with blanks
// to a multiple of four, go two to a side so that the folded stack reads in
// order. Of M pages, the front of the k-th sheet holds pages M - 2k and
// 2k + 1 (from 1), its back 2k + 2 and M - 2k - 1. A blank leaves its place
// empty; a side of blanks alone is not printed.
PageOrder PlanBooklet(std::size_t count)
{
    PageOrder order;
    const std::size_t made = (count + 3) / 4 * 4;
    for (std::size_t side = 0; side < made / 2; ++side) {
        const std::size_t k = side / 2;
        const std::size_t pages[2] = {side % 2 == 0 ? made - 2 * k : 2 * k + 2,
                                      side % 2 == 0 ? 2 * k + 1 : made - 2 * k - 1};
        for (int cell = 0; cell < 2; ++cell) {
            if (pages[cell] > count) continue;
            if (cell == 1 && pages[0] <= count) order.sheetEnds.back() = false;
            order.pages.push_back(pages[cell] - 1);
            order.cells.push_back(cell);
            order.sheetEnds.push_back(true);
        }
    }
    return order;
}

}  // namespace host::coredriver
