/*
 * Looks up X as "*X:"; a failed read or another spelling, such as "true", gives false.
 */
#include "base/devicekeyword.h"

#include "idevicemodelmgr.h"

namespace Kvpf {

bool IsDeviceKeywordTrue(IDeviceModelMgr& model, const std::string& name)
{
    std::string value;
    return model.GetGlobalAttributeString("*" + name + ":", value) == S_OK && value == "True";
}

}  // namespace Kvpf
