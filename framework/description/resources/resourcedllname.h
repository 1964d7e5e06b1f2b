// File names of the resource libraries that a description names: the text
// library ("String", key "*DefaultStringDLL:") and the layout library
// ("Layout", key "*DefaultLayoutDLL:"). Each is looked up once and kept.
#pragma once

#include <string>

#include "win/types.h"

namespace Kvpf {

class CDXDAccess;
class CDeviceDescription_PlugIn;

bool GetResourceDllName(CDeviceDescription_PlugIn* description, const std::string& kind, std::u16string& name);
// Kind "String" or "Layout" (exactly); any other kind gives false.
bool ResolveResourceDllName(CDXDAccess& access, const std::string& kind, std::u16string& name);
// The key's option name, then that option's "*Name:" in the "RESDLL" feature.
bool LookupResourceDllFileName(CDXDAccess& access, const std::string& key, std::u16string& name);
// The file name of an option of the "RESDLL" feature (its "*Name:"): the one
// place a library name is taken from that feature.
bool GetResourceDllFileOfOption(CDXDAccess& access, const std::string& option, std::u16string& name);
// A library file name that stays in the folder it is looked up in: not empty,
// no folder separator, no drive and no "..". Libraries are opened only from
// the driver folder; a description that names one elsewhere names none.
bool IsPlainLibraryFileName(const std::u16string& name);
// Removes leading and trailing spaces (not tabs).
void TrimSpaces(std::u16string& text);

}  // namespace Kvpf
