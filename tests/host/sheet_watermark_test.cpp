// drvhost sheet on the sample printer's watermark pages: choosing a
// predefined watermark puts its settings in the devmode and the layout
// page's summary names it; a name no store holds is offered for storing on
// activation, lasts across runs and is deleted after a confirmation; New
// refuses past the number of user watermarks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

// These tests drive the sheet by script, each step as its own drvhost run, and compare the printed
// listings. The runs of a test meet in two places: job.dm, which holds the current watermark
// settings, and the user's list of watermarks, which outlives a run. The order of steps therefore
// matters: a name stored or a devmode kept by one run is the starting point of the next. An answer
// is scripted ahead of the command that raises its message.
class SheetWatermarkTest : public hosttest::SamplePrinterHostTest {
protected:
    // Hides the base class's Sheet, so the call inside has to be qualified to reach it. Every
    // script run through here works on job.dm; a test that needs another devmode builds its own
    // command line.
    ProcessResult Sheet(const std::string& script)
    {
        return SamplePrinterHostTest::Sheet(script, {.devmode = File("job.dm")});
    }
    std::string Values() { return Output({"values", kSamplePrinter, "--devmode", File("job.dm")}); }
    // A devmode whose "wmName" no store holds, stored on the page's activation.
    void StoreByActivation(const std::string& name)
    {
        // The plain "set" command refuses a name no store holds, so the name goes into the devmode
        // through "set-value".
        Output({"set-value", kSamplePrinter, "wmName", name, "--devmode", File("job.dm")});
        // The message comes up while the page is being activated, so its answer has to stand
        // before the page command.
        const ProcessResult r = Sheet("answer ok\npage Watermark\nok\n");
        // A failed ASSERT leaves only this helper; the calling test goes on to its next line.
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    }
};

TEST_F(SheetWatermarkTest, ChoosingAPredefinedWatermarkWritesItsSettingsAndTheSummaryNamesIt)
{
    const ProcessResult r =
        Sheet("page Watermark\nselect LST_T014_Watermark DRAFT\nlist\npage Layout\nclick BTN_T006_Watermark\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("  1311 ListBox enabled \"DRAFT\" LST_T014_Watermark\n"));
    // A predefined watermark cannot be deleted.
    EXPECT_THAT(r.out, HasSubstr("  1314 Button disabled \"&Delete\" BTN_T014_DeleteWatermark\n"));
    EXPECT_THAT(r.out, HasSubstr("  1301 Edit enabled \"DRAFT\" EDT_T006_Watermark\n"));
    // This is the menu of the Layout page's button: it checks the current watermark, and Delete is
    // grayed for a predefined one, just as on the tab.
    EXPECT_THAT(r.out,
                HasSubstr("menu: None | CONFIDENTIAL | DRAFT [checked] | COPY | URGENT | --- | &New... | &Edit... | "
                          "&Delete [grayed]\n"));
    const std::string values = Values();
    for (const char* line : {"wmName: STR(64), offset", "value \"DRAFT\"", "wmAngle: LONG", "value \"30\""})
        EXPECT_THAT(values, HasSubstr(line)) << line;
    // Only the entry's type and size are compared here, not the text it holds.
    EXPECT_THAT(values, HasSubstr("wmText: STR(65)"));
}

TEST_F(SheetWatermarkTest, AnUnknownNameIsStoredOnActivationListedLaterAndDeletedAfterConfirmation)
{
    // job.dm now names a watermark that is in no list, which is what the next run's activation
    // reacts to.
    Output({"set-value", kSamplePrinter, "wmName", "Zq7", "--devmode", File("job.dm")});
    const ProcessResult stored = Sheet("answer ok\npage Watermark\nok\n");
    ASSERT_EQ(stored.exitCode, 0) << stored.err << stored.out;
    EXPECT_THAT(stored.out, HasSubstr("message \"Watermark Not Saved\": The current watermark is not in the watermark "
                                      "list. It will be saved as a user watermark.\n -> ok\n"));

    // A new run finds it in the user's store, after the predefined names.
    const ProcessResult listed = Sheet("page Layout\nclick BTN_T006_Watermark\nlist\ncancel\n");
    ASSERT_EQ(listed.exitCode, 0) << listed.err << listed.out;
    // The name is in the list by now, so opening the pages raises no message and the script needs
    // no answer.
    EXPECT_THAT(listed.out, Not(HasSubstr("message ")));
    EXPECT_THAT(listed.out,
                HasSubstr("menu: None | CONFIDENTIAL | DRAFT | COPY | URGENT | Zq7 [checked] | --- | &New... | "
                          "&Edit... | &Delete\n"));

    // The listing follows the click, so it shows the page after the deletion: the list has gone
    // back to "None".
    const ProcessResult deleted = Sheet("page Watermark\nanswer ok\nclick BTN_T014_DeleteWatermark\nlist\nok\n");
    ASSERT_EQ(deleted.exitCode, 0) << deleted.err << deleted.out;
    EXPECT_THAT(deleted.out, HasSubstr("message \"Confirm Delete\": Do you want to delete \"Zq7\"?\n -> ok\n"));
    EXPECT_THAT(deleted.out, HasSubstr("  1311 ListBox enabled \"None\" LST_T014_Watermark\n"));
    // No watermark is current afterwards: nothing is offered for storing,
    // and there is none to edit or delete (the tab's Delete says why).
    const ProcessResult after =
        Sheet("page Layout\nclick BTN_T006_Watermark\npage Watermark\ntip BTN_T014_DeleteWatermark\ncancel\n");
    ASSERT_EQ(after.exitCode, 0) << after.err << after.out;
    EXPECT_THAT(after.out, Not(HasSubstr("message ")));
    EXPECT_THAT(after.out, HasSubstr("menu: None [checked] | CONFIDENTIAL | DRAFT | COPY | URGENT | --- | &New... | "
                                     "&Edit... [grayed] | &Delete [grayed]\n"));
    EXPECT_THAT(after.out, HasSubstr("  1314 Button disabled \"&Delete\" BTN_T014_DeleteWatermark\n"));
    EXPECT_THAT(after.out, HasSubstr("tip BTN_T014_DeleteWatermark: Delete is not available with Watermark: None.\n"));
}

TEST_F(SheetWatermarkTest, NewIsRefusedOnceTheUserWatermarksFillTheList)
{
    // Each name overwrites wmName in job.dm, but the names stored before it stay in the user's
    // list, so four runs fill it. The devmode is left at W4, which is stored; the next activation
    // therefore asks nothing, and the scripted answer is still there for the message of New.
    for (const char* name : {"W1", "W2", "W3", "W4"}) StoreByActivation(name);
    const ProcessResult r = Sheet("page Watermark\nanswer ok\nclick BTN_T014_NewWatermark\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("message \"Limit Reached\": No more than 4 entries can be kept for Watermark.\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("dialog \"")));

    // A fifth unknown name finds the store full: no watermark is kept.
    Output({"set-value", kSamplePrinter, "wmName", "W5", "--devmode", File("job.dm")});
    const ProcessResult full = Sheet("answer ok\npage Watermark\nlist\nok\n");
    ASSERT_EQ(full.exitCode, 0) << full.err << full.out;
    EXPECT_THAT(full.out, HasSubstr("message \"Watermark Not Saved\": The current watermark is not in the watermark "
                                    "list, which is full."));
    EXPECT_THAT(full.out, HasSubstr("  1311 ListBox enabled \"None\" LST_T014_Watermark\n"));
    // Looks for a second message behind the first and expects none. The check above has already
    // required the first one, so together they mean exactly one message.
    EXPECT_EQ(full.out.find("message ", full.out.find("message ") + 1), std::string::npos) << full.out;
}

TEST_F(SheetWatermarkTest, AWatermarkChosenWithEmphasisPrintOnAsksWhichOneStays)
{
    Output({"set-value", kSamplePrinter, "UniversalEmphasisPrint", "On", "--devmode", File("job.dm")});
    // The refused choice is followed by OK, so job.dm is kept with Emphasis Print still on, and
    // the second run meets the same conflict with the other answer.
    const ProcessResult refused = Sheet("page Watermark\nanswer no\nselect LST_T014_Watermark DRAFT\nlist\nok\n");
    ASSERT_EQ(refused.exitCode, 0) << refused.err << refused.out;
    EXPECT_THAT(refused.out,
                HasSubstr("message \"Settings Will Change\": Setting Watermark to DRAFT conflicts with these "
                          "settings:\nEmphasis Print: On\n"));
    // Answer and list line are matched as one string: nothing may be printed between them, and the
    // list must already be back at "None".
    EXPECT_THAT(refused.out, HasSubstr(" -> no\n  1311 ListBox enabled \"None\" LST_T014_Watermark\n"));

    const ProcessResult accepted = Sheet("page Watermark\nanswer yes\nselect LST_T014_Watermark DRAFT\nlist\nok\n");
    ASSERT_EQ(accepted.exitCode, 0) << accepted.err << accepted.out;
    EXPECT_THAT(accepted.out, HasSubstr(" -> yes\n  1311 ListBox enabled \"DRAFT\" LST_T014_Watermark\n"));
    const std::string values = Values();
    // The search for "None" starts at this setting's entry, so the same value in an earlier entry
    // does not count.
    const std::size_t emphasis = values.find("UniversalEmphasisPrint:");
    ASSERT_NE(emphasis, std::string::npos) << values;
    EXPECT_NE(values.find("value \"None\"", emphasis), std::string::npos) << values;
}

// A watermark chosen by its name prints that watermark, as choosing it on
// the Watermark tab does, whatever watermark was made or chosen last: the
// job of each road is the job of the tab's choice. A name no store holds is
// refused and changes nothing.
TEST_F(SheetWatermarkTest, AWatermarkChosenByNamePrintsThatWatermarkOnEveryRoad)
{
    namespace fs = std::filesystem;
    // The first "ok" closes the edit dialog, which stores the watermark and makes it current; the
    // second closes the sheet and keeps it in job.dm.
    const auto make = [&](const char* name, const char* text) {
        const ProcessResult r = Sheet(std::string("page Watermark\nclick BTN_T014_NewWatermark\ntype EDT_D026_wmName ") +
                                      name + "\ntype EDT_D026_wmText " + text + "\ntype EDT_D026_wmAngle 10\nok\nok\n");
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    };
    // "Stamp" is made first; "Later", made after it, is the current one.
    make("Stamp", "FIRST");
    make("Later", "SECOND");
    const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    // Returns the content of the printed job. Every call writes road.prn again, so the content is
    // read before the next print. The lambda returns a value, which rules out ASSERT inside it; a
    // failed print is reported by EXPECT.
    const auto print = [&](const std::string& devmode, const std::vector<std::string>& sets) {
        std::vector<std::string> args = {"print", kSamplePrinter, "--devmode", devmode};
        for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
        args.insert(args.end(), {letter, File("road.prn")});
        const ProcessResult printed = Run(args);
        EXPECT_EQ(printed.exitCode, 0) << printed.err;
        return ReadHostFile(File("road.prn"));
    };
    // Each road starts from a fresh copy of job.dm, where "Later" is current, so one road's result
    // cannot help the next. The loop runs twice, hence the overwriting.
    const auto copy = [&](const char* name) {
        fs::copy_file(File("job.dm"), File(name), fs::copy_options::overwrite_existing);
        return File(name);
    };
    const std::string none = print(File("job.dm"), {"wmName="});
    // The job of the last watermark made, the current one.
    const std::string lastMade = print(File("job.dm"), {});
    // One predefined and one user watermark, neither of them current. A road that ignored the name
    // and kept "Later" would print lastMade and fail the comparison.
    for (const std::string name : {"CONFIDENTIAL", "Stamp"}) {
        SCOPED_TRACE(name);
        const std::string tab = copy("tab.dm");
        // The fixture's Sheet is tied to job.dm; choosing on the copy takes a script file and a
        // direct run.
        WriteHostFile(File("choose.txt"), "page Watermark\nselect LST_T014_Watermark " + name + "\nok\n");
        ASSERT_EQ(Run({"sheet", kSamplePrinter, "document", "--devmode", tab, "--script", File("choose.txt")}).exitCode,
                  0);
        const std::string chosen = print(tab, {});
        EXPECT_NE(chosen, none);
        EXPECT_NE(chosen, lastMade) << "not the last made";

        EXPECT_EQ(print(File("job.dm"), {"wmName=" + name}), chosen) << "print --set";
        const std::string set = copy("set.dm");
        Output({"set", kSamplePrinter, "wmName", name, "--devmode", set});
        EXPECT_EQ(print(set, {}), chosen) << "set";
        // The favorite is saved from the tab's devmode and loaded into a copy that still has
        // "Later", so equal jobs mean that loading replaced the watermark.
        Output({"favorite", kSamplePrinter, "save", "Fav" + name, "--devmode", tab});
        const std::string loaded = copy("loaded.dm");
        Output({"favorite", kSamplePrinter, "load", "Fav" + name, "--devmode", loaded});
        EXPECT_EQ(print(loaded, {}), chosen) << "favorite load";
    }

    const std::string before = Values();
    // The output gets a name of its own: road.prn exists from the prints above and could not show
    // that nothing was written.
    const ProcessResult printed =
        Run({"print", kSamplePrinter, "--devmode", File("job.dm"), "--set", "wmName=Nope", letter, File("nope.prn")});
    EXPECT_EQ(printed.exitCode, 1);
    EXPECT_FALSE(fs::exists(File("nope.prn")));
    const ProcessResult set = Run({"set", kSamplePrinter, "wmName", "Nope", "--devmode", File("job.dm")});
    EXPECT_EQ(set.exitCode, 1);
    // Both commands must give the same message, which lists the predefined names first and then
    // the user's in the order they were made.
    for (const ProcessResult* r : {&printed, &set})
        EXPECT_THAT(r->err,
                    HasSubstr("no watermark is stored under the name \"Nope\" (the watermarks: \"CONFIDENTIAL\", "
                              "\"DRAFT\", \"COPY\", \"URGENT\", \"Stamp\", \"Later\")"));
    EXPECT_EQ(Values(), before);
}

TEST_F(SheetWatermarkTest, NewOpensTheEditDialogWhileThereIsRoom)
{
    // The first "cancel" closes the edit dialog, the second the sheet.
    const ProcessResult r = Sheet("page Watermark\nclick BTN_T014_NewWatermark\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("dialog \"Edit Watermark\"\n"));
    EXPECT_THAT(r.out, HasSubstr("closed \"Edit Watermark\" IDCANCEL\n"));
}

}  // namespace
