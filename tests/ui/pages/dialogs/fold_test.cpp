// The folding dialog's handler: a group title is dimmed only when both fold
// types under it are dimmed, and choosing fold-and-staple for a PostScript
// booklet in custom subsets above the maximum brings the subset size down
// to the maximum without asking.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pages/dialogs/fold.h"
#include "ui/fixtures/controls_fixture.h"

namespace controlstest {
namespace {

class FoldingTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        model_.options = {{"PDLKind", "PS"},           {"PageLayout", "Booklet"},   {"Divide", "CustomSubsets"},
                          {"SheetsPerSubsets", "12"},   {"MaxBookletNumber", "Max_10"},
                          {"FoldingType", "Off"}};
    }
    Kvpf::CCstHandler_FoldingType handler_{&dataMgr_.constraints, &dataMgr_};
};

TEST_F(FoldingTest, ATitleIsDimmedOnlyWhenBothItsFoldTypesAre)
{
    const struct {
        std::optional<std::int32_t> inside;
        std::optional<std::int32_t> outside;
        std::int32_t expected;
    } cases[] = {
        {8, 8, 8},
        {8, 0, 0},
        {0, 8, 0},
        {8, std::nullopt, 0},  // a fold type without an entry is not dimmed
        {9, 9, 0},             // hidden is not dimmed
        {std::nullopt, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        auto& codes = dataMgr_.constraints.optionCodes["FoldingType"];
        codes.clear();
        if (c.inside) codes["CTriFoldSingleInside"] = *c.inside;
        if (c.outside) codes["CTriFoldSingleOutside"] = *c.outside;
        EXPECT_EQ(handler_.GetFeatureConstraint("CTriFoldSingleTitle"), c.expected)
            << c.inside.value_or(-1) << "/" << c.outside.value_or(-1);
        // The other titles look at their own fold types.
        EXPECT_EQ(handler_.GetFeatureConstraint("ZTriFoldSingleTitle"), 0);
    }
    // Any other name is the description's answer.
    dataMgr_.constraints.featureCodes["FoldingType"] = 9;
    EXPECT_EQ(handler_.GetFeatureConstraint("FoldingType"), 9);
}

TEST_F(FoldingTest, FoldAndStapleAboveTheMaximumSetsTheMaximumSilently)
{
    const struct {
        const char* kind;
        const char* option;
        const char* sheets;
        const char* divide;
        bool silent;
    } cases[] = {
        {"PS", "BiFoldAndStapleMultiple", "12", "CustomSubsets", true},
        {"PS", "BiFoldAndStapleMultiple", "10", "CustomSubsets", false},  // the maximum itself
        {"PLW", "BiFoldAndStapleMultiple", "12", "CustomSubsets", false},
        {"PS", "BiFoldMutiple", "12", "CustomSubsets", false},
        {"PS", "BiFoldAndStapleMultiple", "12", "Off", false},
    };
    for (const auto& c : cases) {
        model_.options["PDLKind"] = c.kind;
        model_.options["SheetsPerSubsets"] = c.sheets;
        model_.options["Divide"] = c.divide;
        Kvpf::CWhyCstInfo why;
        ASSERT_TRUE(handler_.CheckSelectionFlagged("FoldingType", c.option, why));
        EXPECT_EQ(why.GetAction() == Kvpf::kCstActionSilentChange, c.silent) << c.kind << " " << c.option << " " << c.sheets;
        Kvpf::CFinalSolutionsInfo solutions;
        ASSERT_TRUE(handler_.ApplySolutions("FoldingType", c.option, solutions));
        EXPECT_EQ(solutions.ContainsSolution("SheetsPerSubsets", "10"), c.silent) << c.kind << " " << c.option;
    }
}

TEST_F(FoldingTest, TheRadioButtonsAndTitlesAskTheFoldingHandler)
{
    dataMgr_.layout["RBN_D014_FoldingType"] = LayoutNode("FoldingType", 3);
    dataMgr_.layout["TXT_D014_CTRIFOLDSINGLETITLE"] = LayoutNode("CTriFoldSingleTitle", 2);
    model_.options["CTriFoldSingleTitle"] = "True";
    auto owner = MakeControlsOwner(1, 1);
    Kvpf::CRadioButtons_FoldingType radios(owner.get(), &dataMgr_, nullptr, "RBN_D014_FoldingType", 3);
    Kvpf::CStaticTextTitle_FoldingType title(owner.get(), &dataMgr_, nullptr, "TXT_D014_CTRIFOLDSINGLETITLE", "", 3);
    ASSERT_TRUE(radios.Initialize(nullptr));
    ASSERT_TRUE(title.Initialize(nullptr));
    EXPECT_NE(dynamic_cast<Kvpf::CCstHandler_FoldingType*>(radios.GetOwnedCstHandler()), nullptr);
    ASSERT_NE(title.GetDspInfo(), nullptr);
    EXPECT_EQ(title.GetDspInfo()->GetCstHandler(), title.GetOwnedCstHandler());
}

}  // namespace
}  // namespace controlstest
