// drvhost sheet on the Add Exceptions dialog, the special papers' custom
// size and the special-pages dialog of the finishing tab: exception pages
// stay disjoint and in page order, reversed ranges are refused, a custom
// width larger than the length is turned upright, and the constraint the
// checker's flag feeds dims stapling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_pagelist_fixture.h"

namespace {

using hosttest::SheetSpecialPagesTest;

// The lower and upper bounds of the ticket's page overrides, in order.
std::vector<std::string> OverrideBounds(const std::string& ticket)
{
    std::vector<std::string> bounds;
    const std::size_t begin = ticket.find("<page-overrides");
    const std::size_t end = ticket.find("</page-overrides>");
    std::size_t at = ticket.find("<pages ", begin);
    while (at != std::string::npos && at < end) {
        const auto number = [&](const char* tag, std::size_t from) {
            const std::size_t start = ticket.find('>', ticket.find(tag, from)) + 1;
            return ticket.substr(start, ticket.find('<', start) - start);
        };
        bounds.push_back(number("<lower-bound", at) + "-" + number("<upper-bound", at));
        at = ticket.find("<pages ", at + 1);
    }
    return bounds;
}

TEST_F(SheetSpecialPagesTest, ExceptionPagesAddedOverOthersStayDisjointInPageOrderUpToTheTicket)
{
    const hosttest::ProcessResult r = Sheet(
        "click BTN_T010_AddExceptions\ntype 3701 1-10\nok\n"
        "click BTN_T010_AddExceptions\ntype 3701 4-6\nselect 3702 #1\nok\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(LastRows(r.out), (std::vector<std::string>{
                                   R"(row #0 "1-3" "Exception" "Letter, White, Plain")",
                                   R"(row #1 "4-6" "Exception" "2-Sided, Flip on Long Edge; Letter, White, Plain")",
                                   R"(row #2 "7-10" "Exception" "Letter, White, Plain")"}));
    const std::string ticket =
        Output({"ticket", hosttest::kSamplePrinter, "--devmode", devmode_, "--set", "pfsst_QPIF_SpecialPages=ON"});
    EXPECT_EQ(OverrideBounds(ticket), (std::vector<std::string>{"1-3", "4-6", "7-10"})) << ticket;
    EXPECT_NE(ticket.find("two-sided-long-edge"), std::string::npos);
}

TEST_F(SheetSpecialPagesTest, OverlappingRangesOfOneSettingMergeAndAReversedRangeIsRefused)
{
    const hosttest::ProcessResult r = Sheet(
        "click BTN_T010_AddExceptions\ntype 3701 1-3,2-5\nok\n"
        "click BTN_T010_AddExceptions\ntype 3701 5-3\nanswer ok\nkey 3701 tab\nlist\ncancel\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("message \"Page Range\": In Pages a range must start at its lower page number."),
              std::string::npos)
        << r.out;
    // The refused text gives way to the one before it (empty: a new list).
    const std::size_t refused = r.out.find("message \"Page Range\"");
    EXPECT_NE(r.out.find("  3701 Edit enabled \"\"", refused), std::string::npos);
    EXPECT_EQ(LastRows(r.out), (std::vector<std::string>{R"(row #0 "1-5" "Exception" "Letter, White, Plain")"}));
}

TEST_F(SheetSpecialPagesTest, AWiderThanLongCustomSizeIsTurnedUprightWithItsMessage)
{
    // The sample's units are inches here: 11.81 x 8.27 in is 3000 x 2100
    // tenths of a millimetre.
    const hosttest::ProcessResult r = Sheet(
        "click BTN_T010_AddExceptions\nclick 3708\ntype 4001 11.81\ntype 4002 8.27\nkey 4002 tab\nanswer ok\nok\n"
        "click 3708\nlist\ncancel\ncancel\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("Width and length have been exchanged."), std::string::npos) << r.out;
    const std::size_t reopened = r.out.rfind("dialog \"Custom Size\"");
    ASSERT_NE(reopened, std::string::npos);
    EXPECT_NE(r.out.find("4001 Edit enabled \"8.27\"", reopened), std::string::npos) << r.out.substr(reopened);
    EXPECT_NE(r.out.find("4002 Edit enabled \"11.81\"", reopened), std::string::npos) << r.out.substr(reopened);
}

TEST_F(SheetSpecialPagesTest, TheSPPagesDialogOpensFromTheFinishingTab)
{
    const hosttest::ProcessResult r =
        Sheet("page Finishing\nclick BTN_T004_SpecialPages\nclick 4502\ntype 3701 2\nok\nok\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("dialog \"Special Pages\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("closed \"Special Pages\" IDOK"), std::string::npos) << r.out;
    EXPECT_NE(Stored().rfind("01000000", 0), std::string::npos) << "one exception page stored: " << Stored();
}

TEST_F(SheetSpecialPagesTest, TheExceptionPageFlagDimsStapling)
{
    // The flag is a setting of the checker, not of the user: the sample's
    // constraint on it is what the finishing tab obeys.
    const std::string raised = Output({"check", hosttest::kSamplePrinter, "--set", "SP_CNST_6589=True"});
    EXPECT_NE(raised.find("StapleInMenu 8 DIMOUT"), std::string::npos) << raised;
    const std::string lowered = Output({"check", hosttest::kSamplePrinter, "--set", "SP_CNST_6589=False"});
    EXPECT_EQ(lowered.find("StapleInMenu 8"), std::string::npos) << lowered;
}

// The stapling combo's state each time the finishing page is shown.
std::vector<std::string> StaplingStates(const std::string& out)
{
    std::vector<std::string> states;
    for (std::size_t at = out.find("page 3 \"Finishing\""); at != std::string::npos;
         at = out.find("page 3 \"Finishing\"", at + 1)) {
        const std::size_t line = out.find("1115 ComboBox ", at);
        if (line == std::string::npos) break;
        const std::size_t start = line + 14;
        states.push_back(out.substr(start, out.find(' ', start) - start));
    }
    return states;
}

TEST_F(SheetSpecialPagesTest, LeavingThePageDimsStaplingWhileAnExceptionPageExistsAndUndoBringsTheDimBack)
{
    // Each move to the finishing page leaves the special-pages page and runs
    // the checker over the list as it is then: deleting the exception lifts
    // the dim, undoing the delete restores the list and the next exit
    // raises the flag again.
    const hosttest::ProcessResult r = Sheet(
        "click BTN_T010_AddExceptions\ntype 3701 1-3\nok\npage Finishing\n"
        "page Special Pages\nanswer yes\nclick BTN_T010_SpecialPagesDeleteAll\npage Finishing\n"
        "page Special Pages\nclick BTN_T010_SpecialPagesUndo\nlist\npage Finishing\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(StaplingStates(r.out), (std::vector<std::string>{"disabled", "enabled", "disabled"})) << r.out;
    EXPECT_EQ(LastRows(r.out), (std::vector<std::string>{R"(row #0 "1-3" "Exception" "Letter, White, Plain")"}));
    EXPECT_EQ(Stored().rfind("01000000", 0), 0u) << "the restored exception page is stored: " << Stored();
}

}  // namespace
