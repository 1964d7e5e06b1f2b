// FormatMessageW over a format text: escapes, inserts, argument forms and
// the two ways of handing the result out.
#include "win/message.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "support/machine_fixture.h"
#include "machine/machine.h"
#include "win/memory.h"
#include "win/scoped.h"

namespace {

class FormatMessageTest : public testsupport::MachineTest {};

// Formats with an argument array into an allocated block; the block is freed
// here. A failure gives an empty text and leaves the last error set.
std::u16string FormatArray(const char16_t* format, const DWORD_PTR* args, DWORD extraFlags = 0)
{
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer parameter is the address of a pointer that
    // the call fills in, hence the cast of &block. Starting from null lets the failure branch
    // check that no block was handed out.
    LPWSTR block = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING |
                                 FORMAT_MESSAGE_ARGUMENT_ARRAY | extraFlags,
                             format, 0, 0, reinterpret_cast<LPWSTR>(&block), 0,
                             reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(args)));
    if (n == 0) {
        EXPECT_EQ(block, nullptr);
        return {};
    }
    std::u16string text(block, n);
    // n leaves out the terminator. Equal lengths also show that the text has no zero character
    // inside it.
    EXPECT_EQ(text.size(), std::char_traits<char16_t>::length(block)) << "block is terminated after n characters";
    EXPECT_EQ(LocalFree(block), nullptr);
    return text;
}

// Formats into a caller's buffer with a real va_list. The string is built from n characters, so
// after a failure, when n is 0, nothing is read from the buffer.
std::u16string FormatVa(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    WCHAR buffer[128];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING, format, 0, 0, buffer, 128, &args);
    va_end(args);
    return std::u16string(buffer, n);
}

struct InsertCase {
    const char16_t* format;
    const char16_t* expected;
};

TEST_F(FormatMessageTest, ReplacesNumberedInsertsAndEscapes)
{
    // Insert %1 reads args[0]. Strings are passed as pointers and numbers as values in the same
    // array, so the format given with each insert must match what its slot holds.
    const DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(u"A4"), reinterpret_cast<DWORD_PTR>(u"210"),
                              reinterpret_cast<DWORD_PTR>(u"297"), static_cast<DWORD_PTR>(-7),
                              static_cast<DWORD_PTR>(255)};
    // An insert without a format is taken as a string. Width and precision work as in printf: 5s
    // pads "A4" to "   A4", -4s pads on the right, .1s cuts "210" to "2" and 04X writes 255 as
    // 00FF. %0 ends the text at once.
    const InsertCase cases[] = {
        {u"%1 (%2 x %3 mm)", u"A4 (210 x 297 mm)"},
        {u"%3%2%1%1", u"297210A4A4"},                      // any order, repeated
        {u"%1!s! %4!d! %5!x! %5!04X!", u"A4 -7 ff 00FF"},  // printf formats
        {u"[%1!5s!][%1!-4s!][%2!.1s!]", u"[   A4][A4  ][2]"},
        {u"100%% %. %! a%nb%tc", u"100% . ! a\r\nb\tc"},
        {u"before%0after", u"before"},
        {u"%1.%2", u"A4.210"},
    };
    for (const InsertCase& c : cases) EXPECT_EQ(FormatArray(c.format, args), c.expected);
}

TEST_F(FormatMessageTest, ReadsTwoDigitInsertNumbers)
{
    DWORD_PTR args[12] = {};
    // Each slot holds its own insert number, so the output shows which one was read: %10 must
    // print args[9], which is 10.
    for (int i = 0; i < 12; ++i) args[i] = static_cast<DWORD_PTR>(i + 1);
    EXPECT_EQ(FormatArray(u"%1!d!-%10!d!-%12!d!", args), u"1-10-12");
}

TEST_F(FormatMessageTest, ReadsVaListArgumentsInInsertOrder)
{
    // Arguments are matched by insert number, not by place in the text: %2 comes first in the
    // format but takes the second argument, 3.
    EXPECT_EQ(FormatVa(u"%2!d! of %1", u"pages", 3), u"3 of pages");
}

TEST_F(FormatMessageTest, IgnoreInsertsCopiesThemUnchanged)
{
    // Only the inserts are left alone; %n still becomes a line break. As no argument is read, the
    // array may be null.
    EXPECT_EQ(FormatArray(u"%1 and %2!d!%n", nullptr, FORMAT_MESSAGE_IGNORE_INSERTS), u"%1 and %2!d!\r\n");
}

struct FailureCase {
    const char* name;
    DWORD flags;
    const char16_t* format;
    bool withArguments;
    DWORD error;
};

TEST_F(FormatMessageTest, FailsAsTheRealCallFails)
{
    const DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(u"x")};
    const FailureCase cases[] = {
        {"insert without arguments", FORMAT_MESSAGE_FROM_STRING, u"a %1", false, ERROR_INVALID_PARAMETER},
        {"unknown insert format", FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"%1!q!", true,
         ERROR_INVALID_PARAMETER},
        {"unclosed insert format", FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"%1!d", true,
         ERROR_INVALID_PARAMETER},
        {"no source", 0, u"text", false, ERROR_INVALID_PARAMETER},
        {"system message", FORMAT_MESSAGE_FROM_SYSTEM, nullptr, false, ERROR_MR_MID_NOT_FOUND},
        {"module message", FORMAT_MESSAGE_FROM_HMODULE, nullptr, false, ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const FailureCase& c : cases) {
        WCHAR buffer[32] = {u'#'};
        // Several rows in a row expect the same error, so the code is cleared lest one left by an
        // earlier row pass for this one.
        SetLastError(0);
        EXPECT_EQ(FormatMessageW(c.flags, c.format, 0, 0, buffer, 32,
                                 c.withArguments ? reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(args)) : nullptr),
                  0u)
            << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
}

TEST_F(FormatMessageTest, InsertBeyondAnAllocatedArgumentArrayFailsTheCall)
{
    // The message code hands its inserts over in a block of LocalAlloc, which
    // tells the formatter where the array ends.
    win::ScopedLocal block(LocalAlloc(LMEM_FIXED, 2 * sizeof(DWORD_PTR)));
    ASSERT_TRUE(block);
    auto* args = static_cast<DWORD_PTR*>(block.get());
    // Two slots make %1 and %2 valid and %3 the first insert past the end. LMEM_FIXED makes the
    // handle the array's own address.
    args[0] = reinterpret_cast<DWORD_PTR>(u"Output Tray");
    args[1] = reinterpret_cast<DWORD_PTR>(u"Finisher Tray");

    EXPECT_EQ(FormatArray(u"%1: %2%n", args), u"Output Tray: Finisher Tray\r\n");
    SetLastError(0);
    // One insert out of range fails the whole call, with no partly formatted text handed out.
    EXPECT_EQ(FormatArray(u"%1: %2 (%3)", args), u"");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(FormatArray(u"%1: %3", args, FORMAT_MESSAGE_IGNORE_INSERTS), u"%1: %3") << "no inserts are read";
}

TEST_F(FormatMessageTest, CallerBufferMustHoldTextAndTerminator)
{
    WCHAR buffer[4] = {u'#', u'#', u'#', u'#'};
    // Four characters and the terminator need 5 places, so a buffer of 4 is refused and left as it
    // was. "abc" needs exactly 4 and returns 3.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"abcd", 0, 0, buffer, 4, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(buffer[0], u'#');
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"abc", 0, 0, buffer, 4, nullptr), 3u);
    EXPECT_EQ(std::u16string(buffer), u"abc");
}

TEST_F(FormatMessageTest, FaultSwitchFailsTheCall)
{
    // The last argument limits the fault to one call: the first FormatArray fails and the second
    // formats normally.
    machine::SetFault("FormatMessageW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(FormatArray(u"text", nullptr), u"");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(FormatArray(u"text", nullptr), u"text");
}

}  // namespace
