#include "entry/uidllentry.h"

#include <clocale>
#include <new>

#include "base/uimodule.h"
#include "creators/install.h"
#include "entry/classfactory.h"
#include "win/debugapi.h"
#include "win/modules.h"
#include "win/printoem.h"
#include "win/threads.h"

namespace Kvpf {
namespace {

LONG volatile g_liveObjects = 0;
LONG volatile g_serverLocks = 0;

}  // namespace

void IncrementLiveObjects()
{
    InterlockedIncrement(&g_liveObjects);
}

void DecrementLiveObjects()
{
    InterlockedDecrement(&g_liveObjects);
}

LONG volatile* LiveObjectCounter()
{
    return &g_liveObjects;
}

LONG LiveObjectCount()
{
    return InterlockedExchangeAdd(&g_liveObjects, 0);
}

void LockUIServer(bool lock)
{
    if (lock)
        InterlockedIncrement(&g_serverLocks);
    else
        InterlockedDecrement(&g_serverLocks);
}

LONG ServerLockCount()
{
    return InterlockedExchangeAdd(&g_serverLocks, 0);
}

}  // namespace Kvpf

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    switch (reason & 0xFFFF) {
    case DLL_PROCESS_ATTACH:
        OutputDebugStringW(u"UI Process attach.\n");
        Kvpf::SetUIModuleHandle(module);
        // Narrow/wide conversions of the runtime follow the user's code page.
        std::setlocale(LC_CTYPE, "");
        // The rows and hooks every folder reaches, before the first call can.
        Kvpf::InstallUiHooks();
        return TRUE;
    case DLL_PROCESS_DETACH:
        OutputDebugStringW(u"UI Process detach.\n");
        return TRUE;
    default:
        return TRUE;
    }
}

HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    // One factory serves both classes: the interface asked of it decides
    // what it builds.
    if (!IsEqualIID(rclsid, CLSID_OEMUI) && !IsEqualIID(rclsid, CLSID_OEMPTPROVIDER))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) Kvpf::CClassFactory();
    if (factory == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

HRESULT STDMETHODCALLTYPE DllCanUnloadNow()
{
    return Kvpf::LiveObjectCount() != 0 || Kvpf::ServerLockCount() != 0 ? S_FALSE : S_OK;
}

}  // extern "C"
