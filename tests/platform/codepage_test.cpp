/*
 * Checks text conversion between code pages and UTF-16, together with the queries about code pages
 * that go with it. Most conversions go through two helpers that ask for the size first and then
 * convert into a buffer of exactly that size, while tests of errors, lengths and buffers call the
 * platform functions directly. Tables of cases cover round trips, unmapped characters, malformed
 * input, bad arguments and lead bytes. Later tests change the machine's code page setting and
 * root, convert on several threads at once and arm a fault. Each test runs on the machine fixture,
 * and some rely on 1252 being the code page before any setting is written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/nls.h"

namespace {

using CodePageTest = testsupport::MachineTest;

// Converts with the size protocol: a size query, then the conversion into a
// buffer of exactly that size. Returns false when either step fails.
bool ToWide(UINT cp, DWORD flags, const std::string& bytes, std::u16string& out)
{
    int size = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    // An empty input also ends here, since the conversion refuses a length of 0. In that case out
    // keeps its old content.
    if (size <= 0) return false;
    out.assign(static_cast<size_t>(size), u'\0');
    // The second call must return the very count the first one announced, so a size query that
    // disagrees with the conversion fails the helper.
    return MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), size) == size;
}

// The default character and the flag go to both calls, so the query measures what the conversion
// will write. For UTF-8 both must stay null, or the call is refused.
bool ToNarrow(UINT cp, DWORD flags, const std::u16string& wide, std::string& out, const char* defaultChar = nullptr,
              BOOL* usedDefault = nullptr)
{
    int size = WideCharToMultiByte(cp, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, defaultChar,
                                   usedDefault);
    if (size <= 0) return false;
    out.assign(static_cast<size_t>(size), '\0');
    return WideCharToMultiByte(cp, flags, wide.data(), static_cast<int>(wide.size()), out.data(), size, defaultChar,
                               usedDefault) == size;
}

struct RoundTrip {
    UINT codePage;
    std::string bytes;
    std::u16string wide;
};

TEST_F(CodePageTest, TextRoundTripsThroughEachCodePage)
{
    // The cases include bytes that a careless table would get wrong: in 932 the byte 5C must come
    // back as a backslash, and the last UTF-8 character takes four bytes but two UTF-16 units.
    const std::vector<RoundTrip> cases = {
        {1252, "caf\xE9 \x80", u"caf\u00E9 \u20AC"},
        {1252, "\x81\x8D\x9D", u"\u0081\u008D\u009D"},  // bytes without a character keep their number
        {1250, "\x8A\xE8", u"\u0160\u010D"},
        {1251, "\xC0\xFF", u"\u0410\u044F"},
        {437, "\x82\xB0", u"\u00E9\u2591"},
        {932, "\x82\xA0\x93\xFA\x5C", u"\u3042\u65E5\\"},
        {936, "\xC4\xE3\xBA\xC3", u"\u4F60\u597D"},
        {949, "\xC7\xD1\xB1\xDB", u"\uD55C\uAE00"},
        {950, "\xA4\xA4\xA4\xE5", u"\u4E2D\u6587"},
        {CP_UTF8, "\xE2\x82\xAC \xF0\x9F\x98\x80", u"\u20AC \U0001F600"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.codePage);
        std::u16string wide;
        // The strict flag makes the call fail on an unmapped byte, so bytes such as 81 in 1252
        // must count as valid and not merely be tolerated.
        ASSERT_TRUE(ToWide(c.codePage, MB_ERR_INVALID_CHARS, c.bytes, wide));
        EXPECT_EQ(wide, c.wide);
        std::string bytes;
        // Starting from TRUE proves that the conversion itself writes FALSE when every character
        // has a match.
        BOOL usedDefault = TRUE;
        // The flag pointer is left out for UTF-8, which refuses it; the check after the conversion
        // is skipped for the same reason.
        ASSERT_TRUE(ToNarrow(c.codePage, 0, c.wide, bytes, nullptr, c.codePage == CP_UTF8 ? nullptr : &usedDefault));
        EXPECT_EQ(bytes, c.bytes);
        if (c.codePage != CP_UTF8) {
            EXPECT_FALSE(usedDefault);
        }
    }
}

struct Unmapped {
    UINT codePage;
    DWORD flags;
    std::u16string wide;
    // Null asks for the code page's own default, which is a question mark in these cases;
    // otherwise the given character is used, as in the row that expects "x*".
    const char* defaultChar;
    std::string expected;
};

TEST_F(CodePageTest, UnmappedCharactersBecomeTheDefaultAndAreReported)
{
    const std::vector<Unmapped> cases = {
        {1252, 0, u"a\u3042b", nullptr, "a?b"},
        {1252, WC_NO_BEST_FIT_CHARS, u"a\u3042b", nullptr, "a?b"},
        {1252, 0, u"x\u0100", "*", "x*"},
        // Look-alikes are never mapped to a meaningful character.
        {1252, 0, u"\uFF3C\uFF0E", nullptr, "??"},
        {932, 0, u"\u00A5", nullptr, "?"},
        {932, WC_NO_BEST_FIT_CHARS, u"\u2212", nullptr, "?"},
        // A surrogate pair is one character; a lone surrogate is one too.
        {932, 0, u"\U0001F600|\xD800", nullptr, "?|?"},
        {936, 0, u"\u00C5", nullptr, "?"},
    };
    for (const Unmapped& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + c.expected);
        std::string bytes;
        // Here the flag starts as FALSE, the opposite of the round trip test, so the TRUE checked
        // below must come from the call.
        BOOL usedDefault = FALSE;
        ASSERT_TRUE(ToNarrow(c.codePage, c.flags, c.wide, bytes, c.defaultChar, &usedDefault));
        EXPECT_EQ(bytes, c.expected);
        EXPECT_TRUE(usedDefault);
    }
}

TEST_F(CodePageTest, SizeQueryReportsTheUsedDefaultToo)
{
    BOOL usedDefault = FALSE;
    // No output buffer is given, yet the flag must be set. A caller can thus learn of a loss
    // before it allocates anything.
    EXPECT_EQ(WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, u"\u65E5", 1, nullptr, 0, nullptr, &usedDefault), 1);
    EXPECT_TRUE(usedDefault);
}

TEST_F(CodePageTest, Utf8RefusesDefaultCharacterArguments)
{
    BOOL usedDefault = FALSE;
    char out[8];
    // The letter converts without trouble and the buffer is large enough, so only the flag pointer
    // can cause the refusal. The second call tries the default character alone, which shows that
    // either argument is enough.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 8, nullptr, &usedDefault), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 8, "?", nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

struct Invalid {
    UINT codePage;
    std::string bytes;
    std::u16string replaced;  // the result without MB_ERR_INVALID_CHARS
};

TEST_F(CodePageTest, InvalidInputFailsStrictlyAndIsReplacedOtherwise)
{
    // The number of replacements matters. Overlong forms, encoded surrogates and values above
    // U+10FFFF give one per byte, but a sequence cut short gives one in total, so E2 82 followed
    // by A becomes two characters. That literal is split because A would otherwise be read as part
    // of the hex escape.
    const std::vector<Invalid> cases = {
        {CP_UTF8, "\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
        {CP_UTF8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {CP_UTF8, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {CP_UTF8, "a\xE2\x82", u"a\uFFFD"},  // cut short: one replacement
        {CP_UTF8, "\xE2\x82" "A", u"\uFFFDA"},
        {932, "a\x82", u"a\u30FB"},  // lead byte without its trail byte
        {1253, "\xAA", u"?"},        // no character at this byte
    };
    for (const Invalid& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + std::to_string(c.bytes.size()));
        // Sixteen units hold any result in the table, so a return of 0 comes from the bytes and
        // not from lack of room.
        WCHAR out[16];
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(c.codePage, MB_ERR_INVALID_CHARS, c.bytes.data(),
                                      static_cast<int>(c.bytes.size()), out, 16),
                  0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
        std::u16string wide;
        // The same bytes without the strict flag must succeed, which shows that the flag alone
        // decides between failure and replacement.
        ASSERT_TRUE(ToWide(c.codePage, 0, c.bytes, wide));
        EXPECT_EQ(wide, c.replaced);
    }
}

TEST_F(CodePageTest, LoneSurrogateToUtf8IsReplacedOrRefused)
{
    std::string bytes;
    // The lone surrogate becomes U+FFFD, which is EF BF BD in UTF-8, so two units give four bytes.
    // With the strict flag below, the same text is refused.
    ASSERT_TRUE(ToNarrow(CP_UTF8, 0, u"a\xDC00", bytes));
    EXPECT_EQ(bytes, "a\xEF\xBF\xBD");
    char out[8];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xDC00", 2, out, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST_F(CodePageTest, MinusOneLengthIncludesTheTerminator)
{
    // Two bytes make one character, b makes the second and the terminator the third, hence 3. The
    // literal is split so that b is not taken as a hex digit.
    EXPECT_EQ(MultiByteToWideChar(932, 0, "\x82\xA0" "b", -1, nullptr, 0), 3);
    // The buffer is filled with x so that the final zero is known to be written by the call.
    WCHAR wide[3] = {u'x', u'x', u'x'};
    EXPECT_EQ(MultiByteToWideChar(932, 0, "\x82\xA0" "b", -1, wide, 3), 3);
    // The length is given explicitly on both sides, because a string built from the pointer alone
    // would stop before the terminator under test.
    EXPECT_EQ(std::u16string(wide, 3), std::u16string(u"\u3042b\0", 3));

    // The euro sign takes three bytes in UTF-8 and the terminator one more, hence 4.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, nullptr, 0, nullptr, nullptr), 4);
    char narrow[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, narrow, 4, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(narrow, 4), std::string("\xE2\x82\xAC\0", 4));
}

TEST_F(CodePageTest, SmallBufferFailsWithInsufficientBuffer)
{
    WCHAR wide[2];
    // Three characters do not fit into two units. The call answers 0 rather than the number it
    // could store, so a partial result never looks like success.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, wide, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char narrow[1];
    // One character is still too much here, because it needs two bytes in 932. Buffers must be
    // sized by the query and not by the character count.
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u3042", 1, narrow, 1, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(CodePageTest, BadArgumentsAndUnknownCodePagesFail)
{
    WCHAR wide[8];
    char narrow[8];
    struct Case {
        const char* what;
        // The calls are stored and run later in the loop. They capture the two buffers by
        // reference, so they must run while this test's locals exist.
        std::function<int()> call;
        DWORD error;
    };
    const std::vector<Case> cases = {
        {"unknown code page", [&] { return MultiByteToWideChar(12345, 0, "a", 1, wide, 8); },
         ERROR_INVALID_PARAMETER},
        {"unknown code page back", [&] { return WideCharToMultiByte(12345, 0, u"a", 1, narrow, 8, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"empty input", [&] { return MultiByteToWideChar(1252, 0, "a", 0, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"null input", [&] { return MultiByteToWideChar(1252, 0, nullptr, 1, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"null output with a size", [&] { return MultiByteToWideChar(1252, 0, "a", 1, nullptr, 8); },
         ERROR_INVALID_PARAMETER},
        {"negative output size", [&] { return WideCharToMultiByte(1252, 0, u"a", 1, narrow, -2, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"flag UTF-8 does not know", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 8); },
         ERROR_INVALID_FLAGS},
        {"strict flag of UTF-8 only",
         [&] { return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", 1, narrow, 8, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting before each case keeps the code of one row from satisfying the next.
        SetLastError(0);
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(IsValidCodePage(12345));
    // CP_ACP is an alias and not the number of a code page, so it is not valid here, although the
    // conversions accept it.
    EXPECT_FALSE(IsValidCodePage(CP_ACP));
    EXPECT_TRUE(IsValidCodePage(932));
    CPINFO info;
    EXPECT_FALSE(GetCPInfo(12345, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CodePageTest, AnsiCodePageFollowsTheMachineSetting)
{
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    // Writing one setting moves both answers: the OEM code page goes from 437 to 932 along with
    // the ANSI one.
    machine::SetSetting("acp", "932");
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_EQ(GetOEMCP(), 932u);
    std::u16string wide;
    ASSERT_TRUE(ToWide(CP_ACP, 0, "\x82\xA0", wide));
    EXPECT_EQ(wide, u"\u3042");
    // The thread's code page follows the machine setting as well, so both aliases must decode the
    // bytes alike.
    ASSERT_TRUE(ToWide(CP_THREAD_ACP, 0, "\x82\xA0", wide));
    EXPECT_EQ(wide, u"\u3042");
    EXPECT_TRUE(IsDBCSLeadByte(0x82));
    machine::SetSetting("acp", "77");  // not a code page: the machine keeps 1252
    EXPECT_EQ(GetACP(), 1252u);
    // 82 is a lead byte in 932 but an ordinary character in 1252, so this shows that the lead byte
    // check follows the fallback too.
    EXPECT_FALSE(IsDBCSLeadByte(0x82));
}

// The code page is kept between calls, so what changes it must reach every
// caller at once: a setting written on another thread, a switch of machine
// root and the way back.
TEST_F(CodePageTest, AnsiCodePageKeptBetweenCallsFollowsEveryChangeOfThisProcess)
{
    // This first call matters: it lets the main thread keep 1252 before the worker changes the
    // setting, so a stale copy would show up below.
    EXPECT_EQ(GetACP(), 1252u);
    UINT seenByWorker = 0;
    // An assertion that fails in here leaves only the lambda. seenByWorker then stays 0 and the
    // comparison after the join fails.
    std::thread worker([&] {
        ASSERT_EQ(GetACP(), 1252u);  // the worker keeps its own copy
        ASSERT_TRUE(machine::SetSetting("acp", "1250"));
        seenByWorker = GetACP();
    });
    // Joining makes it sound to read seenByWorker and guarantees that the setting was written
    // before this thread asks again.
    worker.join();
    EXPECT_EQ(seenByWorker, 1250u);
    EXPECT_EQ(GetACP(), 1250u) << "a change made on another thread";

    const std::string home = Root();
    const std::string other = Root() + "/other";
    // The new root has no code page setting, so the answer falls back to 1252, although the first
    // root still holds 1250.
    machine::SetRoot(other);
    EXPECT_EQ(GetACP(), 1252u) << "the other root has its own settings";
    std::string narrow;
    BOOL usedDefault = FALSE;
    // The converted character exists in 1250 as F8 but not in 1252, so the result reveals which
    // code page CP_ACP really used, beyond what GetACP reports.
    ASSERT_TRUE(ToNarrow(CP_ACP, 0, u"\u0159", narrow, nullptr, &usedDefault));
    EXPECT_TRUE(usedDefault) << "not a character of 1252";
    machine::SetRoot(home);
    EXPECT_EQ(GetACP(), 1250u);
    ASSERT_TRUE(ToNarrow(CP_ACP, 0, u"\u0159", narrow));
    EXPECT_EQ(narrow, "\xF8") << "converted in the code page of the root in use";
}

struct LeadByte {
    UINT codePage;
    BYTE byte;
    bool lead;
};

TEST_F(CodePageTest, LeadBytesOfDoubleByteCodePages)
{
    // The values sit on both sides of each border. In 932 the lead bytes run from 81 to 9F and
    // from E0 to FC, so 80, A0, DF and FD must be refused. UTF-8 has no lead bytes in this sense,
    // even though E3 starts a longer sequence.
    const std::vector<LeadByte> cases = {
        {932, 0x41, false}, {932, 0x80, false}, {932, 0x81, true},  {932, 0x9F, true},  {932, 0xA0, false},
        {932, 0xDF, false}, {932, 0xE0, true},  {932, 0xFC, true},  {932, 0xFD, false}, {936, 0x80, false},
        {936, 0x81, true},  {936, 0xFE, true},  {936, 0xFF, false}, {949, 0x81, true},  {949, 0xFE, true},
        {949, 0x7F, false}, {950, 0x81, true},  {950, 0xFE, true},  {950, 0xFF, false}, {1252, 0x81, false},
        {CP_UTF8, 0xE3, false},
    };
    for (const LeadByte& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + std::to_string(c.byte));
        EXPECT_EQ(IsDBCSLeadByteEx(c.codePage, c.byte) != FALSE, c.lead);
    }
    // An unknown code page also answers FALSE, so only the last error tells it from a byte that is
    // no lead byte.
    EXPECT_FALSE(IsDBCSLeadByteEx(12345, 0x81));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CodePageTest, CodePageInfoGivesCharacterSizeAndLeadByteRanges)
{
    CPINFO info{};
    ASSERT_TRUE(GetCPInfo(932, &info));
    EXPECT_EQ(info.MaxCharSize, 2u);
    EXPECT_EQ(info.DefaultChar[0], '?');
    // The ranges are pairs of first and last byte. The remaining elements are zero, and the
    // comparison covers the whole array, so unused places must be zero as well.
    const BYTE expected[MAX_LEADBYTES] = {0x81, 0x9F, 0xE0, 0xFC};
    EXPECT_EQ(std::memcmp(info.LeadByte, expected, MAX_LEADBYTES), 0);
    // The structure still holds the ranges of 932, so the zero checked below proves that this call
    // overwrites them.
    ASSERT_TRUE(GetCPInfo(1252, &info));
    EXPECT_EQ(info.MaxCharSize, 1u);
    EXPECT_EQ(info.LeadByte[0], 0);
    ASSERT_TRUE(GetCPInfo(CP_UTF8, &info));
    EXPECT_EQ(info.MaxCharSize, 4u);
}

TEST_F(CodePageTest, ConversionsOnManyThreadsAtOnceStayCorrect)
{
    std::vector<std::thread> threads;
    // Each thread counts in its own element and the vector is not resized while they run, so no
    // lock is needed.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            // Odd threads use 932 and even ones 1252, so the two conversions overlap and any state
            // shared between code pages would mix up their results.
            UINT cp = t % 2 ? 932u : 1252u;
            std::string bytes = cp == 932 ? "\x82\xA0\x93\xFA" : "caf\xE9";
            std::u16string expected = cp == 932 ? u"\u3042\u65E5" : u"caf\u00E9";
            for (int i = 0; i < 500; ++i) {
                std::u16string wide;
                std::string back;
                // The conditions stop at the first failure, so a round adds at most one, and a
                // count of 500 would mean that a thread never succeeded.
                if (!ToWide(cp, 0, bytes, wide) || wide != expected || !ToNarrow(cp, 0, wide, back) || back != bytes)
                    ++failures[static_cast<size_t>(t)];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

TEST_F(CodePageTest, FaultSwitchFailsTheConversion)
{
    // Armed for one call, the fault must fail an otherwise good conversion and then be gone, so
    // the identical second call returns 1.
    machine::SetFault("MultiByteToWideChar", ERROR_NOT_ENOUGH_MEMORY, 1);
    WCHAR wide[4];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a", 1, wide, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a", 1, wide, 4), 1);
}

}  // namespace
