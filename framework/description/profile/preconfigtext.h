// The pre-configuration's contribution to a description being compiled: a
// temporary description file generated from the ".cfg" profile, which the
// description cache parses after the description files and then deletes.
#pragma once

#include <string>

#include "win/types.h"

namespace Kvpf {

// The path of the generated temporary description file; empty when the
// pre-configuration generates no text for the driver's section of the
// profile.
std::u16string MakePreConfigDescriptionFile(const std::u16string& profilePath, const std::u16string& driverName);

}  // namespace Kvpf
