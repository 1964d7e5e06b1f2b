/*
 * Checks how PJL texts are validated, cut and tested for blanks, and how the character buffer for
 * them grows. The text tests first set the code page of the simulated machine, because the same
 * bytes may be one double-byte character or two single ones. Validation works in place, so a test
 * looks at the return value, the status and the text left behind. The buffer test needs no code
 * page and follows two buffers through creation, appending and release.
 */
#include "pjlstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"

namespace Kvpf {
namespace {

class PjlStringTest : public testsupport::MachineTest {
protected:
    // ASSERT_TRUE returns from the function it stands in, so a refused code page marks the test as
    // failed but does not stop the caller.
    static void UseCodePage(const char* acp) { ASSERT_TRUE(machine::SetSetting("acp", acp)); }
};

struct ValidateCase {
    const char* name;
    const char* acp;
    std::string text;
    std::uint32_t flags;
    std::uint16_t minimum;
    std::uint16_t maximum;
    int passes;
    // 1 stands for blank, 2 for too short and 3 for too long. 0 accompanies a pass but also an
    // empty text, so only the return value tells those two apart.
    std::uint16_t status;
    std::string after;
};

TEST_F(PjlStringTest, ValidatePjlStringPassesCutsOrRefusesByFlagsAndCodePage)
{
    // With a maximum of 5, "abcd" plus 82 A0 is six bytes. Code page 932 would be left with half a
    // character, so 82 goes too and four bytes remain; 1252 keeps 82 as the fifth. With a maximum
    // of 1, the same rule leaves nothing of 82 A0, and the result is a failure.
    const ValidateCase cases[] = {
        {"empty text fails with status 0", "1252", "", 0xE000F, 0, 64, 0, 0, ""},
        {"length only passes at the maximum", "1252", "abcde", 0x10000, 0, 5, 1, 0, "abcde"},
        {"length only fails above the maximum", "1252", "abcdef", 0x10000, 0, 5, 0, 3, "abcdef"},
        {"no cut flag: too long fails", "1252", "abcdef", 0x8000F, 0, 5, 0, 3, "abcdef"},
        {"cut keeps the maximum", "1252", "abcdefgh", 0xE000F, 0, 5, 1, 0, "abcde"},
        {"932: a cut splitting a double-byte character drops its lead byte", "932",
         std::string("abcd\x82\xA0", 6), 0xE000F, 0, 5, 1, 0, "abcd"},
        {"1252: the same bytes are single characters and are cut at five", "1252",
         std::string("abcd\x82\xA0", 6), 0xE000F, 0, 5, 1, 0, "abcd\x82"},
        {"932: two spaces are blank", "932", "  ", 0xC000F, 0, 32, 0, 1, "  "},
        {"932: the double-byte space is blank", "932", "\x81\x40", 0xC000F, 0, 32, 0, 1, "\x81\x40"},
        {"932: with flag 0x10 the double-byte space is not blank", "932", "\x81\x40", 0xC001F, 0, 32, 1, 0,
         "\x81\x40"},
        {"1252: the double-byte space bytes are no blanks", "1252", "\x81\x40", 0xC000F, 0, 32, 1, 0, "\x81\x40"},
        {"blank test needs low flag bits", "1252", "  ", 0xC0000, 0, 32, 1, 0, "  "},
        {"shorter than the minimum fails with status 2", "1252", "ab", 0x8000F, 3, 32, 0, 2, "ab"},
        {"a cut to nothing fails with status 0", "932", "\x82\xA0", 0xE000F, 0, 1, 0, 0, ""},
    };
    for (const ValidateCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseCodePage(c.acp);
        // The validator may shorten the text, so it gets a writable copy. The string's range
        // excludes the terminator, which is therefore added by hand.
        std::vector<char> text(c.text.begin(), c.text.end());
        text.push_back(0);
        // No row expects 99, so a call that leaves the status untouched is noticed even where 0 is
        // expected.
        std::uint16_t status = 99;
        EXPECT_EQ(ValidatePjlString(text.data(), c.flags, c.minimum, c.maximum, status), c.passes);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(std::string(text.data()), c.after);
    }
}

TEST_F(PjlStringTest, IsBlankPjlStringSeesOnlyWholeBlankCharacters)
{
    UseCodePage("932");
    EXPECT_EQ(IsBlankPjlString(" \x81\x40 ", 0), kPjlBlank);
    // An empty text does not count as blank, which agrees with validation giving it status 0 and
    // not 1.
    EXPECT_EQ(IsBlankPjlString("", 0), 0u);
    EXPECT_EQ(IsBlankPjlString(" \x81", 0), 0u) << "a text ending in a lead byte";
    EXPECT_EQ(IsBlankPjlString(" a", 0), 0u);
}

TEST_F(PjlStringTest, CharBufferGrowsByWholeKilobytesAndStaysTerminated)
{
    std::unique_ptr<CharBuffer> buffer;
    InitCharBuffer(buffer);
    ASSERT_TRUE(buffer);
    const std::string kilobyte(1023, 'x');
    AppendCharBuffer(buffer, kilobyte.data(), 1023);
    EXPECT_EQ(buffer->capacity, 1024u) << "1,023 bytes fit with the terminator";
    CharBuffer* same = buffer.get();
    InitCharBuffer(buffer);
    EXPECT_EQ(buffer.get(), same) << "an existing buffer is kept";

    std::unique_ptr<CharBuffer> other;
    InitCharBuffer(other);
    const std::string full(1024, 'y');
    AppendCharBuffer(other, full.data(), 1024);
    // 1,024 bytes plus the terminator need 1,025, so one kilobyte no longer suffices. The exact
    // new size is left open as long as it is a multiple of 1,024.
    EXPECT_GT(other->capacity, 1025u) << "grown in whole kilobytes";
    EXPECT_EQ(other->capacity % 1024, 0u);
    AppendCharBuffer(other, "z", 1);
    // The used count leaves out the terminator, which therefore sits at index 1025.
    EXPECT_EQ(other->used, 1025u);
    EXPECT_EQ(other->bytes[1025], 0);
    EXPECT_EQ(std::string(other->bytes.get()), full + "z");
    FreeCharBuffer(other);
    EXPECT_FALSE(other);
}

}  // namespace
}  // namespace Kvpf
