// drvhost sheet: the printing-preferences and printer-properties sheets of
// the sample printer opened as the core driver opens them, driven by a
// script; OK keeps the sheet's devmode in the file, Cancel leaves it; `leave`
// cancels what a step opened over the sheet and leaves the sheet open.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetCommandTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string Script(const char* name, const std::string& text)
    {
        WriteHostFile(File(name), text);
        return File(name);
    }
};

TEST_F(SheetCommandTest, OkWritesTheDevmodeThatShowDevmodeReads)
{
    const ProcessResult r = Run({"sheet", kSamplePrinter, "document", "--devmode", File("a.dm"), "--script",
                                 Script("ok.txt", "# accept the defaults\nlist\nok\n"), "--png", File("png")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("page 1 \"", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nresult ok\n"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::is_empty(File("png")));
    const ProcessResult shown = Run({"show-devmode", kSamplePrinter, File("a.dm")});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("<PublicDevmode>"), std::string::npos);
}

TEST_F(SheetCommandTest, CancelLeavesTheFilesBytes)
{
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "ImageQuality", "HighQuality", "--devmode", File("b.dm")}).exitCode, 0);
    const std::string before = ReadHostFile(File("b.dm"));
    const ProcessResult r = Run({"sheet", kSamplePrinter, "device", "--devmode", File("b.dm"), "--script",
                                 Script("cancel.txt", "cancel\n")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\nresult cancel\n"), std::string::npos) << r.out;
    EXPECT_EQ(ReadHostFile(File("b.dm")), before);
    // No ok or cancel at all is Cancel too.
    const ProcessResult none = Run({"sheet", kSamplePrinter, "document", "--devmode", File("b.dm")});
    EXPECT_NE(none.out.find("\nresult cancel\n"), std::string::npos) << none.out;
    EXPECT_EQ(ReadHostFile(File("b.dm")), before);
}

TEST_F(SheetCommandTest, LeaveCancelsTheDialogOpenAndDoesNothingOnTheSheetItself)
{
    // The paper changed on the sheet, the shift changed in the dialog; the
    // first `leave` cancels the dialog, the second finds only the sheet open.
    const ProcessResult r = Run({"sheet", kSamplePrinter, "document", "--devmode", File("c.dm"), "--script",
                                 Script("leave.txt", "page #1\nselect CMB_T013_PaperSize A3\npage #2\n"
                                                     "click BTN_T003_TabMarginShift\n"
                                                     "select CMB_D046_TabMarginShift #1\nleave\nleave\nok\n")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\nclosed \"Tab Margin Shift\" IDCANCEL\nresult ok\n"), std::string::npos) << r.out;
    EXPECT_EQ(DevmodeValue(File("c.dm"), "TabMarginShift"), "NoShift") << "the dialog's change went with Cancel";
    const std::string options = Output({"options", kSamplePrinter, "--devmode", File("c.dm")});
    EXPECT_NE(options.find("\n  PaperSize \"Paper Size\" (list): A3 "), std::string::npos) << options;
}

// The printing preferences without a devmode file: OK keeps the sheet's
// devmode as the user's default devmode, which the next commands and jobs
// start from; Cancel leaves it.
TEST_F(SheetCommandTest, PreferencesOkKeepsTheUsersDefaultDevmodeAndCancelLeavesIt)
{
    const ProcessResult ok = Run({"sheet", kSamplePrinter, "document", "--script",
                                  Script("a4.txt", "select CMB_T013_PaperSize A4\nok\n")});
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_NE(ok.out.find("\nresult ok\nkept in the user's default devmode\n"), std::string::npos) << ok.out;
    const std::string a4 = "\n  PaperSize \"Paper Size\" (list): A4 ";
    const std::string options = Output({"options", kSamplePrinter});
    EXPECT_EQ(options.rfind("Settings: the user's default devmode\n", 0), 0u) << options;
    EXPECT_NE(options.find(a4), std::string::npos) << options;

    const ProcessResult cancelled = Run({"sheet", kSamplePrinter, "document", "--script",
                                         Script("tabloid.txt", "select CMB_T013_PaperSize Tabloid\ncancel\n")});
    ASSERT_EQ(cancelled.exitCode, 0) << cancelled.err;
    EXPECT_NE(cancelled.out.find("\nresult cancel\n"), std::string::npos) << cancelled.out;
    EXPECT_EQ(cancelled.out.find("kept in"), std::string::npos) << cancelled.out;
    EXPECT_NE(Output({"options", kSamplePrinter}).find(a4), std::string::npos);

    const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    const ProcessResult printed = Run({"print", kSamplePrinter, letter, File("job.ps")});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_NE(ReadHostFile(File("job.ps")).find("%%BeginFeature: *PageSize A4"), std::string::npos);
}

// The printer-properties sheet's OK keeps what it changed in the printer's
// data, where the next sheet reads it; it leaves the user's default devmode
// alone.
TEST_F(SheetCommandTest, DeviceSheetOkKeepsItsSettingsInThePrintersData)
{
    const ProcessResult ok = Run({"sheet", kSamplePrinter, "device", "--script",
                                  Script("fonts.txt", "page Advanced Configuration\nitem DejaVu Sans\n"
                                                      "select 12291 Courier\nok\n")});
    ASSERT_EQ(ok.exitCode, 0) << ok.err << ok.out;
    EXPECT_NE(ok.out.find("\nresult ok\nkept in the printer's data\n"), std::string::npos) << ok.out;
    const ProcessResult again = Run({"sheet", kSamplePrinter, "device", "--script",
                                     Script("list.txt", "page Advanced Configuration\ncancel\n")});
    EXPECT_NE(again.out.find("\n  item 3 \"DejaVu Sans: Courier\"\n"), std::string::npos) << again.out;
    EXPECT_EQ(Output({"options", kSamplePrinter}).rfind("Settings: the defaults\n", 0), 0u)
        << "the device sheet keeps no devmode of the user";
}

// Each of N arrow clicks on an up-down control steps once, whichever way.
TEST_F(SheetCommandTest, SpinTakesOneStepPerClick)
{
    const ProcessResult r = Run({"sheet", kSamplePrinter, "document", "--devmode", File("spin.dm"), "--script",
                                 Script("spin.txt", "spin SPN_T013_Copies 4\nlist\nspin 1053 -2\nlist\nok\n")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string five = "  1052 Edit enabled \"5\" SPN_T013_Copies\n";
    const std::size_t stepped = r.out.find(five);
    ASSERT_NE(stepped, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  1052 Edit enabled \"3\" SPN_T013_Copies\n", stepped), std::string::npos) << r.out;
    EXPECT_NE(Output({"core-options", kSamplePrinter, "--devmode", File("spin.dm")}).find("  Copies: 3\n"),
              std::string::npos);
}

// Typing into a read-only box is refused naming its line, and the run keeps
// nothing; the box keeps its text.
TEST_F(SheetCommandTest, TypingIntoAReadOnlyBoxIsRefusedAndKeepsNothing)
{
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"click CHK_T013_ApplicationZoom\ntype EDT_T013_SpecifyZoomValue 50\nok\n",
         "script line 2: type: control \"EDT_T013_SpecifyZoomValue\" is read-only"},
        {"page Layout\ntype 1301 Draft\nok\n", "script line 2: type: control \"1301\" is read-only"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = Run({"sheet", kSamplePrinter, "document", "--devmode", File("refused.dm"),
                                     "--script", Script("refused.txt", c.script)});
        EXPECT_EQ(r.exitCode, 1) << c.script << r.out;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.script << r.err;
        EXPECT_FALSE(std::filesystem::exists(File("refused.dm"))) << c.script;
    }
}

// Answers no message box took (none came, or a later answer replaced one
// before a box came) are named with their lines at the end of the listing.
TEST_F(SheetCommandTest, AnswersNoMessageBoxTookAreNamedAtTheEnd)
{
    const struct {
        const char* script;
        const char* line;
    } cases[] = {
        {"answer ok\nok\n", "\nunused answers: answer ok (line 1)\nresult ok\n"},
        {"answer yes\nlist\nanswer no\nanswer cancel\ncancel\n",
         "\nunused answers: answer yes (line 1), answer no (line 3), answer cancel (line 4)\nresult cancel\n"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = Run({"sheet", kSamplePrinter, "document", "--devmode", File("answers.dm"),
                                     "--script", Script("answers.txt", c.script)});
        EXPECT_EQ(r.exitCode, 0) << c.script << r.err;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << c.script << r.out;
    }
    // A script whose every answer a box took says nothing of them: a
    // one-sided envelope refuses two-sided printing with a message.
    ASSERT_EQ(Run({"core-options", kSamplePrinter, "--devmode", File("env.dm"), "PageSize=Env10", "Duplex=None"})
                  .exitCode,
              0);
    const ProcessResult used = Run({"sheet", kSamplePrinter, "document", "--devmode", File("env.dm"), "--script",
                                    Script("used.txt", "answer cancel\nclick RB_T001_DuplexLong\nok\n")});
    EXPECT_EQ(used.exitCode, 0) << used.err;
    EXPECT_NE(used.out.find("message \""), std::string::npos) << used.out;
    EXPECT_EQ(used.out.find("unused answers"), std::string::npos) << used.out;
}

// A walk lists the page or dialog in each state its settings offer (a
// control the state shows walked within it, an up-down and a track bar at
// their ends) and puts every control back: OK then keeps the settings the
// sheet opened with.
TEST_F(SheetCommandTest, WalkListsEachStateAndPutsEveryControlBack)
{
    // A PCL printer, whose job carries the sheets per subset the walk takes
    // to their ends.
    Output({"set", kSamplePrinter, "PDLKind", "PCL"});
    const ProcessResult r = Run({"sheet", kSamplePrinter, "document", "--devmode", File("walk.dm"), "--script",
                                 Script("walk.txt", "page Finishing\nwalk\npage Layout\nclick 6627\nwalk\nok\nok\n")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* state : {"\nwalk \"Poster/Booklet\" 6612 \"Booklet\"\n",
                              "\nwalk \"Poster/Booklet\" 6613 \"Poster\" 6614 \"4 x 4 Sheets\"\n",
                              "\nwalk \"Poster/Booklet\" 6612 \"Booklet\" 6618 \"Divide into Subsets\"\n",
                              "\nwalk \"Poster/Booklet\" 6612 \"Booklet\" 6618 \"Divide into Subsets\" 6620 \"greatest 99\"\n",
                              "\nwalk \"Poster/Booklet\" 6612 \"Booklet\" 6618 \"Divide into Subsets\" 6620 \"least 1\"\n",
                              "\nwalk \"Finishing\" 1160 \"greatest 100\"\n", "\nwalk \"Finishing\" 1160 \"least 0\"\n"})
        EXPECT_NE(r.out.find(state), std::string::npos) << state << r.out;
    // The poster size is no state of the booklet: it is walked only within
    // "Poster"; the subsets only within "Booklet", and the sheets per subset
    // only within custom subsets.
    for (const char* control : {"6614", "6618", "6620"})
        EXPECT_EQ(r.out.find(std::string("\nwalk \"Poster/Booklet\" ") + control + " "), std::string::npos)
            << control << r.out;
    for (const auto& [feature, value] : std::vector<std::pair<const char*, const char*>>{
             {"PageLayout", "None"},
             {"PosterMode", "2x2"},
             {"Divide", "NoSubsets"},
             {"SheetsPerSubsets", "5"},
             {"TonerDensity", "50"}})
        EXPECT_EQ(DevmodeValue(File("walk.dm"), feature), value) << feature;
}

// A walk puts a spin box with decimals at its ends, an edit at the longest
// text it takes (a number at the least and greatest its owner names), a
// time picker at the first and last minute of the day, and answers Yes to
// a question a change asks, walking the states it lets through (each
// listed once); then it puts back the control and every setting the Yes
// changed, on other pages too: OK keeps the settings the sheet opened with.
TEST_F(SheetCommandTest, WalkReachesEndsTextsTimesAndStatesBehindAYesAndPutsThemBack)
{
    // The settings as the sheet keeps them when OK is pressed at once.
    ASSERT_EQ(Run({"sheet", kSamplePrinter, "document", "--devmode", File("ends.dm"), "--script",
                   Script("ok.txt", "ok\n")})
                  .exitCode,
              0);
    const std::string before = Output({"values", kSamplePrinter, "--devmode", File("ends.dm")});
    // The fourth of sixteen shares of the paper page's controls is its paper
    // type: three types ask to turn two-sided printing off.
    const ProcessResult r =
        Run({"sheet", kSamplePrinter, "document", "--devmode", File("ends.dm"), "--script",
             Script("ends.txt", "page Paper Output\nclick 3103\nwalk\nok\nwalk 4/16\npage Layout\nclick 6636\nwalk\n"
                                "ok\npage Basic\nspin 1053 1\nselect CMB_T013_JobType SamplePrint\nwalk\ncancel\n"
                                "spin 1053 -1\nselect CMB_T013_JobType Delayed Print\nwalk\ncancel\n"
                                "select CMB_T013_JobType Normal Print\nok\n")});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    for (const char* state : {"\nwalk \"Tab Margin Shift\" 2460 \"Custom\" 2462 \"greatest 30.0\"\n",
                              "\nwalk \"Tab Margin Shift\" 2460 \"Custom\" 2462 \"least 0.0\"\n",
                              "\nwalk \"Sample Print\" 1148 \"longest WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\"\n",
                              "\nwalk \"Delayed Print\" 1150 \"latest  23 : 59\"\n",
                              "\nwalk \"Delayed Print\" 1150 \"earliest  00 : 00\"\n",
                              "\n -> yes\nwalk \"Paper Output\" 1107 \"Transparency\"\n",
                              // Two-sided printing is off behind the first Yes: no other
                              // type asks again.
                              "\nwalk \"Paper Output\" 1107 \"Labels\"\n",
                              "\nwalk \"Paper Output\" 1107 \"Envelope\"\n"})
        EXPECT_NE(r.out.find(state), std::string::npos) << state << r.out;
    // A state the first walk listed is not listed again behind a Yes.
    const std::size_t plain = r.out.find("\nwalk \"Paper Output\" 1107 \"Plain\"\n");
    ASSERT_NE(plain, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\nwalk \"Paper Output\" 1107 \"Plain\"\n", plain + 1), std::string::npos) << r.out;
    // Two-sided printing, on the first page, is back as well.
    // The settings, without the lines that name the devmode file, and
    // without the unit: the walk clicks the unit the dialog showed back,
    // and a unit clicked is kept as the user's own.
    const auto settings = [](const std::string& values) {
        std::istringstream lines(values);
        std::string kept;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Devmode: ", 0) != 0 && line.rfind("  Units: ", 0) != 0) kept += line + "\n";
        return kept;
    };
    EXPECT_EQ(settings(Output({"values", kSamplePrinter, "--devmode", File("ends.dm")})), settings(before));
    const std::string duplex = Output({"core-options", kSamplePrinter, "--devmode", File("ends.dm")});
    EXPECT_NE(duplex.find("  Duplex \"2-Sided Printing\": DuplexNoTumble "), std::string::npos) << duplex;
}

TEST_F(SheetCommandTest, RefusedStepsNameTheirLineAndBadCommandLinesAreUsageErrors)
{
    const ProcessResult refused = Run({"sheet", kSamplePrinter, "document", "--script",
                                       Script("bad.txt", "list\n\nclick 65000\nok\n")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("script line 3"), std::string::npos) << refused.err;
    // A walk's share is the Nth of M, N from 1 to M.
    const ProcessResult share = Run({"sheet", kSamplePrinter, "document", "--script",
                                     Script("share.txt", "walk 3/2\nok\n")});
    EXPECT_EQ(share.exitCode, 1);
    EXPECT_NE(share.err.find("script line 1: walk: \"3/2\""), std::string::npos) << share.err;

    const std::vector<std::vector<std::string>> usage = {
        {"sheet", kSamplePrinter},
        {"sheet", kSamplePrinter, "printer"},
        {"sheet", kSamplePrinter, "document", "--script"},
        {"sheet", kSamplePrinter, "document", "--bogus", "x"},
    };
    for (const auto& args : usage) EXPECT_EQ(Run(args).exitCode, 2) << args.back();
    EXPECT_EQ(Run({"sheet", "No Such Printer", "document"}).exitCode, 1);
}

// A line left when the sheet has closed is a script fault (exit 2) that
// names it: no scripted check passes without running its steps, and the
// sheet's OK keeps nothing then.
TEST_F(SheetCommandTest, ALineLeftAfterTheSheetClosedIsAnErrorNamingIt)
{
    struct Case {
        const char* script;
        const char* named;
    };
    const Case cases[] = {
        {"page Watermark\nselect LST_T014_Watermark DRAFT\nok\nclick NO_SUCH_CONTROL\n",
         "script line 4: \"click NO_SUCH_CONTROL\" is left"},
        {"cancel\n\n# after the end\npage Layout\nok\n", "script line 4: \"page Layout\" is left"},
        // A dialog's ok closes the dialog only: the sheet's own ok follows.
        {"page Watermark\nclick BTN_T014_NewWatermark\nok\nok\nlist\n", "script line 5: \"list\" is left"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = Run({"sheet", kSamplePrinter, "document", "--script", Script("left.txt", c.script)});
        EXPECT_EQ(r.exitCode, 2) << c.script << r.out;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("result "), std::string::npos) << r.out;
    }
    // A refused script keeps no devmode: the watermark chosen before OK
    // is not the user's.
    const std::string kept = Output({"options", kSamplePrinter, "wmName"});
    EXPECT_NE(kept.find("Settings: the defaults"), std::string::npos) << kept;
    EXPECT_NE(kept.find("): \"\""), std::string::npos) << kept;
}

// A script saved with a byte-order mark and Windows line ends runs as any
// other; an unknown word is named by its start and length, however long,
// and is never cut inside a character.
TEST_F(SheetCommandTest, AByteOrderMarkIsSkippedAndAnUnknownWordIsShownByItsStart)
{
    const ProcessResult marked = Run({"sheet", kSamplePrinter, "document", "--script",
                                      Script("bom.txt", "\xEF\xBB\xBFpage Basic\r\nok\r\n")});
    EXPECT_EQ(marked.exitCode, 0) << marked.err;
    EXPECT_NE(marked.out.find("\nresult ok\n"), std::string::npos) << marked.out;

    struct Case {
        std::string word;
        std::string shown;
    };
    std::string accents;
    for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";
    const Case cases[] = {
        // A word of nearly all a script may hold (1 MiB).
        {std::string(1000000, 'x'), "unknown step \"" + std::string(60, 'x') + "...\" (1000000 bytes)"},
        {accents, "unknown step \"" + accents.substr(0, 120) + "...\" (200 bytes)"},
        // A mark after the first line's start is part of the word.
        {"\xEF\xBB\xBF" "ok", "unknown step \"\xEF\xBB\xBF" "ok\""},
    };
    for (const Case& c : cases) {
        const ProcessResult r =
            Run({"sheet", kSamplePrinter, "document", "--script", Script("long.txt", "list\n" + c.word + "\nok\n")});
        EXPECT_EQ(r.exitCode, 1) << c.shown;
        EXPECT_NE(r.err.find("script line 2: " + c.shown), std::string::npos) << r.err.substr(0, 300);
        EXPECT_LT(r.err.size(), 500u);
    }
}

}  // namespace
