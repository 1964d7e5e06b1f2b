// drvhost sheet on the sample's Basic tab: the simple controls bound to
// their features (radio group, check box and description texts; the unit
// text of the custom size's dialog), the layout entry of each control in the
// listing and as a script's id, help on F1, tool tips and the keys a script
// can press; the device sheet's tree of the printer's configuration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetControlsTest : public hosttest::SamplePrinterHostTest {
protected:
    // The listing's line of the control with the entry name, from the last
    // listing of the output.
    static std::string LastLineOf(const std::string& out, const std::string& entry)
    {
        const std::size_t at = out.rfind(" " + entry + "\n");
        if (at == std::string::npos) return {};
        const std::size_t start = out.find_first_not_of(' ', out.rfind('\n', at) + 1);
        return out.substr(start, at - start + entry.size() + 1);
    }
};

TEST_F(SheetControlsTest, BasicTabListsItsControlsWithTheirEntriesAndTexts)
{
    const ProcessResult r = Sheet("list\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The check box shows its own variant of the feature's display text; the
    // description text the chosen job type's; the radio buttons the options.
    EXPECT_NE(r.out.find("1040 Button enabled \"&Fit to the output paper\" CHK_T001_FitToNewPage\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("1042 Static enabled \"Prints the document at once.\" TXT_T001_JobTypeDescription\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("1033 Button enabled \"2-Sided, Flip on Short Edge\" RB_T001_DuplexShort\n"),
              std::string::npos)
        << r.out;
    // The unit of lengths is no setting of this tab: the custom size's
    // dialog shows it beside the width.
    EXPECT_EQ(r.out.find("TXT_D034_UNITCUSTOMPAGEWIDTH"), std::string::npos) << r.out;
    const ProcessResult custom = Sheet("page Paper Output\nclick BTN_T003_SelectPaper\nchoose Custom Size\ncancel\n");
    ASSERT_EQ(custom.exitCode, 0) << custom.err;
    const std::string unit = LastLineOf(custom.out, "TXT_D034_UNITCUSTOMPAGEWIDTH");
    EXPECT_TRUE(unit == "1041 Static enabled \"mm\" TXT_D034_UNITCUSTOMPAGEWIDTH" ||
                unit == "1041 Static enabled \"inch\" TXT_D034_UNITCUSTOMPAGEWIDTH")
        << custom.out;
}

TEST_F(SheetControlsTest, ARadioButtonNamedByItsEntrySetsItsOptionAndTheRefreshShowsIt)
{
    const ProcessResult r = Sheet("click RB_T001_DuplexShort\nlist\nclick 1040\nlist\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(LastLineOf(r.out, "RB_T001_DuplexShort"),
              "1033 Button enabled,checked \"2-Sided, Flip on Short Edge\" RB_T001_DuplexShort");
    EXPECT_EQ(LastLineOf(r.out, "RB_T001_Simplex"), "1031 Button enabled \"1-Sided\" RB_T001_Simplex");
    EXPECT_EQ(LastLineOf(r.out, "CHK_T001_FitToNewPage"),
              "1040 Button enabled,checked \"&Fit to the output paper\" CHK_T001_FitToNewPage");
}

TEST_F(SheetControlsTest, AChoiceTheConstraintsRefuseShowsItsMessageAndAnsweredCancelChangesNothing)
{
    const std::string devmode = io_ + "/envelope.dm";
    // A one-sided envelope: the printer's profile makes new settings two-sided.
    ASSERT_EQ(Run({"core-options", kSamplePrinter, "--devmode", devmode, "PageSize=Env10", "Duplex=None"}).exitCode, 0);
    const ProcessResult r = Sheet("answer cancel\nclick RB_T001_DuplexLong\nlist\nok\n", {.devmode = devmode});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("message \"Setting Not Available\": 2-Sided Printing cannot be set to 2-Sided, Flip on "
                         "Long Edge"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(LastLineOf(r.out, "RB_T001_Simplex"), "1031 Button enabled,checked \"1-Sided\" RB_T001_Simplex");
    EXPECT_EQ(LastLineOf(r.out, "RB_T001_DuplexLong"),
              "1032 Button enabled \"2-Sided, Flip on Long Edge\" RB_T001_DuplexLong");
}

TEST_F(SheetControlsTest, HelpKeyOpensTheTopicOfTheButtonOrItsGroupAndTipsShowTheControlsOwnVariant)
{
    const ProcessResult r = Sheet(
        "key RB_T001_DuplexShort F1\nkey RB_T001_Simplex F1\nkey TXT_T001_JobTypeDescription F1\n"
        "tip CHK_T001_FitToNewPage\ntip 1033\nrightclick 1031\nkey 1031 alt+F\nkey 1031 tab\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The button's own topic, then the group's for a button without one; a
    // text without a topic opens nothing.
    EXPECT_NE(r.out.find("help: kv5500.chm::1033\nhelp: kv5500.chm::1030\ntip "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tip CHK_T001_FitToNewPage: Fit to the output paper\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tip 1033: 2-Sided, Flip on Short Edge\n"), std::string::npos) << r.out;
}

// The Device Options tab's tree shows how the printer is set up, as it is
// set, and changes nothing: its tip says so and where the options are
// changed.
TEST_F(SheetControlsTest, TheDeviceOptionsTreeShowsTheConfigurationAndItsTipSaysWhereItIsChanged)
{
    ASSERT_EQ(Run({"set", kSamplePrinter, "MailboxUnit", "Mailbox4"}).exitCode, 0);
    const std::string path = io_ + "/device.txt";
    WriteHostFile(path, "page Device Options\ntip TRE_T101_Options\nok\n");
    const ProcessResult r = Run({"sheet", kSamplePrinter, "device", "--script", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("      node \"Mailbox Unit: 4 Bin Mailbox\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tip TRE_T101_Options: Shows how the printer is set up; nothing is changed here. Change "
                         "the installable options in the Configuration tab's Installable Options list"),
              std::string::npos)
        << r.out;
}

TEST_F(SheetControlsTest, UnknownKeysAndEntriesAreRefusedNamingTheirLine)
{
    const std::vector<std::string> scripts = {"key 1031 ctrl+x\n", "key 1031\n", "tip NO_SUCH_ENTRY\n",
                                              "rightclick 1031 extra\n"};
    for (const std::string& script : scripts) {
        const ProcessResult r = Sheet(script);
        EXPECT_EQ(r.exitCode, 1) << script;
        EXPECT_NE(r.err.find("script line 1"), std::string::npos) << script << r.err;
    }
}

}  // namespace
