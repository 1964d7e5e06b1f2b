#include "kvps_rm32_dllentry.h"

#include "renderingunknown.h"

namespace Kvpf {
namespace {

HINSTANCE g_module = nullptr;
std::u16string g_moduleFileName;
DWORD g_debugLevel = 0;

}  // namespace

bool InitializeProcess(HINSTANCE module)
{
    g_module = module;
    return true;
}

void TerminateProcess() {}

DWORD ReadRegistryDword(const WCHAR*)
{
    return 0;
}

HINSTANCE ModuleHandle()
{
    return g_module;
}

const std::u16string& ModuleFileName()
{
    return g_moduleFileName;
}

DWORD ModuleDebugLevel()
{
    return g_debugLevel;
}

}  // namespace Kvpf

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if ((reason & 0xFFFF) == 1) return Kvpf::InitializeProcess(module) ? TRUE : FALSE;
    if ((reason & 0xFFFF) == 0) Kvpf::TerminateProcess();
    return TRUE;
}

HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID, REFIID, LPVOID* ppv)
{
    if (ppv != nullptr) *ppv = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT STDMETHODCALLTYPE DllCanUnloadNow()
{
    return Kvpf::ModuleObjectCount() == 0 ? S_OK : S_FALSE;
}

}  // extern "C"
