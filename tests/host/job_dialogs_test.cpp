// The job dialogs and the print-time checks through drvhost: the accounting
// and secure-print dialogs reached from the Basic tab, `print` answering
// the checks' message boxes in turn, listing each and naming the one that
// refused the job, and the user-details dialog a job opens when the account
// settings ask for them at print time.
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

// The job owner name is the printer's: the document sheet shows its box
// read-only, so OK without a name closes the dialog without asking for one.
TEST_F(JobDialogsTest, AccountingOkWithoutAJobOwnerNameOnTheDocumentSheetClosesWithoutAsking)
{
    const ProcessResult r = Sheet(
        "click BTN_T001_Accounting\n"
        "answer ok\n"
        "ok\n"
        "cancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("dialog \"Accounting\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("CMB_D001_AccountingSystem"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("closed \"Accounting\" IDOK"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("message \"Account Required\""), std::string::npos) << r.out;
}

// Emptying the user ID disables the passcode and its title, and the
// disabled passcode is not checked on OK.
TEST_F(JobDialogsTest, SecurePrintPasscodeFollowsTheUserId)
{
    const ProcessResult r = Sheet(
        "select CMB_T013_JobType Secure Print\n"
        "type EDT_D002_SecurePrintUserID bob\n"
        "type EDT_D002_SecurePrintPasscode 12\n"
        "type EDT_D002_SecurePrintUserID \n"
        "list\n"
        "ok\n"
        "cancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("  1146 Edit disabled"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  1160 Static disabled \"Passcode\"\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("message "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("closed \"Secure Print\" IDOK"), std::string::npos) << r.out;
}

TEST_F(JobDialogsTest, SecurePrintRefusesAShortPasscodeWithTheMinimum)
{
    const ProcessResult r = Sheet(
        "select CMB_T013_JobType Secure Print\n"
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

// With the administrator's account pop-up on, the job asks for the billing
// ID: OK stays dimmed until one is typed, a password shorter than
// "MinDigitPasscode" is refused with message 55 and the dialog stays; the
// job prints once the entries are complete, and fails when the dialog is
// cancelled.
TEST_F(JobDialogsTest, UserDetailsAtPrintTimeWantABillingIdAndALongEnoughPassword)
{
    ASSERT_EQ(Run({"set", kSamplePrinter, "AccountingSystem", "Standard"}).exitCode, 0);
    ASSERT_EQ(Run({"set", kSamplePrinter, "AccountPopup_Admin", "On"}).exitCode, 0);
    ASSERT_EQ(Run({"set", kSamplePrinter, "MinDigitPasscode", "4"}).exitCode, 0);
    const std::string script = io_ + "/details.txt";
    WriteHostFile(script,
                  "list\n"
                  "type EDT_D030_BillingID_Popup 1234\n"
                  "list\n"
                  "type EDT_D030_BillingIDPassword_Popup 12\n"
                  "answer ok\n"
                  "submit\n"
                  "type EDT_D030_BillingIDPassword_Popup 1234\n"
                  "ok\n");
    const ProcessResult printed = Run({"print", kSamplePrinter, "--script", script, Letter(), io_ + "/a.prn"});
    ASSERT_EQ(printed.exitCode, 0) << printed.out << printed.err;
    const std::string& out = printed.out;
    const std::size_t opened = out.find("dialog \"Enter User Details\"");
    const std::size_t typed = out.find("  1184 Edit enabled \"1234\" EDT_D030_BillingID_Popup\n");
    ASSERT_NE(opened, std::string::npos) << out;
    ASSERT_NE(typed, std::string::npos) << out;
    const std::string before = out.substr(opened, typed - opened);
    EXPECT_NE(before.find(" Button disabled \"OK\" BTN_D030_OK\n"), std::string::npos) << before;
    EXPECT_NE(before.find("  1185 Edit disabled \"\" EDT_D030_BillingIDPassword_Popup\n"), std::string::npos) << before;
    EXPECT_NE(out.find(" Button enabled \"OK\" BTN_D030_OK\n", typed), std::string::npos) << out;
    EXPECT_NE(out.find("message \"Passcode Too Short\": BillingIDPassword_Popup must be at least 4"), std::string::npos)
        << out;
    EXPECT_NE(out.find("stayed \"Enter User Details\"\nclosed \"Enter User Details\" IDOK\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Printed "), std::string::npos) << out;

    WriteHostFile(script, "cancel\n");
    const ProcessResult cancelled =
        Run({"print", kSamplePrinter, "--answer", "ok", "--script", script, Letter(), io_ + "/b.prn"});
    EXPECT_EQ(cancelled.exitCode, 1) << cancelled.out << cancelled.err;
    EXPECT_NE(cancelled.out.find("closed \"Enter User Details\" IDCANCEL"), std::string::npos) << cancelled.out;
    EXPECT_NE(cancelled.err.find("STARTDOC after message box 1 \"Cannot Print\""), std::string::npos) << cancelled.err;
}

}  // namespace
