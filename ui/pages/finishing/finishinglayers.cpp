// The parts of the normal page layout of the composed finishing picture:
// nine layers, each choosing at most one row of a fixed table by a row index
// made of index digits of the settings snapshot. See finishingbitmap.h and
// finishingdigits.h.
#include "pages/finishing/finishingbitmap.h"
#include "pages/finishing/finishingdigits.h"

namespace Kvpf {

namespace {

using namespace finishing;

// Sheet (class 1), by sheet orientation.
constexpr PartRow kSheetRows[] = {
    {23301, 95, 15}, {23302, 87, 27}
};
// Colour overlay of one page (class 1): its bars over the heading of the
// page print, at its top, or at its foot when the page is turned.
constexpr PartRow kColourRowsA[] = {
    {23427, 103, 23}, {23428, 103, 62}, {23429, 98, 38}, {23430, 98, 47}
};
// Colour overlay of N-up pages (class 1): a band along the pages' edge, on
// the print.
constexpr PartRow kColourRowsB[] = {
    {23431, 89, 29}, {23432, 89, 98}, {23433, 129, 29}, {23434, 89, 29}, {23435, 97, 17}, {23436, 97, 71},
    {23437, 97, 17}, {23438, 113, 17}, {23439, 97, 17}, {23440, 97, 75}, {23441, 97, 17}, {23442, 113, 17},
    {23443, 89, 29}, {23444, 89, 65}, {23445, 129, 29}, {23446, 89, 29}, {23447, 89, 29}, {23448, 89, 65},
    {23449, 115, 29}, {23450, 89, 29}, {23451, 97, 17}, {23452, 97, 43}, {23453, 97, 17}, {23454, 113, 17},
    {23455, 97, 17}, {23456, 97, 43}, {23457, 97, 17}, {23458, 112, 17}, {23459, 89, 29}, {23460, 89, 44},
    {23461, 115, 29}, {23462, 89, 29}, {23463, 89, 29}, {23464, 89, 37}, {23465, 100, 29}, {23466, 89, 29},
    {23467, 97, 17}, {23468, 97, 28}, {23469, 97, 17}, {23470, 105, 17}, {26213, 97, 17}, {26214, 97, 54},
    {26215, 97, 17}, {26216, 113, 17}, {26217, 89, 29}, {26218, 89, 51}, {26219, 126, 29}, {26220, 89, 29}
};
// Colour of the reverse side (class 1): one page, N-up, 9-up (only the rows
// 48-63 and 128-143 can be reached; the others are empty).
constexpr PartRow kBackColourRowsA[] = {
    {23679, 145, 16}, {23680, 145, 93}, {23681, 110, 16}, {23682, 110, 93}, {23429, 88, 78}, {0, 0, 0},
    {0, 0, 0}, {23429, 88, 47}, {23427, 96, 94}, {0, 0, 0}, {0, 0, 0}, {23427, 96, 31}, {23679, 165, 28},
    {23680, 165, 81}, {23681, 98, 28}, {23682, 98, 81}
};
constexpr PartRow kBackColourRowsB[] = {
    {23683, 88, 77}, {0, 0, 0}, {23684, 122, 77}, {23685, 88, 77}, {0, 0, 0}, {23686, 88, 49}, {23687, 122, 42},
    {23688, 88, 42}, {23689, 145, 16}, {23690, 145, 50}, {23437, 145, 16}, {0, 0, 0}, {23691, 110, 16},
    {23692, 110, 50}, {0, 0, 0}, {23438, 117, 16}, {23693, 145, 16}, {23694, 145, 52}, {23695, 145, 16},
    {0, 0, 0}, {23696, 110, 16}, {23697, 110, 54}, {0, 0, 0}, {23698, 118, 16}, {23699, 88, 77}, {0, 0, 0},
    {23700, 124, 77}, {23701, 88, 77}, {0, 0, 0}, {23702, 88, 50}, {23703, 124, 42}, {23704, 88, 42},
    {23705, 88, 77}, {0, 0, 0}, {23706, 104, 77}, {23707, 88, 77}, {0, 0, 0}, {23708, 88, 50}, {23709, 104, 42},
    {23710, 88, 42}, {23711, 145, 16}, {23712, 145, 32}, {23713, 145, 16}, {0, 0, 0}, {23714, 110, 16},
    {23715, 110, 32}, {0, 0, 0}, {23716, 118, 16}, {23717, 145, 16}, {23718, 145, 32}, {23719, 145, 16},
    {0, 0, 0}, {23720, 110, 16}, {23721, 110, 32}, {0, 0, 0}, {23722, 118, 16}, {23723, 88, 77}, {0, 0, 0},
    {23724, 104, 77}, {23725, 88, 77}, {0, 0, 0}, {23726, 88, 50}, {23727, 104, 42}, {23728, 88, 42},
    {23729, 88, 77}, {0, 0, 0}, {23730, 95, 77}, {23731, 88, 77}, {0, 0, 0}, {23732, 88, 50}, {23733, 95, 42},
    {23734, 88, 42}, {23735, 145, 16}, {23736, 145, 23}, {23737, 145, 16}, {0, 0, 0}, {23738, 110, 16},
    {23739, 110, 23}, {0, 0, 0}, {23737, 88, 42}, {23740, 165, 28}, {23741, 165, 82}, {0, 0, 0},
    {23742, 165, 28}, {23743, 98, 28}, {23744, 98, 82}, {23745, 105, 28}, {0, 0, 0}, {23746, 96, 93}, {0, 0, 0},
    {23747, 96, 93}, {23748, 150, 93}, {0, 0, 0}, {23749, 96, 33}, {23750, 96, 26}, {23751, 150, 26},
    {23752, 96, 93}, {0, 0, 0}, {23753, 96, 93}, {23754, 120, 93}, {0, 0, 0}, {23755, 96, 34}, {23756, 96, 26},
    {23757, 120, 26}, {23758, 165, 28}, {23759, 165, 52}, {0, 0, 0}, {23760, 165, 28}, {23761, 98, 28},
    {23762, 98, 52}, {23763, 106, 28}, {0, 0, 0}, {23764, 165, 28}, {23765, 165, 52}, {0, 0, 0},
    {23766, 165, 28}, {23767, 98, 28}, {23768, 98, 52}, {23769, 106, 28}, {0, 0, 0}, {23770, 96, 93}, {0, 0, 0},
    {23771, 96, 93}, {23772, 120, 93}, {0, 0, 0}, {23773, 96, 34}, {23774, 96, 26}, {23775, 120, 26},
    {23776, 96, 93}, {0, 0, 0}, {23777, 96, 93}, {23778, 106, 93}, {0, 0, 0}, {23779, 96, 34}, {23780, 96, 26},
    {23781, 106, 26}, {23782, 165, 28}, {23783, 165, 38}, {0, 0, 0}, {23784, 165, 28}, {23785, 99, 28},
    {23786, 99, 38}, {23787, 106, 28}, {0, 0, 0}, {23788, 165, 28}, {23789, 165, 38}, {23790, 172, 28},
    {23791, 165, 28}, {23788, 99, 28}, {23789, 99, 38}, {23790, 106, 28}, {23791, 99, 28}, {23792, 96, 93},
    {23793, 96, 100}, {23794, 96, 93}, {23795, 106, 93}, {23792, 96, 27}, {23793, 96, 34}, {23794, 96, 27},
    {23795, 106, 27}
};
constexpr PartRow kBackColourRowsC48[] = {
    {26253, 145, 16}, {26254, 145, 39}, {26255, 145, 16}, {0, 0, 0}, {26256, 110, 16}, {26257, 110, 32},
    {0, 0, 0}, {26258, 118, 16}, {26259, 88, 77}, {0, 0, 0}, {26260, 111, 77}, {26261, 88, 77}, {0, 0, 0},
    {26262, 88, 50}, {26263, 104, 42}, {26264, 88, 42}
};
constexpr PartRow kBackColourRowsC128[] = {
    {26265, 96, 93}, {0, 0, 0}, {26266, 96, 93}, {26267, 111, 93}, {0, 0, 0}, {26268, 96, 34}, {26269, 96, 26},
    {26270, 106, 26}, {26271, 165, 28}, {26272, 165, 43}, {0, 0, 0}, {26273, 165, 28}, {26274, 99, 28},
    {26275, 99, 38}, {26276, 106, 28}, {0, 0, 0}
};
// Duplex mark (class 2): beside the reverse side's corner, off the sheet
// and its shadow.
constexpr PartRow kDuplexMarkRows[] = {
    {23796, 173, 3}, {23797, 83, 3}, {23798, 75, 105}, {23799, 75, 15}, {23800, 83, 117}, {23801, 83, 3},
    {23802, 189, 15}, {23803, 75, 15}
};
// Staples (class 3).
constexpr PartRow kStapleRows[] = {
    {23804, 97, 35}, {23805, 89, 43}, {23806, 97, 17}, {23806, 89, 29}, {23807, 111, 17}, {23808, 107, 29},
    {23809, 161, 17}, {23809, 177, 29}, {23810, 164, 35}, {23811, 180, 43}, {23812, 161, 105}, {23812, 177, 93},
    {23813, 111, 108}, {23814, 107, 96}, {23815, 97, 105}, {23815, 89, 93}, {23816, 110, 62}, {23817, 133, 42},
    {23818, 97, 35}, {0, 0, 0}, {0, 0, 0}, {23819, 107, 29}, {23820, 164, 35}, {0, 0, 0}, {0, 0, 0},
    {23821, 107, 96}
};
// Punch holes (class 3).
constexpr PartRow kPunchRows[] = {
    {23822, 98, 50}, {23823, 90, 54}, {23824, 98, 25}, {23825, 90, 37}, {23826, 98, 25}, {23827, 90, 37},
    {23828, 122, 18}, {23829, 122, 30}, {23830, 105, 18}, {23831, 97, 30}, {23832, 105, 18}, {23833, 97, 30},
    {23822, 163, 50}, {23823, 179, 54}, {23824, 163, 25}, {23825, 179, 37}, {23826, 163, 25}, {23827, 179, 37},
    {23828, 122, 107}, {23829, 122, 95}, {23830, 105, 107}, {23831, 97, 95}, {23832, 105, 107}, {23833, 97, 95}
};

// Page tables A-F, and G of six pages a sheet: the first picture id;
// positions by the sheet rule. The print fills the sheet's paper but for a
// margin of two pixels, as the job fills the sheet with its pages.
constexpr RuleTable kPagesA{23303, 4};
constexpr RuleTable kPagesB{23307, 16};
constexpr RuleTable kPagesC{23323, 96};
constexpr RuleTable kPagesD{26181, 32};
constexpr RuleTable kPagesE{23419, 8};
constexpr RuleTable kPagesF{23471, 32};
constexpr RuleTable kPagesG{26320, 32};
constexpr PartRow kPagePortrait{0, 97, 17};
constexpr PartRow kPageLandscape{0, 89, 29};

// Back tables A-C: picture ids by row blocks.
constexpr IdBlock kBackBlocksA[] = {{0, 8, 23503}, {8, 16, 23591}};
constexpr IdBlock kBackBlocksB[] = {{0, 80, 23511}, {80, 160, 23599}};
constexpr IdBlock kBackBlocksC[] = {{48, 64, 26221}, {128, 144, 26237}};
// Reverse-side positions: [edge][landscape sheet][far side]. The reverse
// side (30 x 40) lies under the sheet, out by 7 pixels at the corner the
// sheet is turned over by (away from the edge it turns on): the top right
// (x 149, y 7) or top left (x 87, y 7) of the portrait sheet (x 95-170,
// y 15-114), its bottom left (x 87, y 83); the bottom left (x 79, y 71),
// top left (x 79, y 19) or top right (x 165, y 19) of the landscape sheet
// (x 87-186, y 27-102).
constexpr PartRow kBackPositions[2][2][2] = {
    {{{0, 149, 7}, {0, 87, 7}}, {{0, 79, 71}, {0, 79, 19}}},
    {{{0, 87, 83}, {0, 87, 7}}, {{0, 165, 19}, {0, 79, 19}}},
};
// Where the reverse side's colour rows put it before it lay under the
// sheet; its colour moves with it.
constexpr PartRow kBackColourOrigins[2][2][2] = {
    {{{0, 140, 7}, {0, 107, 7}}, {{0, 79, 72}, {0, 79, 39}}},
    {{{0, 87, 88}, {0, 87, 23}}, {{0, 160, 19}, {0, 95, 19}}},
};

template <std::size_t N>
const PartRow* RowOf(const PartRow (&table)[N], int row)
{
    return row >= 0 && static_cast<std::size_t>(row) < N ? &table[row] : nullptr;
}

template <std::size_t N>
int IdOfBlocks(const IdBlock (&blocks)[N], int row)
{
    for (const IdBlock& block : blocks)
        if (row >= block.first && row < block.end) return block.firstId + (row - block.first);
    return 0;
}

// The reverse side's row index (start, digits) shared by its picture and
// its colour; false when a digit fails or the layer draws nothing.
struct BackIndex {
    int row = 0;
    int edge = 0;
    int far = 0;
};

}  // namespace

int CFinishingBitmap::BuildLayers()
{
    // The reverse side first: the sheet lies over it.
    AddBackSidePart();
    AddBackSideColourPart();
    AddSheetPart();
    AddPagesPart();
    AddColourPart();
    AddPages32Part();
    AddDuplexMarkPart();
    AddStaplePart();
    return AddPunchPart();
}

int CFinishingBitmap::AddSheetPart()
{
    const finishing::FinishingState& s = State();
    const int row = s.sheetOrientation == 1 ? 0 : s.sheetOrientation == 2 ? 1 : -1;
    const PartRow* part = RowOf(kSheetRows, row);
    if (part == nullptr) return 0;
    AddPart(part->id, part->x, part->y, 1);
    return 1;
}

int CFinishingBitmap::AddPagesPart()
{
    const finishing::FinishingState& s = State();
    RowIndex index;
    const RuleTable* table = nullptr;
    switch (s.nup) {
    case 1:
        index.Digit(2, OrientationDigit(s)).Digit(2, RotationDigit(s));
        table = &kPagesA;
        break;
    case 2:
        index.Digit(2, OrientationDigit(s)).Digits(ImageOrderDigit(s)).Digit(2, NupOrientationDigit(s));
        index.Digit(2, RotationDigit(s));
        table = &kPagesB;
        break;
    case 4:
    case 6:
    case 8:
    case 16:
    case 9:
        index = RowIndex(s.nup == 8 ? 1 : s.nup == 16 ? 2 : 0);
        index.Digit(2, OrientationDigit(s)).Digits(ImageOrderDigit(s)).Digit(2, NupOrientationDigit(s));
        index.Digit(2, RotationDigit(s));
        table = s.nup == 9 ? &kPagesD : s.nup == 6 ? &kPagesG : &kPagesC;
        break;
    case 32:
        index.Digit(2, OrientationDigit(s)).Digit(2, NupOrientationDigit(s)).Digit(2, RotationDigit(s));
        table = &kPagesE;
        break;
    default:
        return 0;
    }
    if (!index.ok || index.value >= table->rows) return 0;
    const PartRow& at = IsLandscapeSheet(s) ? kPageLandscape : kPagePortrait;
    AddPart(table->firstId + index.value, at.x, at.y, 2);
    return 1;
}

int CFinishingBitmap::AddColourPart()
{
    const finishing::FinishingState& s = State();
    if (s.monochrome == 1) return 1;
    const PartRow* part = nullptr;
    if (s.nup == 1) {
        RowIndex index;
        index.Digit(2, OrientationDigit(s)).Digit(2, RotationDigit(s));
        if (!index.ok) return 0;
        part = RowOf(kColourRowsA, index.value);
    } else {
        const int group = s.nup == 9 ? 5 : NupGroup(s);
        if (group < 0) return 0;
        RowIndex index(group);
        index.Digit(2, OrientationDigit(s)).Digit(2, NupOrientationDigit(s)).Digit(2, RotationDigit(s));
        if (!index.ok) return 0;
        part = RowOf(kColourRowsB, index.value);
    }
    if (part == nullptr) return 0;
    AddPart(part->id, part->x, part->y, 1);
    return 1;
}

int CFinishingBitmap::AddPages32Part()
{
    const finishing::FinishingState& s = State();
    if (s.nup != 32) return 1;
    RowIndex index;
    index.Digit(2, OrientationDigit(s)).Digits(ImageOrderDigit(s)).Digit(2, NupOrientationDigit(s));
    index.Digit(2, RotationDigit(s));
    if (!index.ok || index.value >= kPagesF.rows) return 0;
    const PartRow& at = IsLandscapeSheet(s) ? kPageLandscape : kPagePortrait;
    AddPart(kPagesF.firstId + index.value, at.x, at.y, 2);
    return 1;
}

namespace {

// The reverse side's row, edge and far-side digit; false when a digit
// fails or `nup` has no table.
bool BackSideIndex(const finishing::FinishingState& s, BackIndex& back)
{
    back.edge = s.duplex == 2 ? 0 : 1;
    const int far = FarSideDigit(s);
    RowIndex index;
    if (s.nup == 1) {
        index = RowIndex(back.edge);
        index.Digit(2, OrientationDigit(s)).Digit(2, far).Digit(2, RotationDigit(s));
    } else if (s.nup == 9 || NupGroup(s) >= 0) {
        index = RowIndex(back.edge * 5 + (s.nup == 9 ? 3 : NupGroup(s)));
        index.Digit(2, OrientationDigit(s)).Digit(2, far).Digit(2, NupOrientationDigit(s));
        index.Digit(2, RotationDigit(s));
    } else {
        return false;
    }
    back.row = index.value;
    back.far = far;
    return index.ok;
}

}  // namespace

int CFinishingBitmap::AddBackSidePart()
{
    const finishing::FinishingState& s = State();
    if (s.duplex == 1) return 1;
    if (s.duplex != 2 && s.duplex != 3) return 0;
    BackIndex back;
    if (!BackSideIndex(s, back)) return 0;
    const int id = s.nup == 1 ? IdOfBlocks(kBackBlocksA, back.row)
                   : s.nup == 9 ? IdOfBlocks(kBackBlocksC, back.row)
                                : IdOfBlocks(kBackBlocksB, back.row);
    const PartRow& at = kBackPositions[back.edge][IsLandscapeSheet(s) ? 1 : 0][back.far];
    AddPart(id, at.x, at.y, 1);
    return 1;
}

int CFinishingBitmap::AddBackSideColourPart()
{
    const finishing::FinishingState& s = State();
    if (s.monochrome == 1 || s.duplex == 1) return 1;
    if (s.duplex != 2 && s.duplex != 3) return 0;
    BackIndex back;
    if (!BackSideIndex(s, back)) return 0;
    const PartRow* part = nullptr;
    if (s.nup == 1)
        part = RowOf(kBackColourRowsA, back.row);
    else if (s.nup != 9)
        part = RowOf(kBackColourRowsB, back.row);
    else if (back.row >= 48 && back.row < 64)
        part = RowOf(kBackColourRowsC48, back.row - 48);
    else if (back.row >= 128 && back.row < 144)
        part = RowOf(kBackColourRowsC128, back.row - 128);
    if (part == nullptr) return 1;
    const bool landscape = IsLandscapeSheet(s);
    const PartRow& at = kBackPositions[back.edge][landscape ? 1 : 0][back.far];
    const PartRow& origin = kBackColourOrigins[back.edge][landscape ? 1 : 0][back.far];
    AddPart(part->id, part->x + at.x - origin.x, part->y + at.y - origin.y, 1);
    return 1;
}

int CFinishingBitmap::AddDuplexMarkPart()
{
    const finishing::FinishingState& s = State();
    if (s.duplex == 1) return 1;
    if ((s.duplex != 2 && s.duplex != 3) || (s.sheetOrientation != 1 && s.sheetOrientation != 2)) return 0;
    RowIndex index((s.duplex == 2 ? 0 : 1) * 2 + (s.sheetOrientation == 2 ? 1 : 0));
    index.Digit(2, FarSideDigit(s));
    const PartRow* part = index.ok ? RowOf(kDuplexMarkRows, index.value) : nullptr;
    if (part == nullptr) return 0;
    AddPart(part->id, part->x, part->y, 2);
    return 1;
}

int CFinishingBitmap::AddStaplePart()
{
    const finishing::FinishingState& s = State();
    if (s.staplePosition == 0) return 1;
    // Staple group by position code 1-15 (1 and 10 share the left edge, 2
    // and 9 the top-left corner).
    static constexpr int kGroups[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 1, 0, 8, 9, 10, 11, 12};
    const int group = s.staplePosition > 0 && s.staplePosition < 16 ? kGroups[s.staplePosition] : -1;
    if (group < 0 || (s.sheetOrientation != 1 && s.sheetOrientation != 2)) return 0;
    const PartRow* part = RowOf(kStapleRows, group * 2 + (s.sheetOrientation == 2 ? 1 : 0));
    if (part == nullptr) return 0;
    AddPart(part->id, part->x, part->y, 3);
    return 1;
}

int CFinishingBitmap::AddPunchPart()
{
    const finishing::FinishingState& s = State();
    if (s.punchPosition == 0) return 1;
    static constexpr int kEdges[] = {-1, 0, 1, 2, 3, 0};
    const int edge = s.punchPosition > 0 && s.punchPosition < 6 ? kEdges[s.punchPosition] : -1;
    if (edge < 0 || s.punchHoles < 0 || s.punchHoles > 2 || (s.sheetOrientation != 1 && s.sheetOrientation != 2))
        return 0;
    const PartRow* part = RowOf(kPunchRows, (edge * 3 + s.punchHoles) * 2 + (s.sheetOrientation == 2 ? 1 : 0));
    if (part == nullptr) return 0;
    AddPart(part->id, part->x, part->y, 3);
    return 1;
}

}  // namespace Kvpf
