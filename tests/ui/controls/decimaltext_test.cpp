/*
 * Checks three groups of functions: text to scaled integer and back, stored tenths of a millimetre
 * to display units and back, and the whitespace test. A number travels as a 32-bit integer counted
 * in steps of 1/scale, so 12.5 at scale 10 is 125 and no floating point appears in the
 * expectations. The parse cases run from one table, while the format tests also feed their output
 * back into the parser. The unit tests then cover rounding, the ends of the 32-bit range and the
 * limits of a shown range.
 */
#include "controls/decimaltext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Kvpf {
namespace {

// One text with its parse settings and the expected outcome. The value counts steps of 1/scale,
// and it is ignored when accepted is false.
struct DecimalParseCase {
    const char* name;
    std::u16string text;
    int scale;
    int digits;
    std::u16string separator;
    // Lets surplus fraction digits be cut: "12,55" with one digit gives 125 instead of a refusal.
    // It does not excuse a second separator.
    bool extra;
    bool accepted;
    std::int32_t value;
};

class DecimalParseTest : public testing::TestWithParam<DecimalParseCase> {};

TEST_P(DecimalParseTest, ReadsOrRefusesTheText)
{
    const DecimalParseCase& c = GetParam();
    // No accepted case expects -777, so any write by a refused parse shows up.
    std::int32_t value = -777;
    EXPECT_EQ(ParseDecimalText(c.text, value, c.scale, c.digits, c.separator, c.extra), c.accepted);
    EXPECT_EQ(value, c.accepted ? c.value : -777) << "a refused text leaves the result alone";
}

// Some neighbouring cases mark a boundary. ",5" is refused but "-,5" is read as -5, and
// "300000000" fits 32 bits until the scale of 10 makes it 3000000000. Scale 1000 is refused even
// though 12000 would fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalParseTest,
    testing::Values(
        DecimalParseCase{"CommaMillimetres", u"12,5", 10, 1, u",", false, true, 125},
        DecimalParseCase{"TooManyFractionDigits", u"12,55", 10, 1, u",", false, false, 0},
        DecimalParseCase{"ExtraDigitsCutFromTheRight", u"12,55", 10, 1, u",", true, true, 125},
        DecimalParseCase{"SeparatorLastPadsTheFraction", u"12,", 10, 1, u",", false, true, 120},
        DecimalParseCase{"SeparatorFirstRefused", u",5", 10, 1, u",", false, false, 0},
        DecimalParseCase{"MinusThenSeparator", u"-,5", 10, 1, u",", false, true, -5},
        DecimalParseCase{"SecondSeparatorRefused", u"1,2,3", 100, 2, u",", true, false, 0},
        DecimalParseCase{"WholeTimesScale", u"12", 10, 1, u",", false, true, 120},
        DecimalParseCase{"InchesTwoDigits", u"1,00", 100, 2, u",", false, true, 100},
        DecimalParseCase{"InchesOneDigitPadded", u"1.5", 100, 2, u".", false, true, 150},
        DecimalParseCase{"DotIsNotTheCommaSeparator", u"1.5", 10, 1, u",", false, false, 0},
        DecimalParseCase{"PointsNoFraction", u"72", 1, 0, u".", false, true, 72},
        DecimalParseCase{"PointsRefuseAFraction", u"72.5", 1, 0, u".", false, false, 0},
        DecimalParseCase{"NegativeValue", u"-3.2", 10, 1, u".", false, true, -32},
        DecimalParseCase{"LettersRefused", u"1a", 10, 1, u".", false, false, 0},
        DecimalParseCase{"BeyondThirtyTwoBitsRefused", u"999999999999", 10, 1, u".", false, false, 0},
        DecimalParseCase{"ScaledPastThirtyTwoBitsRefused", u"300000000", 10, 1, u".", false, false, 0},
        DecimalParseCase{"LongSeparator", u"12<>5", 10, 1, u"<>", false, true, 125},
        DecimalParseCase{"UnknownScaleRefused", u"12", 1000, 3, u".", false, false, 0}),
    [](const testing::TestParamInfo<DecimalParseCase>& info) { return std::string(info.param.name); });

TEST(DecimalFormat, ShowsTheDigitsWithTheSeparator)
{
    EXPECT_EQ(FormatDecimalText(125, 10, 1, u",", false), u"12,5");
    EXPECT_EQ(FormatDecimalText(120, 10, 1, u",", false), u"12,0");
    // The last argument drops a fraction of zero, giving "12" where the line above gives "12,0".
    EXPECT_EQ(FormatDecimalText(120, 10, 1, u",", true), u"12");
    // The remainder 5 has to be padded to the scale's two digits, or 1.05 would read as 1.5.
    EXPECT_EQ(FormatDecimalText(105, 100, 2, u".", false), u"1.05");
    // The whole part of -5 / 10 is 0 and carries no sign, so the minus must come from the value
    // itself.
    EXPECT_EQ(FormatDecimalText(-5, 10, 1, u".", false), u"-0.5");
    // Digits that are not shown are cut, not rounded: 12.5 becomes "12", not "13".
    EXPECT_EQ(FormatDecimalText(125, 10, 0, u".", false), u"12");
    EXPECT_EQ(FormatDecimalText(72, 1, 0, u".", false), u"72");
    // More digits than the scale holds show as many as it holds.
    EXPECT_EQ(FormatDecimalText(72, 1, 2, u".", false), u"72");
}

TEST(DecimalFormat, FormattedTextReadsBackToTheSameValue)
{
    for (std::int32_t value : {0, 1, 9, 10, 125, -125, 2100, 12000, 2147483647, -2147483647}) {
        // Each pair shows every digit its scale holds, which the round trip depends on. With scale
        // 10 and no digits, 125 would be shown as "12" and read back as 120.
        for (const auto& [scale, digits] : {std::pair{10, 1}, {100, 2}, {1, 0}}) {
            std::int32_t back = 0;
            ASSERT_TRUE(ParseDecimalText(FormatDecimalText(value, scale, digits, u",", false), back, scale, digits,
                                         u",", false));
            EXPECT_EQ(back, value) << "scale " << scale;
        }
    }
}

TEST(DecimalUnits, ConvertStoredTenthsOfMillimetres)
{
    // Display values are tenths of a millimetre, hundredths of an inch or whole points, so 254
    // stored is 25.4 mm, 100 or 72.
    struct Row {
        int unit;
        std::int32_t stored;
        std::int32_t display;
    };
    // The last two rows need rounding to the nearest step: 2100 * 100 / 254 is 826.77 and gives
    // 827, and 2970 * 72 / 254 is 841.89 and gives 842.
    const Row rows[] = {
        {kDisplayUnitMm, 125, 125}, {kDisplayUnitInch, 254, 100}, {kDisplayUnitPoint, 254, 72}, {kDisplayUnitInch, -254, -100},
        {kDisplayUnitInch, 2100, 827},      {kDisplayUnitPoint, 2970, 842},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(StoredToDisplayValue(row.stored, row.unit), row.display) << row.stored;
    }
    EXPECT_EQ(DisplayToStoredValue(100, kDisplayUnitInch), 254);
    EXPECT_EQ(DisplayToStoredValue(72, kDisplayUnitPoint), 254);
    EXPECT_EQ(DisplayToStoredValue(-100, kDisplayUnitInch), -254);
    // Values at the ends of 32 bits do not wrap.
    EXPECT_EQ(DisplayToStoredValue(2147483647, kDisplayUnitInch), 2147483647);
    // Points shrink the number by 72 / 254, so even the smallest 32-bit value must end up above
    // itself. The product with 72 no longer fits 32 bits on the way.
    EXPECT_GT(StoredToDisplayValue(-2147483647 - 1, kDisplayUnitPoint), -2147483647 - 1);
    EXPECT_EQ(GetFractionDigitsOf(kDisplayUnitInch, 1), 2);
    EXPECT_EQ(GetFractionDigitsOf(kDisplayUnitPoint, 1), 0);
    EXPECT_EQ(GetFractionDigitsOf(kDisplayUnitPoint, 0), 0);
}

// A range is shown inside its stored limits: the least rounded up, the
// greatest down, and each shown limit typed back is stored within them.
TEST(DecimalUnits, ARangeIsShownInsideItsStoredLimits)
{
    struct Row {
        int unit;
        std::int32_t least, greatest;        // stored
        std::int32_t shownLeast, shownGreatest;
    };
    // For 981 to 3199 in inches the exact limits are 386.22 and 1259.45, hence 387 and 1259. In
    // points the upper limit is 906.8; rounding it to 907 would store 3200, one past the limit. In
    // the last row, 386.22 to 386.61 would turn into 387 to 386, so plain rounding gives 386 and
    // 387 instead.
    const Row rows[] = {
        // The sample's custom width (98.1 to 319.9 mm): 3.862 to 12.594 inch.
        {kDisplayUnitMm, 981, 3199, 981, 3199},
        {kDisplayUnitInch, 981, 3199, 387, 1259},
        {kDisplayUnitPoint, 981, 3199, 279, 906},
        // Exact limits stay as they are; negative ones round the same way.
        {kDisplayUnitInch, 254, 508, 100, 200},
        {kDisplayUnitInch, -502, -254, -197, -100},
        // A range narrower than one shown step keeps the half-up numbers.
        {kDisplayUnitInch, 981, 982, 386, 387},
    };
    for (const Row& row : rows) {
        const DisplayRange range = StoredRangeToDisplay(row.least, row.greatest, row.unit);
        EXPECT_EQ(range.least, row.shownLeast) << row.unit << " " << row.least;
        EXPECT_EQ(range.greatest, row.shownGreatest) << row.unit << " " << row.greatest;
    }
    for (const Row& row : rows) {
        // The narrow row cannot meet this check: its 386 hundredths of an inch go back to 980,
        // below the least of 981.
        if (row.greatest - row.least < 10) continue;
        const DisplayRange range = StoredRangeToDisplay(row.least, row.greatest, row.unit);
        EXPECT_GE(DisplayToStoredValue(range.least, row.unit), row.least) << row.unit << " " << row.least;
        EXPECT_LE(DisplayToStoredValue(range.greatest, row.unit), row.greatest) << row.unit << " " << row.greatest;
    }
}

TEST(DecimalText, AllWhitespaceNeedsOneCharacter)
{
    // An empty text has no character that could be whitespace, so it does not count as all
    // whitespace.
    EXPECT_FALSE(IsAllWhitespace(u""));
    EXPECT_TRUE(IsAllWhitespace(u" \t "));
    EXPECT_FALSE(IsAllWhitespace(u" a "));
}

}  // namespace
}  // namespace Kvpf
