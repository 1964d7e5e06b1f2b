// drvhost sheet on the sample's header/footer dialog, opened from the Layout
// tab: the font list holds the printer's own fonts (its description's
// "*Font" entries, through the core driver's printer context), last to
// first, then the TrueType fonts, without the "no substitute" entry; a
// double-click on an item moves its printing on and wraps; OK keeps the
// font, the printing and the style in the devmode.
#include <gtest/gtest.h>

#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetHeaderFooterTest : public hosttest::SamplePrinterHostTest {
protected:
    // The header/footer is printed by the PCL XL and PLW drivers only: a
    // PostScript printer offers it dimmed.
    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        if (HasFatalFailure()) return;
        Output({"set", kSamplePrinter, "PDLKind", "PCL"});
    }

};

TEST_F(SheetHeaderFooterTest, TheFontListIsThePrintersFontsThenTheTrueTypeFontsEachReversed)
{
    const std::string devmode = io_ + "/hf.dm";
    const ProcessResult r =
        Sheet("page Layout\nclick BTN_T006_HeaderFooter\nitems CMB_D056_HFFont\ncancel\ncancel\n",
              {.devmode = devmode});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // The sample's description lists Courier, Helvetica and Times-Roman.
    const std::size_t first = r.out.find("    item #0 \"Times-Roman\"\n    item #1 \"Helvetica\"\n    item #2 \"Courier\"\n");
    ASSERT_NE(first, std::string::npos) << r.out;
    const std::size_t trueType = r.out.find("    item #3 \"DejaVu ", first);
    EXPECT_NE(trueType, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("(Download as Soft Font)"), std::string::npos) << r.out;
    // The empty setting shows the first font.
    EXPECT_NE(r.out.find("2562 ComboBox enabled \"Times-Roman\" CMB_D056_HFFont\n"), std::string::npos) << r.out;
}

TEST_F(SheetHeaderFooterTest, ADoubleClickMovesAnItemsPrintingOnAndOkKeepsTheChoices)
{
    const std::string devmode = io_ + "/hf.dm";
    const ProcessResult r = Sheet(
        "page Layout\n"
        "click BTN_T006_HeaderFooter\n"
        "dblclick LST_D056_HFPrintedItems User Name\n"
        "dblclick LST_D056_HFPrintedItems Date\n"
        "dblclick LST_D056_HFPrintedItems Date\n"
        "select CMB_D056_HFFont Helvetica\n"
        "click CHK_D056_HFFontItalic\n"
        "select CMB_D056_HFFontColor Purple\n"
        "ok\n"
        "ok\n",
        {.devmode = devmode});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("closed \"Header/Footer\" IDOK"), std::string::npos) << r.out;
    EXPECT_EQ(DevmodeValue(devmode, "HFUserNameToPrint"), "On");
    // Off -> On -> Off: the last choice wraps to the first.
    EXPECT_EQ(DevmodeValue(devmode, "HFDateToPrint"), "Off");
    EXPECT_EQ(DevmodeValue(devmode, "HFFont"), "Helvetica");
    EXPECT_EQ(DevmodeValue(devmode, "HFFontItalic"), "On");
    EXPECT_EQ(DevmodeValue(devmode, "HFFontColor"), "Purple");
}

}  // namespace
