/*
 * Opens help through HtmlHelpW on a new thread and passes the window back in a request that both
 * threads hold by shared_ptr. The caller waits for the thread to end or the time limit to pass,
 * then reads whatever window has been stored.
 */
#include "base/helpviewer.h"

#include <atomic>
#include <memory>

#include "win/com.h"
#include "win/htmlhelp.h"
#include "win/scoped.h"
#include "win/threads.h"
#include "win/user.h"

namespace Kvpf {
namespace {

constexpr DWORD kHelpWaitMilliseconds = 10000;

struct HelpRequest {
    std::u16string path;
    UINT command = HH_DISPLAY_TOPIC;
    DWORD_PTR data = 0;
    std::atomic<HWND> window{nullptr};
};

DWORD WINAPI HelpThreadProc(LPVOID parameter)
{
    // The worker's own reference to the request.
    std::unique_ptr<std::shared_ptr<HelpRequest>> owned(static_cast<std::shared_ptr<HelpRequest>*>(parameter));
    HelpRequest& request = **owned;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    request.window = HtmlHelpW(GetDesktopWindow(), request.path.c_str(), request.command, request.data);
    // S_FALSE also counts as success here and needs its matching CoUninitialize.
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

}  // namespace

HWND ShowHtmlHelpOnThread(HWND, const std::u16string& helpPath, UINT, DWORD_PTR)
{
    auto request = std::make_shared<HelpRequest>();
    request->path = helpPath;
    auto* workerReference = new std::shared_ptr<HelpRequest>(request);
    win::ScopedKernelHandle thread(CreateThread(nullptr, 0, HelpThreadProc, workerReference, 0, nullptr));
    if (!thread) {
        // No worker started, so nobody else will release the heap-held reference.
        delete workerReference;
        return nullptr;
    }
    WaitForSingleObject(thread.get(), kHelpWaitMilliseconds);
    // Still null after a timeout; atomic because the worker may be storing at this moment.
    return request->window.load();
}

}  // namespace Kvpf
