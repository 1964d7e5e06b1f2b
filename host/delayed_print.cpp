/*
 * Turns time-of-day option values between the stored number and the text a person reads, and words
 * the notice of when a delayed job starts. The text functions act on time features and pass other
 * values through or return empty text for them. One DelayedStartNotice gathers the settings from
 * the manager and hands them to the other, which chooses between a refusal, a start time for every
 * job and a dated start for one job.
 */
#include "host/delayed_print.h"

#include "host/secret_values.h"
#include "host/utf8_text.h"
#include "pjlattrs.h"
#include "routines/customization.h"
#include "support/convert.h"
#include "support/timeofday.h"
#include "win/sysinfo.h"

namespace host {

std::string KeptOption(const std::string& feature, const std::string& given)
{
    std::int32_t value = 0;
    // "13:05" is kept as "3333", that is 13 * 256 + 5.
    if (Kvpf::IsTimeOfDayFeature(feature) && Kvpf::ReadTimeOfDay(given, value)) return std::to_string(value);
    return given;
}

std::string ShownOption(const std::string& feature, const std::string& value)
{
    std::int32_t number = 0;
    if (!Kvpf::IsTimeOfDayFeature(feature) || !Kvpf::ParseWholeNumber(value, number)) return ListedValue(value);
    // "3333" shows as "13:05", while "1000" shows as "1000 (no time of day: 03:232)", since 1000
    // is 3 * 256 + 232.
    return Kvpf::IsTimeOfDay(number) ? Kvpf::TimeOfDayText(number) : value + TimeNote(feature, value);
}

std::string TimeNote(const std::string& feature, const std::string& value)
{
    std::int32_t number = 0;
    if (!Kvpf::IsTimeOfDayFeature(feature) || !Kvpf::ParseWholeNumber(value, number)) return {};
    return std::string(" (") + (Kvpf::IsTimeOfDay(number) ? "" : "no time of day: ") + Kvpf::TimeOfDayText(number) +
           ")";
}

std::string TimeValuesText(const std::string& feature)
{
    if (!Kvpf::IsTimeOfDayFeature(feature)) return {};
    return "a time of day from 00:00 to 23:59, given as HH:MM or kept as the hour * 256 + the minute";
}

std::string DelayedStartNotice(const std::string& jobType, const std::string& time, bool isDefault, bool forJobNow,
                               const std::string& timeName)
{
    if (jobType != "DelayedPrint") return {};
    const std::string& feature = timeName;
    std::int32_t value = 0;
    const bool number = Kvpf::ParseWholeNumber(time, value);
    // Text that is no number is quoted alone; a number out of range also gets its hour and minute,
    // so "1000" is followed by "(03:232)".
    if (!number || !Kvpf::IsTimeOfDay(value))
        return "Delayed Print: " + feature + " " + ListedValue(time) +
               (number ? " (" + Kvpf::TimeOfDayText(value) + ")" : "") +
               " is no time of day: the job carries no start time";
    const std::string which = " (" + feature + " " + Kvpf::TimeOfDayText(value) + (isDefault ? ", its default)" : ")");
    if (!forJobNow)
        return "Delayed Print: the printer holds each job until the next " + Kvpf::TimeOfDayText(value) +
               " after it is sent" + which;
    // The date and time the job's header carries, from the same clock.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::string start = Kvpf::DelayedReleaseTime(now, Kvpf::TimeOfDayHour(value), Kvpf::TimeOfDayMinute(value));
    // "YYYY:MM:DD:hh:mm" as "YYYY-MM-DD hh:mm".
    if (start.size() == 16) {
        // The length check keeps these indexes in range. The colon at index 13 stays, as it parts
        // hour and minute.
        start[4] = '-';
        start[7] = '-';
        start[10] = ' ';
    }
    return "Delayed Print: the printer holds the job until " + start + which;
}

std::string DelayedStartNotice(Kvpf::IDeviceModelMgr& manager, bool forJobNow)
{
    std::string jobType;
    if (manager.GetOptionA("JobType", jobType) != S_OK || jobType != "DelayedPrint") return {};
    std::string time;
    std::string fallback;
    manager.GetOptionA(Kvpf::kDelayedPrintTimeFeature, time);
    // The time counts as the default only when a default could be read and its text is identical.
    const bool isDefault = Kvpf::GetDefaultOption(manager, Kvpf::kDelayedPrintTimeFeature, fallback) && fallback == time;
    return DelayedStartNotice(jobType, time, isDefault, forJobNow,
                              SettingName(manager, Kvpf::kDelayedPrintTimeFeature));
}

}  // namespace host
