// Reading a feature's current option where a setting that cannot be read
// counts as no choice at all: the option text, or empty. Both the data
// manager and the device-model manager answer GetOptionA/GetOptionW the same
// way, so one template serves either.
#pragma once

#include <string>

#include "win/types.h"

namespace Kvpf {

// The feature's current option (narrow); empty when `manager` is null or the
// option cannot be read.
template <class Manager>
std::string CurrentSettingOrEmpty(Manager* manager, const std::string& feature)
{
    std::string value;
    if (manager == nullptr || manager->GetOptionA(feature, value) != S_OK) value.clear();
    return value;
}

// The same, as wide text.
template <class Manager>
std::u16string CurrentSettingOrEmptyW(Manager* manager, const std::string& feature)
{
    std::u16string value;
    if (manager == nullptr || manager->GetOptionW(feature, value) != S_OK) value.clear();
    return value;
}

}  // namespace Kvpf
