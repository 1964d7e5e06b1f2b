// drvhost sheet on the Paper Output tab: the paper and finishing summaries
// and the finisher pictures follow the choices made in the Select Paper and
// Select Finishing menus; the tray menu tells the paper the device reports;
// the custom size opens its dialog without being selected.
#include <gtest/gtest.h>

#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetPaperWordsTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string File(const char* name) const { return io_ + "/" + name; }
    ProcessResult Sheet(const std::string& script)
    {
        WriteHostFile(File("paperwords.txt"), script);
        return Run({"sheet", kSamplePrinter, "document", "--script", File("paperwords.txt")});
    }
    // The last listing line of the control bound to the entry.
    static std::string LastLine(const std::string& out, const std::string& entry)
    {
        const std::size_t end = out.rfind(" " + entry + "\n");
        if (end == std::string::npos) return {};
        const std::size_t start = out.rfind('\n', end) + 1;
        return out.substr(start, end - start);
    }
    static bool Has(const ProcessResult& r, const std::string& text) { return r.out.find(text) != std::string::npos; }
};

TEST_F(SheetPaperWordsTest, SummariesAndPicturesFollowTheMenuChoices)
{
    const ProcessResult r = Sheet(
        "page Paper Output\nlist\n"
        "click BTN_T003_SelectPaper\nchoose Tray 2 - A4\n"
        "answer ok\nclick BTN_T003_SelectFinishing\nchoose 2 Staples\nlist\n"
        "click BTN_T003_SelectPaper\nchoose Custom Size\ncancel\nclick BTN_T003_SelectPaper\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // At the defaults (Letter: the machine measures in inches): automatic tray with colour and type, collation only.
    EXPECT_TRUE(Has(r, "  1280 Edit enabled \"Paper Size: Letter | Paper Color: White | Paper Type: Printer Default\" "
                       "EDT_T003_PaperSummary\n"))
        << r.out;
    EXPECT_TRUE(Has(r, "  1282 Edit enabled \"Collated\" EDT_T003_FinishingSummary\n")) << r.out;
    EXPECT_TRUE(Has(r, "  1284 Static enabled \"#10022\" BMP_T003_SelectFinishingA\n")) << r.out;
    // The tray menu tells what the device reports in each tray; the trays
    // keep their numbers after the automatic selection by type and colour;
    // the tray dialogs' entries follow them.
    EXPECT_TRUE(Has(r, "| Auto Select [checked] | Auto Select by Type and Color | Tray 1 - A4 | Tray 2 - A4 | Tray 3 | "
                       "Tray 4 | Bypass Tray | Interposer | --- | Advanced Tray Selection... | "
                       "Transparency Separators...\n"))
        << r.out;
    // A numbered tray replaces colour and type by the tray line; two staples
    // show their edge and their picture.
    EXPECT_EQ(LastLine(r.out, "EDT_T003_PaperSummary"), "  1280 Edit enabled \"Paper Size: Letter | Paper Tray: Tray 2\"");
    EXPECT_EQ(LastLine(r.out, "EDT_T003_FinishingSummary"),
              "  1282 Edit enabled \"2 Staples: | Left | Collated\"");
    EXPECT_EQ(LastLine(r.out, "BMP_T003_SelectFinishingA"), "  1284 Static enabled \"#55151\"");
    // No punching: the punch picture has nothing to show and is hidden.
    EXPECT_EQ(LastLine(r.out, "BMP_T003_SelectFinishingB"), "  1285 Static hidden \"\"");
    // The custom size opens its dialog and is not selected: the next menu
    // still checks the new sheet's Letter (the machine measures in inches).
    EXPECT_TRUE(Has(r, "chose \"Custom Size\"\ndialog \"Custom Size\"\n")) << r.out;
    EXPECT_TRUE(Has(r, "  1155 Edit enabled \"8.27\" SPN_D034_CustomPageWidth\n")) << r.out;
    EXPECT_TRUE(Has(r, "closed \"Custom Size\" IDCANCEL\n")) << r.out;
    const std::size_t last = r.out.rfind("menu: ");
    ASSERT_NE(last, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Letter [checked]", last), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Custom Size [checked]", last), std::string::npos) << r.out;
}

}  // namespace
