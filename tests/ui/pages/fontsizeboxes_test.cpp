// The font-size boxes: whole points for the header/footer size ("08"
// becomes 8), half points with the user's separator for the font-setup size
// (10,7 is stored as 10,5; 11,3 as 11), each within the feature's size range
// and text lengths.
#include "pages/fontsizeboxes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kvpf::FontSizeRule;

// Both bounds are inclusive: the cases accept 6 and 72 and refuse 5 and 73.
FontSizeRule WholePoints()
{
    FontSizeRule rule;
    rule.minLength = 1;
    // The limit applies to the text as typed, not to the number it gives: "0012" would read as 12,
    // but its four characters are refused.
    rule.maxLength = 3;
    rule.minimum = 6;
    rule.maximum = 72;
    return rule;
}

FontSizeRule HalfPoints(const std::u16string& separator)
{
    FontSizeRule rule = WholePoints();
    // Makes room for the separator, so "72.0" fits. "9.55" also has four characters, so its
    // refusal comes from the second fraction digit and not from the length.
    rule.maxLength = 4;
    rule.halfPoints = true;
    rule.separator = separator;
    return rule;
}

TEST(FontSizeTextTest, TextsAreCheckedAndStoredAsTheBoxTakesThem)
{
    const struct {
        const char* name;
        FontSizeRule rule;
        std::u16string text;
        const char16_t* stored;  // null: refused
    } cases[] = {
        {"whole", WholePoints(), u"12", u"12"},
        {"leading zero dropped", WholePoints(), u"08", u"8"},
        {"lowest", WholePoints(), u"6", u"6"},
        {"highest", WholePoints(), u"72", u"72"},
        {"below the range", WholePoints(), u"5", nullptr},
        {"above the range", WholePoints(), u"73", nullptr},
        {"empty is below the shortest text", WholePoints(), u"", nullptr},
        {"too long", WholePoints(), u"0012", nullptr},
        {"no fraction in whole points", WholePoints(), u"10.5", nullptr},
        {"sign", WholePoints(), u"-8", nullptr},
        {"comma: rounded down to a half", HalfPoints(u","), u"10,7", u"10,5"},
        {"comma: below a half drops the fraction", HalfPoints(u","), u"11,3", u"11"},
        {"comma: whole stays", HalfPoints(u","), u"12", u"12"},
        {"comma: half stays", HalfPoints(u","), u"9,5", u"9,5"},
        {"comma: a point is not the separator", HalfPoints(u","), u"10.5", nullptr},
        {"point: 9.9 becomes 9.5", HalfPoints(u"."), u"9.9", u"9.5"},
        {"point: 9.0 becomes 9", HalfPoints(u"."), u"9.0", u"9"},
        {"point: two fraction digits", HalfPoints(u"."), u"9.55", nullptr},
        {"point: above the range in tenths", HalfPoints(u"."), u"72.5", nullptr},
        {"point: highest", HalfPoints(u"."), u"72.0", u"72"},
        {"point: below the range", HalfPoints(u"."), u"5.9", nullptr},
    };
    for (const auto& c : cases) {
        // The marker text shows up in the comparison below if a text is taken without anything
        // being written to the output.
        std::u16string stored = u"untouched";
        const bool taken = Kvpf::CheckFontSizeText(c.rule, c.text, stored);
        EXPECT_EQ(taken, c.stored != nullptr) << c.name;
        // Both conditions are needed: a text that is taken although the case expects a refusal has
        // already been reported, and its null expectation must not reach the string comparison.
        if (taken && c.stored != nullptr) {
            EXPECT_EQ(stored, c.stored) << c.name;
        }
    }
}

}  // namespace
