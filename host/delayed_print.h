// The delayed print's start as the commands take and show it. The settings
// keep the time of day as one number (the hour * 256 + the minute,
// support/timeofday.h), which files and other programs rely on; a person
// reads and types it as HH:MM. A command that leaves the job type at
// Delayed Print says when the printer will start the job.
#pragma once

#include <string>

#include "idevicemodelmgr.h"

namespace host {

// The option a command line gives, as the feature keeps it: HH:MM of a time
// feature becomes its number; any other text is kept as given (a time
// feature's number is checked where every value is).
std::string KeptOption(const std::string& feature, const std::string& given);

// The value as a listing shows it: a time feature's number as HH:MM, one
// that is no time of day as "NUMBER (no time of day: HH:MM)"; any other
// value as ListedValue shows it (bare, or quoted whole where it holds a
// control byte).
std::string ShownOption(const std::string& feature, const std::string& value);

// For a listing of stored values, what follows a time feature's number:
// " (13:05)", or " (no time of day: 03:232)"; empty for any other value.
std::string TimeNote(const std::string& feature, const std::string& value);

// What a time feature takes, for a refusal: "a time of day from 00:00 to
// 23:59, ..."; empty for any other feature.
std::string TimeValuesText(const std::string& feature);

// When the settings' job type is Delayed Print: the line that says when the
// printer starts the job, with its time of day and whether DelayedPrintTime
// is at its default; empty for another job type. For a job made now
// (forJobNow) the date and time the job carries, as its header gives them
// from the machine's clock; else the time of day of every later job.
std::string DelayedStartNotice(Kvpf::IDeviceModelMgr& manager, bool forJobNow);

// The same from the job type's and the time's texts as a store keeps them;
// `timeName` is DelayedPrintTime as the sheet names it (SettingName).
std::string DelayedStartNotice(const std::string& jobType, const std::string& time, bool isDefault, bool forJobNow,
                               const std::string& timeName);

}  // namespace host
