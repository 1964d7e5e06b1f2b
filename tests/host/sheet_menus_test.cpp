// drvhost sheet with the Basic tab's buttons and popup menus: the tray
// menu checks the current source and greys a dimmed one, a choice sets the
// source, a grayed item is refused; the context menu opens the control's
// help topic; Defaults resets the tab's lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

class SheetMenusTest : public hosttest::SamplePrinterHostTest {
protected:
};

TEST_F(SheetMenusTest, TheTrayMenuChecksTheCurrentSourceGreysADimmedOneAndAChoiceSetsIt)
{
    const ProcessResult r = Sheet("select 1021 Tabloid\nclick 1043\nchoose Tray 4\nlist\nclick 1043\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // The interposer and the envelope tray are not installed: not offered.
    EXPECT_THAT(r.out,
                HasSubstr("menu: Auto Select [checked] | Auto Select by Type and Color | Tray 1 [grayed] | Tray 2 | "
                          "Tray 3 | Tray 4 | Bypass Tray | ---\n"));
    EXPECT_THAT(r.out, HasSubstr("chose \"Tray 4\"\n"));
    EXPECT_THAT(r.out, HasSubstr("  1022 ComboBox enabled \"Tray 4\" CMB_T001_InputBin\n"));
    // The next opening is built afresh and shows the new source checked.
    EXPECT_THAT(r.out,
                HasSubstr("menu: Auto Select | Auto Select by Type and Color | Tray 1 [grayed] | Tray 2 | Tray 3 | "
                          "Tray 4 [checked] | Bypass Tray | ---\n"));
}

TEST_F(SheetMenusTest, AGrayedItemIsRefusedNamingItsLine)
{
    const ProcessResult r = Sheet("select 1021 Tabloid\nclick 1043\nchoose Tray 1\nok\n");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find("script line 3"), std::string::npos) << r.err;
    EXPECT_THAT(r.out, Not(HasSubstr("chose ")));
    const ProcessResult choose = Sheet("choose Tray 2\n");
    EXPECT_EQ(choose.exitCode, 1);
    EXPECT_NE(choose.err.find("no menu or chooser dialog is open"), std::string::npos) << choose.err;
}

TEST_F(SheetMenusTest, TheContextMenuOfAControlWithAHelpTopicOpensIt)
{
    const ProcessResult r = Sheet("rightclick 1043\nchoose What's This?\nrightclick 1021\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("menu: What's This? | --- | About\nchose \"What's This?\"\nhelp: kv5500.chm::1043\n"));
    // The paper-size list has no help topic: no menu at all.
    EXPECT_EQ(r.out.find("menu:", r.out.find("help: kv5500.chm::1043")), std::string::npos) << r.out;
}

TEST_F(SheetMenusTest, DefaultsResetsTheTabsLists)
{
    const ProcessResult r = Sheet("select 1021 Tabloid\nselect 1023 #1\nclick 1044\nlist\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const auto line = [](const std::string& out, const std::string& prefix) {
        const std::size_t at = out.rfind(prefix);
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    const std::string paper = line(r.out, "  1021 ComboBox");
    EXPECT_EQ(paper.find("Tabloid"), std::string::npos) << r.out;
    EXPECT_FALSE(paper.empty());
    // Both lists show what the defaults give, whatever was chosen before.
    const ProcessResult reset = Sheet("click 1044\nlist\ncancel\n");
    EXPECT_EQ(paper, line(reset.out, "  1021 ComboBox")) << reset.out;
    EXPECT_EQ(line(r.out, "  1023 ComboBox"), line(reset.out, "  1023 ComboBox")) << reset.out;
}

TEST_F(SheetMenusTest, WithTheDevicesTrayInformationTheTrayMenuListsThePaperOfEachTrayAndAChoiceSetsIt)
{
    // The user's settings exist once a sheet has been opened.
    ASSERT_EQ(Sheet("cancel\n").exitCode, 0);
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "TrayComposition", "4Tray"}).exitCode, 0);
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "GetTrayInfomation", "On"}).exitCode, 0);
    // The colour and type each tray reports, as a retrieval from the device writes them.
    const char* const reported[][3] = {{"1", "White", "Plain"}, {"2", "Yellow", "Recycled"},
                                       {"3", "White", "Bond"},  {"4", "Blue", "Plain"}};
    for (const auto& [tray, colour, type] : reported) {
        ASSERT_EQ(Run({"set-value", kSamplePrinter, std::string("PaperColor_Tray") + tray, colour}).exitCode, 0);
        ASSERT_EQ(Run({"set-value", kSamplePrinter, std::string("PaperType_Tray") + tray, type}).exitCode, 0);
    }
    // Tray 4 holds the sample's custom size of 210 by 297 mm: A4, named and
    // chosen as A4.
    WriteHostFile(File("paper.txt"), "click 1043\nchoose A4, Blue, Plain\nlist\nclick 1043\nok\n");
    ProcessResult r =
        Run({"sheet", kSamplePrinter, "document", "--devmode", File("paper.dm"), "--script", File("paper.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out,
                HasSubstr(" | Bypass Tray | --- | A4, White, Plain | A4, Yellow, Recycled | "
                          "A4, White, Bond | A4, Blue, Plain\n"));
    EXPECT_THAT(r.out, HasSubstr("  1021 ComboBox enabled \"A4\" CMB_T013_PaperSize\n"));
    EXPECT_THAT(r.out, HasSubstr("A4, Blue, Plain [checked]\n"));
    ProcessResult core = Run({"core-options", kSamplePrinter, "--devmode", File("paper.dm")});
    EXPECT_TRUE(core.out.find("  PageSize \"Paper Size\": A4 ") != std::string::npos) << core.out;

    // A size that is no paper of the printer: the custom size, in the
    // sample's default unit (not inches).
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "PaperSize_Tray4", "*Size:200000,280000"}).exitCode, 0);
    WriteHostFile(File("custom.txt"), "click 1043\nchoose 200x280mm, Blue, Plain\nlist\nclick 1043\nok\n");
    r = Run({"sheet", kSamplePrinter, "document", "--devmode", File("custom.dm"), "--script", File("custom.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("A4, White, Bond | 200x280mm, Blue, Plain\n"));
    EXPECT_THAT(r.out, HasSubstr("  1021 ComboBox enabled \"Custom Size\" CMB_T013_PaperSize\n"));
    EXPECT_THAT(r.out, HasSubstr("200x280mm, Blue, Plain [checked]\n"));
    core = Run({"core-options", kSamplePrinter, "--devmode", File("custom.dm")});
    EXPECT_TRUE(core.out.find("  PageSize \"Paper Size\": CustomPageSize ") != std::string::npos) << core.out;
    EXPECT_TRUE(core.out.find("  PaperWidth: 2000\n") != std::string::npos) << core.out;
}

}  // namespace
