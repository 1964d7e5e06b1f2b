// Lengths shown by the option dialogs: millimetres with one decimal, inches
// with two, the separator of "DecimalComma", and the way back from a typed
// text.
#include <gtest/gtest.h>

#include <string>

#include "pages/dialogs/unitfmt.h"
#include "ui/fixtures/controls_fixture.h"

namespace controlstest {
namespace {

// Copies each UTF-16 unit into one char, so only ASCII text survives unchanged. Digits, signs and
// separators do, and the results can then be compared and printed as plain strings.
std::string UnitNarrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(UnitFormat, LengthsInTheirUnitWithTheSeparator)
{
    // An inch is 254 tenths of a millimetre, and the result is rounded to the nearest hundredth:
    // 1800 / 254 = 7.087 gives 7.09, and -40 / 254 = -0.157 gives -0.16.
    const struct {
        std::int32_t tenthsMm;
        bool inches;
        const char16_t* separator;
        const char* expected;
    } cases[] = {
        {1950, false, u".", "195.0"}, {1950, false, u",", "195,0"}, {-40, false, u".", "-4.0"},
        {1800, true, u".", "7.09"},   {25, true, u".", "0.10"},     {-40, true, u",", "-0,16"},
        {0, true, u".", "0.00"},      {127, true, u".", "0.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitNarrow(Kvpf::FormatLengthText(c.tenthsMm, c.inches, c.separator)), c.expected)
            << c.tenthsMm << (c.inches ? " in" : " mm");
}

TEST(UnitFormat, TypedTextsComeBackInTenthsOfAMillimetre)
{
    // Accepted inches are multiplied by 254, so 0.50 becomes 127. Refused are a second decimal in
    // millimetres, a second separator, letters and a missing leading digit.
    const struct {
        const char16_t* text;
        bool inches;
        bool accepted;
        std::int32_t expected;
    } cases[] = {
        {u"200.0", false, true, 2000}, {u"200", false, true, 2000},  {u"0.50", true, true, 127},
        {u"-4.0", false, true, -40},   {u"2.55", false, false, 0},   {u"1.2.3", false, false, 0},
        {u"abc", true, false, 0},      {u".5", false, false, 0},
    };
    for (const auto& c : cases) {
        // Starts at 0 for each text, so a refused text must leave 0 behind and cannot show the
        // result of the case before.
        std::int32_t value = 0;
        EXPECT_EQ(Kvpf::ParseLengthText(c.text, c.inches, u".", value), c.accepted) << UnitNarrow(c.text);
        EXPECT_EQ(value, c.expected) << UnitNarrow(c.text);
    }
}

class UnitSettingsTest : public ControlsTest {};

TEST_F(UnitSettingsTest, UnitsAndSeparatorComeFromTheSettings)
{
    model_.options["Units"] = "Inches";
    model_.options["DecimalComma"] = ",";
    EXPECT_EQ(UnitNarrow(Kvpf::FormatLengthText(&dataMgr_, 1800)), "7,09");
    model_.options["Units"] = "Millimeter";
    // Without the setting the separator falls back to a point, as it does below for a null data
    // manager, which also counts as millimetres.
    model_.options.erase("DecimalComma");
    EXPECT_EQ(UnitNarrow(Kvpf::FormatLengthText(&dataMgr_, 1800)), "180.0");
    EXPECT_EQ(UnitNarrow(Kvpf::GetDecimalSeparatorOf(nullptr)), ".");
    EXPECT_FALSE(Kvpf::IsUnitsInches(nullptr));
}

}  // namespace
}  // namespace controlstest
