// Presence check of the account-prompt component on a worker thread.
#include "accountprompt.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "win/scoped.h"
#include "win/threads.h"

namespace Kvpf {

namespace {

// What the worker and its waiters share. The worker holds its own reference,
// so a worker that outlives every wait still writes to valid storage.
struct AccountCheck {
    std::atomic<bool> answer{false};
    std::atomic<bool> finished{false};
    // Shared by every caller that waits on the worker; closed when the last
    // of them lets go.
    std::shared_ptr<win::ScopedKernelHandle> thread;
};

std::mutex g_checkLock;
std::shared_ptr<AccountCheck> g_check;

DWORD WINAPI AccountCheckWorker(LPVOID parameter)
{
    std::unique_ptr<std::shared_ptr<AccountCheck>> owned(static_cast<std::shared_ptr<AccountCheck>*>(parameter));
    AccountCheck& check = **owned;
    check.answer = false;
    const HRESULT initialised = CoInitialize(nullptr);
    if (initialised == S_OK || initialised == S_FALSE) {
        IAccountPrompt* prompt = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_AccountPrompt, nullptr, CLSCTX_INPROC_SERVER, IID_IAccountPrompt,
                                       reinterpret_cast<void**>(&prompt))) &&
            prompt != nullptr) {
            check.answer = true;
            prompt->Release();
        }
        CoUninitialize();
    }
    check.finished = true;
    return 0;
}

}  // namespace

bool IsAccountingServerAvailable()
{
    std::shared_ptr<AccountCheck> check;
    std::shared_ptr<win::ScopedKernelHandle> thread;
    {
        std::lock_guard<std::mutex> lock(g_checkLock);
        if (!g_check) {
            auto fresh = std::make_shared<AccountCheck>();
            auto parameter = std::make_unique<std::shared_ptr<AccountCheck>>(fresh);
            HANDLE started = CreateThread(nullptr, 0, AccountCheckWorker, parameter.get(), 0, nullptr);
            // A thread that cannot be started answers false now; the next
            // call tries again.
            if (started == nullptr) return false;
            parameter.release();
            fresh->thread = std::make_shared<win::ScopedKernelHandle>(started);
            g_check = fresh;
        }
        check = g_check;
        if (check->finished) return check->answer;
        thread = check->thread;
    }
    WaitForSingleObject(thread->get(), GetComponentWaitLimit());
    return check->answer;
}

void ForgetAccountingServerAnswer()
{
    std::lock_guard<std::mutex> lock(g_checkLock);
    g_check.reset();
}

}  // namespace Kvpf
