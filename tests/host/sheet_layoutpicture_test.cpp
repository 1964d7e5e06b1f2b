// The Layout tab's page-layout buttons, its N-up, booklet and poster
// picture and the poster and booklet dialog on the sample printer, as a
// person sees them through drvhost: the buttons leave "Booklet" to the
// booklet setting, the page orders' texts follow the pages per sheet, the
// listing names the picture each group of settings shows, and too many sheets per subset for a stapled booklet asks before
// the finishing goes off.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetLayoutPictureTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult Sheet(const std::string& steps) { return SamplePrinterHostTest::Sheet(steps, {.devmode = devmode_}); }
    // Stored as it stands: several cases combine settings that the sample's
    // constraints keep apart.
    void Set(const std::string& feature, const std::string& option)
    {
        // The core driver's own settings go through the constraints.
        const bool core = feature == "OutputColor" || feature == "Orientation" || feature == "OutputBin";
        const ProcessResult r =
            Run({core ? "set" : "set-value", kSamplePrinter, feature, option, "--devmode", devmode_});
        ASSERT_EQ(r.exitCode, 0) << feature << " " << option << ": " << r.out << r.err;
    }
    std::string Option(const std::string& feature)
    {
        return Output({"options", kSamplePrinter, feature, "--devmode", devmode_});
    }
    std::string devmode_;

    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        devmode_ = io_ + "/layout.dm";
    }
};

TEST_F(SheetLayoutPictureTest, PageLayoutButtonsOmitBookletAndBookletLayoutForcesIt)
{
    // A PCL printer, which prints posters (a PostScript one dims the poster).
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "PDLKind", "PCL"}).exitCode, 0);
    const ProcessResult r = Sheet("page Layout\nlist\nselect CMB_T005_BookletLayout On\nclick RB_T006_First\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Two buttons, the description's last option first; none for "Booklet".
    EXPECT_NE(r.out.find("  6624 Button enabled \"Poster\" RB_T006_First\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  6625 Button enabled,checked \"Normal\" RB_T006_Second\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\"Booklet\" RB_T006"), std::string::npos) << r.out;
    // With "BookletLayout" "On" the poster button still makes a booklet
    // ("MBPLCNN": colour output, portrait, no finishing), and no button is
    // ticked: neither the poster nor the normal layout is in force.
    const std::size_t forced =
        r.out.find("  6624 Button enabled \"Poster\" RB_T006_First\n  6625 Button enabled \"Normal\" RB_T006_Second\n");
    ASSERT_NE(forced, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    picture: 40156\n", forced), std::string::npos) << r.out;
    EXPECT_NE(Option("PageLayout").find("PageLayout \"Page Layout\" (list): Booklet "), std::string::npos);
}

// However the booklet was set, the Layout tab shows it in force: the
// booklet binding on, no page-layout button ticked (the booklet has none),
// the booklet's picture; and the job's header and pages are a booklet's.
TEST_F(SheetLayoutPictureTest, ABookletSetOnAnyRoadTicksNoPageLayoutButton)
{
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> sets;  // `set` on the devmode, in order
        const char* steps;                                      // on the Layout tab, before the listing
    } roads[] = {
        {"booklet binding set", {{"BookletLayout", "On"}}, ""},
        {"the core's pages per sheet", {{"%PagePerSheet", "Booklet"}}, ""},
        {"chosen on the tab", {}, "select CMB_T005_BookletLayout On\n"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        std::remove(devmode_.c_str());
        ASSERT_EQ(Run({"set", kSamplePrinter, "Copies", "1", "--devmode", devmode_}).exitCode, 0);
        for (const auto& [feature, option] : road.sets)
            ASSERT_EQ(Run({"set", kSamplePrinter, feature, option, "--devmode", devmode_}).exitCode, 0);
        const ProcessResult r = Sheet("page Layout\n" + std::string(road.steps) + "list\nok\n");
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        const std::size_t listed = r.out.rfind("page 4 \"Layout\"");
        ASSERT_NE(listed, std::string::npos) << r.out;
        const std::string tab = r.out.substr(listed);
        EXPECT_NE(tab.find("  1127 ComboBox enabled \"On\" CMB_T005_BookletLayout\n"), std::string::npos) << tab;
        EXPECT_EQ(tab.find("checked \"Poster\" RB_T006_First"), std::string::npos) << tab;
        EXPECT_NE(tab.find("  6625 Button enabled \"Normal\" RB_T006_Second\n"), std::string::npos) << tab;
        EXPECT_NE(tab.find("    picture: 40156\n"), std::string::npos) << tab;
        // What the sheet kept is a booklet by both settings the job reads.
        EXPECT_NE(Option("PageLayout").find("(list): Booklet "), std::string::npos) << Option("PageLayout");
        EXPECT_NE(Option("BookletLayout").find("(list): On "), std::string::npos) << Option("BookletLayout");
    }
}

TEST_F(SheetLayoutPictureTest, PageOrderTextsFollowTheNumberOfPagesPerSheetAtOnce)
{
    // Two pages a sheet side by side read "Left to Right"; four read as the
    // options say. The list follows each choice without leaving the tab.
    const ProcessResult r = Sheet("page Layout\nselect ICB_T005_MultipleUp 2Up\nitems CMB_T006_ImageOrder\n"
                                  "select CMB_T006_ImageOrder #1\nselect ICB_T005_MultipleUp 4Up\n"
                                  "items CMB_T006_ImageOrder\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const std::string twoUp = "    item #0 \"Left to Right\"\n    item #1 \"Right to Left\"\n"
                              "    item #2 \"Top to Bottom, then Right\"\n";
    const std::string fourUp = "    item #0 \"Left to Right, then Down\"\n    item #1 \"Right to Left, then Down\"\n";
    const std::size_t first = r.out.find(twoUp);
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(fourUp, first), std::string::npos) << r.out;
    EXPECT_NE(Option("ImageOrder").find("(list): Converse_Horz "), std::string::npos) << Option("ImageOrder");
}

TEST_F(SheetLayoutPictureTest, ListingNamesThePictureOfTheSettings)
{
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> settings;
        const char* steps;
        const char* picture;
    } cases[] = {
        {"plain page in automatic colour", {{"OutputColor", "Auto"}}, "page Layout\nlist\n", "picture: 40300\n"},
        // Colour output ("M"), portrait: "M4PQBR".
        {"4-up, converse vertical, outlines, rotated",
         {{"MultipleUp", "4Up"}, {"ImageOrder", "Converse_Vert"}, {"DrawOutlines", "On"}, {"ImageRotation", "All"}},
         "page Layout\nlist\n", "picture: 40547\n"},
        // Booklet N-up index (((3 x 4 + 3) x 2 + 0) x 3 + 2) x 2 + 1 = 185;
        // the booklet is folded by the booklet unit.
        {"8-up folded booklet",
         {{"Finisher", "CFinisherBooklet"}, {"PageLayout", "Booklet"}, {"MultipleUp", "8Up"}, {"ImageOrder", "Converse_Vert"},
          {"BookletFinishing", "Fold"}, {"DrawOutlines", "On"}},
         "page Layout\nlist\n", "picture: 14161\n"},
        {"4x4 poster with crop marks, rotated",
         {{"OutputColor", "Auto"}, {"PageLayout", "Poster"}, {"PosterMode", "4x4"}, {"PosterCropMarks", "On"},
          {"ImageRotation", "All"}},
         "page Layout\nlist\n", "picture: 21011\n"},
        {"fold in the booklet-creation dialog", {{"Finisher", "CFinisherBooklet"}, {"BookletFinishing", "Fold"}},
         "page Layout\nclick BTN_T006_BookletCreation\nlist\ncancel\n", "picture: 40284\n"},
    };
    for (const auto& c : cases) {
        std::remove(devmode_.c_str());
        for (const auto& [feature, option] : c.settings) Set(feature, option);
        const ProcessResult r = Sheet(std::string(c.steps) + "cancel\n");
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        EXPECT_NE(r.out.find(c.picture), std::string::npos) << c.name << ":\n" << r.out;
    }
}

TEST_F(SheetLayoutPictureTest, TooManySheetsPerSubsetAskAndYesTurnsTheFinishingOff)
{
    // The sheets per subset, which a PostScript printer dims, are typed on a
    // PCL printer.
    Output({"set", kSamplePrinter, "PDLKind", "PCL"});
    // A folded booklet needs the finisher with the folding unit.
    Output({"set", kSamplePrinter, "Finisher", "CFinisherBooklet"});
    for (const char* answer : {"yes", "no"}) {
        std::remove(devmode_.c_str());
        Set("PageLayout", "Booklet");
        Set("BookletFinishing", "FoldAndStaple");
        Set("FoldingType", "BiFoldAndStapleMultiple");
        // The tray a folded and stapled booklet goes to.
        Set("OutputBin", "BookletTray");
        const ProcessResult r =
            Sheet(std::string("page Layout\nclick BTN_T006_PosterBooklet\nclick RB_D061_CustomSubsets\nanswer ") + answer +
                  "\ntype SPN_D061_SheetsPerSubsets 20\nclick RB_D061_CustomSubsets\nlist\nok\nok\n");
        ASSERT_EQ(r.exitCode, 0) << answer << ": " << r.err;
        const bool yes = std::string(answer) == "yes";
        // The centre-margin information names the device's maximum in its
        // template.
        const std::size_t info = r.out.find("  6622 Static enabled \"Up to ");
        ASSERT_NE(info, std::string::npos) << r.out;
        const std::string infoLine = r.out.substr(info, r.out.find('\n', info) - info);
        EXPECT_EQ(infoLine.find("%s"), std::string::npos) << infoLine;
        EXPECT_NE(infoLine.find(" sheets per subset can be folded and stapled.\" TXT_D061_CenterMarginInfo"),
                  std::string::npos)
            << infoLine;
        EXPECT_NE(r.out.find("message \"Settings Will Change\": Setting Sheets per Subset to 20 conflicts with these "
                             "settings:\nPage Layout: Booklet\nDivide: Divide into Subsets\nBooklet Finishing: Fold and "
                             "Staple\n"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("Booklet Finishing: Off\nFold: Off\n -> " + std::string(answer)), std::string::npos) << r.out;
        // No puts the previous number back into the box and the setting.
        EXPECT_NE(r.out.find(yes ? "  6619 Edit enabled \"20\" SPN_D061_SheetsPerSubsets\n"
                                 : "  6619 Edit enabled \"5\" SPN_D061_SheetsPerSubsets\n",
                             r.out.find(" -> ")),
                  std::string::npos)
            << r.out;
        EXPECT_NE(Option("BookletFinishing").find(yes ? "(list): Off " : "(list): FoldAndStaple "), std::string::npos);
        EXPECT_NE(Option("FoldingType").find(yes ? "(list): Off " : "(list): BiFoldAndStapleMultiple "),
                  std::string::npos);
    }
}

}  // namespace
