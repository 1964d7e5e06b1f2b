// What the document sheet checks as it opens, through drvhost sheet: a
// setting the printer's options no longer allow is corrected before the
// user sees it, and a job type that lacks a value asks for it at once in
// its dialog; OK keeps what was corrected or entered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

class SheetOpenCheckTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string Devmode() const { return io_ + "/job.dm"; }
    ProcessResult Sheet(const std::string& script)
    {
        return SamplePrinterHostTest::Sheet(script, {.devmode = Devmode()});
    }
    std::string Option(const char* feature)
    {
        return Output({"options", kSamplePrinter, feature, "--devmode", Devmode()});
    }
};

TEST_F(SheetOpenCheckTest, StaplesOfAJobMadeForAFinisherTheyNoLongerHaveAreTakenOff)
{
    const struct {
        const char* finisher;  // the printer's when the sheet opens
        const char* staple;    // kept on OK
    } cases[] = {{"None", "Off"}, {"CFinisher", "Staple2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finisher);
        std::filesystem::remove(Devmode());
        Output({"set", kSamplePrinter, "Finisher", "CFinisher"});
        Output({"set", kSamplePrinter, "StapleInMenu", "Staple2", "--devmode", Devmode()});
        Output({"set", kSamplePrinter, "Finisher", c.finisher});
        const ProcessResult r = Sheet("ok\n");
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        // Corrected without a word: the job was made elsewhere.
        EXPECT_THAT(r.out, Not(HasSubstr("message \"")));
        EXPECT_THAT(Option("StapleInMenu"), HasSubstr(std::string(": ") + c.staple + "  ["));
    }
}

// A job made for a tray or holes of a configuration the printer no longer
// has is corrected as the sheet opens, as its staples are: the automatic
// tray, no punching.
TEST_F(SheetOpenCheckTest, ATrayOrHolesTheConfigurationNoLongerHasAreTakenOff)
{
    const struct {
        const char* unit;  // the printer's configuration the job was made with
        const char* wasOption;
        const char* feature;  // the job's setting
        const char* option;
        const char* nowOption;  // the configuration when the sheet opens
        const char* kept;       // the setting kept on OK
    } cases[] = {
        {"TrayComposition", "4Tray", "InputBin", "Tray4", "2Tray", "Auto"},
        {"TrayComposition", "4Tray", "InputBin", "Tray3", "Standard", "Auto"},
        {"TrayComposition", "4Tray", "InputBin", "Tray3", "3Tray", "Tray3"},
        {"HolePunchingSettings", "2_4_Holes", "PunchHoleInMenu", "2Hole", "4_Holes", "None"},
        {"HolePunchingSettings", "2_4_Holes", "PunchHoleInMenu", "4Hole", "3_4Holes", "4Hole"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.nowOption);
        std::filesystem::remove(Devmode());
        Output({"set", kSamplePrinter, c.unit, c.wasOption});
        Output({"set", kSamplePrinter, c.feature, c.option, "--devmode", Devmode()});
        Output({"set", kSamplePrinter, c.unit, c.nowOption});
        const ProcessResult r = Sheet("ok\n");
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_THAT(r.out, Not(HasSubstr("message \"")));
        EXPECT_THAT(Option(c.feature), HasSubstr(std::string(": ") + c.kept + "  ["));
    }
}

TEST_F(SheetOpenCheckTest, AMailboxJobWithoutItsNumberAsksForItAsTheSheetOpens)
{
    Output({"set", kSamplePrinter, "JobType", "SaveToMailBox", "--devmode", Devmode()});
    // The number entered the first time is the user's, kept outside the
    // job's devmode: the next sheet finds it and asks nothing.
    const struct {
        const char* script;
        bool asked;
    } steps[] = {{"type EDT_D005_MailboxNumber 42\nok\nok\n", true}, {"ok\n", false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.asked);
        const ProcessResult r = Sheet(step.script);
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        const std::size_t message = r.out.find("message \"Entry Required\": Job Type is set to Save to Mailbox");
        const std::size_t dialog = r.out.find("dialog \"Save to Mailbox\"");
        const std::size_t page = r.out.find("page 1 \"Basic\"");
        EXPECT_EQ(message != std::string::npos, step.asked) << r.out;
        EXPECT_EQ(dialog != std::string::npos, step.asked) << r.out;
        // Asked before the user reaches the page.
        if (step.asked) EXPECT_LT(dialog, page) << r.out;
        EXPECT_THAT(Option("MailboxNumber"), HasSubstr(": 42\n"));
        EXPECT_THAT(Option("JobType"), HasSubstr(": SaveToMailBox  ["));
    }
}

}  // namespace
