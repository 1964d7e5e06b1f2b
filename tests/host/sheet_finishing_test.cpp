// The composed finishing picture on the sample printer's Basic tab, as a
// person sees it through drvhost: the listing names the parts in drawing
// order and the icons' tips, a duplex choice adds the reverse side and the
// duplex mark, and the page's picture shows the background pattern where the
// parts are transparent, never their magenta.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "machine/machine.h"

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetFinishingTest : public hosttest::SamplePrinterHostTest {};

TEST_F(SheetFinishingTest, ListingFollowsTheDuplexChoiceAndThePictureShowsThePattern)
{
    const std::string script = io_ + "/finishing.txt";
    WriteHostFile(script, "list\nclick 1031\nlist\ncancel\n");
    const std::string pictures = io_ + "/png";
    const ProcessResult r = Run({"sheet", kSamplePrinter, "document", "--script", script, "--png", pictures});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string plain = "    parts: 23301@95,15 23303@97,17 24157@2,0 24166@2,32\n";
    const std::string duplex =
        "    parts: 23503@149,7 23301@95,15 23303@97,17 23796@173,3 24157@2,0 24166@2,32\n";
    // A new sheet opens two-sided and black and white (the profile's
    // defaults: no colour parts); 1-Sided drops the duplex parts.
    const std::size_t first = r.out.find(duplex);
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(plain, first), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    tip 23300: Orientation: Portrait\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    tip 23301: Collate: Collated\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("    tip 23302:"), std::string::npos) << r.out;

    std::string page;
    for (const auto& entry : std::filesystem::directory_iterator(pictures))
        if (entry.path().filename().string().find("Basic") != std::string::npos) page = entry.path().string();
    machine::PngImage image;
    ASSERT_TRUE(machine::ReadPng(page, image)) << page;
    int pattern = 0;
    for (const COLORREF pixel : image.pixels) {
        ASSERT_NE(pixel, RGB(255, 0, 255));
        if (pixel == RGB(236, 236, 236) || pixel == RGB(224, 224, 224)) ++pattern;
    }
    EXPECT_GT(pattern, 1000);
}

}  // namespace
