// The job dialogs and the print-time checks through drvhost: the accounting
// and secure-print dialogs reached from the Basic tab, and `print` answering
// the checks' message boxes in turn, listing each and naming the one that
// refused the job.
#include <gtest/gtest.h>

#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class JobDialogsTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult Sheet(const std::string& script)
    {
        const std::string path = io_ + "/script.txt";
        WriteHostFile(path, script);
        return Run({"sheet", kSamplePrinter, "document", "--script", path, "--devmode", io_ + "/job.dm"});
    }
    std::string Letter() const { return std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps"; }
};

TEST_F(JobDialogsTest, AccountingOkWithoutAJobOwnerNameAsksForOne)
{
    const ProcessResult r = Sheet(
        "click BTN_T001_Accounting\n"
        "answer ok\n"
        "ok\n"
        "cancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("dialog \"Accounting\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("CMB_D001_AccountingSystem"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("message \"Account Required\": Enter a job owner name before printing."), std::string::npos)
        << r.out;
}

// Emptying the user ID disables the passcode and its title, and the
// disabled passcode is not checked on OK.
TEST_F(JobDialogsTest, SecurePrintPasscodeFollowsTheUserId)
{
    const ProcessResult r = Sheet(
        "select CMB_T001_JobType Secure Print\n"
        "type EDT_D002_SecurePrintUserID bob\n"
        "type EDT_D002_SecurePrintPasscode 12\n"
        "type EDT_D002_SecurePrintUserID \n"
        "list\n"
        "ok\n"
        "cancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("  1160 Static disabled \"Passcode\"\n  1146 Edit disabled"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("message "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("closed \"Secure Print\" IDOK"), std::string::npos) << r.out;
}

TEST_F(JobDialogsTest, SecurePrintRefusesAShortPasscodeWithTheMinimum)
{
    const ProcessResult r = Sheet(
        "select CMB_T001_JobType Secure Print\n"
        "type EDT_D002_SecurePrintUserID bob\n"
        "type EDT_D002_SecurePrintPasscode 123\n"
        "answer ok\n"
        "ok\n"
        "cancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("message \"Passcode Too Short\": Passcode must be at least 4"), std::string::npos) << r.out;
}

TEST_F(JobDialogsTest, PrintListsTheChecksBoxesAndNamesTheOneThatRefused)
{
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "SecurePrintUserID", "bob", "--kind", "2"}).exitCode, 0);
    const ProcessResult refused = Run({"print", kSamplePrinter, "--set", "JobType=SecurePrint", "--set",
                                       "SecurePrintPasscode=123", "--answer", "cancel", Letter(), io_ + "/a.prn"});
    EXPECT_EQ(refused.exitCode, 1) << refused.out << refused.err;
    EXPECT_NE(refused.out.find("box 1: style 65, caption \"Confirm Print\""), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("answer 2 (cancel)"), std::string::npos) << refused.out;
    EXPECT_NE(refused.err.find("STARTDOC after message box 1 \"Confirm Print\""), std::string::npos) << refused.err;

    const ProcessResult printed = Run({"print", kSamplePrinter, "--set", "JobType=SecurePrint", "--set",
                                       "SecurePrintPasscode=123", "--answer", "ok", Letter(), io_ + "/b.prn"});
    EXPECT_EQ(printed.exitCode, 0) << printed.out << printed.err;
    EXPECT_NE(printed.out.find("answer 1 (ok)"), std::string::npos) << printed.out;

    const ProcessResult bad = Run({"print", kSamplePrinter, "--answer", "maybe", Letter(), io_ + "/c.prn"});
    EXPECT_EQ(bad.exitCode, 2) << bad.err;
}

}  // namespace
