// User and computer names, the wall clock with its conversions, and UUIDs.
#include "win/sysinfo.h"

#include <sys/random.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api_call.h"
#include "machine/machine.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;
constexpr std::int64_t kUnixEpochTicks = 11644473600LL * kTicksPerSecond;  // 1970-01-01 after 1601-01-01

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// ---- Calendar ---------------------------------------------------------------

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days since 0000-03-01 of a proleptic Gregorian date (civil-calendar algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    std::int64_t era = y / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe);
}

constexpr std::int64_t kDaysFrom0000To1601 = DaysFromCivil(1601, 1, 1);

void CivilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d)
{
    std::int64_t era = z / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

std::optional<std::int64_t> TicksOf(const SYSTEMTIME& st)
{
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
        st.wMilliseconds > 999)
        return std::nullopt;
    std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) - kDaysFrom0000To1601;
    return days * kTicksPerDay + ((st.wHour * 60 + st.wMinute) * 60 + st.wSecond) * kTicksPerSecond +
           st.wMilliseconds * std::int64_t{10000};
}

SYSTEMTIME SystemTimeOf(std::int64_t ticks)
{
    std::int64_t days = ticks / kTicksPerDay;
    std::int64_t rest = ticks % kTicksPerDay;
    int y;
    unsigned m, d;
    CivilFromDays(days + kDaysFrom0000To1601, y, m, d);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
    st.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
    st.wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond) % 60);
    st.wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
    st.wMilliseconds = static_cast<WORD>(rest / 10000 % 1000);
    return st;
}

std::int64_t TicksOf(const FILETIME& ft)
{
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME FileTimeOf(std::int64_t ticks)
{
    auto value = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// ---- The machine's clock ----------------------------------------------------

struct ClockOverride {
    std::mutex lock;
    std::string text;  // empty: none
};

ClockOverride& Override()
{
    static ClockOverride* clock = new ClockOverride;
    return *clock;
}

// Ticks of a local time "YYYY-MM-DD hh:mm:ss", each field of exactly that
// many decimal digits (no sign, no blank); none for any other text or a day
// that does not exist.
std::optional<std::int64_t> ParseLocalTime(const std::string& text)
{
    static constexpr char kForm[] = "dddd-dd-dd dd:dd:dd";
    if (text.size() != sizeof kForm - 1) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kForm[i] == 'd' ? !digit : text[i] != kForm[i]) return std::nullopt;
    }
    auto field = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const int y = field(0, 4), mo = field(5, 2), d = field(8, 2), h = field(11, 2), mi = field(14, 2),
              s = field(17, 2);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    return TicksOf(st);
}

// Local time minus UTC, in ticks, of the setting's text (within a day; a
// text the setting does not take is said and the default used).
std::int64_t OffsetTicksOf(const std::string& text)
{
    const long long minutes = machine::NumberSettingOf("utc_offset_minutes", text);
    return static_cast<std::int64_t>(minutes) * 60 * kTicksPerSecond;
}

// Local time minus UTC, in ticks (setting "utc_offset_minutes").
std::int64_t UtcOffsetTicks() { return OffsetTicksOf(machine::Setting("utc_offset_minutes")); }

// The clock in UTC ticks and the local offset, both from one look at the
// settings.
struct ClockReading {
    std::int64_t utc;
    std::int64_t offset;
};

ClockReading ReadClock()
{
    std::string text;
    {
        std::lock_guard<std::mutex> guard(Override().lock);
        text = Override().text;
    }
    std::vector<std::string> settings = machine::Settings({"clock", "utc_offset_minutes"});
    const std::int64_t offset = OffsetTicksOf(settings[1]);
    if (text.empty()) text = settings[0];
    if (!text.empty()) {
        if (auto local = ParseLocalTime(text)) return {*local - offset, offset};
        // Another program stored a time the setting does not take: it is
        // said once for each text, and the real clock runs.
        static std::mutex reportedLock;
        static std::set<std::string> reported;
        std::lock_guard<std::mutex> guard(reportedLock);
        if (reported.insert(text).second)
            std::fprintf(stderr, "machine setting clock: %s: the real clock is used\n",
                         machine::SettingRefusal("clock", text).c_str());
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return {kUnixEpochTicks + static_cast<std::int64_t>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100, offset};
}

std::int64_t NowUtcTicks() { return ReadClock().utc; }

void ClearClockOverride()
{
    std::lock_guard<std::mutex> guard(Override().lock);
    Override().text.clear();
}

// ---- Names ------------------------------------------------------------------

// Copies a name setting into a caller's buffer of *size characters. A value
// another program stored that is no such name fails the call, whatever the
// buffer. On success *size is the length with the terminator when
// `countTerminator`, else without; a small buffer gets `tooSmall` and the
// size needed (terminator counted).
BOOL CopyName(const char* setting, LPWSTR buffer, LPDWORD size, DWORD tooSmall, bool countTerminator)
{
    const std::string value = machine::Setting(setting);
    if (const std::string refusal = machine::SettingRefusal(setting, value); !refusal.empty()) {
        machine::SetErrorDetail(ERROR_INVALID_NAME, refusal);
        return Fail(ERROR_INVALID_NAME);
    }
    if (!size) return Fail(ERROR_INVALID_PARAMETER);
    const std::u16string name = machine::FromUtf8(value);
    DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        return Fail(tooSmall);
    }
    std::memcpy(buffer, name.c_str(), needed * sizeof(WCHAR));
    *size = countTerminator ? needed : needed - 1;
    return TRUE;
}

// ---- GUID text --------------------------------------------------------------

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in the given case.
std::u16string GuidBody(const GUID& g, bool upper)
{
    char text[40];
    const char* format = upper ? "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X"
                               : "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x";
    std::snprintf(text, sizeof(text), format, static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0],
                  g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return machine::FromUtf8(text);
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Parses exactly the 36 characters of the body form, digits of either case.
std::optional<GUID> ParseGuidBody(std::u16string_view text)
{
    if (text.size() != 36) return std::nullopt;
    BYTE bytes[16];
    size_t pos = 0;
    for (int i = 0; i < 16; ++i) {
        if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
            if (text[pos] != u'-') return std::nullopt;
            ++pos;
        }
        int hi = HexDigit(text[pos]), lo = HexDigit(text[pos + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i] = static_cast<BYTE>(hi * 16 + lo);
        pos += 2;
    }
    GUID g{};
    g.Data1 = (DWORD{bytes[0]} << 24) | (DWORD{bytes[1]} << 16) | (DWORD{bytes[2]} << 8) | bytes[3];
    g.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    return g;
}

std::optional<GUID> ParseBracedGuid(std::u16string_view text)
{
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') return std::nullopt;
    return ParseGuidBody(text.substr(1, 36));
}

}  // namespace

namespace machine {

bool IsClockText(const std::string& text) { return ParseLocalTime(text).has_value(); }

bool SetClock(const std::string& localTime)
{
    if (!localTime.empty() && !ParseLocalTime(localTime)) return false;
    // The override belongs to the machine: a new machine root drops it.
    static const bool registered = (OnRootChanged(ClearClockOverride), true);
    (void)registered;
    std::lock_guard<std::mutex> guard(Override().lock);
    Override().text = localTime;
    return true;
}

}  // namespace machine

extern "C" {

BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer)
{
    return platform::LastErrorCall("GetUserNameW", 0, [&]() -> BOOL {
        // A name another program stored that is no user name (a device's
        // name, a control character, too long for the user's folder) is no
        // name the process runs as: the call fails, as for the computer.
        return CopyName("user", lpBuffer, pcbBuffer, ERROR_INSUFFICIENT_BUFFER, true);
    });
}

BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize)
{
    return platform::LastErrorCall("GetComputerNameW", 0, [&]() -> BOOL {
        // A name another program stored that is no computer name is no name
        // the machine goes by: the call fails, as reading it would.
        return CopyName("computer", lpBuffer, nSize, ERROR_BUFFER_OVERFLOW, false);
    });
}

void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime)
{
    if (lpSystemTimeAsFileTime) *lpSystemTimeAsFileTime = FileTimeOf(NowUtcTicks());
}

void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    if (lpSystemTime) *lpSystemTime = SystemTimeOf(NowUtcTicks());
}

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    if (!lpSystemTime) return;
    const ClockReading clock = ReadClock();
    *lpSystemTime = SystemTimeOf(clock.utc + clock.offset);
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime)
{
    if (!lpSystemTime || !lpFileTime) return Fail(ERROR_INVALID_PARAMETER);
    std::optional<std::int64_t> ticks = TicksOf(*lpSystemTime);
    if (!ticks) return Fail(ERROR_INVALID_PARAMETER);
    *lpFileTime = FileTimeOf(*ticks);
    return TRUE;
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    if (!lpFileTime || !lpSystemTime) return Fail(ERROR_INVALID_PARAMETER);
    std::int64_t ticks = TicksOf(*lpFileTime);
    if (ticks < 0) return Fail(ERROR_INVALID_PARAMETER);  // 0x8000000000000000 and above
    *lpSystemTime = SystemTimeOf(ticks);
    return TRUE;
}

BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime)
{
    if (!lpFileTime || !lpLocalFileTime) return Fail(ERROR_INVALID_PARAMETER);
    std::int64_t ticks = TicksOf(*lpFileTime);
    std::int64_t offset = UtcOffsetTicks();
    if (ticks < 0 || ticks + offset < 0 || (offset > 0 && ticks > INT64_MAX - offset))
        return Fail(ERROR_INVALID_PARAMETER);
    *lpLocalFileTime = FileTimeOf(ticks + offset);
    return TRUE;
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime)
{
    if (!lpLocalFileTime || !lpFileTime) return Fail(ERROR_INVALID_PARAMETER);
    std::int64_t ticks = TicksOf(*lpLocalFileTime);
    std::int64_t offset = UtcOffsetTicks();
    if (ticks < 0 || ticks - offset < 0 || (offset < 0 && ticks > INT64_MAX + offset))
        return Fail(ERROR_INVALID_PARAMETER);
    *lpFileTime = FileTimeOf(ticks - offset);
    return TRUE;
}

LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2)
{
    auto value = [](const FILETIME& ft) {
        return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    };
    std::uint64_t a = value(*lpFileTime1), b = value(*lpFileTime2);
    return a < b ? -1 : (a > b ? 1 : 0);
}

RPC_STATUS WINAPI UuidCreate(UUID* Uuid)
{
    return platform::CodeCall("UuidCreate", [&]() -> RPC_STATUS {
        if (!Uuid) return ERROR_INVALID_PARAMETER;
        BYTE bytes[16];
        size_t got = 0;
        while (got < sizeof(bytes)) {
            ssize_t n = getrandom(bytes + got, sizeof(bytes) - got, 0);
            if (n < 0) {
                if (errno == EINTR) continue;
                return RPC_S_UUID_NO_ADDRESS;
            }
            got += static_cast<size_t>(n);
        }
        std::memcpy(Uuid, bytes, sizeof(bytes));
        Uuid->Data3 = static_cast<WORD>((Uuid->Data3 & 0x0FFF) | 0x4000);  // version 4: random
        Uuid->Data4[0] = static_cast<BYTE>((Uuid->Data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
        return RPC_S_OK;
    });
}

RPC_STATUS WINAPI UuidToStringW(const UUID* Uuid, RPC_WSTR* StringUuid)
{
    return platform::CodeCall("UuidToStringW", [&]() -> RPC_STATUS {
        if (!StringUuid) return ERROR_INVALID_PARAMETER;
        std::u16string text = GuidBody(Uuid ? *Uuid : GUID{}, false);
        size_t bytes = (text.size() + 1) * sizeof(WCHAR);
        auto* block = static_cast<WCHAR*>(std::malloc(bytes));  // the caller frees it with RpcStringFreeW
        if (!block) return RPC_S_OUT_OF_MEMORY;
        std::memcpy(block, text.c_str(), bytes);
        *StringUuid = block;
        return RPC_S_OK;
    });
}

RPC_STATUS WINAPI UuidFromStringW(RPC_WSTR StringUuid, UUID* Uuid)
{
    if (!Uuid) return ERROR_INVALID_PARAMETER;
    if (!StringUuid) {
        *Uuid = GUID{};
        return RPC_S_OK;
    }
    std::optional<GUID> g = ParseGuidBody(StringUuid);
    if (!g) return RPC_S_INVALID_STRING_UUID;
    *Uuid = *g;
    return RPC_S_OK;
}

RPC_STATUS WINAPI RpcStringFreeW(RPC_WSTR* String)
{
    if (String) {
        std::free(*String);
        *String = nullptr;
    }
    return RPC_S_OK;
}

int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax)
{
    // Built piece by piece: g++ 12 at -O3 misreads the chained operator+ as
    // an overlapping copy.
    std::u16string text;
    text.reserve(39);
    text += u'{';
    text += GuidBody(rguid, true);
    text += u'}';
    int needed = static_cast<int>(text.size()) + 1;
    if (!lpsz || cchMax < needed) return 0;
    std::memcpy(lpsz, text.c_str(), static_cast<size_t>(needed) * sizeof(WCHAR));
    return needed;
}

HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid)
{
    if (!pclsid) return E_INVALIDARG;
    if (!lpsz) {
        *pclsid = CLSID{};
        return NOERROR;
    }
    std::optional<GUID> g = ParseBracedGuid(lpsz);
    if (!g) return CO_E_CLASSSTRING;
    *pclsid = *g;
    return NOERROR;
}

HRESULT WINAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid)
{
    if (!lpiid) return E_INVALIDARG;
    if (!lpsz) {
        *lpiid = IID{};
        return S_OK;
    }
    std::optional<GUID> g = ParseBracedGuid(lpsz);
    if (!g) return E_INVALIDARG;
    *lpiid = *g;
    return S_OK;
}

}  // extern "C"
