// Reading another feature's current option from a feature: a read that fails
// counts as no option, which matches no keyword.
#pragma once

#include <string>

#include "idevicemodelmgr.h"

namespace Kvpf {

// The manager's current option of the feature; empty when it cannot be read.
std::string CurrentOptionText(IDeviceModelMgr* manager, const char* feature);

// The feature's current option is exactly the option.
bool IsCurrentOptionText(IDeviceModelMgr* manager, const char* feature, const char* option);

}  // namespace Kvpf
