// The device description's switches read as booleans ("*CapSupport_...:").
#pragma once

#include <string>

namespace Kvpf {

class IDeviceModelMgr;

// True only when the description attribute "*" + name + ":" reads "True".
bool IsDeviceKeywordTrue(IDeviceModelMgr& model, const std::string& name);

}  // namespace Kvpf
