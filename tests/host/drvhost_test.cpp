// The host program run as users run it: a child process on the test's own
// machine root, judged by its exit code and output.
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/startupsettings.h"
#include "run_process.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "machine/machine.h"
#include "win/devmode.h"
#include "win/gdi.h"
#include "win/registry.h"
#include "sample_host_fixture.h"

namespace fs = std::filesystem;

namespace {

using hosttest::HostOptions;
using hosttest::ProcessResult;
using hosttest::RunningHost;

using hosttest::kSamplePrinter;
constexpr const char* kDriver = "KVPF Sample C5500 PS";

void Append(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
}

class DrvhostTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        io_ = Root() + "/test-io";
        fs::create_directories(io_);
    }

    ProcessResult Run(const std::vector<std::string>& args) { return hosttest::RunHost(args, Root(), io_); }

    // Runs the commands side by side, one child process each, and waits for
    // them all.
    std::vector<ProcessResult> RunTogether(const std::vector<std::vector<std::string>>& commands)
    {
        std::vector<RunningHost> children;
        for (size_t i = 0; i < commands.size(); ++i) {
            const std::string scratch = io_ + "/child-" + std::to_string(i);
            fs::create_directories(scratch);
            children.push_back(hosttest::StartHost(commands[i], Root(), scratch));
        }
        std::vector<ProcessResult> results;
        for (const RunningHost& child : children) results.push_back(hosttest::Wait(child));
        return results;
    }

    // Runs the test-point build of the program with the variables set.
    ProcessResult RunWithTestPoints(const std::vector<std::string>& args, const std::vector<std::string>& environment)
    {
        return hosttest::RunHost(args, Root(), io_, HostOptions{KVPF_HOST_TESTPOINTS_BINARY, environment});
    }

    // What describe prints from the model line on (the description itself,
    // not where it came from).
    std::string DescribedModel(const std::string& printer)
    {
        ProcessResult r = Run({"describe", printer});
        EXPECT_EQ(r.exitCode, 0) << printer << ": " << r.err;
        const size_t model = r.out.find("\nModel: ");
        return model == std::string::npos ? std::string() : r.out.substr(model);
    }

    // Installs the sample printer (or the given folder) and checks it worked.
    void Install(const std::string& folder = testsupport::SamplePrinterFolder())
    {
        ProcessResult r = Run({"install", folder, kSamplePrinter});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    // A copy of the sample printer's folder that a test may break.
    std::string CopyOfSample()
    {
        std::string copy = Root() + "/media/printer";
        fs::create_directories(copy);
        hosttest::CopyFolderLinkingLargeFiles(testsupport::SamplePrinterFolder(), copy);
        return copy;
    }

    // The host path of a file in the machine's installed-driver folder.
    std::string InstalledFile(const std::string& name)
    {
        return Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\") + "/" + name;
    }

    std::string io_;
};

TEST_F(DrvhostTest, InstallListAndRemoveASamplePrinter)
{
    ProcessResult installed = Run({"install", testsupport::SamplePrinterFolder(), kSamplePrinter});
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    EXPECT_NE(installed.out.find("Installed printer \"Sample Printer\""), std::string::npos) << installed.out;
    EXPECT_TRUE(fs::exists(InstalledFile("kv5500.dxd")));
    EXPECT_TRUE(fs::exists(InstalledFile("kv5500_constraints.dxi")));

    ProcessResult listed = Run({"list"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find(kSamplePrinter), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(kDriver), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("LPT1:"), std::string::npos) << listed.out;

    ProcessResult removed = Run({"remove", kSamplePrinter});
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    ProcessResult after = Run({"list"});
    EXPECT_EQ(after.exitCode, 0);
    EXPECT_EQ(after.out.find(kSamplePrinter), std::string::npos) << after.out;

    // The driver stays installed; the printer can be added again.
    EXPECT_EQ(Run({"install", testsupport::SamplePrinterFolder(), kSamplePrinter}).exitCode, 0);
}

TEST_F(DrvhostTest, InstallRefusesASecondPrinterOfTheSameName)
{
    Install();
    ProcessResult again = Run({"install", testsupport::SamplePrinterFolder(), kSamplePrinter});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("already installed"), std::string::npos) << again.err;
}

TEST_F(DrvhostTest, TwoPrintersShareOneDriver)
{
    Install();
    ASSERT_EQ(Run({"install", testsupport::SamplePrinterFolder(), "Second Printer"}).exitCode, 0);
    ProcessResult listed = Run({"list"});
    EXPECT_NE(listed.out.find("Second Printer"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(kSamplePrinter), std::string::npos) << listed.out;
}

struct BadCall {
    const char* name;
    std::vector<std::string> args;
    const char* expectedText;  // part of the message on stderr
};

class DrvhostBadArgumentsTest : public DrvhostTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(DrvhostBadArgumentsTest, ExitsWithTwoAndSaysWhy)
{
    ProcessResult r = Run(GetParam().args);
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_NE(r.err.find(GetParam().expectedText), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DrvhostBadArgumentsTest,
    ::testing::Values(BadCall{"NoCommand", {}, "Usage: drvhost"},
                      BadCall{"UnknownCommand", {"frobnicate"}, "unknown command \"frobnicate\""},
                      BadCall{"InstallWithoutArguments", {"install"}, "usage: drvhost install"},
                      BadCall{"InstallWithoutPrinter", {"install", "folder"}, "usage: drvhost install"},
                      BadCall{"InstallWithTooMany", {"install", "a", "b", "c"}, "usage: drvhost install"},
                      BadCall{"InstallEmptyName", {"install", "folder", ""}, "printer name is empty"},
                      BadCall{"InstallNameWithComma", {"install", "folder", "A,B"}, "holds '\\' or ','"},
                      BadCall{"InstallNameWithBackslash", {"install", "folder", "A\\B"}, "holds '\\' or ','"},
                      BadCall{"InstallNameOfInvalidUtf8", {"install", "folder", "Caf\xe9"}, "not valid UTF-8"},
                      BadCall{"InstallNameWithCutSequence", {"install", "folder", "A\xe6\x89"}, "not valid UTF-8"},
                      BadCall{"InstallNameWithTab", {"install", "folder", "A\tB"}, "holds a control character"},
                      BadCall{"InstallNameWithEscape", {"install", "folder", "A\x1b[31m"}, "holds a control character"},
                      BadCall{"DescribeNameOfInvalidUtf8", {"describe", "\xff"}, "not valid UTF-8"},
                      BadCall{"RemoveNameWithLineEnd", {"remove", "A\nB"}, "holds a control character"},
                      BadCall{"ListWithArgument", {"list", "extra"}, "usage: drvhost list"},
                      BadCall{"RemoveWithoutPrinter", {"remove"}, "usage: drvhost remove"},
                      BadCall{"DescribeWithoutPrinter", {"describe"}, "usage: drvhost describe"},
                      BadCall{"DescribeWithTwoPrinters", {"describe", "a", "b"}, "usage: drvhost describe"},
                      BadCall{"SettingWithoutName", {"setting"}, "usage: drvhost setting"},
                      BadCall{"UnknownSetting", {"setting", "colour", "blue"}, "unknown machine setting \"colour\""},
                      BadCall{"NumberSettingWithText", {"setting", "acp", "lots"},
                              "\"lots\" is no value of acp (a whole number from 1 to 65535)"},
                      BadCall{"NumberSettingNegative", {"setting", "logpixels", "-1"},
                              "\"-1\" is no value of logpixels (a whole number from 24 to 1200)"},
                      BadCall{"NumberSettingWithPlus", {"setting", "logpixels", "+96"}, "\"+96\" is no value of logpixels"},
                      BadCall{"NumberSettingOfTwentyFiveDigits", {"setting", "logpixels", std::string(25, '9')},
                              "is no value of logpixels"},
                      BadCall{"NumberSettingEmpty", {"setting", "max_bitmap_pixels", ""},
                              "\"\" is no value of max_bitmap_pixels"},
                      BadCall{"UserEmpty", {"setting", "user", ""}, "\"\" is no user name"},
                      BadCall{"UserWithBackslash", {"setting", "user", "a\\b"}, "\"a\\b\" is no user name"},
                      BadCall{"ValueWithLineEnd", {"setting", "user", "a\nacp=932"}, "holds a line end"},
                      BadCall{"UserOfADeviceName", {"setting", "user", "CON"},
                              "\"CON\" is no user name: CON is the name of a device, which no folder can bear"},
                      BadCall{"UserOfASuperscriptPort", {"setting", "user", "COM\xC2\xB9"},
                              "\"COM\xC2\xB9\" is no user name: COM\xC2\xB9 is the name of a device"},
                      BadCall{"UserOfTheConsolesOutput", {"setting", "user", "CONOUT$"},
                              "\"CONOUT$\" is no user name: CONOUT$ is the name of a device"},
                      BadCall{"ComputerNameTooLong", {"setting", "computer", "ABCDEFGHIJKLMNOP"},
                              "\"ABCDEFGHIJKLMNOP\" is no computer name (1 to 15 letters A to Z, digits and hyphens, "
                              "not digits alone)"},
                      BadCall{"ComputerNameWithAnEscape", {"setting", "computer", "PC\x1b[31m"},
                              "\"PC\\x1B[31m\" is no computer name"},
                      BadCall{"ComputerNameOfInvalidUtf8", {"setting", "computer", "PC\xff"},
                              "\"PC\\xFF\" is no computer name"},
                      BadCall{"UserOfAPublicFolder", {"setting", "user", "Public"},
                              "\"Public\" is no user name: C:\\Users\\Public is a profile folder the machine keeps "
                              "for all its users"},
                      BadCall{"CoreOptionsWithoutPrinter", {"core-options"}, "usage: drvhost core-options"},
                      BadCall{"CoreOptionsDevmodeWithoutFile", {"core-options", "P", "--devmode"},
                              "usage: drvhost core-options"},
                      BadCall{"CoreOptionsChangeWithoutDevmode", {"core-options", "P", "Duplex=None"},
                              "give --devmode FILE"},
                      BadCall{"CoreOptionsChangeWithoutOption", {"core-options", "P", "--devmode", "f", "Duplex="},
                              "\"Duplex=\" is no FEATURE=OPTION"},
                      BadCall{"TextWithoutPicture", {"text", "Hello"}, "usage: drvhost text"},
                      BadCall{"TextSizeNotANumber", {"text", "Hello", "o.png", "--size", "big"},
                              "--size: \"big\" is not a whole number"},
                      BadCall{"TextWidthMissing", {"text", "Hello", "o.png", "--width"}, "usage: drvhost text"},
                      BadCall{"PrintWithoutOutput", {"print", "P", "in.ps"}, "usage: drvhost print"},
                      BadCall{"PrintSuppliedResourcesElsewhere", {"print", "P", "--supplied-res", "middle", "in.ps", "o"},
                              "--supplied-res: middle not in {atend,header}"},
                      BadCall{"PrintSuppliedResourcesTwice",
                              {"print", "P", "--supplied-res", "atend", "--supplied-res", "header", "in.ps", "o"},
                              "--supplied-res: At Most 1 required but received 2"},
                      BadCall{"PrintSetWithoutOption", {"print", "P", "--set", "Duplex", "in.ps", "o"},
                              "\"Duplex\" is no FEATURE=OPTION"},
                      BadCall{"JobHeaderOfAJobIdWithALetter", {"jobheader", "P", "12x"},
                              "the job id is a positive number, not \"12x\""},
                      BadCall{"PrintOverlayWithABlank",
                              {"print", "P", "--core", "unidrv", "--overlay", "0= 1,0,0", "in.ps", "o"},
                              "--overlay is PASS=W,N,H with PASS 0 or 1 and three numbers, not \"0= 1,0,0\""},
                      BadCall{"UnknownOptionOfACommand", {"list", "--all"},
                              "unknown option \"--all\"; usage: drvhost list"}),
    testsupport::CaseName());

TEST_F(DrvhostTest, CommandsOnAMissingPrinterFailWithItsName)
{
    for (const char* command : {"remove", "describe", "core-options"}) {
        ProcessResult r = Run({command, "No Such Printer"});
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_NE(r.err.find("no printer named \"No Such Printer\""), std::string::npos) << r.err;
    }
}

TEST_F(DrvhostTest, CoreOptionsKeepTheSettingsInTheDevmodeFile)
{
    Install();
    const std::string file = Root() + "/settings.devmode";
    ProcessResult set = Run({"core-options", kSamplePrinter, "--devmode", file, "Duplex=DuplexTumble", "Copies=3",
                             "public:Duplex=DuplexShortEdge"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_NE(set.out.find("new devmode file"), std::string::npos) << set.out;
    EXPECT_NE(set.out.find("set Duplex=DuplexTumble in the core driver's settings"), std::string::npos) << set.out;
    EXPECT_NE(set.out.find("set Duplex=DuplexShortEdge in the public devmode"), std::string::npos) << set.out;

    // A new run reads them back from the file.
    ProcessResult shown = Run({"core-options", kSamplePrinter, "--devmode", file});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    for (const char* line : {"  Duplex \"2-Sided Printing\": DuplexTumble  [", "  InputSlot \"Paper Source\": AutoSelect",
                             "  %AddEuro \"%AddEuro\": True", "  Copies: 3\n", "  Duplex: DuplexShortEdge  [",
                             "  PaperLength: 2794\n", "  dmFormName: Letter\n"})
        EXPECT_NE(shown.out.find(line), std::string::npos) << line << "\n" << shown.out;

    // A refused change leaves the file as it was, also the changes before it.
    const std::string before = ReadHostFile(file);
    struct Refused {
        std::string change;
        std::string message;
    };
    for (const Refused& r : {Refused{"Duplex=Sideways", "Duplex has no option \"Sideways\""},
                             Refused{"Staple=On", "nor the public devmode has a feature \"Staple\""},
                             Refused{"ColorMode=Grey", "ColorMode has no option \"Grey\" (options: Mono Color)"}}) {
        ProcessResult refused = Run({"core-options", kSamplePrinter, "--devmode", file, "Copies=9", r.change});
        EXPECT_EQ(refused.exitCode, 1) << r.change;
        EXPECT_NE(refused.err.find(r.message), std::string::npos) << refused.err;
    }
    EXPECT_EQ(ReadHostFile(file), before);

    WriteHostFile(file, "too short");
    ProcessResult damaged = Run({"core-options", kSamplePrinter, "--devmode", file});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_NE(damaged.err.find("holds no devmode (9 bytes)"), std::string::npos) << damaged.err;
    // A devmode of another size than a DEVMODEW's is named by its dmSize,
    // one shorter than its sizes say by both.
    std::string narrow = before;
    const std::uint16_t ansiSize = 156;
    std::memcpy(narrow.data() + offsetof(DEVMODEW, dmSize), &ansiSize, sizeof ansiSize);
    WriteHostFile(file, narrow);
    damaged = Run({"core-options", kSamplePrinter, "--devmode", file});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_NE(damaged.err.find("has dmSize 156, and the printer's driver takes the DEVMODEW of dmSize 220 alone"),
              std::string::npos)
        << damaged.err;
    WriteHostFile(file, before.substr(0, before.size() - 10));
    damaged = Run({"core-options", kSamplePrinter, "--devmode", file});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_NE(damaged.err.find("is cut short: its dmSize and dmDriverExtra give " + std::to_string(before.size()) +
                               " bytes, and the file holds " + std::to_string(before.size() - 10)),
              std::string::npos)
        << damaged.err;
}

// Without a devmode file core-options shows the user's default devmode, as
// options and print read it: the core's features a person set there, or
// the core's defaults while none is kept.
TEST_F(DrvhostTest, CoreOptionsWithoutAFileShowTheUsersDefaultDevmode)
{
    Install();
    const ProcessResult fresh = Run({"core-options", kSamplePrinter});
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    EXPECT_NE(fresh.out.find("Settings: the core driver's defaults\n"), std::string::npos) << fresh.out;
    EXPECT_NE(fresh.out.find("  %PageOrder \"%PageOrder\": FrontToBack  ["), std::string::npos) << fresh.out;

    ASSERT_EQ(Run({"set", kSamplePrinter, "%PageOrder", "BackToFront"}).exitCode, 0);
    ASSERT_EQ(Run({"set", kSamplePrinter, "MultipleUp", "2Up"}).exitCode, 0);
    const ProcessResult kept = Run({"core-options", kSamplePrinter});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    for (const char* line : {"Settings: the user's default devmode\n", "  %PageOrder \"%PageOrder\": BackToFront  [",
                             "  %PagePerSheet \"%PagePerSheet\": 2  ["})
        EXPECT_NE(kept.out.find(line), std::string::npos) << line << "\n" << kept.out;
}

TEST_F(DrvhostTest, TextIsLaidOutInTheRealisedFaceAndWrittenAsAPicture)
{
    const std::string picture = io_ + "/caption.png";
    ProcessResult r = Run({"text", "Draft copy", picture, "--font", "Unknown Face", "--size", "18", "--bold"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Face: DejaVu Sans (bold)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Size: 18 points at 96 dpi"), std::string::npos) << r.out;
    machine::PngImage image;
    ASSERT_TRUE(machine::ReadPng(picture, image));
    std::size_t ink = 0;
    for (std::uint32_t pixel : image.pixels) ink += pixel != RGB(255, 255, 255) ? 1 : 0;
    EXPECT_GT(ink, 100u);
    // A picture that cannot be written fails the command and names the file.
    ProcessResult failed = Run({"text", "Draft", io_ + "/no/such/folder/x.png"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("x.png"), std::string::npos) << failed.err;
}

TEST_F(DrvhostTest, ListOnAFreshMachineSaysThereAreNoPrinters)
{
    ProcessResult r = Run({"list"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("No printers are installed."), std::string::npos) << r.out;
}

TEST_F(DrvhostTest, HelpListsEveryCommandOnALineOfItsOwn)
{
    ProcessResult r = Run({"help"});
    ASSERT_EQ(r.exitCode, 0);
    for (const char* line : {"\n  install ", "\n  list", "\n  remove ", "\n  describe ", "\n  setting ", "\n  help"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

TEST_F(DrvhostTest, HelpOptionsPrintTheHelpWithoutCreatingTheMachine)
{
    const std::string freshRoot = Root() + "/not-yet-made";
    const std::string expected = hosttest::RunHost({"help"}, freshRoot, io_).out;
    ASSERT_NE(expected.find("Usage: drvhost"), std::string::npos) << expected;
    for (const char* spelling : {"help", "--help", "-h"}) {
        ProcessResult r = hosttest::RunHost({spelling}, freshRoot, io_);
        EXPECT_EQ(r.exitCode, 0) << spelling << ": " << r.err;
        EXPECT_EQ(r.out, expected) << spelling;
    }
    EXPECT_FALSE(fs::exists(freshRoot));
}

// The lines of `text` from the one after `heading` to the first empty one.
std::vector<std::string> Section(const std::string& text, const std::string& heading)
{
    std::vector<std::string> lines;
    const std::size_t from = text.find("\n" + heading + "\n");
    if (from == std::string::npos) return lines;
    std::istringstream in(text.substr(from + heading.size() + 2));
    for (std::string line; std::getline(in, line) && !line.empty();) lines.push_back(line);
    return lines;
}

// The overview gives each command one line, its name and what it is for;
// each command's own help gives its synopsis and a line of meaning for every
// option the synopsis names.
TEST_F(DrvhostTest, TheOverviewGivesEachCommandALineAndEachCommandsHelpDescribesEveryOption)
{
    const std::string freshRoot = Root() + "/not-yet-made";
    const std::string overview = hosttest::RunHost({"--help"}, freshRoot, io_).out;
    const std::vector<std::string> commands = Section(overview, "Commands:");
    ASSERT_GT(commands.size(), 10u) << overview;
    const std::regex commandLine("  ([a-z-]+) +([a-z].*)");
    std::set<std::string> names;
    for (const std::string& line : commands) {
        std::smatch found;
        ASSERT_TRUE(std::regex_match(line, found, commandLine)) << "not one line of name and meaning: " << line;
        names.insert(found[1]);
        EXPECT_LE(line.size(), 100u) << line;
    }
    for (const char* name : {"install", "set", "sheet", "print", "favorites", "help"}) EXPECT_EQ(names.count(name), 1u) << name;

    const std::regex optionInSynopsis(R"(\[(--[a-z-]+)[^\]]*\])");
    for (const std::string& name : names) {
        const ProcessResult r = hosttest::RunHost({name, "--help"}, freshRoot, io_);
        ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
        ASSERT_EQ(r.out.rfind("Usage: drvhost " + name, 0), 0u) << r.out;
        const std::string synopsis = r.out.substr(0, r.out.find("\n\n"));
        // What the command does, in full, between the synopsis and the options.
        const std::size_t options = r.out.find("\n\nOptions:\n");
        ASSERT_NE(options, std::string::npos) << r.out;
        EXPECT_GT(options, synopsis.size() + 10) << name << " says nothing of what it does:\n" << r.out;
        // Each option: its row, then its meaning beside it or on the lines below.
        const std::vector<std::string> rows = Section(r.out, "Options:");
        std::set<std::string> described;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].rfind("  -", 0) != 0) continue;
            const std::size_t nameEnd = rows[i].find_first_of(" ,", 2);
            std::string meaning = rows[i].substr(std::min(rows[i].size(), rows[i].find("  ", 2)));
            if (meaning.find_first_not_of(' ') == std::string::npos && i + 1 < rows.size() &&
                rows[i + 1].rfind("    ", 0) == 0)
                meaning = rows[i + 1];
            if (meaning.find_first_not_of(' ') != std::string::npos) described.insert(rows[i].substr(2, nameEnd - 2));
        }
        EXPECT_EQ(described.count("-h"), 1u) << name << ":\n" << r.out;
        std::size_t named = 0;
        for (auto it = std::sregex_iterator(synopsis.begin(), synopsis.end(), optionInSynopsis);
             it != std::sregex_iterator(); ++it, ++named)
            EXPECT_EQ(described.count((*it)[1]), 1u) << name << ": " << (*it)[1] << " is not described:\n" << r.out;
        EXPECT_EQ(described.size(), named + 1) << name << ": an option described that the synopsis does not name\n"
                                               << r.out;
    }
    // The options the set command takes say what they do.
    const std::string set = hosttest::RunHost({"set", "--help"}, freshRoot, io_).out;
    for (const char* row : {"  --devmode FILE  the devmode file", "  --kind K        save the settings with kind K"})
        EXPECT_NE(set.find(row), std::string::npos) << row << "\n" << set;
    // --kind names each settings kind it takes, wherever it is taken.
    for (const char* command : {"set", "set-value", "values", "change"}) {
        const std::string help =
            std::regex_replace(hosttest::RunHost({command, "--help"}, freshRoot, io_).out, std::regex("\n +"), " ");
        for (const char* kind : {"0 the printer's properties", "1 an application's document properties",
                                 "2 the printing preferences", "3 document properties kept with a document-property",
                                 "4 a job's start", "5 the favorite", "6 the document-property file alone",
                                 "7 the defaults", "8 the printer's data"})
            EXPECT_NE(help.find(kind), std::string::npos) << command << ": " << kind << "\n" << help;
    }
    // A long help reads in paragraphs, and a value of several parts says
    // what each part is.
    const std::string print = hosttest::RunHost({"print", "--help"}, freshRoot, io_).out;
    const std::string printDetails = print.substr(0, print.find("\n\nOptions:\n"));
    std::size_t paragraphs = 0;
    for (std::size_t at = printDetails.find("\n\n"); at != std::string::npos; at = printDetails.find("\n\n", at + 2))
        ++paragraphs;
    EXPECT_GE(paragraphs, 5u) << print;
    // The option's meaning as one line, whatever its wrapping.
    const std::string overlay = std::regex_replace(print.substr(print.find("  --overlay PASS=W,N,H")),
                                                   std::regex("\n +"), " ");
    for (const char* part : {"in pass PASS (0 at the end of each page, 1 at the end of the document)",
                             "W draw the watermark in that pass", "N draw it on the current page at once",
                             "H draw the header/footer"})
        EXPECT_NE(overlay.find(part), std::string::npos) << part << "\n" << print;
    EXPECT_FALSE(fs::exists(freshRoot));
}

// An option that takes a value does not take the option after it, a flag
// takes no value, and the words after a lone "--" are words of the command;
// a value too long for a message is quoted by its first 60 characters and
// its length, and words judged without the machine (the printer's name, a
// machine setting's value) are judged first: each bad command line is
// refused before the machine is made or any file is written. So is a
// command on a printer when there is no machine yet to hold one, and an
// install from a folder that is no driver folder.
TEST_F(DrvhostTest, ABadCommandLineIsRefusedBeforeAnythingIsMade)
{
    const std::string longValue(2000, 'x');
    const std::string longShown = "\"" + std::string(60, 'x') + "...\" (2000 bytes)";
    struct Case {
        std::vector<std::string> args;
        std::string message;
        int exitCode = 2;
    };
    // A driver folder whose manifest names a file it lacks.
    const std::string halfFolder = Root() + "/half-folder";
    fs::create_directories(halfFolder);
    Append(halfFolder + "/driver.ini", "[Driver]\nName=Half\nDataFile=missing.ppd\n[Printer]\nPort=LPT1:\n");
    const Case cases[] = {
        {{"sheet", "P", "document", "--png", "--geometry"},
         "--png needs a value, not the option \"--geometry\" (a value that begins with \"--\" is written --png=VALUE)"},
        {{"favorites", "P", "save", "X", "--comment", "--devmode"}, "--comment needs a value, not the option \"--devmode\""},
        {{"set-value", "P", "HFFontBold", "On", "--devmode", "--kind"}, "--devmode needs a value, not the option \"--kind\""},
        {{"print", "P", "--set", "--devmode", "f", "in.ps", "out.prn"}, "--set needs a value, not the option \"--devmode\""},
        {{"values", "P", "--devmode", "--"}, "--devmode: 1 required FILE missing"},
        {{"values", "P", "--", "--kind"}, "takes 1 argument besides its options, not 2"},
        {{"values", "P", "--kind", "9"}, "--kind: Value 9 not in range 0 to 8"},
        {{"set", "P", "Duplex", "None", "--kind", "-1"}, "--kind: Value -1 not in range 0 to 8"},
        {{"jobheader", "P", "1", "--mode", "4"}, "--mode: Value 4 not in range 0 to 3"},
        {{"connection", "P", "local", "--emf-despooling", "2"}, "--emf-despooling: Value 2 not in range 0 to 1"},
        // Numbers are decimal digits: "010" is ten (not eight), other bases and signs are no numbers.
        {{"values", "P", "--kind", "010"}, "--kind: Value 10 not in range 0 to 8"},
        {{"text", "Hello", "o.png", "--size", "0x10"}, "--size: \"0x10\" is not a whole number"},
        {{"text", "Hello", "o.png", "--width", "+5"}, "--width: \"+5\" is not a whole number"},
        {{"print", "P", "--core", "pcl", "in.ps", "out.prn"}, "--core: pcl not in {ps,unidrv}"},
        {{"sheet", "P", "document", "--png", ""}, "--png: the value is empty"},
        {{"list", "--all"}, "unknown option \"--all\""},
        {{"values", "P", std::string("--") + std::string(100, 'x')}, "unknown option \"--xxxxxxxxxx"},
        // A flag given a value is refused, whatever the value: "no" would read as given.
        {{"ddm", "P", "--commit=no", "get", "5"},
         "--commit is a flag and takes no value, not \"no\" (leave it out to leave the flag off)"},
        {{"sheet", "P", "device", "--geometry=no"}, "--geometry is a flag and takes no value, not \"no\""},
        {{"sheet", "P", "device", "--geometry=yes"}, "--geometry is a flag and takes no value, not \"yes\""},
        {{"sheet", "P", "device", "--geometry="}, "--geometry is a flag and takes no value, not \"\""},
        // The parser's own words quote a long value as every message does.
        {{"print", "P", "--core", longValue, "in.ps", "out.prn"}, "--core: " + longShown + " not in {ps,unidrv}"},
        {{"print", "P", "--supplied-res=" + longValue, "in.ps", "out.prn"}, "--supplied-res: " + longShown},
        // Judged before the machine is made.
        {{"options", ""}, "the printer name is empty"},
        {{"install", "folder", "A,B"}, "holds '\\' or ','"},
        {{"setting", "logpixels", "9"}, "\"9\" is no value of logpixels"},
        {{"setting", "user", ".."}, "\"..\" is no user name"},
        {{"setting", "clock", "garbage"}, "\"garbage\" is no value of clock"},
        {{"setting", std::string(100, 'n')}, "unknown machine setting \"" + std::string(60, 'n') + "...\" (100 bytes)"},
        {{"ddm", "P", "set", "20"}, "\"20\" is no ID=VALUE"},
        {{"ddm", "P", "get", "0"}, "\"0\" is no item ID"},
        {{"jobheader", "P", "12x"}, "the job id is a positive number, not \"12x\""},
        {{"sheet", "P", "neither"}, "the sheet is document or device, not \"neither\""},
        {{"dialog", "x.rc", "0"}, "ID must be a whole number from 1 to 65535, not \"0\""},
        {{"outside-install", "nosuch"}, "unknown component \"nosuch\" (known: fax,"},
        {{"outside-install", "fax", "odd"}, "unknown variant \"odd\" of fax (full or bare)"},
        {{"outside-install", "docmon", "odd"}, "unknown variant \"odd\" of docmon (full, old or broken)"},
        {{"outside-install", "accountprompt", "full"}, "accountprompt has no variants"},
        {{"outside-install", "fax", "bare", "--remove"}, "--remove takes the component's NAME alone"},
        // No machine yet holds no printer: refused as an unknown printer is.
        {{"options", kSamplePrinter, "NoSuchFeature"}, "no printer named \"Sample Printer\" is installed", 1},
        {{"remove", "P"}, "no printer named \"P\" is installed", 1},
        {{"set", "P", "Duplex", "None"}, "no printer named \"P\" is installed", 1},
        {{"print", "P", "in.ps", "out.prn"}, "no printer named \"P\" is installed", 1},
        {{"devcaps", "P", "DC_PAPERS"}, "no printer named \"P\" is installed", 1},
        {{"ddm", "P", "get", "5"}, "no printer named \"P\" is installed", 1},
        // An install from no driver folder changes no machine.
        {{"install", io_ + "/no-such-folder", "P"}, "it is not a readable folder", 1},
        {{"install", io_, "P"}, "cannot read the install manifest \"" + io_ + "/driver.ini\"", 1},
        {{"install", halfFolder, "P"}, "\"missing.ppd\" named in driver.ini is missing from \"" + halfFolder + "\"", 1},
    };
    const std::string freshRoot = Root() + "/not-yet-made";
    for (const Case& c : cases) {
        const std::string label = c.args[0] + " " + c.args[c.args.size() - 1].substr(0, 20);
        const ProcessResult r = hosttest::RunHost(c.args, freshRoot, io_);
        EXPECT_EQ(r.exitCode, c.exitCode) << label << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << label << ": " << r.err;
        EXPECT_LT(r.err.size(), 1000u) << label;
        EXPECT_FALSE(fs::exists(freshRoot)) << label;
    }
    // The current folder holds only the child's captured output.
    for (const fs::directory_entry& entry : fs::directory_iterator(io_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "drvhost.out" || name == "drvhost.err") << name << " was made in the current folder";
    }

    // A command that is not refused still makes the machine: an install
    // there, then a printer command that needs it.
    ProcessResult made = hosttest::RunHost({"install", testsupport::SamplePrinterFolder(), kSamplePrinter}, freshRoot, io_);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(fs::exists(freshRoot + "/machine.db"));
    made = hosttest::RunHost({"options", kSamplePrinter, "NoSuchFeature"}, freshRoot, io_);
    EXPECT_EQ(made.exitCode, 1) << made.err;
    EXPECT_EQ(made.err.find("no printer named"), std::string::npos) << made.err;

    // A value that begins with "--" is given joined to its option, and a
    // word after "--" is a word of the command whatever it looks like.
    Install();
    ASSERT_EQ(Run({"favorites", kSamplePrinter, "save", "Joined", "--comment=--devmode"}).exitCode, 0);
    ASSERT_EQ(Run({"favorites", kSamplePrinter, "save", "--", "--dashed"}).exitCode, 0);
    const ProcessResult listed = Run({"favorites", kSamplePrinter, "list"});
    EXPECT_NE(listed.out.find("\"Joined\" user comment \"--devmode\""), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\"--dashed\" user"), std::string::npos) << listed.out;
}

// A very long word from outside is quoted by its first 60 characters, cut
// between two characters, never inside one, and its length, so that the
// message stays short.
TEST_F(DrvhostTest, AVeryLongWordIsQuotedByItsStartCutBetweenCharacters)
{
    Install();
    std::string feature;
    for (int i = 0; i < 3000; ++i) feature += "\xC3\xA9";  // é, two bytes
    const ProcessResult r = Run({"set", kSamplePrinter, feature, "On"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("has no feature \"" + feature.substr(0, 120) + "...\" (6000 bytes)"), std::string::npos)
        << r.err.substr(0, 300);
    EXPECT_LT(r.err.size(), 300u);
}

TEST_F(DrvhostTest, HelpListsEverySettingTheSettingCommandKnows)
{
    ProcessResult refused = Run({"setting", "no_such_setting"});
    const size_t from = refused.err.find("(known: ");
    ASSERT_NE(from, std::string::npos) << refused.err;
    std::string names = refused.err.substr(from + 8, refused.err.find(')', from) - from - 8);
    ProcessResult help = Run({"help"});
    size_t count = 0;
    for (size_t start = 0; start < names.size(); ++count) {
        size_t end = names.find(", ", start);
        if (end == std::string::npos) end = names.size();
        const std::string name = names.substr(start, end - start);
        EXPECT_NE(help.out.find("\n  " + name + "\n"), std::string::npos) << name << "\n" << help.out;
        start = end + 2;
    }
    EXPECT_GE(count, 13u) << names;
}

// The display width of UTF-8 text as a terminal shows it, for the scripts
// the test uses: CJK ideographs take two columns, everything else one.
size_t ColumnsOf(const std::string& text)
{
    size_t columns = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        columns += length == 3 && lead >= 0xE4 && lead <= 0xE9 ? 2 : 1;
        i += length;
    }
    return columns;
}

TEST_F(DrvhostTest, ListAlignsColumnsByDisplayWidth)
{
    const std::vector<std::string> names = {"Plain", "Grüße Büro", "打印机 东京"};
    for (const std::string& name : names) ASSERT_EQ(Run({"install", testsupport::SamplePrinterFolder(), name}).exitCode, 0);

    ProcessResult r = Run({"list"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::set<size_t> driverColumns;
    std::set<size_t> portColumns;
    std::istringstream lines(r.out);
    size_t rows = 0;
    for (std::string line; std::getline(lines, line); ++rows) {
        const std::string driverHeading = rows == 0 ? "Driver" : kDriver;
        const std::string portHeading = rows == 0 ? "Port" : "LPT1:";
        ASSERT_NE(line.find(driverHeading), std::string::npos) << line;
        driverColumns.insert(ColumnsOf(line.substr(0, line.find(driverHeading))));
        portColumns.insert(ColumnsOf(line.substr(0, line.rfind(portHeading))));
    }
    EXPECT_EQ(rows, names.size() + 1) << r.out;
    EXPECT_EQ(driverColumns.size(), 1u) << r.out;
    EXPECT_EQ(portColumns.size(), 1u) << r.out;
}

// Driver folders that cannot be installed; nothing may be left behind.
struct BrokenFolder {
    const char* name;
    void (*breakIt)(const std::string& folder);
    const char* expectedText;
};

class DrvhostUnreadableFolderTest : public DrvhostTest, public ::testing::WithParamInterface<BrokenFolder> {};

TEST_P(DrvhostUnreadableFolderTest, InstallFailsAndChangesNothing)
{
    const std::string folder = CopyOfSample();
    GetParam().breakIt(folder);

    ProcessResult r = Run({"install", folder, kSamplePrinter});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find(GetParam().expectedText), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(Run({"list"}).out.find(kSamplePrinter), std::string::npos);
    EXPECT_FALSE(fs::exists(InstalledFile("kv5500.dxd")));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DrvhostUnreadableFolderTest,
    ::testing::Values(
        BrokenFolder{"NoFolder", [](const std::string& f) { fs::remove_all(f); }, "cannot read the driver folder"},
        BrokenFolder{"NoManifest", [](const std::string& f) { fs::remove(f + "/driver.ini"); },
                     "cannot read the install manifest"},
        BrokenFolder{"MissingListedFile", [](const std::string& f) { fs::remove(f + "/kv5500.dxds"); },
                     "\"kv5500.dxds\" named in driver.ini is missing from "},
        // A source folder, without what the build adds to it.
        BrokenFolder{"HelperLibraryOnlyTheBuildMakes",
                     [](const std::string& f) {
                         fs::remove(f + "/kvjobowner.so");
                         fs::remove(f + "/kvjobowner.dll");
                     },
                     "; the build makes it: its driver folder "},
        BrokenFolder{"EntryWithAPath",
                     [](const std::string& f) { Append(f + "/driver.ini", "[Driver]\nDependent=../../etc/passwd\n"); },
                     "is not a file name inside the driver folder"},
        BrokenFolder{"DependentFileIsAFolder",
                     [](const std::string& f) {
                         fs::create_directories(f + "/extra_dir");
                         Append(f + "/driver.ini", "[Driver]\nDependent=extra_dir\n");
                     },
                     "\"extra_dir\" named in driver.ini is a folder"},
        BrokenFolder{"ManifestIsAFolder",
                     [](const std::string& f) {
                         fs::remove(f + "/driver.ini");
                         fs::create_directories(f + "/driver.ini");
                     },
                     "driver.ini\" is a folder, not a regular file"},
        // A name from the description reaches the terminal with its control
        // bytes written out.
        BrokenFolder{"IncludeNamedWithControlBytes",
                     [](const std::string& f) { Append(f + "/kv5500_job.dxi", "*INCLUDE: a\x1b[31mb.dxi\r\n"); },
                     "a\\x1B[31mb.dxi cannot be opened (error 123)"},
        BrokenFolder{"ManifestWithoutName",
                     [](const std::string& f) {
                         std::ofstream(f + "/driver.ini", std::ios::trunc) << "[Driver]\nDataFile=kv5500.ppd\n";
                     },
                     "has no Name"}),
    testsupport::CaseName());

TEST_F(DrvhostTest, InstallAcceptsAManifestWithAByteOrderMark)
{
    const std::string folder = CopyOfSample();
    const std::string manifest = ReadHostFile(folder + "/driver.ini");
    std::ofstream(folder + "/driver.ini", std::ios::binary | std::ios::trunc) << "\xEF\xBB\xBF" << manifest;
    ProcessResult r = Run({"install", folder, kSamplePrinter});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// A dialog the layout hierarchy lists but the description never lays out:
// the sheet cannot be made, and says which tab lists which dialog, leaving
// nothing of what it had built behind (the run's leak check stays quiet).
TEST_F(DrvhostTest, AnUndefinedDialogInTheHierarchyIsNamedWithItsTab)
{
    const std::string folder = CopyOfSample();
    std::string layout = ReadHostFile(folder + "/kv5500.dxdt");
    const std::size_t at = layout.find("*Dialog: DLG_D029_About");
    ASSERT_NE(at, std::string::npos);
    layout.insert(at, "*Dialog: DLG_D999_Nowhere\n        ");
    fs::remove(folder + "/kv5500.dxdt");
    std::ofstream(folder + "/kv5500.dxdt", std::ios::binary) << layout;
    ASSERT_EQ(Run({"install", folder, kSamplePrinter}).exitCode, 0);

    const ProcessResult r = Run({"sheet", kSamplePrinter, "document"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("\"TAB_T013_Basic\" lists \"DLG_D999_Nowhere\", which the description lays out nowhere"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
}

TEST_F(DrvhostTest, ParallelInstallsOfOneNameLeaveExactlyOneWorkingPrinter)
{
    const std::vector<std::vector<std::string>> commands(8, {"install", testsupport::SamplePrinterFolder(), "Same"});
    const std::vector<ProcessResult> results = RunTogether(commands);
    size_t installed = 0;
    for (const ProcessResult& r : results) {
        if (r.exitCode == 0) {
            ++installed;
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("a printer named \"Same\" is already installed"), std::string::npos) << r.err;
    }
    EXPECT_EQ(installed, 1u);
    const std::string model = DescribedModel("Same");
    EXPECT_NE(model.find("Model: KVPF"), std::string::npos) << model;
    for (const char* file : {"kv5500.dxd", "kv5500.dxdt", "kv5500_job.dxi", "res.res"})
        EXPECT_TRUE(fs::exists(InstalledFile(file))) << file;
}

TEST_F(DrvhostTest, ParallelInstallsOfDifferentNamesAllSucceed)
{
    // The installs take their turns under the install lock, which waits at
    // most two minutes; four keep well inside it even on a busy two-core
    // machine, where one install of the test build's plug-ins takes seconds.
    constexpr int kInstalls = 4;
    std::vector<std::vector<std::string>> commands;
    for (int i = 0; i < kInstalls; ++i)
        commands.push_back({"install", testsupport::SamplePrinterFolder(), "Printer " + std::to_string(i)});
    const std::vector<ProcessResult> results = RunTogether(commands);
    for (const ProcessResult& r : results) EXPECT_EQ(r.exitCode, 0) << r.err;

    const std::string listed = Run({"list"}).out;
    const std::string model = DescribedModel("Printer 0");
    EXPECT_NE(model.find("Model: KVPF"), std::string::npos) << model;
    for (int i = 0; i < kInstalls; ++i) {
        const std::string name = "Printer " + std::to_string(i);
        EXPECT_NE(listed.find(name + "  "), std::string::npos) << name << "\n" << listed;
        EXPECT_EQ(DescribedModel(name), model) << name;
    }
}

TEST_F(DrvhostTest, InstallKilledWhileWritingLeavesTheExistingPrinterWhole)
{
    Install();
    const std::string before = DescribedModel(kSamplePrinter);
    ASSERT_NE(before.find("Model: KVPF"), std::string::npos) << before;
    // Make the next describe read the text files again.
    fs::remove(InstalledFile("KVPF Sample C5500 PS.dxdc"));
    const std::string media = CopyOfSample();
    Append(media + "/kv5500.dxd", "\r\n// a newer revision\r\n");

    ProcessResult killed =
        RunWithTestPoints({"install", media, "Second"}, {"KVPF_HOST_KILL_AT_WRITE=kv5500.dxd"});
    ASSERT_EQ(killed.signal, SIGKILL) << killed.exitCode << " " << killed.err;

    ProcessResult after = Run({"describe", kSamplePrinter});
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_NE(after.out.find("parsed from the text files"), std::string::npos) << after.out;
    EXPECT_EQ(DescribedModel(kSamplePrinter), before);

    // The next install takes over: the lock died with the process and
    // nothing half-written stays in the driver folder.
    ProcessResult next = Run({"install", media, "Second"});
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(ReadHostFile(InstalledFile("kv5500.dxd")), ReadHostFile(media + "/kv5500.dxd"));
    for (const auto& entry : fs::directory_iterator(InstalledFile("")))
        EXPECT_EQ(entry.path().string().find(".~"), std::string::npos) << entry.path();
}

// Spooler calls made to fail in the middle of an install that would replace
// the installed driver's files.
struct FailingCall {
    const char* name;
    const char* fault;  // KVPF_HOST_FAULTS
    const char* expectedText;
};

class DrvhostFailedInstallTest : public DrvhostTest, public ::testing::WithParamInterface<FailingCall> {};

TEST_P(DrvhostFailedInstallTest, LeavesTheInstalledDriverAsItWas)
{
    Install();
    const std::string description = ReadHostFile(InstalledFile("kv5500.dxd"));
    const std::string model = DescribedModel(kSamplePrinter);
    const std::string media = CopyOfSample();
    Append(media + "/kv5500.dxd", "\r\n// a newer revision\r\n");
    std::ofstream(media + "/extra.dxi", std::ios::binary) << "// new in this revision\r\n";
    Append(media + "/driver.ini", "[Driver]\nDependent=extra.dxi\n");

    ProcessResult r = RunWithTestPoints({"install", media, "Second"}, {std::string("KVPF_HOST_FAULTS=") + GetParam().fault});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find(GetParam().expectedText), std::string::npos) << r.err;

    EXPECT_EQ(ReadHostFile(InstalledFile("kv5500.dxd")), description);
    EXPECT_FALSE(fs::exists(InstalledFile("extra.dxi")));
    EXPECT_EQ(Run({"list"}).out.find("Second"), std::string::npos);
    EXPECT_EQ(DescribedModel(kSamplePrinter), model);
    // The driver's record still names the files it named before.
    ProcessResult again = Run({"install", testsupport::SamplePrinterFolder(), "Third"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find(", 0 of them new or changed"), std::string::npos) << again.out;
}

// A first install that fails, before or after its driver files are
// written, or is killed while it copies them, leaves a machine that says
// nothing false: list shows no printer and no warning of a lost database,
// and the next install goes through. A database lost after that is still
// warned of.
TEST_F(DrvhostTest, AFailedFirstInstallLeavesNoFalseWarning)
{
    const char* faults[] = {"KVPF_HOST_FAULTS=AddPrinterW=1801", "KVPF_HOST_FAULTS=AddPrinterDriverExW=5",
                            "KVPF_HOST_FAULTS=WriteFile=112", "KVPF_HOST_KILL_AT_WRITE=uiplugin.so"};
    for (const char* fault : faults) {
        const ProcessResult failed =
            RunWithTestPoints({"install", testsupport::SamplePrinterFolder(), kSamplePrinter}, {fault});
        if (std::string(fault).starts_with("KVPF_HOST_KILL"))
            EXPECT_EQ(failed.signal, SIGKILL) << failed.exitCode << " " << failed.err;
        else
            EXPECT_EQ(failed.exitCode, 1) << fault << ": " << failed.out;
        const ProcessResult described = Run({"describe", kSamplePrinter});
        EXPECT_EQ(described.err.find("warning"), std::string::npos) << fault << ": " << described.err;
        const ProcessResult listed = Run({"list"});
        EXPECT_EQ(listed.exitCode, 0) << fault;
        EXPECT_EQ(listed.out, "No printers are installed.\n") << fault;
        EXPECT_EQ(listed.err, "") << fault;
    }
    Install();
    EXPECT_NE(Run({"list"}).out.find(kSamplePrinter), std::string::npos);
    fs::remove(Root() + "/machine.db");
    fs::remove(Root() + "/machine.db-wal");
    EXPECT_NE(Run({"list"}).err.find("warning: the machine database"), std::string::npos);
}

// Two first installs of different packages, each killed while it copies:
// the files of both are told from a driver the database lost, so list
// warns of nothing, and an install that then goes through works.
TEST_F(DrvhostTest, TwoFirstInstallsKilledOneAfterTheOtherLeaveNoFalseWarning)
{
    // The first package brings a file the second has not, written before
    // the kill.
    const std::string first = CopyOfSample();
    std::string manifest = ReadHostFile(first + "/driver.ini");
    const std::string after = "Dependent=kv5500.dxd\n";
    ASSERT_NE(manifest.find(after), std::string::npos);
    manifest.insert(manifest.find(after) + after.size(), "Dependent=first-only.dxi\n");
    WriteHostFile(first + "/driver.ini", manifest);
    WriteHostFile(first + "/first-only.dxi", "// only in the first package\n");

    for (const std::string& folder : {first, testsupport::SamplePrinterFolder()}) {
        const ProcessResult killed =
            RunWithTestPoints({"install", folder, kSamplePrinter}, {"KVPF_HOST_KILL_AT_WRITE=uiplugin.so"});
        ASSERT_EQ(killed.signal, SIGKILL) << folder << ": " << killed.exitCode << " " << killed.err;
    }
    ASSERT_TRUE(fs::exists(InstalledFile("first-only.dxi")));
    const ProcessResult listed = Run({"list"});
    EXPECT_EQ(listed.out, "No printers are installed.\n");
    EXPECT_EQ(listed.err, "");

    Install();
    const ProcessResult installed = Run({"list"});
    EXPECT_NE(installed.out.find(kSamplePrinter), std::string::npos) << installed.out;
    EXPECT_EQ(installed.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DrvhostFailedInstallTest,
    ::testing::Values(FailingCall{"PrinterNameRefused", "AddPrinterW=1801",
                                  "cannot add the printer \"Second\": ERROR_INVALID_PRINTER_NAME (1801)"},
                      FailingCall{"DriverRefused", "AddPrinterDriverExW=5",
                                  "cannot add the driver \"KVPF Sample C5500 PS\": ERROR_ACCESS_DENIED (5)"}),
    [](const ::testing::TestParamInfo<FailingCall>& info) { return std::string(info.param.name); });

TEST_F(DrvhostTest, DescribeLoadsFromTheTextFilesFirstAndFromTheCacheNext)
{
    Install();
    // Install's printer-initialisation event may have loaded the description
    // and written the cache already: start without it.
    fs::remove(InstalledFile("KVPF Sample C5500 PS.dxdc"));
    ProcessResult first = Run({"describe", kSamplePrinter});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("parsed from the text files"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find(".dxdc"), std::string::npos) << first.out;
    // Features of every description file: main file, includes, layout file and supplement
    // (a fresh machine counts in U.S. units, whose users start from Letter
    // and inches, marked as the locale's defaults).
    for (const char* text : {"\nPaperSize  \"Paper Size\"  [default by the user's locale]\n", "  * Letter  ",
                             "\nUnits  \"Units\"  [default by the user's locale]\n    Millimeter  mm\n  * Inches  ",
                             "\nSPPaperSize  \"Special Pages Paper Size\"  [default by the user's locale]\n",
                             "\nJobType  ", "    SecurePrint  ",
                             "\nFinisher  ", "  * CFinisher  ", "    Tab1  ", "\nSecurePrintPasscode  ",
                             "\nModel id: 0x07D0 (2000); description code page 1252 (feature set KV)\n"})
        EXPECT_NE(first.out.find(text), std::string::npos) << text;

    ProcessResult second = Run({"describe", kSamplePrinter});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("loaded from the cache file"), std::string::npos) << second.out;
    // Everything after the line on where it came from is the same.
    auto body = [](const std::string& s) { return s.substr(s.find("\nModel: ")); };
    EXPECT_EQ(body(first.out), body(second.out));
}

TEST_F(DrvhostTest, DescribeParsesAgainWhenTheCacheFileIsDamaged)
{
    Install();
    ASSERT_EQ(Run({"describe", kSamplePrinter}).exitCode, 0);
    const std::string cache = InstalledFile("KVPF Sample C5500 PS.dxdc");
    ASSERT_TRUE(fs::exists(cache));
    const auto size = fs::file_size(cache);
    {
        std::ofstream out(cache, std::ios::binary | std::ios::in);
        out.seekp(static_cast<std::streamoff>(size / 2));
        out << std::string(64, '\xff');
    }
    fs::resize_file(cache, size - 7);

    ProcessResult damaged = Run({"describe", kSamplePrinter});
    ASSERT_EQ(damaged.exitCode, 0) << damaged.err;
    EXPECT_NE(damaged.out.find("parsed from the text files"), std::string::npos) << damaged.out;
    ProcessResult next = Run({"describe", kSamplePrinter});
    EXPECT_NE(next.out.find("loaded from the cache file"), std::string::npos) << next.out;
}

// Descriptions broken after install; describe must report file and error.
struct BrokenDescription {
    const char* name;
    const char* file;      // installed file to change
    const char* appended;  // text appended to it; null: delete the file
    const char* expectedText;
};

class DrvhostBrokenDescriptionTest : public DrvhostTest, public ::testing::WithParamInterface<BrokenDescription> {};

TEST_P(DrvhostBrokenDescriptionTest, DescribeReportsTheErrorAndFails)
{
    // Install refuses a broken description: the installed files break
    // afterwards.
    Install();
    const BrokenDescription& b = GetParam();
    if (b.appended == nullptr)
        fs::remove(InstalledFile(b.file));
    else
        Append(InstalledFile(b.file), b.appended);

    for (const char* command : {"describe", "values"}) {
        const ProcessResult r = Run({command, kSamplePrinter});
        EXPECT_EQ(r.exitCode, 1) << command << ": " << r.out;
        EXPECT_NE(r.err.find(b.expectedText), std::string::npos) << command << ": " << r.err;
        EXPECT_NE(r.err.find("cannot be loaded"), std::string::npos) << command << ": " << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << command << ": " << r.err;
    }
    // Still broken on the next run: no cache file was made from half a description.
    EXPECT_EQ(Run({"describe", kSamplePrinter}).exitCode, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, DrvhostBrokenDescriptionTest,
    ::testing::Values(
        BrokenDescription{"MissingInclude", "kv5500_job.dxi", nullptr, "kv5500_job.dxi is not found"},
        BrokenDescription{"IncludeNamedWithControlBytes", "kv5500_job.dxi", "*INCLUDE: a\x1b[31mb.dxi\r\n",
                          "a\\x1B[31mb.dxi cannot be opened (error 123)"},
        BrokenDescription{"UnclosedBlock", "kv5500.dxdt", "*Tab: TAB_T099_Broken\r\n{\r\n", "lack of close brace"},
        BrokenDescription{"ExtraCloseBrace", "kv5500.dxds", "}\r\n", "too many close braces"},
        BrokenDescription{"UnclosedBlockInInclude", "kv5500_paper.dxi", "*Feature: Broken\r\n{\r\n",
                          "lack of close brace"}),
    testsupport::CaseName());

// Installed description files whose whole content is replaced; describe
// must name the file (the included one where the fault is) and fail.
struct ReplacedDescription {
    const char* name;
    const char* file;
    // Made when the case runs: every test of the program registers the
    // cases at its start, and a megabyte of text made there is made by each.
    std::string (*content)();
    std::string expectedText;
};

class DrvhostReplacedDescriptionTest : public DrvhostTest,
                                       public ::testing::WithParamInterface<ReplacedDescription> {};

TEST_P(DrvhostReplacedDescriptionTest, DescribeNamesTheFaultAndFails)
{
    Install();
    std::ofstream(InstalledFile(GetParam().file), std::ios::binary | std::ios::trunc) << GetParam().content();

    ProcessResult r = Run({"describe", kSamplePrinter});

    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("cannot be loaded: " + GetParam().expectedText), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Contents, DrvhostReplacedDescriptionTest,
    ::testing::Values(
        ReplacedDescription{"EmptyMainFile", "kv5500.dxd", [] { return std::string(); },
                            "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kv5500.dxd: no description"},
        ReplacedDescription{"MainFileOfZeros", "kv5500.dxd", [] { return std::string(4096, '\0'); },
                            "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kv5500.dxd: no description"},
        ReplacedDescription{"ZeroByteInTheMainFile", "kv5500.dxd",
                            [] { return std::string("*A: a\r\n*Feature: F\0\r\n", 22); },
                            "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kv5500.dxd:2: NUL byte at offset 18"},
        ReplacedDescription{"CloseBraceInAnIncludedFile", "kv5500_paper.dxi",
                            [] { return std::string("*A: a\r\n\r\n}\r\n"); },
                            "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kv5500_paper.dxi:3: too many close braces"},
        ReplacedDescription{"RunawayNesting", "kv5500_job.dxi", [] { return std::string(1 << 20, '{'); },
                            "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kv5500_job.dxi:1: nesting deeper than 1024 "
                            "levels"}),
    [](const ::testing::TestParamInfo<ReplacedDescription>& info) { return std::string(info.param.name); });

TEST_F(DrvhostTest, SettingChangesTheMachineForLaterRuns)
{
    ProcessResult set = Run({"setting", "acp", "932"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    ProcessResult shown = Run({"setting", "acp"});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.out, "acp=932\n");
}

// A stored value the setting does not take (written by an older version or
// another program) is not shown as the value in force: the clock shows the
// real clock running, a number the default the machine reads, and why is
// said on the standard error.
TEST_F(DrvhostTest, ASettingShowsTheValueInForceWhereTheStoredOneIsRefused)
{
    const std::string legacy = Root() + "/legacy";
    fs::create_directories(legacy);
    std::ofstream(legacy + "/machine.ini") << "clock=garbage\nlogpixels=-1\n";
    const ProcessResult clock = hosttest::RunHost({"setting", "clock"}, legacy, io_);
    EXPECT_EQ(clock.exitCode, 0) << clock.err;
    EXPECT_EQ(clock.out, "clock=\n");
    EXPECT_NE(clock.err.find("the stored \"garbage\" is no value of clock"), std::string::npos) << clock.err;
    EXPECT_NE(clock.err.find("the real clock runs"), std::string::npos) << clock.err;
    const ProcessResult pixels = hosttest::RunHost({"setting", "logpixels"}, legacy, io_);
    EXPECT_EQ(pixels.exitCode, 0) << pixels.err;
    EXPECT_EQ(pixels.out, "logpixels=96\n");
    EXPECT_NE(pixels.err.find("holds \"-1\", which is no whole number from 24 to 1200"), std::string::npos)
        << pixels.err;
}

// The driver's profile and resource library reach what describe shows: the
// pre-configured defaults and locks are compiled into the description (and
// so come back from the cache too), the texts come from the library, and the
// generated description file is gone afterwards.
TEST_F(DrvhostTest, DescribeShowsTheProfileAndTheResourceTexts)
{
    const std::string media = CopyOfSample();
    std::ofstream(media + "/kv5500.cfg", std::ios::trunc) << "[KVPF_Sample_C5500_PS]\r\n"
                                                              "ColorMode.enforced=color\r\n"
                                                              "Duplex.default=duplex_short\r\n"
                                                              "Option_Finisher.display=hide\r\n";
    std::string rc = ReadHostFile(media + "/res.rc");
    const std::string from = "10100, \"Paper Size\"";
    ASSERT_NE(rc.find(from), std::string::npos);
    rc.replace(rc.find(from), from.size(), "10100, \"Paper Size From The Library\"");
    testsupport::WriteResourceLibrary(media + "/res.rc", rc);
    Install(media);
    // Install's printer-initialisation event may have written the cache
    // already: the first describe must parse the text files.
    fs::remove(InstalledFile("KVPF Sample C5500 PS.dxdc"));

    for (const char* origin : {"parsed from the text files", "loaded from the cache file"}) {
        ProcessResult r = Run({"describe", kSamplePrinter});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(origin), std::string::npos) << r.out;
        for (const char* text : {"\nPaperSize  \"Paper Size From The Library\"  [default by the user's locale]\n",
                                 "\nOutputColor  \"Color Mode\"  [locked to Color by the profile]\n",
                                 "  * Color  ", "  * DuplexShortEdge  ",
                                 "[default DuplexShortEdge from the profile]", "\nFinisher  \"Finisher\"  [hidden]\n"})
            EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    }
    const std::string temp = Host(u"C:\\Users\\User\\AppData\\Local\\Temp");
    for (const auto& entry : fs::directory_iterator(temp))
        ADD_FAILURE() << "left in the temporary folder: " << entry.path();
}

}  // namespace

namespace {

// A profile line whose value could rewrite a generated constraint is refused,
// and describe says so, naming the profile, the section and the line, in every
// run (from the text files and from the cache).
TEST_F(DrvhostTest, DescribeWarnsOfARefusedProfileLine)
{
    const std::string media = CopyOfSample();
    std::ofstream(media + "/kv5500.cfg", std::ios::trunc) << "[KVPF_Sample_C5500_PS]\r\n"
                                                              "Option_MemorySelect.enforced=512,DIMOUT,NONE)(\r\n"
                                                              "Duplex.default=duplex_short\r\n";
    Install(media);

    for (int run = 0; run < 2; ++run) {
        ProcessResult r = Run({"describe", kSamplePrinter});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("warning: C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kv5500.cfg, section "
                             "[KVPF_Sample_C5500_PS]: refused the pre-configuration line "
                             "\"Option_MemorySelect.enforced=512,DIMOUT,NONE)(\""),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("locked to 512"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("[default DuplexShortEdge from the profile]"), std::string::npos) << r.out;
    }
}

// With "DebugLevel" set on the machine, the program reads it at start-up as
// the plug-ins do, and the refused line reaches its levelled log too.
TEST_F(DrvhostTest, DebugLevelOfTheMachineSwitchesTheLogOnAtStartUp)
{
    const std::string media = CopyOfSample();
    std::ofstream(media + "/kv5500.cfg", std::ios::trunc) << "[KVPF_Sample_C5500_PS]\r\n"
                                                              "Option_MemorySelect.enforced=512)\r\n";
    Install(media);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Kvps::kStartupSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const DWORD level = 3;
    ASSERT_EQ(RegSetValueExW(key, u"DebugLevel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level), sizeof level),
              ERROR_SUCCESS);
    RegCloseKey(key);

    ProcessResult r = Run({"describe", kSamplePrinter});

    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string log = ReadHostFile(Host(u"C:\\Users\\User\\AppData\\Local\\Temp\\drvhost.log"));
    EXPECT_NE(log.find("KVPS[WARN]: "), std::string::npos) << log;
    EXPECT_NE(log.find("refused pre-configuration line \"Option_MemorySelect.enforced=512)\""), std::string::npos)
        << log;
}

// ----- dialog: a resource script's dialog template laid out and drawn -----

// The control ids (their *Resource: and *SubResource: values) of the layout of the tab
// TAB_T013_Basic in the sample's layout description.
std::set<int> LayoutControlIds(const std::string& layout)
{
    const std::size_t start = layout.find("\n*Tab: TAB_T013_Basic");
    const std::size_t end = layout.find("\n*Tab: ", start + 1);
    EXPECT_NE(start, std::string::npos);
    const std::string block = layout.substr(start, end - start);
    std::set<int> ids;
    // A control's own item, and the caption item a *Title: binds to it.
    const std::regex control(R"(\n {8,}\*(?:(?:Sub)?Resource|Title): DLG\.([0-9]+))");
    for (std::sregex_iterator it(block.begin(), block.end(), control), last; it != last; ++it)
        ids.insert(std::stoi((*it)[1]));
    return ids;
}

TEST_F(DrvhostTest, DialogOfTheSampleTabHasOneItemPerLayoutControlAndIsDrawn)
{
    const std::string sample = testsupport::SamplePrinterFolder();
    const std::string picture = io_ + "/tab101.png";
    ProcessResult r = Run({"dialog", sample + "/res.rc", "101", picture});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Dialog 101 \"Basic\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("font MS Shell Dlg 8 points"), std::string::npos) << r.out;

    // Every control line: id, class, rectangle, text.
    std::set<int> listed;
    const std::regex line(R"re(\n  ([0-9]+)  (\w+)  \((-?[0-9]+),(-?[0-9]+)\)-\((-?[0-9]+),(-?[0-9]+)\)  "([^"]*)")re");
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), line), last; it != last; ++it) {
        listed.insert(std::stoi((*it)[1]));
        EXPECT_LT(std::stoi((*it)[3]), std::stoi((*it)[5])) << (*it)[0];
        EXPECT_LT(std::stoi((*it)[4]), std::stoi((*it)[6])) << (*it)[0];
    }
    EXPECT_EQ(listed, LayoutControlIds(ReadHostFile(sample + "/kv5500.dxdt")));
    EXPECT_NE(r.out.find("  1012  Button  "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"Job Settings...\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  1021  ComboBox  "), std::string::npos) << r.out;

    machine::PngImage image;
    ASSERT_TRUE(machine::ReadPng(picture, image));
    std::size_t ink = 0;
    for (std::uint32_t pixel : image.pixels) ink += pixel != RGB(255, 255, 255) ? 1 : 0;
    EXPECT_GT(ink, 2000u) << "frame, caption, boxes and texts";
}

TEST_F(DrvhostTest, DialogControlsAreLaidOutInTheTemplateFontsDialogUnits)
{
    // Two buttons of the same size in dialog units, one twice as far (on
    // whole base units, so nothing is rounded): the pixels follow the base
    // units, the same for both.
    const std::string script = io_ + "/units.rc";
    std::ofstream(script, std::ios::binary) << R"(#include "rcdefs.h"
7 DIALOGEX 0, 0, 200, 100
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION
CAPTION "Units"
FONT 10, "MS Shell Dlg"
BEGIN
    PUSHBUTTON "A", 10, 8, 8, 40, 16
    PUSHBUTTON "B", 11, 16, 16, 40, 16
END
)";
    ProcessResult r = Run({"dialog", script, "7"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::smatch a, b;
    const std::string out = r.out;
    ASSERT_TRUE(std::regex_search(out, a, std::regex(R"(  10  Button  \(([0-9]+),([0-9]+)\)-\(([0-9]+),([0-9]+)\))")))
        << out;
    ASSERT_TRUE(std::regex_search(out, b, std::regex(R"(  11  Button  \(([0-9]+),([0-9]+)\)-\(([0-9]+),([0-9]+)\))")))
        << out;
    EXPECT_EQ(std::stoi(b[1]), 2 * std::stoi(a[1]));
    EXPECT_EQ(std::stoi(b[2]), 2 * std::stoi(a[2]));
    EXPECT_EQ(std::stoi(a[3]) - std::stoi(a[1]), std::stoi(b[3]) - std::stoi(b[1]));
    EXPECT_GT(std::stoi(a[3]) - std::stoi(a[1]), 40) << "a dialog unit is more than a pixel at 10 points";
    EXPECT_NE(out.find("font MS Shell Dlg 10 points"), std::string::npos) << out;
}

TEST_F(DrvhostTest, DialogFailuresNameTheScriptOrTheId)
{
    const std::string broken = io_ + "/broken.rc";
    std::ofstream(broken, std::ios::binary) << "#include \"rcdefs.h\"\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\n"
                                               "    PUSHBUTTON \"x\" 5, 1, 1, 1\nEND\n";
    const std::string sample = testsupport::SamplePrinterFolder() + "/res.rc";
    // Dialog resources (type 5) too short for a template's header.
    const std::string cut = io_ + "/cut.rc";
    std::ofstream(cut, std::ios::binary) << "1 5 BEGIN END\n2 5 BEGIN 0x0001 END\n3 5 BEGIN 1, 0xFFFF, 0, 0, 0 END\n";
    struct {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } const cases[] = {
        {"template of 0 bytes", {"dialog", cut, "1"}, 1, "the dialog template 1 is too short for a template (0 bytes)"},
        {"template of 2 bytes", {"dialog", cut, "2"}, 1, "the dialog template 2 is too short for a template (2 bytes)"},
        {"extended template cut at 10 bytes", {"dialog", cut, "3"}, 1,
         "the dialog template 3 is too short for a template (10 bytes)"},
        {"script that does not compile", {"dialog", broken, "1"}, 1, "\"" + broken + "\": \""},
        {"missing script", {"dialog", io_ + "/none.rc", "1"}, 1, "\"" + io_ + "/none.rc\": no such resource script"},
        {"no template of the id", {"dialog", sample, "999"}, 1, "no dialog template with the id 999"},
        {"id not a number", {"dialog", sample, "Basic"}, 2, "ID must be a whole number"},
        {"id out of range", {"dialog", sample, "70000"}, 2, "ID must be a whole number"},
        {"no id", {"dialog", sample}, 2, "usage: drvhost dialog"},
    };
    for (const auto& c : cases) {
        ProcessResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << "\n" << r.err;
    }
}

}  // namespace
