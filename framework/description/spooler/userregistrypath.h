// The per-user registry root of a printer's description, below which every
// per-user store of the system lives.
#pragma once

#include <string>

#include "win/types.h"

namespace Kvpf {

class CDeviceDescription_PlugIn;

// "Software\" and the description's "*RegSubKey:" value; without one (or
// without a description) "Software\Undefined\Print Driver Data".
std::u16string GetUserRegistryPath(HANDLE hPrinter);
// The same for a description already at hand (may be null).
std::u16string GetUserRegistryPath(CDeviceDescription_PlugIn* description);

}  // namespace Kvpf
