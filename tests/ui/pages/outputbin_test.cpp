// The output-bin text of the tray and output tab: at each refresh it writes
// the bin the finishing needs, without a message, and leaves a consistent
// bin alone.
#include "pages/outputbin.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/fixtures/controls_fixture.h"

namespace {

class OutputBinTextTest : public controlstest::ControlsTest {};

TEST_F(OutputBinTextTest, ARefreshWritesTheBinTheFinishingNeedsOnce)
{
    model_.globalAttributes["*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:"] = "True";
    AddPickOne("OutputBin", u"Output Tray", {{"CenterTray", u"Centre Tray"}, {"CenterTrayALT", u"Centre Tray (Alt)"}},
               "CenterTray");
    for (const auto& [feature, value] : {std::pair<const char*, const char*>{"Finisher", "CFinisher"},
                                         {"OutputMethod", "None"},
                                         {"OffsetStacking", "None"},
                                         {"PageLayout", "None"}})
        model_.options[feature] = value;
    dataMgr_.layout["TXT_T016_OutputBin"] = controlstest::LayoutNode("OutputBin", 0, 0);
    Kvpf::CStaticText_OutputBin text(nullptr, &dataMgr_, nullptr, "TXT_T016_OutputBin", "TAB_T016_TrayOutput", 0);
    ASSERT_TRUE(text.Initialize(nullptr));
    model_.changes.clear();
    text.Refresh();
    EXPECT_EQ(model_.options["OutputBin"], "CenterTrayALT");
    EXPECT_EQ(model_.changes.size(), 1u);
    // Written directly: no change under the constraints, so no message.
    EXPECT_TRUE(dataMgr_.constrainedChanges.empty());
    text.Refresh();
    EXPECT_EQ(model_.changes.size(), 1u);
}

}  // namespace
