// The row index of a finishing picture table: a start value and a sequence
// of index digits read from the settings snapshot; a digit of base b turns
// the index i into i x b + v. A digit that fails (value -1) ends the layer:
// no part, result 0. Shared by the part layers of every page layout.
#pragma once

#include "pages/finishing/finishingstate.h"

namespace Kvpf::finishing {

// A table row: picture id (0: no part) and position in picture pixels.
struct PartRow {
    int id;
    int x;
    int y;
};

// A table whose picture id is its first id plus the row.
struct RuleTable {
    int firstId;
    int rows;
};

// Rows [first, end) have the picture id firstId plus (row - first).
struct IdBlock {
    int first;
    int end;
    int firstId;
};

// A digit whose base depends on the settings.
struct BasedDigit {
    int base;
    int value;
};

struct RowIndex {
    RowIndex() = default;
    explicit RowIndex(int start) : value(start), ok(start >= 0) {}

    RowIndex& Digit(int base, int digit)
    {
        if (digit < 0 || digit >= base) ok = false;
        if (ok) value = value * base + digit;
        return *this;
    }
    RowIndex& Digits(const BasedDigit& digit) { return Digit(digit.base, digit.value); }

    int value = 0;
    bool ok = true;
};

// 0 portrait, 1 landscape; fails otherwise.
inline int OrientationDigit(const finishing::FinishingState& s)
{
    return s.orientation == 1 ? 0 : s.orientation == 2 ? 1 : -1;
}

// Base 2 for 2-up (left to right, right to left), base 4 otherwise.
inline BasedDigit ImageOrderDigit(const finishing::FinishingState& s)
{
    if (s.nup == 2) return {2, s.imageOrder == 1 ? 0 : s.imageOrder == 2 ? 1 : -1};
    return {4, s.imageOrder >= 3 && s.imageOrder <= 6 ? s.imageOrder - 3 : -1};
}

// 1 when the N-up orientation crosses the page orientation.
inline int NupOrientationDigit(const finishing::FinishingState& s)
{
    return (s.nupOrientation == 1 && s.orientation == 2) || (s.nupOrientation == 2 && s.orientation == 1) ? 1 : 0;
}

// The orientation the pages are laid out in: the N-up orientation when
// N-up sets one, else the page orientation (1 portrait, 2 landscape).
inline int EffectiveOrientation(const finishing::FinishingState& s)
{
    return s.nup != 1 && s.nupOrientation != 0 ? s.nupOrientation : s.orientation;
}

inline int RotationDigit(const finishing::FinishingState& s)
{
    const int effective = EffectiveOrientation(s);
    switch (s.imageRotation) {
    case 0: return 0;
    case 1: return effective == 2 ? 1 : 0;
    case 2: return effective == 1 ? 1 : 0;
    case 3: return 1;
    default: return -1;
    }
}

// 1 when the finishing sits on the edge that turns the reverse side over;
// fails without duplex.
inline int FarSideDigit(const finishing::FinishingState& s)
{
    const bool nearPair =
        (s.duplex == 2 && s.sheetOrientation == 1) || (s.duplex == 3 && s.sheetOrientation == 2);
    const bool farPair =
        (s.duplex == 2 && s.sheetOrientation == 2) || (s.duplex == 3 && s.sheetOrientation == 1);
    const int staple = s.staplePosition;
    if (nearPair) return staple == 4 || staple == 5 || staple == 6 || staple == 14 || s.punchPosition == 3 ? 1 : 0;
    if (farPair) return staple == 6 || staple == 7 || staple == 8 || staple == 15 || s.punchPosition == 4 ? 1 : 0;
    return -1;
}

// The N-up group of 2, 4, 8, 16 and 32 pages; -1 otherwise (9-up is given
// per layer). Six pages lie side by side on a turned sheet as two do, so
// that sheet's colour and reverse side are the 2-up pictures.
inline int NupGroup(const finishing::FinishingState& s)
{
    switch (s.nup) {
    case 2:
    case 6: return 0;
    case 4: return 1;
    case 8: return 2;
    case 16: return 3;
    case 32: return 4;
    default: return -1;
    }
}

// The sheet the page images lie on is landscape (positions by rule).
inline bool IsLandscapeSheet(const finishing::FinishingState& s)
{
    const int digit = OrientationDigit(s);
    const bool keeps = s.nup == 1 || s.nup == 4 || s.nup == 9 || s.nup == 16;
    const bool turns = s.nup == 2 || s.nup == 6 || s.nup == 8 || s.nup == 32;
    return (digit == 1 && keeps) || (digit == 0 && turns);
}

// 1 when the booklet lies landscape: exactly one of a landscape page and a
// 2-, 6-, 8- or 32-up layout; fails for an N-up count outside the layouts.
inline int BookletDigit(const finishing::FinishingState& s)
{
    const int n = s.nup;
    if (n != 1 && n != 2 && n != 4 && n != 6 && n != 8 && n != 9 && n != 16 && n != 32) return -1;
    const bool landscape = EffectiveOrientation(s) == 2;
    const bool turns = n == 2 || n == 6 || n == 8 || n == 32;
    return landscape != turns ? 1 : 0;
}

inline int BindEdgeDigit(const finishing::FinishingState& s) { return s.bindEdge == 0 || s.bindEdge == 1 ? s.bindEdge : -1; }

// The booklet digit, inverted for 2- and 8-up on a PLW printer.
inline int PlwBookletDigit(const finishing::FinishingState& s, bool plw)
{
    const int digit = BookletDigit(s);
    if (digit < 0) return -1;
    return plw && (s.nup == 2 || s.nup == 8) ? 1 - digit : digit;
}

// Base 4: 1 x 2, 2 x 2, 3 x 3, 4 x 4.
inline int PosterModeDigit(const finishing::FinishingState& s)
{
    switch (s.posterMode) {
    case 258: return 0;
    case 514: return 1;
    case 771: return 2;
    case 1028: return 3;
    default: return -1;
    }
}

}  // namespace Kvpf::finishing
