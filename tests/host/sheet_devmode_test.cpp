// drvhost sheet over a devmode file: what the user chose on the sheet (a
// radio button, a menu's tray, a check box, Defaults, the custom-size
// dialog) is in the devmode that OK writes, as the core driver's data, the
// public fields and the plug-in's block read it, and a job printed with that
// devmode carries it; the sheet opens at the file's own settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/machine_root.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

class SheetDevmodeTest : public hosttest::SamplePrinterHostTest {
protected:
    // Runs the document sheet over the devmode file with the script.
    ProcessResult Sheet(const std::string& devmode, const std::string& script)
    {
        return SamplePrinterHostTest::Sheet(script, {.devmode = File(devmode)});
    }

    // The core driver's features and the public fields of the file.
    std::string CoreOptions(const std::string& devmode)
    {
        return Output({"core-options", kSamplePrinter, "--devmode", File(devmode)});
    }
};

struct ChoiceCase {
    const char* name;
    const char* script;
    std::vector<const char*> coreLines;  // lines of core-options
    const char* value;                   // a line of values (the plug-in's block), or null
};

TEST_F(SheetDevmodeTest, OkWritesEveryKindOfChoiceIntoTheDevmode)
{
    const ChoiceCase cases[] = {
        {"radio", "click RB_T001_DuplexShort\nok\n",
         {"  Duplex \"2-Sided Printing\": DuplexTumble ", "  Duplex: DuplexShortEdge "}, nullptr},
        {"tray menu", "click BTN_T001_SelectTray\nchoose Tray 4\nok\n",
         {"  InputSlot \"Paper Source\": Tray4 "}, nullptr},
        {"paper list", "select CMB_T013_PaperSize Tabloid\nok\n",
         {"  PageSize \"Paper Size\": Tabloid ", "  dmPaperSize: 3\n"}, nullptr},
        {"check box", "click CHK_T001_FitToNewPage\nok\n", {}, "  FitToNewPage: CHAR PickOne, offset 80, size 1, value \"On\""},
    };
    for (const ChoiceCase& c : cases) {
        const std::string devmode = std::string(c.name) + ".dm";
        const ProcessResult r = Sheet(devmode, c.script);
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err << r.out;
        const std::string core = CoreOptions(devmode);
        for (const char* line : c.coreLines) EXPECT_THAT(core, HasSubstr(line)) << c.name << ": " << line;
        if (c.value != nullptr) {
            const std::string values = Output({"values", kSamplePrinter, "--devmode", File(devmode)});
            EXPECT_THAT(values, HasSubstr(c.value)) << c.name;
        }
    }
}

TEST_F(SheetDevmodeTest, AJobPrintedWithTheSheetsDevmodeCarriesTheChoice)
{
    ASSERT_EQ(Sheet("job.dm", "click RB_T001_DuplexShort\nclick 1043\nchoose Tray 2\nok\n").exitCode, 0);
    const ProcessResult printed = Run({"print", kSamplePrinter, "--devmode", File("job.dm"),
                                       std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", File("job.ps")});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    const std::string job = testsupport::ReadHostFile(File("job.ps"));
    EXPECT_THAT(job, HasSubstr("%%BeginFeature: *Duplex DuplexTumble"));
    EXPECT_THAT(job, HasSubstr("%%BeginFeature: *InputSlot Tray2"));
}

TEST_F(SheetDevmodeTest, TheSheetOpensAtTheFilesSettingsAndCancelLeavesTheFile)
{
    ASSERT_EQ(Sheet("kept.dm", "click RB_T001_DuplexShort\nok\n").exitCode, 0);
    const std::string written = testsupport::ReadHostFile(File("kept.dm"));
    const ProcessResult again = Sheet("kept.dm", "list\nclick RB_T001_Simplex\ncancel\n");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_THAT(again.out,
                HasSubstr("  1033 Button enabled,checked \"2-Sided, Flip on Short Edge\" RB_T001_DuplexShort\n"));
    EXPECT_EQ(testsupport::ReadHostFile(File("kept.dm")), written);
}

TEST_F(SheetDevmodeTest, ARefusedChoiceAnsweredCancelKeepsTheFilesOwnSettings)
{
    // Before the sheet kept the core's settings of the file, OK wrote the
    // core's defaults over the envelope.
    // A one-sided envelope: the printer's profile makes new settings two-sided.
    ASSERT_EQ(Run({"core-options", kSamplePrinter, "--devmode", File("env.dm"), "PageSize=Env10", "Duplex=None"}).exitCode, 0);
    const ProcessResult r = Sheet("env.dm", "answer cancel\nclick RB_T001_DuplexLong\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("message \"Setting Not Available\": "));
    const std::string core = CoreOptions("env.dm");
    EXPECT_THAT(core, HasSubstr("  PageSize \"Paper Size\": Env10 "));
    EXPECT_THAT(core, HasSubstr("  Duplex \"2-Sided Printing\": None "));
}

TEST_F(SheetDevmodeTest, DefaultsResetsOnlyTheTabsFeaturesInTheWrittenDevmode)
{
    ASSERT_EQ(Run({"core-options", kSamplePrinter, "--devmode", File("reset.dm"), "StapleLocation=Single"}).exitCode, 0);
    // The staple sends the job to the finisher tray: the sheet opens on
    // that tray, so the first change asks nothing about it.
    const ProcessResult r = Sheet("reset.dm", "select CMB_T013_PaperSize Tabloid\nclick BTN_T001_Defaults\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, Not(HasSubstr("message \"Settings Changed\": ")));
    const std::string core = CoreOptions("reset.dm");
    EXPECT_THAT(core, HasSubstr("  OutputBin \"Output Tray\": Finisher "));
    EXPECT_THAT(core, Not(HasSubstr("  PageSize \"Paper Size\": Tabloid ")));
    // The staple is a feature of another tab.
    EXPECT_THAT(core, HasSubstr("  StapleLocation \"Staple\": Single "));
}

// The custom size of the paper list opens the custom size dialog (the
// option's action): a width above the length is turned upright after
// message 87 and OK makes the custom size the paper. The custom form dialog
// of the Paper Output tab's button keeps its sizes as the custom page size
// as well. Sizes are typed in millimetres and kept in tenths of a
// millimetre.
TEST_F(SheetDevmodeTest, TheCustomSizeDialogsGiveThePapersSize)
{
    const struct {
        const char* devmode;
        const char* script;
        const char* dialog;
        const char* message;
        const char* width;
        const char* length;
    } cases[] = {
        {"list.dm",
         "select CMB_T013_PaperSize Custom Size\nclick RB_D021_Millimeter\n"
         "type SPN_D034_CustomPageWidth 300\ntype SPN_D034_CustomPageLength 200\nanswer ok\nok\nok\n",
         "Custom Size", "message \"Custom Form\": The width is larger than the length.", "2000", "3000"},
        {"button.dm",
         "page Paper Output\nclick BTN_T003_CustomSize\nclick RB_D052_Millimeter\n"
         "type SPN_D052_CustomFormWidth 150\ntype SPN_D052_CustomFormLength 200\nanswer ok\nok\nok\n",
         "Custom Paper Forms", "message \"Custom Form\": ", "1500", "2000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.devmode);
        const ProcessResult r = Sheet(c.devmode, c.script);
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_THAT(r.out, HasSubstr(std::string("dialog \"") + c.dialog + "\"\n"));
        EXPECT_THAT(r.out, HasSubstr(c.message));
        EXPECT_THAT(r.out, HasSubstr(std::string("closed \"") + c.dialog + "\" IDOK\n"));
        const std::string core = CoreOptions(c.devmode);
        EXPECT_THAT(core, HasSubstr("  PageSize \"Paper Size\": CustomPageSize "));
        EXPECT_THAT(core, HasSubstr(std::string("  PaperWidth: ") + c.width + "\n"));
        EXPECT_THAT(core, HasSubstr(std::string("  PaperLength: ") + c.length + "\n"));
        const std::string values = Output({"values", kSamplePrinter, "--devmode", File(c.devmode)});
        EXPECT_THAT(values,
                    HasSubstr(std::string("CustomPageWidth: LONG, offset 81, size 4, value \"") + c.width + "\""));
        EXPECT_THAT(values,
                    HasSubstr(std::string("CustomPageLength: LONG, offset 85, size 4, value \"") + c.length + "\""));
    }
}

// The orientation and the copies are the public devmode's: what drvhost set
// stores is what the next sheet shows, and the copies typed on the sheet
// are what OK writes.
TEST_F(SheetDevmodeTest, OrientationAndCopiesReachTheSheetAndComeBackFromIt)
{
    for (const auto& [feature, option] : {std::pair{"Orientation", "Landscape"}, std::pair{"Copies", "3"}}) {
        const ProcessResult set = Run({"set", kSamplePrinter, feature, option, "--devmode", File("job.dm")});
        ASSERT_EQ(set.exitCode, 0) << set.err;
    }
    const std::string stored = CoreOptions("job.dm");
    EXPECT_THAT(stored, HasSubstr("  Orientation: Landscape "));
    EXPECT_THAT(stored, HasSubstr("  Copies: 3\n"));

    const ProcessResult r = Sheet("job.dm", "type SPN_T013_Copies 4\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("    tip 23300: Orientation: Landscape\n"));
    EXPECT_THAT(r.out, HasSubstr("  1052 Edit enabled \"3\" SPN_T013_Copies\n"));
    const std::string written = CoreOptions("job.dm");
    EXPECT_THAT(written, HasSubstr("  Copies: 4\n"));
    EXPECT_THAT(written, HasSubstr("  Orientation: Landscape "));
}

// The lines of the listing that name one of the controls.
std::string ControlLines(const std::string& listing, const std::vector<std::string>& entries)
{
    std::string lines;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);)
        for (const std::string& entry : entries)
            if (line.size() > entry.size() && line.compare(line.size() - entry.size() - 1, std::string::npos,
                                                           " " + entry) == 0)
                lines += line + "\n";
    return lines;
}

TEST_F(SheetDevmodeTest, DefaultsOnANewDevmodeComeBackToTheSettingsTheSheetOpenedWith)
{
    // A new devmode starts at the profile's duplex, as Defaults does.
    const ProcessResult r = Sheet("new.dm",
                                  "list\nclick RB_T001_DuplexShort\nselect CMB_T013_PaperSize Tabloid\n"
                                  "click BTN_T001_Defaults\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const std::vector<std::string> entries = {"RB_T001_Simplex", "RB_T001_DuplexLong", "RB_T001_DuplexShort",
                                              "CMB_T013_PaperSize"};
    // Each listing names the four controls once: the first is the page as
    // it opened, the last the page after Defaults.
    const std::string lines = ControlLines(r.out, entries);
    std::size_t fourth = 0;
    for (int i = 0; i < 4; ++i) fourth = lines.find('\n', fourth) + 1;
    const std::string opened = lines.substr(0, fourth);
    EXPECT_THAT(opened, HasSubstr("enabled,checked \"2-Sided, Flip on Long Edge\" RB_T001_DuplexLong"));
    EXPECT_EQ(lines.substr(lines.size() - opened.size()), opened) << lines;
    EXPECT_THAT(CoreOptions("new.dm"), HasSubstr("  Duplex \"2-Sided Printing\": DuplexNoTumble "));
}

TEST_F(SheetDevmodeTest, ASheetWithoutAFileOpensOverTheUsersDefaultDevmode)
{
    Output({"set-value", kSamplePrinter, "FitToNewPage", "On"});
    WriteHostFile(File("list.txt"), "list\ncancel\n");
    const std::string listed = Output({"sheet", kSamplePrinter, "document", "--script", File("list.txt")});
    EXPECT_THAT(listed, HasSubstr(" Button enabled,checked \"&Fit to the output paper\" CHK_T001_FitToNewPage\n"));
}

TEST_F(SheetDevmodeTest, ACustomSizeLeftAsShownInInchesKeepsItsTenthsOfAMillimetre)
{
    // 210 mm shows as 8.27 in; OK without an entry wrote 8.27 in back, and
    // the custom size dialog then showed 210.1 mm.
    const ProcessResult first = Sheet("a4.dm",
                                      "select CMB_T013_PaperSize A4\nselect CMB_T013_PaperSize Custom Size\n"
                                      "list\nok\nok\n");
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    EXPECT_THAT(first.out, HasSubstr(" Edit enabled \"8.27\" SPN_D034_CustomPageWidth\n"));
    const std::string core = CoreOptions("a4.dm");
    EXPECT_THAT(core, HasSubstr("  PaperWidth: 2100\n"));
    EXPECT_THAT(core, HasSubstr("  PaperLength: 2970\n"));
    const ProcessResult again =
        Sheet("a4.dm", "select CMB_T013_PaperSize Custom Size\nclick RB_D021_Millimeter\nlist\ncancel\ncancel\n");
    ASSERT_EQ(again.exitCode, 0) << again.err << again.out;
    EXPECT_THAT(again.out, HasSubstr(" Edit enabled \"210.0\" SPN_D034_CustomPageWidth\n"));
    EXPECT_THAT(again.out, HasSubstr(" Edit enabled \"297.0\" SPN_D034_CustomPageLength\n"));
}

}  // namespace
