// The job commands of the host program on the sample printer: a job added to
// the queue, its job-control header and its job-information record as the
// plug-ins make them, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_process.h"
#include "support/machine_fixture.h"
#include "win/littleendian.h"

namespace fs = std::filesystem;

namespace {

using hosttest::ProcessResult;

constexpr const char* kOfficePrinter = "Office-1";

std::string Attr(const std::string& keyValue)
{
    return "@PJL SET JOBATTR=\"@" + keyValue + "\"\r\n";
}

// The header of the sample's normal job 1 of user1 on PC1, document
// "Report.text", client id 1234, an offset every 5 pages. Installation puts
// the accounting at its computed default ("Standard" without the account
// prompt), so the job owner is the login user, with an empty password and
// account id.
std::string NormalHeader(bool hostLine)
{
    return std::string("\x1B%-12345X@PJL JOB MODE=PRINTER\r\n") + Attr("JCID=1234") +
           (hostLine ? Attr("HOST=PC1") : "") + Attr("CNAM=PC1") + Attr("NLPP=1") + Attr("JOAU=user1") +
           Attr("JOEP=") + Attr("DAID=") + Attr("ACNA=Report.text") +
           Attr("BANR=OFF") + Attr("TABS=OFF") + Attr("LUNA=user1") + "@PJL SET JOBOFFSET=PAGES\r\n" +
           Attr("OCSN=5") + Attr("MDOC=Off") + Attr("TRMR=0") + Attr("SQFD=OFF") + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n";
}

const std::string kTrailer = "\x1B%-12345X@PJL EOJ\r\n";

class JobCommandsTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        io_ = Root() + "/test-io";
        fs::create_directories(io_);
        Output({"setting", "user", "user1"});
        Output({"setting", "computer", "PC1"});
        Output({"install", testsupport::SamplePrinterFolder(), kOfficePrinter});
        const std::string added = Output({"addjob", kOfficePrinter, "Report.text"});
        EXPECT_NE(added.find("Added job 1 "), std::string::npos) << added;
    }

    ProcessResult Run(const std::vector<std::string>& args) { return hosttest::RunHost(args, Root(), io_); }

    std::string Output(const std::vector<std::string>& args)
    {
        ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
        return r.out;
    }

    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    const std::vector<std::string> kNormalJob = {"--set", "JobID=1234", "--set", "OffsetStacking=OffsetPerPage",
                                                 "--set", "PageOffset=5"};
    std::string io_;
};

TEST_F(JobCommandsTest, NormalJobHeaderAndTrailerAreTheFixtureBytes)
{
    std::vector<std::string> args = {"jobheader", kOfficePrinter, "1"};
    args.insert(args.end(), kNormalJob.begin(), kNormalJob.end());
    const std::string header = Output(args);
    EXPECT_EQ(header, NormalHeader(true));
    EXPECT_EQ(header.size(), 541u);

    args.push_back("--trailer");
    args.insert(args.end(), {"--out", io_ + "/h.prn"});
    Output(args);
    EXPECT_EQ(ReadFile(io_ + "/h.prn"), NormalHeader(true) + kTrailer);
    EXPECT_EQ(kTrailer.size(), 19u);
}

TEST_F(JobCommandsTest, WithoutTheHelperLibraryTheHostLineIsLeftOut)
{
    const std::string helper = Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kvjobowner.so");
    ASSERT_TRUE(fs::exists(helper)) << "install puts the helper's shared library beside its name";
    fs::remove(helper);
    std::vector<std::string> args = {"jobheader", kOfficePrinter, "1"};
    args.insert(args.end(), kNormalJob.begin(), kNormalJob.end());
    const std::string header = Output(args);
    EXPECT_EQ(header, NormalHeader(false));
    EXPECT_EQ(header.size(), 511u);
}

TEST_F(JobCommandsTest, SecureJobIsHeldWithItsScrambledPasscode)
{
    std::vector<std::string> args = {"jobheader", kOfficePrinter, "1"};
    args.insert(args.end(), kNormalJob.begin(), kNormalJob.end());
    args.insert(args.end(), {"--set", "JobType=SecurePrint", "--set", "SecurePrintUserID=user1", "--set",
                             "SecurePrintPasscode=1234"});
    const std::string header = Output(args);
    const std::regex held(
        "@PJL SET JOBATTR=\"@ACNA=Report.text\"\r\n"
        "@PJL SET HOLD=STORE\r\n@PJL SET HOLDTYPE=PRIVATE\r\n@PJL SET HOLDENCRYPTKEY=\"[A-Za-z0-9+/]{6}==\"\r\n"
        "@PJL SET USERNAME=\"user1\"\r\n@PJL SET JOBNAME=\"Report.text\"\r\n@PJL SET JOBATTR=\"@BANR=OFF\"\r\n");
    EXPECT_TRUE(std::regex_search(header, held)) << header;
    EXPECT_EQ(header.find("=\"1234\""), std::string::npos) << "the passcode never goes out as typed";
}

TEST_F(JobCommandsTest, JobInformationRecordHoldsTheCollectedFields)
{
    const std::string out = Output({"jobinfo", kOfficePrinter, "1", "--out", io_ + "/r.bin"});
    const std::string bytes = ReadFile(io_ + "/r.bin");
    ASSERT_EQ(bytes.size(), 807u);
    EXPECT_EQ(bytes.substr(0, 16), std::string("\x49\x4a\x76\x4b\x01\0\0\0\x0f\0\0\0\x17\x03\0\0", 16));
    std::vector<std::uint32_t> fields;
    std::size_t at = 16;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t index = win::LoadLe32(bytes, at);
        const std::uint32_t length = win::LoadLe32(bytes, at + 8);
        const std::string data = bytes.substr(at + 12, length);
        fields.push_back(index);
        if (index == 14) {
            EXPECT_EQ(data, std::string("user1", 6));
        } else if (index == 15) {
            EXPECT_EQ(data, std::string("@HOST=PC1", 10));
        } else if (index == 16) {
            EXPECT_EQ(data, std::string(536, '\0'));
        }
        at += 12 + length;
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(fields, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 7, 8, 12, 13, 14, 15, 16, 17, 18, 19}));
    const std::regex name("Hand-over file: [0-9A-F]{166}\\.fif\n");
    EXPECT_TRUE(std::regex_search(out, name)) << out;

    const std::string hex = Output({"jobinfo", kOfficePrinter, "1"});
    EXPECT_EQ(hex.rfind("49 4a 76 4b 01 00 00 00 0f 00 00 00 17 03 00 00\n", 0), 0u) << hex;
}

TEST_F(JobCommandsTest, BadArgumentsAndUnknownJobs)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{"jobheader", kOfficePrinter}, 2},
        {{"jobheader", kOfficePrinter, "x1"}, 2},
        {{"jobheader", kOfficePrinter, "1", "--mode", "4"}, 2},
        {{"jobinfo", kOfficePrinter, "1", "--trailer"}, 2},
        {{"addjob", kOfficePrinter}, 2},
        {{"jobheader", kOfficePrinter, "9"}, 1},
        {{"jobinfo", "No Such Printer", "1"}, 1},
        {{"jobheader", kOfficePrinter, "1", "--set", "NoSuchFeature=1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 2 ? c.args[2] : ""));
        EXPECT_EQ(Run(c.args).exitCode, c.exitCode);
    }
}

TEST_F(JobCommandsTest, ModeZeroWritesNothing)
{
    EXPECT_EQ(Output({"jobheader", kOfficePrinter, "1", "--mode", "0", "--trailer"}), "");
}

// The PCL XL job of the sample printer: two-sided on the long edge, plain
// paper, client id 1234, colour left to the device (the profile's default
// is black and white), everything else at the sample's defaults.
const std::vector<std::string> kPclJob = {"--set", "PDLKind=PCL",     "--set", "Duplex=DuplexLongEdge",
                                          "--set", "PaperType=Plain", "--set", "JobID=1234",
                                          "--set", "OutputColor=Auto"};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    return lines;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

class PclJobHeaderTest : public JobCommandsTest {
protected:
    void SetUp() override
    {
        JobCommandsTest::SetUp();
        Output({"setting", "clock", "2024-03-05 14:07:09"});
        expected_ = ReadFile(std::string(KVPF_SOURCE_DIR) + "/tests/host/fixtures/pcl_job_header.prn");
        ASSERT_EQ(expected_.size(), 1894u);
    }

    std::string Header(std::vector<std::string> extra)
    {
        std::vector<std::string> args = {"jobheader", kOfficePrinter, "1"};
        args.insert(args.end(), kPclJob.begin(), kPclJob.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return Output(args);
    }

    std::string expected_;
};

TEST_F(PclJobHeaderTest, PclHeaderIsTheFixtureBytes)
{
    const std::string header = Header({});
    EXPECT_EQ(header, expected_);
    EXPECT_EQ(Lines(header).size(), 69u);
}

TEST_F(PclJobHeaderTest, PlwHeaderHasNoCommentsAndItsOwnTwoAttributes)
{
    // The PCL XL fixture without its comment lines, with the gray and eco
    // mode lines after the raster mode, in its own language.
    std::vector<std::string> lines = Lines(expected_);
    lines.erase(lines.begin(), lines.begin() + 3);
    lines.front() = "\x1B%-12345X@PJL JOB MODE=PRINTER\n";
    const auto raster = std::find(lines.begin(), lines.end(), "@PJL SET JOBATTR=\"@DRDM=RASTER\"\n");
    ASSERT_NE(raster, lines.end());
    lines.insert(raster + 1, {"@PJL SET JOBATTR=\"@PBLK=OFF\"\n", "@PJL SET JOBATTR=\"@EMOD=OFF\"\n"});
    lines.back() = "@PJL ENTER LANGUAGE=PLW\n";

    const std::string header = Header({"--set", "PDLKind=PLW", "--set", "GraphicsMode=General"});
    EXPECT_EQ(header, Join(lines));
    EXPECT_EQ(Lines(header).size(), 68u);
    EXPECT_EQ(header.size(), 1863u);
}

TEST_F(PclJobHeaderTest, OutputModeOneWritesBareAttributesAndKeepsTheComments)
{
    // Job attributes bare, PJL settings and the paper-colour block left out.
    std::vector<std::string> lines;
    for (const std::string& line : Lines(expected_)) {
        const std::string attr = "@PJL SET JOBATTR=\"";
        if (line.rfind(attr, 0) == 0)
            lines.push_back(line.substr(attr.size(), line.size() - attr.size() - 2) + "\n");
        else if (line.find("@PJL COMMENT DATE=") != std::string::npos || line.rfind("@PJL COMMENT TIME=", 0) == 0 ||
                 line.rfind("@PJL COMMENT DNAME=", 0) == 0)
            lines.push_back(line);
    }
    lines.insert(lines.begin() + 3, "@JOMO=PRINTER\n");
    lines.push_back("@PL>PCLXL\n");

    EXPECT_EQ(Header({"--mode", "1"}), Join(lines));
}

TEST_F(PclJobHeaderTest, RealClockDatesTheCommentsAndLinesEndWithLineFeedsAlone)
{
    Output({"setting", "clock", ""});
    auto today = [] {
        const std::time_t now = std::time(nullptr);
        char text[32];
        std::strftime(text, sizeof(text), "@PJL COMMENT DATE=%m/%d/%Y\n", std::localtime(&now));
        return std::string(text);
    };
    const std::string before = today();
    const std::string header = Output({"jobheader", kOfficePrinter, "1", "--set", "PDLKind=PCL"});
    const std::string after = today();
    const std::vector<std::string> lines = Lines(header);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[0] == "\x1B%-12345X" + before || lines[0] == "\x1B%-12345X" + after) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("@PJL COMMENT TIME=[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\n")))
        << lines[1];
    EXPECT_EQ(header.find('\r'), std::string::npos);
    EXPECT_EQ(lines.back(), "@PJL ENTER LANGUAGE=PCLXL\n");
}

// A computer or user name another program stored that is no such name is no
// name the machine goes by: the job's header names its host UnknownHost, or
// no owner of the login (its owner is UnknownUser), and the command says
// so, with why; `setting` says it too. A name set again is the job's.
TEST(StoredNameTest, ANameThatIsNoneIsNotTheJobsAndIsSaid)
{
    const struct {
        const char* setting;
        const char* settings;  // an older machine's, taken over as they are
        std::string said;
        std::string inHeader;  // "" where the header has no line of it
        const char* attribute;
        const char* setAgain;
        std::string inHeaderAgain;
    } cases[] = {
        {"computer", "computer=my_pc\nuser=user1\n",
         "the machine's stored \"my_pc\" is no computer name (1 to 15 letters A to Z, digits and hyphens, not digits "
         "alone): the system gives no computer name (GetComputerNameW fails), and a job's header names its host "
         "UnknownHost",
         Attr("CNAM=UnknownHost"), "@CNAM=", "PC1", Attr("CNAM=PC1")},
        {"user", "computer=PC1\nuser=COM1\n",
         "the machine's stored \"COM1\" is no user name: COM1 is the name of a device, which no folder can bear: the "
         "system gives no user name (GetUserNameW fails), and a job's owner is UnknownUser, whom its header does "
         "not name (no @JOAU of the login)",
         "", "@JOAU=", "user1", Attr("JOAU=user1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        testsupport::MachineRoot root;
        const std::string machine = root.Path() + "/old";
        const std::string io = root.Path() + "/io";
        testsupport::WriteHostFile(machine + "/machine.ini", c.settings);
        fs::create_directories(io);
        auto run = [&](const std::vector<std::string>& args) { return hosttest::RunHost(args, machine, io); };
        ASSERT_EQ(run({"install", testsupport::SamplePrinterFolder(), kOfficePrinter}).exitCode, 0);
        ASSERT_EQ(run({"addjob", kOfficePrinter, "Report.text"}).exitCode, 0);
        const ProcessResult header = run({"jobheader", kOfficePrinter, "1"});
        ASSERT_EQ(header.exitCode, 0) << header.err;
        if (c.inHeader.empty())
            EXPECT_EQ(header.out.find(c.attribute), std::string::npos) << header.out;
        else
            EXPECT_NE(header.out.find(c.inHeader), std::string::npos) << header.out;
        EXPECT_EQ(header.err, "drvhost jobheader: " + c.said + "\n");
        const ProcessResult setting = run({"setting", c.setting});
        EXPECT_EQ(setting.out, std::string(c.setting) + "=\n");
        EXPECT_EQ(setting.err, "drvhost setting: " + c.said + "\n");
        ASSERT_EQ(run({"setting", c.setting, c.setAgain}).exitCode, 0);
        const ProcessResult named = run({"jobheader", kOfficePrinter, "1"});
        EXPECT_NE(named.out.find(c.inHeaderAgain), std::string::npos) << named.out;
        EXPECT_EQ(named.err, "");
    }
}

}  // namespace
