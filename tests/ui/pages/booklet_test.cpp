// The subset limit of a folded and stapled booklet: the maximum read from
// "MaxBookletNumber", the handlers that bring the number down to it (silently
// on PostScript, asking on PLW), the entry that switches the finishing off,
// and the centre margin in inches kept without loss.
#include <gtest/gtest.h>

#include <string>

#include "controls/decimaltext.h"
#include "pages/booklet.h"
#include "ui/fixtures/controls_fixture.h"

namespace controlstest {
namespace {

class BookletTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        model_.options = {{"PageLayout", "Booklet"},      {"BookletFinishing", "FoldAndStaple"},
                          {"Divide", "CustomSubsets"},    {"SheetsPerSubsets", "20"},
                          {"MaxBookletNumber", "Max_15"}, {"PDLKind", "PS"},
                          {"FoldingType", "HalfFold"}};
    }
};

TEST_F(BookletTest, TheMaximumIsTheNumberAfterTheLastUnderscore)
{
    const struct {
        const char* keyword;
        int maximum;
    } cases[] = {{"Max_15", 15}, {"A_B_7", 7}, {"30", 30}, {"Max_", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        if (c.keyword != nullptr)
            model_.options["MaxBookletNumber"] = c.keyword;
        else
            model_.options.erase("MaxBookletNumber");
        EXPECT_EQ(Kvpf::GetMaxSheetsPerSubset(dataMgr_), c.maximum) << (c.keyword ? c.keyword : "(none)");
    }
}

TEST_F(BookletTest, ChoicesAboveTheMaximumBringTheNumberDownOrAsk)
{
    struct Case {
        const char* kind;
        const char* feature;
        const char* option;
        std::int32_t action;
        std::size_t causes;
        const char* solution;  // SheetsPerSubsets solution, or null
    };
    const Case cases[] = {
        {"PS", "Divide", "CustomSubsets", Kvpf::kCstActionSilentChange, 0, "15"},
        {"PLW", "Divide", "CustomSubsets", Kvpf::kCstActionSelectionChange, 4, "15"},
        {"PS", "BookletFinishing", "FoldAndStaple", Kvpf::kCstActionSilentChange, 0, "15"},
        // On PLW the finishing handler leaves it to the general constraints.
        {"PLW", "BookletFinishing", "FoldAndStaple", Kvpf::kCstActionNone, 0, nullptr},
    };
    for (const Case& c : cases) {
        model_.options["PDLKind"] = c.kind;
        std::unique_ptr<Kvpf::ICstHandler> handler;
        if (std::string(c.feature) == "Divide")
            handler = std::make_unique<Kvpf::CCstHandler_Divide>(&dataMgr_.constraints, &dataMgr_);
        else
            handler = std::make_unique<Kvpf::CCstHandler_BookletFinishing>(&dataMgr_.constraints, &dataMgr_);
        Kvpf::CWhyCstInfo why;
        EXPECT_TRUE(handler->CheckSelectionFlagged(c.feature, c.option, why));
        EXPECT_EQ(why.GetAction(), c.action) << c.kind << " " << c.feature;
        EXPECT_EQ(why.GetCauses().size(), c.causes) << c.kind << " " << c.feature;
        Kvpf::CFinalSolutionsInfo solutions;
        EXPECT_TRUE(handler->ApplySolutions(c.feature, c.option, solutions));
        EXPECT_EQ(solutions.ContainsSolution("SheetsPerSubsets", c.solution ? c.solution : "15"), c.solution != nullptr)
            << c.kind << " " << c.feature;
    }
}

TEST_F(BookletTest, TheMaximumItselfIsAllowed)
{
    model_.options["SheetsPerSubsets"] = "15";
    EXPECT_FALSE(Kvpf::IsSheetsPerSubsetsEnabled(dataMgr_));
    EXPECT_FALSE(Kvpf::IsCustomSubsetsOverLimit(dataMgr_, "Divide", "CustomSubsets"));
    model_.options["SheetsPerSubsets"] = "16";
    EXPECT_TRUE(Kvpf::IsSheetsPerSubsetsEnabled(dataMgr_));
}

TEST(BookletCentreMargin, InchesConvertBy254PerInchRoundedHalfUpAndBackWithoutLoss)
{
    // 1.00 inch is 25.4 mm, stored as 254 tenths (not 250), and shows as 1.00.
    EXPECT_EQ(Kvpf::DisplayToStoredValue(100, Kvpf::kDisplayUnitInch), 254);
    EXPECT_EQ(Kvpf::StoredToDisplayValue(254, Kvpf::kDisplayUnitInch), 100);
    EXPECT_EQ(Kvpf::DisplayToStoredValue(95, Kvpf::kDisplayUnitInch), 241);
    EXPECT_EQ(Kvpf::StoredToDisplayValue(241, Kvpf::kDisplayUnitInch), 95);
    // Points at 72 per inch: 72 points are 25.4 mm.
    EXPECT_EQ(Kvpf::DisplayToStoredValue(72, Kvpf::kDisplayUnitPoint), 254);
    EXPECT_EQ(Kvpf::StoredToDisplayValue(254, Kvpf::kDisplayUnitPoint), 72);
}

}  // namespace
}  // namespace controlstest
