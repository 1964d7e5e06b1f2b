// Every change a road makes to what a person set is said on that road,
// exactly once, and before what the road makes of it: another setting a
// value's constraints change with it, the output tray following the
// finishing, a devmode's value brought into a setting's range, a kept value
// that a removed unit no longer allows. A print says it before the job's
// first byte (a print whose first byte the spooler refuses has said it
// already) and its job does what was said; the sheet says it before its
// first page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devmode_fields.h"
#include "run_process.h"
#include "sample_host_fixture.h"
#include "win/devmode.h"

namespace said_once {
namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

// A change each road makes, and where the settings that make it are.
enum class Change { Solution, TrayMove, Range, RemovedUnit };

// How a road's words are checked: a print also once with its first byte
// refused, and its job; the sheet before its first page.
enum class Road { Command, Print, Sheet };

struct SaidRow {
    const char* name;
    Change change;
    Road road;
    // The command's words: "DEVMODE" is the row's own copy of the devmode
    // its change starts from, "JOB" its job file, "LETTER" the document.
    std::vector<std::string> args;
    bool onErrorStream;
    std::string said;
    std::string job;  // a print's job holds it
};

class ChangesSaidTest : public hosttest::SamplePrinterHostTest, public testing::WithParamInterface<Change> {
protected:
    static std::size_t Count(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    // The devmodes the changes start from: the defaults (Finisher C, the
    // tray Center Tray (Alternate)); dmCopies 32767 marked by an
    // application; a staple kept while the finisher was installed, also
    // kept as the favorite "Kept".
    void MakeDevmodes()
    {
        Output({"core-options", kSamplePrinter, "--devmode", File("base.dm"), "public:Copies=1"});
        hosttest::WritePublicFields(File("base.dm"), File("range.dm"), {{offsetof(DEVMODEW, dmCopies), 32767}},
                                    nullptr, DM_COPIES, 0);
        Output({"set", kSamplePrinter, "StapleInMenu", "Staple1", "--devmode", File("kept.dm")});
        Output({"favorite", kSamplePrinter, "save", "Kept", "--devmode", File("kept.dm")});
    }

    // The row's words over its own copy of the devmode its change starts
    // from (for "DEVMODE"), printing into its own job file (for "JOB").
    std::vector<std::string> Words(const SaidRow& row)
    {
        const std::string copy = File(std::string(row.name) + ".dm");
        const std::string from = row.change == Change::Range         ? File("range.dm")
                                 : row.change == Change::RemovedUnit ? File("kept.dm")
                                                                     : File("base.dm");
        std::filesystem::copy_file(from, copy, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(JobFile(row));
        std::vector<std::string> args = row.args;
        if (row.road == Road::Sheet) {
            WriteHostFile(File("script.txt"), "page Basic\nok\n");
            args = {"sheet", kSamplePrinter, "document", "--script", File("script.txt"), "--devmode", "DEVMODE"};
        }
        for (std::string& word : args) {
            if (word == "DEVMODE") word = copy;
            if (word == "JOB") word = JobFile(row);
            if (word == "LETTER") word = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
        }
        return args;
    }

    std::string JobFile(const SaidRow& row) const { return File(std::string(row.name) + ".prn"); }
};

// The roads of each change, with what each says.
std::vector<SaidRow> Rows()
{
    const auto print = [](std::vector<std::string> sets) {
        std::vector<std::string> args = {"print", kSamplePrinter, "--devmode", "DEVMODE"};
        for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
        args.insert(args.end(), {"LETTER", "JOB"});
        return args;
    };
    const std::string toFinisherTray = "message \"Settings Changed\": The following settings were changed to match "
                                       "your selection: Output Tray: Finisher Tray";
    const std::string toTopTray = "message \"Settings Changed\": The following settings were changed to match your "
                                  "selection: Output Tray: Finisher Top Tray";
    const std::string range = "dmCopies 32767 is no value of Copies (a whole number from 1 to 999): 999 is taken";
    const std::string staple =
        "Staple: 1 Staple was changed to Off, as it is not available with Finisher: Not Installed.";
    return {
        {"solution-set", Change::Solution, Road::Command,
         {"set", kSamplePrinter, "StapleInMenu", "Staple1", "--devmode", "DEVMODE"}, false, toFinisherTray, ""},
        {"solution-print", Change::Solution, Road::Print, print({"StapleInMenu=Staple1"}), true, toFinisherTray,
         "%%BeginFeature: *OutputBin Finisher\r\n"},
        {"tray-set", Change::TrayMove, Road::Command,
         {"set", kSamplePrinter, "PunchHoleInMenu", "2Hole", "--devmode", "DEVMODE"}, false, toTopTray, ""},
        {"tray-print", Change::TrayMove, Road::Print, print({"PunchHoleInMenu=2Hole"}), true, toTopTray,
         "%%BeginFeature: *OutputBin FinisherTop\r\n"},
        {"range-print", Change::Range, Road::Print, print({}), true, range, "<</NumCopies 999 "},
        {"range-options", Change::Range, Road::Command, {"options", kSamplePrinter, "Copies", "--devmode", "DEVMODE"},
         true, range, ""},
        {"range-set", Change::Range, Road::Command,
         {"set", kSamplePrinter, "TonerSave", "On", "--devmode", "DEVMODE"}, true, range, ""},
        {"range-set-value", Change::Range, Road::Command,
         {"set-value", kSamplePrinter, "TonerSave", "On", "--devmode", "DEVMODE"}, true, range, ""},
        {"range-sheet", Change::Range, Road::Sheet, {}, false, "Plug-in: Devmode: " + range, ""},
        {"unit-print", Change::RemovedUnit, Road::Print, print({}), true, "drvhost print: " + staple,
         "%%BeginFeature: *StapleLocation None\r\n"},
        {"unit-print-set", Change::RemovedUnit, Road::Print, print({"Copies=2"}), true, "drvhost print: " + staple,
         "%%BeginFeature: *StapleLocation None\r\n"},
        {"unit-set", Change::RemovedUnit, Road::Command,
         {"set", kSamplePrinter, "Copies", "2", "--devmode", "DEVMODE"}, false, staple, ""},
        {"unit-change", Change::RemovedUnit, Road::Command,
         {"change", kSamplePrinter, "Copies", "2", "--devmode", "DEVMODE"}, false, staple, ""},
        {"unit-set-value", Change::RemovedUnit, Road::Command,
         {"set-value", kSamplePrinter, "TonerSave", "On", "--devmode", "DEVMODE"}, true,
         "drvhost set-value: StapleInMenu=Staple1 is kept, but the sheet and drvhost print take StapleInMenu=Off: " +
             staple,
         ""},
        {"unit-favorite", Change::RemovedUnit, Road::Command,
         {"favorite", kSamplePrinter, "load", "Kept", "--devmode", "DEVMODE"}, false, staple, ""},
        {"unit-ddm", Change::RemovedUnit, Road::Command, {"ddm", kSamplePrinter, "get", "326", "--devmode", "DEVMODE"},
         false, "Plug-in: Device data model: " + staple, ""},
    };
}

TEST_P(ChangesSaidTest, IsSaidOnceOnEveryRoadBeforeTheFirstPageOrByte)
{
    MakeDevmodes();
    // The finisher is installed for the changes that need it, and removed
    // under the kept staple where no rule stands between the value and the
    // store.
    if (GetParam() == Change::RemovedUnit) Output({"set-value", kSamplePrinter, "Finisher", "None"});
    for (const SaidRow& row : Rows()) {
        if (row.change != GetParam()) continue;
        SCOPED_TRACE(row.name);
        const ProcessResult r = Run(Words(row));
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const std::string& words = row.onErrorStream ? r.err : r.out;
        EXPECT_EQ(Count(words, row.said), 1u) << row.said << "\nnot said once in:\n" << words;
        if (row.road == Road::Sheet)
            EXPECT_LT(r.out.find(row.said), r.out.find("page ")) << "said after the first page:\n" << r.out;
        if (row.road != Road::Print) continue;
        EXPECT_THAT(testsupport::ReadHostFile(JobFile(row)), ::testing::HasSubstr(row.job));
        // The spooler refuses the job's first byte: the print fails, and has
        // said it once by then.
        const hosttest::HostOptions refused{KVPF_HOST_TESTPOINTS_BINARY, {"KVPF_HOST_FAULTS=WritePrinter=31"}};
        const ProcessResult failed = hosttest::RunHost(Words(row), Root(), io_, refused);
        EXPECT_NE(failed.exitCode, 0) << failed.out;
        EXPECT_EQ(Count(failed.err, row.said), 1u) << row.said << "\nnot said once before the first byte:\n"
                                                     << failed.err;
    }
}

std::string ChangeName(const testing::TestParamInfo<Change>& info)
{
    static const char* const kNames[] = {"ConstraintSolution", "OutputBinMove", "ValueBroughtIntoRange",
                                         "KeptValueUnderRemovedUnit"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangesSaidTest,
                         testing::Values(Change::Solution, Change::TrayMove, Change::Range, Change::RemovedUnit),
                         ChangeName);

}  // namespace
}  // namespace said_once
