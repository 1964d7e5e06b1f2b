// The headless window tree.
#include "win/window.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "api_call.h"
#include "machine/machine.h"

namespace {

struct Window {
    std::u16string className;
    std::u16string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // the parent of a child, the owner of a top-level window
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
};

struct WindowTable {
    std::recursive_mutex lock;
    std::map<HWND, Window> windows;
    UINT_PTR next = 0x10010;  // window handles step by 2 as on the real system
};

WindowTable& Windows()
{
    static WindowTable* table = new WindowTable;  // windows may outlive static destruction
    return *table;
}

// The window under the table's lock, or null with ERROR_INVALID_WINDOW_HANDLE.
Window* Find(WindowTable& t, HWND hWnd)
{
    auto it = t.windows.find(hWnd);
    if (it == t.windows.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return &it->second;
}

void DestroyTree(WindowTable& t, HWND hWnd)
{
    std::vector<HWND> dependants;
    for (const auto& [handle, window] : t.windows)
        if (window.parent == hWnd) dependants.push_back(handle);
    for (HWND child : dependants) DestroyTree(t, child);
    t.windows.erase(hWnd);
}

}  // namespace

extern "C" PLATFORM_API HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                                                    DWORD dwStyle, int, int, int, int, HWND hWndParent,
                                                    HMENU hMenu, HINSTANCE hInstance, LPVOID)
{
    return platform::LastErrorCall("CreateWindowExW", nullptr, [&]() -> HWND {
        WindowTable& t = Windows();
        std::lock_guard<std::recursive_mutex> guard(t.lock);
        if (hWndParent && !Find(t, hWndParent)) return nullptr;
        if ((dwStyle & WS_CHILD) && !hWndParent) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // a child window needs a parent
            return nullptr;
        }
        Window w;
        w.className = lpClassName ? lpClassName : u"";
        w.text = lpWindowName ? lpWindowName : u"";
        w.style = dwStyle;
        w.exStyle = dwExStyle;
        w.parent = hWndParent;
        w.instance = hInstance;
        w.id = (dwStyle & WS_CHILD) ? reinterpret_cast<LONG_PTR>(hMenu) : 0;
        HWND handle = reinterpret_cast<HWND>(t.next);
        t.next += 2;
        t.windows.emplace(handle, std::move(w));
        return handle;
    });
}

extern "C" PLATFORM_API BOOL WINAPI DestroyWindow(HWND hWnd)
{
    WindowTable& t = Windows();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (!Find(t, hWnd)) return FALSE;
    DestroyTree(t, hWnd);
    return TRUE;
}

extern "C" PLATFORM_API BOOL WINAPI IsWindow(HWND hWnd)
{
    WindowTable& t = Windows();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    return t.windows.count(hWnd) ? TRUE : FALSE;
}

extern "C" PLATFORM_API HWND WINAPI GetParent(HWND hWnd)
{
    WindowTable& t = Windows();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    const Window* w = Find(t, hWnd);
    if (!w) return nullptr;
    // A child's parent, a pop-up's owner; other top-level windows have none.
    const HWND answer = (w->style & (WS_CHILD | WS_POPUP)) ? w->parent : nullptr;
    if (!answer) SetLastError(NO_ERROR);
    return answer;
}

extern "C" PLATFORM_API BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
    WindowTable& t = Windows();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    Window* w = Find(t, hWnd);
    if (!w) return FALSE;
    w->text = lpString ? lpString : u"";
    return TRUE;
}

extern "C" PLATFORM_API int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    WindowTable& t = Windows();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    const Window* w = Find(t, hWnd);
    if (!lpString || nMaxCount <= 0) return 0;
    lpString[0] = 0;
    if (!w) return 0;
    const std::size_t n = std::min(w->text.size(), static_cast<std::size_t>(nMaxCount - 1));
    w->text.copy(lpString, n);
    lpString[n] = 0;
    return static_cast<int>(n);
}

extern "C" PLATFORM_API int WINAPI GetWindowTextLengthW(HWND hWnd)
{
    WindowTable& t = Windows();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    const Window* w = Find(t, hWnd);
    return w ? static_cast<int>(w->text.size()) : 0;
}

extern "C" PLATFORM_API LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex)
{
    WindowTable& t = Windows();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    const Window* w = Find(t, hWnd);
    if (!w) return 0;
    switch (nIndex) {
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent);
    case GWLP_ID: return w->id;
    case GWLP_USERDATA: return w->userData;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

extern "C" PLATFORM_API LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    WindowTable& t = Windows();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    Window* w = Find(t, hWnd);
    if (!w) return 0;
    LONG_PTR previous = 0;
    switch (nIndex) {
    case GWL_STYLE: previous = static_cast<LONG>(w->style); w->style = static_cast<DWORD>(dwNewLong); break;
    case GWL_EXSTYLE: previous = static_cast<LONG>(w->exStyle); w->exStyle = static_cast<DWORD>(dwNewLong); break;
    case GWLP_HINSTANCE:
        previous = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
        break;
    case GWLP_ID: previous = w->id; w->id = dwNewLong; break;
    case GWLP_USERDATA: previous = w->userData; w->userData = dwNewLong; break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
    SetLastError(NO_ERROR);
    return previous;
}
