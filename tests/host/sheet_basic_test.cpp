// drvhost sheet with the Basic tab's PLW controls: the poster fit check
// after a zoom edit (too large, too small, nothing between) and when the
// sheet opens; a sample print refused with one copy and taken with two,
// whose copies then cannot step below two; zoom texts that are no whole
// number in range refused also under a booklet layout; list items picked by
// their option keyword.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

class SheetBasicTest : public hosttest::SamplePrinterHostTest {
protected:
    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        if (HasFatalFailure()) return;
        // The user's settings exist once a sheet has been opened; the
        // printer language is set over them.
        WriteHostFile(File("open.txt"), "cancel\n");
        ASSERT_EQ(Run({"sheet", kSamplePrinter, "document", "--script", File("open.txt")}).exitCode, 0);
        ASSERT_EQ(Run({"set-value", kSamplePrinter, "PDLKind", "PLW"}).exitCode, 0);
    }
    // Sets each FEATURE OPTION pair into the devmode file.
    void Settings(const char* devmode, std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        for (const auto& [feature, option] : pairs)
            ASSERT_EQ(Run({"set", kSamplePrinter, feature, option, "--devmode", File(devmode)}).exitCode, 0) << feature;
    }
    ProcessResult Sheet(const char* devmode, const std::string& script)
    {
        return SamplePrinterHostTest::Sheet(script, {.devmode = File(devmode)});
    }
    static std::size_t Count(const std::string& out, const std::string& text)
    {
        std::size_t count = 0;
        for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++count;
        return count;
    }
};

TEST_F(SheetBasicTest, APosterOfTwoByTwoIsCheckedAfterAZoomEditAndWhenTheSheetOpens)
{
    Settings("poster.dm", {{"PaperSize", "A4"}, {"PageLayout", "Poster"}, {"PosterMode", "2x2"},
                           {"ApplicationZoom", "On"}, {"SpecifyZoomValue", "100"}});
    const ProcessResult r = Sheet("poster.dm",
                                  "type EDT_T013_SpecifyZoomValue 400\nanswer ok\nclick CMB_T013_JobType\n"
                                  "type EDT_T013_SpecifyZoomValue 200\nclick CMB_T013_JobType\n"
                                  "type EDT_T013_SpecifyZoomValue 100\nanswer ok\nclick CMB_T013_JobType\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // At the opening (100 %): the page leaves whole sheets empty; every
    // setting but the page layout is listed.
    EXPECT_THAT(r.out,
                HasSubstr("message \"Poster Too Small\": The zoomed page leaves whole poster sheets empty with these "
                          "settings:\nPaper Size: A4\nOutput Paper Size: Same as Paper Size\nZoom Set by the "
                          "Application: On\nZoom: 100\nPoster Size: 2 x 2 Sheets\n"));
    // 400 %: too large, naming the changed zoom and leaving it off the list.
    EXPECT_THAT(r.out,
                HasSubstr("message \"Poster Too Large\": With Zoom set to 400 the zoomed page is larger than the "
                          "poster sheets of these settings:\nPaper Size: A4\nOutput Paper Size: Same as Paper "
                          "Size\nZoom Set by the Application: On\nPoster Size: 2 x 2 Sheets\n -> ok\n"));
    // 200 % fits; back at 100 % the page is too small again.
    EXPECT_THAT(r.out,
                HasSubstr("message \"Poster Too Small\": With Zoom set to 100 the zoomed page leaves whole poster "
                          "sheets empty with these settings:\n"));
    EXPECT_EQ(Count(r.out, "message \""), 3u) << r.out;
    EXPECT_THAT(r.out, HasSubstr("result ok"));
    const ProcessResult values = Run({"options", kSamplePrinter, "SpecifyZoomValue", "--devmode", File("poster.dm")});
    EXPECT_NE(values.out.find("(number): 100\n"), std::string::npos) << values.out;
}

// The poster-mode list of the poster and booklet dialog runs the same check
// as the paper-size lists: 4 x 4 sheets of a page at 200 % leave whole sheets
// empty.
TEST_F(SheetBasicTest, APosterModeChosenInThePosterDialogIsChecked)
{
    Settings("mode.dm", {{"PaperSize", "A4"}, {"PageLayout", "Poster"}, {"PosterMode", "2x2"},
                         {"ApplicationZoom", "On"}, {"SpecifyZoomValue", "200"}});
    const ProcessResult r = Sheet("mode.dm",
                                  "page Layout\nclick BTN_T006_PosterBooklet\nanswer ok\n"
                                  "select CMB_D061_PosterMode 4x4\nok\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out,
                HasSubstr("message \"Poster Too Small\": With Poster Size set to 4 x 4 Sheets the zoomed page leaves "
                          "whole poster sheets empty with these settings:\n"));
    EXPECT_EQ(Count(r.out, "message \""), 1u) << r.out;
}

TEST_F(SheetBasicTest, AtTheOpeningAPageTooLargeIsReportedWithTheZoomAndAFittingOneNotAtAll)
{
    Settings("large.dm", {{"PaperSize", "A4"}, {"PageLayout", "Poster"}, {"PosterMode", "1x2"},
                          {"ApplicationZoom", "On"}, {"SpecifyZoomValue", "400"}});
    const ProcessResult large = Sheet("large.dm", "cancel\n");
    ASSERT_EQ(large.exitCode, 0) << large.err << large.out;
    EXPECT_THAT(large.out,
                HasSubstr("message \"Poster Too Large\": The zoomed page is larger than the poster sheets of these "
                          "settings:\nPaper Size: A4\nOutput Paper Size: Same as Paper Size\nZoom Set by the "
                          "Application: On\nZoom: 400\nPoster Size: 1 x 2 Sheets\n"));
    // Under another printer language the poster is not checked.
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "PDLKind", "PS"}).exitCode, 0);
    const ProcessResult ps = Sheet("large.dm", "cancel\n");
    ASSERT_EQ(ps.exitCode, 0) << ps.err << ps.out;
    EXPECT_THAT(ps.out, Not(HasSubstr("message \"Poster")));
}

TEST_F(SheetBasicTest, ASamplePrintNeedsTwoCopies)
{
    const ProcessResult r = Sheet(
        "sample.dm",
        // One copy: refused, the list keeps the normal print; its message
        // names no setting, the list's tip says which.
        "answer ok\nselect CMB_T013_JobType SamplePrint\nlist\ntip CMB_T013_JobType\n"
        // Two copies: taken, its dialog asks for the user ID.
        "spin 1053 1\nselect CMB_T013_JobType SamplePrint\ntype EDT_D003_SecurePrintUserID kim\nok\n"
        // Neither a step nor a typed 1 brings the copies below two.
        "answer ok\nspin 1053 -1\nanswer ok\ntype SPN_T013_Copies 1\nclick CMB_T013_PaperSize\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out,
                HasSubstr("message \"Job Type\": This job type is not available with the current settings.\n -> ok\n"
                          "  1010 "));
    EXPECT_THAT(r.out, HasSubstr("tip CMB_T013_JobType: Job Type: Sample Print is not available while Copies is 1: "
                                 "it holds all copies but one, so it needs 2 copies or more.\n"));
    EXPECT_THAT(r.out, HasSubstr("dialog \"Sample Print\"\n"));
    EXPECT_THAT(r.out, HasSubstr("closed \"Sample Print\" IDOK\n"));
    EXPECT_EQ(Count(r.out, "message \"Setting Not Available\": Copies cannot be set to 1 together with the following "
                           "settings:\nJob Type: Sample Print\n -> ok\n"),
              2u)
        << r.out;
    EXPECT_THAT(r.out, HasSubstr("  1011 ComboBox enabled \"Sample Print\" CMB_T013_JobType\n  1012 "));
    EXPECT_THAT(r.out, HasSubstr("  1052 Edit enabled \"2\" SPN_T013_Copies\n"));
    EXPECT_EQ(Count(r.out, "  1011 ComboBox enabled \"Normal Print\" CMB_T013_JobType\n"), 2u) << r.out;
}

// The job type's settings button opens the dialog of the job type chosen,
// in the run that chose it and in the sheet opened again; a job type with
// no settings of its own dims it and says why.
TEST_F(SheetBasicTest, TheJobSettingsButtonOpensTheDialogOfTheJobTypeChosen)
{
    const ProcessResult chosen =
        Sheet("secure.dm",
              "tip BTN_T013_JobTypeSetup\nselect CMB_T013_JobType Secure Print\n"
              "type EDT_D002_SecurePrintUserID bob\ntype EDT_D002_SecurePrintPasscode 1234\nok\n"
              "click BTN_T013_JobTypeSetup\nleave\nok\n");
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err << chosen.out;
    EXPECT_THAT(chosen.out,
                HasSubstr("tip BTN_T013_JobTypeSetup: Job Settings is not available with Job Type: Normal Print."));
    EXPECT_EQ(Count(chosen.out, "\ndialog \"Secure Print\""), 2u) << chosen.out;

    const ProcessResult reopened = Sheet("secure.dm", "click BTN_T013_JobTypeSetup\nleave\ncancel\n");
    ASSERT_EQ(reopened.exitCode, 0) << reopened.err << reopened.out;
    EXPECT_THAT(reopened.out, HasSubstr("\n  1012 Button enabled \"Job Settings...\" BTN_T013_JobTypeSetup"));
    EXPECT_THAT(reopened.out, HasSubstr("\ndialog \"Secure Print\"\n"));
}

TEST_F(SheetBasicTest, ZoomTextsThatAreNoWholeNumberInRangeAreRefusedAndABookletDimsTheZoom)
{
    Settings("zoom.dm", {{"ApplicationZoom", "On"}, {"SpecifyZoomValue", "150"}});
    const ProcessResult r = Sheet("zoom.dm",
                                  "answer ok\ntype EDT_T013_SpecifyZoomValue abc\nclick CMB_T013_PaperSize\n"
                                  "answer ok\ntype EDT_T013_SpecifyZoomValue 9999\nclick CMB_T013_PaperSize\n"
                                  "list\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(Count(r.out, "message \"Value Out of Range\": Enter a value for Zoom from 25 to 400.\n -> ok\n"), 2u)
        << r.out;
    EXPECT_THAT(r.out, HasSubstr("  1057 Edit enabled \"150\" EDT_T013_SpecifyZoomValue\n"));
    const ProcessResult values = Run({"options", kSamplePrinter, "SpecifyZoomValue", "--devmode", File("zoom.dm")});
    EXPECT_NE(values.out.find("(number): 150\n"), std::string::npos) << values.out;

    // A booklet fits its pages to its sheet: the zoom would not reach the
    // job, so it is dimmed and its tip says why.
    Settings("booklet.dm", {{"PageLayout", "Booklet"}, {"ApplicationZoom", "On"}, {"SpecifyZoomValue", "150"}});
    const ProcessResult booklet = Sheet("booklet.dm", "list\ntip EDT_T013_SpecifyZoomValue\ncancel\n");
    ASSERT_EQ(booklet.exitCode, 0) << booklet.err << booklet.out;
    EXPECT_THAT(booklet.out, HasSubstr("  1057 Edit disabled \"150\" EDT_T013_SpecifyZoomValue\n"));
    EXPECT_THAT(booklet.out,
                HasSubstr("tip EDT_T013_SpecifyZoomValue: Zoom is not available with Page Layout: Booklet.\n"));
}

TEST_F(SheetBasicTest, TickingTheZoomBoxStartsTheZoomAt100)
{
    Settings("tick.dm", {{"SpecifyZoomValue", "250"}, {"ApplicationZoom", "Off"}});
    // The Layout tab's zoom slider follows the box: dimmed while the output
    // paper size sets the zoom.
    const ProcessResult r = Sheet("tick.dm",
                                  "page Layout\nlist\npage Basic\nclick CHK_T013_ApplicationZoom\nlist\n"
                                  "page Layout\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out,
                HasSubstr("  1056 Button enabled,checked \"Zoom Set by the Application\" CHK_T013_ApplicationZoom\n"));
    EXPECT_THAT(r.out, HasSubstr("  1057 Edit enabled \"100\" EDT_T013_SpecifyZoomValue\n"));
    const std::size_t dimmed = r.out.find(" msctls_trackbar32 disabled "), ticked = r.out.find("enabled,checked \"Zoom Set by");
    EXPECT_LT(dimmed, ticked) << r.out;
    EXPECT_NE(r.out.find(" msctls_trackbar32 enabled \"100\" SLD_T005_AppZoomValue\n", ticked), std::string::npos)
        << r.out;
}

TEST_F(SheetBasicTest, SelectTakesAnOptionKeywordAsWellAsTheShownText)
{
    const ProcessResult r = Sheet("select.dm",
                                  "select CMB_T013_PaperSize Tabloid\nlist\nselect CMB_T013_PaperSize B4\nlist\n"
                                  "select CMB_T013_PaperSize NoSuchPaper\ncancel\n");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_THAT(r.out, HasSubstr("  1021 ComboBox enabled \"Tabloid\" CMB_T013_PaperSize\n"));
    EXPECT_THAT(r.out, HasSubstr("  1021 ComboBox enabled \"B4 (JIS)\" CMB_T013_PaperSize\n"));
    EXPECT_NE(r.err.find("script line 5: select refused"), std::string::npos) << r.err;
}

}  // namespace
