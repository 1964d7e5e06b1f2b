/*
 * Checks the Windows locale calls against a machine whose locale answers come from stored
 * settings. Tests change settings through machine::SetSetting and then ask the calls, so a wrong
 * answer points at the path from setting to reply. Two helpers wrap GetLocaleInfoW for text and
 * for numbers; tests of buffer sizes and error codes call the function directly, because the
 * helpers hide those details. The expectations for untouched settings rely on the fixture giving a
 * United States English machine.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/nls.h"

namespace {

using LocaleTest = testsupport::MachineTest;

// The text answer of GetLocaleInfoW through its size protocol.
std::u16string Info(LCID locale, LCTYPE type)
{
    int size = GetLocaleInfoW(locale, type, nullptr, 0);
    // Zero means failure, and the marker text equals no expected value, so a failed call shows up
    // in the caller's comparison.
    if (size <= 0) return u"<failed>";
    std::u16string text(static_cast<size_t>(size), u'\0');
    if (GetLocaleInfoW(locale, type, text.data(), size) != size) return u"<failed>";
    // The reported size counts the terminating null, which must go or comparisons with literals
    // fail: "81" reports 3 and leaves a string of 2.
    text.resize(static_cast<size_t>(size) - 1);
    return text;
}

// With LOCALE_RETURN_NUMBER the buffer receives a binary DWORD, yet its size is still counted in
// WCHARs: 4 bytes / 2 = 2. The odd starting value keeps an unwritten result from passing as a
// genuine 0, which LOCALE_IMEASURE can be.
DWORD Number(LCID locale, LCTYPE type)
{
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(GetLocaleInfoW(locale, type | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value),
                             sizeof(value) / sizeof(WCHAR)),
              2);
    return value;
}

TEST_F(LocaleTest, DefaultMachineIsUnitedStatesEnglish)
{
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), u"1");
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_IMEASURE), u"1");
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), u".");
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND), u",");
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME), u"en");
    EXPECT_EQ(Info(LOCALE_SYSTEM_DEFAULT, LOCALE_SISO3166CTRYNAME), u"US");
    EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
}

TEST_F(LocaleTest, UserValuesComeFromTheMachineSettings)
{
    machine::SetSetting("language", "ja-JP");
    machine::SetSetting("country", "81");
    machine::SetSetting("measure", "0");
    machine::SetSetting("decimal", ",");
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), u"81");
    EXPECT_EQ(Number(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), 81u);
    EXPECT_EQ(Number(LOCALE_SYSTEM_DEFAULT, LOCALE_IMEASURE), 0u);
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), u",");
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND), u".");  // never the same as the decimal separator
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME), u"ja");
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME), u"JP");
    // The user's locale asked by its own number gets the user's values too.
    EXPECT_EQ(Info(0x0411, LOCALE_SDECIMAL), u",");
    // LOCALE_NOUSEROVERRIDE skips the "decimal" setting and gives the locale's own separator.
    EXPECT_EQ(Info(0x0411, LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE), u".");
}

TEST_F(LocaleTest, NumberAnswerIsADwordInTheBuffer)
{
    machine::SetSetting("country", "886");
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, nullptr, 0), 2);
    WCHAR buffer[2] = {};
    ASSERT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, buffer, 2), 2);
    DWORD value;
    std::memcpy(&value, buffer, sizeof(value));
    EXPECT_EQ(value, 886u);
    // One WCHAR holds only half of the DWORD, so the call must refuse.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, buffer, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(LocaleTest, TextAnswerFollowsTheSizeProtocol)
{
    machine::SetSetting("country", "352");
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0), 4);
    WCHAR buffer[4];
    // Three characters would hold the digits "352" but not their terminating null.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buffer, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buffer, 4), 4);
    EXPECT_EQ(std::u16string(buffer), u"352");
}

TEST_F(LocaleTest, BadRequestsFailWithTheirErrors)
{
    WCHAR buffer[16];
    // The decimal separator is text and has no number form.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL | LOCALE_RETURN_NUMBER, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x7777, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    // An unknown locale is a bad parameter, whereas the unknown type above is reported as bad
    // flags.
    EXPECT_EQ(GetLocaleInfoW(0x0999, LOCALE_ICOUNTRY, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A null buffer is a size query only when the size is 0.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetLocaleInfoEx(u"xx-YY", LOCALE_ICOUNTRY, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(LocaleTest, OtherLocalesAnswerTheirOwnValues)
{
    EXPECT_EQ(Info(0x0407, LOCALE_SDECIMAL), u",");
    EXPECT_EQ(Info(0x0407, LOCALE_ICOUNTRY), u"49");
    EXPECT_EQ(Info(0x0411, LOCALE_IDEFAULTANSICODEPAGE), u"932");
    EXPECT_EQ(Info(0x0804, LOCALE_SNAME), u"zh-CN");
    WCHAR buffer[8];
    // Counts include the null: "49" gives 3, and "en-US" below gives 6.
    ASSERT_EQ(GetLocaleInfoEx(u"de-DE", LOCALE_ICOUNTRY, buffer, 8), 3);
    EXPECT_EQ(std::u16string(buffer), u"49");
    ASSERT_EQ(GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SNAME, buffer, 8), 6);
    EXPECT_EQ(std::u16string(buffer), u"en-US");
}

TEST_F(LocaleTest, LanguageIdsFollowTheLanguageSetting)
{
    const std::vector<std::pair<std::string, LANGID>> cases = {
        {"en-US", 0x0409}, {"ja-JP", 0x0411}, {"de-DE", 0x0407}, {"fr-FR", 0x040C}, {"zh-CN", 0x0804},
        {"zh-TW", 0x0404}, {"ko-KR", 0x0412}, {"en-GB", 0x0809}, {"xx-YY", LOCALE_CUSTOM_DEFAULT},
    };
    for (const auto& [name, id] : cases) {
        SCOPED_TRACE(name);
        // The setting changes on each pass within one process, so an answer kept from the previous
        // language would fail here.
        machine::SetSetting("language", name);
        EXPECT_EQ(GetUserDefaultLangID(), id);
        EXPECT_EQ(GetSystemDefaultLangID(), id);
        EXPECT_EQ(GetUserDefaultUILanguage(), id);
        EXPECT_EQ(GetSystemDefaultUILanguage(), id);
        EXPECT_EQ(GetUserDefaultLCID(), static_cast<LCID>(id));
        EXPECT_EQ(GetSystemDefaultLCID(), static_cast<LCID>(id));
    }
}

TEST_F(LocaleTest, CaseInsensitiveComparisonsAndMapping)
{
    struct Case {
        std::u16string a, b;
        int order;  // sign of the case-insensitive comparison
    };
    const std::vector<Case> cases = {
        {u"Letter", u"LETTER", 0}, {u"\u00E9t\u00E9", u"\u00C9T\u00C9", 0}, {u"\u0436", u"\u0416", 0},
        {u"abc", u"abd", -1},      {u"ab", u"a", 1},                         {u"", u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a.begin(), c.a.end()));
        int r = lstrcmpiW(c.a.c_str(), c.b.c_str());
        // Only the sign of the result matters, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((r > 0) - (r < 0), c.order);
        // CSTR_LESS_THAN, CSTR_EQUAL and CSTR_GREATER_THAN are 1, 2 and 3, so adding the sign
        // gives the expected code: "abc" against "abd" is 2 - 1 = 1. A length of -1 means
        // null-terminated.
        EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, c.a.c_str(), -1, c.b.c_str(), -1),
                  CSTR_EQUAL + c.order);
        EXPECT_EQ(CompareStringOrdinal(c.a.c_str(), -1, c.b.c_str(), -1, TRUE), CSTR_EQUAL + c.order);
    }
    EXPECT_NE(lstrcmpW(u"Letter", u"LETTER"), 0);
    // U+00FF has its capital at U+0178, outside Latin-1, so a fixed offset of 0x20 between cases
    // would give the wrong letter. Both calls convert in place.
    std::u16string text = u"a\u00FF\u0101z\u044F";
    CharUpperW(text.data());
    EXPECT_EQ(text, u"A\u0178\u0100Z\u042F");
    CharLowerW(text.data());
    EXPECT_EQ(text, u"a\u00FF\u0101z\u044F");
    EXPECT_EQ(lstrlenW(u"abc"), 3);
    EXPECT_EQ(lstrlenW(nullptr), 0);
}

}  // namespace
