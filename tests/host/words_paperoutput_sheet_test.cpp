// drvhost sheet on the Paper Output tab: the paper and finishing summaries
// and the finisher pictures follow the choices made in the Select Paper and
// Select Finishing menus; the tray menu tells the paper the device reports;
// the custom size opens its dialog without being selected. Across the pages
// and dialogs one thing keeps one name, a caption names one setting, and a
// list shows what its rows show.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

class SheetPaperWordsTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string File(const char* name) const { return io_ + "/" + name; }
    ProcessResult Sheet(const std::string& script, const std::string& kind = "document", bool geometry = false)
    {
        hosttest::SheetRun run{.kind = kind};
        // With the geometry every list's items are listed, a dimmed one's too.
        if (geometry) run.extra.push_back("--geometry");
        return SamplePrinterHostTest::Sheet(script, run);
    }
    // The last listing line of the control bound to the entry.
    static std::string LastLine(const std::string& out, const std::string& entry)
    {
        const std::size_t end = out.rfind(" " + entry + "\n");
        if (end == std::string::npos) return {};
        const std::size_t start = out.rfind('\n', end) + 1;
        return out.substr(start, end - start);
    }
};

TEST_F(SheetPaperWordsTest, SummariesAndPicturesFollowTheMenuChoices)
{
    const ProcessResult r = Sheet(
        "page Paper Output\nlist\n"
        "click BTN_T003_SelectPaper\nchoose Tray 2 - A4\n"
        "answer ok\nclick BTN_T003_SelectFinishing\nchoose 2 Staples\nlist\n"
        "click BTN_T003_SelectPaper\nchoose Custom Size\ncancel\nclick BTN_T003_SelectPaper\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // At the defaults (Letter: the machine measures in inches): automatic tray with colour and type, collation only.
    EXPECT_THAT(r.out,
                HasSubstr("  1280 Edit enabled \"Paper Size: Letter | Paper Color: White | Paper Type: Printer "
                          "Default\" EDT_T003_PaperSummary\n"));
    EXPECT_THAT(r.out, HasSubstr("  1282 Edit enabled \"Collated\" EDT_T003_FinishingSummary\n"));
    EXPECT_THAT(r.out, HasSubstr("  1284 Static enabled \"#10022\" BMP_T003_SelectFinishingA\n"));
    // The tray menu tells what the device reports in each tray; the trays
    // keep their numbers after the automatic selection by type and colour;
    // the tray dialogs' entries follow them. The high-capacity trays 3 and
    // 4 show the papers the printer's settings give them, while the device
    // has reported none under its own numbers; tray 4's custom size of 210
    // by 297 mm is named as the sheet names that paper.
    EXPECT_THAT(r.out,
                HasSubstr("| Auto Select [checked] | Auto Select by Type and Color | Tray 1 - A4 | Tray 2 - A4 | "
                          "Tray 3 - A4 | Tray 4 - A4 | Bypass Tray | --- | Advanced Tray Selection... | "
                          "Transparency Separators...\n"));
    // A numbered tray replaces colour and type by the tray line; two staples
    // show their edge and their picture.
    EXPECT_EQ(LastLine(r.out, "EDT_T003_PaperSummary"), "  1280 Edit enabled \"Paper Size: Letter | Paper Tray: Tray 2\"");
    EXPECT_EQ(LastLine(r.out, "EDT_T003_FinishingSummary"),
              "  1282 Edit enabled \"2 Staples: | Left | Collated\"");
    EXPECT_EQ(LastLine(r.out, "BMP_T003_SelectFinishingA"), "  1284 Static enabled \"#55151\"");
    // No punching: the punch picture has nothing to show and is hidden.
    EXPECT_EQ(LastLine(r.out, "BMP_T003_SelectFinishingB"), "  1285 Static hidden \"\"");
    // The custom size opens its dialog and is not selected: the next menu
    // still checks the new sheet's Letter (the machine measures in inches).
    EXPECT_THAT(r.out, HasSubstr("chose \"Custom Size\"\ndialog \"Custom Size\"\n"));
    EXPECT_THAT(r.out, HasSubstr("  1155 Edit enabled \"8.27\" SPN_D034_CustomPageWidth\n"));
    EXPECT_THAT(r.out, HasSubstr("closed \"Custom Size\" IDCANCEL\n"));
    const std::size_t last = r.out.rfind("menu: ");
    ASSERT_NE(last, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Letter [checked]", last), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Custom Size [checked]", last), std::string::npos) << r.out;
}

// The bypass tray's paper type: on a PostScript printer the Paper Type box
// gives it (the job asks for the data file's MediaType), and the tray's own
// box, which no PostScript job would carry, is not offered; a printer of
// another page language offers that box, whose value its job header takes.
TEST_F(SheetPaperWordsTest, TheBypassTraysPaperTypeIsOfferedWhereTheJobCarriesIt)
{
    const std::string script = "page Paper Output\nselect ICB_T003_InputBin Bypass\nlist\ncancel\n";
    const ProcessResult postScript = Sheet(script);
    ASSERT_EQ(postScript.exitCode, 0) << postScript.err << postScript.out;
    EXPECT_EQ(LastLine(postScript.out, "CMB_T003_PaperType"), "  1107 ComboBox enabled \"Printer Default\"");
    EXPECT_EQ(LastLine(postScript.out, "CMB_T003_BypassPaperType"), "  1108 ComboBox hidden \"Plain\"");
    EXPECT_EQ(LastLine(postScript.out, "EDT_T003_PaperSummary"),
              "  1280 Edit enabled \"Paper Size: Letter | Bypass Tray, Printer Default\"");

    Output({"set", kSamplePrinter, "PDLKind", "PCL"});
    const ProcessResult pcl = Sheet(script);
    ASSERT_EQ(pcl.exitCode, 0) << pcl.err << pcl.out;
    EXPECT_EQ(LastLine(pcl.out, "CMB_T003_BypassPaperType"), "  1108 ComboBox enabled \"Plain\"");
    EXPECT_EQ(LastLine(pcl.out, "EDT_T003_PaperSummary"), "  1280 Edit enabled \"Paper Size: Letter | Bypass Tray, Plain\"");
}

// Each row opens a page or dialog over the settings its commands made and
// reads its words: the lines it must show, and texts that must not show
// (another name for the same thing, a caption repeated, a raw value).
TEST_F(SheetPaperWordsTest, EachThingKeepsOneNameOnEveryPage)
{
    struct Case {
        const char* label;
        std::vector<std::vector<std::string>> settings;  // drvhost set FEATURE OPTION, in turn
        const char* kind;
        const char* script;
        bool geometry;
        std::vector<std::string> shown;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"the configuration list shows each option with its setting, named as the options tree names it",
         {},
         "device",
         "page Configuration\nitems LST_D032_InstallableOptionList\n",
         false,
         {"      node \"Punch Unit: 2/4 Holes\"\n", "      node \"Tray Configuration: Tray 1 to 4 with High Capacity Feeder\"\n",
          "  2601 ListBox enabled \"Finisher: Finisher C\" LST_D032_InstallableOptionList\n",
          "    item #1 \"Punch Unit: 2/4 Holes\"\n",
          "    item #4 \"Tray Configuration: Tray 1 to 4 with High Capacity Feeder\"\n"},
         {"Hole Punching Settings", "Tray Composition"}},
        {"the output paper size names the paper size's Tabloid",
         {},
         "document",
         "page Basic\npage Layout\n",
         true,
         {"    item #7 \"Tabloid\"\n", "    item #8 \"Tabloid (11 x 17 in)\"\n", "    item #4 \"Tabloid (11 x 17 in)\"\n"},
         {"Ledger"}},
        {"the Advanced tab says Off, and leaves the binding margin's back to its dialog, in the user's unit",
         {},
         "document",
         "page Advanced\n",
         false,
         {"  item 2 \"Mirror Image: Off\"\n"},
         {"Mirror Image: False", "Binding Margin Back"}},
        {"the accounting captions name the choice and the name apart",
         {},
         "document",
         "page Basic\nclick BTN_T001_Accounting\ncancel\n",
         false,
         {"  40901 Static disabled \"Specify Job Owner Name\"\n", "  40902 Static disabled \"Job Owner Name\"\n"},
         {"40901 Static disabled \"Job Owner Name\""}},
        // With the profile files chosen: under the printer's colour matching
        // the lists and buttons are dimmed.
        {"the colour profiles' buttons browse, beside their captions",
         {},
         "document",
         "page Quality\nclick BTN_T005_ColorProfiles\nclick RB_C002_ICCFile\nlist\ncancel\n",
         false,
         {"  3828 Static enabled \"Monitor Profile\"\n", "  3824 Button enabled \"Browse...\" BTN_C002_Pro_BrowseMonitor\n",
          "  3829 Static enabled \"Input Image Profile\"\n", "  3826 Button enabled \"Browse...\" BTN_C002_InputImage\n"},
         {"Button enabled \"Monitor Profile\"", "Button enabled \"Input Image Profile\""}},
        {"the zoom slider has its caption",
         {},
         "document",
         "page Layout\n",
         false,
         {"  1139 Static enabled \"Zoom\"\n  1140 msctls_trackbar32 enabled \"100\" SLD_T005_AppZoomValue\n"},
         {}},
        {"the watermark picture's file dialog has a title",
         {},
         "document",
         "page Layout\nclick BTN_T006_Watermark\nchoose &New...\nselect CMB_D026_wmType Bitmap\n"
         "click BTN_D026_wmOpenSelectBitmap\ncancel\ncancel\n",
         false,
         {"open dialog \"Open\"\nclosed \"Open\" IDCANCEL\n"},
         {"open dialog \"\""}},
        {"a new favorite does not start with the preset's comment",
         {},
         "document",
         "page Paper Output\nclick BTN_T003_SaveFavorite\ncancel\n",
         false,
         {"  1582 Edit enabled \"\" EDT_D058_FavoriteCommentSave\n"},
         {"The printer's default settings"}},
        // Last: it installs the folder the rows above do without.
        {"the fold line names its title once, then the fold",
         {{"Finisher", "DFinisherFold"}, {"FoldingType", "BiFoldMutiple"}},
         "document",
         "page Paper Output\n",
         false,
         {"\"Half Fold, Multiple Sheets: Fold | Collated\" EDT_T003_FinishingSummary\n"},
         {"Half Fold, Multiple Sheets: Half Fold"}},
    };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& setting : c.settings) {
            const ProcessResult set = Run({"set", kSamplePrinter, setting[0], setting[1]});
            ASSERT_EQ(set.exitCode, 0) << c.label << ": " << set.err << set.out;
        }
        const ProcessResult r = Sheet(c.script, c.kind, c.geometry);
        ASSERT_EQ(r.exitCode, 0) << c.label << ": " << r.err << r.out;
        for (const std::string& text : c.shown) EXPECT_THAT(r.out, HasSubstr(text)) << c.label << ": " << text;
        for (const std::string& text : c.absent)
            EXPECT_THAT(r.out, Not(HasSubstr(text))) << c.label << ": " << text;
    }
}

}  // namespace

namespace {

// What a page or dialog summarises is the value in force in the job: each
// row makes the job's settings with drvhost commands, reads the value the
// job carries with `options`, and finds it where the sheet sums it up.
struct SummaryRow {
    const char* label;
    std::vector<std::vector<std::string>> commands;  // each after the printer's name
    const char* feature;                             // the job's setting the summary tells
    const char* value;                               // its option in the job
    const char* script;
    std::vector<std::string> shown;     // lines the sheet lists
    std::vector<std::string> notShown;  // texts it must not list
};

class SheetSummaryWordsTest : public SheetPaperWordsTest, public ::testing::WithParamInterface<SummaryRow> {};

TEST_P(SheetSummaryWordsTest, EachSummaryLineShowsTheValueInForceInTheJob)
{
    const SummaryRow& row = GetParam();
    for (std::vector<std::string> command : row.commands) {
        command.insert(command.begin() + 1, kSamplePrinter);
        const ProcessResult done = Run(command);
        ASSERT_EQ(done.exitCode, 0) << done.err << done.out;
    }
    const std::string option = Output({"options", kSamplePrinter, row.feature});
    EXPECT_THAT(option, HasSubstr("): " + std::string(row.value) + "  ")) << option;
    const ProcessResult r = Sheet(row.script, "document", true);
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    for (const std::string& line : row.shown) EXPECT_THAT(r.out, HasSubstr(line)) << row.label;
    for (const std::string& text : row.notShown) EXPECT_THAT(r.out, Not(HasSubstr(text))) << row.label;
}

const SummaryRow kSummaryRows[] = {
    // On PostScript the bypass tray feeds the job's own paper, its size and
    // its type; the bypass tray's type box is hidden and in force in no job.
    {"bypass tray", {{"set", "PaperType", "Thick2"}}, "PaperType", "Thick2",
     "page Tray Output\ncancel\n", {"    item #6 \"Bypass Tray: Letter, Thick 2\"\n"}, {"Bypass Tray: Letter, Plain"}},
    // A paper a person sets for a tray on the Advanced tab is the tray's
    // paper in the tray list and the paper menu, whatever the printer's
    // tray configuration numbers the device's trays by.
    {"tray 3", {{"set", "PaperSize_Tray3", "Letter"}}, "PaperSize_Tray3", "Letter",
     "page Tray Output\npage Paper Output\nclick BTN_T003_SelectPaper\ncancel\n",
     {"    item #4 \"Tray 3: Letter\"\n", "| Tray 3 - Letter |"}, {}},
    // A booklet prints pages, not a poster's tiles.
    {"booklet", {{"set", "BookletLayout", "On"}}, "PageLayout", "Booklet", "page Layout\ncancel\n",
     {"  6625 Button enabled,checked \"Normal\" RB_T006_Second"}, {}},
    // The trimmed width: one value in the box, its range and the favorite.
    // The trimmer installed: its dialog opens only then.
    {"trim width", {{"set", "TrimmerSquareFold", "True"}}, "TrimWidth", "0",
     "page Paper Output\nclick 3100\ncancel\nclick 1043\ncancel\ncancel\n",
     {"  2591 Edit disabled \"8.27\" SPN_D059_TrimWidth", "\"(7.09 to 8.27 inch)\" TXT_D059_DisplayTrimWidth",
      "node \"Trim Width : 8.27\""},
     {"\"8.26\""}},
    // The favorites' tree: the value in force, a setting's dialog not named
    // twice under it.
    {"favorites tree", {}, "PaperType", "None", "page Paper Output\nclick 1043\ncancel\ncancel\n",
     {"node \"Print Margins : Off\"\n            node \"Left Margin : ",
      "node \"Form Overlay : Off\"\n            node \"Form Folder : "},
     {"node \"Bypass Tray Paper Type", "node \"Print Margins\"\n", "node \"Form Overlay\"\n"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, SheetSummaryWordsTest, ::testing::ValuesIn(kSummaryRows),
                         [](const ::testing::TestParamInfo<SummaryRow>& info) {
                             std::string name;
                             for (const char* c = info.param.label; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
