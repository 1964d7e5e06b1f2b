// The N-up, booklet and poster layout picture: the maps made from the naming
// rules hold every code once with its own id and nothing else, the settings
// give the code the rules name, and the picture control follows the current
// settings on every refresh.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "controls/dlgclasses/bitmaps.h"
#include "pages/nupbooklet.h"
#include "ui/fixtures/controls_fixture.h"

namespace controlstest {
namespace {

namespace nb = Kvpf::nupbooklet;

TEST(NupBookletMaps, SampledCodesGiveTheirIdsAndOthersNone)
{
    const nb::PictureMaps& maps = nb::GetPictureMaps();
    const struct {
        const char* code;
        std::uint32_t id;
        bool poster;
    } cases[] = {
        // Booklet codes: orientation weighs more than finishing.
        {"CBPLCNN", 40028, false}, {"CBPLCNNB", 40029, false}, {"CBPLCNR", 40030, false},
        {"CBPLCHN", 40032, false}, {"CBPLSNN", 40036, false},  {"CBPRCNN", 40044, false},
        {"CHPLCNN", 40060, false}, {"CBLLCNN", 40092, false},  {"MBPLCNN", 40156, false},
        {"MHLRSHRB", 40283, false},
        // N-up codes, one block per pages-per-sheet letter.
        {"C1PNNN", 40300, false}, {"C1PNNR", 40301, false}, {"C1LNNN", 40302, false}, {"C2PNNN", 40304, false},
        {"C2PRBR", 40311, false}, {"C4PNNN", 40320, false}, {"C4PQBR", 40335, false}, {"C4LNNN", 40336, false},
        {"C9PNNN", 40416, false}, {"CAPNNN", 40448, false}, {"CCPNNN", 40480, false}, {"CCLQBR", 40511, false},
        {"M1PNNN", 40512, false}, {"M4LQBR", 40563, false}, {"MCLQBR", 40723, false},
        // Posters.
        {"CPP2NN", 21000, true}, {"CPP4CR", 21011, true}, {"CPP12NN", 21012, true}, {"CPP12CR", 21015, true},
        {"CPP13NN", 21016, true}, {"CPP14NR", 21019, true}, {"CPL2NN", 21020, true}, {"MBP2NN", 21040, true},
        {"MBP4NR", 21049, true},  {"MBL14NR", 21079, true},
        // Codes no rule names: 2-up has no vertical orders, single strips of
        // three or four tiles no crop marks, a code without its count letter.
        {"C2PCNN", 0, false}, {"C2PQBR", 0, false}, {"CPP13CN", 0, true}, {"MBL14CR", 0, true},
        {"CPNNN", 0, false}, {"", 0, false}, {"C1PNNNX", 0, false}, {"CBPLCNN", 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nb::FindPicture(c.poster ? maps.poster : maps.layout, c.code), c.id) << c.code;
    // Looking up adds nothing.
    EXPECT_EQ(maps.layout.size(), nb::kBookletCodeCount + nb::kNupCodeCount);
    EXPECT_EQ(maps.poster.size(), nb::kPosterCodeCount);
}

TEST(NupBookletMaps, EveryIdOfEachRangeBelongsToExactlyOneCode)
{
    const nb::PictureMaps maps = nb::BuildPictureMaps();
    std::set<std::uint32_t> layoutIds;
    for (const auto& [code, id] : maps.layout) layoutIds.insert(id);
    std::set<std::uint32_t> expected;
    for (std::uint32_t id = 40028; id < 40028 + 256; ++id) expected.insert(id);
    for (std::uint32_t id = 40300; id <= 40723; ++id) expected.insert(id);
    EXPECT_EQ(layoutIds, expected);
    // The fold pictures sit between the two ranges and belong to no code.
    EXPECT_EQ(layoutIds.count(nb::kFoldPicture), 0u);
    EXPECT_EQ(layoutIds.count(nb::kFoldAndStaplePicture), 0u);

    std::set<std::uint32_t> posterIds;
    for (const auto& [code, id] : maps.poster) posterIds.insert(id);
    EXPECT_EQ(posterIds.size(), 80u);
    EXPECT_EQ(*posterIds.begin(), 21000u);
    EXPECT_EQ(*posterIds.rbegin(), 21079u);
}

TEST(NupBookletMaps, BookletNupTableRunsFrom14000To14167WithoutVerticalTwoUp)
{
    std::set<std::uint32_t> ids;
    std::size_t zeros = 0;
    for (std::uint32_t id : nb::kBookletNupTable) {
        if (id == 0)
            ++zeros;
        else
            ids.insert(id);
    }
    // 2-up with a vertical order (2 orders x 12) has no picture.
    EXPECT_EQ(zeros, 24u);
    EXPECT_EQ(ids.size(), 168u);
    EXPECT_EQ(*ids.begin(), 14000u);
    EXPECT_EQ(*ids.rbegin(), 14167u);
}

// The settings of a case: the defaults below with the case's changes, in
// colour unless `colour` is false.
nb::LayoutPictureSettings NupBookletCase(
    std::initializer_list<std::pair<std::string nb::LayoutPictureSettings::*, const char*>> changes, bool colour = true)
{
    nb::LayoutPictureSettings s;
    s.pageLayout = "None";
    s.multipleUp = "None";
    s.imageOrder = "Regular_Horz";
    s.colour = colour;
    s.orientation = "Portrait";
    s.imageRotation = "Off";
    s.drawOutlines = "Off";
    s.bookletFinishing = "Off";
    s.bindEdge = "LeftTop";
    s.divide = "NoSubsets";
    s.bookletLayout = "Off";
    s.posterMode = "2x2";
    s.posterCropMarks = "Off";
    s.isOpenBookletCreationDialog = "False";
    for (const auto& [member, value] : changes) s.*member = value;
    return s;
}

TEST(NupBookletSelection, SettingsChooseThePictureOfTheirCode)
{
    using S = nb::LayoutPictureSettings;
    const struct {
        const char* name;
        nb::LayoutPictureSettings settings;
        std::uint32_t id;
    } cases[] = {
        {"plain page", NupBookletCase({}), 40300},
        {"4-up converse vertical, outlines, all rotated, landscape, black and white",
         NupBookletCase({{&S::multipleUp, "4Up"}, {&S::imageOrder, "Converse_Vert"}, {&S::drawOutlines, "On"},
                         {&S::imageRotation, "All"}, {&S::orientation, "Landscape"}},
                        false),
         40563},
        {"rotation equal to the orientation", NupBookletCase({{&S::imageRotation, "Portrait"}}), 40301},
        {"2-up vertical order reads as regular", NupBookletCase({{&S::multipleUp, "2Up"}, {&S::imageOrder, "Regular_Vert"}}),
         40304},
        // Two pages side by side fill their row alike down or across.
        {"2-up top to bottom, then left reads as right to left",
         NupBookletCase({{&S::multipleUp, "2Up"}, {&S::imageOrder, "Converse_Vert"}}), 40308},
        {"count outside the list leaves the code short", NupBookletCase({{&S::multipleUp, "3Up"}}), 0},
        {"fold in the booklet-creation dialog",
         NupBookletCase({{&S::isOpenBookletCreationDialog, "True"}, {&S::bookletFinishing, "Fold"},
                         {&S::multipleUp, "4Up"}}),
         40284},
        {"fold and staple in the booklet-creation dialog",
         NupBookletCase({{&S::isOpenBookletCreationDialog, "True"}, {&S::bookletFinishing, "FoldAndStaple"}}), 40285},
        {"no finishing in the booklet-creation dialog", NupBookletCase({{&S::isOpenBookletCreationDialog, "True"}}),
         40300},
        {"fold with booklet layout on", NupBookletCase({{&S::isOpenBookletCreationDialog, "True"},
                                                       {&S::bookletFinishing, "Fold"}, {&S::bookletLayout, "On"}}),
         40300},
        // Booklets: "CBPLCNN" is 40028; Fold sets H at 2, FoldAndStaple H at 2
        // and 6, outlines add B.
        {"booklet", NupBookletCase({{&S::pageLayout, "Booklet"}}), 40028},
        {"folded booklet", NupBookletCase({{&S::pageLayout, "Booklet"}, {&S::bookletFinishing, "Fold"}}), 40060},
        {"stapled booklet with outlines",
         NupBookletCase({{&S::pageLayout, "Booklet"}, {&S::bookletFinishing, "FoldAndStaple"}, {&S::drawOutlines, "On"}}),
         40065},
        {"9-up booklet uses the booklet code", NupBookletCase({{&S::pageLayout, "Booklet"}, {&S::multipleUp, "9Up"}}),
         40028},
        {"8-up booklet, converse vertical, landscape, fold, outlines",
         NupBookletCase({{&S::pageLayout, "Booklet"}, {&S::multipleUp, "8Up"}, {&S::imageOrder, "Converse_Vert"},
                         {&S::orientation, "Landscape"}, {&S::bookletFinishing, "Fold"}, {&S::drawOutlines, "On"}}),
         14167},
        {"2-up booklet in a vertical order has no picture",
         NupBookletCase({{&S::pageLayout, "Booklet"}, {&S::multipleUp, "2Up"}, {&S::imageOrder, "Regular_Vert"}}), 0},
        {"2-up booklet, converse horizontal",
         NupBookletCase({{&S::pageLayout, "Booklet"}, {&S::multipleUp, "2Up"}, {&S::imageOrder, "Converse_Horz"}}),
         14012},
        // Posters.
        {"poster 2x2", NupBookletCase({{&S::pageLayout, "Poster"}}), 21000},
        {"poster 4x4 with crop marks, rotated",
         NupBookletCase({{&S::pageLayout, "Poster"}, {&S::posterMode, "4x4"}, {&S::posterCropMarks, "On"},
                         {&S::imageRotation, "All"}}),
         21011},
        {"poster 1x3 with crop marks has no picture",
         NupBookletCase({{&S::pageLayout, "Poster"}, {&S::posterMode, "1x3"}, {&S::posterCropMarks, "On"}}), 0},
        {"unread page layout is a poster", NupBookletCase({{&S::pageLayout, ""}}), 21000},
    };
    const nb::PictureMaps& maps = nb::GetPictureMaps();
    for (const auto& c : cases) EXPECT_EQ(nb::SelectPicture(maps, c.settings), c.id) << c.name;
}

TEST(NupBookletSelection, CodesSpellTheSettingsLetterByLetter)
{
    using S = nb::LayoutPictureSettings;
    EXPECT_EQ(nb::MakeNupCode(NupBookletCase({{&S::multipleUp, "16Up"}, {&S::imageOrder, "Converse_Horz"},
                                              {&S::drawOutlines, "On"}})),
              "CAPRBN");
    EXPECT_EQ(nb::MakeBookletCode(NupBookletCase({{&S::bindEdge, "RightBottom"}, {&S::divide, "CustomSubsets"},
                                                  {&S::bookletFinishing, "FoldAndStaple"}})),
              "CHPRSHN");
    EXPECT_EQ(nb::MakePosterCode(NupBookletCase({{&S::posterMode, "1x4"}}, false)), "MBP14NN");
    // Both rotation settings unread compare equal, as the rule reads them.
    EXPECT_EQ(nb::MakeNupCode(NupBookletCase({{&S::imageRotation, ""}, {&S::orientation, ""}})), "C1LNNR");
}

class NupBookletControlTest : public ControlsTest {};

TEST_F(NupBookletControlTest, ThePictureFollowsTheCurrentSettingsAndIsAlwaysRedrawn)
{
    model_.options = {{"PageLayout", "None"},   {"MultipleUp", "None"}, {"OutputColor", "Auto"},
                      {"Orientation", "Portrait"}, {"ImageRotation", "Off"}};
    Kvpf::CBitmapCtrl_NupBooklet control(nullptr, &dataMgr_, nullptr, "BMP_T006_BookletFinishingBitmap", 0);
    EXPECT_EQ(control.LoadNamedBitmap(), 40300u);
    EXPECT_TRUE(control.NeedsRedraw(false, false));
    model_.options["PageLayout"] = "Poster";
    model_.options["PosterMode"] = "3x3";
    EXPECT_EQ(control.GetPictureID(), 21004);
}

// The picture is in colour while the job prints in colour, Color as Auto
// Color, and in greys under Black and White, set by the description's
// colour mode or by the core's: a picture of its own in greys, or (a
// booklet of several pages a side, which has none) its ink drawn grey.
TEST_F(NupBookletControlTest, ThePictureIsInColourExactlyWhileTheJobPrintsInColour)
{
    const struct {
        const char* colorMode;
        const char* outputColor;
        const char* layout;
        const char* pages;
        std::uint32_t id;
        bool drawnGrey;
    } cases[] = {
        {"Color", "Auto", "None", "None", 40300, false},   {"Color", "Color", "None", "None", 40300, false},
        {"Color", "Gray", "None", "None", 40512, false},   {"Mono", "Auto", "None", "None", 40512, false},
        {"Color", "Auto", "Booklet", "2Up", 14000, false}, {"Color", "Gray", "Booklet", "2Up", 14000, true},
        {"Mono", "Auto", "Booklet", "8Up", 14120, true},   {"Mono", "Auto", "Booklet", "None", 40156, false},
    };
    for (const auto& c : cases) {
        model_.options = {{"PageLayout", c.layout},       {"MultipleUp", c.pages},   {"ColorMode", c.colorMode},
                          {"OutputColor", c.outputColor}, {"Orientation", "Portrait"}, {"ImageRotation", "Off"},
                          {"ImageOrder", "Regular_Horz"}, {"BookletFinishing", "Off"}, {"DrawOutlines", "Off"},
                          {"BindEdge", "LeftTop"},        {"Divide", "NoSubsets"}};
        Kvpf::CBitmapCtrl_NupBooklet control(nullptr, &dataMgr_, nullptr, "BMP_T006_BookletFinishingBitmap", 0);
        SCOPED_TRACE(std::string(c.colorMode) + " " + c.outputColor + " " + c.layout + " " + c.pages);
        EXPECT_EQ(control.LoadNamedBitmap(), c.id);
        EXPECT_EQ(control.DrawsInGrey(), c.drawnGrey);
    }
}

}  // namespace
}  // namespace controlstest
