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
    EXPECT_NE(out.find("drawn \"" + png + "\""), std::string::npos) << out;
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

// A watermark named on the command line is drawn as the Watermark tab's
// choice of it is, and `change` takes it the same way; a name no store
// holds is refused.
TEST_F(WatermarkCommandTest, ANamedWatermarkIsTheStoredOneOnTheCommandLineToo)
{
    const std::string chosen = io_ + "/chosen.dm";
    WriteHostFile(io_ + "/choose.txt", "page Watermark\nselect LST_T014_Watermark DRAFT\nok\n");
    Output({"sheet", kSamplePrinter, "document", "--devmode", chosen, "--script", io_ + "/choose.txt"});
    Output({"watermark", kSamplePrinter, "ps", io_ + "/tab.ps", "--devmode", chosen});
    Output({"watermark", kSamplePrinter, "ps", io_ + "/named.ps", "--set", "wmName=DRAFT"});
    Output({"watermark", kSamplePrinter, "ps", io_ + "/default.ps"});
    const std::string tab = ReadHostFile(io_ + "/tab.ps");
    EXPECT_EQ(ReadHostFile(io_ + "/named.ps"), tab);
    EXPECT_NE(ReadHostFile(io_ + "/default.ps"), tab);

    const std::string changed = io_ + "/changed.dm";
    Output({"change", kSamplePrinter, "wmName", "DRAFT", "--devmode", changed});
    Output({"watermark", kSamplePrinter, "ps", io_ + "/changed.ps", "--devmode", changed});
    EXPECT_EQ(ReadHostFile(io_ + "/changed.ps"), tab);

    const auto refused = Run({"watermark", kSamplePrinter, "ps", io_ + "/nope.ps", "--set", "wmName=Nope"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("no watermark is stored under the name \"Nope\""), std::string::npos) << refused.err;
}

}  // namespace
