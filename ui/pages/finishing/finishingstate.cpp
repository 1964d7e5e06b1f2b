// The settings snapshot of the composed finishing picture: see
// finishingstate.h and finishingbitmap.h.
#include "idatamgr.h"
#include "pages/finishing/finishingbitmap.h"
#include "pages/pagesettings.h"
#include "routines/publicfields.h"
#include "routines/queryroutines.h"

namespace Kvpf {

namespace {

// The first of the keywords the feature holds gives its code; none of them
// gives `otherwise`.
struct KeywordCode {
    const char* keyword;
    int code;
};

// N is deduced from the array, so a table needs no terminator or count. The fallback takes in
// unknown keywords as well as the option a table leaves out, so a new option needs a row of its
// own.
template <std::size_t N>
int SnapshotCode(IDataMgr*& dataMgr, const char* feature, const KeywordCode (&codes)[N], int otherwise)
{
    for (const KeywordCode& row : codes)
        if (IsSettingValue(dataMgr, feature, row.keyword)) return row.code;
    return otherwise;
}

// The value of the public field the feature's option stands for; none of
// the options gives `otherwise`.
int SnapshotField(IDataMgr*& dataMgr, const char* feature, std::span<const PublicFieldOption> options, int otherwise)
{
    for (const PublicFieldOption& row : options)
        if (IsSettingValue(dataMgr, feature, row.option)) return row.value;
    return otherwise;
}

// The result of the lookup is dereferenced at once, so the keyword must be one that
// FindPublicField knows.
const PublicField& PublicFieldOf(const char* keyword) { return *FindPublicField(keyword); }

// Gives exactly 0 or 1, which the layout code relies on when it multiplies flags into part ids or
// compares them with 1.
int SnapshotFlag(bool value) { return value ? 1 : 0; }

}  // namespace

bool CFinishingBitmap::IsColourOutput() { return PrintsInColour(dataMgr_); }

// Fails only for a null state. Without a device model the call still succeeds: sheetOrientation
// becomes 2, and the staple, punch and fold codes become 0.
int CFinishingBitmap::ReadSettings(finishing::FinishingState* state)
{
    if (state == nullptr) return 0;
    // The helpers take the pointer by reference, so this alias hands them the member itself, not a
    // copy.
    IDataMgr*& d = dataMgr_;
    finishing::FinishingState& s = *state;
    auto is = [&](const char* feature, const char* option) { return IsSettingValue(d, feature, option); };
    IDeviceModelMgr* model = d != nullptr ? d->GetDeviceModelMgr() : nullptr;

    static constexpr KeywordCode kNupOrientation[] = {{"Auto", 0}, {"Portrait", 1}};
    s.nupOrientation = static_cast<std::int16_t>(SnapshotCode(d, "NupOrientation", kNupOrientation, 2));
    s.orientation =
        static_cast<std::int16_t>(SnapshotField(d, "Orientation", PublicFieldOf("Orientation").options, DMORIENT_LANDSCAPE));
    s.sheetOrientation =
        static_cast<std::int16_t>(model != nullptr && GetSheetOrientation(*model) == "Portrait" ? 1 : 2);
    s.collate = SnapshotField(d, "Collate", PublicFieldOf("Collate").options, DMCOLLATE_FALSE);
    s.duplex = static_cast<std::int16_t>(
        SnapshotField(d, kDescribedDuplex.feature, kDescribedDuplex.options, DMDUP_HORIZONTAL));
    // Inverted: 1 stands for no colour and makes the booklet colour steps add nothing.
    s.monochrome = static_cast<std::int16_t>(SnapshotFlag(!IsColourOutput()));
    s.ohpInsert = SnapshotFlag(!is("OHPInsertEnabled", "Off"));
    // Six pages a sheet have pictures of their own, which the job's six
    // pages (three by two) need: the thirty-two-up pictures would show
    // another sheet.
    static constexpr KeywordCode kNup[] = {{"None", 1}, {"2Up", 2}, {"4Up", 4},  {"6Up", 6},
                                           {"8Up", 8},  {"9Up", 9}, {"16Up", 16}};
    s.nup = static_cast<std::int16_t>(SnapshotCode(d, "MultipleUp", kNup, 32));
    // The two branches share no code: 0 to 2 belong to two pages a sheet, 3 to 6 to the other
    // counts. The fallback differs too, 0 here and 6 below.
    if (is("MultipleUp", "2Up")) {
        // Two pages side by side fill their one row (or column) alike
        // across or down: the job places "Top to Bottom, then Right" as
        // "Left to Right" and "Top to Bottom, then Left" as "Right to Left".
        static constexpr KeywordCode kOrder2[] = {
            {"Regular_Horz", 1}, {"Regular_Vert", 1}, {"Converse_Horz", 2}, {"Converse_Vert", 2}};
        s.imageOrder = static_cast<std::int16_t>(SnapshotCode(d, "ImageOrder", kOrder2, 0));
    } else {
        static constexpr KeywordCode kOrder[] = {{"Regular_Horz", 3}, {"Regular_Vert", 4}, {"Converse_Horz", 5}};
        s.imageOrder = static_cast<std::int16_t>(SnapshotCode(d, "ImageOrder", kOrder, 6));
    }
    s.drawOutlines = SnapshotFlag(is("DrawOutlines", "On"));
    static constexpr KeywordCode kLayout[] = {{"None", 0}, {"Poster", 1}};
    s.pageLayout = static_cast<std::int16_t>(SnapshotCode(d, "PageLayout", kLayout, 2));
    static constexpr KeywordCode kPoster[] = {{"1x2", 258}, {"1x3", 259}, {"1x4", 260}, {"2x2", 514}, {"3x3", 771}};
    // Each code is the first figure times 256 plus the second: 1x3 gives 256 + 3 = 259, 3x3 gives
    // 768 + 3 = 771. The layout code picks out strips by 259 and 260.
    s.posterMode = static_cast<std::int16_t>(SnapshotCode(d, "PosterMode", kPoster, 1028));
    s.posterCropMarks = SnapshotFlag(!is("PosterCropMarks", "Off"));
    std::u16string watermark;
    // The order of the tests matters: the pointer is checked before the call, and the string is
    // read only after the call has filled it. An empty name counts as no watermark.
    s.watermark = static_cast<std::int8_t>(
        SnapshotFlag(d != nullptr && d->GetOptionW("wmName", watermark) == S_OK && !watermark.empty()));
    s.staplePosition = static_cast<std::int16_t>(model != nullptr ? GetStaplePositions(*model) : 0);
    s.punchPosition = static_cast<std::int16_t>(model != nullptr ? GetPunchPositions(*model) : 0);
    s.bindEdge = static_cast<std::int16_t>(SnapshotFlag(!is("BindEdge", "LeftTop")));
    static constexpr KeywordCode kDivide[] = {{"NoSubsets", 0}, {"AutoSubsets", 1}};
    // The subset steps test only for 0, so codes 1 and 2 both draw the back copy.
    s.divide = static_cast<std::int8_t>(SnapshotCode(d, "Divide", kDivide, 2));
    static constexpr KeywordCode kRotation[] = {{"Off", 0}, {"Landscape", 1}, {"Portrait", 2}};
    // The codes must stay within 0 to 3, as AddOrientationIcon rejects others and adds the code to
    // the icon id: orientation digit 1 with Portrait gives 24157 + 4 + 2 = 24163.
    s.imageRotation = static_cast<std::int8_t>(SnapshotCode(d, "ImageRotation", kRotation, 3));
    s.ohpInsertPrinted = static_cast<std::int8_t>(SnapshotFlag(!is("OHPInsertPrint", "Blank")));
    static constexpr KeywordCode kHoles[] = {{"3Hole", 2}, {"4Hole", 1}};
    // The codes don't follow the number of holes: four holes give 1, three give 2.
    s.punchHoles = static_cast<std::int8_t>(SnapshotCode(d, "PunchHoleInMenu", kHoles, 0));
    s.foldAndStaple = SnapshotFlag(is("BookletFinishing", "FoldAndStaple"));
    static constexpr KeywordCode kBanner[] = {{"None", 2}, {"StartPage", 1}};
    // AddCoversIcon accepts 0 to 2 but shows a banner only for 1, so 0 and 2 look alike there.
    s.bannerSheet = static_cast<std::int8_t>(SnapshotCode(d, "BannerSheet", kBanner, 0));
    s.frontCover = static_cast<std::int16_t>(SnapshotFlag(is("AddFrontCover", "On")));
    s.printOnFrontCover = SnapshotFlag(is("PrintOnFrontCover", "On"));
    s.backCover = static_cast<std::int16_t>(SnapshotFlag(is("AddBackCover", "On")));
    // Must be 0 or 1, since AddCoversIcon packs it with the back cover as separators * 2 +
    // backCover. Separators alone give 2, hence icon 24191 + 6 = 24197.
    s.separators = static_cast<std::int16_t>(SnapshotFlag(!is("InsertSeparators", "Off")));
    s.formOverlay = static_cast<std::int8_t>(SnapshotFlag(is("FormOverlay", "On")));
    s.mixedSize = SnapshotFlag(!is("EnableMixSizePrint", "False"));
    // AddFoldIcon draws nothing for 0, knows 1 to 6 and reports failure for other codes.
    s.foldCode = static_cast<std::int8_t>(model != nullptr ? GetFoldingOptions(*model) : 0);
    // Read by AddFoldIcon for fold codes 1 and 6 only.
    s.zFoldNotLeftBind = static_cast<std::int8_t>(SnapshotFlag(!is("ZFoldHalfSheetOrientation", "LeftBind")));
    // Picks the second icon of a pair for fold codes 2 to 4: code 3 with an outside fold gives
    // 24247 + 2 * 2 + 1 = 24252.
    s.outsideFold = static_cast<std::int8_t>(SnapshotFlag(is("FoldingType", "CTriFoldSingleOutside") ||
                                                          is("FoldingType", "ZTriFoldSingleOutside") ||
                                                          is("FoldingType", "BiFoldSingleOutside")));
    static constexpr const char* kHeaderFooterItems[] = {"HFUserNameToPrint", "HFUserIDToPrint",
                                                          "HFDocNameToPrint",  "HFPageNumberToPrint",
                                                          "HFDateToPrint",     "HFTimeToPrint"};
    // Cleared first because the loop only ever sets it, and the caller's state may hold an earlier
    // value. One item that is on is enough.
    s.headerFooter = 0;
    for (const char* item : kHeaderFooterItems)
        if (is(item, "On")) s.headerFooter = 1;
    return 1;
}

}  // namespace Kvpf
