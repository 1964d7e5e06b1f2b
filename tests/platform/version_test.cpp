// Version, processor and preferred-language information of the machine.
#include "win/version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/modules.h"

namespace {

using VersionTest = testsupport::MachineTest;

// Checks what programs learn about the system they run on: its version, preferred languages and
// processor. Tests that need a certain version or language set it as a machine setting and then
// make the Win32 call; the others rely on the machine's defaults, such as major version 10. The
// calls follow the Win32 pattern of a size field filled in beforehand and a last error that is
// read right after a failure.
TEST_F(VersionTest, GetVersionExReadsTheMachineVersion)
{
    machine::SetSetting("os_version", "6.3.9600");
    OSVERSIONINFOEXW ex{};
    // The size tells the call which structure it has been given, since the parameter type is that
    // of the shorter one. The same call is repeated below with the short form.
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 6u);
    EXPECT_EQ(ex.dwMinorVersion, 3u);
    EXPECT_EQ(ex.dwBuildNumber, 9600u);
    EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
    EXPECT_EQ(ex.szCSDVersion[0], 0);

    OSVERSIONINFOW plain{};
    plain.dwOSVersionInfoSize = sizeof plain;
    ASSERT_TRUE(GetVersionExW(&plain));
    EXPECT_EQ(plain.dwMajorVersion, 6u);
}

TEST_F(VersionTest, GetVersionExChecksTheStructureSize)
{
    OSVERSIONINFOEXW ex{};
    // One byte less than the extended structure matches neither accepted size. The major version
    // must still be 0 afterwards, so a refused call fills in nothing.
    ex.dwOSVersionInfoSize = sizeof ex - 1;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(ex.dwMajorVersion, 0u);
}

// One comparison, with the machine's version on the left: holds is the expected result of "machine
// condition major.minor".
struct VerifyCase {
    const char* machine;
    DWORD major;
    DWORD minor;
    BYTE condition;
    bool holds;
};

// The pair is compared as one number, not field by field. 10.0 passes "at least 6.3" although
// minor 0 is below 3, and 6.3 is greater than 6.2 although the majors are equal.
TEST_F(VersionTest, VerifyVersionInfoComparesMajorAndMinorAsOneValue)
{
    const std::vector<VerifyCase> cases = {
        {"10.0.19045", 6, 3, VER_GREATER_EQUAL, true},  {"10.0.19045", 10, 0, VER_GREATER_EQUAL, true},
        {"10.0.19045", 10, 1, VER_GREATER_EQUAL, false}, {"6.3.9600", 10, 0, VER_GREATER_EQUAL, false},
        {"6.3.9600", 6, 2, VER_GREATER, true},           {"6.3.9600", 6, 3, VER_GREATER, false},
        {"6.3.9600", 6, 3, VER_EQUAL, true},             {"5.1.2600", 6, 0, VER_LESS, true},
        {"5.1.2600", 5, 1, VER_LESS_EQUAL, true},        {"5.1.2600", 5, 0, VER_LESS_EQUAL, false},
    };
    for (const VerifyCase& c : cases) {
        machine::SetSetting("os_version", c.machine);
        OSVERSIONINFOEXW wanted{};
        wanted.dwOSVersionInfoSize = sizeof wanted;
        wanted.dwMajorVersion = c.major;
        wanted.dwMinorVersion = c.minor;
        // Each call adds the condition for one type, so two nested calls are needed to cover major
        // and minor.
        const ULONGLONG mask =
            VerSetConditionMask(VerSetConditionMask(0, VER_MAJORVERSION, c.condition), VER_MINORVERSION, c.condition);
        // Cleared in each round so that the error of an earlier failing case cannot satisfy the
        // check below.
        SetLastError(0);
        const BOOL result = VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION, mask);
        EXPECT_EQ(result != FALSE, c.holds) << c.machine << " vs " << c.major << "." << c.minor;
        if (!c.holds) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OLD_WIN_VERSION));
        }
    }
}

TEST_F(VersionTest, VerifyVersionInfoTestsBuildPlatformAndProductSeparately)
{
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    // No version is set in this test, so the machine's default build has to be above 19000.
    wanted.dwBuildNumber = 19000;
    wanted.dwPlatformId = VER_PLATFORM_WIN32_NT;
    wanted.wProductType = VER_NT_SERVER;
    // Only the fields named by the type mask are compared; the major version left at 0 plays no
    // part.
    EXPECT_TRUE(VerifyVersionInfoW(&wanted, VER_BUILDNUMBER, VerSetConditionMask(0, VER_BUILDNUMBER, VER_GREATER)));
    EXPECT_TRUE(VerifyVersionInfoW(&wanted, VER_PLATFORMID, VerSetConditionMask(0, VER_PLATFORMID, VER_EQUAL)));
    // The machine reports itself as a workstation, so asking for a server fails as a version
    // mismatch, not as a bad parameter.
    EXPECT_FALSE(VerifyVersionInfoW(&wanted, VER_PRODUCT_TYPE, VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OLD_WIN_VERSION));
}

TEST_F(VersionTest, VerifyVersionInfoRefusesMissingConditions)
{
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    SetLastError(0);
    // An empty type mask leaves nothing to compare and is refused, even though the condition mask
    // is filled.
    EXPECT_FALSE(VerifyVersionInfoW(&wanted, 0, VerSetConditionMask(0, VER_MAJORVERSION, VER_EQUAL)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The minor version is asked for, but the mask holds a condition only for the major version.
    EXPECT_FALSE(VerifyVersionInfoW(&wanted, VER_MINORVERSION, VerSetConditionMask(0, VER_MAJORVERSION, VER_EQUAL)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(VerifyVersionInfoW(nullptr, VER_MAJORVERSION, VerSetConditionMask(0, VER_MAJORVERSION, VER_EQUAL)));
}

TEST(VerSetConditionMask, PlacesThreeBitsPerTypeAndTakesOneTypePerCall)
{
    // The shift is three times the type's bit number: minor is bit 0, major bit 1 (shift 3) and
    // product type bit 7 (shift 21).
    EXPECT_EQ(VerSetConditionMask(0, VER_MINORVERSION, VER_GREATER_EQUAL), 3u);
    EXPECT_EQ(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL), 3u << 3);
    EXPECT_EQ(VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL), 1ull << 21);
    // Two type bits in one call: only the higher-priority one is set.
    EXPECT_EQ(VerSetConditionMask(0, VER_MAJORVERSION | VER_MINORVERSION, VER_EQUAL), 1u << 3);
    // Without a type bit the mask comes back unchanged.
    EXPECT_EQ(VerSetConditionMask(5, 0, VER_EQUAL), 5u);
}

TEST_F(VersionTest, PreferredUiLanguagesFollowTheSizeProtocol)
{
    machine::SetSetting("language", "ja-JP; en-US");
    ULONG count = 0;
    ULONG size = 0;
    ASSERT_TRUE(GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size));
    // Counted in characters with terminators: 6 for "ja-JP", 6 for "en-US" and 1 more that ends
    // the list.
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(count, 2u);

    // One character short, 12 instead of 13: the call fails but reports the needed size through
    // smallSize.
    std::vector<WCHAR> small(size - 1, u'#');
    ULONG smallSize = size - 1;
    SetLastError(0);
    EXPECT_FALSE(GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, small.data(), &smallSize));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(smallSize, size);

    std::vector<WCHAR> buffer(size, u'#');
    ASSERT_TRUE(GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, buffer.data(), &size));
    // The length is given because the text contains null characters; without it the string would
    // end after "ja-JP".
    EXPECT_EQ(std::u16string(buffer.begin(), buffer.end()), std::u16string(u"ja-JP\0en-US\0\0", 13));

    // A null buffer is a size query only when the size passed in is 0.
    ULONG nonZero = 5;
    EXPECT_FALSE(GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &nonZero));
    EXPECT_FALSE(GetUserPreferredUILanguages(MUI_LANGUAGE_NAME | MUI_LANGUAGE_ID, &count, nullptr, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(VersionTest, PreferredUiLanguagesAsIds)
{
    machine::SetSetting("language", "en-US");
    ULONG count = 0;
    WCHAR buffer[16] = {};
    ULONG size = 16;
    ASSERT_TRUE(GetUserPreferredUILanguages(MUI_LANGUAGE_ID, &count, buffer, &size));
    // The id is written as four hexadecimal digits. The size goes from the capacity of 16 to the 6
    // characters used: four digits, their terminator and the end of the list.
    EXPECT_EQ(std::u16string(buffer, size), std::u16string(u"0409\0\0", 6));
}

TEST(SystemInfo, NativeAmd64MachineAndProcess)
{
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
    EXPECT_EQ(info.dwPageSize, 4096u);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
    // Starts as TRUE so that the check below shows the call really wrote FALSE. The handle -1
    // stands for the current process.
    BOOL wow64 = TRUE;
    EXPECT_TRUE(IsWow64Process(reinterpret_cast<HANDLE>(-1), &wow64));
    EXPECT_FALSE(wow64);
}

TEST_F(VersionTest, CallsAreExportsOfKernel32)
{
    const HMODULE kernel32 = LoadLibraryW(u"kernel32.dll");
    ASSERT_NE(kernel32, nullptr);
    for (const char* name : {"GetVersionExW", "VerifyVersionInfoW", "VerSetConditionMask",
                             "GetUserPreferredUILanguages", "GetNativeSystemInfo", "IsWow64Process"})
        EXPECT_NE(GetProcAddress(kernel32, name), nullptr) << name;
    // GetProcAddress returns a generic function pointer; going through void (*)() avoids the
    // warning some compilers give for a direct cast between unlike function types.
    const auto query = reinterpret_cast<BOOL(WINAPI*)(LPOSVERSIONINFOW)>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel32, "GetVersionExW")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    EXPECT_TRUE(query(&info));
    EXPECT_EQ(info.dwMajorVersion, 10u);
    // Balances LoadLibraryW, and comes after the last call through the fetched pointer.
    FreeLibrary(kernel32);
}

}  // namespace
