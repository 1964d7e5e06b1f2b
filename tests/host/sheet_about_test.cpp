// The About dialog through drvhost sheet, opened from the "About" entry of a
// control's context menu: the model name, the version text made from the
// plug-in's version resource, and the legal notices of the plug-in and of
// the core driver's configuration file; a customized build adds its mark
// and a comment whose ampersand is shown as written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/machine_fixture.h"

namespace {

using hosttest::kCustomPrinter;
using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;

constexpr const char* kOpenAbout = "rightclick 1043\nchoose About\nlist\nok\n";

class SheetAboutTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult About(const char* printer)
    {
        WriteHostFile(io_ + "/about.txt", kOpenAbout);
        return Run({"sheet", printer, "document", "--script", io_ + "/about.txt"});
    }
};

TEST_F(SheetAboutTest, TheTextsComeFromTheVersionResourceAndTheDescription)
{
    const ProcessResult r = About(kSamplePrinter);
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("dialog \"About\"\n"));
    EXPECT_THAT(r.out, HasSubstr("  1290 Static enabled \"KVPF Sample C5500 PS\" TXT_D029_AboutModelName\n"));
    // String 8307, then 8303 filled with the plug-in's product version 5.1.0.0
    // (the sample's template leaves out the language and invocation context
    // it is also given), then 8305; no mark on a driver that is not
    // customized.
    EXPECT_THAT(r.out, HasSubstr("  1291 Static enabled \"KVPF Printer Driver Plug-in | Version 5.1.0.0 for PostScript "
                                 "printers\" TXT_D029_VersionInfo\n"));
    EXPECT_THAT(r.out, HasSubstr("  1292 Static enabled \"\" TXT_D029_CommentInfo\n"));
    // The plug-in's notice, then the core driver's configuration file's
    // version and notice.
    EXPECT_THAT(r.out,
                HasSubstr("  1293 Static enabled \"Copyright (C) KVPF Printer Driver Plug-in | Core driver 0.3.0.0 | "
                          "KVPF drvhost core driver stand-in\" TXT_D029_CopyRightInfo\n"));
    EXPECT_THAT(r.out, HasSubstr("  3803 Button enabled \"Visit the Maker's Web Site\" BTN_D029_ExecuteWebSite\n"));
    EXPECT_THAT(r.out, HasSubstr("closed \"About\" IDOK\n"));
}

TEST_F(SheetAboutTest, ACustomizedBuildShowsItsMarkAndTheCommentWithItsAmpersand)
{
    const std::string customized =
        (std::filesystem::path(testsupport::SamplePrinterFolder()).parent_path() / "customized").string();
    ASSERT_EQ(Run({"install", customized, kCustomPrinter}).exitCode, 0);
    const ProcessResult r = About(kCustomPrinter);
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr(" for PostScript printers [Customized]\" TXT_D029_VersionInfo\n"));
    // "&" doubled, so that the text shows one ampersand, not an access key.
    EXPECT_THAT(r.out,
                HasSubstr("  1292 Static enabled \"Customization: Sales && Service Edition\" TXT_D029_CommentInfo\n"));
}

}  // namespace
