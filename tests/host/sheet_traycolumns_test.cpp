// The paper-tray lists of the separator, advanced tray selection and
// transparency dialogs, reached through drvhost sheet: each list's field
// shows the paper the chosen tray holds in its columns (size and feed
// direction, type, colour) as the dialog's picture shows it, the bypass
// item of the PostScript transparency list names the transparencies'
// type, and a tray chosen in the list is kept on OK.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"

#include "geometry_listing.h"
#include "run_process.h"
#include "sample_host_fixture.h"

namespace traycolumns {

using hosttest::kSamplePrinter;
using hosttest::Box;
using hosttest::GeometryOf;
using hosttest::ProcessResult;

// How each dialog is reached from the document sheet.
// The separators' tray acts (and is enabled) with separator pages inserted.
constexpr const char* kSeparatorDialog =
    "page Special Pages\nanswer ok\nclick BTN_T010_SeparatorsCovers\nclick CHK_D008_InsertSeparators\n"
    "type EDT_D008_SeparatorLocations 3\n";
constexpr const char* kTrayDialog =
    "page Paper Output\nclick BTN_T003_SelectPaper\nchoose Advanced Tray Selection...\n";
constexpr const char* kTransparencyDialog =
    "page Paper Output\nclick BTN_T003_SelectPaper\nchoose Transparency Separators...\n";
constexpr const char* kTransparencyFromTrayDialog =
    "page Paper Output\nclick BTN_T003_SelectPaper\nchoose Advanced Tray Selection...\n"
    "click BTN_D066_TransparencySeparators\n";

// The dialogs' tray columns in dialog units (the first also 14 pixels on),
// at the sample's 1.5 pixels per horizontal unit.
constexpr int kColumnA = 71 * 3 / 2 + 14;
constexpr int kColumnB = 123 * 3 / 2;
constexpr int kColumnC = 164 * 3 / 2;

class SheetTrayColumnsTest : public hosttest::SamplePrinterHostTest {
protected:
    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        devmode_ = io_ + "/trays.dm";
        pictures_ = io_ + "/png";
        // Tray 2 as the device reports it.
        for (const auto& [feature, value] : {std::pair{"PaperSize_Tray2", "A4"}, std::pair{"PaperDirection_Tray2", "LEF"},
                                              std::pair{"PaperType_Tray2", "Recycled"},
                                              std::pair{"PaperColor_Tray2", "Yellow"}})
            ASSERT_EQ(Run({"set-value", kSamplePrinter, feature, value, "--kind", "7"}).exitCode, 0) << feature;
    }

    // Opens the dialog over the devmode and pictures it as it opens; the
    // listing with the controls' rectangles.
    ProcessResult OpenDialog(const std::string& steps)
    {
        std::filesystem::remove_all(pictures_);
        const std::string path = io_ + "/script.txt";
        WriteHostFile(path, steps);
        return Run({"sheet", kSamplePrinter, "document", "--devmode", devmode_, "--script", path, "--png", pictures_,
                    "--geometry"});
    }

    // The picture of the last dialog opened.
    machine::PngImage LastPicture()
    {
        std::string last;
        for (const auto& entry : std::filesystem::directory_iterator(pictures_))
            if (entry.path().string() > last) last = entry.path().string();
        machine::PngImage image;
        EXPECT_TRUE(machine::ReadPng(last, image)) << last;
        return image;
    }

    // The dialog's picture holds its frame and caption: the combo's box is
    // found where its left frame runs dark for its whole height.
    static std::optional<Box> FindInPicture(const machine::PngImage& image, const Box& client)
    {
        const auto at = [&](int x, int y) { return image.pixels[static_cast<std::size_t>(y) * image.width + x]; };
        for (int dy = 0; dy < 48; ++dy)
            for (int dx = 0; dx < 12; ++dx) {
                const int x = client.x + dx, y = client.y + dy;
                if (x < 1 || y + client.h > image.height || x + client.w > image.width) continue;
                bool frame = at(x - 1, y + client.h / 2) != RGB(0, 0, 0);
                for (int row = y; frame && row < y + client.h; ++row) frame = at(x, row) == RGB(0, 0, 0);
                if (frame) return Box{x, y, client.w, client.h};
            }
        return std::nullopt;
    }

    // The width of what is drawn between two x positions of the combo's
    // field (counted from its left edge): from the first to the last column
    // holding a pixel other than the field's background; 0 when nothing.
    static int InkWidth(const machine::PngImage& image, const Box& combo, int from, int to)
    {
        const auto at = [&](int x, int y) { return image.pixels[static_cast<std::size_t>(y) * image.width + x]; };
        const COLORREF background = at(combo.x + 3, combo.y + combo.h / 2);
        int first = -1, last = -1;
        for (int x = combo.x + from; x < combo.x + to && x < combo.x + combo.w; ++x)
            for (int y = combo.y + 1; y < combo.y + combo.h - 1; ++y)
                if (at(x, y) != background) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return first < 0 ? 0 : last - first + 1;
    }

    // The width the platform lays the text out at in the dialogs' font.
    int TextWidth(const std::string& text)
    {
        const std::string out = Output({"text", text, io_ + "/text.png", "--font", "MS Shell Dlg", "--size", "8"});
        int width = 0, height = 0;
        const std::size_t at = out.find("Text box: ");
        if (at == std::string::npos || std::sscanf(out.c_str() + at, "Text box: %d x %d", &width, &height) != 2) return -1;
        return width;
    }

    std::string devmode_;
    std::string pictures_;
};

struct TrayList {
    const char* open;  // the steps that open the dialog
    int id;            // the tray list's control id
    const char* name;  // its layout entry
    const char* feature;
};

constexpr TrayList kTrayLists[] = {
    {kSeparatorDialog, 4420, "CMB_D008_SeparatorTray", "SeparatorTray"},
    {kTrayDialog, 4460, "CMB_D066_InputBin", "InputBin"},
    {kTransparencyDialog, 4430, "CMB_D009_OHPPaperTray", "OHPPaperTray"},
    {kTransparencyFromTrayDialog, 4440, "CMB_D060_OHPPaperTray", "OHPPaperTray"},
};

TEST_F(SheetTrayColumnsTest, EachTrayListShowsTheTraysPaperInItsColumns)
{
    const int sizeAndFeed = TextWidth("A4 LEF");
    const int sizeAlone = TextWidth("A4");
    ASSERT_GT(sizeAndFeed, sizeAlone);
    for (const TrayList& list : kTrayLists) {
        std::remove(devmode_.c_str());
        ASSERT_EQ(Run({"set", kSamplePrinter, list.feature, "Tray2", "--devmode", devmode_}).exitCode, 0) << list.name;
        const ProcessResult r = OpenDialog(std::string(list.open) + "list\ncancel\ncancel\n");
        ASSERT_EQ(r.exitCode, 0) << list.name << "\n" << r.err << r.out;
        ASSERT_NE(r.out.find(" ComboBox enabled \"Tray 2: A4 LEF, Recycled, Yellow\" " + std::string(list.name) + " @"),
                  std::string::npos)
            << r.out;
        const std::size_t dialog = r.out.rfind("\ndialog \"");
        const std::optional<Box> client = GeometryOf(r.out.substr(dialog), list.id);
        ASSERT_TRUE(client) << r.out;
        const machine::PngImage image = LastPicture();
        const std::optional<Box> combo = FindInPicture(image, *client);
        ASSERT_TRUE(combo) << list.name;
        // The size, then the feed direction after it, between A and B.
        const int size = InkWidth(image, *combo, kColumnA, kColumnB);
        EXPECT_GT(size, sizeAlone + 4) << list.name << ": no feed direction after the size";
        EXPECT_LE(size, sizeAndFeed + 1) << list.name;
        // The type ("Recycled") between B and C, the colour ("Yellow") after C.
        EXPECT_NEAR(InkWidth(image, *combo, kColumnB, kColumnC), TextWidth("Recycled"), 3) << list.name;
        EXPECT_NEAR(InkWidth(image, *combo, kColumnC, combo->w - 20), TextWidth("Yellow"), 3) << list.name;
    }
}

// Every row names a paper in the same columns: the automatic tray and the
// bypass tray take the job's paper, whose size leads between A and B as a
// tray's loaded size does; a tray shows what it holds.
TEST_F(SheetTrayColumnsTest, EveryRowOfATrayListNamesAPaperBySizeFirst)
{
    std::remove(devmode_.c_str());
    ASSERT_EQ(Run({"set", kSamplePrinter, "PaperSize", "A3", "--devmode", devmode_}).exitCode, 0);
    const ProcessResult r = OpenDialog(std::string(kTrayDialog) + "list\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const std::string dialog = r.out.substr(r.out.rfind("\ndialog \""));
    for (const char* item : {"    item #0 \"Auto Select: A3, White\"\n", "    item #3 \"Tray 2: A4 LEF, Recycled, Yellow\"\n",
                             "    item #5 \"Tray 4: A4\"\n", "    item #6 \"Bypass Tray: A3, Printer Default\"\n"})
        EXPECT_NE(dialog.find(item), std::string::npos) << item << dialog;
    const std::optional<Box> client = GeometryOf(dialog, 4460);
    ASSERT_TRUE(client) << r.out;
    const machine::PngImage image = LastPicture();
    const std::optional<Box> combo = FindInPicture(image, *client);
    ASSERT_TRUE(combo);
    EXPECT_NEAR(InkWidth(image, *combo, kColumnA, kColumnB), TextWidth("A3"), 3);
    EXPECT_NEAR(InkWidth(image, *combo, kColumnC, combo->w - 20), TextWidth("White"), 3);
}

TEST_F(SheetTrayColumnsTest, TheBypassItemNamesThePaperTheBypassWillTake)
{
    // On the PostScript transparency list the bypass shows the
    // transparencies' type unless the job itself feeds from the bypass;
    // other lists show the bypass tray's own type.
    const struct {
        const char* inputBin;
        const char* open;
        int id;
        const char* shown;
    } cases[] = {
        {"Auto", kTransparencyDialog, 4430, "Transparency"},
        {"Bypass", kTransparencyDialog, 4430, "Printer Default"},
        {"Auto", kTransparencyFromTrayDialog, 4440, "Plain"},
        {"Bypass", kTransparencyFromTrayDialog, 4440, "Plain"},
    };
    for (const auto& c : cases) {
        std::remove(devmode_.c_str());
        ASSERT_EQ(Run({"set", kSamplePrinter, "OHPPaperTray", "Bypass", "--devmode", devmode_}).exitCode, 0);
        ASSERT_EQ(Run({"set", kSamplePrinter, "InputBin", c.inputBin, "--devmode", devmode_}).exitCode, 0);
        // `leave` ends a dialog and does nothing on the sheet: the nested
        // dialog and the single one both end, then the sheet.
        const ProcessResult r = OpenDialog(std::string(c.open) + "leave\nleave\ncancel\n");
        ASSERT_EQ(r.exitCode, 0) << c.shown << "\n" << r.err << r.out;
        const std::optional<Box> client = GeometryOf(r.out.substr(r.out.rfind("\ndialog \"")), c.id);
        ASSERT_TRUE(client) << r.out;
        const machine::PngImage image = LastPicture();
        const std::optional<Box> combo = FindInPicture(image, *client);
        ASSERT_TRUE(combo) << c.shown;
        EXPECT_NEAR(InkWidth(image, *combo, kColumnB, combo->w - 20), TextWidth(c.shown), 3)
            << c.inputBin << " " << c.id;
    }
}

TEST_F(SheetTrayColumnsTest, ATrayChosenInEachListIsKeptOnOk)
{
    for (const TrayList& list : kTrayLists) {
        std::remove(devmode_.c_str());
        // The dialog opened from another dialog closes with both.
        const bool nested = list.open == kTransparencyFromTrayDialog;
        const ProcessResult r = OpenDialog(std::string(list.open) + "select " + list.name + " Tray3\nlist\nok\n" +
                                           (nested ? "ok\n" : "") + "ok\n");
        ASSERT_EQ(r.exitCode, 0) << list.name << "\n" << r.err << r.out;
        // Tray 3 with the paper the printer's settings give it.
        EXPECT_NE(r.out.find(" ComboBox enabled \"Tray 3: A4\" " + std::string(list.name) + " @"), std::string::npos)
            << r.out;
        const std::string options = Output({"options", kSamplePrinter, list.feature, "--devmode", devmode_});
        EXPECT_NE(options.find("(list): Tray3  ["), std::string::npos) << list.name << "\n" << options;
    }
}

}  // namespace traycolumns
