// The job dialogs and the print-time checks through drvhost: the accounting
// and secure-print dialogs reached from the Basic tab, `print` answering
// the checks' message boxes in turn, listing each and naming the one that
// refused the job, and the user-details dialog a job opens when the account
// settings ask for them at print time; each job type chosen on the
// printing preferences and printed, or refused with its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class JobDialogsTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult Sheet(const std::string& script)
    {
        return SamplePrinterHostTest::Sheet(script, {.devmode = io_ + "/job.dm"});
    }
    std::string Letter() const { return std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps"; }
    // The preferences sheet over the user's default settings, as a person
    // opens it (no --devmode).
    ProcessResult PreferencesSheet(const std::string& script) { return SamplePrinterHostTest::Sheet(script); }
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

// Each job type as a person sets it: chosen on the Basic tab of the printing
// preferences with its settings, OK, then printed from the settings kept.
// The job's header carries what the job type's dialog set: the hold and its
// passcode, the proof, the mailbox, the release time of a delayed job (on 31
// December at 09:00 a release at 08:48 is the next morning, and the document
// monitor is told to wait 23 hours 48 minutes), the fax resolution. A job
// type the printer cannot take is refused on the sheet and by `set`, naming
// the missing units, and the kept job type stays.
TEST_F(JobDialogsTest, EachJobTypeChosenOnThePreferencesReachesItsJobOrIsRefusedWithItsReason)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> setup;
        const char* script;
        const char* sheetShows;  // in the sheet's output ("" none)
        const char* kept;         // the job type `options` shows afterwards
        std::vector<std::string> jobHas;
        std::vector<std::string> jobLacks;
        const char* monitorHas;  // in the document monitor's record ("" none)
    };
    const Case cases[] = {
        {"normal", {}, "select CMB_T013_JobType Normal Print\nok\n", "", "NormalPrint", {"@PJL JOB MODE=PRINTER"},
         {"@PJL SET HOLD", "@PRTM=", "@PJL SET USERNAME"},
         ""},
        {"secure",
         {},
         "select CMB_T013_JobType Secure Print\ntype EDT_D002_SecurePrintUserID bob\n"
         "type EDT_D002_SecurePrintPasscode 1234\nok\nok\n",
         "closed \"Secure Print\" IDOK",
         "SecurePrint",
         {"@PJL SET HOLD=STORE\r\n@PJL SET HOLDTYPE=PRIVATE\r\n@PJL SET HOLDENCRYPTKEY=\"",
          "@PJL SET USERNAME=\"bob\""},
         {"HOLDENCRYPTKEY=\"1234\""},
         ""},
        {"sample",
         {},
         "spin 1053 1\nselect CMB_T013_JobType Sample Print\ntype EDT_D003_SecurePrintUserID kim\nok\nok\n",
         "closed \"Sample Print\" IDOK",
         "SamplePrint",
         {"@PJL SET HOLD=PROOF\r\n@PJL SET USERNAME=\"kim\""},
         {"@PRTM="},
         ""},
        {"mailbox",
         {},
         "select CMB_T013_JobType Save to Mailbox\ntype EDT_D005_MailboxNumber 7\nok\nok\n",
         "closed \"Save to Mailbox\" IDOK",
         "SaveToMailBox",
         {"@PJL SET HOLD=BOXSTORE\r\n@PJL SET BOXNUMBER=7\r\n"},
         {"@PRTM="},
         ""},
        {"delayed",
         {{"setting", "clock", "2026-12-31 09:00:00"},
          {"outside-install", "docmon"},
          {"set", kSamplePrinter, "UseDocumentMonitor", "On"}},
         "select CMB_T013_JobType Delayed Print\ntime DTP_D006_DelayedPrintTime 08:48\nok\nok\n",
         "closed \"Delayed Print\" IDOK",
         "DelayedPrint",
         {"@PJL SET JOBATTR=\"@PRTM=2027:01:01:08:48\""},
         {"@PJL SET HOLD"},
         " kind=5 time=1798707600 jobid=JOB1 doc=letter.ps fax1= fax2= staple=0 delay=85680 "},
        {"fax without a fax unit",
         {},
         "answer ok\nselect CMB_T013_JobType Fax\nok\n",
         "Job Type cannot be set to Fax together with the following settings:\nFax Module: Not Installed\n"
         "Fax Kit 2: Not Installed\n -> ok",
         "NormalPrint",
         {"@PJL JOB MODE=PRINTER"},
         {"DIRECTFAX"},
         ""},
        {"fax",
         {{"set-value", kSamplePrinter, "FaxModule", "True", "--kind", "7"}},
         "select CMB_T013_JobType Fax\nselect CMB_D004_Resolution Standard (200 x 100 dpi)\nok\nok\n",
         "closed \"Fax\" IDOK",
         "Fax",
         {"@PJL JOB MODE=DIRECTFAX", "@PJL SET RESOLUTION=200\r\n@PJL SET JOBATTR=\"@FARE=NORMAL\""},
         {"@PJL SET HOLD"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (const std::vector<std::string>& args : c.setup) ASSERT_EQ(Run(args).exitCode, 0) << args[0];
        const ProcessResult sheet = PreferencesSheet(c.script);
        ASSERT_EQ(sheet.exitCode, 0) << sheet.out << sheet.err;
        EXPECT_NE(sheet.out.find("result ok"), std::string::npos) << sheet.out;
        EXPECT_NE(sheet.out.find(c.sheetShows), std::string::npos) << sheet.out;
        const std::string options = Output({"options", kSamplePrinter, "JobType"});
        EXPECT_NE(options.find(std::string("(list): ") + c.kept + "  ["), std::string::npos) << options;

        const ProcessResult printed = Run({"print", kSamplePrinter, "--answer", "ok", Letter(), io_ + "/job.prn"});
        ASSERT_EQ(printed.exitCode, 0) << printed.out << printed.err;
        const std::string job = ReadHostFile(io_ + "/job.prn");
        const std::string header = job.substr(0, job.find("@PJL ENTER LANGUAGE"));
        for (const std::string& part : c.jobHas) EXPECT_NE(header.find(part), std::string::npos) << part << header;
        for (const std::string& part : c.jobLacks) EXPECT_EQ(header.find(part), std::string::npos) << part << header;
        if (*c.monitorHas != '\0') {
            const std::string monitor = ReadHostFile(Root() + "/drive_c/ProgramData/KvpfOutside/docmon.log");
            EXPECT_NE(monitor.find(c.monitorHas), std::string::npos) << monitor;
        }
    }
    // The command line and a job's own settings refuse a fax without a fax
    // unit for the same reason.
    TearDown();
    SetUp();
    for (const ProcessResult& refused :
         {Run({"set", kSamplePrinter, "JobType", "Fax"}),
          Run({"print", kSamplePrinter, "--set", "JobType=Fax", Letter(), io_ + "/fax.prn"})}) {
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find("causes FaxModule=False, FaxKit2=False"), std::string::npos) << refused.err;
        EXPECT_EQ(refused.err.find("Duplex"), std::string::npos) << refused.err;
    }
}

}  // namespace
