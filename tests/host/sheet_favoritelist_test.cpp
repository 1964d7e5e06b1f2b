// The favorites list of the Paper Output tab and the favorite-name boxes of
// the save dialogs through drvhost sheet: choosing a favorite whose settings
// the opening check corrects tells what changed (a preset only tells, a
// user's favorite asks whether to keep the corrected values), the list
// marks the chosen favorite as changed once the settings leave it, and when
// a name box's list closes without a choice the Save button follows the
// text the box then shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"

#include "geometry_listing.h"
#include "run_process.h"
#include "sample_host_fixture.h"
#include "sheet_change_check.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

class SheetFavoriteListTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string Devmode() const { return io_ + "/job.dm"; }
    ProcessResult Sheet(const std::string& script, const std::vector<std::string>& extra = {})
    {
        return SamplePrinterHostTest::Sheet(script, {.devmode = Devmode(), .extra = extra});
    }
    // A fresh job devmode, with the paper type when one is named.
    void StartDevmode(const std::string& paperType)
    {
        std::filesystem::remove(Devmode());
        if (!paperType.empty()) Output({"set", kSamplePrinter, "PaperType", paperType, "--devmode", Devmode()});
    }
    std::string Favorite(const std::string& name) { return Output({"favorites", kSamplePrinter, "show", name}); }
    // A user favorite on transparencies, saved one-sided; with `twoSided`
    // it is edited in its file to both sides, a pair the opening check
    // does not allow.
    void MakeTransparencyFavorite(const std::string& name, bool twoSided)
    {
        const std::string made = io_ + "/made.dm";
        Output({"set", kSamplePrinter, "PaperType", "OHP", "--devmode", made});
        Output({"favorites", kSamplePrinter, "save", "Made", "--comment", "c", "--devmode", made});
        Output({"favorites", kSamplePrinter, "export", "Made", "C:\\made.kvj"});
        Output({"favorites", kSamplePrinter, "delete", "Made"});
        const std::string file = Root() + "/drive_c/made.kvj";
        std::string text = ReadHostFile(file);
        const std::string oneSided = "[Duplex]\r\nKeyword=None\r\n";
        const std::size_t at = text.find(oneSided);
        ASSERT_NE(at, std::string::npos) << text;
        if (twoSided) text.replace(at, oneSided.size(), "[Duplex]\r\nKeyword=DuplexLongEdge\r\n");
        WriteHostFile(file, text);
        Output({"favorites", kSamplePrinter, "import", "C:\\made.kvj", "--as", name});
    }
};

TEST_F(SheetFavoriteListTest, AFavoriteTheOpeningCheckCorrectsIsReportedAndAUsersFavoriteIsUpdatedOnConsent)
{
    MakeTransparencyFavorite("Both Sides", true);
    MakeTransparencyFavorite("One Side", false);
    const std::string asked = "message \"Load Settings\": Favorite \"Both Sides\" changes the following settings:\n"
                              "Paper Type: Plain\nDo you want to load \"Both Sides\"?\n";
    const std::string told =
        "message \"Tab Settings\": Favorite \"Stapled\" changed the following settings:\nStaple: Off\n -> ";
    // The output tray follows the finisher and the staple the favorite
    // leaves, told as the page tells it.
    const auto moved = [](const char* tray) {
        return std::string("message \"Settings Changed\": The following settings were changed to match your "
                           "selection:\nOutput Tray: ") +
               tray + "\n -> ok\n";
    };
    const struct {
        const char* favorite;
        const char* finisher;    // the printer's finisher
        const char* startPaper;  // the job's paper type before the choice ("": the default)
        const char* answer;
        std::string message;     // empty: no message at all
        const char* jobPaper;    // the paper type OK keeps in the job
        const char* jobStaple;   // the staples OK keeps in the job
        const char* stored;      // a line the favorite shows afterwards (null: none checked)
    } cases[] = {
        // A preset sets what it records and the defaults of the rest: the
        // transparencies go with the rest, so nothing is left to correct.
        {"Two-Sided", "CFinisher", "OHP", "ok", "", "None", "Off", nullptr},
        {"Two-Sided", "CFinisher", "", "ok", "", "None", "Off", nullptr},
        // The corrected settings are taken either way; only consent
        // writes them into the favorite.
        {"Both Sides", "CFinisher", "", "cancel", asked, "Plain", "Off", "  PaperType=OHP\n"},
        {"Both Sides", "CFinisher", "", "ok", asked, "Plain", "Off", "  PaperType=Plain\n"},
        {"One Side", "CFinisher", "", "ok", "", "OHP", "Off", "  PaperType=OHP\n"},
        // A stapled preset keeps its staple where a finisher takes it, and
        // the tray that follows the staple is told as the page tells it;
        // without a finisher the staple goes, the message only tells, and
        // the preset still staples.
        {"Stapled", "CFinisher", "", "ok", moved("Finisher Tray"), "None", "Staple1", "  StapleInMenu=Staple1\n"},
        {"Stapled", "None", "", "ok", moved("Center Tray") + told, "None", "Off", "  StapleInMenu=Staple1\n"},
    };
    std::string finisher = "CFinisher";  // the sample's own
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.favorite) + " " + c.finisher + " " + c.answer);
        if (finisher != c.finisher) Output({"set", kSamplePrinter, "Finisher", finisher = c.finisher});
        StartDevmode(c.startPaper);
        // A second answer for the tray's message after the favorite's own.
        const ProcessResult r = Sheet(std::string("page Paper Output\nanswer ") + c.answer +
                                      "\nanswer ok\nselect CMB_T003_SelectFavoriteName " + c.favorite + "\nok\n");
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        if (c.message.empty())
            EXPECT_THAT(r.out, Not(HasSubstr("message \"")));
        else
            EXPECT_THAT(r.out, HasSubstr(c.message));
        // The job's options, listed once: each feature's line.
        const auto listed =
            hosttest::ParseOptionsListing(Output({"options", kSamplePrinter, "--devmode", Devmode()}));
        const auto option = [&](const std::string& feature) {
            const auto found = listed.find(feature);
            return found == listed.end() ? std::string("<missing>") : found->second.current;
        };
        EXPECT_EQ(option("PaperType"), c.jobPaper);
        EXPECT_EQ(option("StapleInMenu"), c.jobStaple);
        EXPECT_EQ(option("Duplex"), c.favorite == std::string("One Side") ? "None" : "DuplexLongEdge");
        if (c.stored != nullptr) EXPECT_THAT(Favorite(c.favorite), HasSubstr(c.stored));
    }
    // The favorite keeps its other values and its place.
    EXPECT_THAT(Favorite("Both Sides"), HasSubstr("  Duplex=DuplexLongEdge"));
    EXPECT_THAT(Output({"favorites", kSamplePrinter, "list"}), HasSubstr("4 \"Both Sides\" user"));
}

// The ink of the favorites list's selection field: the rightmost column
// holding a dark pixel inside the field's frame, between the item's icon
// and the drop-down arrow, in the picture of the page; -1 when there is
// none.
int RightmostInk(const machine::PngImage& image, int x, int y, int width, int height)
{
    constexpr int kIconPart = 20;   // the small icon and its gap
    constexpr int kArrowPart = 20;  // the arrow button at the right
    int rightmost = -1;
    for (int row = y + 1; row < y + height - 1 && row < image.height; ++row)
        for (int column = x + kIconPart; column < x + width - kArrowPart && column < image.width; ++column) {
            const std::uint32_t pixel = image.pixels[static_cast<std::size_t>(row) * image.width + column];
            const int red = pixel & 0xFF, green = (pixel >> 8) & 0xFF, blue = (pixel >> 16) & 0xFF;
            if (red < 96 && green < 96 && blue < 96) rightmost = std::max(rightmost, column);
        }
    return rightmost;
}

// A new devmode holds the printer's default settings whatever the user's
// measure: the "Standard" favorite it shows is not marked changed, and
// loading it keeps the paper a new devmode starts with (A4 where the user
// measures in millimetres, though the country prints on letter paper).
TEST_F(SheetFavoriteListTest, ANewDevmodeShowsTheStandardFavoriteUnchangedInEveryMeasure)
{
    const auto textWidth = [](const std::string& out) {
        const std::string key = "CMB_T003_SelectFavoriteName @";
        const std::size_t at = out.rfind(key);
        const std::size_t fit = at == std::string::npos ? std::string::npos : out.find(" text ", at);
        int width = -1, height = 0;
        if (fit != std::string::npos) std::sscanf(out.c_str() + fit, " text %d,%d", &width, &height);
        return width;
    };
    int shownWidth = -1;
    for (const auto& [measure, paper] : {std::pair{"1", "Letter"}, std::pair{"0", "A4"}}) {
        SCOPED_TRACE(measure);
        Output({"setting", "measure", measure});
        StartDevmode("");
        const ProcessResult r = Sheet("page Paper Output\ncancel\n", {"--geometry"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_THAT(r.out, HasSubstr("\"Standard\" CMB_T003_SelectFavoriteName"));
        const int width = textWidth(r.out);
        ASSERT_GT(width, 0) << r.out;
        if (shownWidth < 0) shownWidth = width;
        EXPECT_EQ(width, shownWidth) << "the name is drawn with a mark it does not show without";
        Output({"favorite", kSamplePrinter, "load", "Standard", "--devmode", Devmode()});
        EXPECT_THAT(Output({"options", kSamplePrinter, "PaperSize", "--devmode", Devmode()}),
                    HasSubstr(std::string("(list): ") + paper + "  ["));
    }
}

TEST_F(SheetFavoriteListTest, TheChosenFavoriteIsMarkedChangedOnceASettingLeavesIt)
{
    Output({"favorites", kSamplePrinter, "save", "Mine", "--comment", "c"});
    // The favorite is chosen, the page left and shown again: its second
    // picture shows the list's selection field after the choice.
    const struct {
        const char* step;  // what the user does after choosing
        bool marked;
    } cases[] = {{"", false}, {"select CMB_T003_PaperType Bond\n", true}};
    int unmarkedEnd = -1, unmarkedText = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marked);
        StartDevmode("");
        const std::string pictures = io_ + (c.marked ? "/marked" : "/plain");
        const ProcessResult r = Sheet(std::string("page Paper Output\nselect CMB_T003_SelectFavoriteName Mine\n") +
                                          c.step + "page Basic\npage Paper Output\ncancel\n",
                                      {"--png", pictures, "--geometry"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string key = "CMB_T003_SelectFavoriteName @";
        const std::size_t at = r.out.rfind(key);
        ASSERT_NE(at, std::string::npos) << r.out;
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_EQ(std::sscanf(r.out.c_str() + at + key.size(), "%d,%d,%d,%d", &x, &y, &width, &height), 4);
        // The listing measures the field by what it paints, the mark too,
        // and the field holds it whole.
        int textWidth = 0, textHeight = 0, roomWidth = 0, roomHeight = 0;
        const std::size_t fit = r.out.find(" text ", at);
        ASSERT_LT(fit, r.out.find('\n', at)) << "the field is not measured";
        ASSERT_EQ(std::sscanf(r.out.c_str() + fit, " text %d,%d in %d,%d", &textWidth, &textHeight, &roomWidth,
                              &roomHeight),
                  4)
            << r.out.substr(at, 120);
        EXPECT_LE(textWidth, roomWidth);
        EXPECT_LE(textHeight, roomHeight);
        if (!c.marked) unmarkedText = textWidth;
        else EXPECT_GT(textWidth, unmarkedText + 30);
        machine::PngImage image;
        ASSERT_TRUE(machine::ReadPng(pictures + "/04-Paper_Output.png", image));
        const int end = RightmostInk(image, x, y, width, height);
        ASSERT_GT(end, x) << "nothing drawn in the field @" << x << "," << y << "," << width << "," << height;
        if (!c.marked) {
            unmarkedEnd = end;
            continue;
        }
        // "(Changed) " goes before the name: the text reaches well past
        // where the bare name ended.
        EXPECT_GT(end, unmarkedEnd + 30) << "@" << x << "," << y << "," << width << "," << height << " "
                                         << image.width << "x" << image.height;
    }
}

TEST_F(SheetFavoriteListTest, EachFavoriteOfTheEditListShowsItsOwnIconWhole)
{
    Output({"favorites", kSamplePrinter, "save", "Mine", "--comment", "c"});
    const std::string pictures = io_ + "/pictures";
    const ProcessResult r = PicturedSheet("page Paper Output\nclick BTN_T003_EditSetting\ncancel\ncancel\n", pictures);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::optional<hosttest::Box> area = hosttest::DialogAreaOf(r.out, "Edit Favorites");
    const std::optional<hosttest::Box> list = hosttest::GeometryOf(r.out, 1481);
    ASSERT_TRUE(area && list) << r.out;
    hosttest::DialogPicture picture;
    ASSERT_TRUE(picture.Read(pictures + "/03-Edit_Favorites.png", *area));
    // The icons' column at the rows' left. Each colour belongs to one
    // picture: the star of a user's favorite, the heading of the two-sided
    // sheet's back (low in its icon, where a large icon cut to the row is
    // lost), the stapled sheet's staple.
    const hosttest::Box icons{list->x, list->y, 20, list->h};
    const struct {
        const char* what;
        std::uint32_t colour;  // 0xBBGGRR
    } colours[] = {{"star", 0x00AAE6}, {"back page", 0x3452CC}, {"staple", 0x645A5A}};
    for (const auto& c : colours)
        EXPECT_GT(picture.Count(icons, [&](std::uint32_t pixel) { return pixel == c.colour; }), 0) << c.what;
}

TEST_F(SheetFavoriteListTest, WhenTheNameBoxsListClosesWithoutAChoiceSaveFollowsTheTextShown)
{
    Output({"favorites", kSamplePrinter, "save", "Stored", "--comment", "c"});
    const std::string box = "CMB_D018_SaveSettingName";
    // Two clicks drop the list and close it again; F4 opens it, the arrows
    // walk its items (up to the stored name, down to the entry for a new
    // one, which the box shows) and Escape closes it without a choice.
    const std::string clicks = "click " + box + "\nclick " + box + "\n";
    const std::string walked = "key " + box + " 115\nkey " + box + " up\nkey " + box + " down\nkey " + box + " 27\n";
    const struct {
        const char* what;
        std::string closing;
        bool saveEnabled;
    } cases[] = {
        {"clicks", clicks, true},
        {"keys", walked, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Devmode());
        const std::string name = std::string("Typed") + c.what;
        const ProcessResult r =
            Sheet("page Paper Output\nclick BTN_T003_SaveSetting\ntype " + box + " " + name + "\n" + c.closing +
                  "list\n" + (c.saveEnabled ? "click BTN_D018_SaveSetting\n" : "cancel\n") + "ok\n");
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        const std::string dialog = r.out.substr(r.out.rfind("  1804 Static enabled \"Saved Settings\""));
        EXPECT_THAT(dialog, HasSubstr(std::string("  1803 Button ") + (c.saveEnabled ? "enabled" : "disabled") +
                                          " \"Save\" BTN_D018_SaveSetting\n"));
        EXPECT_EQ(::testing::Value(Output({"favorites", kSamplePrinter, "list"}), HasSubstr("\"" + name + "\" user")),
                  c.saveEnabled);
    }
    // The other dialog's box keeps the typed name through the same closing.
    std::filesystem::remove(Devmode());
    const ProcessResult r = Sheet("page Paper Output\nclick BTN_T003_SaveFavorite\ntype CMB_D058_SaveSettingName Kept\n"
                                  "click CMB_D058_SaveSettingName\nclick CMB_D058_SaveSettingName\nok\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("closed \"Save Favorite\" IDOK\n"));
    EXPECT_THAT(Output({"favorites", kSamplePrinter, "list"}), HasSubstr("\"Kept\" user"));
}

}  // namespace
