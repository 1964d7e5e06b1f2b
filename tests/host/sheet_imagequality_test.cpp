// drvhost sheet on the sample's Colour tab and its dialogs: the image-type
// preview follows the language, colour, graphics mode, rendering intent and
// quality; the "General" graphics mode hides the tab's rendering-intent list
// and disables the colour-correction dialog's box; the density indicator
// fills its rows in the target colour; the adjustment sample is recoloured
// by the lightness, whose boxes in the adjustment dialog edit the values of
// the area its Adjust box chooses; the font-setup size takes half points with the user's
// decimal comma and the header/footer size whole points.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "machine/machine.h"
#include "geometry_listing.h"
#include "run_process.h"
#include "sample_host_fixture.h"
#include "win/gdi.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetImageQualityTest : public hosttest::SamplePrinterHostTest {
protected:
    // How many pixels of each colour a picture of the sheet holds.
    static std::map<std::uint32_t, std::size_t> Colours(const std::string& png)
    {
        machine::PngImage image;
        EXPECT_TRUE(machine::ReadPng(png, image)) << png;
        std::map<std::uint32_t, std::size_t> counts;
        for (std::uint32_t pixel : image.pixels) ++counts[pixel];
        return counts;
    }
    // The text of the listing from `from` on.
    static std::string After(const std::string& out, const std::string& from)
    {
        const std::size_t at = out.find(from);
        return at == std::string::npos ? std::string() : out.substr(at);
    }
};

TEST_F(SheetImageQualityTest, PreviewModeIndicatorAndAdjustmentFollowTheSettings)
{
    const std::string devmode = io_ + "/iq.dm";
    const std::string png = io_ + "/png";
    const ProcessResult r = Sheet(
        "page Color\n"
        "select CMB_T009_OutputColor Auto\n"
        "select CMB_T009_GraphicsMode Expert\n"
        "select CMB_T009_ImageQuality HighQuality\n"
        "select LST_T009_RGBColorCorrection Saturation\n"
        "list\n"
        "click BTN_T009_ColorCorrection\n"
        "cancel\n"
        "select CMB_T009_GraphicsMode General\n"
        "list\n"
        "click BTN_T009_ColorCorrection\n"
        "cancel\n"
        "click BTN_T009_TonerDensity\n"
        "select CMB_D023_TargetColor Magenta\n"
        "type SPN_D023_MiddleDensity 1\n"
        "click 1\n"
        "click BTN_T009_TonerDensity\n"
        "cancel\n"
        "type SPN_T017_Lightness 100\n"
        "click BTN_T009_ImageAdjustment\n"
        "cancel\n"
        "cancel\n",
        {.devmode = devmode, .extra = {"--png", png}});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    // PostScript, colour, expert mode, "Saturation" at "HighQuality": key 203.
    const std::string expert = After(r.out, "\"Expert\" CMB_T009_GraphicsMode");
    EXPECT_NE(expert.find("BMP_T009_ImageTypePreview\n    picture: 59049\n"), std::string::npos) << r.out;
    EXPECT_NE(expert.find("ListBox enabled \"Saturation\" LST_T009_RGBColorCorrection"), std::string::npos) << r.out;
    EXPECT_NE(After(r.out, "dialog \"Color Correction\"").find("ComboBox enabled \"Saturation\" CMB_D022"),
              std::string::npos)
        << r.out;
    // "General": the list disappears, the dialog's box stays shown but dimmed.
    const std::string general = After(r.out, "\"General\" CMB_T009_GraphicsMode");
    EXPECT_NE(general.find("ListBox hidden \"Saturation\" LST_T009_RGBColorCorrection"), std::string::npos) << r.out;
    EXPECT_NE(After(general, "dialog \"Color Correction\"").find("ComboBox disabled \"Saturation\" CMB_D022"),
              std::string::npos)
        << r.out;

    // The density indicator, reopened after magenta middle +1: the middle row
    // fills five of its seven equal cells, the low and high rows four.
    std::string density;
    std::string adjustment;
    for (const auto& entry : std::filesystem::directory_iterator(png)) {
        const std::string name = entry.path().filename().string();
        // The pictures are numbered: the last one is of the reopened dialog.
        if (name.find("Toner_Density") != std::string::npos &&
            name > std::filesystem::path(density).filename().string())
            density = entry.path().string();
        if (name.find("Image_Adjustment") != std::string::npos) adjustment = entry.path().string();
    }
    ASSERT_FALSE(density.empty());
    const std::map<std::uint32_t, std::size_t> cells = Colours(density);
    const auto count = [&cells](COLORREF colour) {
        const auto found = cells.find(colour);
        return found == cells.end() ? std::size_t{0} : found->second;
    };
    const std::size_t low = count(RGB(249, 164, 249));
    ASSERT_GT(low, 0u) << density;
    EXPECT_EQ(count(RGB(255, 0, 255)) * 4, low * 5) << density;
    EXPECT_EQ(count(RGB(205, 30, 205)), low) << density;

    // The adjustment sample (a 256-colour picture without a colours-used
    // count) at lightness +100: its text colour 20, 20, 60 is drawn as
    // 70, 69, 110 (green's factor is 0.991), and not as stored.
    ASSERT_FALSE(adjustment.empty());
    const std::map<std::uint32_t, std::size_t> sample = Colours(adjustment);
    EXPECT_EQ(sample.count(RGB(20, 20, 60)), 0u) << adjustment;
    EXPECT_EQ(sample.count(RGB(70, 69, 110)), 1u) << adjustment;
    EXPECT_NE(After(r.out, "dialog \"Image Adjustment\"").find("Edit enabled \"100\" SPN_D049_Lightness"),
              std::string::npos)
        << r.out;
}

TEST_F(SheetImageQualityTest, TheImageTypePreviewIsGreyInBlackAndWhiteAndInColourOtherwise)
{
    // Each colour mode chosen on the Colour tab, the tab shown again (and
    // pictured) after a visit to the Basic tab.
    const struct {
        const char* option;
        // PostScript at "Standard"; in colour the graphics mode "Auto"
        // shows the rendering intent, "Perceptual".
        const char* picture;
        bool colour;
    } cases[] = {{"Gray", "picture: 59029\n", false}, {"Color", "picture: 59038\n", true},
                 {"Auto", "picture: 59038\n", true}};
    std::string script;
    for (const auto& c : cases)
        script += std::string("page Color\nselect CMB_T009_OutputColor ") + c.option + "\npage Basic\n";
    const std::string png = io_ + "/png";
    const ProcessResult r = Sheet(script + "page Color\ncancel\n",
                                  {.devmode = io_ + "/colour.dm", .extra = {"--png", png, "--geometry"}});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(png))
        if (entry.path().filename().string().ends_with("-Color.png")) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    // The tab as each case left it: its second showing on.
    ASSERT_EQ(files.size(), std::size(cases) + 1);
    const std::string heading = "\"Color\" @0,0,";
    std::size_t at = r.out.find(heading);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].option);
        at = r.out.find(heading, at + 1);
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string listing = r.out.substr(at, r.out.find("\npage ", at) - at);
        const std::size_t line = listing.find(" BMP_T009_ImageTypePreview @");
        ASSERT_NE(line, std::string::npos) << listing;
        const std::size_t below = listing.find('\n', line) + 1;
        EXPECT_EQ(listing.substr(below, listing.find('\n', below) + 1 - below), std::string("    ") + cases[i].picture);
        hosttest::Box area, box;
        ASSERT_EQ(std::sscanf(listing.c_str() + heading.size(), "%d,%d", &area.w, &area.h), 2) << listing;
        ASSERT_EQ(std::sscanf(listing.c_str() + line, " BMP_T009_ImageTypePreview @%d,%d,%d,%d", &box.x, &box.y,
                              &box.w, &box.h),
                  4)
            << listing;
        hosttest::DialogPicture picture;
        ASSERT_TRUE(picture.Read(files[i + 1], area)) << files[i + 1];
        // A colour pixel is one whose channels are not all alike.
        const int coloured = picture.Count(box, [](std::uint32_t p) {
            const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
            return std::max({r, g, b}) - std::min({r, g, b}) > 24;
        });
        if (cases[i].colour)
            EXPECT_GT(coloured, 50);
        else
            EXPECT_EQ(coloured, 0);
    }
}

TEST_F(SheetImageQualityTest, PrinterLanguageKeysAndFontSizesWithADecimalComma)
{
    Output({"setting", "decimal", ","});
    Output({"set", kSamplePrinter, "PDLKind", "PLW"});
    const std::string devmode = io_ + "/sizes.dm";
    const ProcessResult r = Sheet(
        "page Color\n"
        "select CMB_T009_OutputColor Auto\n"
        "list\n"
        "click BTN_T009_FontSetup\n"
        "items CMB_D054_FontSetupNotAppFontSize\n"
        "type CMB_D054_FontSetupNotAppFontSize 10,7\n"
        "click 1\n"
        "page Layout\n"
        "click BTN_T006_HeaderFooter\n"
        "type CMB_D056_HFFontSize 08\n"
        "click 1\n"
        "ok\n",
        {.devmode = devmode});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // "PLW" takes the PCL key: colour "Photo" at "Standard" is 136.
    const std::string colour = After(r.out, "\"Auto Color\" CMB_T009_OutputColor");
    EXPECT_NE(colour.find("BMP_T009_ImageTypePreview\n    picture: 59066\n"), std::string::npos) << r.out;
    // The options are shown with the user's separator; 10,7 is kept as the
    // half point below it, 08 as 8.
    EXPECT_NE(r.out.find("    item #3 \"10,5\"\n"), std::string::npos) << r.out;
    EXPECT_EQ(DevmodeValue(devmode, "FontSetupNotAppFontSize"), "10,5");
    EXPECT_EQ(DevmodeValue(devmode, "HFFontSize"), "8");

    // The maker's own language has no preview.
    Output({"set", kSamplePrinter, "PDLKind", "VANTA"});
    const ProcessResult vanta = Sheet("page Color\ncancel\n", {.devmode = devmode});
    ASSERT_EQ(vanta.exitCode, 0) << vanta.out << vanta.err;
    EXPECT_NE(vanta.out.find("BMP_T009_ImageTypePreview\n    picture: 0\n"), std::string::npos) << vanta.out;
}

TEST_F(SheetImageQualityTest, TheAdjustBoxChoosesTheAreaWhoseValuesTheBoxesEdit)
{
    const std::string devmode = io_ + "/adjust.dm";
    const ProcessResult r = Sheet(
        "page Color\nclick BTN_T009_ImageAdjustment\ntype SPN_D049_Lightness 20\n"
        "select CMB_D049_ElementSettingsMode Photo\nlist\ntype SPN_D049_Lightness 60\n"
        "select CMB_D049_ElementSettingsMode All\nlist\nok\nok\n",
        {.devmode = devmode});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // The photo's lightness starts at 0; back at All the boxes show All's.
    const std::string photo = After(r.out, "\"Photo\" CMB_D049");
    EXPECT_NE(photo.find("Edit enabled \"0\" SPN_D049_Lightness"), std::string::npos) << r.out;
    EXPECT_NE(After(photo, "\"All\" CMB_D049").find("Edit enabled \"20\" SPN_D049_Lightness"), std::string::npos)
        << r.out;
    EXPECT_EQ(DevmodeValue(devmode, "LightnessAll"), "20");
    EXPECT_EQ(DevmodeValue(devmode, "LightnessImage"), "60");
    EXPECT_EQ(DevmodeValue(devmode, "ElementSettingsMode"), "All");
}

}  // namespace
