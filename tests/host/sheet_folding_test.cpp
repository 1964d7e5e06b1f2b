// drvhost sheet on the sample's folding and trimmer/square-fold dialogs: a
// fold group's caption is dimmed only when both fold types under it are, and
// the trimmer dialog edits the trimmed page width (half the long edge less
// the trim), keeping the live sheet's long edge when it closes with trimming
// on.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetFoldingTest : public hosttest::SamplePrinterHostTest {};

TEST_F(SheetFoldingTest, ACaptionDimsOnlyWhenBothItsFoldTypesAreDimmed)
{
    // The booklet finisher with the tri-fold output tray offers every fold
    // type; A5 dims both letter folds but only the inside Z-fold. Each
    // button names its fold under its caption.
    const std::string devmode = io_ + "/fold.dm";
    Output({"set", kSamplePrinter, "PaperSize", "A5", "--devmode", devmode});
    Output({"set", kSamplePrinter, "Finisher", "CFinisherBooklet", "--devmode", devmode});
    Output({"set", kSamplePrinter, "TriFoldOutputTray", "True", "--devmode", devmode});
    const ProcessResult r =
        Sheet("page Finishing\nclick BTN_T004_Folding\nlist\ncancel\ncancel\n", {.devmode = devmode});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    for (const char* line : {
             "  2322 Static disabled \"Letter Fold\" TXT_D014_CTRIFOLDSINGLETITLE\n",
             "  2316 Button disabled \"Print Inside\" RB_D014_CTriFoldSingleInside\n",
             "  2323 Static enabled \"Z-Fold\" TXT_D014_ZTRIFOLDSINGLETITLE\n",
             "  2318 Button disabled \"Print Inside\" RB_D014_ZTriFoldSingleInside\n",
             "  2319 Button enabled \"Print Outside\" RB_D014_ZTriFoldSingleOutside\n",
             "  2320 Static enabled \"Half Fold, Single Sheet\" TXT_D014_BIFOLDSINGLETITLE\n",
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
}

TEST_F(SheetFoldingTest, TheFirstSheetOnAFreshPrinterOffersTheFoldsOfTheChosenFinisher)
{
    // The first sheet builds the printer's default devmode; the finisher the
    // user chose stays the one whose fold types the Finishing tab offers.
    const std::string devmode = io_ + "/first.dm";
    Output({"set", kSamplePrinter, "Finisher", "CFinisherBooklet", "--devmode", devmode});
    Output({"set", kSamplePrinter, "TriFoldOutputTray", "True", "--devmode", devmode});
    const ProcessResult r =
        Sheet("page Finishing\nselect CMB_T004_Fold Z-Fold, Print Outside\nok\n", {.devmode = devmode});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string options = Output({"options", kSamplePrinter, "FoldingType", "--devmode", devmode});
    EXPECT_NE(options.find("(list): ZTriFoldSingleOutside"), std::string::npos) << options;
}

TEST_F(SheetFoldingTest, AFoldTypeChosenInEitherFoldingDialogIsKept)
{
    // The fold types under the four captions are one group of buttons: a
    // choice under any caption replaces the one checked before. A half fold
    // of several sheets goes to the booklet tray, which the output tray
    // follows at once with the "Settings Changed" message. The tri-folds
    // need the tri-fold output tray, the dialog with the trimmed width the
    // trimmer.
    const struct {
        const char* opener;
        const char* radio;
        const char* keyword;
        bool trayMoves;
    } cases[] = {
        {"BTN_T004_Folding", "RB_D014_BiFoldMutiple", "BiFoldMutiple", true},
        {"BTN_T004_Folding", "RB_D014_ZTriFoldSingleOutside", "ZTriFoldSingleOutside", false},
        {"BTN_T004_FoldingWithTrimmer", "RB_D014_CTriFoldSingleInside", "CTriFoldSingleInside", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        const std::string devmode = io_ + "/" + c.keyword + ".dm";
        Output({"set", kSamplePrinter, "Finisher", "CFinisherBooklet", "--devmode", devmode});
        Output({"set", kSamplePrinter, "TriFoldOutputTray", "True", "--devmode", devmode});
        Output({"set", kSamplePrinter, "TrimmerSquareFold", "True", "--devmode", devmode});
        const ProcessResult r = Sheet(std::string("page Finishing\nclick ") + c.opener + "\n" +
                                          (c.trayMoves ? "answer ok\n" : "") + "click " + c.radio +
                                          "\nlist\nok\nok\n",
                                      {.devmode = devmode});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_EQ(r.out.find("message \"Settings Changed\": ") != std::string::npos, c.trayMoves) << r.out;
        EXPECT_NE(r.out.find("  2311 Button enabled \"Off\" RB_D014_Off\n"), std::string::npos) << r.out;
        const std::string options = Output({"options", kSamplePrinter, "FoldingType", "--devmode", devmode});
        EXPECT_NE(options.find(std::string("(list): ") + c.keyword + " "), std::string::npos) << options;
    }
}

TEST_F(SheetFoldingTest, TheTrimmerEditsTheTrimmedWidthAndKeepsTheLiveLongEdge)
{
    // Trimming off: the job trims nothing, so the width is dimmed (its tip
    // says why) and shows the trim by the stored long edge 4200 (A3).
    // Trimming on: the live Letter sheet (long edge 279.4 mm) gives the
    // range up to 139.7 mm, and typing 129.7 stores a trim of 10.0 mm. The
    // trimmer is installed.
    const std::string devmode = io_ + "/trim.dm";
    Output({"set", kSamplePrinter, "TrimmerSquareFold", "True", "--devmode", devmode});
    const ProcessResult r = Sheet(
        "page Paper Output\n"
        "click BTN_T003_TrimmerSquareFold\n"
        "click RB_D059_Millimeter\n"
        "list\n"
        "tip SPN_D059_TrimWidth\n"
        "click CHK_D059_BookletTrim\n"
        "type SPN_D059_TrimWidth 129.7\n"
        "key SPN_D059_TrimWidth tab\n"
        "list\n"
        "ok\n"
        "ok\n",
        {.devmode = devmode});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::size_t first = r.out.find("  2591 Edit disabled \"210.0\" SPN_D059_TrimWidth\n");
    EXPECT_NE(first, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  2594 Static disabled \"(180.0 to 210.0 mm)\" TXT_D059_DisplayTrimWidth\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("tip SPN_D059_TrimWidth: Trim Width is not available with Booklet Trim: Off.\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  2591 Edit enabled \"129.7\" SPN_D059_TrimWidth\n", first), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  2594 Static enabled \"(109.7 to 139.7 mm)\" TXT_D059_DisplayTrimWidth\n", first),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("closed \"Trimmer/Square Fold\" IDOK"), std::string::npos) << r.out;
    const std::string values = Output({"values", kSamplePrinter, "--devmode", devmode});
    const std::pair<const char*, const char*> kept[] = {{"  TrimWidthLongEdgeSize: LONG", "value \"2794\""},
                                                        {"  TrimWidth: LONG", "value \"100\""}};
    for (const auto& [feature, value] : kept) {
        const std::size_t at = values.find(feature);
        ASSERT_NE(at, std::string::npos) << feature << values;
        EXPECT_NE(values.substr(at, values.find('\n', at) - at).find(value), std::string::npos) << values;
    }
}

TEST_F(SheetFoldingTest, ThePrintPositionSummaryUsesTheDefaultUnit)
{
    const std::string devmode = io_ + "/shift.dm";
    Output({"set", kSamplePrinter, "PrintPosition", "Adjust", "--devmode", devmode});
    Output({"set", kSamplePrinter, "LeftRightShift", "25", "--devmode", devmode});
    Output({"set", kSamplePrinter, "UpDownShift", "-40", "--devmode", devmode});
    // The default unit follows the user's measurement system.
    const struct {
        const char* measure;
        const char* line;
    } cases[] = {
        {"1", "\"Print Position: Adjust | Shift: X:0.10\", Y:-0.16\"\" EDT_T005_ImageShiftSummary\n"},
        {"0", "\"Print Position: Adjust | Shift: X:2.5mm, Y:-4.0mm\" EDT_T005_ImageShiftSummary\n"},
    };
    for (const auto& c : cases) {
        Output({"setting", "measure", c.measure});
        const ProcessResult r = Sheet("page Quality\nlist\ncancel\n", {.devmode = devmode});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << c.measure << "\n" << r.out;
    }
}

}  // namespace
