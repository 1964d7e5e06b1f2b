/*
 * Answers calls about a device context's state by handing OnDc a lambda that reads or updates it.
 */
#include "win/gdimodes.h"

#include "gdi_objects.h"

using platform::gdi::DeviceContext;
using platform::gdi::OnDc;

int WINAPI SetROP2(HDC hdc, int rop2)
{
    // Checked before the context is touched, so a bad mode leaves the current one in place. The
    // failure value 0 cannot be mistaken for a previous mode, since R2_BLACK is 1.
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return OnDc(hdc, 0, [&](DeviceContext& dc) {
        const int previous = dc.state.rop2;
        dc.state.rop2 = rop2;
        return previous;
    });
}

int WINAPI GetROP2(HDC hdc)
{
    return OnDc(hdc, 0, [](DeviceContext& dc) { return dc.state.rop2; });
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
