// The mixed-size settings dialog through drvhost sheet, opened from the
// Finishing tab: with the check box clear the preview is the orientation
// picture; ticked, the picture follows the paper, stapling and punching
// (A4 alone gives 55800, A3 with one staple and four holes 56248), and the
// paired size is named.
#include <gtest/gtest.h>

#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetMixSizeTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult Sheet(const std::string& script)
    {
        WriteHostFile(io_ + "/mix.txt", script);
        return Run({"sheet", kSamplePrinter, "document", "--script", io_ + "/mix.txt"});
    }
    static bool Has(const ProcessResult& r, const std::string& part) { return r.out.find(part) != std::string::npos; }
};

TEST_F(SheetMixSizeTest, ThePreviewFollowsTheCheckBoxPaperAndFinishing)
{
    // Letter, nothing else set: the orientation picture while the box is
    // clear, the first preview once it is ticked.
    ProcessResult r = Sheet("page Finishing\nclick BTN_T004_MixedSizeSettings\nlist\n"
                            "click CHK_D010_EnableMixSizePrint\nlist\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const std::size_t ticked = r.out.find("  3120 Button enabled,checked \"Mixed Paper Sizes\"");
    ASSERT_NE(ticked, std::string::npos) << r.out;
    EXPECT_LT(r.out.find("    parts: 56568@0,0\n"), ticked) << r.out;
    EXPECT_NE(r.out.find("    parts: 55800@0,0\n", ticked), std::string::npos) << r.out;
    EXPECT_TRUE(Has(r, "  3123 Static enabled \"Tabloid\" TXT_D010_MixPageSize\n")) << r.out;

    // A3 with one staple and four holes.
    r = Sheet("select CMB_T001_PaperSize A3\npage Finishing\nanswer ok\nselect CMB_T004_Staple 1 Staple\n"
              "answer ok\nselect CMB_T004_Punch 4 Holes\nclick BTN_T004_MixedSizeSettings\n"
              "click CHK_D010_EnableMixSizePrint\nlist\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_TRUE(Has(r, "    parts: 56248@0,0\n")) << r.out;
    EXPECT_TRUE(Has(r, "  3123 Static enabled \"A4\" TXT_D010_MixPageSize\n")) << r.out;
}

}  // namespace
