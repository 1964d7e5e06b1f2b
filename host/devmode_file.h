// Devmode files of the host: a devmode (public part, the core driver's
// private data and, when the plug-in keeps settings there, its private block)
// kept in a file between runs, as an application keeps a document's settings.
#pragma once

#include <string>
#include <vector>

#include "devicemodel.h"
#include "win/printcore.h"
#include "win/types.h"

namespace host {

// A new devmode at the defaults: the core driver's, and the public fields
// that have an option list, a number or a form name as their default.
std::vector<BYTE> NewDevmode(IPrintCoreHelper* core, Kvpf::CDeviceModel& publicModel);

// The devmode of the file; raises HostError when it cannot be read or holds
// no devmode whose stated sizes fit its bytes.
std::vector<BYTE> ReadDevmodeFile(const std::string& path);

// Writes the devmode whole or not at all (a temporary file renamed into place).
void WriteDevmodeFile(const std::string& path, const std::vector<BYTE>& bytes);

}  // namespace host
