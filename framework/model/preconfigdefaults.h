// The profile's pre-configured defaults given to a new set of settings: a
// devmode made at the defaults starts with the options the driver's profile
// chose at installation ("Duplex.default=duplex_long"), as the defaults a
// user gets, in every place a default devmode is made.
#pragma once

#include <string>
#include <vector>

#include "idevicemodelmgr.h"
#include "win/types.h"

namespace Kvpf {

// Sets each feature the printer's profile gives a default to that option
// through the manager (core-mapped features reach the core driver). The
// features set, as "FEATURE=OPTION"; a default the description does not
// offer is left out.
std::vector<std::string> ApplyPreConfiguredDefaults(IDeviceModelMgr& manager, HANDLE printer);

}  // namespace Kvpf
