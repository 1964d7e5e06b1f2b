/*
 * Asks the manager for a feature's current option and turns a null manager or a failed read into
 * an empty text or false, sparing callers the error handling.
 */
#include "optionreads.h"

namespace Kvpf {

std::string CurrentOptionText(IDeviceModelMgr* manager, const char* feature)
{
    std::string option;
    if (manager == nullptr || FAILED(manager->GetOptionA(feature, option))) option.clear();
    return option;
}

bool IsCurrentOptionText(IDeviceModelMgr* manager, const char* feature, const char* option)
{
    std::string current;
    // A failed read is false even when the option asked for is empty.
    return manager != nullptr && SUCCEEDED(manager->GetOptionA(feature, current)) && current == option;
}

}  // namespace Kvpf
