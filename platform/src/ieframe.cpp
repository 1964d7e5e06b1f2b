// The built-in "ieframe.dll": the browser's protected-mode query. The host
// process runs in protected mode when the machine setting
// "ie_protected_mode" is "1" (default: not).
#include "machine/machine.h"
#include "win/modules.h"

namespace {

HRESULT WINAPI IEIsProtectedModeProcess(BOOL* pbResult)
{
    if (!pbResult) return E_POINTER;
    *pbResult = machine::Setting("ie_protected_mode") == "1" ? TRUE : FALSE;
    return S_OK;
}

const machine::SystemModuleRegistration kIeFrame{
    u"ieframe.dll", {{"IEIsProtectedModeProcess", machine::ExportOf(&IEIsProtectedModeProcess)}}};

}  // namespace
