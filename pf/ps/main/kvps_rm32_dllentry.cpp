#include "kvps_rm32_dllentry.h"

#include <clocale>
#include <memory>
#include <new>

#include "common/memory.h"
#include "dhdllproxy.h"
#include "pluginclassfactory.h"
#include "renderingunknown.h"
#include "support/criticalsection2.h"
#include "support/levellog.h"
#include "support/startupsettings.h"
#include "win/memory.h"
#include "win/modules.h"
#include "win/printoem.h"

namespace Kvpf {
namespace {

constexpr SIZE_T kInitialHeapSize = 0x10000;

HINSTANCE g_module = nullptr;
std::u16string g_moduleFileName;
DWORD g_debugLevel = 0;
// Guards the destruction of the private heap; lives from attach to detach.
std::unique_ptr<CCriticalSection2> g_processLock;

}  // namespace

bool InitializeProcess(HINSTANCE module)
{
    g_module = module;
    if (!g_processLock) g_processLock = std::make_unique<CCriticalSection2>();

    // The module's own file name names the levelled log, and the module's
    // settings key gives the log's threshold and the heap's limit.
    Kvps::StartupSettings settings;
    if (!Kvps::InitializeStartupSettings(module, &settings)) return false;
    g_moduleFileName = settings.moduleFileName;
    // The job-owner helper library is loaded from the plug-in's own folder,
    // and the plug-in's strings name it.
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    const std::u16string full(path, length < MAX_PATH ? length : 0);
    const std::size_t slash = full.find_last_of(u"\\/");
    SetPlugInModule(module, slash == std::u16string::npos ? std::u16string() : full.substr(0, slash + 1));

    // A limit of 0 makes the heap growable.
    HANDLE heap = HeapCreate(0, kInitialHeapSize, settings.maxHeapSize);
    if (heap == nullptr) return false;
    SetPrivateHeap(heap);

    // Narrow/wide conversions of the runtime follow the user's code page.
    std::setlocale(LC_CTYPE, "");

    g_debugLevel = static_cast<DWORD>(settings.debugLevel);
    return true;
}

void TerminateProcess()
{
    if (!g_processLock) return;
    {
        CriticalSectionGuard guard(*g_processLock);
        HANDLE heap = GetPrivateHeap();
        if (heap != nullptr && heap != GetProcessHeap()) {
            HeapDestroy(heap);
            SetPrivateHeap(nullptr);
        }
    }
    g_processLock.reset();
}

DWORD ReadRegistryDword(const WCHAR* valueName)
{
    if (valueName == nullptr) return 0;
    return Kvps::ReadStartupDword(g_module, valueName);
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
    switch (reason & 0xFFFF) {
    case DLL_PROCESS_ATTACH:
        return Kvpf::InitializeProcess(module) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        Kvpf::TerminateProcess();
        return TRUE;
    default:
        return TRUE;
    }
}

HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(rclsid, CLSID_OEMRENDER)) {
        Kvps::DebugLogPrintf(4, __FILE__, __LINE__, "", "unsupported class id.\n");
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    auto* factory = new (std::nothrow) Kvpf::PluginClassFactory();
    if (factory == nullptr) {
        Kvps::DebugLogPrintf(4, __FILE__, __LINE__, "", "cannot create the PluginClassFactory.\n");
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

HRESULT STDMETHODCALLTYPE DllCanUnloadNow()
{
    return Kvpf::ModuleObjectCount() == 0 ? S_OK : S_FALSE;
}

}  // extern "C"
