// The special-pages model's editing operations: covers rebuilt from the
// cover settings, inserts after their pages, exception pages kept disjoint
// and in page order, the limits, and the undo copy each leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sppages/spdisplayinfo.h"
#include "sppages_fixture.h"

namespace {

using Kvpf::CSP_CoverElement;
using Kvpf::CSP_ExceptionElement;
using Kvpf::CSP_InsertElement;
using Kvpf::CSP_ListViewDisplayInfo;
using Kvpf::kSPMarked;

// Runs the editing operations of sp_ against settings held in maps. SetUp gives each setting the
// operations read a plain value, so a test changes just the few it is about. A test seeds elements
// straight into the list, may mark some, and calls one operation with data_. It then compares the
// list and the undo copy as text. Seeding bypasses the operations and so leaves no undo copy,
// which lets a test tell whether the operation itself took one.
class SPEditingTest : public sptest::SpecialPagesTest {
protected:
    void SetUp() override
    {
        // The base registers the option ids and display names; the loop below only picks the
        // current value of each setting.
        SpecialPagesTest::SetUp();
        for (const auto& [feature, value] : std::vector<std::pair<std::string, std::string>>{
                 {"CoverOptions", "None"}, {"SPPaperSize", "A4"}, {"SPPaperColor", "White"},
                 {"SPPaperType", "Plain"}, {"SPTray8Inserter", "Off"}, {"SPPaperSize2nd", "A4"},
                 {"SPPaperColor2nd", "White"}, {"SPPaperType2nd", "Plain"}, {"SPTray8Inserter2nd", "Off"},
                 {"CoverPrintingOptions", "Blank"}, {"BackCoverPrintingOptions", "Blank"}, {"Units", "Millimeter"},
                 {"SPCustomPageWidth", "0"}, {"SPCustomPageLength", "0"}, {"SPCustomPageWidth2nd", "0"},
                 {"SPCustomPageLength2nd", "0"}, {"InsertOptions", "After"}, {"InsertQuantity", "1"},
                 {"InsertPages", ""}, {"ExceptionPages", ""}, {"ExceptionDuplex", "None"},
                 {"SPPaperSizeNoChange", "Off"}, {"SPPaperColorNoChange", "Off"}, {"SPPaperTypeNoChange", "Off"},
                 {"ExceptionDuplexNoChange", "Off"}})
            model_.options[feature] = value;
        // The page limit for the entry texts. An open range ends here, so the exception text "8-"
        // becomes 8-9999.
        model_.featureAttributes[{"InsertPages", "*MaxValue:"}] = {"9999"};
        model_.featureAttributes[{"ExceptionPages", "*MaxValue:"}] = {"9999"};
    }

    void Set(const std::string& feature, const std::string& value) { model_.options[feature] = value; }

    // Kind 1 is listed as a front cover and 2 as a back cover. The cover goes to the end of the
    // list whatever its kind, so a test must add a front cover first and a back cover last.
    void AddCover(std::int32_t kind, const std::string& option, const std::string& size = "A4")
    {
        auto cover = std::make_unique<CSP_CoverElement>(option, size, "White", "Plain", "Blank", "Off", "Millimeter",
                                                        0, 0, kind, 0);
        sp_.Elements().push_back(std::move(cover));
    }
    // Page 0 stands for an insert before the first page and takes the "Before" option. Elements
    // are appended unsorted, so calls must come in page order.
    void AddInsert(std::int32_t page, std::int32_t quantity = 1, const std::string& type = "Plain")
    {
        sp_.Elements().push_back(std::make_unique<CSP_InsertElement>(page == 0 ? "Before" : "After", "A4", "White",
                                                                     type, "Off", "Millimeter", quantity, page, 0,
                                                                     0, 0));
    }
    // Nothing here checks overlap or order. The seeded ranges must already be disjoint and
    // ascending, the state the operations are expected to keep.
    void AddException(std::int32_t first, std::int32_t last, const std::string& color = "White")
    {
        sp_.Elements().push_back(
            std::make_unique<CSP_ExceptionElement>("None", "A4", color, "Plain", "Millimeter", 0, 0, first, last, 0));
    }
    // Positions count from 0 in the list as it is now, covers included. The mark sits on the
    // element, so it is set once the list is seeded.
    void Mark(std::initializer_list<std::size_t> positions)
    {
        for (std::size_t i : positions) sp_.Elements()[i]->SetMark(kSPMarked);
    }

    // The list as "kind:first-last/colour" words, e.g. "F", "B", "I2x1",
    // "E4-6/Yellow".
    static std::string Describe(const Kvpf::SPElementList& list)
    {
        // Only some fields are printed. A cover's colour or an insert's colour does not show, so a
        // test about those must ask the element itself.
        std::string text;
        for (const auto& e : list) {
            if (!text.empty()) text += ' ';
            switch (e->GetKind()) {
            case Kvpf::kSPFrontCover: text += "F:" + e->GetCoverOption() + "/" + e->GetPaperSize(); break;
            case Kvpf::kSPBackCover: text += "B:" + e->GetCoverOption() + "/" + e->GetPaperSize(); break;
            case Kvpf::kSPInsert:
                text += "I" + std::to_string(e->GetPage()) + "x" + std::to_string(e->GetQuantity()) + "/" +
                        e->GetPaperType();
                break;
            default:
                text += "E" + std::to_string(e->GetFirstPage()) + "-" + std::to_string(e->GetLastPage()) + "/" +
                        e->GetPaperColor();
            }
        }
        return text;
    }
    std::string List() const { return Describe(sp_.Elements()); }
    // An empty string means an undo copy without elements, whether none was taken or an empty list
    // was saved.
    std::string Undo() const { return Describe(sp_.UndoCopy()); }

    CSP_ListViewDisplayInfo sp_;
};

TEST_F(SPEditingTest, CoverOptionsWalkThroughTheBuilderStates)
{
    // Each row starts from the list the row before it left, so the order of rows matters. Where
    // the two sizes differ, the back cover follows the second: BackOnly with A4 and A3 gives
    // "B:BackOnly/A3".
    const struct {
        const char* option;
        const char* size;
        const char* size2nd;
        const char* list;
    } kSteps[] = {
        {"None", "A4", "A4", "I3x1/Plain"},
        {"Both", "A3", "A3", "F:Both/A3 I3x1/Plain B:Both/A3"},
        {"FrontOnly", "A4", "A3", "F:FrontOnly/A4 I3x1/Plain"},
        {"BothDifferent", "A4", "SRA3", "F:BothDifferent/A4 I3x1/Plain B:BothDifferent/SRA3"},
        {"BackOnly", "A4", "A3", "I3x1/Plain B:BackOnly/A3"},
        {"None", "A4", "A4", "I3x1/Plain"},
    };
    // The insert must survive each step and stay between the covers.
    AddInsert(3);
    std::string before = List();
    for (const auto& step : kSteps) {
        Set("CoverOptions", step.option);
        Set("SPPaperSize", step.size);
        Set("SPPaperSize2nd", step.size2nd);
        EXPECT_EQ(sp_.RebuildCovers(&data_), 0) << step.option;
        EXPECT_EQ(List(), step.list) << step.option;
        // The first row leaves the list as it was, so there is no step to undo. In the other rows
        // covers may be both removed and added, yet the undo copy has to be the list from before
        // the whole step.
        if (List() != before) {
            EXPECT_EQ(Undo(), before) << step.option << ": one undo reverts the step";
        }
        before = List();
    }
}

TEST_F(SPEditingTest, CoversEqualToTheSettingsAreLeftAloneWithTheUndoCopy)
{
    // Both covers carry the same values SetUp puts in the settings, so a rebuild finds nothing to
    // replace.
    AddCover(1, "Both");
    AddInsert(2);
    AddCover(2, "Both");
    Set("CoverOptions", "Both");
    // Cleared first, so that a set flag afterwards could come only from RebuildCovers.
    sp_.SetChanged(false);
    EXPECT_EQ(sp_.RebuildCovers(&data_), 0);
    EXPECT_EQ(List(), "F:Both/A4 I2x1/Plain B:Both/A4");
    EXPECT_EQ(Undo(), "");
    EXPECT_FALSE(sp_.IsChanged());
}

TEST_F(SPEditingTest, AFrontCoverDropsTheLeadingBeforeInsertsAndAnOnlyBackCover)
{
    // The insert on page 0 would lie ahead of page 1, where the front cover goes, so it is
    // dropped. The one after page 2 stays. The back cover goes because FrontOnly asks for none.
    AddInsert(0);
    AddInsert(2);
    AddCover(2, "BackOnly");
    Set("CoverOptions", "FrontOnly");
    sp_.RebuildCovers(&data_);
    EXPECT_EQ(List(), "F:FrontOnly/A4 I2x1/Plain");
}

TEST_F(SPEditingTest, AFrontOnlyCoverThenBothLeavesOneFrontAndOneBackCover)
{
    Set("CoverOptions", "FrontOnly");
    sp_.RebuildCovers(&data_);
    // The front cover from the first call has to be replaced, not joined by a second one.
    Set("CoverOptions", "Both");
    sp_.RebuildCovers(&data_);
    EXPECT_EQ(List(), "F:Both/A4 B:Both/A4");
}

TEST_F(SPEditingTest, InsertPagesBecomeAfterInsertsInPageOrderAndPageZeroABeforeInsert)
{
    AddException(5, 7);
    // The text names pages 0, 1, 2, 3 and 5, giving five inserts of two sheets each. The insert
    // after page 5 is listed behind the exception 5-7, as that range starts on the same page.
    Set("InsertPages", "0-3, 5");
    Set("InsertQuantity", "2");
    EXPECT_EQ(sp_.AddInserts(&data_), 0);
    EXPECT_EQ(List(), "I0x2/Plain I1x2/Plain I2x2/Plain I3x2/Plain E5-7/White I5x2/Plain");
    EXPECT_EQ(Undo(), "E5-7/White");
    // A second insert after page 5 follows the first.
    Set("InsertPages", "5");
    Set("InsertQuantity", "3");
    sp_.AddInserts(&data_);
    EXPECT_EQ(List(), "I0x2/Plain I1x2/Plain I2x2/Plain I3x2/Plain E5-7/White I5x2/Plain I5x3/Plain");
}

TEST_F(SPEditingTest, InsertsStopAt250OnBothPaths)
{
    // With 240 inserts present, "1-11" would make 251 and is refused as a whole, not filled up to
    // the limit. "1-10" makes exactly 250 and passes.
    for (int page = 1; page <= 240; ++page) AddInsert(page);
    Set("InsertPages", "1-11");
    EXPECT_EQ(sp_.AddInserts(&data_), 1);
    EXPECT_EQ(sp_.Elements().size(), 240u);
    Set("InsertPages", "1-10");
    EXPECT_EQ(sp_.AddInserts(&data_), 0);
    EXPECT_EQ(sp_.Elements().size(), 250u);
    EXPECT_FALSE(sp_.CanAddInsert());
    const std::string full = List();
    // The single insert before page 1 must meet the same limit, though it does not come from a
    // page list.
    Set("InsertOptions", "Before");
    EXPECT_EQ(sp_.AddInserts(&data_), 1) << "the 251st insert, before page 1";
    EXPECT_EQ(List(), full);
}

TEST_F(SPEditingTest, ABeforeInsertBehindAFrontCoverIsRefusedWithACode)
{
    AddCover(1, "FrontOnly");
    Set("InsertOptions", "Before");
    sp_.SetChanged(false);
    // The refusal has its own code, and neither the list nor the changed flag may be touched.
    EXPECT_EQ(sp_.AddInserts(&data_), Kvpf::kSPEditBeforeRefused);
    EXPECT_EQ(List(), "F:FrontOnly/A4");
    EXPECT_FALSE(sp_.IsChanged());
}

TEST_F(SPEditingTest, EditingOneInsertKeepsItsPageOrMovesItWithOneUndo)
{
    AddInsert(2);
    AddInsert(5);
    // With one insert marked, the page text counts. Naming its own page 2 changes the paper type
    // in place.
    Mark({0});
    Set("InsertPages", "2");
    Set("SPPaperType", "Recycled");
    EXPECT_EQ(sp_.ApplyInsertEdit(&data_), 0);
    EXPECT_EQ(List(), "I2x1/Recycled I5x1/Plain");

    // There is no new Mark call, so the first edit must have kept the mark. The insert now moves
    // behind page 5, and its removal and return count as one undo step.
    Set("InsertPages", "7");
    EXPECT_EQ(sp_.ApplyInsertEdit(&data_), 0);
    EXPECT_EQ(List(), "I5x1/Plain I7x1/Recycled");
    EXPECT_EQ(Undo(), "I2x1/Recycled I5x1/Plain");
}

TEST_F(SPEditingTest, EditingSeveralInsertsKeepsPagesAndTheNoChangeValues)
{
    AddInsert(2, 1, "Plain");
    AddInsert(5, 1, "Recycled");
    // With two inserts marked, the page text "9" is ignored and pages 2 and 5 stay. The type's
    // no-change switch is on, so "Tab1" is ignored as well, while the colour and the quantity
    // reach both.
    Mark({0, 1});
    Set("InsertPages", "9");
    Set("SPPaperTypeNoChange", "On");
    Set("SPPaperType", "Tab1");
    Set("SPPaperColor", "Yellow");
    Set("InsertQuantity", "2");
    EXPECT_EQ(sp_.ApplyInsertEdit(&data_), 0);
    EXPECT_EQ(List(), "I2x2/Plain I5x2/Recycled");
    EXPECT_EQ(sp_.Elements()[0]->GetPaperColor(), "Yellow");
    AddException(8, 8);
    // The two inserts are still marked, so marking the exception makes the selection mixed.
    sp_.Elements()[2]->SetMark(kSPMarked);
    EXPECT_EQ(sp_.ApplyInsertEdit(&data_), 5) << "a mixed selection";
}

TEST_F(SPEditingTest, ExceptionPagesStayDisjointWithTheNewSettingsOnTheNewPages)
{
    // The new range wins where it overlaps an old one, which is cut or swallowed: 4-6 splits 1-10
    // into three. Touching ranges with equal settings join, so 3-5 and 6-8 become 3-8, but 3-5 and
    // 7-8 stay apart because page 6 is missing. In the fifth row 2-4 shrinks to 2-2 and 3-8 grows
    // to 3-9. The reversed "5-3" adds nothing and still returns 0.
    const struct {
        std::vector<std::tuple<int, int, std::string>> old;
        const char* pages;
        const char* color;
        const char* list;
    } kCases[] = {
        {{{1, 10, "White"}}, "4-6", "Yellow", "E1-3/White E4-6/Yellow E7-10/White"},
        {{{3, 5, "White"}}, "1-10", "Yellow", "E1-10/Yellow"},
        {{{6, 8, "White"}}, "3-5", "White", "E3-8/White"},
        {{{7, 8, "White"}}, "3-5", "White", "E3-5/White E7-8/White"},
        {{{2, 4, "White"}, {8, 9, "Yellow"}}, "3-8", "Yellow", "E2-2/White E3-9/Yellow"},
        {{}, "8-", "White", "E8-9999/White"},
        {{}, "-3", "White", "E1-3/White"},
        {{{1, 1, "White"}}, "5-3", "Yellow", "E1-1/White"},
    };
    for (const auto& c : kCases) {
        // Empties the list, so no row sees the ranges of the one before.
        sp_.Reset();
        for (const auto& [first, last, color] : c.old) AddException(first, last, color);
        Set("ExceptionPages", c.pages);
        Set("SPPaperColor", c.color);
        EXPECT_EQ(sp_.AddExceptions(&data_), 0) << c.pages;
        EXPECT_EQ(List(), c.list) << c.pages;
    }
}

TEST_F(SPEditingTest, ExceptionPagesGoBetweenInsertsAndBeforeTheBackCover)
{
    AddCover(1, "Both");
    AddInsert(2);
    AddInsert(6);
    AddCover(2, "Both");
    // Pages 4-5 fall between the inserts at 2 and 6. Page 9 lies past the last insert but must
    // still come ahead of the back cover.
    Set("ExceptionPages", "4-5, 9");
    EXPECT_EQ(sp_.AddExceptions(&data_), 0);
    EXPECT_EQ(List(), "F:Both/A4 I2x1/Plain E4-5/White I6x1/Plain E9-9/White B:Both/A4");
}

TEST_F(SPEditingTest, MoreThan250ExceptionPagesLeaveListAndUndoAsBefore)
{
    // The odd pages 1 to 499 make 250 exceptions, none touching another.
    for (int page = 1; page <= 500; page += 2) AddException(page, page, "Yellow");
    sp_.SaveUndoCopy();
    // The list now has 249 elements and the undo copy 250, so a copy taken by the refused call
    // would show.
    sp_.Elements().pop_back();
    const std::string list = List();
    const std::string undo = Undo();
    // Two pages that do not touch need two elements, and 249 + 2 is 251. One alone would have
    // fitted.
    Set("ExceptionPages", "1000, 1002");
    EXPECT_EQ(sp_.AddExceptions(&data_), 3);
    EXPECT_EQ(List(), list);
    EXPECT_EQ(Undo(), undo);
}

TEST_F(SPEditingTest, EditingSeveralExceptionPagesJoinsThemWithTheirNewEqualNeighbours)
{
    AddException(1, 2, "White");
    AddException(3, 4, "Yellow");
    AddException(5, 6, "White");
    AddException(8, 9, "Yellow");
    // Turning 1-2 and 5-6 yellow makes them equal to the unmarked 3-4 between them, so all three
    // join as 1-6. Page 7 keeps 8-9 apart.
    Mark({0, 2});
    Set("SPPaperColor", "Yellow");
    EXPECT_EQ(sp_.ApplyExceptionEdit(&data_), 0);
    EXPECT_EQ(List(), "E1-6/Yellow E8-9/Yellow");
    EXPECT_EQ(Undo(), "E1-2/White E3-4/Yellow E5-6/White E8-9/Yellow");
}

TEST_F(SPEditingTest, EditingOneExceptionPageMovesItsPages)
{
    AddException(1, 2, "White");
    AddException(5, 6, "White");
    Mark({0});
    // The marked range gives up pages 1-2 and becomes 4-4, which touches the equal 5-6 and joins
    // it as 4-6.
    Set("ExceptionPages", "4");
    EXPECT_EQ(sp_.ApplyExceptionEdit(&data_), 0);
    EXPECT_EQ(List(), "E4-6/White");
    EXPECT_EQ(Undo(), "E1-2/White E5-6/White");
    // The joined range is the only element left, so clearing its mark leaves no selection.
    sp_.Elements()[0]->SetMark(0);
    EXPECT_EQ(sp_.ApplyExceptionEdit(&data_), 5) << "nothing marked";
}

}  // namespace
