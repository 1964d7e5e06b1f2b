// The counter server: DllMain, DllGetClassObject and DllCanUnloadNow over one
// class factory and one class.
#include "counter_server.h"
#include "one_interface.h"

#include <atomic>

namespace {

std::atomic<LONG> g_liveObjects{0};
std::atomic<LONG> g_locks{0};

using comserver::OneInterface;

class Counter final : public OneInterface<ICounter, IID_ICounter> {
public:
    Counter() { ++g_liveObjects; }
    LONG STDMETHODCALLTYPE Next() override { return ++value_; }
    LONG STDMETHODCALLTYPE LiveObjects() override { return g_liveObjects.load(); }

private:
    ~Counter() override { --g_liveObjects; }

    LONG value_ = 0;
};

class Factory final : public OneInterface<IClassFactory, IID_IClassFactory> {
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        Counter* counter = new Counter;
        const HRESULT hr = counter->QueryInterface(riid, ppv);
        counter->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        if (lock)
            ++g_locks;
        else
            --g_locks;
        return S_OK;
    }
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid,
                                                                                    LPVOID* ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(rclsid, CLSID_CounterServer)) return CLASS_E_CLASSNOTAVAILABLE;
    Factory* factory = new Factory;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllCanUnloadNow()
{
    return g_liveObjects.load() == 0 && g_locks.load() == 0 ? S_OK : S_FALSE;
}

// Not in the export list: a caller must not find it.
__attribute__((visibility("default"))) LONG CounterServerLiveObjects() { return g_liveObjects.load(); }

}  // extern "C"
