// The COM library: per-thread initialisation, finding an in-process server
// through the registry, and the servers COM keeps loaded until they agree to
// be unloaded.
#include "win/com.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "api_call.h"
#include "machine/machine.h"
#include "win/modules.h"
#include "win/registry.h"
#include "win/sysinfo.h"

namespace {

// COM on one thread: how many successful initialisations are still open and
// with which model.
struct ThreadApartment {
    // Zero means COM is closed on this thread; the model below has a meaning just while this is
    // above zero.
    unsigned count = 0;
    DWORD model = COINIT_APARTMENTTHREADED;
};

thread_local ThreadApartment t_apartment;

// The threading model is this one bit, since COINIT_MULTITHREADED is zero; the other known flags
// are accepted but do not take part in the model comparison.
constexpr DWORD kModelMask = COINIT_APARTMENTTHREADED;
constexpr DWORD kKnownFlags = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

// The servers COM loaded, each with the one library reference COM holds.
struct LoadedServers {
    std::mutex lock;
    std::vector<HMODULE> modules;
};

LoadedServers& Servers()
{
    static LoadedServers servers;
    return servers;
}

// Keeps the module as a server; a server already kept gives the caller's
// extra reference back, so COM holds exactly one.
void KeepServer(HMODULE module)
{
    // The list is shared by all threads of the process, unlike the apartment counts.
    LoadedServers& servers = Servers();
    std::unique_lock<std::mutex> guard(servers.lock);
    for (HMODULE kept : servers.modules)
        if (kept == module) {
            // Unlocked first because the mutex is not recursive and freeing a library can run its
            // own code.
            guard.unlock();
            FreeLibrary(module);
            return;
        }
    servers.modules.push_back(module);
}

// The registered path of the class's in-process server, or empty.
std::u16string InprocServerPath(REFCLSID clsid)
{
    // A GUID in braces takes 38 characters plus the terminator, so 40 is enough.
    WCHAR text[40];
    if (StringFromGUID2(clsid, text, 40) == 0) return {};
    const std::u16string key = u"CLSID\\" + std::u16string(text) + u"\\InprocServer32";
    // The first call asks for the size in bytes, the second fills the buffer. A null value name
    // reads the key's default value. The path C:\a.dll gives 18 bytes, so 9 units, and the loop
    // below trims the terminator to leave 8.
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
        bytes < sizeof(WCHAR))
        return {};
    std::u16string path(bytes / sizeof(WCHAR), u'\0');
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path.data(), &bytes) != ERROR_SUCCESS)
        return {};
    path.resize(bytes / sizeof(WCHAR));
    while (!path.empty() && path.back() == u'\0') path.pop_back();
    return path;
}

HRESULT GetClassObject(REFCLSID clsid, DWORD context, REFIID iid, LPVOID* ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Checked before the registry or the loader is touched, so a thread without COM loads nothing.
    if (t_apartment.count == 0) return CO_E_NOTINITIALIZED;
    if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
    const std::u16string path = InprocServerPath(clsid);
    if (path.empty()) return REGDB_E_CLASSNOTREG;
    // This takes a library reference. Each exit below must either free it or pass it to
    // KeepServer.
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) {
        const DWORD error = GetLastError();
        // A zero error would turn into S_OK, a success with no object, so it gets a failure code
        // of its own.
        return error ? HRESULT_FROM_WIN32(error) : CO_E_DLLNOTFOUND;
    }
    auto getClassObject = machine::ProcAs<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    if (!getClassObject) {
        FreeLibrary(module);
        return CO_E_ERRORINDLL;
    }
    const HRESULT hr = getClassObject(clsid, iid, ppv);
    if (FAILED(hr)) {
        *ppv = nullptr;
        FreeLibrary(module);
        return hr;
    }
    KeepServer(module);
    return hr;
}

void FreeUnusedServers()
{
    // Asked outside the lock: a server's DllCanUnloadNow may use COM itself.
    std::vector<HMODULE> candidates;
    {
        std::lock_guard<std::mutex> guard(Servers().lock);
        candidates = Servers().modules;
    }
    for (HMODULE module : candidates) {
        auto canUnloadNow = machine::ProcAs<LPFNCANUNLOADNOW>(GetProcAddress(module, "DllCanUnloadNow"));
        // A server without DllCanUnloadNow cannot agree, so it stays loaded.
        if (!canUnloadNow || canUnloadNow() != S_OK) continue;
        // The list may have changed while the lock was free. Whoever erases the entry also frees
        // the library, so COM's one reference is not dropped twice.
        bool owned = false;
        {
            std::lock_guard<std::mutex> guard(Servers().lock);
            auto& modules = Servers().modules;
            for (auto it = modules.begin(); it != modules.end(); ++it)
                if (*it == module) {
                    modules.erase(it);
                    owned = true;
                    break;
                }
        }
        if (owned) FreeLibrary(module);
    }
}

}  // namespace

extern "C" {

PLATFORM_API HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit)
{
    return platform::HResultCall("CoInitializeEx", [&]() -> HRESULT {
        if (pvReserved || (dwCoInit & ~kKnownFlags) != 0) return E_INVALIDARG;
        const DWORD model = dwCoInit & kModelMask;
        ThreadApartment& apartment = t_apartment;
        // A refused call leaves the count alone, so it must not be paired with CoUninitialize.
        if (apartment.count > 0 && apartment.model != model) return RPC_E_CHANGED_MODE;
        apartment.model = model;
        // The first call returns S_OK and makes the count 1, the second returns S_FALSE and makes
        // it 2; both need a CoUninitialize.
        return apartment.count++ == 0 ? S_OK : S_FALSE;
    });
}

PLATFORM_API HRESULT WINAPI CoInitialize(LPVOID pvReserved)
{
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

PLATFORM_API void WINAPI CoUninitialize()
{
    ThreadApartment& apartment = t_apartment;
    // A surplus call is ignored; decrementing would wrap the unsigned count.
    if (apartment.count == 0) return;
    if (--apartment.count == 0) FreeUnusedServers();
}

PLATFORM_API HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid,
                                             LPVOID* ppv)
{
    // Cleared outside the wrapped body, so that an armed fault also leaves a null pointer behind.
    if (ppv) *ppv = nullptr;
    return platform::HResultCall("CoGetClassObject", [&]() -> HRESULT {
        if (pvReserved) return E_INVALIDARG;
        return GetClassObject(rclsid, dwClsContext, riid, ppv);
    });
}

PLATFORM_API HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                             LPVOID* ppv)
{
    if (ppv) *ppv = nullptr;
    return platform::HResultCall("CoCreateInstance", [&]() -> HRESULT {
        if (!ppv) return E_POINTER;
        IClassFactory* factory = nullptr;
        // Goes to the helper directly, so the fault switch of CoGetClassObject does not affect
        // this call.
        HRESULT hr = GetClassObject(rclsid, dwClsContext, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        if (FAILED(hr)) return hr;
        if (!factory) return E_NOINTERFACE;
        hr = factory->CreateInstance(pUnkOuter, riid, ppv);
        // The factory is released whether or not creation worked; the server's code stays loaded
        // through the reference KeepServer holds.
        factory->Release();
        if (FAILED(hr)) *ppv = nullptr;
        return hr;
    });
}

PLATFORM_API void WINAPI CoFreeUnusedLibraries() { FreeUnusedServers(); }

}  // extern "C"
