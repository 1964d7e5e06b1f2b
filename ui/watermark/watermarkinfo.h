// The converter between a watermark's "wm" settings and its flat record:
// bound to a device-model manager (borrowed), it loads the settings into its
// record and writes a record back. It keeps nothing between calls: each load
// reads the settings as they are at that moment.
//
// A time-stamp watermark carries the time of its load, formatted by the
// clock below with a locale object of its own: the process locale is never
// touched, since the plug-in lives in the application's process and the
// PostScript written later must keep its decimal point.
//
// Error style: bool (true = success); nothing is thrown.
#pragma once

#include <ctime>
#include <locale>
#include <string>

#include "watermark/watermarkrecord.h"

namespace Kvpf {

class IDeviceModelMgr;
struct DriverContext;
struct OverlayLayout;

// Where a time stamp's time and text come from: the machine's local clock
// and the user's default locale (else "C"). Tests install their own.
class CWatermarkClock {
public:
    CWatermarkClock();
    explicit CWatermarkClock(std::locale locale) : locale_(std::move(locale)) {}
    virtual ~CWatermarkClock() = default;

    // The local time now (GetLocalTime), with weekday and time zone filled.
    virtual std::tm Now();
    // The time formatted by a POSIX pattern (%x %X %a %Z) in the clock's locale.
    virtual std::u16string Format(const std::tm& time, const char* pattern);

private:
    std::locale locale_;
};

// The clock of every later time stamp; null puts the default one back.
void SetWatermarkClock(CWatermarkClock* clock);
CWatermarkClock& GetWatermarkClock();

class CWatermarkInfo {
public:
    explicit CWatermarkInfo(IDeviceModelMgr* manager) : manager_(manager) {}
    virtual ~CWatermarkInfo() = default;

    // Fills the record from the settings; stops at the first failing step
    // (fields read before it keep their new values).
    bool LoadFromSettings();
    // A fresh load copied whole to the caller; on failure the caller's record
    // is left untouched.
    bool GetRecord(WatermarkRecord& record);
    // Writes the record into the settings, every write attempted; true only
    // when every write succeeded (the first failing setting is logged).
    bool SaveToSettings();
    // Draws the job's watermark on the printer context of the PCL/PLW path
    // (watermark/print/wmgdi.cpp); true when drawn or nothing to draw.
    static bool DrawOnDC(const DriverContext& context, const OverlayLayout& layout);

    IDeviceModelMgr* manager_;
    WatermarkRecord record_{};

private:
    bool ReadTextSetting(const char* key, WCHAR* field, std::size_t capacity);
    bool ReadTimeFormat();
    bool ReadBorder();
    bool ReadOnOff();
    bool ReadPosition(const char* key, std::int32_t& value);
    bool FormatTimeStamp(WCHAR* field, std::size_t capacity);
    bool WriteTextSetting(const char* key, const WCHAR* field, std::size_t capacity);
    bool WritePosition(const char* key, std::int32_t value);
};

// Copies text into a fixed field of `capacity` code units: the rest zeroed,
// cut to capacity - 1 units with a terminator.
void CopyToWatermarkField(const std::u16string& text, WCHAR* field, std::size_t capacity);

}  // namespace Kvpf
