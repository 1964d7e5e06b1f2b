#include "host/coredriver/pageorder.h"

namespace host::coredriver {

// Back to front, the pages go out last first, so that the stack lies in
// reading order face up; N-up sheets are composed from that sequence, so
// every sheet but the last is full, as the plug-in counts its sheets. The
// core knows the document's pages, as the real one knows the pages it
// spooled.
PageOrder PlanPageOrder(std::size_t count, std::size_t perSheet, bool backToFront)
{
    PageOrder order;
    for (std::size_t i = 0; i < count; ++i) {
        order.pages.push_back(backToFront ? count - 1 - i : i);
        order.cells.push_back(static_cast<int>(i % perSheet));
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
