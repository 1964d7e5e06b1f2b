// The devmode a benchmark's device-model manager works over: the public
// part, the PostScript core's private data and the plug-in's block sized for
// every private value of the description.
#pragma once

#include <vector>

#include "win/printcore.h"
#include "win/types.h"

namespace Kvpf {
class CDeviceDescription_PlugIn;
}

namespace benchsupport {

std::vector<BYTE> BuildPluginDevmode(Kvpf::CDeviceDescription_PlugIn* description, HANDLE printer,
                                     IPrintCoreHelperPS* core);

}  // namespace benchsupport
