// The whole-number readers: the strict one in each base and with a range,
// and the two lenient ones.
#include "support/wholenumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Kvpf;

// Runs tables of text through the strict ParseWholeNumber overloads and the lenient LeadingDecimal
// and StringToInt. The type of the output variable picks the signed or unsigned reading, and
// further arguments give a base or a range. A strict reader returns false and leaves the output as
// it was, so each strict table presets the output and checks it after a refusal. The lenient
// readers return a number even for texts the strict ones refuse: 0 when nothing can be read, and
// the nearest 32-bit limit when the number is too large.
TEST(WholeNumberTest, UnsignedAcceptsOnlyDigitsInRange)
{
    // Numbers past the limit must be noticed while the digits are added up: 9999999999 wrapped to
    // 32 bits would be 1410065407 and look valid.
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t value;
    } cases[] = {{"4294967295", true, 4294967295u}, {"4294967296", false, 0}, {"9999999999", false, 0},
                 {"", false, 0},                    {"+1", false, 0},         {" 1", false, 0},
                 {"1 ", false, 0},                  {"007", true, 7},         {"-0", false, 0},
                 {"99999999999999999999999", false, 0}};
    for (const Case& c : cases) {
        // 12345 is not the value of any case, so a write on failure would show.
        std::uint32_t value = 12345;
        EXPECT_EQ(ParseWholeNumber(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : 12345u) << '"' << c.text << '"';
    }
}

TEST(WholeNumberTest, SignedAcceptsOneLeadingMinus)
{
    // The negative side reaches one further than the positive, so the limit depends on the sign:
    // 2147483648 is accepted only behind a minus. A minus needs at least one digit after it, and
    // "-000" is plain 0.
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    } cases[] = {{"-2147483648", true, INT32_MIN}, {"-2147483649", false, 0}, {"2147483647", true, INT32_MAX},
                 {"2147483648", false, 0},         {"-", false, 0},           {"-000", true, 0},
                 {"-007", true, -7},               {"-a", false, 0},          {"--1", false, 0},
                 {"+1", false, 0},                 {"", false, 0},            {"12", true, 12}};
    for (const Case& c : cases) {
        std::int32_t value = 777;
        EXPECT_EQ(ParseWholeNumber(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : 777) << '"' << c.text << '"';
    }
}

TEST(WholeNumberTest, RefusesAnyTextThatIsNotExactlyANumber)
{
    // Each text goes through both types, which shows where they part: "-7" is only for the signed
    // one, and 2147483648 only for the unsigned one.
    struct Case {
        const char* text;
        bool signedOk;
        std::int32_t signedValue;
        bool unsignedOk;
        std::uint32_t unsignedValue;
    } cases[] = {
        {"12", true, 12, true, 12u},
        {"007", true, 7, true, 7u},
        {"-7", true, -7, false, 0u},
        {"2147483647", true, INT32_MAX, true, 2147483647u},
        {"-2147483648", true, INT32_MIN, false, 0u},
        {"2147483648", false, 0, true, 2147483648u},
        {"4294967296", false, 0, false, 0u},
        {"99999999999999999999", false, 0, false, 0u},
        {"", false, 0, false, 0u},
        {"-", false, 0, false, 0u},
        {"+7", false, 0, false, 0u},
        {" 7", false, 0, false, 0u},
        {"7 ", false, 0, false, 0u},
        {"12x", false, 0, false, 0u},
        {"0x1A", false, 0, false, 0u},
        {"1.5", false, 0, false, 0u},
    };
    for (const Case& c : cases) {
        std::int32_t signedValue = 777;
        EXPECT_EQ(ParseWholeNumber(c.text, signedValue), c.signedOk) << '"' << c.text << '"';
        EXPECT_EQ(signedValue, c.signedOk ? c.signedValue : 777) << '"' << c.text << '"';
        // A separate output for the second call, so that neither reading can hide a stray write by
        // the other.
        std::uint32_t unsignedValue = 777;
        EXPECT_EQ(ParseWholeNumber(c.text, unsignedValue), c.unsignedOk) << '"' << c.text << '"';
        EXPECT_EQ(unsignedValue, c.unsignedOk ? c.unsignedValue : 777u) << '"' << c.text << '"';
    }
}

// Hexadecimal text gives the bits of the type: a signed type takes the
// description's "0xFFFFFFFF" as -1, as its numbers are meant.
TEST(WholeNumberTest, HexadecimalTakesDigitsOnlyAsTheTypesBits)
{
    // Plain base 16 refuses a "0x" prefix. The prefixed base reads hexadecimal only after one:
    // "0x1A" is 1 * 16 + 10 = 26, and "26" without it stays decimal 26, not 38.
    struct Case {
        const char* text;
        int base;
        bool ok;
        std::uint32_t bits;
    } cases[] = {
        {"FFFFFFFF", 16, true, 0xFFFFFFFFu}, {"123456789", 16, false, 0},    {"0x1", 16, false, 0},
        {"", 16, false, 0},                  {"aBcD", 16, true, 0xABCDu},   {"12 ", 16, false, 0},
        {"-1", 16, false, 0},                {"+1", 16, false, 0},          {"0x1A", kBaseHexPrefixed, true, 26},
        {"0X1a", kBaseHexPrefixed, true, 26}, {"0x", kBaseHexPrefixed, false, 0}, {"0x-5", kBaseHexPrefixed, false, 0},
        {"0xFFFFFFFF", kBaseHexPrefixed, true, 0xFFFFFFFFu}, {"0x100000000", kBaseHexPrefixed, false, 0},
        {"26", kBaseHexPrefixed, true, 26},  {" 0x1A", kBaseHexPrefixed, false, 0}};
    for (const Case& c : cases) {
        std::uint32_t value = 5;
        EXPECT_EQ(ParseWholeNumber(c.text, value, c.base), c.ok) << '"' << c.text << "\" base " << c.base;
        EXPECT_EQ(value, c.ok ? c.bits : 5u) << '"' << c.text << "\" base " << c.base;
        std::int32_t signedValue = 5;
        EXPECT_EQ(ParseWholeNumber(c.text, signedValue, c.base), c.ok) << '"' << c.text << "\" base " << c.base;
        // The expected signed value is the same 32 bits seen as a signed number, so 0xFFFFFFFF
        // becomes -1.
        EXPECT_EQ(signedValue, c.ok ? static_cast<std::int32_t>(c.bits) : 5) << '"' << c.text << "\" base " << c.base;
    }
    // Without the prefix the text is decimal, a signed one with its minus.
    std::int32_t value = 0;
    EXPECT_TRUE(ParseWholeNumber("-5", value, kBaseHexPrefixed));
    EXPECT_EQ(value, -5);
}

TEST(WholeNumberTest, RangeRefusesNumbersOutsideItAndAMinusWhereNoneFits)
{
    // A minus is accepted only if the range reaches below zero: "-0" is refused in 0..1 although 0
    // lies inside, and accepted in -1..1.
    struct Case {
        const char* text;
        // On platforms where long has 64 bits, 2147483648 fits the type, so the given bound must
        // refuse it.
        long low;
        long high;
        bool ok;
        long value;
    } cases[] = {{"0", 0, 1, true, 0},     {"1", 0, 1, true, 1},      {"2", 0, 1, false, 0},
                 {"-0", 0, 1, false, 0},   {"-0", -1, 1, true, 0},    {"-1", -1, 1, true, -1},
                 {"-2", -1, 1, false, 0},  {"+1", 0, 1, false, 0},    {"", 0, 1, false, 0},
                 {"2147483647", INT32_MIN, INT32_MAX, true, INT32_MAX},
                 {"2147483648", INT32_MIN, INT32_MAX, false, 0},
                 {"99999999999999999999", 0, INT32_MAX, false, 0}};
    for (const Case& c : cases) {
        long value = 99;
        EXPECT_EQ(ParseWholeNumber(c.text, c.low, c.high, value), c.ok)
            << '"' << c.text << "\" in " << c.low << ".." << c.high;
        EXPECT_EQ(value, c.ok ? c.value : 99) << '"' << c.text << '"';
    }
}

// Leading blanks and one sign are accepted, and reading stops at the first character that is no
// digit: " \t-7mm" gives -7. A number outside 32 bits becomes the nearest limit, a case that atoi
// leaves undefined.
TEST(WholeNumberTest, LeadingDecimalReadsLikeAtoiAndSaturates)
{
    const std::vector<std::pair<const char*, std::int32_t>> cases = {
        {"12", 12},         {"12x", 12},        {" \t-7mm", -7},          {"+5", 5},
        {"", 0},            {"-", 0},           {"x12", 0},               {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},            {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX}};
    for (const auto& [text, value] : cases) EXPECT_EQ(LeadingDecimal(text), value) << '"' << text << '"';
}

// Hexadecimal is read only when the prefix starts the text. With a blank in front, " 0x1A" is read
// as decimal, stops at the x and gives 0. "0xFFFFFFFF" saturates to INT32_MAX here, where the
// strict signed reader gives -1.
TEST(WholeNumberTest, StringToIntFollowsStrtolAndSaturates)
{
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"0x1A", 26},        {"0X1a", 26},          {" 0x1A", 0},          {"0xFFFFFFFF", INT32_MAX},
        {"12abc", 12},       {"", 0},               {"  -42", -42},        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN}, {"abc", 0}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(StringToInt(text), expected) << text;
}

}  // namespace
