// The job commands of the host program on the sample printer: a job added to
// the queue, its job-control header and its job-information record as the
// plug-ins make them, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_process.h"
#include "support/machine_fixture.h"

namespace fs = std::filesystem;

namespace {

using hosttest::ProcessResult;

constexpr const char* kPrinter = "Office-1";

std::string Attr(const std::string& keyValue)
{
    return "@PJL SET JOBATTR=\"@" + keyValue + "\"\r\n";
}

// The header of the sample's normal job 1 of user1 on PC1, document
// "Report.text", client id 1234, an offset every 5 pages.
std::string NormalHeader(bool hostLine)
{
    return std::string("\x1B%-12345X@PJL JOB MODE=PRINTER\r\n") + Attr("JCID=1234") +
           (hostLine ? Attr("HOST=PC1") : "") + Attr("CNAM=PC1") + Attr("NLPP=1") + Attr("ACNA=Report.text") +
           Attr("BANR=OFF") + Attr("TABS=OFF") + Attr("LUNA=user1") + "@PJL SET JOBOFFSET=PAGES\r\n" +
           Attr("OCSN=5") + Attr("TRMR=0") + Attr("SQFD=OFF") + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n";
}

const std::string kTrailer = "\x1B%-12345X@PJL EOJ\r\n";

std::uint32_t U32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

class JobCommandsTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        io_ = Root() + "/test-io";
        fs::create_directories(io_);
        Output({"setting", "user", "user1"});
        Output({"setting", "computer", "PC1"});
        Output({"install", testsupport::SamplePrinterFolder(), kPrinter});
        const std::string added = Output({"addjob", kPrinter, "Report.text"});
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
    std::vector<std::string> args = {"jobheader", kPrinter, "1"};
    args.insert(args.end(), kNormalJob.begin(), kNormalJob.end());
    const std::string header = Output(args);
    EXPECT_EQ(header, NormalHeader(true));
    EXPECT_EQ(header.size(), 425u);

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
    std::vector<std::string> args = {"jobheader", kPrinter, "1"};
    args.insert(args.end(), kNormalJob.begin(), kNormalJob.end());
    const std::string header = Output(args);
    EXPECT_EQ(header, NormalHeader(false));
    EXPECT_EQ(header.size(), 395u);
}

TEST_F(JobCommandsTest, SecureJobIsHeldWithItsScrambledPasscode)
{
    std::vector<std::string> args = {"jobheader", kPrinter, "1"};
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
    const std::string out = Output({"jobinfo", kPrinter, "1", "--out", io_ + "/r.bin"});
    const std::string bytes = ReadFile(io_ + "/r.bin");
    ASSERT_EQ(bytes.size(), 807u);
    EXPECT_EQ(bytes.substr(0, 16), std::string("\x49\x4a\x76\x4b\x01\0\0\0\x0f\0\0\0\x17\x03\0\0", 16));
    std::vector<std::uint32_t> fields;
    std::size_t at = 16;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t index = U32(bytes, at);
        const std::uint32_t length = U32(bytes, at + 8);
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

    const std::string hex = Output({"jobinfo", kPrinter, "1"});
    EXPECT_EQ(hex.rfind("49 4a 76 4b 01 00 00 00 0f 00 00 00 17 03 00 00\n", 0), 0u) << hex;
}

TEST_F(JobCommandsTest, BadArgumentsAndUnknownJobs)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{"jobheader", kPrinter}, 2},
        {{"jobheader", kPrinter, "x1"}, 2},
        {{"jobheader", kPrinter, "1", "--mode", "4"}, 2},
        {{"jobinfo", kPrinter, "1", "--trailer"}, 2},
        {{"addjob", kPrinter}, 2},
        {{"jobheader", kPrinter, "9"}, 1},
        {{"jobinfo", "No Such Printer", "1"}, 1},
        {{"jobheader", kPrinter, "1", "--set", "NoSuchFeature=1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 2 ? c.args[2] : ""));
        EXPECT_EQ(Run(c.args).exitCode, c.exitCode);
    }
}

TEST_F(JobCommandsTest, ModeZeroWritesNothing)
{
    EXPECT_EQ(Output({"jobheader", kPrinter, "1", "--mode", "0", "--trailer"}), "");
}

}  // namespace
