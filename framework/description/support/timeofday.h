// A time of day kept as one whole number: the hour in bits 8 to 15 and the
// minute in bits 0 to 7, so that 13:05 is 13 * 256 + 5 = 3333. The delayed
// print's start ("DelayedPrintTime") is kept so in the settings, the
// favorites, the job information and the device data model's two items.
//
// The description gives such a feature the number range 0 to 5947 (23:59),
// which lets the minutes 60 to 255 of every hour through: whether a number
// is a time is decided here, once, for every writer of the value (the
// settings model's features, the settings stores, the favorites' import, the
// device data model and the host program's commands).
//
// Header-only, as the whole-number readers beside it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "support/wholenumber.h"

namespace Kvpf {

// The feature that holds the delayed print's start.
inline constexpr const char* kDelayedPrintTimeFeature = "DelayedPrintTime";

inline constexpr int kLastHourOfDay = 23;
inline constexpr int kLastMinuteOfHour = 59;

// The feature's value is a time of day kept as above.
inline bool IsTimeOfDayFeature(std::string_view feature) { return feature == kDelayedPrintTimeFeature; }

// The number of the hour and minute; their bits as given, unchecked.
constexpr std::int32_t TimeOfDayValue(int hour, int minute) { return hour * 256 + minute; }
constexpr int TimeOfDayHour(std::int64_t value) { return static_cast<int>((value >> 8) & 0xFF); }
constexpr int TimeOfDayMinute(std::int64_t value) { return static_cast<int>(value & 0xFF); }

// The number holds an hour from 0 to 23 and a minute from 0 to 59, and
// nothing in the bits above the hour.
constexpr bool IsTimeOfDay(std::int64_t value)
{
    return value >= 0 && value <= 0xFFFF && TimeOfDayHour(value) <= kLastHourOfDay &&
           TimeOfDayMinute(value) <= kLastMinuteOfHour;
}

// A text of the feature is one it keeps: any text of another feature; for a
// time feature, a whole number that IsTimeOfDay takes.
inline bool FeatureTakesTimeText(std::string_view feature, std::string_view text)
{
    if (!IsTimeOfDayFeature(feature)) return true;
    std::int32_t value = 0;
    return ParseWholeNumber(text, value) && IsTimeOfDay(value);
}

// "HH:MM" of the value, both with two digits ("08:05"); for a number that is
// no time, its hour and minute bytes as they are ("03:232").
inline std::string TimeOfDayText(std::int64_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", TimeOfDayHour(value), TimeOfDayMinute(value));
    return text;
}

// "H:MM" or "HH:MM", the hour 0 to 23 and the minute two digits 00 to 59;
// false, with the value untouched, for any other text.
inline bool ReadTimeOfDay(std::string_view text, std::int32_t& value)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() - colon - 1 != 2) return false;
    int hour = 0;
    int minute = 0;
    if (!ParseWholeNumber(text.substr(0, colon), 0, kLastHourOfDay, hour) ||
        !ParseWholeNumber(text.substr(colon + 1), 0, kLastMinuteOfHour, minute))
        return false;
    value = TimeOfDayValue(hour, minute);
    return true;
}

}  // namespace Kvpf
