// drvhost sheet on the sample's option dialogs opened from their tab
// buttons: the print position (units hidden while no shift applies, the
// shifts typed in the chosen unit and summed up on the Quality tab in the
// default unit), the tab margin shift (a template writes its value and
// forces its unit, the value is dimmed unless the shift is "Custom", and OK
// keeps both in the devmode) and the folding dialog with the trimmed width.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetOptionDialogsTest : public hosttest::SamplePrinterHostTest {
protected:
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
        {.devmode = devmode});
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
                                      {.devmode = devmode});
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
    // With the booklet trim on (without it the width is dimmed: the job
    // trims nothing) by the trimmer installed, the A3 sheet's long edge
    // 4200: a trimmed width of 195.0 mm leaves a trim of 15.0 mm.
    const std::string devmode = io_ + "/foldtrim.dm";
    Output({"set", kSamplePrinter, "Finisher", "CFinisherBooklet", "--devmode", devmode});
    Output({"set", kSamplePrinter, "TrimmerSquareFold", "True", "--devmode", devmode});
    Output({"set", kSamplePrinter, "PaperSize", "A3", "--devmode", devmode});
    Output({"set", kSamplePrinter, "BookletTrim", "On", "--devmode", devmode});
    const ProcessResult r = Sheet(
        "page Finishing\n"
        "click BTN_T004_FoldingWithTrimmer\n"
        "click RB_D014_Millimeter\n"
        "type SPN_D014_TrimWidth 195.0\n"
        "key SPN_D014_TrimWidth tab\n"
        "list\n"
        "ok\n"
        "ok\n",
        {.devmode = devmode});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("  2328 Static enabled \"Trim: 15.0 mm\" TXT_D014_TrimmingSize\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("closed \"Folding and Trimming\" IDOK\n"), std::string::npos) << r.out;
}

// The state word ("enabled", "disabled", "hidden", maybe with ",checked")
// of the control's line in the last listing that shows it; empty when none.
std::string LastStateOf(const std::string& out, int id)
{
    const std::string key = "\n  " + std::to_string(id) + " ";
    const std::size_t at = out.rfind(key);
    if (at == std::string::npos) return {};
    const std::size_t kind = out.find(' ', at + key.size());
    return out.substr(kind + 1, out.find(' ', kind + 1) - kind - 1);
}

}  // namespace

// A control is enabled only where its state acts: the booklet's subsets
// with a poster, the other cover's paper and printing, the shifts while the
// print position is not adjusted, Edit without a watermark; each comes back
// once its state acts again. The print-position picture opens on the job's
// orientation.
TEST_F(SheetOptionDialogsTest, AControlIsEnabledOnlyWhereItsStateActs)
{
    const struct {
        const char* name;
        const char* setup;   // FEATURE=OPTION set in the job's devmode first, blank-separated
        const char* script;  // ends with the window to look at listed
        int id;
        const char* state;
    } cases[] = {
        {"subsets of a poster", "PDLKind=PCL PageLayout=Poster", "page Layout\nclick 6627\nlist\n", 6616, "disabled,checked"},
        {"sheets per subset of a poster", "PDLKind=PCL PageLayout=Poster", "page Layout\nclick 6627\nlist\n", 6619,
         "disabled"},
        {"subsets note of a poster", "PDLKind=PCL PageLayout=Poster", "page Layout\nclick 6627\nlist\n", 6622, "hidden"},
        {"subsets of a booklet", "PDLKind=PCL PageLayout=Booklet", "page Layout\nclick 6627\nlist\n", 6617, "enabled"},
        {"sheets per subset divided automatically", "PDLKind=PCL PageLayout=Booklet Divide=AutoSubsets",
         "page Layout\nclick 6627\nlist\n", 6619, "disabled"},
        {"sheets per subset of custom subsets", "PDLKind=PCL PageLayout=Booklet Divide=CustomSubsets",
         "page Layout\nclick 6627\nlist\n", 6619, "enabled"},
        {"back cover printing with the front cover", "",
         "page Special Pages\nclick 4408\nselect CMB_D035_CoverOptions #1\nlist\n", 3507, "disabled"},
        {"back cover paper with the front cover", "",
         "page Special Pages\nclick 4408\nselect CMB_D035_CoverOptions #1\nlist\n", 3506, "disabled"},
        {"front cover printing with the front cover", "",
         "page Special Pages\nclick 4408\nselect CMB_D035_CoverOptions #1\nlist\n", 3504, "enabled"},
        {"front cover paper with the back cover", "",
         "page Special Pages\nclick 4408\nselect CMB_D035_CoverOptions #2\nlist\n", 3503, "disabled"},
        {"back cover printing with the back cover", "",
         "page Special Pages\nclick 4408\nselect CMB_D035_CoverOptions #2\nlist\n", 3507, "enabled"},
        {"shift not adjusted", "", "page Quality\nclick BTN_T005_PrintPosition\nlist\n", 2242, "disabled"},
        {"shift adjusted", "",
         "page Quality\nclick BTN_T005_PrintPosition\nselect CMB_D024_PrintPosition Adjust\nlist\n", 2246, "enabled"},
        {"edit without a watermark", "", "page Watermark\nlist\n", 1313, "disabled"},
        {"edit of a watermark", "", "page Watermark\nselect LST_T014_Watermark CONFIDENTIAL\nlist\n", 1313, "enabled"},
    };
    // The sheet is run once for the cases of the same settings and steps,
    // each case then reading its control from that run.
    std::map<std::pair<std::string, std::string>, ProcessResult> runs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto key = std::make_pair(std::string(c.setup), std::string(c.script));
        if (!runs.contains(key)) {
            const std::string devmode = io_ + "/" + std::to_string(&c - cases) + ".dm";
            std::istringstream setup(c.setup);
            for (std::string word; setup >> word;) {
                const std::size_t equals = word.find('=');
                Output({"set", kSamplePrinter, word.substr(0, equals), word.substr(equals + 1), "--devmode", devmode});
            }
            runs[key] = Sheet(std::string(c.script) + "cancel\ncancel\ncancel\n", {.devmode = devmode});
        }
        const ProcessResult& r = runs.at(key);
        EXPECT_EQ(LastStateOf(r.out, c.id), c.state) << r.out << r.err;
    }
}

TEST_F(SheetOptionDialogsTest, ThePrintPositionPictureOpensOnTheJobsOrientation)
{
    for (const char* orientation : {"Landscape", "Portrait"}) {
        SCOPED_TRACE(orientation);
        const std::string devmode = io_ + "/" + orientation + ".dm";
        Output({"set", kSamplePrinter, "Orientation", orientation, "--devmode", devmode});
        // The view chosen last time is not kept: the next opening follows
        // the job again.
        const ProcessResult r = Sheet("page Quality\nclick BTN_T005_PrintPosition\n"
                                      "select CMB_D024_PrintPositionBitmap #1\nok\n"
                                      "click BTN_T005_PrintPosition\nlist\ncancel\ncancel\n",
                                      {.devmode = devmode});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const std::size_t last = r.out.rfind("dialog \"Print Position\"\n");
        ASSERT_NE(last, std::string::npos) << r.out;
        EXPECT_NE(r.out.find(std::string("2241 ComboBox enabled \"") + orientation + "\" CMB_D024_PrintPositionBitmap",
                             last),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("2254 Static enabled", last), std::string::npos) << r.out;
    }
}
