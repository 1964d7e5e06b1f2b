// drvhost sheet on the sample printer's watermark tab: the register button
// opens the form file dialog (its OK text from the description), sends the
// file's body as a raw job between a job-control header and trailer, and
// after the completion message's OK names the form in "FormOverlayName".
// A file that is no form, a short write or a spooler call that fails leaves
// no job and no name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/build_paths.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kLanguageLine[] = "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n";
constexpr char kJobTrailer[] = "\x1b%-12345X@PJL EOJ\r\n";

class SheetRegisterFormTest : public hosttest::SamplePrinterHostTest {
protected:
    // Writes the form as C:\forms\NAME and clicks the register button with
    // the answers (message boxes) before it; run by the test-point program
    // when the environment arms faults.
    ProcessResult Register(const std::string& name, const std::string& bytes, const std::string& answer,
                           const std::vector<std::string>& environment = {})
    {
        std::filesystem::create_directories(Root() + "/drive_c/forms");
        WriteHostFile(Root() + "/drive_c/forms/" + name, bytes);
        WriteHostFile(io_ + "/register.txt", "page Watermark\nclick BTN_T014_RegisterForm\nanswer " + answer +
                                                 "\nfile C:\\forms\\" + name + "\nok\n");
        const std::vector<std::string> args{"sheet", kSamplePrinter, "document", "--devmode", io_ + "/job.dm",
                                            "--script", io_ + "/register.txt"};
        if (environment.empty()) return Run(args);
        return hosttest::RunHost(args, Root(), io_, hosttest::HostOptions{KVPF_HOST_TESTPOINTS_BINARY, environment});
    }
    // The spool files of the queue's jobs, in job order.
    std::vector<std::string> SpooledJobs() const
    {
        std::vector<std::string> jobs;
        const std::filesystem::path spool = Root() + "/spool";
        if (!std::filesystem::exists(spool)) return jobs;
        for (int id = 1; id < 100; ++id) {
            const std::filesystem::path file = spool / (std::to_string(id) + ".spl");
            if (std::filesystem::exists(file)) jobs.push_back(ReadHostFile(file.string()));
        }
        return jobs;
    }
    std::string FormOverlayName()
    {
        const std::string values = Output({"values", kSamplePrinter, "--devmode", io_ + "/job.dm"});
        const std::size_t line = values.find("FormOverlayName:");
        if (line == std::string::npos) return "<missing>";
        const std::size_t value = values.find("value \"", line);
        return values.substr(value + 7, values.find('"', value + 7) - value - 7);
    }
    static std::string SampleForm()
    {
        return ReadHostFile(std::string(testsupport::SourceTreePath()) + "/samples/printer/jobs/form.prn");
    }
};

TEST_F(SheetRegisterFormTest, TheSampleFormGoesBetweenHeaderAndTrailerAndIsNamedAfterOk)
{
    const std::string form = SampleForm();
    const ProcessResult r = Register("form.prn", form, "ok");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("open dialog \"Select Form File\" OK \"&Register\"\n"));
    EXPECT_THAT(r.out, HasSubstr("message \"Register Form\": The form \"form.prn\" was sent to the printer."));

    const std::vector<std::string> jobs = SpooledJobs();
    ASSERT_EQ(jobs.size(), 1u);
    const std::string& job = jobs[0];
    // The body: from the line after the language line to the last exit.
    const std::size_t bodyStart = form.find(kLanguageLine) + std::string(kLanguageLine).size();
    const std::string body = form.substr(bodyStart, form.rfind("\x1b%-12345X") - bodyStart);
    const std::size_t at = job.find(body);
    ASSERT_NE(at, std::string::npos) << job;
    const std::string header = job.substr(0, at);
    EXPECT_EQ(header.rfind("\x1b%-12345X@PJL JOB", 0), 0u) << header;
    EXPECT_EQ(header.substr(header.size() - std::string(kLanguageLine).size()), kLanguageLine) << header;
    EXPECT_EQ(job.substr(at + body.size()), kJobTrailer);
    EXPECT_EQ(FormOverlayName(), "form");
}

TEST_F(SheetRegisterFormTest, AFileThatEndsItsOwnJobIsSentToItsEndWithoutATrailer)
{
    const std::string body = "%!PS\r\nshowpage\r\n";
    const std::string end = "\x1b%-12345X@PJL EOJ\n@PJL COMMENT KVJOBINFO END\n";
    const ProcessResult r = Register("letter.head.prn", std::string("@PJL JOB\n") + kLanguageLine + body + end, "ok");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const std::vector<std::string> jobs = SpooledJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].substr(jobs[0].size() - body.size() - end.size()), body + end);
    // Only the last extension goes.
    EXPECT_EQ(FormOverlayName(), "letter.head");
}

TEST_F(SheetRegisterFormTest, TheBodyGoesInChunksOfAtMost512Bytes)
{
    // Every write above 512 bytes would be cut: the 1024-byte body passes
    // only in two chunks.
    const std::string body(1024, 'b');
    const ProcessResult r = Register("chunks", kLanguageLine + body + "\x1b%-12345X", "ok",
                                     {"KVPF_HOST_SHORT_WRITES=WritePrinter=512"});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const std::vector<std::string> jobs = SpooledJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_THAT(jobs[0], HasSubstr(kLanguageLine + body + kJobTrailer));
    EXPECT_EQ(FormOverlayName(), "chunks");
}

TEST_F(SheetRegisterFormTest, RefusedOrFailedRegistrationsLeaveNoJobAndNoName)
{
    const std::string form = SampleForm();
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> environment;
        const char* message;  // the message shown, or null for none
    };
    const Case cases[] = {
        {"no language line", "@PJL JOB\n%!PS\n\x1b%-12345X", {}, "is not a form file of this printer"},
        {"empty body", std::string(kLanguageLine) + "\x1b%-12345X", {}, "is not a form file of this printer"},
        {"short write", form, {"KVPF_HOST_SHORT_WRITES=WritePrinter=100"}, nullptr},
        {"page not ended", form, {"KVPF_HOST_FAULTS=EndPagePrinter=31"}, nullptr},
        {"document not ended", form, {"KVPF_HOST_FAULTS=EndDocPrinter=31"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = Register("refused.prn", c.bytes, "ok", c.environment);
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_THAT(r.out, Not(HasSubstr("was sent to the printer")));
        if (c.message != nullptr) {
            EXPECT_THAT(r.out, HasSubstr(c.message));
        }
        EXPECT_TRUE(SpooledJobs().empty());
        EXPECT_EQ(FormOverlayName(), "");
    }
}

TEST_F(SheetRegisterFormTest, CancelOnTheCompletionMessageKeepsTheNameAlthoughTheFormWasSent)
{
    const ProcessResult r = Register("form.prn", SampleForm(), "cancel");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("was sent to the printer"));
    EXPECT_EQ(SpooledJobs().size(), 1u);
    EXPECT_EQ(FormOverlayName(), "");
}

}  // namespace
