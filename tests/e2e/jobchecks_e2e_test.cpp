// The start-of-document job checks as an application meets them: the sample
// letter printed through GDI and the host's core driver with the settings of
// each row, the checks' message boxes answered as the row says, and what
// became of the job (refused at STARTDOC, or printed with the job type the
// device really gets).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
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

}  // namespace
