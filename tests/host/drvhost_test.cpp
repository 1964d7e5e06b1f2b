// The host program run as users run it: a child process on the test's own
// machine root, judged by its exit code and output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_process.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace fs = std::filesystem;

namespace {

using hosttest::ProcessResult;

constexpr const char* kPrinter = "Sample Printer";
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

    // Installs the sample printer (or the given folder) and checks it worked.
    void Install(const std::string& folder = testsupport::SamplePrinterFolder())
    {
        ProcessResult r = Run({"install", folder, kPrinter});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    // A copy of the sample printer's folder that a test may break.
    std::string CopyOfSample()
    {
        std::string copy = Root() + "/media/printer";
        fs::create_directories(copy);
        fs::copy(testsupport::SamplePrinterFolder(), copy, fs::copy_options::recursive);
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
    ProcessResult installed = Run({"install", testsupport::SamplePrinterFolder(), kPrinter});
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    EXPECT_NE(installed.out.find("Installed printer \"Sample Printer\""), std::string::npos) << installed.out;
    EXPECT_TRUE(fs::exists(InstalledFile("kv5500.dxd")));
    EXPECT_TRUE(fs::exists(InstalledFile("kv5500_constraints.dxi")));

    ProcessResult listed = Run({"list"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find(kPrinter), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(kDriver), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("LPT1:"), std::string::npos) << listed.out;

    ProcessResult removed = Run({"remove", kPrinter});
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    ProcessResult after = Run({"list"});
    EXPECT_EQ(after.exitCode, 0);
    EXPECT_EQ(after.out.find(kPrinter), std::string::npos) << after.out;

    // The driver stays installed; the printer can be added again.
    EXPECT_EQ(Run({"install", testsupport::SamplePrinterFolder(), kPrinter}).exitCode, 0);
}

TEST_F(DrvhostTest, InstallRefusesASecondPrinterOfTheSameName)
{
    Install();
    ProcessResult again = Run({"install", testsupport::SamplePrinterFolder(), kPrinter});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("already installed"), std::string::npos) << again.err;
}

TEST_F(DrvhostTest, TwoPrintersShareOneDriver)
{
    Install();
    ASSERT_EQ(Run({"install", testsupport::SamplePrinterFolder(), "Second Printer"}).exitCode, 0);
    ProcessResult listed = Run({"list"});
    EXPECT_NE(listed.out.find("Second Printer"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(kPrinter), std::string::npos) << listed.out;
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
                      BadCall{"ListWithArgument", {"list", "extra"}, "usage: drvhost list"},
                      BadCall{"RemoveWithoutPrinter", {"remove"}, "usage: drvhost remove"},
                      BadCall{"DescribeWithoutPrinter", {"describe"}, "usage: drvhost describe"},
                      BadCall{"DescribeWithTwoPrinters", {"describe", "a", "b"}, "usage: drvhost describe"},
                      BadCall{"SettingWithoutName", {"setting"}, "usage: drvhost setting"},
                      BadCall{"UnknownSetting", {"setting", "colour", "blue"}, "unknown machine setting \"colour\""},
                      BadCall{"NumberSettingWithText", {"setting", "acp", "lots"}, "must be a decimal number"},
                      BadCall{"ValueWithLineEnd", {"setting", "user", "a\nacp=932"}, "holds a line end"}),
    testsupport::CaseName());

TEST_F(DrvhostTest, CommandsOnAMissingPrinterFailWithItsName)
{
    for (const char* command : {"remove", "describe"}) {
        ProcessResult r = Run({command, "No Such Printer"});
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_NE(r.err.find("no printer named \"No Such Printer\""), std::string::npos) << r.err;
    }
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

    ProcessResult r = Run({"install", folder, kPrinter});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find(GetParam().expectedText), std::string::npos) << r.err;
    EXPECT_EQ(Run({"list"}).out.find(kPrinter), std::string::npos);
    EXPECT_FALSE(fs::exists(InstalledFile("kv5500.dxd")));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DrvhostUnreadableFolderTest,
    ::testing::Values(
        BrokenFolder{"NoFolder", [](const std::string& f) { fs::remove_all(f); }, "cannot read the driver folder"},
        BrokenFolder{"NoManifest", [](const std::string& f) { fs::remove(f + "/driver.ini"); },
                     "cannot read the install manifest"},
        BrokenFolder{"MissingListedFile", [](const std::string& f) { fs::remove(f + "/kv5500.dxds"); },
                     "cannot read"},
        BrokenFolder{"EntryWithAPath",
                     [](const std::string& f) { Append(f + "/driver.ini", "[Driver]\nDependent=../../etc/passwd\n"); },
                     "is not a file name inside the driver folder"},
        BrokenFolder{"ManifestWithoutName",
                     [](const std::string& f) {
                         std::ofstream(f + "/driver.ini", std::ios::trunc) << "[Driver]\nDataFile=kv5500.ppd\n";
                     },
                     "has no Name"}),
    testsupport::CaseName());

TEST_F(DrvhostTest, DescribeLoadsFromTheTextFilesFirstAndFromTheCacheNext)
{
    Install();
    ProcessResult first = Run({"describe", kPrinter});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("parsed from the text files"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find(".dxdc"), std::string::npos) << first.out;
    // Features of every description file: main file, includes, layout file and supplement.
    for (const char* text : {"\nPaperSize  \"Paper Size\"\n", "  * A4  ", "\nJobType  ", "    SecurePrint  ",
                             "\nFinisher  ", "  * CFinisher  ", "    Tab  ", "\nSecurePrintPasscode  "})
        EXPECT_NE(first.out.find(text), std::string::npos) << text;

    ProcessResult second = Run({"describe", kPrinter});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("loaded from the cache file"), std::string::npos) << second.out;
    // Everything after the line on where it came from is the same.
    auto body = [](const std::string& s) { return s.substr(s.find("\nModel: ")); };
    EXPECT_EQ(body(first.out), body(second.out));
}

TEST_F(DrvhostTest, DescribeParsesAgainWhenTheCacheFileIsDamaged)
{
    Install();
    ASSERT_EQ(Run({"describe", kPrinter}).exitCode, 0);
    const std::string cache = InstalledFile("KVPF Sample C5500 PS.dxdc");
    ASSERT_TRUE(fs::exists(cache));
    const auto size = fs::file_size(cache);
    {
        std::ofstream out(cache, std::ios::binary | std::ios::in);
        out.seekp(static_cast<std::streamoff>(size / 2));
        out << std::string(64, '\xff');
    }
    fs::resize_file(cache, size - 7);

    ProcessResult damaged = Run({"describe", kPrinter});
    ASSERT_EQ(damaged.exitCode, 0) << damaged.err;
    EXPECT_NE(damaged.out.find("parsed from the text files"), std::string::npos) << damaged.out;
    ProcessResult next = Run({"describe", kPrinter});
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
    const std::string folder = CopyOfSample();
    const BrokenDescription& b = GetParam();
    if (b.appended == nullptr)
        fs::remove(folder + "/" + b.file);
    else
        Append(folder + "/" + b.file, b.appended);
    if (b.appended == nullptr) {
        // The include is gone from the media too: drop it from the manifest.
        std::ifstream in(folder + "/driver.ini");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string line = std::string("Dependent=") + b.file + "\n";
        text.erase(text.find(line), line.size());
        std::ofstream(folder + "/driver.ini", std::ios::trunc) << text;
    }
    Install(folder);

    ProcessResult r = Run({"describe", kPrinter});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find(b.expectedText), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot be loaded"), std::string::npos) << r.err;
    // Still broken on the next run: no cache file was made from half a description.
    EXPECT_EQ(Run({"describe", kPrinter}).exitCode, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, DrvhostBrokenDescriptionTest,
    ::testing::Values(
        BrokenDescription{"MissingInclude", "kv5500_job.dxi", nullptr, "kv5500_job.dxi is not found"},
        BrokenDescription{"UnclosedBlock", "kv5500.dxdt", "*Tab: TAB_T099_Broken\r\n{\r\n", "lack of close brace"},
        BrokenDescription{"ExtraCloseBrace", "kv5500.dxds", "}\r\n", "too many close braces"},
        BrokenDescription{"UnclosedBlockInInclude", "kv5500_paper.dxi", "*Feature: Broken\r\n{\r\n",
                          "lack of close brace"}),
    testsupport::CaseName());

TEST_F(DrvhostTest, SettingChangesTheMachineForLaterRuns)
{
    ProcessResult set = Run({"setting", "acp", "932"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    ProcessResult shown = Run({"setting", "acp"});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.out, "acp=932\n");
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
    std::ofstream(media + "/res.rc", std::ios::binary | std::ios::trunc) << rc;
    Install(media);

    for (const char* origin : {"parsed from the text files", "loaded from the cache file"}) {
        ProcessResult r = Run({"describe", kPrinter});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(origin), std::string::npos) << r.out;
        for (const char* text : {"\nPaperSize  \"Paper Size From The Library\"\n",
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
