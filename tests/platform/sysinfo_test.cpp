/*
 * Checks the Win32 calls that tell a program its user, its host, the time and fresh UUIDs. Where a
 * test needs a known answer it first sets up the machine with SetSetting, SetClock, SetRoot or
 * SetFault, then makes the call and compares the result, the size reported and the last error.
 * That state belongs to the machine and not to a call, so it has to be in place before the call it
 * should affect. Times are compared through Text and Value, which turn a whole SYSTEMTIME or
 * FILETIME into one comparable value.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/sysinfo.h"

namespace {

using SysInfoTest = testsupport::MachineTest;

// The weekday is not a parameter and stays 0 from the value initialisation. Text prints it, so a
// test that compares a converted time has to fill in the right weekday first.
SYSTEMTIME Time(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms = 0)
{
    SYSTEMTIME st{};
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    st.wMilliseconds = ms;
    return st;
}

// Prints the weekday as well, so one string comparison covers all eight fields. Eight WORDs of at
// most five digits, ten literal characters and the terminator make 51 bytes, which fits the buffer
// even for out-of-range fields.
std::string Text(const SYSTEMTIME& st)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u.%03u dow%u", st.wYear, st.wMonth, st.wDay,
                  st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, st.wDayOfWeek);
    return text;
}

// The high half is widened before the shift; as a 32-bit DWORD it could not be shifted by 32.
ULONGLONG Value(const FILETIME& ft) { return (ULONGLONG{ft.dwHighDateTime} << 32) | ft.dwLowDateTime; }
// FILETIME holds its low half first, hence the order of the two initialisers; the first cast drops
// the upper 32 bits.
FILETIME FileTime(ULONGLONG v) { return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)}; }

TEST_F(SysInfoTest, UserNameFollowsTheSizeProtocol)
{
    // The setting is UTF-8: seven bytes for six characters, since the second one takes two bytes.
    // The size the call asks for counts UTF-16 units, 6 plus the terminator, and agrees with the
    // byte count by chance.
    machine::SetSetting("user", "J\xC3\xBCrgen");
    DWORD size = 0;
    EXPECT_FALSE(GetUserNameW(nullptr, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 7u);
    std::u16string name(size, u'x');
    // Room for the letters but not for the terminator. The failed call writes 7 back into size,
    // and the next call relies on that.
    size = 6;
    EXPECT_FALSE(GetUserNameW(name.data(), &size));
    EXPECT_EQ(size, 7u);
    ASSERT_TRUE(GetUserNameW(name.data(), &size));
    EXPECT_EQ(size, 7u);  // the terminator counted
    // The explicit length keeps the terminator in the expected string, so the comparison also
    // proves that the call wrote it over the last u'x'.
    EXPECT_EQ(name, std::u16string(u"J\u00FCrgen\0", 7));
}

// The size means different things on the two paths: 11 on success leaves the terminator out, while
// 12 on overflow is the buffer needed with it. A caller that retries can pass the overflow value
// straight back.
TEST_F(SysInfoTest, ComputerNameReportsOverflowWithTheSizeNeeded)
{
    WCHAR buffer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(buffer, &size));
    EXPECT_EQ(size, 11u);  // without the terminator
    EXPECT_EQ(std::u16string(buffer), u"PRINTSERVER");
    size = 11;
    EXPECT_FALSE(GetComputerNameW(buffer, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, 12u);
    // The buffer is large enough again, so the error can come only from the fault and not from the
    // size check.
    machine::SetFault("GetComputerNameW", ERROR_NOT_ENOUGH_MEMORY, 1);
    size = MAX_COMPUTERNAME_LENGTH + 1;
    EXPECT_FALSE(GetComputerNameW(buffer, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

// A name another program stored that is no computer or user name is no name
// the machine goes by: the call fails and says why, so that a job names its
// host UnknownHost, and its owner UnknownUser, rather than the text stored.
TEST_F(SysInfoTest, AStoredNameThatIsNoneIsNotGiven)
{
    const struct {
        std::string line;  // of the older machine's settings file
        // GetComputerNameW and GetUserNameW share this signature, so one table can drive both.
        BOOL (*call)(LPWSTR buffer, LPDWORD size);
        // Looked for as a part of the error detail, so the text around it may change without
        // breaking the test.
        const char* said;
    } cases[] = {
        {"computer=my_pc\n", GetComputerNameW, "\"my_pc\" is no computer name"},
        {"user=COM1\n", GetUserNameW, "\"COM1\" is no user name: COM1 is the name of a device"},
        {"user=a\x1b[31m\n", GetUserNameW, "\"a\\x1B[31m\" is no user name"},
        {"user=" + std::string(200, 'J') + "\n",
         GetUserNameW, "(200 bytes) is no user name: it has more than 64 bytes"},
    };
    for (const auto& c : cases) {
        // The index comes from the element's address within the array, so the loop variable has to
        // stay a reference; a copy would not lie in the array.
        const std::string legacy = Root() + "/legacy-" + std::to_string(&c - cases);
        WriteHostFile(legacy + "/machine.ini", c.line);
        machine::SetRoot(legacy);
        // Ample even for the name of 200 characters, so a refusal cannot be put down to a short
        // buffer.
        WCHAR buffer[512];
        DWORD size = 512;
        const BOOL given = c.call(buffer, &size);
        // The error and its detail are read before the root is switched back, so that the switch
        // cannot disturb what is checked.
        const DWORD error = GetLastError();
        const std::string detail = machine::ErrorDetail(ERROR_INVALID_NAME);
        machine::SetRoot(Root());
        EXPECT_FALSE(given) << c.line;
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_NAME)) << c.line;
        EXPECT_NE(detail.find(c.said), std::string::npos) << detail;
    }
}

TEST_F(SysInfoTest, ClockSettingFixesLocalTimeAndOffsetGivesUtc)
{
    // The setting gives local time, and UTC is local time minus the offset. 540 minutes are nine
    // hours, so 05:30:15 on 1 March becomes 20:30:15 the day before, which is 29 February in the
    // leap year 2024.
    machine::SetSetting("clock", "2024-03-01 05:30:15");
    machine::SetSetting("utc_offset_minutes", "540");
    SYSTEMTIME local, utc;
    GetLocalTime(&local);
    GetSystemTime(&utc);
    EXPECT_EQ(Text(local), "2024-03-01 05:30:15.000 dow5");
    EXPECT_EQ(Text(utc), "2024-02-29 20:30:15.000 dow4");
    FILETIME now, expected;
    GetSystemTimeAsFileTime(&now);
    // With the clock fixed, the separate readings describe the same instant, so the two FILETIMEs
    // can be compared for equality.
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &expected));
    EXPECT_EQ(Value(now), Value(expected));

    // A negative offset lies behind UTC: subtracting -300 minutes adds five hours, and the date
    // stays the same.
    machine::SetSetting("utc_offset_minutes", "-300");
    GetSystemTime(&utc);
    EXPECT_EQ(Text(utc), "2024-03-01 10:30:15.000 dow5");
}

TEST_F(SysInfoTest, InProcessClockOverrideWinsUntilRemoved)
{
    machine::SetSetting("clock", "2024-03-01 05:30:15");
    ASSERT_TRUE(machine::SetClock("2030-12-31 23:59:59"));
    SYSTEMTIME local;
    GetLocalTime(&local);
    EXPECT_EQ(Text(local), "2030-12-31 23:59:59.000 dow2");
    EXPECT_FALSE(machine::SetClock("2030-02-30 00:00:00"));  // no such day: nothing changes
    EXPECT_FALSE(machine::SetClock("yesterday"));
    GetLocalTime(&local);
    EXPECT_EQ(local.wYear, 2030);
    // This call takes the override away and still reports success; the time from the setting, left
    // in place all along, shows again.
    ASSERT_TRUE(machine::SetClock(""));
    GetLocalTime(&local);
    EXPECT_EQ(Text(local), "2024-03-01 05:30:15.000 dow5");
}

TEST_F(SysInfoTest, NewMachineRootDropsTheClockOverride)
{
    ASSERT_TRUE(machine::SetClock("2030-12-31 23:59:59"));
    // Setting the root is enough to drop the override, even with the path Root() gives. The clock
    // setting is written afterwards, so it belongs to the root now in use.
    machine::SetRoot(Root());
    machine::SetSetting("clock", "2024-03-01 05:30:15");
    SYSTEMTIME local;
    GetLocalTime(&local);
    EXPECT_EQ(local.wYear, 2024);
}

TEST_F(SysInfoTest, RealClockIsUsedWithoutASetting)
{
    SYSTEMTIME before;
    GetSystemTime(&before);
    EXPECT_GE(before.wYear, 2024);
    FILETIME a, b;
    GetSystemTimeAsFileTime(&a);
    GetSystemTimeAsFileTime(&b);
    // Equal readings are allowed, because two calls in a row may fall into the same clock step.
    EXPECT_LE(CompareFileTime(&a, &b), 0);
}

// One instant in both forms. The ticks count 100-nanosecond steps from the start of 1601, and the
// weekday is kept apart because the input is passed with a weekday of 0.
struct KnownTime {
    SYSTEMTIME time;
    ULONGLONG ticks;
    WORD dayOfWeek;
};

TEST_F(SysInfoTest, SystemTimeAndFileTimeConvertBothWays)
{
    // 1970 begins 11,644,473,600 seconds after 1601, which times 10,000,000 gives the second row.
    // The last two rows carry milliseconds, each worth 10,000 ticks: 789 of them end the third
    // value in 7890000.
    const std::vector<KnownTime> cases = {
        {Time(1601, 1, 1, 0, 0, 0), 0, 1},
        {Time(1970, 1, 1, 0, 0, 0), 116444736000000000ull, 4},
        {Time(2000, 2, 29, 12, 34, 56, 789), 125963012967890000ull, 2},
        {Time(2026, 12, 13, 23, 59, 59, 999), 134416799999990000ull, 0},
    };
    for (const KnownTime& c : cases) {
        SCOPED_TRACE(Text(c.time));
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &ft));
        EXPECT_EQ(Value(ft), c.ticks);
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        SYSTEMTIME expected = c.time;
        // The way to ticks pays no heed to the weekday passed in, while the way back works it out
        // from the date.
        expected.wDayOfWeek = c.dayOfWeek;
        EXPECT_EQ(Text(back), Text(expected));
    }
}

TEST_F(SysInfoTest, InvalidTimesAreRefused)
{
    // One field is out of range in each entry: a 29 February outside a leap year, month 13, a year
    // before 1601, hour 24, minute 60, day 0 and 1000 milliseconds.
    const std::vector<SYSTEMTIME> cases = {
        Time(2023, 2, 29, 0, 0, 0), Time(2024, 13, 1, 0, 0, 0), Time(1600, 12, 31, 0, 0, 0),
        Time(2024, 1, 1, 24, 0, 0), Time(2024, 1, 1, 0, 60, 0), Time(2024, 1, 0, 0, 0, 0),
        Time(2024, 1, 1, 0, 0, 0, 1000),
    };
    for (const SYSTEMTIME& st : cases) {
        SCOPED_TRACE(Text(st));
        FILETIME ft{};
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // The top bit is set, so the value would be negative if read as a signed 64-bit number.
    FILETIME tooLarge = FileTime(0x8000000000000000ull);
    SYSTEMTIME st;
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
}

TEST_F(SysInfoTest, LocalFileTimeUsesTheMachineOffset)
{
    machine::SetSetting("utc_offset_minutes", "-90");
    FILETIME utc = FileTime(116444736000000000ull), local, back;
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    // Ninety minutes are 54,000,000,000 ticks, taken off because the offset is negative; the way
    // back adds them again.
    EXPECT_EQ(Value(local), 116444736000000000ull - 90ull * 60 * 10000000);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(Value(back), Value(utc));
    // Shifting 0 by -90 minutes would go below zero, which the unsigned value cannot hold.
    FILETIME start = FileTime(0);
    EXPECT_FALSE(FileTimeToLocalFileTime(&start, &local));  // before 1601
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SysInfoTest, CompareFileTimeOrdersByTheWholeValue)
{
    // The two values are neighbours, 0x1FFFFFFFF and 0x200000000, but the smaller one has the
    // larger low half. A comparison that looked at the low halves first would get the order wrong.
    FILETIME low{0xFFFFFFFFu, 1}, high{0, 2};
    EXPECT_EQ(CompareFileTime(&low, &high), -1);
    EXPECT_EQ(CompareFileTime(&high, &low), 1);
    EXPECT_EQ(CompareFileTime(&low, &low), 0);
}

// Accepts 32 hexadecimal digits and four dashes, in lower case only, so it also pins the letter
// case UuidToStringW gives.
bool IsUuidText(const std::u16string& s)
{
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Tests both directions at once: a dash missing from its place fails, and so does one
        // anywhere else.
        if (dash != (s[i] == u'-')) return false;
        if (!dash && !((s[i] >= u'0' && s[i] <= u'9') || (s[i] >= u'a' && s[i] <= u'f'))) return false;
    }
    return true;
}

// Copies the text before giving the allocation back through RpcStringFreeW, which must also null
// the pointer. The checks are EXPECT because a fatal ASSERT cannot be used in a function that
// returns a value.
std::u16string UuidText(const UUID& uuid)
{
    RPC_WSTR text = nullptr;
    EXPECT_EQ(UuidToStringW(&uuid, &text), RPC_S_OK);
    std::u16string result = text ? text : u"";
    EXPECT_EQ(RpcStringFreeW(&text), RPC_S_OK);
    EXPECT_EQ(text, nullptr);
    return result;
}

TEST_F(SysInfoTest, UuidsAreRandomVersion4InLowerCaseText)
{
    std::set<std::u16string> seen;
    for (int i = 0; i < 1000; ++i) {
        UUID uuid;
        ASSERT_EQ(UuidCreate(&uuid), RPC_S_OK);
        std::u16string text = UuidText(uuid);
        ASSERT_TRUE(IsUuidText(text)) << std::string(text.begin(), text.end());
        // Position 14 opens the third group and holds the version. Position 19 opens the fourth
        // and holds the variant, whose top bits 10 leave just 8, 9, a or b.
        EXPECT_EQ(text[14], u'4');
        EXPECT_NE(std::u16string(u"89ab").find(text[19]), std::u16string::npos);
        seen.insert(text);
        UUID back;
        ASSERT_EQ(UuidFromStringW(text.data(), &back), RPC_S_OK);
        EXPECT_EQ(back, uuid);
    }
    // A set drops duplicates, so a full count means that no two UUIDs were equal.
    EXPECT_EQ(seen.size(), 1000u);
}

TEST_F(SysInfoTest, UuidTextKeepsTheFieldOrder)
{
    // The first three fields print as numbers, whatever their byte order in memory, and the last
    // eight bytes print in the order stored.
    const UUID uuid = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(UuidText(uuid), u"01234567-89ab-cdef-0123-456789abcdef");
    std::u16string upper = u"01234567-89AB-CDEF-0123-456789ABCDEF";
    UUID parsed;
    ASSERT_EQ(UuidFromStringW(upper.data(), &parsed), RPC_S_OK);
    EXPECT_EQ(parsed, uuid);
}

TEST_F(SysInfoTest, MalformedUuidTextIsRefused)
{
    const std::vector<std::u16string> cases = {
        u"", u"01234567-89ab-cdef-0123-456789abcde", u"01234567-89ab-cdef-0123-456789abcdef0",
        u"01234567+89ab-cdef-0123-456789abcdef", u"0123456g-89ab-cdef-0123-456789abcdef",
        u"{01234567-89ab-cdef-0123-456789abcdef}",
    };
    // Iterates over copies because the vector is const and the parse call takes a pointer to
    // writable text.
    for (std::u16string text : cases) {
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        UUID uuid;
        EXPECT_EQ(UuidFromStringW(text.data(), &uuid), RPC_S_INVALID_STRING_UUID);
    }
}

TEST_F(SysInfoTest, UuidCreateFaultReportsTheStatus)
{
    // The status is the return value itself, so GetLastError plays no part. The fault is used up
    // by the first call, and the second succeeds.
    machine::SetFault("UuidCreate", RPC_S_UUID_NO_ADDRESS, 1);
    UUID uuid;
    EXPECT_EQ(UuidCreate(&uuid), RPC_S_UUID_NO_ADDRESS);
    EXPECT_EQ(UuidCreate(&uuid), RPC_S_OK);
}

TEST_F(SysInfoTest, GuidBracedTextRoundTrips)
{
    const GUID guid = {0x5A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
    // 32 digits, four dashes and two braces make 38 characters, and the terminator makes 39. The
    // count returned includes the terminator.
    WCHAR text[39];
    ASSERT_EQ(StringFromGUID2(guid, text, 39), 39);
    EXPECT_EQ(std::u16string(text), u"{5A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    // One unit short gives 0. The buffer is parsed again below, so this refusal must leave the
    // earlier text in it.
    EXPECT_EQ(StringFromGUID2(guid, text, 38), 0);
    CLSID clsid;
    ASSERT_EQ(CLSIDFromString(u"{5a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", &clsid), NOERROR);
    EXPECT_EQ(clsid, guid);
    IID iid;
    ASSERT_EQ(IIDFromString(text, &iid), S_OK);
    EXPECT_EQ(iid, guid);
    EXPECT_EQ(CLSIDFromString(u"5a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromString(u"{5a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", &clsid), CO_E_CLASSSTRING);
    // For malformed text IIDFromString answers with a different code than CLSIDFromString does.
    EXPECT_EQ(IIDFromString(u"{x}", &iid), E_INVALIDARG);
}

}  // namespace
