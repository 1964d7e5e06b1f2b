// The parts of the poster and booklet layouts of the composed finishing
// picture and the six icons at its left. See finishingbitmap.h and
// finishingdigits.h.
#include "pages/finishing/finishingbitmap.h"
#include "pages/finishing/finishingdigits.h"

namespace Kvpf {

namespace {

using namespace finishing;

// Poster picture (class 2): 32 rows from 23990; position by orientation digit.
constexpr RuleTable kPosterRows{23990, 32};
constexpr PartRow kPosterAt[] = {{0, 93, 14}, {0, 86, 28}};
// Crop marks (class 2): 8 rows from 24026.
constexpr RuleTable kCropMarkRows{24026, 8};
constexpr PartRow kCropMarkAt[] = {{0, 94, 15}, {0, 87, 29}};
// Strip of 1 x 3 and 1 x 4 posters (class 2).
constexpr PartRow kStripRows[] = {{24022, 93, 14}, {24023, 93, 14}, {24024, 86, 28}, {24025, 86, 28}};

// Where the back copy of a booklet subset is moved.
constexpr int kSubsetDx[] = {35, -35, 29, 29};
constexpr int kSubsetDy[] = {29, 29, 35, -35};
// Back copy of the booklet sheet of a subset (class 2).
constexpr PartRow kSubsetSheetRows[] = {{23834, 135, 42}, {23835, 79, 42}, {23836, 114, 64}, {23837, 114, 3}};
// Fold-and-staple mark of the back copy and of the booklet (class 1).
// The booklet of one page a half (rows 0-3 of the booklet tables, by the
// booklet digit and the bind edge digit) is the sheet the job prints: it
// lies where the normal layout's sheet of its shape lies (a lying sheet for
// upright pages, an upright one for lying pages), its pages, their colour
// and the staples on its fold on its paper.
constexpr int kLyingBookletX = 87, kLyingBookletY = 27;
constexpr int kUprightBookletX = 95, kUprightBookletY = 15;
constexpr PartRow kSubsetFoldStapleRows[] = {{23838, 133, 65}, {23839, 132, 65}, {23840, 138, 62}, {23841, 137, 56}};
// The staples on the fold, along the middle of the sheet's paper.
constexpr PartRow kFoldStapleRows[] = {{23838, kLyingBookletX + 48, kLyingBookletY},
                                       {23839, kLyingBookletX + 48, kLyingBookletY},
                                       {23840, kUprightBookletX, kUprightBookletY + 48},
                                       {23841, kUprightBookletX, kUprightBookletY + 48}};
// Booklet sheet (class 2).
constexpr PartRow kBookletSheetRows[] = {{23842, kLyingBookletX, kLyingBookletY},
                                         {23843, kLyingBookletX, kLyingBookletY},
                                         {23844, kUprightBookletX, kUprightBookletY},
                                         {23845, kUprightBookletX, kUprightBookletY},
                                         {23846, 100, 13},
                                         {23847, 114, 13},
                                         {23848, 85, 29},
                                         {23849, 85, 38}};
// Booklet pages (class 1): rows 0-7 as listed (the pages turned, on the
// sheet's paper but for a margin of two pixels); rows 8-31 have the id
// 23846 plus the row at the position of their group.
constexpr PartRow kBookletPageRows[] = {
    {0, 0, 0},          {23850, kLyingBookletX + 2, kLyingBookletY + 2},
    {0, 0, 0},          {23851, kLyingBookletX + 2, kLyingBookletY + 2},
    {0, 0, 0},          {23852, kUprightBookletX + 2, kUprightBookletY + 2},
    {0, 0, 0},          {23853, kUprightBookletX + 2, kUprightBookletY + 2},
    {23854, 85, 29},    {23855, 85, 29},
    {23856, 85, 38},    {23857, 85, 38},  {23858, 100, 13},   {23859, 100, 13}, {23860, 125, 13},
    {23861, 125, 13},   {23862, 100, 13}, {23863, 100, 13},   {23864, 125, 13}, {23865, 125, 13},
    {23866, 85, 29},    {23867, 85, 29},  {23868, 85, 38},    {23869, 85, 38},  {23870, 85, 29},
    {23871, 85, 29},    {23872, 85, 38},  {23873, 85, 38},    {23874, 100, 13}, {23875, 100, 13},
    {23876, 125, 13},   {23877, 125, 13},
};
// Colour of the booklet pages (class 1): 23958 plus the row; rows 0-7 over
// the pages of the sheet, rows 8-31 where the booklet pages are.
constexpr RuleTable kBookletColourRows{23958, 32};
constexpr PartRow kBookletColourAt[] = {
    {0, kLyingBookletX + 2, kLyingBookletY + 2},     {0, kLyingBookletX + 2, kLyingBookletY + 2},
    {0, kLyingBookletX + 2, kLyingBookletY + 2},     {0, kLyingBookletX + 2, kLyingBookletY + 2},
    {0, kUprightBookletX + 2, kUprightBookletY + 2}, {0, kUprightBookletX + 2, kUprightBookletY + 2},
    {0, kUprightBookletX + 2, kUprightBookletY + 2}, {0, kUprightBookletX + 2, kUprightBookletY + 2}};
// N-up pages of a PLW booklet (class 1), by N-up count; positions by the
// pair (PLW booklet digit, bind edge digit).
constexpr RuleTable kBookletNup2{23878, 16};
constexpr RuleTable kBookletNup4{23894, 32};
constexpr RuleTable kBookletNup8{23926, 32};
constexpr PartRow kBookletNupAt28[] = {{0, 85, 29}, {0, 85, 58}, {0, 100, 13}, {0, 135, 13}};
constexpr PartRow kBookletNupAt4[] = {{0, 100, 13}, {0, 135, 13}, {0, 85, 29}, {0, 85, 58}};

// The icons' places in the column at the left.
constexpr POINT kOrientationIconAt{2, 0};
constexpr POINT kCollateIconAt{2, 32};
constexpr POINT kCoversIconAt{2, 64};
constexpr POINT kWatermarkIconAt{2, 96};
constexpr POINT kMixedSizeIconAt{36, 0};
constexpr POINT kFoldIconAt{36, 32};

bool IsNup248(const finishing::FinishingState& s) { return s.nup == 2 || s.nup == 4 || s.nup == 8; }
bool IsPosterStrip(const finishing::FinishingState& s) { return s.posterMode == 259 || s.posterMode == 260; }

// Booklet digit and bind edge digit after a start of 0.
RowIndex BookletIndex(const finishing::FinishingState& s)
{
    RowIndex index;
    index.Digit(2, BookletDigit(s)).Digit(2, BindEdgeDigit(s));
    return index;
}

// The booklet pages' row index (steps 6 and 7).
RowIndex BookletPagesIndex(const finishing::FinishingState& s, bool plw)
{
    int start = 0;
    if (plw) start = s.nup == 2 ? 1 : s.nup == 4 ? 2 : s.nup == 8 ? 3 : 0;
    RowIndex index(start);
    index.Digit(2, PlwBookletDigit(s, plw)).Digit(2, BindEdgeDigit(s)).Digit(2, RotationDigit(s));
    return index;
}

}  // namespace

int CFinishingBitmap::BuildPosterLayers()
{
    const finishing::FinishingState& s = State();
    int result = 1;
    // 1. The poster picture (the normal layout's layers for a strip).
    RowIndex poster(s.monochrome == 0 ? 1 : 0);
    poster.Digit(2, OrientationDigit(s));
    if (!poster.ok) {
        result = 0;
    } else if (IsPosterStrip(s)) {
        result = BuildLayers();
    } else {
        const int orientation = OrientationDigit(s);
        poster.Digit(4, PosterModeDigit(s)).Digit(2, RotationDigit(s));
        if (poster.ok && poster.value < kPosterRows.rows)
            AddPart(kPosterRows.firstId + poster.value, kPosterAt[orientation].x, kPosterAt[orientation].y, 2);
        else
            result = 0;
    }
    // 2. Crop marks.
    if (!IsPosterStrip(s) && s.posterCropMarks != 0) {
        RowIndex marks;
        marks.Digit(2, OrientationDigit(s)).Digit(4, PosterModeDigit(s));
        if (marks.ok && marks.value < kCropMarkRows.rows) {
            const PartRow& at = kCropMarkAt[OrientationDigit(s)];
            AddPart(kCropMarkRows.firstId + marks.value, at.x, at.y, 2);
        } else {
            result = 0;
        }
    }
    // 3. The strip over a 1 x 3 or 1 x 4 poster.
    if (IsPosterStrip(s)) {
        RowIndex strip;
        strip.Digit(2, OrientationDigit(s));
        if (strip.ok) {
            const PartRow& part = kStripRows[strip.value * 2 + (s.posterMode == 260 ? 1 : 0)];
            AddPart(part.id, part.x, part.y, 2);
        } else {
            result = 0;
        }
    }
    return result;
}

int CFinishingBitmap::BuildBookletLayers()
{
    // Every step runs whatever the earlier ones reported.
    const int results[] = {AddSubsetBackPart(),       AddSubsetBackPagesPart(), AddSubsetBackColourPart(),
                           AddSubsetFoldStaplePart(), AddBookletSheetPart(),    AddBookletPagesPart(),
                           AddBookletColourPart(),    AddBookletNupPart(),      AddFoldStaplePart()};
    for (int result : results)
        if (result != 1) return 0;
    return 1;
}

int CFinishingBitmap::AddSubsetBackPart()
{
    const finishing::FinishingState& s = State();
    if (s.divide == 0) return 1;
    const RowIndex index = BookletIndex(s);
    if (!index.ok) return 0;
    if (!IsPlw()) return 1;
    if (IsNup248(s)) {
        const std::size_t before = layers_.size();
        const int result = AddBookletSheetPart();
        if (result == 1 && layers_.size() > before) MoveLastPart(kSubsetDx[index.value], kSubsetDy[index.value]);
        return result;
    }
    const PartRow& part = kSubsetSheetRows[index.value];
    AddPart(part.id, part.x, part.y, 2);
    return 1;
}

int CFinishingBitmap::AddSubsetBackPagesPart()
{
    const finishing::FinishingState& s = State();
    if (!IsPlw() || s.divide == 0 || !IsNup248(s)) return 1;
    if (AddBookletPagesPart() == 0) return 0;
    const RowIndex index = BookletIndex(s);
    if (!index.ok) return 0;
    MoveLastPart(kSubsetDx[index.value], kSubsetDy[index.value]);
    return 1;
}

int CFinishingBitmap::AddSubsetBackColourPart()
{
    const finishing::FinishingState& s = State();
    if (!IsPlw() || s.divide == 0 || !IsNup248(s) || s.monochrome == 1) return 1;
    if (AddBookletColourPart() == 0) return 0;
    const RowIndex index = BookletIndex(s);
    if (!index.ok) return 0;
    MoveLastPart(kSubsetDx[index.value], kSubsetDy[index.value]);
    return 1;
}

int CFinishingBitmap::AddSubsetFoldStaplePart()
{
    const finishing::FinishingState& s = State();
    if (s.divide == 0 || s.foldAndStaple != 1) return 1;
    const RowIndex index = BookletIndex(s);
    if (!index.ok) return 0;
    const PartRow& part = kSubsetFoldStapleRows[index.value];
    AddPart(part.id, part.x, part.y, 1);
    return 1;
}

int CFinishingBitmap::AddBookletSheetPart()
{
    const finishing::FinishingState& s = State();
    RowIndex index(IsPlw() && IsNup248(s) ? 1 : 0);
    index.Digit(2, BookletDigit(s)).Digit(2, BindEdgeDigit(s));
    if (!index.ok) return 0;
    const PartRow& part = kBookletSheetRows[index.value];
    AddPart(part.id, part.x, part.y, 2);
    return 1;
}

int CFinishingBitmap::AddBookletPagesPart()
{
    const RowIndex index = BookletPagesIndex(State(), IsPlw());
    if (!index.ok) return 0;
    const PartRow& part = kBookletPageRows[index.value];
    AddPart(part.id, part.x, part.y, 1);
    return 1;
}

int CFinishingBitmap::AddBookletColourPart()
{
    const finishing::FinishingState& s = State();
    if (s.monochrome == 1) return 1;
    const RowIndex index = BookletPagesIndex(s, IsPlw());
    if (!index.ok) return 0;
    const PartRow& at = index.value < 8 ? kBookletColourAt[index.value] : kBookletPageRows[index.value];
    AddPart(kBookletColourRows.firstId + index.value, at.x, at.y, 1);
    return 1;
}

int CFinishingBitmap::AddBookletNupPart()
{
    const finishing::FinishingState& s = State();
    if (!IsPlw() || !IsNup248(s)) return 1;
    RowIndex index;
    index.Digit(2, PlwBookletDigit(s, true)).Digit(2, BindEdgeDigit(s));
    const int pair = index.value;
    index.Digits(ImageOrderDigit(s)).Digit(2, RotationDigit(s));
    const RuleTable& table = s.nup == 2 ? kBookletNup2 : s.nup == 4 ? kBookletNup4 : kBookletNup8;
    if (!index.ok || index.value >= table.rows) return 0;
    const PartRow& at = s.nup == 4 ? kBookletNupAt4[pair] : kBookletNupAt28[pair];
    AddPart(table.firstId + index.value, at.x, at.y, 1);
    return 1;
}

int CFinishingBitmap::AddFoldStaplePart()
{
    const finishing::FinishingState& s = State();
    if (s.foldAndStaple != 1) return 1;
    const RowIndex index = BookletIndex(s);
    if (!index.ok) return 0;
    const PartRow& part = kFoldStapleRows[index.value];
    AddPart(part.id, part.x, part.y, 1);
    return 1;
}

// ----- Icons ----------------------------------------------------------------

int CFinishingBitmap::AddOrientationIcon()
{
    const finishing::FinishingState& s = State();
    const int digit = OrientationDigit(s);
    if (digit < 0 || s.imageRotation < 0 || s.imageRotation > 3) return 0;
    AddPart(24157 + digit * 4 + s.imageRotation, kOrientationIconAt.x, kOrientationIconAt.y, 2);
    return 1;
}

int CFinishingBitmap::AddCollateIcon()
{
    AddPart(State().collate == 1 ? 24166 : 24165, kCollateIconAt.x, kCollateIconAt.y, 2);
    return 1;
}

int CFinishingBitmap::AddCoversIcon()
{
    const finishing::FinishingState& s = State();
    if (s.separators < 0 || s.separators > 1 || s.backCover < 0 || s.backCover > 1 || s.frontCover < 0 ||
        s.frontCover > 1 || s.bannerSheet < 0 || s.bannerSheet > 2)
        return 0;
    const int insert = s.ohpInsert == 0 ? 0 : s.ohpInsertPrinted == 0 ? 1 : 2;
    const int front = s.frontCover == 0 ? 0 : s.printOnFrontCover == 1 ? 1 : 2;
    const int banner = s.bannerSheet == 1 ? 1 : 0;
    const int withSheets = s.separators * 2 + s.backCover;
    // Row 0 (nothing chosen) is empty; without separators and back cover
    // the ids run from 24174, the other rows take 24191-24244 in row order.
    int id = 0;
    if (withSheets == 0)
        id = insert == 0 && front == 0 && banner == 0 ? 0 : 24173 + 6 * insert + 2 * front + banner;
    else
        id = 24191 + insert * 18 + (withSheets - 1) * 6 + front * 2 + banner;
    AddPart(id, kCoversIconAt.x, kCoversIconAt.y, 1);
    return 1;
}

int CFinishingBitmap::AddWatermarkIcon()
{
    const finishing::FinishingState& s = State();
    const int index = 4 * (s.headerFooter != 0 ? 1 : 0) + 2 * (s.watermark != 0 ? 1 : 0) + (s.formOverlay == 1 ? 1 : 0);
    AddPart(index == 0 ? 0 : 24166 + index, kWatermarkIconAt.x, kWatermarkIconAt.y, 2);
    return 1;
}

int CFinishingBitmap::AddMixedSizeIcon()
{
    const finishing::FinishingState& s = State();
    const bool mixedFinishing =
        s.staplePosition == 9 || s.staplePosition == 10 || s.punchPosition == 5 || s.foldCode == 6;
    if (s.mixedSize != 1 || !mixedFinishing) return 1;
    const int digit = OrientationDigit(s);
    if (digit < 0) return 0;
    AddPart(24245 + digit, kMixedSizeIconAt.x, kMixedSizeIconAt.y, 2);
    return 1;
}

int CFinishingBitmap::AddFoldIcon()
{
    const finishing::FinishingState& s = State();
    if (s.foldCode == 0) return 1;
    int group = 0;
    int digit = 0;
    switch (s.foldCode) {
    case 1:
    case 6: group = 0; digit = s.zFoldNotLeftBind; break;
    case 2: group = 1; digit = s.outsideFold; break;
    case 3: group = 2; digit = s.outsideFold; break;
    case 4: group = 3; digit = s.outsideFold; break;
    case 5: group = 4; digit = 0; break;
    default: return 0;
    }
    if (digit < 0 || digit > 1) return 0;
    AddPart(24247 + group * 2 + digit, kFoldIconAt.x, kFoldIconAt.y, 2);
    return 1;
}

}  // namespace Kvpf
