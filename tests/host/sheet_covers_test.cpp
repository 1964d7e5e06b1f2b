// drvhost sheet: Add Covers and Add Inserts opened from the Special Pages
// tab. OK of the dialog and the sheet stores the covers and inserts made
// from the dialog's settings; Cancel leaves the list and the settings; a
// refused page list or a list past 250 inserts says so and adds nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "sheet_pagelist_fixture.h"
#include "support/sp_records.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetCoversTest : public hosttest::SheetSpecialPagesTest {
protected:
    // The byte of the stored list at the offset, in hex.
    std::string StoredByte(std::size_t offset) { return Stored().substr(offset * 2, 2); }
};

TEST_F(SheetCoversTest, BothCoversOnA3StoreAFrontAndABackCoverThatTheTicketShows)
{
    const ProcessResult r = Sheet("click BTN_T010_AddCovers\n"
                                  "select CMB_D035_CoverOptions Front and Back Cover\n"
                                  "click BTN_D035_CoverSelectPaper\nchoose A3\nlist\nok\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("dialog \"Add Covers\""), std::string::npos) << r.out;
    // Each summary names its lines as the job's paper is named; its title
    // says whose paper it is.
    EXPECT_NE(r.out.find("\"Paper Size: A3 | Paper Color: White | Paper Type: Plain\" EDT_D035_BackCoverPaperSummary"),
              std::string::npos)
        << "the back set follows the front\n"
        << r.out;
    EXPECT_NE(r.out.find("closed \"Add Covers\" IDOK"), std::string::npos);
    const std::vector<std::string> rows = LastRows(r.out);
    ASSERT_EQ(rows.size(), 2u) << r.out;
    EXPECT_EQ(rows[0], "row #0 \"Front\" \"Cover\" \"Blank; A3, White, Plain\"");
    EXPECT_EQ(rows[1], "row #1 \"Back\" \"Cover\" \"Blank; A3, White, Plain\"");

    const std::string stored = Stored();
    EXPECT_EQ(stored.substr(0, 8), "02000000");
    for (std::size_t record : {std::size_t{4}, std::size_t{4 + 14}}) {
        EXPECT_EQ(StoredByte(record + 2), "03") << "cover option Both";
        EXPECT_EQ(StoredByte(record + 3) + StoredByte(record + 4), "0000") << "A3";
        EXPECT_EQ(StoredByte(record + 8), "00") << "inserter off";
    }
    EXPECT_EQ(StoredByte(4), "01");
    EXPECT_EQ(StoredByte(4 + 14), "02");

    const std::string ticket =
        Output({"ticket", kSamplePrinter, "--devmode", devmode_, "--set", "pfsst_QPIF_SpecialPages=ON"});
    EXPECT_NE(ticket.find("<cover-front"), std::string::npos) << ticket;
    EXPECT_NE(ticket.find("<cover-back"), std::string::npos) << ticket;
}

TEST_F(SheetCoversTest, ASummaryOpensItsSetsMenuAndOnlyBothCoversShareTheChoice)
{
    // The inserter is the finisher's separators/covers tray.
    ASSERT_EQ(Run({"set", kSamplePrinter, "SeparatorsCoversTray", "True"}).exitCode, 0);
    const ProcessResult r = Sheet("click BTN_T010_AddCovers\nselect CMB_D035_CoverOptions Front Cover\n"
                                  "click EDT_D035_CoverPaperSummary\nchoose Yellow\nlist\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const std::size_t menu = r.out.find("menu: A3 | A4");
    ASSERT_NE(menu, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("| Sheet from the Inserter", menu), std::string::npos) << "the front set's own inserter";
    EXPECT_NE(r.out.find("Paper Color: Yellow | Paper Type: Plain\" EDT_D035_CoverPaperSummary", menu),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Paper Color: White | Paper Type: Plain\" EDT_D035_BackCoverPaperSummary", menu),
              std::string::npos)
        << "front cover only: no copy";
}

TEST_F(SheetCoversTest, CancelOfAddCoversKeepsTheListAndEverySetting)
{
    Store(sprecords::Summary({sprecords::Insert(4, 0)}, 1));
    // The settings as a sheet closed with OK leaves them.
    ASSERT_EQ(Sheet("ok\n").exitCode, 0);
    const std::string list = Stored();
    const std::string values = Output({"values", kSamplePrinter, "--devmode", devmode_});
    const ProcessResult r = Sheet("click BTN_T010_AddCovers\n"
                                  "select CMB_D035_CoverOptions Front and Back Cover\n"
                                  "click BTN_D035_CoverSelectPaper\nchoose A3\ncancel\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("closed \"Add Covers\" IDCANCEL"), std::string::npos) << r.out;
    EXPECT_EQ(Stored(), list);
    EXPECT_EQ(Output({"values", kSamplePrinter, "--devmode", devmode_}), values);
}

TEST_F(SheetCoversTest, InsertsAfterTheTypedPagesTakeTheQuantity)
{
    const ProcessResult r = Sheet("click BTN_T010_AddInserts\ntype EDT_D036_InsertPages 2, 5\n"
                                  "type SPN_D036_InsertQuantity 2\nok\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const std::vector<std::string> rows = LastRows(r.out);
    ASSERT_EQ(rows.size(), 2u) << r.out;
    EXPECT_EQ(rows[0].rfind("row #0 \"2\" \"Insert\" \"Sheets: 2; ", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("row #1 \"5\" \"Insert\" \"Sheets: 2; ", 0), 0u) << rows[1];
    const std::string stored = Stored();
    EXPECT_EQ(stored.substr(0, 8), "02000000");
    // The quantity and page words of the first 17-byte insert record.
    EXPECT_EQ(stored.substr(2 * (4 + 9), 8), "02000200");
}

TEST_F(SheetCoversTest, RefusedPageListsSayWhyAndAddNothing)
{
    const struct {
        const char* pages;
        const char* caption;
    } kCases[] = {
        {"0", "Pages"}, {"a", "Pages"}, {"5-3", "Page Range"}, {"-3 7-", "Page Range"}, {"3-", "Insert Pages"},
    };
    for (const auto& c : kCases) {
        const ProcessResult r = Sheet(std::string("answer ok\nclick BTN_T010_AddInserts\ntype EDT_D036_InsertPages ") +
                                      c.pages + "\nok\nlist\nok\n");
        ASSERT_EQ(r.exitCode, 0) << c.pages << "\n" << r.err << r.out;
        EXPECT_NE(r.out.find(std::string("message \"") + c.caption + "\""), std::string::npos) << c.pages << r.out;
        EXPECT_TRUE(LastRows(r.out).empty()) << c.pages << r.out;
        EXPECT_EQ(Stored().substr(0, 8), "00000000") << c.pages;
    }
}

TEST_F(SheetCoversTest, The251stInsertIsRefusedWithTheLimitMessage)
{
    // The Add Inserts button is disabled at the limit: 249 stored, and two
    // pages typed.
    std::vector<std::vector<std::uint8_t>> inserts;
    for (unsigned page = 1; page <= 249; ++page) inserts.push_back(sprecords::Insert(page, 0));
    Store(sprecords::Summary(inserts, 249));
    const ProcessResult r = Sheet("answer ok\nclick BTN_T010_AddInserts\ntype EDT_D036_InsertPages 300-301\n"
                                  "ok\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("message \"Insert Pages\": No more than 250 inserts"), std::string::npos) << r.out;
    EXPECT_EQ(Stored().substr(0, 8), "f9000000") << "still 249";
}

}  // namespace
