// print when the job data finds no way to the rendering plug-in: the
// rendering plug-in refuses 'FPDj' (on the application's context and on a
// separate job alike) and the user's temporary folder, where the hand-over
// file goes, is no folder. A job that is no normal print must not print as
// one: the UI plug-in fails STARTDOCPOST and print exits 1 naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sample_host_fixture.h"
#include "support/machine_root.h"

namespace fs = std::filesystem;

namespace {

using hosttest::ProcessResult;

class PrintJobDataRefusedTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult PrintWithTestPoints(const std::vector<std::string>& sets, const std::vector<std::string>& environment)
    {
        std::vector<std::string> args{"print", hosttest::kSamplePrinter};
        for (const std::string& set : sets) {
            args.push_back("--set");
            args.push_back(set);
        }
        args.push_back(std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps");
        args.push_back(io_ + "/job.prn");
        return hosttest::RunHost(args, Root(), io_, hosttest::HostOptions{KVPF_HOST_TESTPOINTS_BINARY, environment});
    }
    fs::path TemporaryFolder() { return Host(testsupport::UserProfilePath() + u"\\AppData\\Local\\Temp"); }
    // The user's temporary folder becomes a file: no hand-over file can be
    // made in it.
    void BlockHandOverFolder()
    {
        const fs::path folder = TemporaryFolder();
        fs::remove_all(folder);
        WriteHostFile(folder, "not a folder");
    }
};

TEST_F(PrintJobDataRefusedTest, AJobThatIsNoNormalPrintFailsAtStartDocPostWhenEveryRouteFailed)
{
    struct Case {
        const char* name;
        const char* jobType;
        bool blockHandOver;
        int exitCode;
        const char* said;  // in the output (exit 0) or the error (exit 1)
    };
    const Case cases[] = {
        // A secure job whose data did not arrive would fail: the file took it.
        {"the hand-over file takes over from 'FPDj'", "SecurePrint", false, 0, "STARTDOCPOST 1;"},
        {"normal print prints without its data", "NormalPrint", true, 0, "Job data: not sent"},
        {"no route left: STARTDOCPOST -1", "SecurePrint", true, 1,
         "the user-interface plug-in failed the document at STARTDOCPOST"},
    };
    // A secure job the print-time checks let through: a user ID and a
    // passcode long enough.
    ASSERT_EQ(Run({"set-value", hosttest::kSamplePrinter, "SecurePrintUserID", "bob", "--kind", "2"}).exitCode, 0);
    bool blocked = false;
    for (const Case& c : cases) {
        if (c.blockHandOver && !blocked) {
            BlockHandOverFolder();
            blocked = true;
        }
        ASSERT_FALSE(!c.blockHandOver && blocked) << "cases that block the folder come last";
        const ProcessResult r = PrintWithTestPoints(
            {std::string("JobType=") + c.jobType, "SecurePrintPasscode=12345678"}, {"KVPF_HOST_REFUSED_ESCAPES=FPDj"});
        ASSERT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find("private escape 'FPDj'"), std::string::npos) << c.name << ": 'FPDj' was tried\n" << r.out;
        if (c.exitCode == 0) {
            EXPECT_NE(r.out.find(c.said), std::string::npos) << c.name << "\n" << r.out;
            EXPECT_NE(r.out.find("STARTDOCPOST 1;"), std::string::npos) << c.name << "\n" << r.out;
        } else {
            EXPECT_NE(r.err.find(c.said), std::string::npos) << c.name << "\n" << r.err;
            EXPECT_NE(r.out.find("STARTDOCPOST -1;"), std::string::npos) << c.name << "\n" << r.out;
            EXPECT_EQ(r.out.find("Printed "), std::string::npos) << c.name << ": nothing printed\n" << r.out;
        }
    }
}

}  // namespace
