/*
 * Checks the record classes that collect constraint results: features, options, causes with
 * solutions, and final solutions. They differ in what happens when an entry is added twice, so the
 * tests repeat a key with another value and compare the whole list, including its order. Merging
 * and clearing are covered as well.
 */
#include "cstrecords.h"

#include <gtest/gtest.h>

namespace {

using namespace Kvpf;

TEST(CstFeaturesInfoTest, AFeatureFoundAgainKeepsItsHigherCode)
{
    // Both orders are tried, since keeping the first or the last code would each pass one of them.
    for (auto [first, second] : {std::pair{2, 9}, std::pair{9, 2}}) {
        CCstFeaturesInfo features;
        features.AddFeature("Staple", first);
        features.AddFeature("Staple", second);
        ASSERT_EQ(features.GetItems().size(), 1u);
        EXPECT_EQ(features.GetItems()[0].code, 9) << first << " then " << second;
    }
}

TEST(CstFeaturesInfoTest, MergeKeepsABlockingCodeAgainstALowerIncomingOne)
{
    struct Case {
        std::int32_t existing;
        std::int32_t incoming;
        std::int32_t merged;
    };
    // Unlike AddFeature, Merge does not simply take the higher code. 9, 6 and 5 hold against 2, 0
    // and 4, yet 9 gives way to 8, and 4 gives way even to 0.
    const Case cases[] = {{9, 2, 9}, {9, 8, 8}, {1, 3, 3}, {5, 4, 5}, {4, 5, 5}, {6, 0, 6}, {4, 0, 0}};
    for (const Case& c : cases) {
        CCstFeaturesInfo features;
        features.AddFeature("Staple", c.existing);
        features.AddFeature("Duplex", 1);
        CCstFeaturesInfo incoming;
        incoming.AddFeature("Punch", 2);
        incoming.AddFeature("Staple", c.incoming);
        features.Merge(incoming);
        // Staple changes in place and Punch is appended, although the incoming list names Punch
        // first.
        const std::vector<CCstFeaturesInfo::Item> expected = {{"Staple", c.merged}, {"Duplex", 1}, {"Punch", 2}};
        EXPECT_EQ(features.GetItems(), expected) << c.existing << " <- " << c.incoming;
    }
}

TEST(CstOptionsInfoTest, AnOptionTakesAHigherCodeWithItsMessageOnly)
{
    CCstOptionsInfo options;
    options.AddOption("A3", 2, "WARNING_101");
    options.AddOption("A3", 2, "WARNING_102");
    options.AddOption("A4", 5, "WARNING_103");
    options.AddOption("A3", 8, "WARNING_104");
    options.AddOption("A4", 1, "WARNING_105");
    // A3 rises from 2 to 8 and takes WARNING_104 along; A4 stays at 5 with its own message when 1
    // comes in.
    const std::vector<CCstOptionsInfo::Item> expected = {{"A3", 8, "WARNING_104"}, {"A4", 5, "WARNING_103"}};
    EXPECT_EQ(options.GetItems(), expected);

    CCstOptionsInfo forced;
    forced.AddOption("A4", 2, "WARNING_110");
    forced.AddOption("A3", 9, "WARNING_111");
    // Merging options follows the same rule: 9 replaces 8, while 2 does not replace 5.
    options.Merge(forced);
    const std::vector<CCstOptionsInfo::Item> merged = {{"A3", 9, "WARNING_111"}, {"A4", 5, "WARNING_103"}};
    EXPECT_EQ(options.GetItems(), merged);
}

TEST(CstWhyInfoTest, CausesKeepTheFirstValueAndClearEmptiesEverything)
{
    CWhyCstInfo why;
    why.AddCause("PaperSize", "A4", 5);
    // Dropped despite its higher code, because for causes the first entry of a feature wins.
    why.AddCause("PaperSize", "A3", 9);
    why.AddSolution("Staple", "None", 2);
    why.AddSolution("Staple", "None", 2);
    why.AddSwitchValue("InputBin", "Tray1", 2);
    why.SetAction(5);
    why.SetMessageName("WARNING_113");
    EXPECT_EQ(why.GetCauses(), (CstEntryList{{"PaperSize", "A4", 5}}));
    EXPECT_EQ(why.GetSolutions().size(), 2u) << "solutions keep repeats";

    why.Clear();
    EXPECT_EQ(why.GetAction(), 0);
    EXPECT_EQ(why.GetMessageName(), "");
    EXPECT_TRUE(why.GetCauses().empty());
    EXPECT_TRUE(why.GetSolutions().empty());
    EXPECT_TRUE(why.GetSwitchValues().empty());
    // Accepted now, so Clear also forgets which features already had a cause.
    why.AddCause("PaperSize", "A3", 9);
    EXPECT_EQ(why.GetCauses(), (CstEntryList{{"PaperSize", "A3", 9}}));
}

TEST(CstFinalSolutionsInfoTest, AFeatureKeepsItsPlaceAndTakesTheLaterOption)
{
    CFinalSolutionsInfo solutions;
    solutions.AddSolution("PaperSize", "A4");
    solutions.AddSolution("Staple", "None");
    // Replaces A4 in the first place and is not appended after Staple.
    solutions.AddSolution("PaperSize", "A3");
    EXPECT_EQ(solutions.GetItems(), (CstEntryList{{"PaperSize", "A3", 0}, {"Staple", "None", 0}}));
    EXPECT_FALSE(solutions.ContainsSolution("PaperSize", "A4"));
    EXPECT_TRUE(solutions.ContainsSolution("PaperSize", "A3"));

    solutions.SetWarnLocked(true);
    solutions.Clear();
    EXPECT_TRUE(solutions.GetItems().empty());
    EXPECT_TRUE(solutions.GetWarnLocked()) << "Clear leaves the flags";
}

}  // namespace
