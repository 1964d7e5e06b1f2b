// The machine's own state as the host program keeps it: the machine settings,
// the database file after a process ends, and the messages when the database
// is damaged or lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run_process.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "sample_host_fixture.h"

namespace fs = std::filesystem;

namespace {

using hosttest::ProcessResult;

using hosttest::kSamplePrinter;

class MachineStateTest : public testsupport::MachineTest {
protected:
    ProcessResult Run(const std::vector<std::string>& args, const std::string& root = {})
    {
        return hosttest::RunHost(args, root.empty() ? Root() : root, Scratch("run"));
    }

    // A scratch folder of its own for each child's output.
    std::string Scratch(const std::string& name)
    {
        std::string folder = Root() + "/test-io/" + name;
        fs::create_directories(folder);
        return folder;
    }

    // Runs the commands as child processes all at once.
    std::vector<ProcessResult> RunTogether(const std::vector<std::vector<std::string>>& commands)
    {
        std::vector<ProcessResult> results(commands.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < commands.size(); ++i) {
            std::string scratch = Scratch("child" + std::to_string(i));
            threads.emplace_back([&, i, scratch] { results[i] = hosttest::RunHost(commands[i], Root(), scratch); });
        }
        for (std::thread& t : threads) t.join();
        return results;
    }

    std::string Database() const { return Root() + "/machine.db"; }
};

TEST_F(MachineStateTest, ParallelSettingsOfDifferentNamesKeepEveryValue)
{
    const std::vector<std::string> names = {"user",    "computer", "acp",        "country",
                                            "measure", "decimal",  "os_version", "language"};
    // Several rounds: a lost update shows only when two writers overlap.
    for (int round = 0; round < 5; ++round) {
        // Each a value its setting takes: a computer name is not digits
        // alone, a decimal separator no digit, a version MAJOR.MINOR.BUILD
        // and a language a locale name.
        auto valueOf = [&](size_t i) {
            const std::string number = std::to_string(100 + round * 10 + i);
            if (names[i] == "measure") return std::to_string(round % 2);
            if (names[i] == "computer") return "PC" + number;
            if (names[i] == "decimal") return std::string(1, ",.;:'"[round]);
            if (names[i] == "os_version") return "10.0." + number;
            if (names[i] == "language") return "en-" + number;
            return number;
        };
        std::vector<std::vector<std::string>> commands;
        for (size_t i = 0; i < names.size(); ++i) commands.push_back({"setting", names[i], valueOf(i)});
        std::vector<ProcessResult> results = RunTogether(commands);
        for (size_t i = 0; i < names.size(); ++i)
            ASSERT_EQ(results[i].exitCode, 0) << names[i] << ": " << results[i].err;
        for (size_t i = 0; i < names.size(); ++i) {
            ProcessResult shown = Run({"setting", names[i]});
            EXPECT_EQ(shown.out, names[i] + "=" + valueOf(i) + "\n") << "round " << round;
        }
    }
}

TEST_F(MachineStateTest, ASettingThatCannotBeStoredFailsWithTheReason)
{
    fs::create_directories(Database());  // a folder where the database belongs
    ProcessResult r = Run({"setting", "acp", "932"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("cannot store the machine setting \"acp\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(Database() + ": not a file"), std::string::npos) << r.err;
}

TEST_F(MachineStateTest, SettingsOfAnOlderMachineFileAreImportedOnce)
{
    WriteHostFile(Root() + "/machine.ini", "acp=932\nuser=Anna\n");
    EXPECT_EQ(Run({"setting", "acp"}).out, "acp=932\n");
    ASSERT_EQ(Run({"setting", "country", "49"}).exitCode, 0);
    // Once imported the database holds them; the old file no longer counts.
    WriteHostFile(Root() + "/machine.ini", "acp=1250\n");
    EXPECT_EQ(Run({"setting", "acp"}).out, "acp=932\n");
    EXPECT_EQ(Run({"setting", "user"}).out, "user=Anna\n");
    EXPECT_EQ(Run({"setting", "country"}).out, "country=49\n");
}

TEST_F(MachineStateTest, TheDatabaseFileAloneHoldsTheStateAfterTheProcessEnds)
{
    ASSERT_EQ(Run({"install", testsupport::SamplePrinterFolder(), kSamplePrinter}).exitCode, 0);
    ASSERT_EQ(Run({"setting", "computer", "OFFICE"}).exitCode, 0);

    // A copy of the database file without its log, as a backup takes it.
    const std::string copy = Root() + "/copy";
    fs::create_directories(copy);
    fs::copy(Root() + "/drive_c", copy + "/drive_c", fs::copy_options::recursive);
    fs::copy_file(Database(), copy + "/machine.db");

    ProcessResult listed = Run({"list"}, copy);
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find(kSamplePrinter), std::string::npos) << listed.out;
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(Run({"setting", "computer"}, copy).out, "computer=OFFICE\n");
}

struct LostDatabaseCase {
    const char* name;
    std::vector<std::string> command;
    int exitCode;
};

class LostDatabaseTest : public MachineStateTest, public ::testing::WithParamInterface<LostDatabaseCase> {};

TEST_P(LostDatabaseTest, WarnsWhenDriverFilesRemainButTheDatabaseIsEmpty)
{
    ASSERT_EQ(Run({"install", testsupport::SamplePrinterFolder(), kSamplePrinter}).exitCode, 0);
    fs::remove(Database());

    ProcessResult r = Run(GetParam().command);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    EXPECT_NE(r.err.find("warning: the machine database \"" + Database() + "\" holds no printers and no drivers"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("copied without its log"), std::string::npos) << r.err;
}

TEST_P(LostDatabaseTest, StaysQuietOnAFreshMachine)
{
    ProcessResult r = Run(GetParam().command);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Commands, LostDatabaseTest,
                         ::testing::Values(LostDatabaseCase{"List", {"list"}, 0},
                                           LostDatabaseCase{"Describe", {"describe", kSamplePrinter}, 1}),
                         testsupport::CaseName());

struct DamagedDatabaseCase {
    const char* name;
    bool folder;        // the database's place is taken by a folder
    const char* bytes;  // else the file's bytes
    const char* error;  // the Windows error named
    const char* reason; // SQLite's (or the platform's) reason
};

class DamagedDatabaseTest : public MachineStateTest, public ::testing::WithParamInterface<DamagedDatabaseCase> {};

TEST_P(DamagedDatabaseTest, MessageNamesTheFileAndTheReason)
{
    const DamagedDatabaseCase& c = GetParam();
    if (c.folder)
        fs::create_directories(Database());
    else
        WriteHostFile(Database(), c.bytes);
    ProcessResult r = Run({"list"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("machine database " + Database() + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedDatabaseTest,
    ::testing::Values(DamagedDatabaseCase{"NotADatabase", false, "this is no database, only some text that is long "
                                                                 "enough to fill the header of one",
                                          "ERROR_REGISTRY_CORRUPT (1015)", "file is not a database"},
                      DamagedDatabaseCase{"FolderInItsPlace", true, "", "ERROR_CANTOPEN (1011)", "not a file"}),
    testsupport::CaseName());

}  // namespace
