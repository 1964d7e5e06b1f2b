// drvhost sheet on the sample's Special Pages tab: the summary list shows the
// stored special pages, and Delete All, Undo, the move buttons, the cover
// pair and the separator pages act on the list stored in the devmode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "sheet_pagelist_fixture.h"
#include "support/sp_records.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

using sprecords::Cover;
using sprecords::Insert;
using sprecords::Summary;

using hosttest::SheetSpecialPagesTest;

// Four sheet runs on one devmode file: delete, reopen, delete with undo, and a refused delete.
// Each run ends with ok, so what it leaves stored is what the next one opens with.
TEST_F(SheetSpecialPagesTest, DeleteAllAnsweredYesStoresAnEmptyListAndUndoBringsTheSameBytesBack)
{
    // The second argument is the element count, given apart from the records themselves.
    const std::string three = Summary({Insert(2, 0), Insert(5, 0), Insert(9, 0)}, 3);
    Store(three);
    // Read back through the host rather than taken from the bytes of three, so the later
    // comparisons set hex text against hex text.
    const std::string before = Stored();

    // The answer stands before the click because the message comes up while the click is being
    // carried out.
    ProcessResult r = Sheet("list\nanswer yes\nclick BTN_T010_SpecialPagesDeleteAll\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const std::size_t first = r.out.find("LST_T010_SpecialPagesSummary\n");
    // Nothing was selected by the script: the first row is selected as the sheet opens.
    EXPECT_NE(r.out.find("    row #0 \"2\" \"Insert\" \"Sheets: 1; A4, White, Plain\" [selected]\n", first),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("    row #2 \"9\" \"Insert\"", first), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("message \"Delete All Entries\""), std::string::npos) << r.out;
    EXPECT_TRUE(LastRows(r.out).empty()) << r.out;
    // LastLineOf strips the indent, so a find result of 0 means the line begins with this control
    // number and state.
    EXPECT_EQ(LastLineOf(r.out, "BTN_T010_SpecialPagesUndo").find("4407 Button enabled"), 0u) << r.out;
    // Ten hex digits are five bytes: a four-byte count of 0, then the end byte.
    EXPECT_EQ(Stored().substr(0, 10), "0000000000") << "a list of 0 elements with its end byte";

    r = Sheet("list\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // A new sheet loads the empty list: nothing to undo.
    EXPECT_TRUE(LastRows(r.out).empty());
    EXPECT_EQ(LastLineOf(r.out, "BTN_T010_SpecialPagesUndo").find("4407 Button disabled"), 0u) << r.out;

    // The first run's ok left an empty list in the devmode, so the three inserts are stored again.
    Store(three);
    // Delete and undo have to share one sheet, since a reopened sheet has nothing to undo.
    r = Sheet("answer yes\nclick BTN_T010_SpecialPagesDeleteAll\nclick BTN_T010_SpecialPagesUndo\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(LastRows(r.out).size(), 3u) << r.out;
    EXPECT_EQ(Stored(), before);

    // No new Store is needed: the undo run left the three inserts in place, and a refused delete
    // must leave them too.
    r = Sheet("answer no\nclick BTN_T010_SpecialPagesDeleteAll\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(LastRows(r.out).size(), 3u);
    EXPECT_EQ(Stored(), before);
}

TEST_F(SheetSpecialPagesTest, MovingAnInsertUpSwapsItWithTheInsertOfItsPageOnly)
{
    // After page 2; after page 5 on Plain, after page 5 on Recycled.
    Store(Summary({Insert(2, 0), Insert(5, 0), Insert(5, 1)}, 3));
    // "#2" picks a row by its index from 0, here the Recycled insert. Selecting by the text "5"
    // could not tell the two inserts of that page apart.
    const ProcessResult r = Sheet("select LST_T010_SpecialPagesSummary #2\nlist\n"
                                  "click BTN_T010_IncreasePageOrder\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const std::vector<std::string> rows = LastRows(r.out);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    EXPECT_EQ(rows[0], "row #0 \"2\" \"Insert\" \"Sheets: 1; A4, White, Plain\"");
    // The selection travels with the moved insert, so a second click would act on the same one.
    EXPECT_EQ(rows[1], "row #1 \"5\" \"Insert\" \"Sheets: 1; A4, White, Recycled\" [selected]");
    EXPECT_EQ(rows[2], "row #2 \"5\" \"Insert\" \"Sheets: 1; A4, White, Plain\"");
    // The insert after page 2 is no insert of page 5: no further up.
    EXPECT_EQ(LastLineOf(r.out, "BTN_T010_IncreasePageOrder").find("4405 Button disabled"), 0u) << r.out;
    EXPECT_EQ(LastLineOf(r.out, "BTN_T010_DecreasePageOrder").find("4406 Button enabled"), 0u) << r.out;
    // The digits read start at 8 + 34 + 12 = 54: 8 for the four-byte count, 34 for the first
    // 17-byte record, and 12 for six bytes into the second, where the paper's number lies. A
    // change of the record's size or layout moves this offset.
    EXPECT_EQ(Stored().substr(0, 8 + 2 * 3 * 34).substr(8 + 2 * 17 + 12, 2), "01") << "the Recycled insert is second";
}

TEST_F(SheetSpecialPagesTest, ClickingOneCoverSelectsBothAndDeleteRemovesBoth)
{
    // The insert sits between the covers, so the pair is not a run of neighbouring rows.
    Store(Summary({Cover(1, 3), Insert(4, 0), Cover(2, 3)}, 3));
    const ProcessResult r = Sheet("select LST_T010_SpecialPagesSummary Back\nlist\n"
                                  "answer yes\nclick BTN_T010_SpecialPagesDelete\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const std::size_t first = r.out.find("LST_T010_SpecialPagesSummary\n", r.out.find("select") == std::string::npos ? 0 : 0);
    (void)first;
    // The text before the delete message holds the listing made after the select, so the checks
    // below see the selection and not the final list.
    const std::size_t afterSelect = r.out.find("message \"Delete Entry\"");
    const std::string listing = r.out.substr(0, afterSelect);
    EXPECT_NE(listing.rfind("row #0 \"Front\" \"Cover\""), std::string::npos);
    EXPECT_NE(listing.rfind("\"Front\" \"Cover\" \"Print on Outside; A4, White, Plain\" [selected]"), std::string::npos)
        << listing;
    EXPECT_NE(listing.rfind("\"Back\" \"Cover\" \"Print on Outside; A4, White, Plain\" [selected]"), std::string::npos)
        << listing;
    const std::vector<std::string> rows = LastRows(r.out);
    ASSERT_EQ(rows.size(), 1u) << r.out;
    // The remaining insert moves up to row 0 and takes the selection.
    EXPECT_EQ(rows[0], "row #0 \"4\" \"Insert\" \"Sheets: 1; A4, White, Plain\" [selected]");
}

TEST_F(SheetSpecialPagesTest, ARecordWithLengthZeroListsWhatPrecedesIt)
{
    std::vector<std::uint8_t> broken = Insert(7, 0);
    // A record of length zero gives no step to the next one. The count still says 2, so the
    // reading has to end at this record and not by the count.
    broken[1] = 0;
    Store(Summary({Insert(3, 0), broken}, 2));
    const ProcessResult r = Sheet("list\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const std::vector<std::string> rows = LastRows(r.out);
    ASSERT_EQ(rows.size(), 1u) << r.out;
    EXPECT_EQ(rows[0].find("row #0 \"3\" \"Insert\""), 0u);
}

TEST_F(SheetSpecialPagesTest, TheStoredListReachesTheSpecialPagesTicket)
{
    Store(Summary({Insert(2, 0), Insert(5, 1)}, 2));
    // Without "#" the 2 is matched against the row's text, the page number. The list has only rows
    // 0 and 1, so it could not be an index.
    ASSERT_EQ(Sheet("answer yes\nselect LST_T010_SpecialPagesSummary 2\nclick BTN_T010_SpecialPagesDelete\nok\n").exitCode, 0);
    const std::string ticket =
        Output({"ticket", kSamplePrinter, "--devmode", devmode_, "--set", "pfsst_QPIF_SpecialPages=ON"});
    EXPECT_NE(ticket.find("<insert-after-page-number syntax=\"integer\">5</insert-after-page-number>"),
              std::string::npos)
        << ticket;
    // The closing "<" keeps a page such as 20 from matching.
    EXPECT_EQ(ticket.find("<insert-after-page-number syntax=\"integer\">2<"), std::string::npos) << ticket;
}

struct SeparatorCase {
    // Becomes the test's name suffix, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* typed;
    const char* message;  // a piece of the message's text; empty: accepted
    const char* stored;   // the first three separator settings after OK
};

class SheetSeparatorsTest : public SheetSpecialPagesTest,
                            public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(SheetSeparatorsTest, TheSeparatorPagesAreStoredSortedOrRefusedWithTheirMessage)
{
    const SeparatorCase& c = GetParam();
    // The pages' box takes numbers once separators are to be inserted.
    const ProcessResult r = Sheet(std::string("answer ok\nclick BTN_T010_SeparatorsCovers\nclick CHK_D008_InsertSeparators\n"
                                              "type EDT_D008_SeparatorLocations ") +
                                  c.typed + "\nok\nok\n");
    // A refused entry still ends with exit code 0; the refusal shows only in the message and in
    // the stored values.
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    if (*c.message != '\0') {
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    } else {
        EXPECT_EQ(r.out.find("message \""), std::string::npos) << r.out;
    }
    const std::string values = Output({"values", kSamplePrinter, "--devmode", devmode_});
    std::string stored;
    // Four settings are joined by commas: the first three and number 20, the last one a full list
    // reaches.
    for (const char* name : {"SeparatorLocation01", "SeparatorLocation02", "SeparatorLocation03", "SeparatorLocation20"}) {
        // The leading blanks and the colon tie the match to the whole setting name.
        const std::size_t at = values.find(std::string("  ") + name + ":");
        const std::size_t start = values.find("value \"", at) + 7;
        stored += (stored.empty() ? "" : ",") + values.substr(start, values.find('"', start) - start);
    }
    EXPECT_EQ(stored, c.stored);
}

// "10,3,3" is stored as 3,3,10 with the duplicate kept, and an unused setting reads 0. The pages 2
// to 21 are exactly 20 numbers, so setting 20 holds 21; adding page 22 goes over the limit and
// nothing is stored.
INSTANTIATE_TEST_SUITE_P(
    Separators, SheetSeparatorsTest,
    ::testing::Values(SeparatorCase{"sorted", "10,3,3", "", "3,3,10,0"},
                      SeparatorCase{"a_space", "3, 5", "separated by commas and without spaces", "0,0,0,0"},
                      SeparatorCase{"twenty_one", "2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22",
                                    "No more than 20 separator pages", "0,0,0,0"},
                      SeparatorCase{"twenty", "2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21", "",
                                    "2,3,4,21"}),
    [](const ::testing::TestParamInfo<SeparatorCase>& info) { return std::string(info.param.name); });

}  // namespace
