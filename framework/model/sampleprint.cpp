/*
 * Decides whether a job type and a number of copies clash. One check compares two given values;
 * the other takes the value being set and reads its counterpart from the manager first.
 */
#include "sampleprint.h"

#include "support/wholenumber.h"

namespace Kvpf {

bool JobTypeRefusesCopies(std::string_view jobType, std::string_view copies)
{
    long number = 0;
    // With a least of 2 the range is 1 to 1, so only "1" refuses.
    return jobType == kSamplePrintJobType && ParseWholeNumber(copies, 1, kSamplePrintLeastCopies - 1, number);
}

bool RefusedForCopies(IDeviceModelMgr& manager, const std::string& feature, const std::string& option)
{
    if (feature != kJobTypeFeature && feature != kCopiesFeature) return false;
    std::string jobType = option;
    std::string copies = option;
    if (feature == kJobTypeFeature && manager.GetOptionA(kCopiesFeature, copies) != S_OK) return false;
    if (feature == kCopiesFeature && manager.GetOptionA(kJobTypeFeature, jobType) != S_OK) return false;
    return JobTypeRefusesCopies(jobType, copies);
}

std::string CopiesRuleReason()
{
    return "Sample Print needs " + std::to_string(kSamplePrintLeastCopies) + " copies or more";
}

}  // namespace Kvpf
