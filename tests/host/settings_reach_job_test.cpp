// What a person sets through the host program reaches the job: the job's
// own settings (copies, orientation, collation, pages per sheet) made with
// `set` or `print --set`, and a favorite saved and loaded with a setting of
// the core driver, checked in the job's bytes and in Ghostscript's
// rendering of it; a setting that is not kept is refused with its reason;
// every feature a person sets for the device (finishing, media, special
// pages, toner, image quality and colour, notification) reaches the job
// both from the sheet and from `set`/`print --set`, and what a PostScript
// job cannot use (the header/footer, the poster, the booklet's subsets, the
// font setup, the image type outside the general graphics mode) is dimmed
// with a tip that says why; and a
// fresh user starts from one paper, colour and two-sided printing on every
// road.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "run_process.h"
#include "win/devmode.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

// One page as Ghostscript drew it: the extent of what it marked, and its
// lower left corner in points from the sheet's.
struct DrawnPage {
    double width = 0;
    double height = 0;
    double left = 0;
    double bottom = 0;
};

class SettingsReachJobTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string Letter() const { return std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps"; }

    std::string ReadJob(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Prints the three-page letter with the devmode file (when one was
    // made, else the user's default devmode) and the --set values; the
    // job's bytes.
    std::string PrintJob(const std::string& devmode, const std::vector<std::string>& sets)
    {
        std::vector<std::string> args = {"print", kSamplePrinter};
        if (std::filesystem::exists(devmode)) args.insert(args.end(), {"--devmode", devmode});
        for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
        const std::string output = io_ + "/job.prn";
        args.insert(args.end(), {Letter(), output});
        const ProcessResult printed = Run(args);
        EXPECT_EQ(printed.exitCode, 0) << printed.err;
        return ReadJob(output);
    }

    // The job's PostScript run after the printer's resident procedures,
    // each page's marked extent as the bounding-box device reports it.
    std::vector<DrawnPage> Render(const std::string& job)
    {
        std::vector<DrawnPage> pages;
        const std::size_t start = job.find("%!PS");
        if (start == std::string::npos) {
            ADD_FAILURE() << "no PostScript in the job";
            return pages;
        }
        const std::size_t end = job.find("\x1B%-12345X", start);
        const std::string file = io_ + "/job.ps", log = io_ + "/gs.log";
        std::ofstream(file, std::ios::binary) << job.substr(start, end == std::string::npos ? end : end - start);
        const std::string command = "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox " + std::string(KVPF_SOURCE_DIR) +
                                    "/samples/printer/gs/resident.ps " + file + " > " + log + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ReadJob(log);
        std::istringstream lines(ReadJob(log));
        std::string line;
        while (std::getline(lines, line)) {
            double left = 0, bottom = 0, right = 0, top = 0;
            if (std::sscanf(line.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &left, &bottom, &right, &top) == 4)
                pages.push_back({right - left, top - bottom, left, bottom});
        }
        return pages;
    }

    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript (scripts/setup.sh)";
    }
};

// A job setting made one way or another, and what the job then carries.
struct JobSettingCase {
    const char* name;
    std::vector<std::vector<std::string>> sets;  // `set` commands on the devmode file, in order
    std::vector<std::string> printSets;          // print --set values
    const char* copies;                          // the job's copies line, empty for none
    std::size_t sheets;                          // pages Ghostscript draws
    std::optional<bool> landscape;               // the drawn pages are wider than tall (unchecked: none)
    const char* pagesPerSheet = nullptr;         // the job header's pages a sheet (unchecked: none)
};

TEST_F(SettingsReachJobTest, JobSettingsMadeWithSetOrPrintSetReachTheJob)
{
    const JobSettingCase cases[] = {
        {"CopiesBySet", {{"Copies", "3"}}, {}, "<</NumCopies 3 /Collate true>>", 3, false},
        {"CopiesByPrintSetAreCollatedAsShown", {}, {"Copies=2"}, "<</NumCopies 2 /Collate true>>", 3, false},
        {"CollateOffBySet", {{"Copies", "2"}, {"Collate", "Off"}}, {}, "<</NumCopies 2 /Collate false>>", 3, false},
        {"OrientationBySet", {{"Orientation", "Landscape"}}, {}, "", 3, true},
        {"PluginNupBySet", {{"MultipleUp", "4Up"}}, {}, "", 1, false, "@NLPP=N4\""},
        {"PluginNupByPrintSet", {}, {"MultipleUp=4Up"}, "", 1, false},
        {"CorePagesPerSheetBySet", {{"%PagePerSheet", "4"}}, {}, "", 1, false},
        // Three pages and a blank folded into one sheet: its two sides.
        {"BookletBySet", {{"BookletLayout", "On"}}, {}, "", 2, std::nullopt, "@NLPP=N2\""},
        {"BookletByPrintSet", {}, {"BookletLayout=On"}, "", 2, std::nullopt},
        {"BookletOffAgainBySet", {{"BookletLayout", "On"}, {"BookletLayout", "Off"}}, {}, "", 3, false, "@NLPP=1\""},
        // The core's booklet is the plug-in's: its header says so as well.
        {"BookletByCorePagesPerSheet", {{"%PagePerSheet", "Booklet"}}, {}, "", 2, std::nullopt, "@NLPP=N2\""},
        {"BookletOffByCorePagesPerSheet", {{"BookletLayout", "On"}, {"%PagePerSheet", "1"}}, {}, "", 3, false, "@NLPP=1\""},
    };
    for (const JobSettingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string devmode = io_ + "/" + c.name + ".dm";
        for (const std::vector<std::string>& set : c.sets) {
            std::vector<std::string> args = {"set", kSamplePrinter};
            args.insert(args.end(), set.begin(), set.end());
            args.insert(args.end(), {"--devmode", devmode});
            Output(args);
        }
        const std::string job = PrintJob(devmode, c.printSets);
        if (*c.copies != 0)
            EXPECT_NE(job.find(c.copies), std::string::npos) << "the job's copies";
        else
            EXPECT_EQ(job.find("/NumCopies"), std::string::npos) << "one copy asks for none";
        const std::vector<DrawnPage> pages = Render(job);
        ASSERT_EQ(pages.size(), c.sheets);
        if (c.pagesPerSheet != nullptr) EXPECT_NE(job.find(c.pagesPerSheet), std::string::npos) << "the job header";
        if (c.landscape)
            for (const DrawnPage& page : pages) EXPECT_EQ(page.width > page.height, *c.landscape);
    }
}

TEST_F(SettingsReachJobTest, PagesPerSheetOfTheCoreAndTheNupOfThePluginAreOneSetting)
{
    const std::string devmode = io_ + "/two.dm";
    Output({"set", kSamplePrinter, "%PagePerSheet", "2", "--devmode", devmode});
    EXPECT_EQ(DevmodeValue(devmode, "MultipleUp"), "2Up");
    Output({"set", kSamplePrinter, "MultipleUp", "None", "--devmode", devmode});
    EXPECT_EQ(Render(PrintJob(devmode, {})).size(), 3u) << "back to one page per sheet";
}

// Where the letter's three pages land on a sheet of four, as the page order
// is chosen on the sheet, with `set` or with `print --set`: the place of
// the second and of the third page from the first's. Pages turned half
// round each turn within their own place: the order stays, and the first
// page's heading, at the head of its page, lies lower than upright.
enum class Place { Right, Left, Below };

struct SheetOrderCase {
    const char* name;
    const char* sheetSteps;    // after four pages a sheet; empty: not on the sheet
    const char* option;        // ImageOrder, by `set` (and `print --set` when asked)
    bool byPrintSet;
    Place second, third;
    bool turned = false;       // ImageRotation=All by `print --set`
};

TEST_F(SettingsReachJobTest, TheOrderOfTheNupPagesChosenIsTheOrderTheyArePlacedIn)
{
    // The start of each page's heading as Ghostscript's text device lays it
    // out (in its units, y growing down the sheet), by the heading's text;
    // and the sheets it drew (one run of Ghostscript answers both).
    std::size_t sheets = 0;
    const auto headings = [&](const std::string& job) {
        std::map<std::string, std::pair<int, int>> at;
        sheets = 0;
        const std::size_t start = job.find("%!PS");
        const std::size_t end = job.find("\x1B%-12345X", start);
        const std::string file = io_ + "/order.ps", text = io_ + "/order.txt";
        std::ofstream(file, std::ios::binary) << job.substr(start, end == std::string::npos ? end : end - start);
        const std::string command = "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=txtwrite -dTextFormat=0 -sOutputFile=" +
                                    text + " " + std::string(KVPF_SOURCE_DIR) + "/samples/printer/gs/resident.ps " +
                                    file + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::istringstream lines(ReadJob(text));
        std::string line, spanText;
        int x = 0, y = 0;
        while (std::getline(lines, line)) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            if (line == "<page>") {
                ++sheets;
            } else if (std::sscanf(line.c_str(), "<span bbox=\"%d %d %d %d\"", &x0, &y0, &x1, &y1) == 4) {
                x = x0, y = y0;
                spanText.clear();
            } else if (const std::size_t c = line.find(" c=\""); c != std::string::npos && line.size() > c + 4) {
                spanText += line[c + 4];
            } else if (line.rfind("</span>", 0) == 0 && !at.contains(spanText)) {
                at[spanText] = {x, y};
            }
        }
        return at;
    };
    const SheetOrderCase cases[] = {
        {"LeftToRightThenDownByDefault", "", "", false, Place::Right, Place::Below},
        {"RightToLeftThenDownOnTheSheet", "page Layout\nselect CMB_T006_ImageOrder Converse_Horz\n", "", false,
         Place::Left, Place::Below},
        {"TopToBottomThenRightBySet", "", "Regular_Vert", false, Place::Below, Place::Right},
        {"TopToBottomThenLeftByPrintSet", "", "Converse_Vert", true, Place::Below, Place::Left},
        {"TurnedPagesKeepTheirPlaces", "", "", false, Place::Right, Place::Below, true},
    };
    std::pair<int, int> uprightFirst{-1, -1};  // the first page's heading in the first, upright case
    for (const SheetOrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string devmode = io_ + "/" + c.name + ".dm";
        Output({"set", kSamplePrinter, "MultipleUp", "4Up", "--devmode", devmode});
        if (*c.sheetSteps != 0) {
            const std::string script = io_ + "/" + c.name + ".txt";
            std::ofstream(script) << c.sheetSteps << "ok\n";
            const ProcessResult r = Run({"sheet", kSamplePrinter, "document", "--devmode", devmode, "--script", script});
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        }
        std::vector<std::string> printSets;
        if (*c.option != 0 && c.byPrintSet) printSets.push_back(std::string("ImageOrder=") + c.option);
        else if (*c.option != 0) Output({"set", kSamplePrinter, "ImageOrder", c.option, "--devmode", devmode});
        if (c.turned) printSets.push_back("ImageRotation=All");
        const std::string job = PrintJob(devmode, printSets);
        const auto at = headings(job);
        ASSERT_EQ(sheets, 1u) << "three pages on one sheet";
        ASSERT_TRUE(at.contains("Dear colleagues,") && at.contains("Second page") && at.contains("Kind regards"))
            << ReadJob(io_ + "/order.txt");
        const auto first = at.at("Dear colleagues,");
        if (uprightFirst.first < 0) uprightFirst = first;
        if (c.turned) EXPECT_GT(first.second, uprightFirst.second) << "the first page turned within its place";
        for (const auto& [heading, place] :
             {std::pair<const char*, Place>{"Second page", c.second}, {"Kind regards", c.third}}) {
            SCOPED_TRACE(heading);
            const auto [x, y] = at.at(heading);
            switch (place) {
            case Place::Right: EXPECT_GT(x, first.first); EXPECT_EQ(y, first.second); break;
            case Place::Left: EXPECT_LT(x, first.first); EXPECT_EQ(y, first.second); break;
            case Place::Below: EXPECT_EQ(x, first.first); EXPECT_GT(y, first.second); break;
            }
        }
    }
}

// The plug-in's page order and the core driver's, which places the pages,
// follow each other whichever is set.
TEST_F(SettingsReachJobTest, ThePageOrderOfThePluginAndTheCoresOrderOfThePagesOnASheetAreOneSetting)
{
    const struct {
        const char* set;
        const char* option;
        const char* other;
        const char* otherOption;
    } cases[] = {
        {"ImageOrder", "Converse_Horz", "%PagesOnSheetOrder", "LeftThenDown"},
        {"ImageOrder", "Regular_Vert", "%PagesOnSheetOrder", "DownThenRight"},
        {"%PagesOnSheetOrder", "DownThenLeft", "ImageOrder", "Converse_Vert"},
        {"%PagesOnSheetOrder", "RightThenDown", "ImageOrder", "Regular_Horz"},
    };
    const std::string devmode = io_ + "/order.dm";
    Output({"set", kSamplePrinter, "MultipleUp", "4Up", "--devmode", devmode});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.set) + "=" + c.option);
        Output({"set", kSamplePrinter, c.set, c.option, "--devmode", devmode});
        const std::string other = *c.other == '%'
                                      ? Output({"core-options", kSamplePrinter, "--devmode", devmode})
                                      : Output({"options", kSamplePrinter, c.other, "--devmode", devmode});
        const std::string line = std::string(c.other) + " \"" + (*c.other == '%' ? c.other : "Page Order") +
                                 "\"" + (*c.other == '%' ? ": " : " (list): ") + c.otherOption + " ";
        EXPECT_NE(other.find(line), std::string::npos) << line << "\n" << other;
    }
}

// A layout setting made by `set` or on the sheet, and what it does to the
// ink of one of the letter's pages (the first unless named) next to the
// same page printed with the base settings.
struct InkCase {
    const char* name;
    std::vector<std::vector<std::string>> baseSets;
    std::vector<std::vector<std::string>> sets;  // after the base settings
    const char* script;                          // a sheet script run after them, empty for none
    std::function<void(const DrawnPage& base, const DrawnPage& page)> expect;
    std::size_t page = 0;                        // the page compared, from 0
};

TEST_F(SettingsReachJobTest, LayoutSettingsShrinkMoveOrFrameTheInk)
{
    constexpr double kPointsPerMillimetre = 72 / 25.4;
    const auto halved = [](const DrawnPage& base, const DrawnPage& page) {
        EXPECT_NEAR(page.width, base.width / 2, 2);
        EXPECT_NEAR(page.height, base.height / 2, 2);
    };
    const InkCase cases[] = {
        {"ZoomOnTheBasicPage", {}, {}, "page Basic\ntype EDT_T013_SpecifyZoomValue 50\nok\n", halved},
        {"ZoomOnTheLayoutSlider", {}, {}, "page Layout\nscroll SLD_T005_AppZoomValue -50\nok\n", halved},
        {"ZoomOfTheOutputPaperWhenTheApplicationsIsOff",
         {},
         {{"SpecifyZoomValue", "50"}, {"ApplicationZoom", "Off"}},
         "",
         [](const DrawnPage& base, const DrawnPage& page) { EXPECT_NEAR(page.width, base.width, 1); }},
        {"BindingMarginOnTheLeft",
         {},
         {{"MarginShiftPosition", "Portrait_Left"}, {"MarginShiftSide1", "200"}},
         "",
         [&](const DrawnPage& base, const DrawnPage& page) {
             // The right edge moves as far, up to the paper's edge.
             EXPECT_NEAR(page.left - base.left, 20 * kPointsPerMillimetre, 1);
             EXPECT_NEAR(page.bottom, base.bottom, 1);
         }},
        // The front's width on the Layout tab is in the user's unit, the one
        // the binding margin's dialog chose: typed in inches, or typed and
        // stepped by its arrows in millimetres.
        {"BindingMarginWidthTypedOnTheLayoutTabInInches",
         {},
         {},
         "page Layout\nselect CMB_T005_MarginShift Portrait_Left\nclick BTN_T006_MarginShift\nclick RB_D028_Inches\nok\n"
         "type SPN_T005_MarginWidth 0.5\nok\n",
         [&](const DrawnPage& base, const DrawnPage& page) {
             EXPECT_NEAR(page.left - base.left, 36, 1);
             EXPECT_NEAR(page.bottom, base.bottom, 1);
         }},
        {"BindingMarginWidthSteppedOnTheLayoutTabInMillimetres",
         {},
         {},
         "page Layout\nselect CMB_T005_MarginShift Portrait_Left\nclick BTN_T006_MarginShift\n"
         "click RB_D028_Millimeter\nok\ntype SPN_T005_MarginWidth 10\nspin SPN_T005_MarginWidth 5\nok\n",
         [&](const DrawnPage& base, const DrawnPage& page) {
             EXPECT_NEAR(page.left - base.left, 15 * kPointsPerMillimetre, 1);
         }},
        // The back's width, typed in the binding margin's dialog, moves the
        // second page of the two-sided letter away from the right edge, by
        // its own width, not the front's.
        {"BindingMarginOfTheBackOnTheSheet",
         {},
         {{"MarginShiftSide1", "200"}},
         "page Layout\nselect CMB_T005_MarginShift Portrait_Left\nclick BTN_T006_MarginShift\n"
         "click RB_D028_Millimeter\ntype SPN_D028_MarginShiftSide2 10\nok\nok\n",
         [&](const DrawnPage& base, const DrawnPage& page) {
             EXPECT_NEAR(page.left - base.left, -10 * kPointsPerMillimetre, 1);
             EXPECT_NEAR(page.width, base.width, 1);
         },
         1},
        {"PageBorderOfFourUp",
         {{"MultipleUp", "4Up"}},
         {{"DrawOutlines", "On"}},
         "",
         [](const DrawnPage& base, const DrawnPage& page) {
             // Each page's frame reaches past the page's own text.
             EXPECT_GT(page.width, base.width + 20);
             EXPECT_GT(page.height, base.height + 20);
         }},
        {"PrintMarginsClipTheInk",
         {},
         // The first entry's paper is the letter's own.
         {{"MarginsEntry1_Left", "300"}, {"MarginsEntry1_Top", "600"}},
         "page Advanced\nitem Print Margins\nselect 12291 On\nok\n",
         [](const DrawnPage& base, const DrawnPage& page) {
             // Nothing is drawn within 30 mm of the left edge or 60 mm of
             // the top; the bottom and right margins stay where they were.
             EXPECT_NEAR(page.left, 30 * kPointsPerMillimetre, 2);
             EXPECT_NEAR(page.bottom, base.bottom, 1);
             EXPECT_NEAR(page.left + page.width, base.left + base.width, 1);
             EXPECT_NEAR(page.bottom + page.height, 792 - 60 * kPointsPerMillimetre, 2);
         }},
    };
    // The letter printed with each row's base settings, once for all rows
    // with the same ones.
    std::map<std::vector<std::vector<std::string>>, std::vector<DrawnPage>> bases;
    for (const InkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = io_ + "/" + c.name + "-base.dm", devmode = io_ + "/" + c.name + ".dm";
        const auto apply = [&](const std::vector<std::vector<std::string>>& sets, const std::string& file) {
            for (const std::vector<std::string>& set : sets) {
                std::vector<std::string> args = {"set", kSamplePrinter};
                args.insert(args.end(), set.begin(), set.end());
                args.insert(args.end(), {"--devmode", file});
                Output(args);
            }
        };
        apply(c.baseSets, devmode);
        apply(c.sets, devmode);
        if (*c.script != 0) {
            const std::string script = io_ + "/" + c.name + ".txt";
            std::ofstream(script) << c.script;
            const ProcessResult r = Run({"sheet", kSamplePrinter, "document", "--devmode", devmode, "--script", script});
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        }
        if (!bases.contains(c.baseSets)) {
            apply(c.baseSets, base);
            bases[c.baseSets] = Render(PrintJob(base, {}));
        }
        const std::vector<DrawnPage> after = Render(PrintJob(devmode, {}));
        ASSERT_GT(bases[c.baseSets].size(), c.page);
        ASSERT_GT(after.size(), c.page);
        c.expect(bases[c.baseSets][c.page], after[c.page]);
    }
}

TEST_F(SettingsReachJobTest, FavoriteCarriesTheCoresPagesPerSheetAndTheCopiesIntoTheJob)
{
    const std::string saved = io_ + "/saved.dm", loaded = io_ + "/loaded.dm";
    Output({"set", kSamplePrinter, "%PagePerSheet", "2", "--devmode", saved});
    Output({"set", kSamplePrinter, "Copies", "2", "--devmode", saved});
    Output({"favorite", kSamplePrinter, "save", "Two up", "--devmode", saved});
    Output({"favorite", kSamplePrinter, "load", "Two up", "--devmode", loaded});
    const std::string job = PrintJob(loaded, {});
    EXPECT_NE(job.find("<</NumCopies 2 /Collate true>>"), std::string::npos);
    EXPECT_EQ(Render(job).size(), 2u) << "three pages two to a sheet";
}

// A feature a person sets, on the sheet (its script steps) and with `set`
// (FEATURE OPTION pairs, without a devmode file for the per-user ones) or
// `print --set`, and what the job then carries that it does not without it.
struct DeviceFeatureCase {
    const char* name;
    const char* sheetSteps;
    std::vector<std::vector<std::string>> sets;
    std::vector<std::string> printSets;
    std::vector<std::string> jobTexts;
};

TEST_F(SettingsReachJobTest, EveryFeatureSetForTheDeviceReachesTheJobFromTheSheetAndFromSet)
{
    const DeviceFeatureCase cases[] = {
        {"SeparatorsFromTray1",
         "page Special Pages\nclick BTN_T010_SeparatorsCovers\nclick CHK_D008_InsertSeparators\n"
         "select CMB_D008_SeparatorTray Tray1\ntype EDT_D008_SeparatorLocations 2\nok\n",
         {{"SeparatorTray", "Tray1"}, {"InsertSeparators", "On"}, {"SeparatorLocation01", "2"}},
         {},
         {"%%BeginNonPPDFeature: OEMPluginIntSheet Tray1\r\n1 dict dup/SeparatorPages[2]put\r\n"}},
        // The covers fed from a tray, set with the separators dialog's boxes.
        {"CoversFromTrays",
         "page Special Pages\nclick BTN_T010_SeparatorsCovers\nclick CHK_D008_AddFrontCover\n"
         "select CMB_D008_FrontCoverTray Tray2\nclick CHK_D008_AddBackCover\nselect CMB_D008_BackCoverTray Bypass\nok\n",
         {{"AddFrontCover", "On"}, {"FrontCoverTray", "Tray2"}},
         {"AddBackCover=On", "BackCoverTray=Bypass"},
         {"%%BeginFeature: *KVFrontCover Tray2\r\n<</KVFrontCover (Tray2)>> setpagedevice",
          "%%BeginFeature: *KVBackCover Bypass\r\n<</KVBackCover (Bypass)>> setpagedevice"}},
        {"FrontCover", "page Special Pages\nclick BTN_T010_AddCovers\nselect CMB_D035_CoverOptions Front Cover\nok\n",
         {},
         {},
         {}},
        {"TonerDensityYellowHigh3",
         "page Color\nclick BTN_T009_TonerDensity\nselect CMB_D023_TargetColor Yellow\n"
         "type SPN_D023_HighDensity 3\nok\n",
         {{"HighDensity_Yellow", "3"}},
         {},
         {"/Yellow/High 3/Custom/ProcSet findresource/setcolorbalance get exec"}},
        // The one-job toner density, two pages of its slider up from the
        // standard.
        {"TonerDensitySlider", "page Finishing\nscroll SLD_T004_TonerDensity 2 page\n", {{"TonerDensity", "70"}}, {},
         {"70/Custom/ProcSet findresource/settonerdensity get exec"}},
        // Punching and folding move the output tray to one that does them,
        // with the usual message.
        {"Punch2Holes", "page Finishing\nanswer ok\nselect CMB_T004_Punch 2Hole\n", {}, {"PunchHoleInMenu=2Hole"},
         {"%%BeginFeature: *Punch 2Hole\r\n<</Punch 1 /PunchDetails <</HoleCount 2>> >> setpagedevice"}},
        {"PaperTypeThick1", "page Paper Output\nselect CMB_T003_PaperType Thick1\n", {{"PaperType", "Thick1"}}, {},
         {"%%BeginFeature: *MediaType Thick1\r\n<</MediaType (Thick1)>> setpagedevice"}},
        {"OffsetEachJob", "page Paper Output\nselect CMB_T003_Offset OffsetPerJob\n", {}, {"OffsetStacking=OffsetPerJob"},
         {"%%BeginFeature: *Jog OffsetPerJob\r\n<</Jog 2 "}},
        {"TonerSave", "page Color\nselect CMB_T005_TonerSave On\n", {{"TonerSave", "On"}}, {},
         {"%%BeginFeature: *TonerSave On\r\n<</TonerSave true>> setpagedevice"}},
        // The quality and the rendering intent are the device's page-device
        // request and colour rendering; the image type goes with the
        // general graphics mode only, under which the tab offers it.
        {"ImageQualityAndIntent",
         "page Color\nselect CMB_T009_ImageQuality HighQuality\nselect LST_T009_RGBColorCorrection Saturation\n",
         {{"ImageQuality", "HighQuality"}},
         {"RGBColorCorrection=Saturation"},
         {"%%BeginFeature: *ImageQuality HighQuality\r\n<</KVImageQuality (HighQuality)>> setpagedevice",
          "%%BeginFeature: *RGBColorCorrection Saturation\r\n/Saturation findcolorrendering pop"}},
        {"ImageTypeOfTheGeneralGraphicsMode",
         "page Color\nselect CMB_T009_GraphicsMode General\nselect LST_T017_ImageType Web\n",
         {{"ImageType", "Web"}},
         {"GraphicsMode=General"},
         {"%%BeginFeature: *GraphicsMode General\r\n<</KVGraphicsMode (General)>> setpagedevice",
          "%%BeginFeature: *KVRGBImageType Web\r\n<</KVRGBImageType (Web)>> setpagedevice"}},
        // The lightness, contrast and saturation of the whole page, set on
        // the tab and in the adjustment dialog, call the printer's procedure.
        {"ImageAdjustment",
         "page Color\ntype SPN_T017_Lightness 20\nclick BTN_T009_ImageAdjustment\ntype SPN_D049_Contrast -10\n"
         "type SPN_D049_Saturation 5\nok\n",
         {{"LightnessAll", "20"}, {"ContrastAll", "-10"}},
         {"SaturationAll=5"},
         {"/All 20 -10 5/Custom/ProcSet findresource/setimageadjustment get exec"}},
        {"HalfFold", "page Finishing\nanswer ok\nselect CMB_T004_Fold BiFoldSingleInside\n", {},
         {"FoldingType=BiFoldSingleInside"},
         {"%%BeginFeature: *Fold BiFoldSingleInside\r\n<</Fold 3 /FoldDetails <</Type /Half "}},
        // Mixed sizes and the other size's orientation, which is dimmed
        // until mixed sizes are on.
        {"MixedSizesLandscape",
         "page Finishing\nclick BTN_T004_MixedSizeSettings\nclick CHK_D010_EnableMixSizePrint\n"
         "select CMB_D010_MixPageOrientation Landscape\nok\n",
         {{"EnableMixSizePrint", "True"}},
         {"MixPageOrientation=Landscape"},
         {"%%BeginFeature: *EnableMixSizePrint True\r\n<</MixedPaperSizes true>> setpagedevice",
          "%%BeginFeature: *MixPageOrientation Landscape\r\n<</MixedPaperOrientation /Landscape>> setpagedevice"}},
        {"TransparencySeparatorsFromTray2",
         "page Paper Output\nclick BTN_T003_SelectPaper\nchoose Transparency Separators...\n"
         "select CMB_D009_OHPPaperTray Tray2\nselect CMB_D009_OHPPaperType Plain\nok\n",
         {{"OHPPaperTray", "Tray2"}},
         {"OHPPaperType=Plain"},
         {"%%BeginFeature: *OHPPaperTray Tray2\r\n<</TransparencySeparatorSource /Tray2>> setpagedevice",
          "%%BeginFeature: *OHPPaperType Plain\r\n<</TransparencySeparatorType /Plain>> setpagedevice"}},
        {"Mailbox2", "page Paper Output\nselect CMB_T003_OutputMethod MailBin2\n", {{"OutputMethod", "MailBin2"}}, {},
         {"%%BeginFeature: *OutputBin Mailbox2\r\n<</OutputType (Mailbox2)>> setpagedevice"}},
        {"EMailNotification",
         "page Notification\nclick BTN_T015_EMailConfirmation\ntype EDT_D027_EMailAddress me@example.com\nok\n",
         {{"EMailAddress", "me@example.com"}, {"MailNotify", "On"}},
         {},
         {"@PJL SET JOBATTR=\"@JCRQ=me@example.com\""}},
    };
    // The covers are a list the sheet's dialog makes: the set road has none.
    const std::string coverTicket = "<cover-front syntax=\"collection\">";

    // The printer's folding finisher and mailboxes.
    Output({"set", kSamplePrinter, "Finisher", "CFinisherBooklet"});
    Output({"set", kSamplePrinter, "MailboxUnit", "Mailbox4"});
    const std::string plain = PrintJob(io_ + "/plain.dm", {});

    const std::string setDevmode = io_ + "/set.dm";
    std::vector<std::string> printSets;
    for (const DeviceFeatureCase& c : cases) {
        for (const std::vector<std::string>& set : c.sets) {
            std::vector<std::string> args = {"set", kSamplePrinter, set[0], set[1]};
            // The address and the notification are kept per user.
            if (std::string(c.name) != "EMailNotification") args.insert(args.end(), {"--devmode", setDevmode});
            Output(args);
        }
        printSets.insert(printSets.end(), c.printSets.begin(), c.printSets.end());
    }
    const std::string fromSet = PrintJob(setDevmode, printSets);
    // The sheet's e-mail dialog is to turn the notification on itself.
    Output({"set", kSamplePrinter, "MailNotify", "Off"});

    std::string script;
    for (const DeviceFeatureCase& c : cases) script += c.sheetSteps;
    const std::string scriptFile = io_ + "/features.txt";
    std::ofstream(scriptFile) << script << "ok\n";
    const std::string sheetDevmode = io_ + "/sheet.dm";
    Output({"sheet", kSamplePrinter, "document", "--devmode", sheetDevmode, "--script", scriptFile});
    const std::string fromSheet = PrintJob(sheetDevmode, {});

    for (const DeviceFeatureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts = c.jobTexts;
        if (texts.empty()) texts.push_back(coverTicket);
        for (const std::string& text : texts) {
            EXPECT_EQ(plain.find(text), std::string::npos) << "not asked for, not in the job: " << text;
            EXPECT_NE(fromSheet.find(text), std::string::npos) << "from the sheet: " << text;
            if (!c.sets.empty() || !c.printSets.empty())
                EXPECT_NE(fromSet.find(text), std::string::npos) << "from set and print --set: " << text;
        }
    }
    EXPECT_EQ(Render(fromSheet).size(), 3u) << "the device's own requests leave the pages printable";
}

// An item that acts with another setting, made in that state (the base
// settings) on the sheet and with `set` or `print --set`: the job carries
// its request, the job of the base settings alone does not, and both print
// as many sheets.
struct ItemInItsStateCase {
    const char* name;
    std::vector<std::vector<std::string>> baseSets;
    const char* sheetSteps;                      // after the base settings, then OK
    std::vector<std::vector<std::string>> sets;  // `set` after the base settings
    std::vector<std::string> printSets;
    const char* jobText;
    std::size_t sheets;
};

TEST_F(SettingsReachJobTest, AnItemMadeInTheStateItActsInReachesTheJobFromTheSheetAndFromSet)
{
    const ItemInItsStateCase cases[] = {
        {"StaplePositionTopRightWithOneStaple",
         {{"StapleInMenu", "Staple1"}},
         "page Advanced\nitem Staple Position (1 Staple)\nselect 12291 Top Right\n",
         {{"1Staple", "P_TR_L_BR"}},
         {},
         "%%BeginFeature: *1Staple P_TR_L_BR\r\n<</KVStaplePosition (TopRight)>> setpagedevice",
         3},
        {"StapleEdgeTopWithTwoStaples",
         {{"StapleInMenu", "Staple2"}},
         "page Advanced\nitem Staple Position (2 Staples)\nselect 12291 Top\n",
         {},
         {"2Staple=P_T_L_R"},
         "%%BeginFeature: *2Staple P_T_L_R\r\n<</KVStapleEdge (Top)>> setpagedevice",
         3},
        {"PagesOrientationLandscapeWithFourUp",
         {{"MultipleUp", "4Up"}},
         "page Advanced\nitem Pages Orientation\nselect 12291 Landscape\n",
         {},
         {"NupOrientation=Landscape"},
         "%%BeginFeature: *NupOrientation Landscape\r\n<</KVNupOrientation /Landscape>> setpagedevice",
         1},
        {"MirrorImage",
         {},
         "page Advanced\nitem Mirror Image\nselect 12291 On\n",
         {},
         {"MirroringImage=True"},
         "%%BeginFeature: *MirroringImage True\r\n<</MirrorPrint true>> setpagedevice",
         3},
        {"EmphasisPrint",
         {},
         "page Advanced\nitem Emphasis Print\nselect 12291 On\n",
         {{"UniversalEmphasisPrint", "On"}},
         {},
         "%%BeginFeature: *UniversalEmphasisPrint On\r\n<</KVEmphasisPrint true>> setpagedevice",
         3},
        // The job names the stored form the device prints under its pages.
        {"FormOverlayWithAFormNamed",
         {{"FormOverlayName", "Logo"}},
         "page Advanced\nitem Form Overlay\nselect 12291 On\n",
         {},
         {"FormOverlay=On"},
         "%%BeginNonPPDFeature: OEMPluginFormOverlay Logo\r\n<</KVFormOverlay (Logo)>> setpagedevice",
         3},
        {"ImageAdjustmentInTheExpertsGraphics",
         {{"GraphicsMode", "Expert"}},
         "page Advanced\nitem Image Adjustment Mode\nselect 12291 CMS Adjustment\n",
         {{"ImageAdjustmentMode", "CMSAdjustment"}},
         {},
         "%%BeginFeature: *ImageAdjustmentMode CMSAdjustment\r\n<</KVImageAdjustment (CMS)>> setpagedevice",
         3},
    };
    const auto apply = [&](const std::vector<std::vector<std::string>>& sets, const std::string& devmode) {
        for (const std::vector<std::string>& set : sets)
            Output({"set", kSamplePrinter, set[0], set[1], "--devmode", devmode});
    };
    // The base settings' devmode and job, made once for the rows with the
    // same ones; the sheet's and set's devmodes start as copies of it.
    struct Base {
        std::string devmode, job;
        std::size_t sheets = 0;
    };
    std::map<std::vector<std::vector<std::string>>, Base> bases;
    for (const ItemInItsStateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sheet = io_ + "/" + c.name + "-sheet.dm", set = io_ + "/" + c.name + "-set.dm";
        if (!bases.contains(c.baseSets)) {
            Base& made = bases[c.baseSets];
            made.devmode = io_ + "/" + c.name + "-base.dm";
            apply(c.baseSets, made.devmode);
            // A base of no settings is the fresh devmode, made by print.
            made.job = PrintJob(made.devmode, {});
            made.sheets = Render(made.job).size();
        }
        const Base& base = bases.at(c.baseSets);
        for (const std::string& devmode : {sheet, set})
            if (std::filesystem::exists(base.devmode)) std::filesystem::copy_file(base.devmode, devmode);
        const std::string& without = base.job;
        EXPECT_EQ(without.find(c.jobText), std::string::npos) << "not asked for, not in the job";

        const std::string script = io_ + "/" + c.name + ".txt";
        std::ofstream(script) << c.sheetSteps << "ok\n";
        const ProcessResult r = Run({"sheet", kSamplePrinter, "document", "--devmode", sheet, "--script", script});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const std::string fromSheet = PrintJob(sheet, {});
        EXPECT_NE(fromSheet.find(c.jobText), std::string::npos) << "from the sheet";

        apply(c.sets, set);
        const std::string fromSet = PrintJob(set, c.printSets);
        EXPECT_NE(fromSet.find(c.jobText), std::string::npos) << "from set or print --set";

        EXPECT_EQ(base.sheets, c.sheets);
        EXPECT_EQ(Render(fromSheet).size(), c.sheets) << "the request leaves the pages printable";
    }
}

TEST_F(SettingsReachJobTest, WhatAPostScriptJobCannotUseIsDimmedWithItsReason)
{
    const std::string scriptFile = io_ + "/layout.txt";
    std::ofstream(scriptFile) << "page Layout\nlist\ntip BTN_T006_HeaderFooter\ntip RB_T006_First\npage Color\n"
                                 "tip BTN_T009_FontSetup\ntip LST_T017_ImageType\ncancel\n";
    const std::string sheet = Output({"sheet", kSamplePrinter, "document", "--script", scriptFile});
    EXPECT_NE(sheet.find(" Button disabled \"Header/Footer...\" BTN_T006_HeaderFooter\n"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find(" Button disabled \"Poster\" RB_T006_First\n"), std::string::npos) << sheet;
    // The dimmed controls' tips say why: the header/footer, the poster's
    // tiles and the size of the text that names no font are the other page
    // languages'; the printer goes by the image type under the general
    // graphics mode only.
    for (const char* tip :
         {"tip BTN_T006_HeaderFooter: Header/Footer is not available with Page Description Language: PostScript 3.\n",
          "tip RB_T006_First: Poster is not available with Page Description Language: PostScript 3.\n",
          "tip BTN_T009_FontSetup: Font Setup is not available with Page Description Language: PostScript 3.\n",
          "tip LST_T017_ImageType: Image Type is not available with Page Description Language: PostScript 3, Graphics "
          "Mode: Auto.\n"})
        EXPECT_NE(sheet.find(tip), std::string::npos) << sheet;
    // Set one way or another, each is refused with its cause, and no job is
    // printed without it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", kSamplePrinter, "HFPageNumberToPrint", "On", "--devmode", io_ + "/hf.dm"},
          std::vector<std::string>{"set", kSamplePrinter, "PageLayout", "Poster", "--devmode", io_ + "/hf.dm"},
          std::vector<std::string>{"print", kSamplePrinter, "--set", "PageLayout=Poster", Letter(),
                                   io_ + "/poster.prn"}}) {
        const ProcessResult refused = Run(args);
        EXPECT_EQ(refused.exitCode, 1) << args[2];
        EXPECT_NE(refused.err.find("causes PDLKind=PS"), std::string::npos) << refused.err;
    }
    EXPECT_FALSE(std::filesystem::exists(io_ + "/poster.prn"));
    // Where it is offered its tip is its name.
    Output({"set", kSamplePrinter, "PDLKind", "PCL"});
    const std::string offered = Output({"sheet", kSamplePrinter, "document", "--script", scriptFile});
    EXPECT_NE(offered.find("tip BTN_T006_HeaderFooter: Header/Footer...\n"), std::string::npos) << offered;
    EXPECT_NE(offered.find("tip RB_T006_First: Poster\n"), std::string::npos) << offered;
    EXPECT_NE(offered.find("tip BTN_T009_FontSetup: Font Setup...\n"), std::string::npos) << offered;
}

// A setting that would not reach the job in the present state is dimmed,
// and its tip names the settings that keep it from the job.
TEST_F(SettingsReachJobTest, ASettingTheJobWouldNotCarryNowIsDimmedAndItsTipSaysWhy)
{
    const std::string scriptFile = io_ + "/dimmed.txt";
    std::ofstream(scriptFile) << "page Basic\ntip CMB_T013_OutputPaperSize\npage Layout\ntip CMB_T005_BookletPaperSize\n"
                                 "tip CMB_T006_ImageOrder\nselect ICB_T005_MultipleUp 2\ntip SLD_T005_AppZoomValue\n"
                                 "click BTN_T006_BookletFinishing\ntip SPN_D025_CenterMarginWidth\ncancel\n"
                                 "click BTN_T006_BookletCreation\ntip RB_D016_AutoSubsets\ntip EDT_D016_SheetsPerSubsets\n"
                                 "cancel\n"
                                 "page Finishing\nclick BTN_T004_MixedSizeSettings\ntip CMB_D010_MixPageOrientation\n"
                                 "cancel\n"
                                 "page Paper Output\nclick BTN_T003_TrimmerSquareFold\ntip SPN_D059_TrimWidth\ncancel\n"
                                 "page Special Pages\nclick BTN_T010_SeparatorsCovers\ntip EDT_D008_SeparatorLocations\n"
                                 "tip CMB_D008_SeparatorTray\ntip CMB_D008_FrontCoverTray\ntip CMB_D008_BackCoverTray\n"
                                 "cancel\n"
                                 "page Quality\nclick BTN_T005_ColorProfiles\ntip CMB_C002_PRO_MONITOR\n"
                                 "tip BTN_C002_Pro_BrowseMonitor\ntip CMB_C002_PRO_INPUTIMAGE\ntip BTN_C002_InputImage\n"
                                 "leave\n"
                                 "page Watermark\ntip BTN_T014_DeleteWatermark\ncancel\n";
    // The trimmer's dialog opens with the trimmer installed.
    Output({"set", kSamplePrinter, "TrimmerSquareFold", "True"});
    const std::string sheet = Output({"sheet", kSamplePrinter, "document", "--script", scriptFile});
    for (const char* tip : {
             "tip CMB_T013_OutputPaperSize: Output Paper Size is not available with Page Description Language: "
             "PostScript 3, Fit to Output Paper Size: Off.\n",
             "tip CMB_T005_BookletPaperSize: Booklet Paper Size is not available with Booklet Binding: Off.\n",
             // A page printed alone has no order on its sheet.
             "tip CMB_T006_ImageOrder: Page Order is not available with Pages per Sheet: 1.\n",
             "tip SLD_T005_AppZoomValue: Zoom is not available with Pages per Sheet: 2.\n",
             "tip SPN_D025_CenterMarginWidth: Center Margin Width is not available with Center Margin: Off.\n",
             // Subsets divide a booklet only, and a PostScript job carries
             // none: their choice is dimmed with the sheets per subset, which
             // count only for custom subsets.
             "tip RB_D016_AutoSubsets: Subsets is not available with Page Layout: Normal, Page Description "
             "Language: PostScript 3.\n",
             "tip EDT_D016_SheetsPerSubsets: Sheets per Subset is not available with Page Layout: Normal, Divide: "
             "Do Not Divide, Page Description Language: PostScript 3.\n",
             "tip CMB_D010_MixPageOrientation: Orientation of the Other Size is not available with Mixed Paper "
             "Sizes: Off.\n",
             // The trim width is trimmed with the booklet trim only.
             "tip SPN_D059_TrimWidth: Trim Width is not available with Booklet Trim: Off.\n",
             // The separator pages and the cover trays act with their box
             // ticked.
             "tip EDT_D008_SeparatorLocations: Separator Pages (2-9999, separated by commas) is not available "
             "with Insert Separator Pages: Off.\n",
             "tip CMB_D008_SeparatorTray: Separator Source is not available with Insert Separator Pages: Off.\n",
             "tip CMB_D008_FrontCoverTray: Front Cover Source is not available with Front Cover: Off.\n",
             "tip CMB_D008_BackCoverTray: Back Cover Source is not available with Back Cover: Off.\n",
             // The profiles count with the ICC profile files only.
             "tip CMB_C002_PRO_MONITOR: Monitor Profile is not available with Color Matching: Printer's Color "
             "Matching.\n",
             "tip BTN_C002_Pro_BrowseMonitor: Browse is not available with Color Matching: Printer's Color "
             "Matching.\n",
             "tip CMB_C002_PRO_INPUTIMAGE: Input Image Profile is not available with Color Matching: Printer's "
             "Color Matching.\n",
             "tip BTN_C002_InputImage: Browse is not available with Color Matching: Printer's Color Matching.\n",
             // With no watermark chosen there is none to delete.
             "tip BTN_T014_DeleteWatermark: Delete is not available with Watermark: None.\n",
         })
        EXPECT_NE(sheet.find(tip), std::string::npos) << tip << sheet;
}

// What a road shows a fresh user: the text naming its paper, the text
// naming its colour and the text naming its two-sided printing (empty where
// the road has no such item).
struct DefaultRoad {
    const char* name;
    std::function<std::string()> shown;
    std::string paperText;
    std::string colourText;
    std::string duplexText;
};

class FreshUserDefaultsTest : public SettingsReachJobTest {
protected:
    // A fresh user on a machine of the measure (1: U.S. units) sees the
    // paper on every road, and the black and white and the two-sided
    // printing flipped on the long edge the sample's profile pre-configures;
    // a commit of the device data model without a change keeps them.
    void ExpectOneDefaultOnEveryRoad(const char* measure, const std::string& paper)
    {
        Output({"setting", "measure", measure});
        const std::string list = io_ + "/list.txt";
        std::ofstream(list) << "list\ncancel\n";
        const std::string optionsPaper = "PaperSize \"Paper Size\" (list): " + paper + " ";
        const std::string optionsColour = "OutputColor \"Color Mode\" (list): Gray ";
        const std::string optionsDuplex = "Duplex \"2-Sided Printing\" (list): DuplexLongEdge ";
        const DefaultRoad roads[] = {
            {"Sheet", [&] { return Output({"sheet", kSamplePrinter, "document", "--script", list}); },
             "\"" + paper + "\" CMB_T013_PaperSize", "\"Black and White\" CMB_T001_OutputColor",
             "enabled,checked \"2-Sided, Flip on Long Edge\" RB_T001_DuplexLong"},
            {"Options", [&] { return Output({"options", kSamplePrinter}); }, optionsPaper, optionsColour,
             optionsDuplex},
            {"Describe",
             [&] {
                 // The paper's, the colour's and the two-sided printing's
                 // blocks, whose starred option is the default.
                 const std::string all = Output({"describe", kSamplePrinter});
                 std::string blocks;
                 for (const char* feature : {"\nPaperSize  ", "\nOutputColor  ", "\nDuplex  "}) {
                     const std::size_t at = all.find(feature);
                     if (at != std::string::npos) blocks += all.substr(at, all.find("\n\n", at) - at) + "\n";
                 }
                 return blocks;
             },
             "\n  * " + paper + "  ", "\n  * Gray   Black and White\n",
             "\n  * DuplexLongEdge   2-Sided, Flip on Long Edge\n"},
            {"PrintedJob", [&] { return PrintJob(io_ + "/none.dm", {}); }, "%%BeginFeature: *PageSize " + paper + "\r",
             "%%BeginFeature: *ColorModel Gray\r", "%%BeginFeature: *Duplex DuplexNoTumble\r"},
            {"DevmodeDefault",
             [&] {
                 Output({"devmode", kSamplePrinter, "default", io_ + "/default.dm"});
                 return Output({"show-devmode", kSamplePrinter, io_ + "/default.dm"});
             },
             "\ndmFormName               =  " + paper + "\n", "\ndmColor                  =  1\n",
             "\ndmDuplex                 =  2\n"},
            {"CoreOptions", [&] { return Output({"core-options", kSamplePrinter}); },
             "\n  PageSize \"Paper Size\": " + paper + "  [", "\n  ColorModel \"Color Mode\": Gray  [",
             "\n  Duplex \"2-Sided Printing\": DuplexNoTumble  ["},
            {"DdmGet", [&] { return Output({"ddm", kSamplePrinter, "get", "8", "19"}); },
             "  19 string \"" + paper + "\"\n", "", ""},
            {"OptionsAfterDdmCommitWithoutChange",
             [&] {
                 Output({"ddm", kSamplePrinter, "get", "8", "--commit"});
                 return Output({"options", kSamplePrinter});
             },
             optionsPaper, optionsColour, optionsDuplex},
        };
        for (const DefaultRoad& road : roads) {
            SCOPED_TRACE(road.name);
            const std::string shown = road.shown();
            EXPECT_NE(shown.find(road.paperText), std::string::npos) << shown;
            if (!road.colourText.empty()) EXPECT_NE(shown.find(road.colourText), std::string::npos) << shown;
            if (!road.duplexText.empty()) EXPECT_NE(shown.find(road.duplexText), std::string::npos) << shown;
        }
    }
};

TEST_F(FreshUserDefaultsTest, UsUnitsStartFromLetterOnEveryRoad) { ExpectOneDefaultOnEveryRoad("1", "Letter"); }

TEST_F(FreshUserDefaultsTest, MetricUnitsStartFromA4OnEveryRoad) { ExpectOneDefaultOnEveryRoad("0", "A4"); }

TEST_F(SettingsReachJobTest, PaperSetThroughTheDeviceDataModelCarriesItsPublicFields)
{
    const std::string set = Output({"ddm", kSamplePrinter, "set", "8=8", "--commit"});
    EXPECT_NE(set.find("set items -> 1"), std::string::npos) << set;
    const std::string items = Output({"ddm", kSamplePrinter, "get", "8", "19", "10", "9", "6"});
    // A3 as the public fields hold it: its number, form name, width and
    // length in tenths of a millimetre, and the fields the core reads.
    const std::pair<const char*, const char*> expected[] = {
        {"  8 integer ", "8"}, {"  19 string ", "\"A3\""}, {"  9 integer ", "4200"}};
    for (const auto& [item, value] : expected)
        EXPECT_NE(items.find(std::string(item) + value + "\n"), std::string::npos) << item << "\n" << items;
    const auto number = [&](const char* item) {
        const std::size_t at = items.find(item);
        return at == std::string::npos ? -1L : std::atol(items.c_str() + at + std::strlen(item));
    };
    EXPECT_NEAR(number("  10 integer "), 2970, 1) << items;
    const long fields = number("  6 integer ");
    EXPECT_EQ(fields & (DM_PAPERSIZE | DM_FORMNAME), DM_PAPERSIZE | DM_FORMNAME) << fields;
    EXPECT_EQ(fields & (DM_PAPERWIDTH | DM_PAPERLENGTH), 0) << fields;
    EXPECT_NE(PrintJob(io_ + "/none.dm", {}).find("%%BeginFeature: *PageSize A3\r"), std::string::npos) << "the job's paper";
}

// A setting the command cannot keep where it was asked for.
struct RefusedCase {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
};

TEST_F(SettingsReachJobTest, SettingNotKeptIsAnErrorNamingWhy)
{
    const std::string devmode = io_ + "/kept.dm";
    Output({"set", kSamplePrinter, "Copies", "2", "--devmode", devmode});
    const RefusedCase cases[] = {
        {"TemporarySettingBySet",
         {"set", kSamplePrinter, "IsOpenFoldingDialog", "True", "--devmode", devmode},
         "lives only while a dialog"},
        // The PostScript options of the Advanced tab are the printer's own:
        // print --set refuses them as set does, rather than print without.
        {"JobTimeoutBySet",
         {"set", kSamplePrinter, "JobTimeOut", "30", "--devmode", devmode},
         "JobTimeOut is a temporary setting"},
        {"JobTimeoutByPrintSet",
         {"print", kSamplePrinter, "--devmode", devmode, "--set", "JobTimeOut=30", Letter(), io_ + "/x.prn"},
         "--set JobTimeOut is refused: JobTimeOut is a temporary setting"},
        {"WaitTimeoutByPrintSet",
         {"print", kSamplePrinter, "--devmode", devmode, "--set", "WaitTimeOut=302", Letter(), io_ + "/x.prn"},
         "--set WaitTimeOut is refused: WaitTimeOut is a temporary setting"},
        {"PerUserSettingByPrintSet",
         {"print", kSamplePrinter, "--devmode", devmode, "--set", "SecurePrintUserID=bob", Letter(), io_ + "/x.prn"},
         "per-user setting"},
        // The core imposes no 8 or 32 pages a sheet.
        {"EightPagesPerSheetBySet",
         {"set", kSamplePrinter, "MultipleUp", "8Up", "--devmode", devmode},
         "Page Description Language: PostScript 3"},
        {"ThirtyTwoPagesPerSheetByPrintSet",
         {"print", kSamplePrinter, "--devmode", devmode, "--set", "MultipleUp=32Up", Letter(), io_ + "/x.prn"},
         "Page Description Language: PostScript 3"},
        // The trimmer dialog keeps the sheet's long edge for itself.
        {"TrimmerLongEdgeBySet",
         {"set", kSamplePrinter, "TrimWidthLongEdgeSize", "2794", "--devmode", devmode},
         "TrimWidthLongEdgeSize is kept by a dialog for itself"},
        {"TrimmerLongEdgeByPrintSet",
         {"print", kSamplePrinter, "--devmode", devmode, "--set", "TrimWidthLongEdgeSize=2794", Letter(),
          io_ + "/x.prn"},
         "no job carries it"},
        {"PerUserMailboxByPrintSet",
         {"print", kSamplePrinter, "--devmode", devmode, "--set", "MailboxNumber=7", Letter(), io_ + "/y.prn"},
         "per-user setting"},
        // The job notice and route go with the job from the settings kept
        // beside the devmode (set keeps them there), not from the devmode.
        {"JobNoticeByPrintSet",
         {"print", kSamplePrinter, "--devmode", devmode, "--set", "KVJobNotice=Mail", Letter(), io_ + "/x.prn"},
         "--set KVJobNotice is refused: KVJobNotice is a document setting kept beside the devmode"},
        {"JobRouteByPrintSet",
         {"print", kSamplePrinter, "--devmode", devmode, "--set", "KVJobRoute=Relay", Letter(), io_ + "/x.prn"},
         "--set KVJobRoute is refused: KVJobRoute is a document setting kept beside the devmode"},
        // The printer's own settings are read from its data when the job
        // starts: the PostScript core prints in the language the printer
        // is set to, whatever an application's devmode says.
        {"PrinterLanguageByPrintSet",
         {"print", kSamplePrinter, "--devmode", devmode, "--set", "PDLKind=PCL", Letter(), io_ + "/x.prn"},
         "--set PDLKind is refused: PDLKind is a printer setting, kept in the printer's data"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("set IsOpenFoldingDialog"), std::string::npos) << "nothing reported as set";
    }
    EXPECT_FALSE(std::filesystem::exists(io_ + "/x.prn")) << "no job printed without the setting";
}

}  // namespace
