// Writers of one printer's favorites in parallel processes, and a writer
// killed half-way: the list never grows past its room, and a favorite is
// stored whole or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class FavoritesWritersTest : public hosttest::SamplePrinterHostTest {
protected:
    // The user favorites `favorites list` shows.
    std::vector<std::string> UserFavorites()
    {
        std::vector<std::string> names;
        const std::string list = Output({"favorites", kSamplePrinter, "list"});
        for (std::size_t at = 0; (at = list.find(" user", at)) != std::string::npos; ++at) {
            const std::size_t line = list.rfind('\n', at);
            const std::size_t open = list.find('"', line == std::string::npos ? 0 : line);
            names.push_back(list.substr(open + 1, list.find('"', open + 1) - open - 1));
        }
        return names;
    }

    // A saved favorite of several values exported to the machine's drive C.
    std::string ExportedFavorite(const std::string& name)
    {
        const std::string devmode = io_ + "/several.devmode";
        for (const auto& [feature, option] : {std::pair{"TonerSave", "On"}, {"OutputColor", "Color"}, {"PaperSize", "A5"}})
            Output({"set", kSamplePrinter, feature, option, "--devmode", devmode});
        Output({"favorites", kSamplePrinter, "save", name, "--devmode", devmode});
        Output({"favorites", kSamplePrinter, "export", name, "C:\\" + name + ".kvj"});
        Output({"favorites", kSamplePrinter, "delete", name});
        return "C:\\" + name + ".kvj";
    }

    // The user favorites the sample keeps: the options of its list.
    std::size_t Room()
    {
        const std::string options = Output({"options", kSamplePrinter, "SelectFavoriteName"});
        const std::size_t open = options.find('[');
        const std::string list = options.substr(open + 1, options.find(']', open) - open - 1);
        return static_cast<std::size_t>(std::count(list.begin(), list.end(), ' ')) + 1;
    }

    std::vector<ProcessResult> RunTogether(const std::vector<std::vector<std::string>>& commands)
    {
        return hosttest::RunHostsTogether(commands, Root(), io_);
    }
};

TEST_F(FavoritesWritersTest, ParallelSavesAndImportsAtTheLimitFillItExactly)
{
    const std::string file = ExportedFavorite("Shared");
    const std::size_t room = Room();
    ASSERT_GE(room, 2u);
    // Below the limit every one of writers side by side is kept.
    std::vector<std::vector<std::string>> fill;
    for (std::size_t i = 0; i + 1 < room; ++i)
        fill.push_back({"favorites", kSamplePrinter, "save", "Fill" + std::to_string(i)});
    for (const ProcessResult& r : RunTogether(fill)) EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(UserFavorites().size(), room - 1);

    std::vector<std::vector<std::string>> commands;
    for (int i = 0; i < 3; ++i) {
        commands.push_back({"favorites", kSamplePrinter, "save", "Saved" + std::to_string(i)});
        commands.push_back({"favorites", kSamplePrinter, "import", file, "--as", "Imported" + std::to_string(i)});
    }
    const std::vector<ProcessResult> results = RunTogether(commands);
    int stored = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].exitCode == 0) {
            ++stored;
            continue;
        }
        EXPECT_EQ(results[i].exitCode, 1) << commands[i][3] << ": " << results[i].err;
        EXPECT_NE(results[i].err.find("the list of favorites is full"), std::string::npos)
            << commands[i][3] << ": " << results[i].err;
    }
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(UserFavorites().size(), room);
}

TEST_F(FavoritesWritersTest, AnImportKilledHalfWayLeavesNoFavoriteAndCanBeRepeated)
{
    const std::string file = ExportedFavorite("Whole");
    const std::string before = Output({"favorites", kSamplePrinter, "list"});

    // Killed once its paper is written, before the others.
    ProcessResult killed = hosttest::RunHost({"favorites", kSamplePrinter, "import", file}, Root(), io_,
                                             {KVPF_HOST_TESTPOINTS_BINARY, {"KVPF_HOST_KILL_AT_FAVORITE_VALUE=PaperSize"}});
    ASSERT_EQ(killed.signal, SIGKILL) << killed.exitCode << " " << killed.err;
    EXPECT_EQ(Output({"favorites", kSamplePrinter, "list"}), before);

    const std::string imported = Output({"favorites", kSamplePrinter, "import", file});
    EXPECT_NE(imported.find("imported the favorite \"Whole\""), std::string::npos) << imported;
    const std::string shown = Output({"favorites", kSamplePrinter, "show", "Whole"});
    for (const char* value : {"TonerSave=On", "OutputColor=Color", "PaperSize=A5"})
        EXPECT_NE(shown.find(value), std::string::npos) << value << " in\n" << shown;
}

// A rename or a delete killed after one of its writes leaves every favorite
// as it was (no half-copied favorite beside the old one, no list past its
// room, no place moved), and the same command then does its work whole.
TEST_F(FavoritesWritersTest, ARenameOrDeleteKilledHalfWayChangesNothingAndCanBeRepeated)
{
    const std::string devmode = io_ + "/several.devmode";
    for (const auto& [feature, option] : {std::pair{"TonerSave", "On"}, {"OutputColor", "Color"}, {"PaperSize", "A5"}})
        Output({"set", kSamplePrinter, feature, option, "--devmode", devmode});
    const struct {
        const char* action;
        std::vector<std::string> command;
        const char* killedAt;  // the value written just before the kill
        std::vector<std::string> listedAfter;
        const char* holdsFirstValues;  // after the whole command; none when deleted
    } cases[] = {
        {"rename", {"favorites", kSamplePrinter, "rename", "First", "Renamed"}, "PaperSize",
         {"Renamed", "Second", "Third"}, "Renamed"},
        {"delete", {"favorites", kSamplePrinter, "delete", "First"}, "Order", {"Second", "Third"}, nullptr},
    };
    for (const auto& c : cases) {
        for (const std::string& name : UserFavorites()) Output({"favorites", kSamplePrinter, "delete", name});
        for (const char* name : {"First", "Second", "Third"})
            Output({"favorites", kSamplePrinter, "save", name, "--devmode", devmode});
        const std::string list = Output({"favorites", kSamplePrinter, "list"});
        const std::string first = Output({"favorites", kSamplePrinter, "show", "First"});

        const ProcessResult killed =
            hosttest::RunHost(c.command, Root(), io_,
                              {KVPF_HOST_TESTPOINTS_BINARY, {std::string("KVPF_HOST_KILL_AT_FAVORITE_VALUE=") + c.killedAt}});
        ASSERT_EQ(killed.signal, SIGKILL) << c.action << ": " << killed.exitCode << " " << killed.err;
        EXPECT_EQ(Output({"favorites", kSamplePrinter, "list"}), list) << c.action;
        EXPECT_EQ(Output({"favorites", kSamplePrinter, "show", "First"}), first) << c.action;

        Output(c.command);
        EXPECT_EQ(UserFavorites(), c.listedAfter) << c.action;
        if (c.holdsFirstValues != nullptr) {
            const std::string renamed = Output({"favorites", kSamplePrinter, "show", c.holdsFirstValues});
            for (const char* value : {"TonerSave=On", "OutputColor=Color", "PaperSize=A5"})
                EXPECT_NE(renamed.find(value), std::string::npos) << value << " in\n" << renamed;
        }
    }
}

}  // namespace
