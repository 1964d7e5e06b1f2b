// Sample Print prints one copy for the person to check and holds the rest
// until they release them from the printer's panel: a job of that type
// needs two copies or more. The one rule every road keeps: the job type
// list and the copies box of the sheet, the commands that set a value, a
// favorite's load and the device data model's items.
#pragma once

#include <string>
#include <string_view>

#include "idevicemodelmgr.h"

namespace Kvpf {

inline constexpr const char* kJobTypeFeature = "JobType";
inline constexpr const char* kSamplePrintJobType = "SamplePrint";
inline constexpr const char* kCopiesFeature = "Copies";
// The fewest copies Sample Print takes.
inline constexpr int kSamplePrintLeastCopies = 2;

// The job type refuses that many copies: Sample Print with one copy (a
// copies text that is no number is left to the copies' own range).
bool JobTypeRefusesCopies(std::string_view jobType, std::string_view copies);

// Setting FEATURE to OPTION over the manager's current settings would give
// a job type that refuses its copies: JobType=SamplePrint at Copies 1, or
// Copies=1 while the job type is Sample Print.
bool RefusedForCopies(IDeviceModelMgr& manager, const std::string& feature, const std::string& option);

// Why the rule refuses, in the words of every road: "Sample Print needs 2
// copies or more".
std::string CopiesRuleReason();

}  // namespace Kvpf
