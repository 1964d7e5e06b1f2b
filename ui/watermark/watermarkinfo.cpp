/*
 * Translates between the textual "wm" options of a device-model manager and the flat
 * WatermarkRecord, and makes the text of time stamps. Enumerations are stored as names and held in
 * the record as the index into the name tables, so the order of a table is part of the format.
 * Loading gives up at the first option that is missing or unknown, while saving tries every option
 * and reports the first failure. Time stamps take their text from the one clock the whole process
 * shares.
 */
#include "watermark/watermarkinfo.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "idevicemodelmgr.h"
#include "support/convert.h"
#include "support/levellog.h"
#include "win/sysinfo.h"

namespace Kvpf {

namespace {

// Borrowed, not owned: whoever installs a clock must keep it alive until another one or null
// replaces it.
CWatermarkClock* g_installedClock = nullptr;

// The index of text in a table of option texts; -1 when absent.
template <std::size_t N>
std::int32_t FindWatermarkName(const std::string_view (&table)[N], const std::string& text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == text) return static_cast<std::int32_t>(i);
    return -1;
}

// The time formats are rows of name and pattern, so they need a search of their own. The index
// found serves both as the record's wmTimeFormat and to pick the pattern: "WeekdayAndDate" gives
// 4, whose pattern is "%a %x".
std::int32_t FindTimeFormat(const std::string& text)
{
    for (std::size_t i = 0; i < std::size(kWatermarkTimeFormats); ++i)
        if (kWatermarkTimeFormats[i].name == text) return static_cast<std::int32_t>(i);
    return -1;
}

std::locale UserDefaultLocale()
{
    try {
        // The constructor throws when the environment names a locale the C++ library does not
        // support; the classic locale then takes its place, so making a clock does not fail for
        // that reason.
        return std::locale("");
    } catch (const std::runtime_error&) {
        return std::locale::classic();
    }
}

// wchar_t code points to UTF-16.
std::u16string CodePointsToUtf16(const std::wstring& text)
{
    std::u16string out;
    for (wchar_t c : text) {
        auto point = static_cast<std::uint32_t>(c);
        // Points beyond the 16-bit range become a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
        // which gives 0xD83D and 0xDE00. Where wchar_t has 16 bits, the units already are UTF-16
        // and pass through the second branch unchanged. Values above 0x10FFFF are dropped.
        if (point >= 0x10000 && point <= 0x10FFFF) {
            point -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else if (point < 0x10000) {
            out.push_back(static_cast<char16_t>(point));
        }
    }
    return out;
}

}  // namespace

CWatermarkClock::CWatermarkClock() : locale_(UserDefaultLocale()) {}

std::tm CWatermarkClock::Now()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so the year 2024 is stored as 124 and
    // January as 0. The -1 below leaves it to mktime to find out whether daylight saving time
    // applies.
    time.tm_year = now.wYear - 1900;
    time.tm_mon = now.wMonth - 1;
    time.tm_mday = now.wDay;
    time.tm_hour = now.wHour;
    time.tm_min = now.wMinute;
    time.tm_sec = now.wSecond;
    time.tm_isdst = -1;
    // Normalises the fields and fills weekday and time zone; a time the
    // zone cannot place keeps the fields as given.
    std::tm normalised = time;
    if (std::mktime(&normalised) != static_cast<std::time_t>(-1)) time = normalised;
    return time;
}

std::u16string CWatermarkClock::Format(const std::tm& time, const char* pattern)
{
    std::wostringstream out;
    out.imbue(locale_);
    // Widening char by char is enough because the patterns in the table are plain ASCII. The
    // locale goes into this stream only, which is what keeps the process locale out of it.
    const std::wstring widePattern(pattern, pattern + std::strlen(pattern));
    out << std::put_time(&time, widePattern.c_str());
    return CodePointsToUtf16(out.str());
}

void SetWatermarkClock(CWatermarkClock* clock) { g_installedClock = clock; }

CWatermarkClock& GetWatermarkClock()
{
    if (g_installedClock != nullptr) return *g_installedClock;
    // Made on the first call that finds no installed clock, so the user's locale is looked up then
    // and kept for the rest of the process.
    static CWatermarkClock defaultClock;
    return defaultClock;
}

void CopyToWatermarkField(const std::u16string& text, WCHAR* field, std::size_t capacity)
{
    if (capacity == 0) return;
    // Zeroing the whole field first leaves no remains of a longer earlier text and supplies the
    // terminator. A text of 70 units in a field of 65 keeps its first 64.
    std::fill(field, field + capacity, u'\0');
    const std::size_t length = std::min(text.size(), capacity - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), field);
}

bool CWatermarkInfo::LoadFromSettings()
{
    if (manager_ == nullptr) return false;
    std::string text;
    if (manager_->GetOptionA("wmType", text) != S_OK) return false;
    const std::int32_t type = FindWatermarkName(kWatermarkTypeNames, text);
    if (type < 0) return false;
    record_.wmType = type;
    // A time stamp ignores the stored "wmText" and gets its text from the clock. For the other
    // types wmTimeFormat is not read and keeps the value it had.
    if (type == kWatermarkTimeStamp) {
        if (!ReadTimeFormat() || !FormatTimeStamp(record_.wmText, kWatermarkTextCapacity)) return false;
    } else if (!ReadTextSetting("wmText", record_.wmText, kWatermarkTextCapacity)) {
        return false;
    }
    if (!ReadTextSetting("wmBitmap", record_.wmBitmap, kWatermarkBitmapCapacity)) return false;
    DWORD size = kWatermarkLogfontSize;
    // The option's bytes are laid straight over the LOGFONTW, whose size the record's header
    // asserts to be exactly kWatermarkLogfontSize.
    if (manager_->GetOptionString("wmLogfont", reinterpret_cast<BYTE*>(&record_.wmLogfont), &size) != S_OK)
        return false;
    std::int32_t value = 0;
    if (manager_->GetOptionInt("wmColor", value) != S_OK) return false;
    record_.wmColor = static_cast<std::uint32_t>(value);
    std::int16_t* const shorts[] = {&record_.wmAngle, &record_.wmScale, &record_.wmDensity};
    const char* const shortKeys[] = {"wmAngle", "wmScale", "wmDensity"};
    // Only the low 16 bits are kept, and the cast brings the sign back: -45 is masked to 65491 and
    // stored as -45 again.
    for (std::size_t i = 0; i < std::size(shorts); ++i) {
        if (manager_->GetOptionInt(shortKeys[i], value) != S_OK) return false;
        *shorts[i] = static_cast<std::int16_t>(value & 0xFFFF);
    }
    if (!ReadPosition("wmPosition", record_.wmPosition)) return false;
    if (manager_->GetOptionInt("wmHorizontal", record_.wmHorizontal) != S_OK) return false;
    if (manager_->GetOptionInt("wmVertical", record_.wmVertical) != S_OK) return false;
    if (!ReadBorder()) return false;
    return ReadOnOff();
}

bool CWatermarkInfo::GetRecord(WatermarkRecord& record)
{
    if (!LoadFromSettings()) return false;
    record = record_;
    return true;
}

bool CWatermarkInfo::SaveToSettings()
{
    if (manager_ == nullptr) return false;
    const char* firstFailure = nullptr;
    // The write is an argument of the call, so it has been carried out before the lambda looks at
    // earlier failures; one failing option does not stop those after it.
    auto note = [&firstFailure](bool written, const char* key) {
        if (!written && firstFailure == nullptr) firstFailure = key;
    };
    // The range check guards the table access, so the count passed in must not exceed the length
    // of the table.
    auto writeName = [this](const char* key, std::int32_t value, const std::string_view* table, std::int32_t count) {
        if (value < 0 || value >= count) return false;
        return manager_->SetOptionA(key, std::string(table[value])) == S_OK;
    };
    note(writeName("wmType", record_.wmType, kWatermarkTypeNames, 3), "wmType");
    note(WriteTextSetting("wmText", record_.wmText, kWatermarkTextCapacity), "wmText");
    // An index outside the table writes an empty name instead of being noted as a failure, unlike
    // the type, border and position, whose bad indexes write nothing and are noted.
    const std::int32_t format = record_.wmTimeFormat;
    const std::string formatName =
        format >= 0 && format < static_cast<std::int32_t>(std::size(kWatermarkTimeFormats))
            ? std::string(kWatermarkTimeFormats[format].name)
            : std::string();
    note(manager_->SetOptionA("wmTimeFormat", formatName) == S_OK, "wmTimeFormat");
    note(WriteTextSetting("wmBitmap", record_.wmBitmap, kWatermarkBitmapCapacity), "wmBitmap");
    BYTE font[kWatermarkLogfontSize];
    std::memcpy(font, &record_.wmLogfont, sizeof(font));
    note(manager_->SetOptionString("wmLogfont", font, kWatermarkLogfontSize) == S_OK, "wmLogfont");
    note(manager_->SetOptionInt("wmColor", static_cast<std::int32_t>(record_.wmColor)) == S_OK, "wmColor");
    note(manager_->SetOptionInt("wmAngle", record_.wmAngle) == S_OK, "wmAngle");
    note(manager_->SetOptionInt("wmScale", record_.wmScale) == S_OK, "wmScale");
    note(manager_->SetOptionInt("wmDensity", record_.wmDensity) == S_OK, "wmDensity");
    note(WritePosition("wmPosition", record_.wmPosition), "wmPosition");
    note(manager_->SetOptionInt("wmHorizontal", record_.wmHorizontal) == S_OK, "wmHorizontal");
    note(manager_->SetOptionInt("wmVertical", record_.wmVertical) == S_OK, "wmVertical");
    note(writeName("wmBorder", record_.wmBorder, kWatermarkBorderNames, 3), "wmBorder");
    note(manager_->SetOptionA("wmRepeatOnWholePage", record_.wmRepeatOnWholePage ? "On" : "Off") == S_OK,
         "wmRepeatOnWholePage");
    if (firstFailure == nullptr) return true;
    Kvps::DebugLogPrintf(Kvps::kLogWarn, __FILE__, __LINE__, "SaveToSettings", "watermark setting %s not written",
                         firstFailure);
    return false;
}

// The settings model answers an empty text as a failed wide read; an empty
// text that is there reads as empty.
bool CWatermarkInfo::ReadTextSetting(const char* key, WCHAR* field, std::size_t capacity)
{
    std::string text;
    if (manager_->GetOptionA(key, text) != S_OK) return false;
    CopyToWatermarkField(Utf8ToWide(text), field, capacity);
    return true;
}

bool CWatermarkInfo::ReadTimeFormat()
{
    std::string text;
    if (manager_->GetOptionA("wmTimeFormat", text) != S_OK) return false;
    const std::int32_t format = FindTimeFormat(text);
    if (format < 0) return false;
    // Reached only for a known name, so an unknown one leaves the field as it was.
    record_.wmTimeFormat = format;
    return true;
}

bool CWatermarkInfo::ReadBorder()
{
    std::string text;
    if (manager_->GetOptionA("wmBorder", text) != S_OK) return false;
    const std::int32_t border = FindWatermarkName(kWatermarkBorderNames, text);
    if (border < 0) return false;
    record_.wmBorder = border;
    return true;
}

bool CWatermarkInfo::ReadOnOff()
{
    std::string text;
    if (manager_->GetOptionA("wmRepeatOnWholePage", text) != S_OK) return false;
    // Both spellings are read, but SaveToSettings writes only "On" and "Off", so "True" comes back
    // as "On" after a load and a save.
    if (text == "Off" || text == "False") {
        record_.wmRepeatOnWholePage = 0;
        return true;
    }
    if (text == "On" || text == "True") {
        record_.wmRepeatOnWholePage = 1;
        return true;
    }
    return false;
}

bool CWatermarkInfo::ReadPosition(const char* key, std::int32_t& value)
{
    std::string text;
    if (manager_->GetOptionA(key, text) != S_OK) return false;
    // The table runs row by row, so "Center" gives 4, the middle of the middle row.
    const std::int32_t position = FindWatermarkName(kWatermarkPositionNames, text);
    if (position < 0) return false;
    value = position;
    return true;
}

bool CWatermarkInfo::FormatTimeStamp(WCHAR* field, std::size_t capacity)
{
    std::string text;
    if (manager_->GetOptionA("wmTimeFormat", text) != S_OK) return false;
    const std::int32_t format = FindTimeFormat(text);
    if (format < 0) return false;
    CWatermarkClock& clock = GetWatermarkClock();
    // Time and text come from the same clock object, so an installed clock decides both. The
    // field's capacity cuts the result.
    CopyToWatermarkField(clock.Format(clock.Now(), kWatermarkTimeFormats[format].pattern), field, capacity);
    return true;
}

bool CWatermarkInfo::WriteTextSetting(const char* key, const WCHAR* field, std::size_t capacity)
{
    // The search stops at the capacity, so a field without a terminator is written whole and
    // nothing behind it is read.
    const std::size_t length = std::find(field, field + capacity, u'\0') - field;
    return manager_->SetOptionW(key, std::u16string(field, length)) == S_OK;
}

bool CWatermarkInfo::WritePosition(const char* key, std::int32_t value)
{
    if (value < 0 || value >= static_cast<std::int32_t>(std::size(kWatermarkPositionNames))) return false;
    return manager_->SetOptionA(key, std::string(kWatermarkPositionNames[value])) == S_OK;
}

}  // namespace Kvpf
