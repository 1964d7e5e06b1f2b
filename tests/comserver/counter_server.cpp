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

}  // namespace

extern "C" {

__attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid,
                                                                                    LPVOID* ppv)
{
    return comserver::ServeClass<Counter>(rclsid, CLSID_CounterServer, riid, ppv, &g_locks);
}

__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllCanUnloadNow()
{
    return g_liveObjects.load() == 0 && g_locks.load() == 0 ? S_OK : S_FALSE;
}

// Not in the export list: a caller must not find it.
__attribute__((visibility("default"))) LONG CounterServerLiveObjects() { return g_liveObjects.load(); }

}  // extern "C"
