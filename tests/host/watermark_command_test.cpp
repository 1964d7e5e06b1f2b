// drvhost watermark: the printer's watermark settings drawn as a picture and
// as a PostScript page, the box reported, bad requests refused.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "machine/machine.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;

class WatermarkCommandTest : public hosttest::SamplePrinterHostTest {};

TEST_F(WatermarkCommandTest, DrawsTheSettingsAsAPictureOrAPageAndRefusesWhatItCannotDraw)
{
    const std::string png = io_ + "/wm.png";
    const std::string out = Output({"watermark", kSamplePrinter, "png", png, "--set", "wmText=HELLO", "--set",
                                    "wmHorizontal=100", "--set", "wmBorder=Square"});
    EXPECT_NE(out.find("extent "), std::string::npos) << out;
    EXPECT_NE(out.find("bounds "), std::string::npos) << out;
    EXPECT_NE(out.find("drawn " + png), std::string::npos) << out;
    machine::PngImage picture;
    ASSERT_TRUE(machine::ReadPng(png, picture));
    EXPECT_EQ(picture.width, 794);
    std::size_t inked = 0;
    for (std::uint32_t pixel : picture.pixels) inked += pixel != RGB(255, 255, 255) ? 1 : 0;
    EXPECT_GT(inked, 500u);

    const std::string ps = io_ + "/wm.ps";
    Output({"watermark", kSamplePrinter, "ps", ps, "--set", "wmText=HELLO"});
    std::stringstream page;
    page << std::ifstream(ps, std::ios::binary).rdbuf();
    EXPECT_EQ(page.str().rfind("%!PS-Adobe-3.0\r\n", 0), 0u);
    EXPECT_NE(page.str().find("setcolor\r\nfill\r\ngrestore\r\n"), std::string::npos);

    // A picture file that is not there draws nothing.
    const auto missing = Run({"watermark", kSamplePrinter, "png", png, "--set", "wmType=Bitmap", "--set",
                                       "wmBitmap=C:\\none.bmp"});
    EXPECT_EQ(missing.exitCode, 1) << missing.out << missing.err;
    EXPECT_NE(missing.out.find("not drawn"), std::string::npos) << missing.out;
    EXPECT_EQ(Run({"watermark", kSamplePrinter, "jpeg", png}).exitCode, 2);
}

}  // namespace
