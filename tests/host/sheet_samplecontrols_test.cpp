// Controls of the library that the sample's pages carry, reached as a user
// reaches them through drvhost sheet and checked in what OK saved: the
// paper-tray lists of the Tray Output tab and the separator dialog, the
// time picker of the delayed-print dialog, the fax dialog's phone-book
// button and a double click on the finishing tab's click picture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;

class SheetSampleControlsTest : public hosttest::SamplePrinterHostTest {
protected:
    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        devmode_ = io_ + "/controls.dm";
    }
    ProcessResult Sheet(const std::string& script)
    {
        return SamplePrinterHostTest::Sheet(script, {.devmode = devmode_});
    }

    std::string devmode_;
};

TEST_F(SheetSampleControlsTest, TheTrayListsChooseTheirTraysAndOkStoresThem)
{
    const struct {
        const char* script;
        const char* listed;  // the list's line after the choice
        const char* feature;
        const char* stored;
    } cases[] = {
        {"page Tray Output\nselect CMB_T016_InputBin Tray2\nlist\nok\n",
         "  1603 ComboBox enabled \"Tray 2: A4\" CMB_T016_InputBin\n", "InputBin", "Tray2"},
        // A cover's tray is chosen once the cover is added (the list is
        // dimmed before).
        {"page Special Pages\nanswer ok\nclick BTN_T010_SeparatorsCovers\nclick CHK_D008_AddFrontCover\n"
         "select CMB_D008_FrontCoverTray Bypass\nlist\nok\nok\n",
         "  4418 ComboBox enabled \"Bypass Tray: Letter, Plain\" CMB_D008_FrontCoverTray\n", "FrontCoverTray", "Bypass"},
        {"page Special Pages\nanswer ok\nclick BTN_T010_SeparatorsCovers\nclick CHK_D008_AddBackCover\n"
         "select CMB_D008_BackCoverTray Tray3\nlist\nok\nok\n",
         "  4419 ComboBox enabled \"Tray 3: A4\" CMB_D008_BackCoverTray\n", "BackCoverTray", "Tray3"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = Sheet(c.script);
        ASSERT_EQ(r.exitCode, 0) << c.feature << "\n" << r.err << r.out;
        EXPECT_THAT(r.out, HasSubstr(c.listed));
        const std::string options = Output({"options", kSamplePrinter, c.feature, "--devmode", devmode_});
        EXPECT_NE(options.find(std::string("(list): ") + c.stored + "  ["), std::string::npos) << options;
    }
}

// The time picker is in the dialog of the job type whose job carries the
// time: choosing Delayed Print opens it, and the sample print's dialog, whose
// job is released at the device, has none.
TEST_F(SheetSampleControlsTest, TheDelayedPrintDialogsTimePickerStoresHoursAndMinutes)
{
    const ProcessResult r = Sheet(
        "select CMB_T013_JobType Delayed Print\ntime DTP_D006_DelayedPrintTime 10:30\nlist\nok\n"
        "spin 1053 1\nselect CMB_T013_JobType SamplePrint\ntype EDT_D003_SecurePrintUserID kim\nlist\nok\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("dialog \"Delayed Print\"\n"));
    EXPECT_THAT(r.out, HasSubstr("  1150 SysDateTimePick32 enabled \" 10 : 30\" DTP_D006_DelayedPrintTime\n"));
    const std::size_t sample = r.out.find("dialog \"Sample Print\"\n");
    ASSERT_NE(sample, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("SysDateTimePick32", sample), std::string::npos) << r.out;
    EXPECT_EQ(DevmodeValue(devmode_, "DelayedPrintTime"), std::to_string(10 * 256 + 30));
}

// The sheet's time is a time of day: the picker takes 23:59, a script's
// 24:00 or 10:60 is refused and the run keeps nothing; OK after choosing
// Delayed Print says when the jobs will start, the default time when the
// dialog that sets it was cancelled.
TEST_F(SheetSampleControlsTest, TheDelayedPrintTimeIsATimeOfDayAndOkSaysWhenTheJobsStart)
{
    const std::string choose = "select CMB_T013_JobType Delayed Print\n";
    const struct {
        std::string script;
        int exitCode;
        std::string said;  // on the standard output, or on the error stream for a refusal
        const char* stored;
    } cases[] = {
        {choose + "time DTP_D006_DelayedPrintTime 23:59\nok\nok\n", 0,
         "result ok\nkept in devmode file \"" + devmode_ +
             "\"\nDelayed Print: the printer holds each job until the next 23:59 after it is sent "
             "(Print At 23:59)\n",
         "5947"},
        {choose + "cancel\nok\n", 0,
         "Delayed Print: the printer holds each job until the next 00:00 after it is sent (Print At 00:00, "
         "its default)\n",
         "0"},
        {choose + "time DTP_D006_DelayedPrintTime 24:00\nok\nok\n", 1,
         "script line 2: \"24:00\" is no time of day (HH:MM, from 00:00 to 23:59)", "(missing)"},
        {choose + "time DTP_D006_DelayedPrintTime 10:60\nok\nok\n", 1,
         "script line 2: \"10:60\" is no time of day (HH:MM, from 00:00 to 23:59)", "(missing)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::remove(devmode_.c_str());
        const ProcessResult r = Sheet(c.script);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err << r.out;
        EXPECT_THAT(c.exitCode == 0 ? r.out : r.err, HasSubstr(c.said));
        if (c.exitCode == 0)
            EXPECT_EQ(DevmodeValue(devmode_, "DelayedPrintTime"), c.stored);
        else
            EXPECT_FALSE(std::filesystem::exists(devmode_)) << "the run keeps nothing";
    }
    // A sheet that shows no time says nothing of it.
    const ProcessResult plain = Sheet("ok\n");
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_THAT(plain.out, ::testing::Not(HasSubstr("Delayed Print")));
}

TEST_F(SheetSampleControlsTest, TheFaxDialogsPhoneBookButtonHandsTheLibraryTheFolderKey)
{
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "FaxModule", "True", "--kind", "7"}).exitCode, 0);
    const ProcessResult r = Sheet("select CMB_T013_JobType Fax\nclick BTN_T012_FaxExeTool\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("dialog \"Fax\"\n"));
    const std::string log = ReadHostFile(Root() + "/drive_c/ProgramData/KvpfOutside/fax.log");
    const std::size_t help = log.find("SetHelpFax ");
    const std::size_t book = log.find("uiPhonebook ");
    ASSERT_NE(help, std::string::npos) << log;
    ASSERT_NE(book, std::string::npos) << log;
    EXPECT_LT(help, book) << log;
    // The library is given the registry key that names the phone-book folder.
    EXPECT_NE(log.substr(book + 12, log.find('\n', book) - book - 12), "") << log;
}

TEST_F(SheetSampleControlsTest, ADoubleClickOnTheClickPictureStepsTwoOptions)
{
    // The picture steps "StapleInMenu" to its next selectable option at each
    // click; a double click is two clicks, not one click and an ignored
    // double click.
    const struct {
        const char* step;
        const char* stored;
    } cases[] = {{"click CBM_T004_Finishing\n", "Staple1"}, {"dblclick CBM_T004_Finishing\n", "Staple2"}};
    for (const auto& c : cases) {
        // Punched pages go to a finisher tray, where staples need no other
        // change, so each staple option is selectable; the first staple
        // moves the tray to the stapler's, which is told.
        std::remove(devmode_.c_str());
        ASSERT_EQ(Run({"set", kSamplePrinter, "PunchHoleInMenu", "2Hole", "--devmode", devmode_}).exitCode, 0);
        const ProcessResult r = Sheet(std::string("page Finishing\nanswer ok\n") + c.step + "ok\n");
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        const std::string options = Output({"options", kSamplePrinter, "StapleInMenu", "--devmode", devmode_});
        EXPECT_NE(options.find(std::string("(list): ") + c.stored + "  ["), std::string::npos) << c.step << options;
    }
}

}  // namespace
