// String, number and unit conversions.
#include "support/convert.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"

namespace {

using namespace Kvpf;

TEST(ConvertTest, IntToStringWritesDecimal)
{
    // The smallest value has no positive counterpart in 32 bits, so turning the sign first would
    // overflow.
    EXPECT_EQ(IntToString(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(IntToString(120), "120");
}

TEST(ConvertTest, StripMnemonicsRemovesAcceleratorMarkers)
{
    // The bracket groups go before the ampersands are looked at. In "x(&&)" the second ampersand
    // is therefore the letter of a group and vanishes with it, instead of leaving a literal one.
    // "(&X" has no closing bracket, so it only loses its ampersand. In "&&&" the first two make
    // one literal ampersand and the third is dropped.
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"Save(&S)", u"Save"}, {u"&Print", u"Print"}, {u"A&&B", u"A&B"}, {u"(&X", u"(X"},
        {u"&&&", u"&"},         {u"a(&B)c(&D)", u"ac"}, {u"", u""},        {u"&", u""},
        {u"x(&&)", u"x"}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(StripMnemonics(text), expected);
}

// A display name outside its control: the caption's format is cut before
// the range the control fills in, and a name that is only a format, or the
// fallback "unknown", is no name.
TEST(ConvertTest, PlainDisplayNameIsTheNameAPersonReads)
{
    // The cut takes the opening bracket and the blank before it along: "Zoom (%1 to %2)" becomes
    // "Zoom". A percent sign that starts no format stays, as in "100%". Access-key markers are
    // removed as well, and "&&" still leaves one ampersand.
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"Custom &Width %s", u"Custom Width"}, {u"Restore &Defaults", u"Restore Defaults"},
        {u"(%s to %s %s)", u""},                {u"unknown", u""},
        {u"Zoom (%1 to %2)", u"Zoom"},          {u"Black && White", u"Black & White"},
        {u"100%", u"100%"},                     {u"Copies [%d]", u"Copies"},
        {u"Tray (&T)", u"Tray"},                {u"", u""}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(PlainDisplayName(text), expected);
}

TEST(ConvertTest, ToUpperAsciiLeavesOtherBytes)
{
    // Only a to z change. The byte E9 is a letter in some code pages, but it passes through
    // untouched.
    EXPECT_EQ(ToUpperAscii("abz\xE9Z1"), "ABZ\xE9Z1");
}

TEST(ConvertTest, Hex4EscapesRoundTrip)
{
    EXPECT_EQ(EscapeToHex4(u"A"), u"0041");
    EXPECT_EQ(EscapeToHex4(u"\u00e9\uFFFF"), u"00e9ffff");
    // Each character is four hex digits in either case. A length that is not a multiple of four
    // gives nothing at all, while a bad group ends the text and keeps what came before: "0041zz42"
    // gives "A". A zero group is left out and does not end the text, so "00000041" gives "A" too.
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"00410042", u"AB"}, {u"0041004", u""},   {u"0041zz42", u"A"}, {u"0000", u""},
        {u"00000041", u"A"},  {u"00E900e9", u"\u00e9\u00e9"}, {u"", u""}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(UnescapeFromHex4(text), expected);
    const std::u16string name = u"My Form/\u3042";
    EXPECT_EQ(UnescapeFromHex4(EscapeToHex4(name)), name);
}

TEST(ConvertTest, BytesToHexStringUsesLowerCase)
{
    const BYTE bytes[] = {0x00, 0xAB, 0x0F};
    EXPECT_EQ(BytesToHexString(bytes, 3), "00ab0f");
    EXPECT_EQ(BytesToHexString(bytes, 0), "");
}

TEST(ConvertTest, ParseHexBytesSizesThenCopies)
{
    BYTE buffer[4] = {};
    DWORD capacity = sizeof buffer;
    // A single last digit is a piece of its own, so "0a1" gives 0A and 01. After a success the
    // capacity keeps the caller's value and does not become the number of bytes written.
    EXPECT_EQ(ParseHexBytes("0a1", buffer, capacity), S_OK);
    EXPECT_EQ(buffer[0], 0x0A);
    EXPECT_EQ(buffer[1], 0x01);
    EXPECT_EQ(capacity, 4u);

    // Too little room is the one failure here that changes the capacity: it becomes the number of
    // bytes needed, 2 for "0a0b".
    capacity = 1;
    EXPECT_EQ(ParseHexBytes("0a0b", buffer, capacity), E_OUTOFMEMORY);
    EXPECT_EQ(capacity, 2u);

    // A null buffer with capacity 0 is the size question; its answer comes back with the same
    // error as a buffer that is too small.
    capacity = 0;
    EXPECT_EQ(ParseHexBytes("0a0b", nullptr, capacity), E_OUTOFMEMORY);
    EXPECT_EQ(capacity, 2u);

    capacity = 4;
    // A piece without a digit is an error, but one good digit is enough: "1G" gives 01.
    EXPECT_EQ(ParseHexBytes("zz", buffer, capacity), E_FAIL);
    EXPECT_EQ(ParseHexBytes("1G", buffer, capacity), S_OK);
    EXPECT_EQ(buffer[0], 0x01);
    // An empty text needs no room, so even a null buffer succeeds.
    capacity = 0;
    EXPECT_EQ(ParseHexBytes("", nullptr, capacity), S_OK);
}

TEST(ConvertTest, ParseHexBytesCopiesNothingWhenALaterPieceHasNoDigit)
{
    BYTE buffer[4] = {0x11, 0x22, 0x33, 0x44};
    DWORD capacity = sizeof buffer;

    // The first two pieces are valid and would fit. That the buffer stays as it was shows that the
    // whole text is parsed before a byte is copied.
    EXPECT_EQ(ParseHexBytes("0a0bzz", buffer, capacity), E_FAIL);

    EXPECT_EQ(buffer[0], 0x11);
    EXPECT_EQ(buffer[1], 0x22);
    EXPECT_EQ(capacity, 4u);
}

TEST(ConvertTest, ParseHexBytesFollowsStrtoulWithinEachPiece)
{
    // Each two-character piece is read like strtoul reads it: leading blanks
    // and a sign are taken, trailing non-digits ignored.
    const std::vector<std::pair<const char*, std::vector<BYTE>>> cases = {
        {" 1", {0x01}}, {"-1", {0xFF}}, {"FFab", {0xFF, 0xAB}}, {"0x", {0x00}}, {"7", {0x07}}};
    // For "-1" strtoul returns its largest value, whose low byte is FF. In "0x" no digit follows
    // the prefix, so only the zero counts. "7" is a piece of one character.
    for (const auto& [text, expected] : cases) {
        BYTE buffer[2] = {};
        DWORD capacity = static_cast<DWORD>(expected.size());  // exactly enough
        EXPECT_EQ(ParseHexBytes(text, buffer, capacity), S_OK) << text;
        EXPECT_EQ(std::vector<BYTE>(buffer, buffer + expected.size()), expected) << text;
        EXPECT_EQ(capacity, expected.size()) << text;
    }
}

TEST(ConvertTest, NamesCompareWithoutCaseByTheSimpleUpperCaseMapping)
{
    struct Case {
        std::u16string a;
        std::u16string b;
        bool equal;
        bool less;  // a before b in NoCaseLess
    };
    // Folding to upper case decides where '_' sorts: its code 5F lies after 'B' at 42 but before
    // 'b' at 62, so folding to lower case would swap the order of "a_" and "aB". The sharp s has
    // no single upper-case letter in the simple mapping and stays one character, so it does not
    // match "SS".
    const Case cases[] = {
        {u"Model.CFG", u"model.cfg", true, false},
        {u"\u00c9t\u00e9", u"\u00e9T\u00c9", true, false},  // letters beyond A-Z fold too
        {u"\u0414\u0430", u"\u0434\u0410", true, false},    // Cyrillic
        {u"abc", u"abcd", false, true},                      // a prefix comes first
        {u"a_", u"aB", false, false},                        // '_' follows 'B' once upper-cased
        {u"aB", u"a_", false, true},
        {u"", u"", true, false},
        {u"stra\u00dfe", u"STRASSE", false, false},           // no expansions
    };
    for (const Case& c : cases) {
        const std::string label = WideToUtf8(c.a) + " / " + WideToUtf8(c.b);
        EXPECT_EQ(EqualNoCase(c.a, c.b), c.equal) << label;
        EXPECT_EQ(NoCaseLess{}(c.a, c.b), c.less) << label;
        // The narrow form has to give the same answers for UTF-8 text, which it could not by
        // folding bytes alone: the accented and Cyrillic letters take two bytes each.
        EXPECT_EQ(EqualNoCase(WideToUtf8(c.a), WideToUtf8(c.b)), c.equal) << label;
    }
}

TEST(ConvertTest, UrlEncodeKeepsAlphanumerics)
{
    // The text is encoded byte by byte with upper-case hex digits; only the blank has a short
    // form, '+'.
    EXPECT_EQ(UrlEncode("a b/\xE9"), "a+b%2F%E9");
    // Also the marks '-', '_', '.' and '~' are escaped, which many other URL encoders leave as
    // they are.
    EXPECT_EQ(UrlEncode("Az09-_.~"), "Az09%2D%5F%2E%7E");
}

TEST(ConvertTest, TenthMillimetresToPointsRoundsHalfUpKeepingTheSign)
{
    // An inch is 254 tenths of a millimetre and 72 points, so the result is value * 72 / 254: 2970
    // gives 841.89 and rounds to 842, 100 gives 28.35 and rounds to 28. For the two extreme values
    // the product no longer fits 32 bits, and INT32_MIN cannot even have its sign turned there, so
    // the calculation needs a wider type.
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
        {0, 0}, {3, 1}, {100, 28}, {254, 72}, {-254, -72}, {2970, 842}, {2100, 595},
        {2147483, 608735}, {-2147483, -608735},
        // Beyond the documented range the result is still the exact one.
        {INT32_MAX, 608735522}, {INT32_MIN, -608735522}};
    for (const auto& [tenthMm, points] : cases) EXPECT_EQ(ConvertTenthMmToPoints(tenthMm), points) << tenthMm;
}

struct FormatCase {
    // Source for the millimetre and micrometre units.
    std::uint32_t micrometres;
    // Hundred-thousandths of an inch, the source for inches and points: 826772 is 8.26772 inches.
    // The two fields are not derived from each other.
    std::uint32_t inch;
    bool round;
    int decimals;
    int unit;
    const char* text;
};

TEST(ConvertTest, FormatUnitValueShowsTheChosenUnitAndDecimals)
{
    // Rounding adds half of the last shown decimal and then cuts. With one decimal of a millimetre
    // that is 50 micrometres: 12345 becomes 12395 and shows 12.3, 12355 becomes 12405 and shows
    // 12.4. Without rounding the digits are just cut, so 12999 shows 12.99 with two decimals and
    // 12 with none.
    const std::vector<FormatCase> cases = {
        {12345, 0, true, 1, kUnitMillimetre, "12.3"},
        {12355, 0, true, 1, kUnitMillimetre, "12.4"},
        {0, 100000, true, 0, kUnitPoint, "72"},
        {12999, 0, false, 2, kUnitMillimetre, "12.99"},
        {12999, 0, false, 0, kUnitMillimetre, "12"},
        {12999, 0, true, 0, kUnitMillimetre, "13"},
        {210000, 826772, true, 2, kUnitInch, "8.27"},
        {210000, 826772, false, 3, kUnitInch, "8.267"},
        {210000, 826772, true, 5, kUnitInch, "8.26772"},
        {5, 0, true, 1, kUnitMillimetre, "0.0"},
        {1234, 0, true, 0, kUnitMicrometre, "1234"},
        {1234, 0, true, 2, kUnitMicrometre, "1234.00"},
        // Points: the inch field times 72; 0.694 inch is 49.968 pt.
        {0, 69400, false, 0, kUnitPoint, "49"},
        {0, 69400, true, 0, kUnitPoint, "50"},
        {0, 69400, false, 2, kUnitPoint, "49.96"},
        {0, 69400, true, 2, kUnitPoint, "49.97"},
        {0, 69400, true, 5, kUnitPoint, "49.96800"},
        {0, 1, false, 5, kUnitInch, "0.00001"},
        {0, 826772, true, 1, kUnitInch, "8.3"},
        // Millimetres with more decimals than the micrometre field holds are
        // padded on the right.
        {12345, 0, true, 3, kUnitMillimetre, "12.345"},
        {12345, 0, true, 4, kUnitMillimetre, "12.3450"},
        {12005, 0, false, 5, kUnitMillimetre, "12.00500"},
        // The micrometre number is unsigned; it is never shown as negative.
        {3000000000u, 0, true, 0, kUnitMicrometre, "3000000000"},
    };
    for (const auto& c : cases) {
        const UnitValue value{'.', c.micrometres, c.inch, c.round};
        char text[kUnitTextSize];
        EXPECT_TRUE(FormatUnitValue(value, text, c.decimals, c.unit));
        EXPECT_STREQ(text, c.text) << c.micrometres << "/" << c.inch << " unit " << c.unit;
    }
}

TEST(ConvertTest, FormatUnitValuePrintsTheCallersSeparatorAndKeepsToTheTable)
{
    const UnitValue value{',', 12345, 0, false};
    char text[kUnitTextSize];

    FormatUnitValue(value, text, 2, kUnitMillimetre);
    EXPECT_STREQ(text, "12,34");
    // Decimal counts outside 0-5 use the nearest row of the format table.
    FormatUnitValue(value, text, 9, kUnitMillimetre);
    EXPECT_STREQ(text, "12,34500");
    // A negative count acts as 0, which drops the separator as well.
    FormatUnitValue(value, text, -3, kUnitMillimetre);
    EXPECT_STREQ(text, "12");
}

struct ConvertCase {
    int unit;
    int decimals;
    bool round;
    // The value after the rounding amount is added but before digits are cut, in micrometres for
    // the metric units and in hundred-thousandths for inches and points.
    std::uint32_t result;
};

TEST(ConvertTest, ConvertUnitValueAddsHalfOfTheLastShownDecimal)
{
    // 12,345 micrometres, 8.26772 inches.
    const std::vector<ConvertCase> cases = {
        {kUnitMicrometre, 0, true, 12345},  {kUnitMicrometre, 3, true, 12345},
        {kUnitMillimetre, 0, true, 12845},  {kUnitMillimetre, 1, true, 12395},
        {kUnitMillimetre, 2, true, 12350},  {kUnitMillimetre, 3, true, 12345},
        {kUnitMillimetre, 5, true, 12345},  {kUnitMillimetre, 0, false, 12345},
        {kUnitInch, 0, true, 876772},       {kUnitInch, 1, true, 831772},
        {kUnitInch, 2, true, 827272},       {kUnitInch, 3, true, 826822},
        {kUnitInch, 4, true, 826777},       {kUnitInch, 5, true, 826772},
        {kUnitInch, 2, false, 826772},      {kUnitPoint, 0, false, 59527584},
        {kUnitPoint, 1, true, 59532584},    {kUnitPoint, 4, true, 59527589},
    };
    // In millimetres the amount is 500, 50 or 5 for 0, 1 or 2 decimals and nothing from 3 on,
    // where all digits are shown. In inches it runs from 50000 at 0 decimals down to 5 at 4.
    // Points are 826772 * 72 = 59527584 and take the same amounts as inches, so one decimal gives
    // 59532584. Micrometres are whole numbers and get none.
    for (const auto& c : cases) {
        const UnitValue value{'.', 12345, 826772, c.round};
        EXPECT_EQ(ConvertUnitValue(value, c.decimals, c.unit), c.result)
            << "unit " << c.unit << " decimals " << c.decimals << " round " << c.round;
    }
}

TEST(ConvertTest, ConvertUnitValueRoundsAtTheLastShownDecimal)
{
    const UnitValue value{'.', 12345, 100000, true};
    EXPECT_EQ(ConvertUnitValue(value, 1, kUnitMillimetre), 12395u);
    EXPECT_EQ(ConvertUnitValue(value, 3, kUnitMillimetre), 12345u);
    // One inch is 72 points, stored as 7200000; half a point adds 50000.
    EXPECT_EQ(ConvertUnitValue(value, 0, kUnitPoint), 7250000u);
    EXPECT_EQ(ConvertUnitValue(value, 0, kUnitMicrometre), 12345u);
    EXPECT_EQ(ConvertUnitValue(UnitValue{'.', 12345, 0, false}, 1, kUnitMillimetre), 12345u);
}

TEST(ConvertTest, UnknownUnitThrowsWithTheUnitNamed)
{
    const UnitValue value{'.', 1, 1, true};
    char text[kUnitTextSize];
    try {
        FormatUnitValue(value, text, 1, 4);
        // FAIL returns from the test, so the second check runs only after the first exception was
        // caught.
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        // The line break at the end is part of the message and is compared too.
        EXPECT_STREQ(error.what(), "Unknown aUnit(4).\n");
    }
    EXPECT_THROW(ConvertUnitValue(value, 1, -1), std::invalid_argument);
}

// The conversions below ask the machine for code pages and the user name, so they need its
// fixture; the tests above do without it.
class ConvertMachineTest : public testsupport::MachineTest {};

TEST_F(ConvertMachineTest, EncodingsConvertUpToTheFirstZero)
{
    EXPECT_EQ(Utf8ToWide("A\xC3\xA9\xE3\x81\x82"), u"A\u00e9\u3042");
    EXPECT_EQ(WideToUtf8(u"A\u00e9\u3042"), "A\xC3\xA9\xE3\x81\x82");
    // The explicit length of 5 puts the zero and "cd" into the string. Without it the constructor
    // would stop at the zero, and the test would not show that the conversion does.
    EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), u"ab");
    EXPECT_EQ(WideToUtf8(std::u16string(u"ab\0cd", 5)), "ab");
    EXPECT_EQ(Utf8ToWide(""), u"");
    // The machine's ANSI code page is 1252.
    EXPECT_EQ(AnsiToWide("\xE9"), u"\u00e9");
    EXPECT_EQ(WideToAnsi(u"\u00e9"), "\xE9");
    // The byte E9 is read in the ANSI code page and written as the two bytes of UTF-8.
    EXPECT_EQ(ReencodeAnsiToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(MultiByteToWideString("x", 12345), u"");  // unknown code page
    EXPECT_EQ(WideToMultiByteString(u"x", 12345), "");
    EXPECT_EQ(MultiByteToWideString("\xE9", 1252), u"\u00e9");
    // 65001 is the number of the UTF-8 code page.
    EXPECT_EQ(WideToMultiByteString(u"\u00e9", 65001), "\xC3\xA9");
}

TEST_F(ConvertMachineTest, MultiByteToWideAllocCountsTheTerminator)
{
    WideAllocBuffer buffer;
    // The result counts UTF-16 units and not input bytes: 'h', one unit for the two-byte letter,
    // and the terminator make 3.
    EXPECT_EQ(MultiByteToWideAlloc("h\xC3\xA9", buffer, 65001), 3);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::u16string(buffer.get()), u"h\u00e9");

    // A failed size query leaves the holder's buffer alone.
    EXPECT_EQ(MultiByteToWideAlloc("x", buffer, 12345), 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::u16string(buffer.get()), u"h\u00e9");

    // The form that takes a plain pointer follows the same rule. The pointer refers to a local
    // variable, so a failed call may neither free nor replace it.
    WCHAR sentinel = u'x';
    WCHAR* untouched = &sentinel;
    EXPECT_EQ(MultiByteToWideAlloc("x", untouched, 12345), 0);
    EXPECT_EQ(untouched, &sentinel);
}

TEST_F(ConvertMachineTest, CurrentUserNameComesFromTheMachine)
{
    machine::SetSetting("user", "Ann Other");
    std::u16string name = u"old";

    EXPECT_TRUE(GetCurrentUserName(name));
    EXPECT_EQ(name, u"Ann Other");
}

TEST_F(ConvertMachineTest, CurrentUserNameFailureLeavesTheOutputAlone)
{
    machine::SetFault("GetUserNameW", ERROR_ACCESS_DENIED);
    std::u16string name = u"old";

    EXPECT_FALSE(GetCurrentUserName(name));
    EXPECT_EQ(name, u"old");
}

}  // namespace
