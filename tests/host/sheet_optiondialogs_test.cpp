// drvhost sheet on the sample's option dialogs opened from their tab
// buttons: the print position (units hidden while no shift applies, the
// shifts typed in the chosen unit and summed up on the Quality tab in the
// default unit), the tab margin shift (a template writes its value and
// forces its unit, the value is dimmed unless the shift is "Custom", and OK
// keeps both in the devmode) and the folding dialog with the trimmed width.
#include <gtest/gtest.h>

#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetOptionDialogsTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult Sheet(const std::string& script, const std::string& devmode)
    {
        const std::string path = io_ + "/script.txt";
        WriteHostFile(path, script);
        return Run({"sheet", kSamplePrinter, "document", "--script", path, "--devmode", devmode});
    }

    // The value line of one feature in the devmode file.
    std::string ValueLine(const std::string& devmode, const std::string& feature)
    {
        const std::string values = Output({"values", kSamplePrinter, "--devmode", devmode});
        const std::size_t at = values.find("  " + feature + ": ");
        if (at == std::string::npos) return {};
        return values.substr(at, values.find('\n', at) - at);
    }
};

TEST_F(SheetOptionDialogsTest, ThePrintPositionDialogTakesTheShiftsThatTheQualityTabSumsUp)
{
    Output({"setting", "measure", "0"});
    const std::string devmode = io_ + "/shift.dm";
    const ProcessResult r = Sheet(
        "page Quality\n"
        "click BTN_T005_PrintPosition\n"
        "select CMB_D024_PrintPosition Adjust\n"
        "click RB_D024_Inches\n"
        "click RB_D024_Millimeter\n"
        "type SPN_D024_LeftRightShift 2.5\n"
        "key SPN_D024_LeftRightShift tab\n"
        "type SPN_D024_UpDownShift -4.0\n"
        "key SPN_D024_UpDownShift tab\n"
        "list\n"
        "ok\n"
        "list\n"
        "ok\n",
        devmode);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // Opened with no shift: the unit buttons and unit texts are hidden.
    const std::size_t opened = r.out.find("dialog \"Print Position\"\n");
    ASSERT_NE(opened, std::string::npos) << r.out;
    for (const char* line : {"  2245 Static hidden \"mm\" TXT_D024_LeftRightShift\n",
                             "  2251 Button hidden,checked \"mm\" RB_D024_Millimeter\n"})
        EXPECT_NE(r.out.find(line, opened), std::string::npos) << line << r.out;
    for (const char* line : {"  2242 Edit enabled \"2.5\" SPN_D024_LeftRightShift\n",
                             "  2246 Edit enabled \"-4.0\" SPN_D024_UpDownShift\n",
                             "  2249 Static enabled \"mm\" TXT_D024_UpDownShift\n"})
        EXPECT_NE(r.out.find(line, opened), std::string::npos) << line << r.out;
    const std::size_t closed = r.out.find("closed \"Print Position\" IDOK\n");
    ASSERT_NE(closed, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"Print Position: Adjust | Shift: X:2.5mm, Y:-4.0mm\" EDT_T005_ImageShiftSummary\n", closed),
              std::string::npos)
        << r.out;
    EXPECT_NE(ValueLine(devmode, "LeftRightShift").find("value \"25\""), std::string::npos);
    EXPECT_NE(ValueLine(devmode, "UpDownShift").find("value \"-40\""), std::string::npos);
}

TEST_F(SheetOptionDialogsTest, ATabShiftTemplateWritesItsValueAndUnitAndOkKeepsTheShift)
{
    // The value box's text and state after each choice, in the unit the
    // choice leaves ("Units" starts as inches on a US machine).
    Output({"setting", "measure", "1"});
    const struct {
        const char* choice;
        const char* keyword;
        const char* value;
        const char* box;
        const char* unit;
    } cases[] = {
        {"A4 Tab Template", "A4Template", "127", "  2461 Edit disabled \"12.7\" SPN_D046_TabMarginShiftValue\n",
         "  2466 Button disabled,checked \"mm\" RB_D046_Millimeter\n"},
        {"Letter Tab Template", "LetterTemplate", "127", "  2461 Edit disabled \"0.50\" SPN_D046_TabMarginShiftValue\n",
         "  2467 Button disabled,checked \"inch\" RB_D046_Inches\n"},
        {"No Shift", "NoShift", "0", "  2461 Edit disabled \"0.00\" SPN_D046_TabMarginShiftValue\n",
         "  2467 Button disabled,checked \"inch\" RB_D046_Inches\n"},
        {"Custom", "Custom", "0", "  2461 Edit enabled \"0.00\" SPN_D046_TabMarginShiftValue\n",
         "  2467 Button enabled,checked \"inch\" RB_D046_Inches\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        const std::string devmode = io_ + "/tab-" + c.keyword + ".dm";
        const ProcessResult r = Sheet(std::string("page Paper Output\n"
                                                  "click BTN_T003_TabMarginShift\n"
                                                  "select CMB_D046_TabMarginShift ") +
                                          c.choice + "\nlist\nok\nok\n",
                                      devmode);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const std::size_t chosen = r.out.find(std::string("ComboBox enabled \"") + c.choice + "\" CMB_D046_TabMarginShift");
        ASSERT_NE(chosen, std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.box, chosen), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.unit, chosen), std::string::npos) << r.out;
        EXPECT_NE(ValueLine(devmode, "TabMarginShift").find(std::string("value \"") + c.keyword + "\""),
                  std::string::npos);
        EXPECT_NE(ValueLine(devmode, "TabMarginShiftValue").find(std::string("value \"") + c.value + "\""),
                  std::string::npos);
    }
}

TEST_F(SheetOptionDialogsTest, TheFoldingDialogWithTrimmerShowsTheTrimTheTypedWidthLeaves)
{
    // The stored long edge 4200 (A3): a trimmed width of 195.0 mm leaves a
    // trim of 15.0 mm.
    const std::string devmode = io_ + "/foldtrim.dm";
    Output({"set", kSamplePrinter, "Finisher", "CFinisherBooklet", "--devmode", devmode});
    const ProcessResult r = Sheet(
        "page Finishing\n"
        "click BTN_T004_FoldingWithTrimmer\n"
        "click RB_D014_Millimeter\n"
        "type SPN_D014_TrimWidth 195.0\n"
        "key SPN_D014_TrimWidth tab\n"
        "list\n"
        "ok\n"
        "ok\n",
        devmode);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("  2328 Static enabled \"Trim: 15.0 mm\" TXT_D014_TrimmingSize\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("closed \"Folding and Trimming\" IDOK\n"), std::string::npos) << r.out;
}

}  // namespace
