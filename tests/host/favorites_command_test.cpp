// drvhost favorites on the sample printer, as a user keeps favorites: the
// presets of a fresh store, saving with a comment, a favorite saved by
// `favorite save` listed beside them, changing the list, and a favorite
// passed on through its export file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

// Both suites below work through this fixture. Commands that must succeed go through Output, and
// commands expected to be refused go through Run, which hands back the exit code and error text to
// compare. DriveC gives the host path of a file that the commands name as C:\, so a test can edit
// an export between two commands.
class FavoritesCommandTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string List() { return Output({"favorites", kSamplePrinter, "list"}); }
    // A file of the machine's drive C.
    std::string DriveC(const std::string& name) { return Root() + "/drive_c/" + name; }
};

TEST_F(FavoritesCommandTest, FavoritesAreSavedListedChangedAndPassedOnThroughTheirFile)
{
    // The whole list is compared, which fixes the presets at positions 0 to 3. The positions 4 and
    // 5 expected further down rest on this.
    EXPECT_EQ(List(),
              "0 \"Standard\" preset comment \"The printer's default settings\" (1 value)\n"
              "1 \"Previous Settings\" preset comment \"The settings used last\" (1 value)\n"
              "2 \"Two-Sided\" preset comment \"Both sides of the sheet, long edge\" (1 value)\n"
              "3 \"Stapled\" preset comment \"One staple at the top left\" (2 values)\n");

    const std::string devmode = io_ + "/job.devmode";
    Output({"set", kSamplePrinter, "TonerSave", "On", "--devmode", devmode});
    // The comment holds a line break on purpose: the list must show it escaped, as \r\n in
    // letters, so that each favorite stays on one line.
    EXPECT_EQ(Output({"favorites", kSamplePrinter, "save", "Ab", "--comment", "A\r\nB", "--devmode", devmode}),
              "saved the favorite \"Ab\"\n");
    // Without --devmode the printing preferences are saved, not the devmode file above. The
    // favorite gets an empty comment and the next position, 5.
    EXPECT_EQ(Output({"favorite", kSamplePrinter, "save", "Saved"}), "saved the favorite \"Saved\"\n");
    // One name check on every road: a control character is refused by both.
    for (const char* command : {"favorite", "favorites"}) {
        const ProcessResult tab = Run({command, kSamplePrinter, "save", "A\tB"});
        EXPECT_EQ(tab.exitCode, 1) << command;
        EXPECT_NE(tab.err.find("is no valid favorite name"), std::string::npos) << command << ": " << tab.err;
    }
    std::string list = List();
    EXPECT_NE(list.find("4 \"Ab\" user comment \"A\\r\\nB\" (2 values)\n"), std::string::npos) << list;
    EXPECT_NE(list.find("5 \"Saved\" user comment \"\""), std::string::npos) << list;
    EXPECT_NE(Output({"favorites", kSamplePrinter, "show", "Ab"}).find("  TonerSave=On\n"), std::string::npos);

    EXPECT_EQ(Output({"favorites", kSamplePrinter, "export", "Ab", "C:\\ab.kvj"}),
              "exported the favorite \"Ab\" (2 values) to \"C:\\ab.kvj\"\n");
    // Without --as the import meets a name that is in the list already and must be refused, not
    // replace that favorite.
    ProcessResult taken = Run({"favorites", kSamplePrinter, "import", "C:\\ab.kvj"});
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_NE(taken.err.find("exists already"), std::string::npos) << taken.err;
    {
        // Appended in binary so that the exported bytes and the \r\n endings stay as written. The
        // block closes the file, which puts the new section on disk before the import reads it.
        std::ofstream file(DriveC("ab.kvj"), std::ios::app | std::ios::binary);
        file << "[NoSuchFeature]\r\nKeyword=1\r\n";
    }
    // The section of an unknown feature is dropped and counted, while the two exported values
    // still arrive: one bad section does not fail the import.
    EXPECT_EQ(Output({"favorites", kSamplePrinter, "import", "C:\\ab.kvj", "--as", "Copy"}),
              "imported the favorite \"Copy\" (2 values kept; 1 section dropped)\n");

    EXPECT_EQ(Output({"favorites", kSamplePrinter, "delete", "Saved"}), "deleted the favorite \"Saved\"\n");
    Output({"favorites", kSamplePrinter, "rename", "Copy", "Mine"});
    // With "Saved" deleted, "Ab" is at 4 and "Mine" at 5. Moving "Mine" to 4 pushes "Ab" down to
    // 5, and the comment shows that it came through export, import and rename.
    Output({"favorites", kSamplePrinter, "move", "Mine", "4"});
    list = List();
    EXPECT_NE(list.find("4 \"Mine\" user comment \"A\\r\\nB\" (2 values)\n5 \"Ab\""), std::string::npos) << list;
}

// A favorite's delayed print time is a time of day: `show` gives the time
// beside the number the favorite keeps, and a file whose number is no time
// of day (a minute beyond 59, an hour beyond 23) has that section dropped.
TEST_F(FavoritesCommandTest, AnImportedDelayedPrintTimeIsATimeOfDay)
{
    const std::string devmode = io_ + "/late.devmode";
    Output({"set", kSamplePrinter, "JobType", "DelayedPrint", "--devmode", devmode});
    Output({"set", kSamplePrinter, "DelayedPrintTime", "13:05", "--devmode", devmode});
    Output({"favorites", kSamplePrinter, "save", "Late", "--devmode", devmode});
    // The number is the hour times 256 plus the minute: 13 * 256 + 5 = 3333.
    EXPECT_NE(Output({"favorites", kSamplePrinter, "show", "Late"}).find("  DelayedPrintTime=3333 (13:05)\n"),
              std::string::npos);
    Output({"favorites", kSamplePrinter, "export", "Late", "C:\\late.kvj"});
    std::string exported;
    {
        // Read in binary, so that the \r\n searched for below is still there and the offset found
        // fits the bytes written back.
        std::ifstream file(DriveC("late.kvj"), std::ios::binary);
        exported.assign(std::istreambuf_iterator<char>(file), {});
    }
    const std::size_t at = exported.find("Keyword=3333\r\n");
    // Must stop the test here: with npos as the position, the replace below would throw.
    ASSERT_NE(at, std::string::npos) << exported;
    // By hour * 256 + minute, 5947 is 23:59, the last time of the day; 2620 is 10:60, 6144 is
    // 24:00 and 1000 is 3:232. The last three lose their section, so two of the three values are
    // kept.
    const struct {
        const char* number;
        const char* imported;
        const char* shown;  // the line `show` gives; null: none
    } cases[] = {
        {"5947", "(3 values kept)", "  DelayedPrintTime=5947 (23:59)\n"},
        {"2620", "(2 values kept; 1 section dropped)", nullptr},
        {"6144", "(2 values kept; 1 section dropped)", nullptr},
        {"1000", "(2 values kept; 1 section dropped)", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        {
            std::string changed = exported;
            // 12 is the length of "Keyword=3333"; the line end after it stays. Each case changes a
            // new copy of the export, so the offset holds for all of them.
            changed.replace(at, 12, std::string("Keyword=") + c.number);
            // The unnamed stream is closed at the end of this statement, before the import opens
            // the file.
            std::ofstream(DriveC("time.kvj"), std::ios::binary) << changed;
        }
        // A name of its own for each case, as an import under a name already in the list is
        // refused.
        const std::string name = std::string("At") + c.number;
        EXPECT_EQ(Output({"favorites", kSamplePrinter, "import", "C:\\time.kvj", "--as", name}),
                  "imported the favorite \"" + name + "\" " + c.imported + "\n");
        const std::string shown = Output({"favorites", kSamplePrinter, "show", name});
        // For a dropped section the bare feature name is searched for, so a line with any other
        // value would fail too.
        if (c.shown != nullptr)
            EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        else
            EXPECT_EQ(shown.find("DelayedPrintTime"), std::string::npos) << shown;
    }
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The args follow "favorites" and the printer, and the message is a part of the error text, not
// all of it.
struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* message;
};

class FavoritesRefusalTest : public FavoritesCommandTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(FavoritesRefusalTest, RefusalsChangeNothing)
{
    // The list taken before and after must be equal, so a refused command may not add, remove,
    // reorder or rename a favorite.
    const std::string before = List();
    std::vector<std::string> args = {"favorites", kSamplePrinter};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    ProcessResult r = Run(args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.out << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(List(), before);
}

// In these cases exit code 1 goes with a well-formed command that is refused for its name,
// favorite or file, and 2 with a command line that is itself wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, FavoritesRefusalTest,
    ::testing::Values(RefusalCase{"preset_name", {"save", "Standard"}, 1, "preset"},
                      RefusalCase{"name_too_long", {"save", std::string(64, 'n')}, 1, "no valid favorite name"},
                      RefusalCase{"blank_name", {"save", "  "}, 1, "no valid favorite name"},
                      RefusalCase{"delete_preset", {"delete", "Two-Sided"}, 1, "preset"},
                      RefusalCase{"unknown_favorite", {"export", "Nobody", "C:\\x.kvj"}, 1, "no favorite"},
                      RefusalCase{"missing_file", {"import", "C:\\missing.kvj"}, 1, "missing.kvj\" is not found"},
                      // A host path is read on the machine's drive C:, where
                      // it is not: the message says where it was looked for.
                      RefusalCase{"host_device_path",
                                  {"import", "/dev/zero"},
                                  1,
                                  "the favorite file \"/dev/zero\" is not found (a path without a drive is on the "
                                  "machine's drive C:, \""},
                      RefusalCase{"comment_taking_an_option",
                                  {"save", "X", "--comment", "--devmode"},
                                  2,
                                  "--comment needs a value, not the option \"--devmode\""},
                      RefusalCase{"foreign_file",
                                  {"import", "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kv5500.cfg"},
                                  1,
                                  "not written for"},
                      RefusalCase{"unknown_action", {"copy", "A"}, 2, "usage"},
                      RefusalCase{"comment_elsewhere", {"delete", "A", "--comment", "x"}, 2, "usage"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
