// The composed finishing picture's choice of parts: settings to the exact
// part list (id, position, class) of the normal, poster and booklet layouts
// with the icons, and the snapshot the parts are chosen from.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "pages/finishing/finishingbitmap.h"
#include "ui/fixtures/controls_fixture.h"

namespace controlstest {
namespace {

// One entry of a part list. The defaulted comparison covers the four fields, so a part with the
// right id at the wrong place or in the wrong class still fails.
struct ExpectedPart {
    int id;
    int x;
    int y;
    int partClass;
    bool operator==(const ExpectedPart&) const = default;
};

// Lets gtest print a differing list readably: the upright sheet of the first case appears as
// 23301@95,15/1, which is id, position and class.
std::ostream& operator<<(std::ostream& out, const ExpectedPart& p)
{
    return out << p.id << "@" << p.x << "," << p.y << "/" << p.partClass;
}

// Every setting the picture reads, at "nothing special": portrait, one page
// a sheet, simplex, colour, no finishing, no covers.
const std::map<std::string, std::string> kPlainSettings = {
    {"Orientation", "Portrait"},       {"NupOrientation", "Auto"},    {"MultipleUp", "None"},
    {"ImageOrder", "Regular_Horz"},    {"Duplex", "None"},            {"ColorMode", "Color"},
    {"OutputColor", "Color"},          {"Collate", "Off"},            {"OHPInsertEnabled", "Off"},
    {"OHPInsertPrint", "Blank"},       {"DrawOutlines", "Off"},       {"PageLayout", "None"},
    {"PosterMode", "2x2"},             {"PosterCropMarks", "Off"},    {"StapleInMenu", "Off"},
    {"PunchHoleInMenu", "None"},       {"BindEdge", "LeftTop"},       {"Divide", "NoSubsets"},
    {"ImageRotation", "Off"},          {"BookletFinishing", "Off"},   {"BannerSheet", "None"},
    {"AddFrontCover", "Off"},          {"PrintOnFrontCover", "Off"},  {"AddBackCover", "Off"},
    {"InsertSeparators", "Off"},       {"FormOverlay", "Off"},        {"EnableMixSizePrint", "False"},
    {"FoldingType", "Off"},            {"ZFoldHalfSheet", "Off"},     {"ZFoldHalfSheetOrientation", "LeftBind"},
    {"PDLKind", "PS"},                 {"wmName", ""},
};

// Turns settings into part lists without a dialog: the control gets a null parent window, and
// nothing is painted or loaded from a picture library here.
class FinishingPartsTest : public ControlsTest {
protected:
    // Lays the changes over the plain settings, lets the control choose its parts and copies them
    // in layer order. That order is part of the result, because later parts are drawn over earlier
    // ones.
    std::vector<ExpectedPart> PartsOf(const std::map<std::string, std::string>& changes)
    {
        // Replaces the whole option map, so nothing chosen by an earlier call reaches this one.
        model_.options = kPlainSettings;
        // Assignment through the index also adds features that the plain settings lack, such as
        // "1Staple" or "HFDateToPrint".
        for (const auto& [feature, option] : changes) model_.options[feature] = option;
        Kvpf::CFinishingBitmap picture(nullptr, &dataMgr_, nullptr, "BMP_T013_FinishingBitmap", 0);
        picture.BuildPartList();
        std::vector<ExpectedPart> parts;
        // The layer's flag is what the expected lists call the part's class.
        for (const auto& layer : picture.Layers()) parts.push_back({layer->id, layer->x, layer->y, layer->flag});
        return parts;
    }
};

TEST_F(FinishingPartsTest, SettingsGiveTheirExactPartLists)
{
    // Plain settings are portrait and uncollated, so most cases end with these two icons. Icons
    // stand 32 pixels apart in a column, and the second column starts 34 pixels to the right, at x
    // = 36.
    const ExpectedPart portraitIcon{24157, 2, 0, 2};
    const ExpectedPart uncollatedIcon{24165, 2, 32, 2};
    struct Case {
        const char* name;
        std::map<std::string, std::string> changes;
        std::vector<ExpectedPart> parts;
    };
    // The positions follow the sheet: an upright one lies at 95,15 with its pages at 97,17, a
    // lying one at 87,27 with its pages at 89,29, so pages start two pixels inside the corner. In
    // the PLW booklet the back copy repeats three of the front's ids, moved by 35,29, and comes
    // first so that the front covers it. The last case sets "ColorMode" to "Mono", which is why
    // its list has no colour part between the page and the staple.
    const Case cases[] = {
        {"one page in colour, long-edge duplex, one staple top left",
         {{"Duplex", "DuplexLongEdge"}, {"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}},
         {{23503, 149, 7, 1},
          {23679, 154, 16, 1},
          {23301, 95, 15, 1},
          {23303, 97, 17, 2},
          {23427, 103, 23, 1},
          {23796, 173, 3, 2},
          {23806, 97, 17, 3},
          portraitIcon,
          uncollatedIcon}},
        {"nine up: page table D, colour rows from 40",
         {{"MultipleUp", "9Up"}},
         {{23301, 95, 15, 1}, {26181, 97, 17, 2}, {26213, 97, 17, 1}, portraitIcon, uncollatedIcon}},
        {"six up: its own pages on the turned sheet of two up, with two up's colour",
         {{"MultipleUp", "6Up"}, {"ImageOrder", "Converse_Vert"}},
         {{23302, 87, 27, 1}, {26332, 89, 29, 2}, {23431, 89, 29, 1}, portraitIcon, uncollatedIcon}},
        {"six up in landscape: an upright sheet",
         {{"MultipleUp", "6Up"}, {"Orientation", "Landscape"}},
         {{23301, 95, 15, 1}, {26336, 97, 17, 2}, {23435, 97, 17, 1}, {24161, 2, 0, 2}, uncollatedIcon}},
        {"thirty-two up: landscape sheet and the second page part",
         {{"MultipleUp", "32Up"}},
         {{23302, 87, 27, 1},
          {23419, 89, 29, 2},
          {23463, 89, 29, 1},
          {23471, 89, 29, 2},
          portraitIcon,
          uncollatedIcon}},
        {"poster 2 x 2 in colour with crop marks",
         {{"PageLayout", "Poster"}, {"PosterCropMarks", "On"}},
         {{24008, 93, 14, 2}, {24027, 94, 15, 2}, portraitIcon, uncollatedIcon}},
        {"poster 1 x 3: the normal layers with the strip on top, never crop marks",
         {{"PageLayout", "Poster"}, {"PosterMode", "1x3"}, {"PosterCropMarks", "On"}},
         {{23301, 95, 15, 1},
          {23303, 97, 17, 2},
          {23427, 103, 23, 1},
          {24022, 93, 14, 2},
          portraitIcon,
          uncollatedIcon}},
        {"PLW booklet 4 up with custom subsets: moved back copies first",
         {{"PDLKind", "PLW"}, {"PageLayout", "Booklet"}, {"MultipleUp", "4Up"}, {"Divide", "CustomSubsets"}},
         {{23846, 135, 42, 2},
          {23862, 135, 42, 1},
          {23974, 135, 42, 1},
          {23846, 100, 13, 2},
          {23862, 100, 13, 1},
          {23974, 100, 13, 1},
          {23894, 100, 13, 1},
          portraitIcon,
          uncollatedIcon}},
        // The sheet as the job prints it, where the normal layout's lying
        // sheet lies: its colour and the staples on its fold on its paper.
        {"booklet on a PostScript printer: no back copies, no N-up pages",
         {{"PageLayout", "Booklet"}, {"MultipleUp", "4Up"}, {"Divide", "CustomSubsets"},
          {"BookletFinishing", "FoldAndStaple"}},
         {{23838, 133, 65, 1}, {23842, 87, 27, 2}, {23958, 89, 29, 1}, {23838, 135, 27, 1}, portraitIcon,
          uncollatedIcon}},
        {"booklet of landscape pages bound at the bottom, turned, black and white: the upright sheet and the pages "
         "turned",
         {{"PageLayout", "Booklet"}, {"Orientation", "Landscape"}, {"BindEdge", "RightBottom"},
          {"ImageRotation", "All"}, {"OutputColor", "Gray"}},
         {{23845, 95, 15, 2}, {23853, 97, 17, 1}, {24164, 2, 0, 2}, uncollatedIcon}},
        {"every icon: rotated landscape, collated, covers, watermark, mixed sizes, fold",
         {{"Orientation", "Landscape"},
          {"ImageRotation", "Landscape"},
          {"ColorMode", "Mono"},
          {"Collate", "On"},
          {"OHPInsertEnabled", "On"},
          {"OHPInsertPrint", "Printed"},
          {"AddFrontCover", "On"},
          {"BannerSheet", "StartPage"},
          {"wmName", "Draft"},
          {"HFDateToPrint", "On"},
          {"FormOverlay", "On"},
          {"EnableMixSizePrint", "True"},
          {"StapleInMenu", "Staple1"},
          {"FoldingType", "CTriFoldSingleOutside"}},
         {{23302, 87, 27, 1},
          {23306, 89, 29, 2},
          {23806, 89, 29, 3},
          {24162, 2, 0, 2},
          {24166, 2, 32, 2},
          {24190, 2, 64, 1},
          {24173, 2, 96, 2},
          {24246, 36, 0, 2},
          {24252, 36, 32, 2}}},
    };
    // Compares whole vectors, so a missing, additional or reordered part fails as well as a wrong
    // one. The case's name tells which settings were applied.
    for (const Case& c : cases) EXPECT_EQ(PartsOf(c.changes), c.parts) << c.name;
}

TEST_F(FinishingPartsTest, TwoUpInAVerticalOrderShowsThePagesAsTheJobPlacesThem)
{
    // Two pages fill their one row (or column) alike across or down, so
    // each vertical order draws the picture of its horizontal one, upright
    // or lying, one- or two-sided.
    const struct {
        // The order under test; the horizontal order beside it supplies the expected list, so no
        // part ids need to be written down here.
        const char* vertical;
        const char* horizontal;
    } orders[] = {{"Regular_Vert", "Regular_Horz"}, {"Converse_Vert", "Converse_Horz"}};
    for (const auto& order : orders)
        for (const char* orientation : {"Portrait", "Landscape"})
            for (const char* duplex : {"None", "DuplexLongEdge"}) {
                // The loops make 2 x 2 x 2 = 8 combinations, and the trace names the one a failure
                // belongs to.
                SCOPED_TRACE(std::string(order.vertical) + " " + orientation + " " + duplex);
                const std::map<std::string, std::string> base = {
                    {"MultipleUp", "2Up"}, {"Orientation", orientation}, {"Duplex", duplex}};
                // Both maps start as copies of the same base, so the image order is the only
                // setting that differs between the two lists.
                auto vertical = base, horizontal = base;
                vertical["ImageOrder"] = order.vertical;
                horizontal["ImageOrder"] = order.horizontal;
                const std::vector<ExpectedPart> parts = PartsOf(vertical);
                EXPECT_EQ(parts, PartsOf(horizontal));
                // Two lists that both lack the pages would be equal too, so equality alone proves
                // little. At least one id from 23307 to 23322 must be present.
                EXPECT_TRUE(std::any_of(parts.begin(), parts.end(),
                                        [](const ExpectedPart& p) { return p.id >= 23307 && p.id < 23323; }))
                    << "no page part";
            }
}

TEST_F(FinishingPartsTest, UnreadableSettingsGiveTheDocumentedSnapshot)
{
    // With an empty model no feature can be read, so every value in the snapshot below is a
    // fallback.
    model_.options.clear();
    Kvpf::CFinishingBitmap picture(nullptr, &dataMgr_, nullptr, "BMP_T013_FinishingBitmap", 0);
    Kvpf::finishing::FinishingState s;
    // Unreadable settings are no failure: the call still returns 1 and fills the snapshot. Only
    // the null pointer below gives 0.
    ASSERT_EQ(picture.ReadSettings(&s), 1);
    EXPECT_EQ(picture.ReadSettings(nullptr), 0);
    // Pairs each field with its name, so that a failure names the field instead of a position in a
    // list.
    const std::pair<const char*, int> fields[] = {
        {"nupOrientation", s.nupOrientation}, {"orientation", s.orientation},       {"collate", s.collate},
        {"duplex", s.duplex},                 {"nup", s.nup},                       {"imageOrder", s.imageOrder},
        {"pageLayout", s.pageLayout},         {"posterMode", s.posterMode},         {"posterCropMarks", s.posterCropMarks},
        {"bindEdge", s.bindEdge},             {"divide", s.divide},                 {"imageRotation", s.imageRotation},
        {"ohpInsert", s.ohpInsert},           {"ohpInsertPrinted", s.ohpInsertPrinted}, {"separators", s.separators},
        {"mixedSize", s.mixedSize},           {"bannerSheet", s.bannerSheet},       {"punchHoles", s.punchHoles},
        {"frontCover", s.frontCover},         {"formOverlay", s.formOverlay},       {"headerFooter", s.headerFooter},
        {"monochrome", s.monochrome},
    };
    // A feature that cannot be read does not simply count as off: N-up falls back to 32,
    // separators and mixed sizes to 1, but the banner sheet and punch holes to 0. Changing a
    // fallback changes the picture for models that lack the feature.
    const std::map<std::string, int> expected = {
        {"nupOrientation", 2}, {"orientation", 2}, {"collate", 0},         {"duplex", 3},     {"nup", 32},
        {"imageOrder", 6},     {"pageLayout", 2},  {"posterMode", 1028},   {"posterCropMarks", 1},
        {"bindEdge", 1},       {"divide", 2},      {"imageRotation", 3},   {"ohpInsert", 1},  {"ohpInsertPrinted", 1},
        {"separators", 1},     {"mixedSize", 1},   {"bannerSheet", 0},     {"punchHoles", 0}, {"frontCover", 0},
        {"formOverlay", 0},    {"headerFooter", 0}, {"monochrome", 0},
    };
    // A field listed above without an expected value makes at() throw, so it cannot pass
    // unnoticed.
    for (const auto& [name, value] : fields) EXPECT_EQ(value, expected.at(name)) << name;
}

TEST_F(FinishingPartsTest, ColourOutputAndTheSnapshotsComparedFieldByField)
{
    // "Mono" is black and white whatever the output colour says. "Gray" counts only while the mode
    // is "Color"; with another mode, or with none, the output stays in colour. A null mode stands
    // for a model without the feature.
    const struct {
        const char* colorMode;
        const char* outputColor;
        bool colour;
    } cases[] = {{"Mono", "Color", false}, {"Color", "Gray", false}, {"Other", "Gray", true},
                 {nullptr, "Gray", true},  {"Color", "Color", true}};
    for (const auto& c : cases) {
        // Restores the plain settings for each case, which also brings back the mode that the null
        // case erases.
        model_.options = kPlainSettings;
        if (c.colorMode != nullptr)
            model_.options["ColorMode"] = c.colorMode;
        else
            model_.options.erase("ColorMode");
        model_.options["OutputColor"] = c.outputColor;
        // A new control for each case, so the answer comes from the settings just applied and not
        // from an earlier case.
        Kvpf::CFinishingBitmap picture(nullptr, &dataMgr_, nullptr, "BMP_T013_FinishingBitmap", 0);
        EXPECT_EQ(picture.IsColourOutput(), c.colour) << (c.colorMode ? c.colorMode : "(none)") << c.outputColor;
    }
    model_.options = kPlainSettings;
    // The plain settings have an empty watermark name. Setting one first makes the comparison
    // below one between two names, not between a watermark and none.
    model_.options["wmName"] = "Draft";
    Kvpf::CFinishingBitmap picture(nullptr, &dataMgr_, nullptr, "BMP_T013_FinishingBitmap", 0);
    Kvpf::finishing::FinishingState before;
    Kvpf::finishing::FinishingState after;
    // This snapshot is kept as the reference for both comparisons, while the other one is read
    // again after each change.
    picture.ReadSettings(&before);
    // Another watermark name is the same picture; another duplex is not.
    model_.options["wmName"] = "Confidential";
    picture.ReadSettings(&after);
    EXPECT_EQ(before, after);
    // The plain settings are simplex, so this changes a field of the snapshot. Without this check,
    // a comparison that called everything equal would pass the one above.
    model_.options["Duplex"] = "DuplexTumble";
    picture.ReadSettings(&after);
    EXPECT_NE(before, after);
}

}  // namespace
}  // namespace controlstest
