// The start-of-document job checks as an application meets them: the sample
// letter printed through GDI and the host's core driver with the settings of
// each row, the checks' message boxes answered as the row says, and what
// became of the job (refused at STARTDOC, or printed with the job type the
// device really gets).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "machine/machine.h"
#include "machine/ui.h"
#include "print_fixture.h"
#include "support/convert.h"
#include "win/docevent.h"
#include "win/msgbox.h"

namespace {

using printtest::Settings;

// A value that lives outside the devmode, set as `set-value --kind K` keeps
// it: 2 the user's store, 7 the printer data.
struct StoredValue {
    const char* feature;
    const char* value;
    const char* kind = "2";
};

struct AttemptCase {
    const char* name;
    Settings settings;
    std::vector<StoredValue> stored;
    std::vector<int> answers;
    bool printed;
    // The captions of the boxes shown, in order, with a piece of their text.
    std::vector<std::pair<const char*, const char*>> boxes;
    // A piece the job header has (printed jobs), and one it must not have.
    const char* headerHas;
    const char* headerLacks;
};

class JobChecksTest : public printtest::PrintFixture, public ::testing::WithParamInterface<AttemptCase> {};

TEST_P(JobChecksTest, PrintAttempt)
{
    const AttemptCase& c = GetParam();
    for (const StoredValue& value : c.stored) {
        const hosttest::ProcessResult r =
            Run({"set-value", printtest::kSamplePrinter, value.feature, value.value, "--kind", value.kind});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    machine::ResetMessageBoxes();
    for (const int answer : c.answers) machine::QueueMessageBoxAnswer(answer);
    const printtest::Job job = Print(Request(c.settings, letter_));
    const std::vector<machine::MessageBoxRecord> boxes = machine::MessageBoxLog();
    machine::ResetMessageBoxes();

    ASSERT_EQ(boxes.size(), c.boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(Kvpf::WideToUtf8(boxes[i].caption), c.boxes[i].first) << "box " << i + 1;
        EXPECT_NE(Kvpf::WideToUtf8(boxes[i].text).find(c.boxes[i].second), std::string::npos)
            << "box " << i + 1 << ": " << Kvpf::WideToUtf8(boxes[i].text);
    }
    ASSERT_FALSE(job.result.contexts.empty());
    bool startDocFailed = false;
    for (const auto& record : job.result.contexts.front().events)
        if (record.event == DOCUMENTEVENT_STARTDOC && record.result == -1) startDocFailed = true;
    if (!c.printed) {
        EXPECT_TRUE(startDocFailed);
        EXPECT_EQ(job.result.jobId, 0u) << "a refused job leaves no job behind";
        return;
    }
    EXPECT_FALSE(startDocFailed);
    ASSERT_NE(job.result.jobId, 0u) << job.result.failure;
    const std::string header = printtest::Between(job.spool, "@PJL JOB", "@PJL ENTER");
    if (c.headerHas != nullptr) {
        EXPECT_NE(header.find(c.headerHas), std::string::npos) << header;
    }
    if (c.headerLacks != nullptr) {
        EXPECT_EQ(header.find(c.headerLacks), std::string::npos) << header;
    }
}

const Settings kSecure = {{"JobType", "SecurePrint"}};
const std::vector<StoredValue> kUserBob = {{"SecurePrintUserID", "bob"}};
// A device without a disk cannot hold the job.
const std::vector<StoredValue> kUserBobNoDisk = {{"SecurePrintUserID", "bob"}, {"HardDisk", "False", "7"}};

INSTANTIATE_TEST_SUITE_P(
    Attempts, JobChecksTest,
    ::testing::Values(
        AttemptCase{"MailboxZeroIsRefused", {{"JobType", "SaveToMailBox"}}, {{"MailboxNumber", "0"}}, {}, false,
                    {{"Cannot Print", "Mailbox 0"}}, nullptr, nullptr},
        AttemptCase{"MailboxDoubleZeroPasses", {{"JobType", "SaveToMailBox"}}, {{"MailboxNumber", "00"}}, {}, true,
                    {}, nullptr, nullptr},
        AttemptCase{"SecurePrintWithoutUserIdIsRefused", kSecure, {}, {IDOK}, false,
                    {{"Cannot Print", "user ID"}}, nullptr, nullptr},
        AttemptCase{"ShortPasscodeCancelledFailsTheJob",
                    {{"JobType", "SecurePrint"}, {"SecurePrintPasscode", "123"}}, kUserBob, {IDCANCEL}, false,
                    {{"Confirm Print", "normal print job"}}, nullptr, nullptr},
        AttemptCase{"ShortPasscodeAcceptedPrintsAsNormalPrint",
                    {{"JobType", "SecurePrint"}, {"SecurePrintPasscode", "123"}}, kUserBob, {IDOK}, true,
                    {{"Confirm Print", "normal print job"}}, "@PJL JOB", "USERNAME="},
        AttemptCase{"HeldJobWithoutDiskCancelledFailsTheJob",
                    {{"JobType", "SecurePrint"}, {"SecurePrintPasscode", "1234"}}, kUserBobNoDisk, {IDCANCEL}, false,
                    {{"Confirm Print", "lacks the option"}}, nullptr, nullptr},
        AttemptCase{"HeldJobWithoutDiskAcceptedPrintsAsNormalPrint",
                    {{"JobType", "SecurePrint"}, {"SecurePrintPasscode", "1234"}}, kUserBobNoDisk, {IDOK}, true,
                    {{"Confirm Print", "lacks the option"}}, "@PJL JOB", "HOLD="},
        AttemptCase{"LongEnoughPasscodeHoldsTheJobUnderTheUserId",
                    {{"JobType", "SecurePrint"}, {"SecurePrintPasscode", "1234"}}, kUserBob, {}, true, {},
                    "USERNAME=\"bob\"", nullptr}),
    [](const ::testing::TestParamInfo<AttemptCase>& info) { return std::string(info.param.name); });

// The accounting tool's account-prompt component (its stand-in installed as
// the tool's installer would) asked at the start of a job whose accounting
// system is "UseTool": its answers, or its refusal, decide the job.
struct AccountPromptCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> machine;
    bool printed;
    const char* boxText;  // the one box shown, null for none
    std::vector<const char*> headerHas;
    const char* headerLacks;
};

class AccountPromptJobTest : public printtest::PrintFixture, public ::testing::WithParamInterface<AccountPromptCase> {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        if (HasFatalFailure()) return;
        hosttest::ProcessResult r = Run({"outside-install", "accountprompt"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        r = Run({"set", printtest::kSamplePrinter, "AccountingSystem", "UseTool"});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        machine::ResetMessageBoxes();
    }
};

TEST_P(AccountPromptJobTest, PrintAttempt)
{
    const AccountPromptCase& c = GetParam();
    for (const auto& [name, value] : c.machine) ASSERT_TRUE(machine::SetSetting(name, value));
    const printtest::Job job = Print(Request({}, letter_));
    const std::vector<machine::MessageBoxRecord> boxes = machine::MessageBoxLog();
    machine::ResetMessageBoxes();
    // A component that answers late is still working on its own thread: let
    // it finish before the machine goes away.
    if (c.boxText != nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    for (const auto& [name, value] : c.machine) machine::SetSetting(name, "");

    const std::string log = ReadHostFile(Root() + "/drive_c/ProgramData/KvpfOutside/accountprompt.log");
    EXPECT_NE(log.find("rules UserID CodeRange=0x20-0x7e,0xa1-0xdf,0x8140-0xfcfc;ValidLength=1-32;NullValid=False"),
              std::string::npos)
        << log;
    EXPECT_EQ(job.result.jobId != 0, c.printed) << job.result.failure;
    if (c.boxText == nullptr) {
        EXPECT_TRUE(boxes.empty());
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(Kvpf::WideToUtf8(boxes[0].text).find(c.boxText), std::string::npos)
            << Kvpf::WideToUtf8(boxes[0].text);
    }
    if (!c.printed) return;
    const std::string header = printtest::Between(job.spool, "@PJL JOB", "@PJL ENTER");
    for (const char* piece : c.headerHas) EXPECT_NE(header.find(piece), std::string::npos) << piece << "\n" << header;
    EXPECT_EQ(header.find(c.headerLacks), std::string::npos) << header;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AccountPromptJobTest,
    ::testing::Values(
        // The user ID becomes the job owner and the account ID the default
        // account; the password travels only scrambled.
        AccountPromptCase{"AnsweredPromptFillsTheJobOwnerAndAccount",
                          {{"accountprompt_answers", "UserID=carol|Password=pass1234|AccountID=77"}},
                          true,
                          nullptr,
                          {"@JOAU=carol\"", "@DAID=77\"", "@JOEP="},
                          "pass1234"},
        AccountPromptCase{"DeclinedPromptFailsTheJob", {{"accountprompt_prompt", "refuse"}}, false, nullptr, {},
                          nullptr},
        AccountPromptCase{"UserIdLongerThanItsFieldFailsTheJob",
                          {{"accountprompt_answers", "UserID=abcdefghijklmnopqrstuvwxyz0123456|AccountID=1"}},
                          false,
                          nullptr,
                          {},
                          nullptr},
        AccountPromptCase{"LateComponentFailsTheJobWithAMessage",
                          {{"component_wait_ms", "200"}, {"accountprompt_delay_ms", "1500"}},
                          false,
                          "did not answer in time",
                          {},
                          nullptr}),
    [](const ::testing::TestParamInfo<AccountPromptCase>& info) { return std::string(info.param.name); });

// What follows the start of an application's job: the document-monitor
// client told of it (only when the user turned it on, with the job's
// destination text), the form-job confirmation and the accounting web page.
class StartedJobTest : public printtest::PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        if (HasFatalFailure()) return;
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"outside-install", "docmon"},
              std::vector<std::string>{"set-value", printtest::kSamplePrinter, "MailboxNumber", "5", "--kind", "2"},
              std::vector<std::string>{"set-value", printtest::kSamplePrinter, "HardDisk", "True", "--kind", "7"}}) {
            const hosttest::ProcessResult r = Run(args);
            ASSERT_EQ(r.exitCode, 0) << r.err;
        }
    }
    std::string MonitorLog() { return ReadHostFile(Root() + "/drive_c/ProgramData/KvpfOutside/docmon.log"); }
    // The line of the first job record the monitor received, empty without one.
    std::string MonitorRecord()
    {
        const std::string log = MonitorLog();
        const std::size_t record = log.find("dataex");
        return record == std::string::npos ? std::string() : log.substr(record, log.find('\n', record) - record);
    }
};

TEST_F(StartedJobTest, MailboxJobReachesTheMonitorWithItsDestinationOnlyWhenTurnedOn)
{
    const printtest::Job off = Print(Request({{"JobType", "SaveToMailBox"}}, letter_));
    ASSERT_NE(off.result.jobId, 0u) << off.result.failure;
    EXPECT_EQ(MonitorLog().find("dataex"), std::string::npos) << "the client is only probed: " << MonitorLog();

    const printtest::Job on = Print(Request({{"JobType", "SaveToMailBox"}, {"UseDocumentMonitor", "On"}}, letter_));
    ASSERT_NE(on.result.jobId, 0u) << on.result.failure;
    const std::string log = MonitorLog();
    const std::size_t record = log.find("dataex");
    ASSERT_NE(record, std::string::npos) << log;
    const std::string line = log.substr(record, log.find('\n', record) - record);
    // The mailbox's display name without its access key, the separator of
    // the string library and the number.
    EXPECT_NE(line.find("field11=Box Number: 5"), std::string::npos) << line;
    EXPECT_NE(line.find("doc=letter.ps"), std::string::npos) << line;
    EXPECT_NE(log.find("exec ", record), std::string::npos) << "an accepted job is shown: " << log;
}

// A background-form job goes to the monitor under the form's name, the
// destination of its record, and its document name stays the document's.
TEST_F(StartedJobTest, FormJobReachesTheMonitorUnderTheFormsName)
{
    const printtest::Job job =
        Print(Request({{"JobType", "Form"}, {"FormName", "Letterhead"}, {"UseDocumentMonitor", "On"}}, letter_));
    ASSERT_NE(job.result.jobId, 0u) << job.result.failure;
    const std::string line = MonitorRecord();
    ASSERT_FALSE(line.empty()) << MonitorLog();
    EXPECT_NE(line.find(" kind=8 "), std::string::npos) << line;
    EXPECT_NE(line.find("doc=letter.ps"), std::string::npos) << line;
    EXPECT_NE(line.find("field11=Letterhead"), std::string::npos) << line;
}

// A form job rendered later (the print host for 32-bit applications) on a
// printer that is both shared and reached over the network: the user is
// asked first, and the job goes on only when the core takes the form escape,
// which the PostScript core does not.
TEST_F(StartedJobTest, FormJobOnASharedNetworkPrinterIsConfirmedFirst)
{
    const struct {
        const char* connection;
        int answer;
        bool asked;
    } cases[] = {
        {"shared-network", IDCANCEL, true},
        {"shared-network", IDOK, true},
        {"local", IDOK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.connection) + (c.answer == IDOK ? " ok" : " cancel"));
        ASSERT_EQ(Run({"connection", printtest::kSamplePrinter, c.connection}).exitCode, 0);
        machine::ResetMessageBoxes();
        machine::QueueMessageBoxAnswer(c.answer);
        host::coredriver::PrintRequest request = Request({{"JobType", "Form"}}, letter_);
        request.printHost = true;
        const printtest::Job job = Print(request);
        const std::vector<machine::MessageBoxRecord> boxes = machine::MessageBoxLog();
        machine::ResetMessageBoxes();

        EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u);
        bool postFailed = false;
        ASSERT_FALSE(job.result.contexts.empty());
        for (const auto& record : job.result.contexts.front().events)
            if (record.event == DOCUMENTEVENT_STARTDOCPOST && record.result == -1) postFailed = true;
        EXPECT_EQ(postFailed, c.asked) << "refused by the user or by the core";
        EXPECT_EQ(job.result.jobId != 0, !c.asked) << job.result.failure;
    }
}

// The accounting web page after the job started: the address the printer
// keeps with the user's name in hexadecimal UTF-8, and only a web address.
TEST_F(StartedJobTest, AccountWebPageOpensOnlyAWebAddressWithTheUserName)
{
    ASSERT_EQ(Run({"set", printtest::kSamplePrinter, "AccountingSystem", "Standard"}).exitCode, 0);
    ASSERT_EQ(Run({"set-value", printtest::kSamplePrinter, "LaunchWebBrowser", "On", "--kind", "7"}).exitCode, 0);
    ASSERT_EQ(Run({"setting", "user", "Ab"}).exitCode, 0);
    const struct {
        const char* address;
        const char16_t* launched;  // null: nothing opened
    } cases[] = {
        {"http://portal/acct", u"http://portal/acct?kvid=4162"},
        {"file:///C:/Windows/notepad.exe", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ASSERT_EQ(Run({"set-value", printtest::kSamplePrinter, "SpecifyURL", c.address, "--kind", "7"}).exitCode, 0);
        const std::size_t before = machine::ui::ShellLaunches().size();
        const printtest::Job job = Print(Request({}, letter_));
        EXPECT_NE(job.result.jobId, 0u) << "the page never stops the job: " << job.result.failure;
        const std::vector<machine::ui::ShellLaunch> launches = machine::ui::ShellLaunches();
        if (c.launched == nullptr) {
            EXPECT_EQ(launches.size(), before);
        } else {
            ASSERT_EQ(launches.size(), before + 1);
            EXPECT_EQ(launches.back().file, c.launched);
            EXPECT_EQ(launches.back().verb, u"open");
        }
    }
}

}  // namespace
