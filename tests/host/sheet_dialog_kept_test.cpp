// A value changed in a dialog of the document sheet is kept: the dialog is
// opened from its page, changed, closed with OK and the sheet with OK; the
// dialog opened again shows what it showed at its OK, and `values` of the
// saved devmode holds the new value. A dialog's listings follow the one
// heading printed when it opens, so what it showed at OK is the last line of
// the control, not the first.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

struct DialogChange {
    const char* name;
    int page;
    const char* button;
    const char* title;
    const char* steps;   // the changes, one a line, each answered "ok" if it asks
    const char* reopen;  // steps in the reopened dialog before it is listed
    const char* entry;   // the control whose line is compared
    const char* shown;   // part of that line at OK
    const char* feature;
    const char* stored;  // the feature's value in the saved devmode
    const char* pdlKind = nullptr;  // the printer's language the dialog needs, when not its own
    const char* preset = nullptr;   // "FEATURE=OPTION" set in the devmode first, when the change needs it
};

// The last line of the control named `entry` in `out` before `before`.
std::string LastLineOf(const std::string& out, const std::string& entry, std::size_t before = std::string::npos)
{
    std::istringstream lines(out.substr(0, before));
    std::string last;
    for (std::string line; std::getline(lines, line);)
        if (line.size() > entry.size() + 1 && line.compare(line.size() - entry.size() - 1, std::string::npos,
                                                           " " + entry) == 0)
            last = line;
    return last;
}

// The value `values` gives a feature: `  NAME: TYPE, ..., value "V", ...`.
std::string StoredValue(const std::string& out, const std::string& feature)
{
    const std::size_t at = out.find("\n  " + feature + ": ");
    if (at == std::string::npos) return "(not listed)";
    const std::size_t value = out.find(" value \"", at);
    const std::size_t end = value == std::string::npos ? value : out.find('"', value + 8);
    if (end == std::string::npos || out.find('\n', at + 1) < end) return "(no value)";
    return out.substr(value + 8, end - value - 8);
}

class SheetDialogKeptTest : public hosttest::SamplePrinterHostTest,
                            public ::testing::WithParamInterface<DialogChange> {
protected:
    ProcessResult Sheet(const std::string& devmode, const std::string& script)
    {
        return SamplePrinterHostTest::Sheet(script, {.devmode = devmode});
    }
};

TEST_P(SheetDialogKeptTest, TheValueShownAtOkIsShownAgainAndSaved)
{
    const DialogChange& c = GetParam();
    if (c.pdlKind != nullptr) Output({"set", kSamplePrinter, "PDLKind", c.pdlKind});
    const std::string devmode = io_ + "/changed.dm";
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", devmode}).exitCode, 0);
    if (c.preset != nullptr) {
        const std::string preset = c.preset;
        const std::size_t equals = preset.find('=');
        Output({"set", kSamplePrinter, preset.substr(0, equals), preset.substr(equals + 1), "--devmode", devmode});
    }
    const std::string fresh = Output({"values", kSamplePrinter, "--devmode", devmode});
    ASSERT_NE(StoredValue(fresh, c.feature), c.stored) << "the change must differ from the default";

    const std::string open = "page #" + std::to_string(c.page) + "\nclick " + c.button + "\n";
    std::string script = open;
    std::istringstream steps(c.steps);
    for (std::string step; std::getline(steps, step);) script += "answer ok\n" + step + "\n";
    const ProcessResult changed = Sheet(devmode, script + "list\nok\nok\n");
    ASSERT_EQ(changed.exitCode, 0) << changed.err << changed.out;
    const std::size_t closed = changed.out.find("closed \"" + std::string(c.title) + "\" IDOK");
    ASSERT_NE(closed, std::string::npos) << changed.out;
    const std::string atOk = LastLineOf(changed.out, c.entry, closed);
    EXPECT_NE(atOk.find(c.shown), std::string::npos) << atOk << "\n" << changed.out;

    const ProcessResult reopened = Sheet(devmode, open + c.reopen + "list\ncancel\ncancel\n");
    ASSERT_EQ(reopened.exitCode, 0) << reopened.err << reopened.out;
    EXPECT_EQ(LastLineOf(reopened.out, c.entry), atOk) << reopened.out;
    EXPECT_EQ(StoredValue(Output({"values", kSamplePrinter, "--devmode", devmode}), c.feature), c.stored);
}

const DialogChange kDialogChanges[] = {
    {"MixedSizes", 3, "BTN_T004_MixedSizeSettings", "Mixed Sizes", "click CHK_D010_EnableMixSizePrint", "",
     "CHK_D010_EnableMixSizePrint", "enabled,checked", "EnableMixSizePrint", "True"},
    {"ImageAdjustment", 6, "BTN_T009_ImageAdjustment", "Image Adjustment", "spin SPN_D049_Lightness 1", "",
     "SPN_D049_Lightness", "\"1\"", "LightnessAll", "1"},
    // The sheets per subset reach the job-control header of a PCL or PLW job
    // only: a PostScript printer dims them; they count for a booklet divided
    // into custom subsets only.
    {"Booklet", 4, "BTN_T006_BookletCreation", "Booklet", "click RB_D016_CustomSubsets\ntype EDT_D016_SheetsPerSubsets 12",
     "", "EDT_D016_SheetsPerSubsets", "\"12\"", "SheetsPerSubsets", "12", "PCL", "PageLayout=Booklet"},
    // One tenth of an inch, kept in tenths of a millimetre; the width is
    // dimmed without a centre margin.
    {"BookletFinishing", 4, "BTN_T006_BookletFinishing", "Booklet Finishing", "spin SPN_D025_CenterMarginWidth 1", "",
     "SPN_D025_CenterMarginWidth", "\"0.1\"", "CenterMarginWidth", "25", nullptr, "CenterMargin=On"},
    // The header/footer is printed by the PCL XL and PLW drivers only.
    {"HeaderFooter", 4, "BTN_T006_HeaderFooter", "Header/Footer", "click CHK_D056_HFFontBold", "",
     "CHK_D056_HFFontBold", "enabled,checked", "HFFontBold", "On", "PCL"},
    {"PrintPosition", 5, "BTN_T005_PrintPosition", "Print Position", "select CMB_D024_PrintPosition #1", "",
     "CMB_D024_PrintPosition", "\"Adjust\"", "PrintPosition", "Adjust"},
    // The colour the boxes edit is chosen while the dialog is open; the
    // magenta range changed is found again under magenta.
    {"TonerDensity", 6, "BTN_T009_TonerDensity", "Toner Density",
     "select CMB_D023_TargetColor Magenta\nspin SPN_D023_LowDensity 1", "select CMB_D023_TargetColor Magenta\n",
     "SPN_D023_LowDensity", "\"1\"", "LowDensity_Magenta", "1"},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, SheetDialogKeptTest, ::testing::ValuesIn(kDialogChanges),
                         [](const ::testing::TestParamInfo<DialogChange>& info) { return info.param.name; });

}  // namespace
