// The reset commands: a tab's features, or all, back to their defaults,
// leaving alone what the rules keep (header and footer while their change is
// locked, the decimal separator, capability flags, external data).
#include <gtest/gtest.h>

#include "display/uicommand.h"
#include "display_fixture.h"

namespace {

using namespace Kvpf;
using displaytest::DisplayTest;

// Six features whose current value differs from their default in each row, so an option that still
// holds its current value after a command shows that the command left that feature alone.
class ResetCommandTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        const struct {
            const char* feature;
            const char* current;
            const char* defaultOption;
            const char* dataType;
        } features[] = {
            {"Duplex", "DuplexLong", "None", "OEMDM_MUST"},
            {"HFFont", "Courier", "Arial", "OEMDM_MUST"},
            {"DecimalComma", ",", ".", "OEMDM_MUST"},
            {"CapsPapersChanged", "True", "False", "PRINTERDATA"},
            {"AccountID", "A1", "", "EXTERNAL"},
            {"Scratch", "X", "Y", "NODATA"},
        };
        for (const auto& f : features) {
            model_.options[f.feature] = f.current;
            // The default is kept apart from the current value, under the pair of feature name and
            // "DefaultOption"; the data type sits beside it under its own key.
            model_.featureAttributes[{f.feature, "DefaultOption"}] = {f.defaultOption};
            model_.featureAttributes[{f.feature, "*OEMDataType:"}] = {f.dataType};
        }
        // "False" lets the header and footer font be reset; the test of the lock switches it to
        // "True".
        model_.options["IsEnableChangeHF"] = "False";
        model_.options["PDLKind"] = "PS";
    }
};

TEST_F(ResetCommandTest, TabResetSetsItsControlsFeaturesBackToDefaults)
{
    const std::string tab = "TAB_T099_Generic";
    CUICmd_Default command(dataMgr_.get(), 1, tab);
    EXPECT_EQ(command.Execute(), 1);
    EXPECT_EQ(model_.options["Duplex"], "None");
    EXPECT_EQ(model_.options["HFFont"], "Arial");
    EXPECT_EQ(model_.options["Scratch"], "X");  // not on the tab
}

TEST_F(ResetCommandTest, HeaderAndFooterStayWhileTheirChangeIsLocked)
{
    // Replaces the value from SetUp before the command runs: HFFont then keeps Courier, while
    // Duplex in the same reset still goes to None.
    model_.options["IsEnableChangeHF"] = "True";
    const std::string tab = "TAB_T099_Generic";
    CUICmd_Default(dataMgr_.get(), 1, tab).Execute();
    EXPECT_EQ(model_.options["Duplex"], "None");
    EXPECT_EQ(model_.options["HFFont"], "Courier");
}

TEST_F(ResetCommandTest, ResetAllLeavesSeparatorFlagsExternalAndUnstoredAlone)
{
    EXPECT_EQ(CUICmd_DefaultAll(dataMgr_.get(), 1).Execute(), 1);
    EXPECT_EQ(model_.options["Duplex"], "None");
    EXPECT_EQ(model_.options["HFFont"], "Arial");
    // DecimalComma has the same data type as Duplex, OEMDM_MUST, yet keeps its comma, so the data
    // type alone does not decide what is reset.
    EXPECT_EQ(model_.options["DecimalComma"], ",");
    EXPECT_EQ(model_.options["CapsPapersChanged"], "True");
    EXPECT_EQ(model_.options["AccountID"], "A1");
    EXPECT_EQ(model_.options["Scratch"], "X");
}

}  // namespace
