// A stand-in for the account-prompt component: one class that the driver
// only creates to learn that it is there. The DWORD value "LoadDelay" under
// the class's key (milliseconds) makes creating an object that slow, as a
// component that takes long to start.
#include <atomic>

#include "accountprompt.h"
#include "one_interface.h"
#include "win/registry.h"
#include "win/sysinfo.h"
#include "win/threads.h"

namespace {

std::atomic<LONG> g_liveObjects{0};

DWORD LoadDelay()
{
    WCHAR clsid[40] = {};
    if (StringFromGUID2(Kvpf::CLSID_AccountPrompt, clsid, 40) == 0) return 0;
    const std::u16string key = u"CLSID\\" + std::u16string(clsid);
    DWORD delay = 0;
    DWORD size = sizeof(delay);
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), u"LoadDelay", RRF_RT_REG_DWORD, nullptr, &delay, &size) !=
        ERROR_SUCCESS)
        return 0;
    return delay;
}

void WaitLoadDelay()
{
    if (const DWORD delay = LoadDelay()) Sleep(delay);
}

using comserver::OneInterface;

class AccountPrompt final : public OneInterface<Kvpf::IAccountPrompt, Kvpf::IID_IAccountPrompt> {
public:
    AccountPrompt() { ++g_liveObjects; }
    HRESULT STDMETHODCALLTYPE Prompt(HWND) override { return S_FALSE; }

private:
    ~AccountPrompt() override { --g_liveObjects; }
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid,
                                                                                    LPVOID* ppv)
{
    return comserver::ServeClass<AccountPrompt>(rclsid, Kvpf::CLSID_AccountPrompt, riid, ppv, nullptr, &WaitLoadDelay);
}

__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllCanUnloadNow()
{
    return g_liveObjects.load() == 0 ? S_OK : S_FALSE;
}

}  // extern "C"
