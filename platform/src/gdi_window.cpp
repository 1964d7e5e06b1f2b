// Window contexts: GetDC of a window draws on a pixel surface kept for that
// window, the size of its client area; a window resized gets a surface of
// the new size holding what fits of the old one.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "gdi_objects.h"
#include "win/user.h"
#include "window_table.h"

using namespace platform::gdi;

namespace {

std::map<HWND, std::shared_ptr<Bitmap>>& Surfaces()
{
    static std::map<HWND, std::shared_ptr<Bitmap>> surfaces;
    return surfaces;
}

// Drops the surfaces of windows that are gone. The window table is asked
// without the drawing table's lock held. Windows only leave the table and
// their handles are not used again, so the surfaces are looked over only
// when some window has left since the last look.
void DropSurfacesOfGoneWindows(HWND keep)
{
    static std::uint64_t lookedAt = 0;  // under the drawing table's lock
    const std::uint64_t removed = platform::windows::WindowsRemoved();
    std::vector<HWND> known;
    {
        std::lock_guard lock(Lock());
        if (removed == lookedAt) return;
        for (const auto& [window, surface] : Surfaces())
            if (window != keep) known.push_back(window);
    }
    std::vector<HWND> gone;
    for (HWND window : known)
        if (!IsWindow(window)) gone.push_back(window);
    std::lock_guard lock(Lock());
    for (HWND window : gone) Surfaces().erase(window);
    lookedAt = removed;
}

}  // namespace

namespace platform::gdi {

HDC WindowDc(HWND window)
{
    RECT client{};
    if (!IsWindow(window) || !GetClientRect(window, &client)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    DropSurfacesOfGoneWindows(window);
    const int width = std::max<LONG>(client.right - client.left, 1);
    const int height = std::max<LONG>(client.bottom - client.top, 1);
    std::lock_guard lock(Lock());
    std::shared_ptr<Bitmap>& surface = Surfaces()[window];
    if (!surface || surface->width != width || surface->height != height) {
        auto fresh = NewBitmap(width, height, 32, false);
        const std::uint32_t white = fresh->RawOf(RGB(255, 255, 255));
        const int kept = surface ? std::min(width, surface->width) : 0;
        // Both surfaces are 32-bit top-down bitmaps: what is kept of a row
        // is copied as it stands.
        for (int y = 0; y < height; ++y) {
            int x = 0;
            if (surface && y < surface->height) {
                std::memcpy(fresh->Row(y), surface->Row(y), 4 * static_cast<std::size_t>(kept));
                x = kept;
            }
            fresh->FillRaw(y, x, width, white);
        }
        surface = fresh;
    }
    auto dc = MakeDc(false, surface);
    dc->common = true;
    dc->window = window;
    return static_cast<HDC>(Add(dc));
}

}  // namespace platform::gdi
