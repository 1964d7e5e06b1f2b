// drvhost layout on the sample printer: the sheets' tabs in page order with
// the containers below them, one entry with its item and children, and a
// name the layout does not hold refused.
#include <gtest/gtest.h>

#include <string>

#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::SamplePrinterHostTest;

using LayoutCommandTest = SamplePrinterHostTest;

TEST_F(LayoutCommandTest, SheetsListTheirTabsAndContainers)
{
    const std::string out = Output({"layout", kSamplePrinter});
    EXPECT_NE(out.find("DOCPROP: TAB_T013_Basic TAB_T003_PaperOutput TAB_T004_Finishing TAB_T006_LayoutWatermark "
                       "TAB_T005_ImageQuality TAB_T009_Color TAB_T015_Notification TAB_T007_Advanced "
                       "TAB_T010_SpecialPages TAB_T014_WatermarkForm TAB_T016_TrayOutput\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("DEVPROP: TAB_T101_DeviceOptions TAB_T001_Configuration TAB_T008_AdvancedConfiguration\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  DEVPROP  TAB_T001_Configuration > DLG_D038_BiDirectionalCommunication\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("  DOCPROP  TAB_T004_Finishing > DLG_D014_Folding\n"), std::string::npos) << out;
}

TEST_F(LayoutCommandTest, EntryShowsItsFeatureItemAndChildren)
{
    // The Basic tab's lists sit directly in the tab, beside their group
    // frames, so the entry with children is the duplex radio group.
    const std::string out = Output({"layout", kSamplePrinter, "RBG_T001_Duplex"});
    EXPECT_NE(out.find("RBG_T001_Duplex  type 16  level 2  feature Duplex  item 1030 in res.dll\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  RB_T001_DuplexLong  type 17  level 3  feature Duplex  item 1032 in res.dll\n"),
              std::string::npos)
        << out;

    const hosttest::ProcessResult missing = Run({"layout", kSamplePrinter, "NO_SUCH_ENTRY"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("\"NO_SUCH_ENTRY\" is not an entry of the printer's layout"), std::string::npos)
        << missing.err;
    EXPECT_EQ(Run({"layout"}).exitCode, 2);
}

}  // namespace
