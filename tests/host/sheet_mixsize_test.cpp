// The mixed-size settings dialog through drvhost sheet, opened from the
// Finishing tab: with the check box clear the preview is the orientation
// picture; ticked, the picture follows the paper, stapling and punching
// (A4 alone gives 55800, A3 with one staple and four holes 56248), and the
// paired size is named. On a "PLW" printer the preview is composed of parts:
// a Z-folded A3 job takes the keyed parts, and a staple the fixed tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;

class SheetMixSizeTest : public hosttest::SamplePrinterHostTest {};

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
    EXPECT_THAT(r.out, HasSubstr("  3123 Static enabled \"Tabloid\" TXT_D010_MixPageSize\n"));

    // A3 with one staple and four holes.
    r = Sheet("select CMB_T013_PaperSize A3\npage Finishing\nanswer ok\nselect CMB_T004_Staple 1 Staple\n"
              "answer ok\nselect CMB_T004_Punch 4 Holes\nclick BTN_T004_MixedSizeSettings\n"
              "click CHK_D010_EnableMixSizePrint\nlist\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("    parts: 56248@0,0\n"));
    EXPECT_THAT(r.out, HasSubstr("  3123 Static enabled \"A4\" TXT_D010_MixPageSize\n"));
}

TEST_F(SheetMixSizeTest, OnAPlwPrinterThePreviewIsComposedOfTheSettingsParts)
{
    // The user's settings exist once a sheet has been opened; the printer
    // language is set over them.
    WriteHostFile(io_ + "/open.txt", "cancel\n");
    ASSERT_EQ(Run({"sheet", kSamplePrinter, "document", "--script", io_ + "/open.txt"}).exitCode, 0);
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "PDLKind", "PLW"}).exitCode, 0);
    const std::string devmode = io_ + "/zfold.dm";
    // The Z-fold of half sheets is the folding unit's.
    for (const auto& [feature, option] :
         {std::pair{"Finisher", "CFinisherBooklet"}, std::pair{"PaperSize", "A3"}, std::pair{"ZFoldHalfSheet", "On"}})
        ASSERT_EQ(Run({"set", kSamplePrinter, feature, option, "--devmode", devmode}).exitCode, 0) << feature;
    WriteHostFile(io_ + "/plw.txt",
                  "page Finishing\nclick BTN_T004_MixedSizeSettings\nlist\nclick CHK_D010_EnableMixSizePrint\nlist\n"
                  "ok\nanswer ok\nselect CMB_T004_Staple 1 Staple\nclick BTN_T004_MixedSizeSettings\nlist\n"
                  "cancel\ncancel\n");
    const ProcessResult r =
        Run({"sheet", kSamplePrinter, "document", "--devmode", devmode, "--script", io_ + "/plw.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // Mixed sizes off: the portrait picture alone.
    const std::size_t ticked = r.out.find("  3120 Button enabled,checked \"Mixed Paper Sizes\"");
    ASSERT_NE(ticked, std::string::npos) << r.out;
    EXPECT_LT(r.out.find("    parts: 56568@0,0\n"), ticked) << r.out;
    // A3 portrait, Z-folded on the left: sheet "lpl", partner pages "lA4pp",
    // partner sheet "lbp", own page "lA3p".
    const std::size_t keyed = r.out.find("    parts: 24037@40,51 26126@101,11 26113@23,44 24149@41,51\n", ticked);
    EXPECT_NE(keyed, std::string::npos) << r.out;
    // With one staple: the fixed tables and the staple part.
    EXPECT_NE(r.out.find("    parts: 24037@40,19 24064@101,74 24123@23,14 24149@41,51 23806@38,17\n", keyed),
              std::string::npos)
        << r.out;
}

}  // namespace
