// The stored password form and its key setting.
#include "profile/passwordscramble.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/machine.h"
#include "support/base64.h"
#include "support/machine_fixture.h"

namespace Kvpf {
namespace {

const PasswordKey kZeroKey({0, 0, 0, 0});
const PasswordKey kCountingKey({1, 2, 3, 4});

// The four key bytes repeat, so 'e' at index 4 is combined with key byte 1 again. Seven bytes make
// one full group and a partial one of three.
TEST(ScrambleBytes, XorsEachByteWithTheKeyByteOfItsPosition)
{
    const std::vector<std::uint8_t> in = {'a', 'b', 'c', 'd', 'e', 'f', 'g'};
    std::vector<std::uint8_t> out(in.size());
    std::int32_t count = 0;
    ASSERT_EQ(ScrambleBytes(kCountingKey, in.data(), 7, out.data(), &count, 7), kCoderOk);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{'a' ^ 1, 'b' ^ 2, 'c' ^ 3, 'd' ^ 4, 'e' ^ 1, 'f' ^ 2, 'g' ^ 3}));
}

TEST(ScrambleBytes, AppliedTwiceInPlaceGivesTheInputBack)
{
    std::vector<std::uint8_t> data = {0, 1, 0x7F, 0x80, 0xFF, 'x', 'y', 'z', 9};
    const auto original = data;
    std::int32_t count = 0;
    const auto n = static_cast<std::int32_t>(data.size());
    // Input and output are the same buffer. XOR with the same key is its own inverse, so the
    // second call restores the data.
    ASSERT_EQ(ScrambleBytes(PasswordKey(), data.data(), n, data.data(), &count, n), kCoderOk);
    // Without this check, a function that only copied its input would pass as well.
    EXPECT_NE(data, original);
    ASSERT_EQ(ScrambleBytes(PasswordKey(), data.data(), n, data.data(), &count, n), kCoderOk);
    EXPECT_EQ(data, original);
}

TEST(ScrambleBytes, SmallCapacityKeepsTheGroupsWrittenBeforeIt)
{
    const std::vector<std::uint8_t> in = {1, 2, 3, 4, 5, 6, 7};
    std::vector<std::uint8_t> out(7, 0xEE);
    std::int32_t count = -1;
    // Seven bytes do not fit into a capacity of 5. The first group of four is written and counted,
    // the next would end at 7, so the call stops there and the 0xEE bytes after the group stay
    // untouched.
    EXPECT_EQ(ScrambleBytes(kCountingKey, in.data(), 7, out.data(), &count, 5), kCoderNoRoom);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{1 ^ 1, 2 ^ 2, 3 ^ 3, 4 ^ 4, 0xEE, 0xEE, 0xEE}));
}

TEST(ScrambleBytes, RefusesBadArguments)
{
    std::uint8_t buffer[4] = {};
    std::int32_t count = 0;
    // Each call has a single bad argument, so its result code can be traced to that argument.
    EXPECT_EQ(ScrambleBytes(kZeroKey, nullptr, 4, buffer, &count, 4), kCoderNullPointer);
    EXPECT_EQ(ScrambleBytes(kZeroKey, buffer, 4, nullptr, &count, 4), kCoderNullPointer);
    EXPECT_EQ(ScrambleBytes(kZeroKey, buffer, 4, buffer, nullptr, 4), kCoderNullPointer);
    EXPECT_EQ(ScrambleBytes(kZeroKey, buffer, 0, buffer, &count, 4), kCoderBadInput);
    EXPECT_EQ(ScrambleBytes(kZeroKey, buffer, 4, buffer, &count, 0), kCoderBadInput);
}

struct StoredCase {
    const char* name;
    PasswordKey key;
    std::string text;
    std::string stored;
};

TEST(EncodeScrambled, WritesTheStoredFormOfWorkedExamples)
{
    // With key 1, 2, 3, 4 the text "abc" is 0x61, 0x62, 0x63 and becomes three bytes of 0x60,
    // which Base64 writes as "YGBg". A lone "a" becomes one such byte and needs padding: "YA==".
    const std::vector<StoredCase> cases = {
        {"zero key is plain Base64", kZeroKey, "abc", "YWJj"},
        {"key bytes in order", kCountingKey, "abc", "YGBg"},  // 0x60 0x60 0x60
        {"one byte", kCountingKey, "a", "YA=="},
        {"empty text", kCountingKey, "", ""},
    };
    for (const StoredCase& c : cases) {
        EXPECT_EQ(EncodeScrambled(c.text, c.key), c.stored) << c.name;
        // An empty text is also what a failed decode returns, so comparing it here would prove
        // nothing.
        if (!c.text.empty()) {
            EXPECT_EQ(DecodeScrambled(c.stored, c.key), c.text) << c.name;
        }
    }
}

// Failure is not reported separately: a caller cannot tell input that does not decode from a
// stored empty text.
TEST(DecodeScrambled, GivesAnEmptyTextForInputThatDoesNotDecode)
{
    const std::vector<std::string> bad = {"", "Y", std::string("YW\xC3\xA9Jj"), std::string("\x80\x81\x82\x83")};
    for (const std::string& stored : bad) EXPECT_EQ(DecodeScrambled(stored, kCountingKey), "") << stored;
}

TEST(DecodeScrambled, EndsTheTextAtTheFirstZeroByte)
{
    // The explicit length keeps the zero byte and the "cd" after it in the string; built from the
    // literal alone, it would already end at "ab".
    const std::string stored = EncodeScrambled(std::string("ab\0cd", 5), kCountingKey);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(DecodeScrambled(stored, kCountingKey), "ab");
}

TEST(PasswordScramble, EveryTextWithoutZeroBytesSurvivesARoundTripUnderAnyKey)
{
    const std::vector<std::string> texts = {"x", "pw", "1234", "passcode", "Ünïcödé pässwörd", std::string(300, 'k'),
                                            std::string("\x01\x7F\x80\xFF", 4)};
    // The texts include bytes that a key turns into zero, such as 0x01 under key byte 1. Base64
    // carries that zero, so the round trip must still hold.
    for (const PasswordKey& key : {PasswordKey(), kCountingKey, PasswordKey({0xFF, 0x80, 0x7F, 0x01})}) {
        for (const std::string& text : texts) {
            const std::string stored = EncodeScrambled(text, key);
            EXPECT_EQ(DecodeScrambled(stored, key), text);
        }
    }
}

TEST(PasswordScramble, DifferentKeysGiveDifferentStoredForms)
{
    EXPECT_NE(EncodeScrambled("secret", PasswordKey()), EncodeScrambled("secret", kCountingKey));
    // Decoding with another key must not give the text back, so the key used for encoding has to
    // be kept as long as the stored form is in use.
    EXPECT_NE(DecodeScrambled(EncodeScrambled("secret", PasswordKey()), kCountingKey), "secret");
}

struct HexCase {
    const char* text;
    bool valid;
    PasswordKey::Bytes bytes;
};

TEST(PasswordKey, ParsesEightHexDigitsOnly)
{
    // Digits are read in pairs from the left, in either case, and spaces around them are ignored.
    // "0x0102A0" has eight characters but fails because 'x' is not a hex digit. For invalid rows
    // the bytes are not compared.
    const std::vector<HexCase> cases = {
        {"0102A0ff", true, {0x01, 0x02, 0xA0, 0xFF}}, {" 3A9C5ED1 ", true, {0x3A, 0x9C, 0x5E, 0xD1}},
        {"0102A0f", false, {}},                        {"0102A0fff", false, {}},
        {"0x0102A0", false, {}},                       {"0102G0ff", false, {}},
        {"", false, {}},
    };
    for (const HexCase& c : cases) {
        const auto key = PasswordKey::FromHex(c.text);
        ASSERT_EQ(key.has_value(), c.valid) << c.text;
        if (key) {
            EXPECT_EQ(key->bytes(), c.bytes) << c.text;
        }
    }
}

class PasswordKeySettingTest : public testsupport::MachineTest {
protected:
    // Writes to the host path but returns the Windows path, which is the form FromProfile takes. A
    // later call replaces the file.
    std::u16string WriteProfile(const std::string& content)
    {
        WriteHostFile(Host(u"C:\\drivers\\model.cfg"), content);
        return u"C:\\drivers\\model.cfg";
    }
};

TEST_F(PasswordKeySettingTest, ProfileEntryGivesTheKey)
{
    // The key stands in the second section, so the lookup has to go by section name.
    const std::u16string cfg = WriteProfile("[DEFAULT]\r\nx=1\r\n[Security]\r\nPasswordKey=01020304\r\n");
    EXPECT_EQ(PasswordKey::FromProfile(cfg), kCountingKey);
}

// An empty path, a missing file, a missing entry and an invalid value all lead to the default key,
// with no error for the caller. "nothex!!" has the right length of eight, so it is the digit check
// that rejects it.
TEST_F(PasswordKeySettingTest, MissingOrInvalidEntryGivesTheDefault)
{
    EXPECT_EQ(PasswordKey::FromProfile(u""), PasswordKey());
    EXPECT_EQ(PasswordKey::FromProfile(u"C:\\drivers\\missing.cfg"), PasswordKey());
    EXPECT_EQ(PasswordKey::FromProfile(WriteProfile("[Security]\r\nOther=1\r\n")), PasswordKey());
    EXPECT_EQ(PasswordKey::FromProfile(WriteProfile("[Security]\r\nPasswordKey=nothex!!\r\n")), PasswordKey());
    EXPECT_EQ(PasswordKey().bytes(), PasswordKey::kDefaultBytes);
}

}  // namespace
}  // namespace Kvpf
