// The flat watermark value every drawer of a watermark works on (the painter,
// the preview, the print-time generators), and the option texts of its four
// enumerations. A watermark itself lives as the "wm" settings of the model;
// CWatermarkInfo (watermarkinfo.h) converts between the two forms.
//
// The record is a plain value without pointers, copied whole by assignment
// or byte copy; its layout is fixed (natural alignment, little-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "win/gdi.h"
#include "win/types.h"

namespace Kvpf {

enum WatermarkType : std::int32_t { kWatermarkText = 0, kWatermarkBitmap = 1, kWatermarkTimeStamp = 2 };

enum WatermarkBorder : std::int32_t { kWatermarkBorderOff = 0, kWatermarkBorderCircle = 1, kWatermarkBorderSquare = 2 };

// Rows top, middle, bottom; in each row left, centre, right.
enum WatermarkPosition : std::int32_t {
    kWatermarkLeftTop = 0,
    kWatermarkTop = 1,
    kWatermarkRightTop = 2,
    kWatermarkLeft = 3,
    kWatermarkCenter = 4,
    kWatermarkRight = 5,
    kWatermarkLeftBottom = 6,
    kWatermarkBottom = 7,
    kWatermarkRightBottom = 8,
};

enum WatermarkTimeFormat : std::int32_t {
    kWatermarkDateAndTime = 0,
    kWatermarkDate = 1,
    kWatermarkTime = 2,
    kWatermarkWeekdayDateAndTime = 3,
    kWatermarkWeekdayAndDate = 4,
    kWatermarkWeekdayDateTimeAndTimeZone = 5,
    kWatermarkDateTimeAndTimeZone = 6,
    kWatermarkTimeAndTimeZone = 7,
};

// Capacities of the text fields in UTF-16 code units, terminator included.
inline constexpr std::size_t kWatermarkTextCapacity = 65;
inline constexpr std::size_t kWatermarkBitmapCapacity = 261;
inline constexpr DWORD kWatermarkLogfontSize = 92;

struct WatermarkRecord {
    std::int32_t wmType;
    std::int32_t wmTimeFormat;
    WCHAR wmText[kWatermarkTextCapacity];
    WCHAR wmBitmap[kWatermarkBitmapCapacity];
    LOGFONTW wmLogfont;
    std::uint32_t wmColor;
    std::int16_t wmAngle;
    std::int16_t wmScale;
    std::int16_t wmDensity;
    std::int32_t wmPosition;
    std::int32_t wmHorizontal;
    std::int32_t wmVertical;
    std::int32_t wmBorder;
    std::uint8_t wmRepeatOnWholePage;
};

static_assert(sizeof(LOGFONTW) == kWatermarkLogfontSize);
static_assert(offsetof(WatermarkRecord, wmType) == 0);
static_assert(offsetof(WatermarkRecord, wmTimeFormat) == 4);
static_assert(offsetof(WatermarkRecord, wmText) == 8);
static_assert(offsetof(WatermarkRecord, wmBitmap) == 138);
static_assert(offsetof(WatermarkRecord, wmLogfont) == 660);
static_assert(offsetof(WatermarkRecord, wmColor) == 752);
static_assert(offsetof(WatermarkRecord, wmAngle) == 756);
static_assert(offsetof(WatermarkRecord, wmScale) == 758);
static_assert(offsetof(WatermarkRecord, wmDensity) == 760);
static_assert(offsetof(WatermarkRecord, wmPosition) == 764);
static_assert(offsetof(WatermarkRecord, wmHorizontal) == 768);
static_assert(offsetof(WatermarkRecord, wmVertical) == 772);
static_assert(offsetof(WatermarkRecord, wmBorder) == 776);
static_assert(offsetof(WatermarkRecord, wmRepeatOnWholePage) == 780);
static_assert(sizeof(WatermarkRecord) == 784);

// Option texts by enumeration value (the index).
inline constexpr std::string_view kWatermarkTypeNames[] = {"Text", "Bitmap", "TimeStamp"};
inline constexpr std::string_view kWatermarkBorderNames[] = {"Off", "Circle", "Square"};
inline constexpr std::string_view kWatermarkPositionNames[] = {"LeftTop", "Top",        "RightTop",
                                                               "Left",    "Center",     "Right",
                                                               "LeftBottom", "Bottom", "RightBottom"};

struct WatermarkTimeFormatRow {
    std::string_view name;
    const char* pattern;  // POSIX time conversions
};
inline constexpr WatermarkTimeFormatRow kWatermarkTimeFormats[] = {
    {"DateAndTime", "%x %X"},
    {"Date", "%x"},
    {"Time", "%X"},
    {"WeekdayDateAndTime", "%a %x %X"},
    {"WeekdayAndDate", "%a %x"},
    {"WeekdayDateTimeAndTimeZone", "%a %x %X %Z"},
    {"DateTimeAndTimeZone", "%x %X %Z"},
    {"TimeAndTimeZone", "%X %Z"},
};

}  // namespace Kvpf
