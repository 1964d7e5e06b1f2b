// Every change a road makes to what a person set is said on that road,
// exactly once, and before what the road makes of it: another setting a
// value's constraints change with it, the output tray following the
// finishing, a devmode's value brought into a setting's range, a kept value
// that a removed unit no longer allows. A road that keeps settings says it
// before it writes (one whose devmode file cannot be written has said it
// already); a print says it before the job's first byte (a print whose
// first byte the spooler refuses has said it already) and its job does what
// was said; the sheet says it before its first page (on the error stream:
// a sheet killed as it lists its first page has said it already).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "public_fields.h"
#include "run_process.h"
#include "sample_host_fixture.h"
#include "win/devmode.h"

namespace said_once {
namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

// A change each road makes.
enum class Change { Solution, TrayMove, Range, RemovedUnit };

// The devmode a road starts from: the defaults (Finisher C, the tray Center
// Tray (Alternate)); dmCopies 32767 marked by an application; a staple kept
// while the finisher was installed; a punch the core took without the rules,
// the tray left where the punch cannot go.
enum class From { Defaults, Copies32767, Kept, TrayPending };

// How a road's words are checked besides being said once: a road that
// writes nothing; one that keeps the settings in its devmode file, also
// once with that write refused; a print, also once with its first byte
// refused, and its job; the sheet before its first page.
enum class Road { Command, Store, Print, Sheet };

struct SaidRow {
    const char* name;
    Change change;
    Road road;
    From from;
    // The command's words: "DEVMODE" is the row's own copy of the devmode
    // it starts from, "PLAIN" the defaults' devmode, "JOB" its job file,
    // "LETTER" the document, "OK" a sheet's script of OK alone.
    std::vector<std::string> args;
    bool onErrorStream;
    // "DEVMODE" in it is the row's devmode as the messages name a path.
    std::string said;
    std::string job;  // a print's job holds it
};

// The sheet's first page.
constexpr const char* kFirstPage = "Basic";

class ChangesSaidTest : public hosttest::SamplePrinterHostTest, public testing::WithParamInterface<Change> {
protected:
    static std::size_t Count(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    // The devmodes of From, the favorites "Kept" (the staple) and
    // "Punched" (the punch with the tray it cannot go to), and a script that
    // ends a sheet with OK.
    void MakeDevmodes()
    {
        WriteHostFile(File("ok.txt"), "ok\n");
        Output({"core-options", kSamplePrinter, "--devmode", File("base.dm"), "public:Copies=1"});
        hosttest::WritePublicFields(File("base.dm"), File("range.dm"), {{offsetof(DEVMODEW, dmCopies), 32767}},
                                    nullptr, DM_COPIES, 0);
        Output({"set", kSamplePrinter, "StapleInMenu", "Staple1", "--devmode", File("kept.dm")});
        Output({"favorite", kSamplePrinter, "save", "Kept", "--devmode", File("kept.dm")});
        std::filesystem::copy_file(File("base.dm"), File("pending.dm"));
        Output({"core-options", kSamplePrinter, "--devmode", File("pending.dm"), "Punch=2Hole"});
        Output({"favorite", kSamplePrinter, "save", "Punched", "--devmode", File("pending.dm")});
    }

    std::string Copy(const SaidRow& row) const { return File(std::string(row.name) + ".dm"); }

    // The row's words over its own copy of the devmode it starts from (for
    // "DEVMODE"), printing into its own job file (for "JOB").
    std::vector<std::string> Words(const SaidRow& row)
    {
        static const char* const kFrom[] = {"base.dm", "range.dm", "kept.dm", "pending.dm"};
        std::filesystem::copy_file(File(kFrom[static_cast<int>(row.from)]), Copy(row),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(JobFile(row));
        std::vector<std::string> args = row.args;
        if (row.road == Road::Sheet) {
            WriteHostFile(File("script.txt"), std::string("page ") + kFirstPage + "\nok\n");
            args = {"sheet", kSamplePrinter, "document", "--script", File("script.txt"), "--devmode", "DEVMODE"};
        }
        for (std::string& word : args) {
            if (word == "DEVMODE") word = Copy(row);
            if (word == "PLAIN") word = File("base.dm");
            if (word == "JOB") word = JobFile(row);
            if (word == "LETTER") word = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
            if (word == "OK") word = File("ok.txt");
        }
        return args;
    }

    std::string Said(const SaidRow& row) const
    {
        std::string said = row.said;
        if (const std::size_t at = said.find("DEVMODE"); at != std::string::npos)
            said.replace(at, 7, "\"" + Copy(row) + "\"");
        return said;
    }

    std::string JobFile(const SaidRow& row) const { return File(std::string(row.name) + ".prn"); }

    // The row's words run again by the program with the test points, with
    // the variables given.
    ProcessResult RunWithTestPoints(const SaidRow& row, std::vector<std::string> environment)
    {
        const std::vector<std::string> words = Words(row);
        return hosttest::RunHost(words, Root(), io_, {KVPF_HOST_TESTPOINTS_BINARY, std::move(environment)});
    }
};

// The roads of each change, with what each says.
std::vector<SaidRow> Rows()
{
    const auto print = [](std::vector<std::string> sets, std::vector<std::string> devmodes) {
        std::vector<std::string> args = {"print", kSamplePrinter};
        args.insert(args.end(), devmodes.begin(), devmodes.end());
        for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
        args.insert(args.end(), {"LETTER", "JOB"});
        return args;
    };
    const std::vector<std::string> own = {"--devmode", "DEVMODE"};
    const std::vector<std::string> reset = {"--devmode", "PLAIN", "--reset-devmode", "DEVMODE"};
    const auto command = [](std::vector<std::string> words) {
        words.insert(words.begin() + 1, kSamplePrinter);
        words.insert(words.end(), {"--devmode", "DEVMODE"});
        return words;
    };
    const std::string toFinisherTray = "message \"Settings Changed\": The following settings were changed to match "
                                       "your selection: Output Tray: Finisher Tray";
    const std::string toTopTray = "message \"Settings Changed\": The following settings were changed to match your "
                                  "selection: Output Tray: Finisher Top Tray";
    const std::string trayFollows =
        "Output Tray: Center Tray (Alternate) was changed to Finisher Top Tray, as the output tray follows Punch: 2 "
        "Holes.";
    const std::string range = "dmCopies 32767 is no value of Copies (a whole number from 1 to 999): 999 is taken";
    const std::string staple =
        "Staple: 1 Staple was changed to Off, as it is not available with Finisher: Not Installed.";
    const std::string toFinisher = "%%BeginFeature: *OutputBin Finisher\r\n";
    const std::string toTop = "%%BeginFeature: *OutputBin FinisherTop\r\n";
    const std::string unstapled = "%%BeginFeature: *StapleLocation None\r\n";
    const std::string copies = "<</NumCopies 999 ";
    using enum Change;
    using enum Road;
    using enum From;
    return {
        {"solution-set", Solution, Store, Defaults, command({"set", "StapleInMenu", "Staple1"}), false,
         toFinisherTray, ""},
        {"solution-change", Solution, Store, Defaults, command({"change", "StapleInMenu", "Staple1"}), false,
         "  | Output Tray: Finisher Tray\n", ""},
        {"solution-print", Solution, Print, Defaults, print({"StapleInMenu=Staple1"}, own), true, toFinisherTray,
         toFinisher},
        {"solution-print-default", Solution, Print, Defaults, print({"StapleInMenu=Staple1"}, {}), true,
         toFinisherTray, toFinisher},

        {"tray-set", TrayMove, Store, Defaults, command({"set", "PunchHoleInMenu", "2Hole"}), false, toTopTray, ""},
        {"tray-print", TrayMove, Print, Defaults, print({"PunchHoleInMenu=2Hole"}, own), true, toTopTray, toTop},
        {"tray-kept-set", TrayMove, Store, TrayPending, command({"set", "TonerSave", "On"}), false, trayFollows, ""},
        {"tray-kept-change", TrayMove, Store, TrayPending, command({"change", "TonerSave", "On"}), false,
         trayFollows, ""},
        {"tray-kept-set-value", TrayMove, Store, TrayPending, command({"set-value", "TonerSave", "On"}), true,
         "drvhost set-value: OutputBin=CenterTrayALT is kept, but the sheet and drvhost print take "
         "OutputBin=TopTray: " +
             trayFollows,
         ""},
        {"tray-kept-prepare", TrayMove, Store, TrayPending, command({"prepare"}), false,
         "job-start rule: OutputBin CenterTrayALT -> TopTray: " + trayFollows, ""},
        {"tray-kept-favorite", TrayMove, Store, Defaults, command({"favorite", "load", "Punched"}), false, toTopTray,
         ""},
        {"tray-kept-print", TrayMove, Print, TrayPending, print({}, own), true, "drvhost print: " + trayFollows,
         toTop},
        {"tray-kept-reset", TrayMove, Print, TrayPending, print({}, reset), true,
         "drvhost print: --reset-devmode DEVMODE: " + trayFollows, toTop},
        {"tray-kept-sheet", TrayMove, Sheet, TrayPending, {}, true, "drvhost sheet: " + trayFollows, ""},
        // The printer's sheet moves the tray at OK, before the devmode is
        // kept.
        {"tray-kept-device-sheet", TrayMove, Store, TrayPending, command({"sheet", "device", "--script", "OK"}), true,
         "drvhost sheet: " + trayFollows, ""},

        {"range-print", Range, Print, Copies32767, print({}, own), true, range, copies},
        {"range-reset", Range, Print, Copies32767, print({}, reset), true, range, copies},
        {"range-options", Range, Command, Copies32767, command({"options", "Copies"}), true, range, ""},
        {"range-set", Range, Store, Copies32767, command({"set", "TonerSave", "On"}), true, range, ""},
        {"range-set-value", Range, Store, Copies32767, command({"set-value", "TonerSave", "On"}), true, range, ""},
        {"range-change", Range, Store, Copies32767, command({"change", "TonerSave", "On"}), true, range, ""},
        {"range-prepare", Range, Store, Copies32767, command({"prepare"}), true, range, ""},
        {"range-favorite", Range, Store, Copies32767, command({"favorite", "load", "Kept"}), true, range, ""},
        {"range-sheet", Range, Sheet, Copies32767, {}, false, "Plug-in: Devmode: " + range, ""},

        {"unit-print", RemovedUnit, Print, Kept, print({}, own), true, "drvhost print: " + staple, unstapled},
        {"unit-print-set", RemovedUnit, Print, Kept, print({"Copies=2"}, own), true, "drvhost print: " + staple,
         unstapled},
        // The user's default devmode holds the staple as well.
        {"unit-print-default", RemovedUnit, Print, Kept, print({}, {}), true, "drvhost print: " + staple,
         unstapled},
        {"unit-reset", RemovedUnit, Print, Kept, print({}, reset), true,
         "drvhost print: --reset-devmode DEVMODE: " + staple, unstapled},
        {"unit-set", RemovedUnit, Store, Kept, command({"set", "Copies", "2"}), false, staple, ""},
        {"unit-change", RemovedUnit, Store, Kept, command({"change", "Copies", "2"}), false, staple, ""},
        {"unit-set-value", RemovedUnit, Store, Kept, command({"set-value", "TonerSave", "On"}), true,
         "drvhost set-value: StapleInMenu=Staple1 is kept, but the sheet and drvhost print take StapleInMenu=Off: " +
             staple,
         ""},
        {"unit-prepare", RemovedUnit, Store, Kept, command({"prepare"}), false,
         "job-start rule: StapleInMenu Staple1 -> Off: " + staple, ""},
        {"unit-favorite", RemovedUnit, Store, Kept, command({"favorite", "load", "Kept"}), false, staple, ""},
        {"unit-ddm", RemovedUnit, Command, Kept, command({"ddm", "get", "326"}), false,
         "Plug-in: Device data model: " + staple, ""},
        {"unit-sheet", RemovedUnit, Sheet, Kept, {}, true, "drvhost sheet: " + staple, ""},
        // The printer's sheet keeps the staple (dimmed) and moves the tray at
        // OK.
        {"unit-device-sheet", RemovedUnit, Store, Kept, command({"sheet", "device", "--script", "OK"}), true,
         "drvhost sheet: Output Tray: Finisher Tray was changed to Center Tray, as the output tray follows "
         "Finisher: Not Installed.",
         ""},
    };
}

TEST_P(ChangesSaidTest, IsSaidOnceOnEveryRoadBeforeTheFirstPageOrByte)
{
    MakeDevmodes();
    // The finisher is installed for the changes that need it, and removed
    // under the kept staple (in the user's default devmode too) where no
    // rule stands between the value and the store.
    if (GetParam() == Change::RemovedUnit) {
        Output({"set", kSamplePrinter, "StapleInMenu", "Staple1"});
        Output({"set-value", kSamplePrinter, "Finisher", "None"});
    }
    for (const SaidRow& row : Rows()) {
        if (row.change != GetParam()) continue;
        SCOPED_TRACE(row.name);
        const std::string said = Said(row);
        const ProcessResult r = Run(Words(row));
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const auto stream = [&](const ProcessResult& result) { return row.onErrorStream ? result.err : result.out; };
        EXPECT_EQ(Count(stream(r), said), 1u) << said << "\nnot said once in:\n" << stream(r);
        if (row.road == Road::Store) {
            // The devmode file cannot be written (the disk is full as its
            // new bytes are written): the road fails at its write, and has
            // said it once by then.
            const ProcessResult failed = RunWithTestPoints(
                row, {"KVPF_HOST_FULL_AT_OUTPUT=" + std::filesystem::path(Copy(row)).filename().string()});
            EXPECT_NE(failed.exitCode, 0) << failed.out;
            EXPECT_THAT(failed.err, ::testing::HasSubstr("cannot write the devmode file"));
            EXPECT_EQ(Count(stream(failed), said), 1u) << said << "\nnot said once before the write:\n"
                                                        << stream(failed);
        }
        if (row.road == Road::Sheet && !row.onErrorStream)
            EXPECT_LT(r.out.find(said), r.out.find("page ")) << "said after the first page:\n" << r.out;
        if (row.road == Road::Sheet && row.onErrorStream) {
            // The sheet ends as it lists its first page: said by then.
            const ProcessResult killed = RunWithTestPoints(row, {std::string("KVPF_HOST_KILL_AT_PAGE=") + kFirstPage});
            EXPECT_EQ(killed.signal, SIGKILL) << killed.out << killed.err;
            EXPECT_EQ(Count(killed.err, said), 1u) << said << "\nnot said once before the first page:\n"
                                                   << killed.err;
        }
        if (row.road != Road::Print) continue;
        EXPECT_THAT(testsupport::ReadHostFile(JobFile(row)), ::testing::HasSubstr(row.job));
        // The spooler refuses the job's first byte: the print fails, and has
        // said it once by then.
        const ProcessResult failed = RunWithTestPoints(row, {"KVPF_HOST_FAULTS=WritePrinter=31"});
        EXPECT_NE(failed.exitCode, 0) << failed.out;
        EXPECT_EQ(Count(failed.err, said), 1u) << said << "\nnot said once before the first byte:\n" << failed.err;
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
