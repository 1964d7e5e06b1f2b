// The margin entries' model: the snapshot of the seven entries, their reset
// to the description's defaults, the handler that keeps a paper in one
// entry and resets an entry whose paper changes, the edge a margin box
// edits when the page is turned, and the form file name without its
// extension.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pages/dialogs/formname.h"
#include "pages/dialogs/margins.h"
#include "pages/dialogs/marginsboxes.h"
#include "ui/fixtures/controls_fixture.h"

namespace controlstest {
namespace {

// Runs the margin code against settings held in memory and compares what it reads, writes or
// proposes. Entries 1 to 6 have their own "MarginsEntryN" features, while entry 7 stands on the
// plain "Margins" ones. CMargins reads and resets the settings directly, whereas the paper size
// handler only answers with hidden options, an action and proposed solutions. The fixture starts
// with no paper assigned, and gives defaults only to entry 4 and to the plain margins, so tests
// that need defaults use those two.
class MarginEntriesTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        for (int n = 1; n <= 6; ++n) model_.options["MarginsEntry" + std::to_string(n) + "_PaperSize"] = "NotDefined";
        // Distinct defaults per edge, so that an edge written with another
        // edge's value shows.
        for (const char* prefix : {"MarginsEntry4", "Margins"}) {
            model_.featureAttributes[{std::string(prefix) + "_Left", "*DefaultOption:"}] = {"41"};
            model_.featureAttributes[{std::string(prefix) + "_Right", "*DefaultOption:"}] = {"42"};
            model_.featureAttributes[{std::string(prefix) + "_Top", "*DefaultOption:"}] = {"43"};
            model_.featureAttributes[{std::string(prefix) + "_Bottom", "*DefaultOption:"}] = {"44"};
        }
    }
    // Indexing adds an empty text for a feature that is not set, so a write that never happened
    // shows as a mismatch with "".
    std::string Option(const std::string& feature) { return model_.options[feature]; }
};

TEST_F(MarginEntriesTest, TheSnapshotHoldsEveryEntryAndTheOtherSizeEntryAsSeven)
{
    model_.options["MarginsEntry2_PaperSize"] = "A4";
    model_.options["MarginsEntry2_Left"] = "10";
    model_.options["MarginsEntry2_Top"] = "20";
    model_.options["MarginsEntry2_Right"] = "30";
    model_.options["MarginsEntry2_Bottom"] = "40";
    model_.options["Margins_Left"] = "1";
    model_.options["Margins_Top"] = "2";
    model_.options["Margins_Right"] = "3";
    model_.options["Margins_Bottom"] = "4";
    // The settings are read here, in the constructor, so every option of the test has to be in
    // place before this line.
    const Kvpf::CMargins margins(&dataMgr_);
    const struct {
        int entry;
        const char* paper;
        RECT rect;
    } cases[] = {{2, "A4", {10, 20, 30, 40}}, {7, "dummy", {1, 2, 3, 4}}, {5, "NotDefined", {0, 0, 0, 0}}};
    // Entry 7 has no paper size feature of its own and answers "dummy". Entry 5 has a paper size
    // but no margin options, and its missing edges read as 0.
    for (const auto& c : cases) {
        const RECT rect = margins.GetMargins(c.entry);
        EXPECT_EQ(margins.GetPaperSize(c.entry), c.paper) << c.entry;
        EXPECT_EQ(rect.left, c.rect.left) << c.entry;
        EXPECT_EQ(rect.top, c.rect.top) << c.entry;
        EXPECT_EQ(rect.right, c.rect.right) << c.entry;
        EXPECT_EQ(rect.bottom, c.rect.bottom) << c.entry;
    }
    // The snapshot does not follow the settings.
    model_.options["MarginsEntry2_Left"] = "99";
    EXPECT_EQ(margins.GetMargins(2).left, 10);
}

TEST_F(MarginEntriesTest, ResetWritesEachEdgeItsOwnDefault)
{
    const struct {
        int entry;
        const char* prefix;
    } cases[] = {{4, "MarginsEntry4"}, {7, "Margins"}, {9, "Margins"}};
    // Entry 9 lies outside the seven entries and is expected to end up on the plain "Margins"
    // features, just as 7 does.
    for (const auto& c : cases) {
        // The list of changes runs on from case to case. Cleared here, its size of 4 proves that a
        // reset writes the four edges and nothing else, so the paper size stays as it was.
        model_.changes.clear();
        Kvpf::CMargins(&dataMgr_).ResetEntry(c.entry);
        const std::string prefix = c.prefix;
        EXPECT_EQ(model_.changes.size(), 4u) << c.entry;
        EXPECT_EQ(Option(prefix + "_Left"), "41") << c.entry;
        EXPECT_EQ(Option(prefix + "_Right"), "42") << c.entry;
        EXPECT_EQ(Option(prefix + "_Top"), "43") << c.entry;
        EXPECT_EQ(Option(prefix + "_Bottom"), "44") << c.entry;
    }
}

TEST_F(MarginEntriesTest, AnEdgeWithoutADefaultIsLeftAloneNotGivenAnotherEdgesValue)
{
    // With its default gone, the right edge must keep 77. A reset that carried the previous edge's
    // value along would write 41, 43 or 44 here instead.
    model_.featureAttributes.erase({"MarginsEntry4_Right", "*DefaultOption:"});
    model_.options["MarginsEntry4_Right"] = "77";
    Kvpf::CMargins(&dataMgr_).ResetEntry(4);
    EXPECT_EQ(Option("MarginsEntry4_Right"), "77");
    EXPECT_EQ(Option("MarginsEntry4_Top"), "43");
    EXPECT_EQ(Option("MarginsEntry4_Bottom"), "44");

    // The handler follows the same rule as the reset: changing Letter to A5 proposes the three
    // edges that have a default and leaves the right one out.
    model_.options["MarginsEntry4_PaperSize"] = "Letter";
    Kvpf::CCstHandler_PrintMarginsPaperSize handler(&dataMgr_.constraints, &dataMgr_);
    Kvpf::CFinalSolutionsInfo solutions;
    ASSERT_TRUE(handler.ApplySolutions("MarginsEntry4_PaperSize", "A5", solutions));
    EXPECT_EQ(solutions.GetItems().size(), 3u);
    EXPECT_TRUE(solutions.ContainsSolution("MarginsEntry4_Bottom", "44"));
}

TEST_F(MarginEntriesTest, APaperOfAnotherEntryIsHiddenNotDefinedNeverIs)
{
    model_.options["MarginsEntry2_PaperSize"] = "A4";
    model_.options["MarginsEntry5_PaperSize"] = "Letter";
    Kvpf::CCstHandler_PrintMarginsPaperSize handler(&dataMgr_.constraints, &dataMgr_);
    const struct {
        const char* feature;
        std::vector<std::string> hidden;
    } cases[] = {{"MarginsEntry3_PaperSize", {"A4", "Letter"}},
                 {"MarginsEntry2_PaperSize", {"Letter"}},
                 {"MarginsEntry5_PaperSize", {"A4"}}};
    // Entry 3 has no paper, so both papers in use are hidden from it. Entry 2 holds A4 itself and
    // must still offer it, so it hides only Letter. The comparison also fixes the order, which is
    // that of the entries.
    for (const auto& c : cases) {
        Kvpf::CCstOptionsInfo options;
        ASSERT_TRUE(handler.CollectConstrainedOptions(c.feature, options));
        std::vector<std::string> hidden;
        for (const auto& item : options.GetItems()) {
            EXPECT_EQ(item.code, Kvpf::kCstActionHide) << c.feature;
            hidden.push_back(item.option);
        }
        EXPECT_EQ(hidden, c.hidden) << c.feature;
    }
}

TEST_F(MarginEntriesTest, OnlyANewPaperIsASilentChangeWithTheDefaultMargins)
{
    model_.options["MarginsEntry4_PaperSize"] = "Letter";
    Kvpf::CCstHandler_PrintMarginsPaperSize handler(&dataMgr_.constraints, &dataMgr_);
    const struct {
        const char* option;
        bool changes;
    } cases[] = {{"A5", true}, {"Letter", false}};
    // Against the current Letter, A5 gives one cause and four proposed margins. Picking Letter
    // again still returns true from both calls, but with no action and nothing proposed, so
    // margins the user has set are not reset.
    for (const auto& c : cases) {
        Kvpf::CWhyCstInfo why;
        ASSERT_TRUE(handler.CheckSelectionFlagged("MarginsEntry4_PaperSize", c.option, why));
        EXPECT_EQ(why.GetAction(), c.changes ? Kvpf::kCstActionSilentChange : Kvpf::kCstActionNone) << c.option;
        EXPECT_EQ(why.GetCauses().size(), c.changes ? 1u : 0u) << c.option;
        Kvpf::CFinalSolutionsInfo solutions;
        ASSERT_TRUE(handler.ApplySolutions("MarginsEntry4_PaperSize", c.option, solutions));
        EXPECT_EQ(solutions.GetItems().size(), c.changes ? 4u : 0u) << c.option;
        if (!c.changes) continue;
        EXPECT_TRUE(solutions.ContainsSolution("MarginsEntry4_Left", "41"));
        EXPECT_TRUE(solutions.ContainsSolution("MarginsEntry4_Right", "42"));
        EXPECT_TRUE(solutions.ContainsSolution("MarginsEntry4_Top", "43"));
        EXPECT_TRUE(solutions.ContainsSolution("MarginsEntry4_Bottom", "44"));
    }
}

TEST(MarginEdgeTurn, TheFirstEdgeWordFoundTurnsAndTheRestOfTheNameGoes)
{
    const struct {
        const char* name;
        const char* turned;
    } cases[] = {
        {"MarginsEntry1_Left", "MarginsEntry1_Bottom"},
        {"MarginsEntry1_Bottom", "MarginsEntry1_Right"},
        {"Margins_Right", "Margins_Top"},
        {"Margins_Top", "Margins_Left"},
        // "Bottom" is tried before "Left", wherever it stands.
        {"Left_Bottom", "Left_Right"},
        {"TopLeftX", "TopBottom"},
        {"Copies", "Copies"},
    };
    // The turn runs Left to Bottom to Right to Top and back to Left. In "TopLeftX" the word "Left"
    // is found before "Top", so the text ahead of it stays, "Left" becomes "Bottom" and the "X" is
    // dropped. A name without an edge word comes back unchanged.
    for (const auto& c : cases) EXPECT_EQ(Kvpf::TurnMarginEdgeName(c.name), c.turned) << c.name;
}

TEST_F(MarginEntriesTest, TurnedTheLeftBoxWritesTheBottomMarginAndKeepsItsTitle)
{
    dataMgr_.featureNames["MarginsEntry2_Left"] = u"Left Margin";
    dataMgr_.featureNames["MarginsEntry2_Bottom"] = u"Bottom Margin";
    model_.options["MarginsEntry2_Left"] = "10";
    model_.options["MarginsEntry2_Bottom"] = "40";
    const struct {
        const char* orientation;
        const char* bound;
    } cases[] = {{"Portrait", "MarginsEntry2_Left"}, {"Landscape", "MarginsEntry2_Bottom"}, {"Other", "MarginsEntry2_Bottom"}};
    // The cases build on each other's values: Portrait takes the left margin from 10 to 15, then
    // Landscape takes the bottom one from 40 to 45 and "Other" takes it on to 50. An orientation
    // that is not "Portrait" counts as turned.
    for (const auto& c : cases) {
        model_.options["Orientation"] = c.orientation;
        Kvpf::CDspInfo_Margins info(&dataMgr_, nullptr);
        info.Refresh("MarginsEntry2_Left");
        EXPECT_EQ(info.GetFeatureName(), c.bound) << c.orientation;
        EXPECT_EQ(info.GetDisplayName(), u"Left Margin") << c.orientation;
        // Loads the number of the feature now bound; the addition below starts from it, so it has
        // to come after Refresh.
        info.UpdateValue();
        info.SetNumberValue(info.GetNumber() + 5);
        EXPECT_TRUE(info.ApplyValue()) << c.orientation;
    }
    EXPECT_EQ(Option("MarginsEntry2_Left"), "15");
    EXPECT_EQ(Option("MarginsEntry2_Bottom"), "50");
}

TEST(FormFileName, OnlyTheLastExtensionGoes)
{
    const struct {
        const char16_t* file;
        const char16_t* name;
    } cases[] = {{u"Logo.frm", u"Logo"}, {u"a.b.frm", u"a.b"}, {u"plain", u"plain"}, {u".frm", u""}};
    // A name without a dot is kept whole, and one that is nothing but an extension becomes empty.
    for (const auto& c : cases) EXPECT_EQ(Kvpf::WithoutExtension(c.file), c.name);
}

}  // namespace
}  // namespace controlstest
