// drvhost sheet on the sample's Tray Output tab: the output-bin text names
// the bin the settings print to and follows a finishing choice that needs
// another bin; its button opens the advanced paper selection dialog with
// the paper-size combo box, the paper summary and the zoom text, which
// scales the paper to the output paper (short on PostScript, with both
// paper names on PLW).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetTrayOutputTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult Sheet(const std::string& script)
    {
        const std::string path = io_ + "/trayoutput.txt";
        WriteHostFile(path, script);
        return Run({"sheet", kSamplePrinter, "document", "--script", path});
    }
    // Every listing line of the control bound to the entry, in order.
    static std::vector<std::string> LinesOf(const std::string& out, const std::string& entry)
    {
        std::vector<std::string> lines;
        for (std::size_t at = out.find(" " + entry + "\n"); at != std::string::npos;
             at = out.find(" " + entry + "\n", at + 1)) {
            const std::size_t start = out.find_first_not_of(' ', out.rfind('\n', at) + 1);
            lines.push_back(out.substr(start, at - start));
        }
        return lines;
    }
};

TEST_F(SheetTrayOutputTest, TheOutputBinTextFollowsAFinishingChoiceThatNeedsAnotherBin)
{
    const ProcessResult r = Sheet(
        "page Tray Output\npage Finishing\nanswer ok\nselect CMB_T004_Staple 1 Staple\npage Tray Output\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(LinesOf(r.out, "TXT_T016_OutputBin"),
              (std::vector<std::string>{"1601 Static enabled \"Prints face down into the center tray, alternate side.\"",
                                        "1601 Static enabled \"Prints face down into the finisher tray.\""}))
        << r.out;
}

TEST_F(SheetTrayOutputTest, TheAdvancedPaperSelectionShowsThePaperItsSummaryAndTheZoom)
{
    const ProcessResult r = Sheet(
        "page Tray Output\nclick BTN_T016_AdvancedPaperSelection\nselect CMB_D007_PaperSize A4\nlist\nok\n"
        "page Basic\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("dialog \"Advanced Paper Selection\""), std::string::npos) << r.out;
    // Its zoom is that of the output paper size, dimmed while the pages are
    // not fitted to it.
    EXPECT_EQ(LinesOf(r.out, "TXT_D007_ZoomInfo").back(), "1704 Static disabled \"100%\"");
    EXPECT_EQ(LinesOf(r.out, "EDT_D007_PaperSummary").back(),
              "1703 Edit enabled \"Paper Size: A4 | Paper Color: White | Paper Type: Printer Default\"");
    EXPECT_NE(r.out.find("closed \"Advanced Paper Selection\" IDOK"), std::string::npos) << r.out;
    // The choice made in the dialog is the job's paper.
    EXPECT_EQ(LinesOf(r.out, "CMB_T013_PaperSize").back(), "1021 ComboBox enabled \"A4\"");
}


TEST_F(SheetTrayOutputTest, TheZoomTextScalesThePaperToTheOutputPaper)
{
    // PostScript: the output paper and the fit are chosen on the Paper
    // Output tab, the paper in the dialog. A3 onto A4 compares the imageable
    // areas (12 point margins on both): Letter onto A4 gives 97%, A3 70%
    // rather than the 71% of the sheets themselves.
    ProcessResult r = Sheet("page Paper Output\nclick CHK_T003_FitToNewPage\nselect CMB_T003_OutputPaperSize A4\n"
                            "page Tray Output\nclick BTN_T016_AdvancedPaperSelection\nselect CMB_D007_PaperSize A3\n"
                            "list\nok\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(LinesOf(r.out, "TXT_D007_ZoomInfo"),
              (std::vector<std::string>{"1704 Static enabled \"97%\"", "1704 Static enabled \"70%\""}))
        << r.out;

    // PLW: both papers' names without their sizes, joined by text 13500,
    // then the zoom through the format 13502: the application's zoom while
    // it is set, else the scale of the printable areas.
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "PDLKind", "PLW"}).exitCode, 0);
    r = Sheet("page Tray Output\nclick BTN_T016_AdvancedPaperSelection\nselect CMB_D007_PaperSize A3\n"
              "select CMB_D007_OutputPaperSize A4\nlist\nok\npage Basic\nclick CHK_T013_ApplicationZoom\n"
              "page Tray Output\nclick BTN_T016_AdvancedPaperSelection\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(LinesOf(r.out, "TXT_D007_ZoomInfo"),
              (std::vector<std::string>{"1704 Static enabled \"Letter (100%)\"",
                                        "1704 Static enabled \"A3 to A4 (100%)\"",
                                        "1704 Static enabled \"A3 to A4 (70%)\""}))
        << r.out;
}

}  // namespace

// A folder installed on the printer's sheet leaves no tray the folder cannot
// take: the document sheet opens on the tray a job would go to, and the
// first change a person makes (a colour mode) asks nothing about a tray.
TEST_F(SheetTrayOutputTest, TheTrayFollowsAFinisherInstalledOnThePrintersSheetBeforeAnyChange)
{
    const std::string device = io_ + "/device.txt";
    // Finisher C, then four steps: with booklet unit, A, D, D with folder.
    WriteHostFile(device,
                  "page Configuration\ndblclick 2601 Finisher\ndblclick 2601 Finisher\ndblclick 2601 Finisher\n"
                  "dblclick 2601 Finisher\npage Device Options\nok\n");
    const ProcessResult installed = Run({"sheet", kSamplePrinter, "device", "--script", device});
    ASSERT_EQ(installed.exitCode, 0) << installed.err << installed.out;
    ASSERT_NE(installed.out.find("node \"Finisher: Finisher D with Folder\""), std::string::npos) << installed.out;

    const ProcessResult r = Sheet("select CMB_T001_OutputColor #1\npage Paper Output\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(r.out.find("message \""), std::string::npos) << r.out;
    EXPECT_EQ(LinesOf(r.out, "CMB_T003_OutputBin").front(), "1110 ComboBox enabled \"Center Tray\"") << r.out;
    const std::string kept = Output({"options", kSamplePrinter, "OutputBin"});
    EXPECT_NE(kept.find("(list): CenterTray "), std::string::npos) << kept;
}
