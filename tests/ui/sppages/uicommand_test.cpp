// The reset commands: a tab's features, or all, back to their defaults,
// leaving alone what the rules keep (header and footer while their change is
// locked, the decimal separator, capability flags, external data); the
// special-pages list goes back to the empty list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/uicommand.h"
#include "sppages/spdisplayinfo.h"
#include "ui/fixtures/display_fixture.h"

namespace {

using namespace Kvpf;
using displaytest::DisplayTest;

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
            model_.featureAttributes[{f.feature, "DefaultOption"}] = {f.defaultOption};
            model_.featureAttributes[{f.feature, "*OEMDataType:"}] = {f.dataType};
        }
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
    EXPECT_EQ(model_.options["DecimalComma"], ",");
    EXPECT_EQ(model_.options["CapsPapersChanged"], "True");
    EXPECT_EQ(model_.options["AccountID"], "A1");
    EXPECT_EQ(model_.options["Scratch"], "X");
}

// A data manager that keeps the stored special-pages list.
class SpecialPagesDataMgr : public displaytest::LayoutDataMgr {
public:
    using LayoutDataMgr::LayoutDataMgr;
    HRESULT GetOptionString(const std::string& feature, BYTE* buffer, DWORD* size) override
    {
        if (feature != kSpecialPagesSummary || summary.empty() || size == nullptr) return E_FAIL;
        std::memcpy(buffer, summary.data(), std::min<std::size_t>(*size, summary.size()));
        *size = static_cast<DWORD>(summary.size());
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& feature, const BYTE* bytes, DWORD length) override
    {
        if (feature != kSpecialPagesSummary) return E_FAIL;
        summary.assign(bytes, bytes + length);
        return S_OK;
    }
    std::vector<BYTE> summary;
};

// The special-pages list has no default option: Reset All stores the empty
// list, as the page's Delete All does.
TEST_F(ResetCommandTest, ResetAllEmptiesTheSpecialPagesList)
{
    SpecialPagesDataMgr data(&model_, &layout_, resources_.get());
    model_.options[kSpecialPagesSummary] = "(bytes)";
    model_.featureAttributes[{kSpecialPagesSummary, "DefaultOption"}] = {""};
    model_.featureAttributes[{kSpecialPagesSummary, "*OEMDataType:"}] = {"OEMDM_MUST"};
    // One insert of a sheet after page 4.
    data.summary = {1, 0, 0, 0, 3, 17, 0, 1, 0, 0, 0, 0, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0};
    data.summary.resize(8283, 0);

    EXPECT_EQ(CUICmd_DefaultAll(&data, 1).Execute(), 1);
    ASSERT_GE(data.summary.size(), 4u);
    EXPECT_EQ((std::vector<BYTE>(data.summary.begin(), data.summary.begin() + 4)), (std::vector<BYTE>{0, 0, 0, 0}))
        << "no element is left";
    EXPECT_EQ(CSP_ListViewDisplayInfo::GetInstance(0)->GetLastOperation(), kSPOpDeleteAll);
}

}  // namespace
