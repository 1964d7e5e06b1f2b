// Base64 coder of the stored password form.
#include "support/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"

namespace Kvpf {
namespace {

// Copies by the string's length, so zero bytes inside the input are kept.
std::vector<std::uint8_t> BytesOf(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

struct EncodeCase {
    const char* name;
    std::string input;
    std::string encoded;
};

class Base64EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Base64EncodeTest, EncodesWithPaddingAndNoTerminator)
{
    const EncodeCase& c = GetParam();
    const auto in = BytesOf(c.input);
    // One character more than the text needs: the encoder demands this spare place but must leave
    // the '#' in it alone.
    std::string out(c.encoded.size() + 1, '#');
    std::int32_t length = -1;
    ASSERT_EQ(Base64Encode(in.data(), static_cast<std::int32_t>(in.size()), out.data(), &length,
                           static_cast<std::int32_t>(out.size())),
              kCoderOk);
    // The reported length counts the padding but not the spare place.
    EXPECT_EQ(length, static_cast<std::int32_t>(c.encoded.size()));
    EXPECT_EQ(out.substr(0, c.encoded.size()), c.encoded);
    EXPECT_EQ(out.back(), '#') << "no terminator is written";
}

// Three bytes give four characters, and a short last group is filled up with '='. FF FE 00 splits
// into the 6-bit values 63, 63, 56 and 0, which are "//4A". Inputs with bytes that are not letters
// are built with an explicit length, because a plain literal would end at its zero.
INSTANTIATE_TEST_SUITE_P(Cases, Base64EncodeTest,
                         ::testing::Values(EncodeCase{"OneGroup", "abc", "YWJj"}, EncodeCase{"TwoPads", "a", "YQ=="},
                                           EncodeCase{"OnePad", "ab", "YWI="},
                                           EncodeCase{"SecondGroupPadded", "abcd", "YWJjZA=="},
                                           EncodeCase{"HighBytesAndZero", std::string("\xFF\xFE\x00", 3), "//4A"},
                                           EncodeCase{"SlashAndPlusRange", std::string("\x80\x3F\xC0", 3), "gD/A"}),
                         testsupport::CaseName());

// One call with at most one bad argument; the flags replace a pointer by null and leave the others
// valid.
struct ResultCase {
    const char* name;
    bool nullInput;
    bool nullOutput;
    bool nullLength;
    std::int32_t length;
    std::int32_t capacity;
    std::int32_t expected;
};

TEST(Base64Encode, RefusesBadArgumentsWithoutWriting)
{
    // Three bytes encode to four characters, but a capacity of 4 is refused and 5 accepted: room
    // for a terminator is part of the contract even though none is written.
    const std::vector<ResultCase> cases = {
        {"null input", true, false, false, 3, 10, kCoderNullPointer},
        {"null output", false, true, false, 3, 10, kCoderNullPointer},
        {"null length", false, false, true, 3, 10, kCoderNullPointer},
        {"empty input", false, false, false, 0, 10, kCoderBadInput},
        {"no capacity", false, false, false, 3, 0, kCoderBadInput},
        {"no room for the terminator", false, false, false, 3, 4, kCoderNoRoom},
        {"exact room", false, false, false, 3, 5, kCoderOk},
    };
    const std::uint8_t in[3] = {'a', 'b', 'c'};
    for (const ResultCase& c : cases) {
        char out[10] = {'#', '#', '#', '#', '#', '#', '#', '#', '#', '#'};
        // -7 is a value the encoder cannot report, so finding it afterwards shows that a refused
        // call left the length alone.
        std::int32_t length = -7;
        const std::int32_t result = Base64Encode(c.nullInput ? nullptr : in, c.length, c.nullOutput ? nullptr : out,
                                                 c.nullLength ? nullptr : &length, c.capacity);
        EXPECT_EQ(result, c.expected) << c.name;
        if (result != kCoderOk) {
            EXPECT_EQ(out[0], '#') << c.name;
            EXPECT_EQ(length, -7) << c.name;
        }
    }
}

struct DecodeCase {
    const char* name;
    std::string input;
    std::string decoded;
};

class Base64DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Base64DecodeTest, DecodesLeniently)
{
    const DecodeCase& c = GetParam();
    // The capacity is checked against the length of the text and not against the decoded bytes, so
    // the buffer is larger than the result needs.
    std::vector<std::uint8_t> out(c.input.size() + 8, 0xEE);
    std::int32_t count = -1;
    ASSERT_EQ(Base64Decode(c.input.data(), static_cast<std::int32_t>(c.input.size()), out.data(), &count,
                           static_cast<std::int32_t>(out.size())),
              kCoderOk);
    EXPECT_EQ(std::string(out.begin(), out.begin() + count), c.decoded);
}

// Padding counts as characters of a group. "YWI=" gives two bytes, but "YWI" only one, and "YQ"
// none. Blanks are skipped wherever they stand, and a zero ends the text early. In "Y*==" the 'Y'
// is 24 and '*' counts as 255, so the byte is 24 * 4 | 255 >> 4 = 96 | 15 = 111, which is 'o'.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64DecodeTest,
    ::testing::Values(DecodeCase{"full group", "YWJj", "abc"}, DecodeCase{"blank inside", "YW Jj", "abc"},
                      DecodeCase{"blanks around", "\t\r\n YWJj \n", "abc"}, DecodeCase{"two pads", "YQ==", "a"},
                      DecodeCase{"one pad", "YWI=", "ab"}, DecodeCase{"three chars unpadded", "YWI", "a"},
                      DecodeCase{"two chars unpadded", "YQ", ""}, DecodeCase{"two groups", "YWJjZA==", "abcd"},
                      DecodeCase{"stops at a zero", std::string("YWJj\0ZA==", 9), "abc"},
                      // Characters outside the alphabet decode as 255 (lenient, as stored texts expect).
                      DecodeCase{"non-alphabet 7-bit character", "Y*==", "o"}),
    testsupport::CaseName());

TEST(Base64Decode, RefusesBytesOf128AndAboveWithoutWriting)
{
    // The last text starts with a valid group, yet nothing of it may reach the output: the bad
    // bytes further on must be found before the first write.
    for (const std::string& input : {std::string("YW\x80j"), std::string("\xFF\xFF\xFF\xFF"), std::string("YWJj\xC3\xA9==")}) {
        std::uint8_t out[16];
        std::fill(std::begin(out), std::end(out), 0xEE);
        std::int32_t count = -7;
        EXPECT_EQ(Base64Decode(input.data(), static_cast<std::int32_t>(input.size()), out, &count, 16), kCoderBadInput);
        EXPECT_EQ(out[0], 0xEE);
        EXPECT_EQ(count, -7);
    }
}

TEST(Base64Decode, ReadsNothingBeyondTheGivenLength)
{
    // An unterminated buffer: the decoder treats its end as the end of the text
    // (the sanitizer catches any read past it).
    const std::vector<char> text = {'Y', 'W', 'J', 'j', 'Z', 'A', '=', '='};
    std::uint8_t out[6] = {};
    std::int32_t count = 0;
    ASSERT_EQ(Base64Decode(text.data(), static_cast<std::int32_t>(text.size()), out, &count, 6), kCoderOk);
    EXPECT_EQ(std::string(out, out + count), "abcd");
    // The same buffer with the two pads cut off by the length. The result must change, which shows
    // that the pads behind it were not looked at.
    ASSERT_EQ(Base64Decode(text.data(), 6, out, &count, 6), kCoderOk);
    EXPECT_EQ(std::string(out, out + count), "abc") << "'ZA' at the end of the length gives no byte";
}

TEST(Base64Decode, RefusesBadArgumentsAndSmallCapacity)
{
    std::uint8_t out[8] = {};
    std::int32_t count = 0;
    EXPECT_EQ(Base64Decode(nullptr, 4, out, &count, 8), kCoderNullPointer);
    EXPECT_EQ(Base64Decode("YWJj", 4, nullptr, &count, 8), kCoderNullPointer);
    EXPECT_EQ(Base64Decode("YWJj", 4, out, nullptr, 8), kCoderNullPointer);
    EXPECT_EQ(Base64Decode("YWJj", 0, out, &count, 8), kCoderBadInput);
    EXPECT_EQ(Base64Decode("YWJj", 4, out, &count, 0), kCoderBadInput);
    // The room needed is three bytes for each group that has been started, whatever it decodes to.
    // One character already needs 3, so 2 is too small; six characters make two groups and need 6,
    // so 5 is refused although only "abc" comes out.
    EXPECT_EQ(Base64Decode("Y", 1, out, &count, 2), kCoderNoRoom);
    EXPECT_EQ(Base64Decode("YWJjZA", 6, out, &count, 5), kCoderNoRoom);
    EXPECT_EQ(Base64Decode("YWJjZA", 6, out, &count, 6), kCoderOk);
}

TEST(Base64, EveryByteValueSurvivesARoundTrip)
{
    // The lengths cover all three remainders of a division by 3. At 256 the input holds each byte
    // value exactly once, because the odd factor 7 repeats none before that.
    for (std::size_t n = 1; n <= 256; ++n) {
        std::vector<std::uint8_t> in(n);
        for (std::size_t i = 0; i < n; ++i) in[i] = static_cast<std::uint8_t>((i * 7 + 255) & 0xFF);
        // Four characters for each started group of three, plus the spare place: 4 bytes make two
        // groups and so 9 characters, the smallest capacity the encoder takes.
        std::string text(4 * ((n + 2) / 3) + 1, '\0');
        std::int32_t length = 0;
        ASSERT_EQ(Base64Encode(in.data(), static_cast<std::int32_t>(n), text.data(), &length,
                               static_cast<std::int32_t>(text.size())),
                  kCoderOk);
        std::vector<std::uint8_t> back(text.size() + 3);
        std::int32_t count = 0;
        // The decoder gets the reported length and not the size of the string, so the unused last
        // place is not part of the text.
        ASSERT_EQ(Base64Decode(text.data(), length, back.data(), &count, static_cast<std::int32_t>(back.size())), kCoderOk);
        back.resize(static_cast<std::size_t>(count));
        EXPECT_EQ(back, in) << "length " << n;
    }
}

TEST(IsBase64Blank, AcceptsControlBlanksAndSpaceOnly)
{
    // 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
    for (int c = 0; c < 128; ++c)
        EXPECT_EQ(IsBase64Blank(static_cast<char>(c)), c == ' ' || (c >= 9 && c <= 13)) << c;
    // 0xA0 is the no-break space of Latin-1 and is negative where char is signed; neither may turn
    // it into a blank.
    EXPECT_FALSE(IsBase64Blank(static_cast<char>(0xA0)));
}

}  // namespace
}  // namespace Kvpf
