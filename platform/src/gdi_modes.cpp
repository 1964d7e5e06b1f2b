#include "win/gdimodes.h"

#include <map>
#include <mutex>

#include "gdi_objects.h"

namespace {

std::mutex& ModeLock()
{
    static std::mutex lock;
    return lock;
}

std::map<HDC, int>& Modes()
{
    static std::map<HDC, int> modes;
    return modes;
}

}  // namespace

using platform::gdi::DeviceContext;
using platform::gdi::OnDc;

int WINAPI SetROP2(HDC hdc, int rop2)
{
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!OnDc(hdc, false, [](DeviceContext&) { return true; })) return 0;
    std::lock_guard lock(ModeLock());
    auto [at, added] = Modes().try_emplace(hdc, R2_COPYPEN);
    const int previous = at->second;
    at->second = rop2;
    (void)added;
    return previous;
}

int WINAPI GetROP2(HDC hdc)
{
    if (!OnDc(hdc, false, [](DeviceContext&) { return true; })) return 0;
    std::lock_guard lock(ModeLock());
    const auto found = Modes().find(hdc);
    return found == Modes().end() ? R2_COPYPEN : found->second;
}

BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppt)
{
    if (lppt == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return OnDc(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
        *lppt = dc.state.windowOrg;
        return TRUE;
    });
}

int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn)
{
    return OnDc(hdc, RGN_ERROR, [&](DeviceContext&) -> int {
        if (hrgn != nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return RGN_ERROR;
        }
        return NULLREGION;
    });
}
