// drvhost sheet on the sample's colour-profile sheet (opened from the Quality
// tab) and booklet dialogs (opened from the Layout tab): a refused profile
// file is named with its reason and the file dialog opens again, a profile
// that passes is listed by its file name and kept with the document, a
// stored file that no longer passes is dropped when a choice makes it count;
// choosing custom subsets above the device's maximum brings the number down
// to it without asking, and a centre margin of 1.00 inch is kept as 25.4 mm.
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

class SheetProfileTest : public hosttest::SamplePrinterHostTest {
protected:
    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        devmode_ = io_ + "/profile.dm";
        std::filesystem::create_directories(Root() + "/drive_c/icc");
    }
    ProcessResult Sheet(const std::string& steps) { return SamplePrinterHostTest::Sheet(steps, {.devmode = devmode_}); }
    // A 132-byte profile header of the device class and colour space.
    void WriteProfile(const std::string& name, const char* deviceClass, const char* space)
    {
        std::string header(132, '\0');
        header.replace(12, 4, deviceClass);
        header.replace(16, 4, space);
        header.replace(20, 4, "XYZ ");
        header.replace(36, 4, "acsp");
        WriteHostFile(Root() + "/drive_c/icc/" + name, header);
    }
    std::string ValueLine(const std::string& feature)
    {
        const std::string values = Output({"values", kSamplePrinter, "--devmode", devmode_});
        const std::size_t at = values.find("  " + feature + ": ");
        if (at == std::string::npos) return {};
        return values.substr(at, values.find('\n', at) - at);
    }

    std::string devmode_;
};

TEST_F(SheetProfileTest, ARefusedProfileIsNamedAndAskedAgainAndOneThatPassesIsListedAndKept)
{
    WriteProfile("office.icc", "mntr", "RGB ");
    WriteProfile("press.icc", "prtr", "CMYK");
    const ProcessResult r = Sheet(
        "page Quality\n"
        "click BTN_T005_ColorProfiles\n"
        "click RB_C002_ICCFile\n"
        "click BTN_C002_Pro_BrowseMonitor\n"
        "answer ok\n"
        "file C:\\icc\\press.icc\n"
        "file C:\\icc\\office.icc\n"
        "list\n"
        "items CMB_C002_PRO_MONITOR\n"
        "ok\n"
        "ok\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("sheet \"Color Profiles\"\npage 1 \"Color Profiles\"\n"));
    // The printer profile is refused by its colour space; the dialog opens
    // again and takes the monitor profile.
    const std::size_t refused = r.out.find("closed \"Choose a Color Profile\" IDOK \"C:\\icc\\press.icc\"\nmessage \"");
    ASSERT_NE(refused, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("press.icc", refused + 60), std::string::npos) << r.out;
    EXPECT_THAT(r.out, HasSubstr("open dialog \"Choose a Color Profile\"\nclosed \"Choose a Color Profile\" IDOK "
                                 "\"C:\\icc\\office.icc\"\n"));
    EXPECT_THAT(r.out, HasSubstr("    item #0 \"None\"\n    item #1 \"sRGB\"\n    item #2 \"office.icc\"\n"));
    EXPECT_THAT(r.out, HasSubstr("\"office.icc\" CMB_C002_PRO_MONITOR\n"));
    EXPECT_THAT(r.out, HasSubstr("closed \"Color Profiles\" IDOK\n"));
    EXPECT_THAT(ValueLine("ProfileMonitor"), HasSubstr("FileName"));
    EXPECT_THAT(ValueLine("ProFileSettings"), HasSubstr("ICCFile"));
    EXPECT_THAT(ValueLine("MonitorICCSetting"), HasSubstr("C:\\icc\\office.icc"));

    // The file goes away: opening the page drops it with the reason (the
    // file cannot be read) before the page shows, and the monitor profile
    // goes back to "None".
    std::filesystem::remove(Root() + "/drive_c/icc/office.icc");
    const ProcessResult again = Sheet(
        "page Quality\n"
        "answer ok\n"
        "click BTN_T005_ColorProfiles\n"
        "list\n"
        "ok\n"
        "ok\n");
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    const std::size_t dropped = again.out.find("office.icc\" could not be read.\n");
    ASSERT_NE(dropped, std::string::npos) << again.out;
    EXPECT_LT(dropped, again.out.find("page 1 \"Color Profiles\"")) << again.out;
    EXPECT_THAT(again.out, HasSubstr("\"None\" CMB_C002_PRO_MONITOR\n"));
    EXPECT_THAT(ValueLine("ProfileMonitor"), HasSubstr("None"));
    EXPECT_THAT(ValueLine("MonitorICCSetting"), Not(HasSubstr("office.icc")));
}

TEST_F(SheetProfileTest, BookletDialogsBringCustomSubsetsDownToTheMaximumAndKeepAnInchAs254)
{
    // The subsets are chosen on a PCL printer (a PostScript one dims them);
    // the sheets per subset hold a number above the maximum. The booklet is
    // folded and stapled by the booklet unit.
    for (const auto& [feature, option] : {std::pair<const char*, const char*>{"Finisher", "CFinisherBooklet"},
                                          {"PageLayout", "Booklet"},
                                          {"BookletFinishing", "FoldAndStaple"},
                                          {"PDLKind", "PCL"},
                                          {"CenterMargin", "On"},
                                          {"SheetsPerSubsets", "20"}}) {
        const ProcessResult set = Run({"set-value", kSamplePrinter, feature, option, "--devmode", devmode_});
        ASSERT_EQ(set.exitCode, 0) << feature << ": " << set.out << set.err;
    }
    // The tray a folded and stapled booklet goes to, as the sheet's first
    // change would move it.
    const ProcessResult tray = Run({"set", kSamplePrinter, "OutputBin", "BookletTray", "--devmode", devmode_});
    ASSERT_EQ(tray.exitCode, 0) << tray.out << tray.err;
    const ProcessResult r = Sheet(
        "page Layout\n"
        "click BTN_T006_BookletCreation\n"
        "click RB_D016_CustomSubsets\n"
        "click RB_D016_Inches\n"
        "type SPN_D016_CenterMarginWidth 1.00\n"
        "key SPN_D016_CenterMarginWidth tab\n"
        "list\n"
        "ok\n"
        "click BTN_T006_BookletFinishing\n"
        "list\n"
        "cancel\n"
        "ok\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // Silently: no message between the choice and the listing.
    EXPECT_THAT(r.out, Not(HasSubstr("message \"")));
    EXPECT_THAT(r.out, HasSubstr("\"15\" EDT_D016_SheetsPerSubsets\n"));
    EXPECT_THAT(r.out, HasSubstr("\"1.0\" SPN_D016_CenterMarginWidth\n"));
    EXPECT_THAT(r.out, HasSubstr("closed \"Booklet\" IDOK\n"));
    // The booklet-finishing dialog shows the same settings.
    EXPECT_THAT(r.out, HasSubstr("dialog \"Booklet Finishing\"\n"));
    EXPECT_THAT(r.out, HasSubstr("\"15\" EDT_D025_SheetsPerSubsets\n"));
    EXPECT_THAT(ValueLine("CenterMarginWidth"), HasSubstr("254"));
}

}  // namespace
