// The job-type check of the Basic and Paper/Output tabs and the setting tests
// the pages share: which value a job type lacks first, with the dialog and
// box that take it; byte-exact option tests; the no-finisher shift.
#include "pages/jobtypecheck.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "pages/pagesettings.h"
#include "support/map_settings_model.h"

namespace {

using Kvpf::JobValueMessage;

// One row of the table below. Its settings become the model's whole option map, so a setting left
// out cannot be read, while one set to "" reads as empty; the two lead to different results.
struct JobCase {
    // Becomes the last part of the test's name through the lambda that ends the table, so it has
    // to be unique among the rows and made of letters and digits.
    const char* name;
    std::map<std::string, std::string> settings;
    JobValueMessage message;
    // An empty string here or in focus stands for a null pointer in the result: nothing to open,
    // no box to go to.
    const char* dialog;
    const char* focus;
    // The passcode length to report; 4 in the ShortPasscode row and 0 in the others.
    std::int32_t minimum;
};

class JobTypeCheckTest : public ::testing::TestWithParam<JobCase> {};

TEST_P(JobTypeCheckTest, ReportsTheFirstMissingValueWithItsDialogAndBox)
{
    const JobCase& c = GetParam();
    testsupport::MapDeviceModelMgr model;
    model.options = c.settings;
    // Built on the model's address, so the model is declared first and destroyed last.
    testsupport::MapDataMgr data(&model);
    Kvpf::MissingJobValue missing;
    // True means the settings could be read, not that a value is missing: rows expecting None pass
    // here too, and only the message tells them apart. ASSERT stops the test here, so the fields
    // are not compared after a failed read.
    ASSERT_TRUE(Kvpf::FindMissingJobValue(&data, missing));
    EXPECT_EQ(missing.message, c.message);
    // EXPECT_STREQ treats null and "" as different, so a null pointer is turned into "" to match
    // the table.
    EXPECT_STREQ(missing.dialog == nullptr ? "" : missing.dialog, c.dialog);
    EXPECT_STREQ(missing.focus == nullptr ? "" : missing.focus, c.focus);
    EXPECT_EQ(missing.minimum, c.minimum);
}

// Base for the rows that must get past the user ID test, so that the passcode alone decides their
// result.
const std::map<std::string, std::string> kUser{{"SecurePrintUserID", "kim"}};

// Takes base by value, so the shared constants stay as they are for the other rows.
std::map<std::string, std::string> With(std::map<std::string, std::string> base,
                                        const std::map<std::string, std::string>& more)
{
    // An entry of more replaces one of the same name: kNoFinisher with CoilPunch "True" loses its
    // "False" and keeps the other three settings.
    for (const auto& [k, v] : more) base[k] = v;
    return base;
}

// Rows lacking two values at once pin the order of the tests; rows lacking one show which value is
// asked for. The passcode rows set lengths against the minimum: 3 characters against 4 is short, 4
// against 4 passes.
INSTANTIATE_TEST_SUITE_P(
    Table, JobTypeCheckTest,
    ::testing::Values(
        // Mailbox 0 and a manual retrieval without a name: only the mailbox.
        JobCase{"MailboxZeroComesBeforeTheDocumentName",
                {{"JobType", "SaveToMailBox"}, {"MailboxNumber", "0"}, {"RetrieveDocType", "Manual"},
                 {"RetrieveDocName", ""}},
                JobValueMessage::NullMailboxNumber, "DLG_D005_SaveToMailbox", "EDT_D005_MailboxNumber", 0},
        JobCase{"EmptyMailboxReadsAsZero",
                {{"JobType", "SaveToMailBox"}, {"MailboxNumber", ""}},
                JobValueMessage::NullMailboxNumber, "DLG_D005_SaveToMailbox", "EDT_D005_MailboxNumber", 0},
        JobCase{"ManualRetrievalNeedsADocumentName",
                {{"JobType", "SaveToMailBox"}, {"MailboxNumber", "12"}, {"RetrieveDocType", "Manual"},
                 {"RetrieveDocName", ""}},
                JobValueMessage::NullDocName, "DLG_D005_SaveToMailbox", "EDT_D005_RetrieveDocName", 0},
        JobCase{"AutomaticRetrievalNeedsNoName",
                {{"JobType", "SaveToMailBox"}, {"MailboxNumber", "12"}, {"RetrieveDocType", "Auto"}},
                JobValueMessage::None, "", "", 0},
        JobCase{"SamplePrintNeedsAUserID", {{"JobType", "SamplePrint"}, {"SecurePrintUserID", ""}},
                JobValueMessage::NullUserID, "DLG_D003_SamplePrint", "EDT_D003_SecurePrintUserID", 0},
        // The passcode is not tested for a sample print.
        JobCase{"SamplePrintIgnoresThePasscode",
                With(kUser, {{"JobType", "SamplePrint"}, {"SecurePrintPasscode", ""}, {"MinDigitPasscode", "4"}}),
                JobValueMessage::None, "", "", 0},
        // An empty user ID is reported before a short passcode.
        JobCase{"SecurePrintUserIDComesFirst",
                {{"JobType", "SecurePrint"}, {"SecurePrintUserID", ""}, {"SecurePrintPasscode", "1"},
                 {"MinDigitPasscode", "4"}},
                JobValueMessage::NullUserID, "DLG_D002_SecurePrint", "EDT_D002_SecurePrintUserID", 0},
        JobCase{"SecurePrintPasscodeShorterThanTheMinimum",
                With(kUser, {{"JobType", "SecurePrint"}, {"SecurePrintPasscode", "123"}, {"MinDigitPasscode", "4"}}),
                JobValueMessage::ShortPasscode, "DLG_D002_SecurePrint", "EDT_D002_SecurePrintPasscode", 4},
        JobCase{"SecurePrintPasscodeOfTheMinimumLength",
                With(kUser, {{"JobType", "SecurePrint"}, {"SecurePrintPasscode", "1234"}, {"MinDigitPasscode", "4"}}),
                JobValueMessage::None, "", "", 0},
        // A minimum of 0, or one outside 1 to 12, lets any passcode pass.
        JobCase{"MinimumZeroTakesAnEmptyPasscode",
                With(kUser, {{"JobType", "SecurePrint"}, {"SecurePrintPasscode", ""}, {"MinDigitPasscode", "0"}}),
                JobValueMessage::None, "", "", 0},
        JobCase{"MinimumOutOfRangeAsksNone",
                With(kUser, {{"JobType", "SecurePrint"}, {"SecurePrintPasscode", ""}, {"MinDigitPasscode", "13"}}),
                JobValueMessage::None, "", "", 0},
        JobCase{"FormNeedsAFormName", {{"JobType", "Form"}, {"FormName", ""}}, JobValueMessage::NullFormName,
                "DLG_D047_CreateBackgroundForm", "EDT_D047_FormName", 0},
        JobCase{"NormalPrintNeedsNothing", {{"JobType", "NormalPrint"}, {"SecurePrintUserID", ""}},
                JobValueMessage::None, "", "", 0}),
    [](const ::testing::TestParamInfo<JobCase>& info) { return std::string(info.param.name); });

// MailboxNumber is left out rather than empty. An empty one reads as mailbox 0 and gives a
// message; an absent one makes the function return false with the message still None, so a caller
// has to look at the return value first.
TEST(JobTypeCheck, AnUnreadableMailboxNumberFailsWithoutAReport)
{
    testsupport::MapDeviceModelMgr model;
    model.options = {{"JobType", "SaveToMailBox"}};
    testsupport::MapDataMgr data(&model);
    Kvpf::MissingJobValue missing;
    EXPECT_FALSE(Kvpf::FindMissingJobValue(&data, missing));
    EXPECT_EQ(missing.message, JobValueMessage::None);
    // Nothing was shown or opened, and the page is held back.
    EXPECT_FALSE(Kvpf::ValidateJobTypeSettings(&data, nullptr, nullptr));
}

TEST(SettingValue, MatchesByteForByteAndAFailedReadMatchesNothing)
{
    testsupport::MapDeviceModelMgr model;
    model.options = {{"Duplex", "DuplexLong"}, {"Empty", ""}};
    testsupport::MapDataMgr data(&model);
    Kvpf::IDataMgr* dataMgr = &data;
    EXPECT_TRUE(Kvpf::IsSettingValue(dataMgr, "Duplex", "DuplexLong"));
    EXPECT_FALSE(Kvpf::IsSettingValue(dataMgr, "Duplex", "duplexlong"));
    EXPECT_FALSE(Kvpf::IsSettingValue(dataMgr, "Duplex", "DuplexLong "));
    // The expected text is empty on purpose: a failed read that merely left an empty string behind
    // would match it. The next line shows that a setting really holding "" does match.
    EXPECT_FALSE(Kvpf::IsSettingValue(dataMgr, "Missing", ""));
    EXPECT_TRUE(Kvpf::IsSettingValue(dataMgr, "Empty", ""));
    Kvpf::IDataMgr* none = nullptr;
    // A null manager counts as a failed read, not as an error.
    EXPECT_FALSE(Kvpf::IsSettingValue(none, "Duplex", "DuplexLong"));
}

// A data manager whose description holds one text.
class TextDataMgr : public testsupport::MapDataMgr {
public:
    TextDataMgr(testsupport::MapDeviceModelMgr* model, std::u16string text) : MapDataMgr(model), text_(std::move(text))
    {
    }
    // Answers for the one text the shift is read from; any other id fails and leaves the caller's
    // string as it was.
    bool LoadDescriptionString(DWORD id, std::u16string& text) override
    {
        if (id != Kvpf::kNoFinisherOffsetText) return false;
        text = text_;
        return true;
    }

private:
    std::u16string text_;
};

// One row of the shift table. The return value and the distance are separate columns because the
// shift can apply and still be 0.
struct OffsetCase {
    const char* name;
    std::map<std::string, std::string> settings;
    std::u16string text;
    bool applies;
    std::int32_t y;
};

class NoFinisherOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(NoFinisherOffsetTest, ShiftsOnlyWithoutFinisherOrCoilPunch)
{
    const OffsetCase& c = GetParam();
    testsupport::MapDeviceModelMgr model;
    model.options = c.settings;
    TextDataMgr data(&model, c.text);
    Kvpf::IDataMgr* dataMgr = &data;
    // Starts at 5, 5 so that an offset left untouched would show: rows that expect false still
    // expect 0, 0, which means the function has to clear it even when no shift applies.
    Kvpf::LayoutOffset offset{5, 5};
    EXPECT_EQ(Kvpf::GetNoFinisherLayoutOffset(dataMgr, offset), c.applies);
    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(offset.y, c.y);
}

// The four settings that together let the shift apply. Each "Stays" row changes exactly one of
// them, so a failing row names the condition that broke.
const std::map<std::string, std::string> kNoFinisher{
    {"PDLKind", "PS"}, {"Finisher", "None"}, {"pfsst_FeatureSet", "MQ"}, {"CoilPunch", "False"}};

// With all four settings in place the text "24" gives y = 24. The text "2x" still returns true but
// gives 0, not 2: a number with anything after it is dropped whole.
INSTANTIATE_TEST_SUITE_P(
    Table, NoFinisherOffsetTest,
    ::testing::Values(OffsetCase{"NoFinisherShifts", kNoFinisher, u"24", true, 24},
                      OffsetCase{"CoilPunchStays", With(kNoFinisher, {{"CoilPunch", "True"}}), u"24", false, 0},
                      OffsetCase{"FinisherStays", With(kNoFinisher, {{"Finisher", "Staple"}}), u"24", false, 0},
                      OffsetCase{"OtherFeatureSetStays", With(kNoFinisher, {{"pfsst_FeatureSet", "KV"}}), u"24",
                                 false, 0},
                      OffsetCase{"PlwStays", With(kNoFinisher, {{"PDLKind", "PLW"}}), u"24", false, 0},
                      OffsetCase{"TextThatIsNoNumberShiftsByNothing", kNoFinisher, u"2x", true, 0}),
    [](const ::testing::TestParamInfo<OffsetCase>& info) { return std::string(info.param.name); });

}  // namespace
