// The words for a tray's paper: custom sizes in the description's unit,
// size and type names without their last parenthesised part, feed
// directions in the device's convention, user names of custom types.
#include "pages/traypaper.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "traypaper_fixture.h"

namespace traypapertest {

// Checks the words shown for a tray's paper, mostly by storing a value as the tray's setting
// through Text and comparing what the display function returns. "(none)" in an expected column
// means that the function reported failure. Removing parentheses is also tested directly on
// strings, because size and type names both depend on it.
TEST_F(TrayPaperTest, SizesAreCustomDimensionsOrTheShortenedBaseName)
{
    // Custom dimensions are in thousandths of a millimetre and inches are cut, not rounded, to one
    // decimal: 210000 / 25400 = 8.26 gives 8.2, and 297000 / 25400 = 11.69 gives 11.6.
    const struct {
        const char* unit;
        const char* value;
        const char* text;
    } cases[] = {
        {"Millimeter", "*Size:210000,297000", "210x297mm"},
        {"Inches", "*Size:210000,297000", "8.2x11.6\""},
        {"Inches", "*Size:215900,279400", "8.5x11.0\""},
        {"Millimeter", "*Size:210000", "(none)"},
        {"Millimeter", "*Size,1:2", "(none)"},
        {"Millimeter", "A4", "A4"},
        // Another bracket pair is not the size's parentheses.
        {"Millimeter", "Folio", "Folio [8.5x13]"},
        {"Millimeter", "Odd", "(none)"},
        {"Millimeter", "Nowhere", "(none)"},
        {"Millimeter", "", "(none)"},
        // A unit that cannot be read gives no custom size.
        {nullptr, "*Size:210000,297000", "(none)"},
    };
    for (const auto& c : cases) {
        // The model lives through the whole loop, so each case sets or erases the unit itself
        // rather than inheriting the previous one.
        if (c.unit != nullptr)
            model_.featureAttributes[{"Units", "*DefaultOption:"}] = {c.unit};
        else
            model_.featureAttributes.erase({"Units", "*DefaultOption:"});
        EXPECT_EQ(Text(Kvpf::GetPaperSizeDisplayName, c.value), c.text) << c.value;
    }
}

TEST_F(TrayPaperTest, TypesColoursAndFeedDirections)
{
    // A custom type with a user name shows it unchanged, parentheses included. Custom2 has an
    // empty one and falls back to the option's display name.
    model_.options["Custom1_CustomName"] = "Letterhead (ours)";
    model_.options["Custom2_CustomName"] = "";
    EXPECT_EQ(Text(Kvpf::GetPaperTypeDisplayName, "Thick"), "Thick");
    EXPECT_EQ(Text(Kvpf::GetPaperTypeDisplayName, "Mystery"), "(none)");
    EXPECT_EQ(Text(Kvpf::GetPaperTypeDisplayName, "Custom1"), "Letterhead (ours)");
    EXPECT_EQ(Text(Kvpf::GetPaperTypeDisplayName, "Custom2"), "Custom Type 2");
    EXPECT_EQ(Text(Kvpf::GetPaperTypeDisplayName, ""), "(none)");
    // Colour names keep their parentheses.
    EXPECT_EQ(Text(Kvpf::GetPaperColorDisplayName, "Blue"), "Blue (Pastel)");

    const struct {
        const char* convention;
        const char* value;
        const char* text;
    } feeds[] = {
        {"", "LEF", "Long Edge"},   {"", "SEF", "Short Edge"}, {"FB", "LEF", "Short Edge"},
        {"FB", "SEF", "Long Edge"}, {"", "lef", "(none)"},     {"", "", "(none)"},
    };
    // The "FB" convention swaps the two texts, so LEF reads "Short Edge". Keywords are matched by
    // case: "lef" gives no text.
    for (const auto& f : feeds) {
        model_.options["pfsst_FeedDirection"] = f.convention;
        EXPECT_EQ(Text(Kvpf::GetFeedDirectionText, f.value), f.text) << f.convention << " " << f.value;
    }
}

TEST_F(TrayPaperTest, ParenthesesAreCutOnlyWhenTheyOpenBeforeTheyClose)
{
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"A4 (210 x 297 mm)", "A4"},
        {u"Tab (a) (b) end", "Tab (a) end"},
        {u"Closed) before (open", "Closed) before (open"},
        {u"No parentheses", "No parentheses"},
        {u"(Whole)", ""},
    };
    // One blank goes with the cut part, which is why "Tab (a) (b) end" keeps a single blank before
    // "end" and "A4" has none after it.
    for (const auto& [name, expected] : cases) {
        std::u16string text = name;
        Kvpf::RemoveLastParenthesis(text, Kvpf::kIdsSizeParentheses, &data_);
        EXPECT_EQ(TrayNarrow(text), expected);
    }
}

}  // namespace traypapertest
