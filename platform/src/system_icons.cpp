// The system's own icons for a null module (IDI_INFORMATION, IDI_WARNING and
// their older names, IDI_APPLICATION, IDI_ERROR, IDI_QUESTION): drawn here,
// not read from a library. LoadIconW and LoadImageW with LR_SHARED answer
// one shared icon per id; LoadIconWithScaleDown makes a new icon of the
// asked size that the caller destroys. DrawIcon is DrawIconEx at the default
// icon size.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "api_call.h"
#include "gdi_objects.h"
#include "system_icons.h"
#include "win/commctrl.h"
#include "win/images.h"
#include "win/resources.h"

namespace {

using platform::gdi::Bitmap;

constexpr int kSystemIconSize = 32;

enum class Shape { Disc, Triangle, Square };

struct SystemIconLook {
    WORD id;
    Shape shape;
    COLORREF fill;
    COLORREF mark;
    char16_t glyph;  // 'i', '!', '?', 'x' or 0
};

constexpr SystemIconLook kSystemIcons[] = {
    {32512, Shape::Square, RGB(0, 120, 215), RGB(255, 255, 255), 0},      // IDI_APPLICATION
    {32513, Shape::Disc, RGB(200, 30, 30), RGB(255, 255, 255), u'x'},     // IDI_ERROR / IDI_HAND
    {32514, Shape::Disc, RGB(0, 102, 204), RGB(255, 255, 255), u'?'},     // IDI_QUESTION
    {32515, Shape::Triangle, RGB(255, 204, 0), RGB(0, 0, 0), u'!'},       // IDI_WARNING / IDI_EXCLAMATION
    {32516, Shape::Disc, RGB(0, 102, 204), RGB(255, 255, 255), u'i'},     // IDI_INFORMATION / IDI_ASTERISK
};

const SystemIconLook* FindLook(LPCWSTR name)
{
    if (!IS_INTRESOURCE(name)) return nullptr;
    const WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    for (const SystemIconLook& look : kSystemIcons)
        if (look.id == id) return &look;
    return nullptr;
}

// Whether (x, y) of a size-by-size square lies in the shape (unit
// coordinates: the pixel's centre over the size).
bool InShape(Shape shape, double u, double v)
{
    switch (shape) {
    case Shape::Disc:
        return (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) <= 0.47 * 0.47;
    case Shape::Triangle:
        return v >= 0.06 && v <= 0.94 && std::fabs(u - 0.5) <= (v - 0.06) * 0.55;
    case Shape::Square:
        return u >= 0.06 && u <= 0.94 && v >= 0.06 && v <= 0.94;
    }
    return false;
}

bool InGlyph(char16_t glyph, double u, double v)
{
    const bool stem = std::fabs(u - 0.5) <= 0.07;
    switch (glyph) {
    case u'i':
        return stem && ((v >= 0.42 && v <= 0.8) || (v >= 0.22 && v <= 0.33));
    case u'!':
        return stem && ((v >= 0.32 && v <= 0.68) || (v >= 0.76 && v <= 0.86));
    case u'?':
        return (stem && ((v >= 0.55 && v <= 0.65) || (v >= 0.72 && v <= 0.82))) ||
               (v >= 0.2 && v <= 0.5 && std::fabs(std::hypot(u - 0.5, v - 0.35) - 0.14) <= 0.05 && v <= 0.45);
    case u'x':
        return u >= 0.28 && u <= 0.72 && (std::fabs(u - v) <= 0.07 || std::fabs(u + v - 1.0) <= 0.07);
    default:
        return false;
    }
}

// A new icon of the drawing table, not yet added.
std::shared_ptr<platform::gdi::Icon> DrawSystemIcon(const SystemIconLook& look, int size)
{
    auto mask = platform::gdi::NewBitmap(size, size, 1, false);
    auto colour = platform::gdi::NewBitmap(size, size, 32, false);
    if (!mask || !colour) return nullptr;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = (x + 0.5) / size;
            const double v = (y + 0.5) / size;
            const bool inside = InShape(look.shape, u, v);
            mask->SetColour(x, y, inside ? RGB(0, 0, 0) : RGB(255, 255, 255));
            colour->SetColour(x, y, !inside ? RGB(0, 0, 0) : InGlyph(look.glyph, u, v) ? look.mark : look.fill);
        }
    }
    return platform::gdi::MakeIcon(std::move(mask), std::move(colour));
}

std::map<WORD, HICON>& SharedSystemIcons()
{
    static std::map<WORD, HICON> icons;
    return icons;
}

}  // namespace

namespace platform::images {

// The system icon for a null module's id, or null (no error set) when the
// id is not one of them.
HANDLE LoadSystemIcon(LPCWSTR name, int size, bool shared)
{
    const SystemIconLook* look = FindLook(name);
    if (look == nullptr) return nullptr;
    std::lock_guard lock(platform::gdi::Lock());
    if (shared) {
        auto it = SharedSystemIcons().find(look->id);
        if (it != SharedSystemIcons().end() &&
            platform::gdi::FindAs<platform::gdi::Icon>(it->second, platform::gdi::Kind::Icon))
            return it->second;
        size = kSystemIconSize;
    }
    auto icon = DrawSystemIcon(*look, size > 0 ? size : kSystemIconSize);
    if (!icon) return nullptr;
    icon->shared = shared;
    HANDLE handle = platform::gdi::Add(std::move(icon));
    if (shared) SharedSystemIcons()[look->id] = static_cast<HICON>(handle);
    return handle;
}

bool IsSystemIconName(HINSTANCE module, LPCWSTR name)
{
    return module == nullptr && FindLook(name) != nullptr;
}

}  // namespace platform::images

extern "C" {

PLATFORM_API HRESULT WINAPI LoadIconWithScaleDown(HINSTANCE hinst, PCWSTR pszName, int cx, int cy, HICON* phico)
{
    if (phico == nullptr) return E_INVALIDARG;
    *phico = nullptr;
    if (pszName == nullptr || cx <= 0 || cy <= 0) return E_INVALIDARG;
    HANDLE icon = nullptr;
    if (platform::images::IsSystemIconName(hinst, pszName)) {
        icon = platform::images::LoadSystemIcon(pszName, std::max(cx, cy), false);
    } else {
        icon = LoadImageW(hinst, pszName, IMAGE_ICON, cx, cy, 0);
        if (icon == nullptr) return HRESULT_FROM_WIN32(GetLastError());
    }
    if (icon == nullptr) return E_OUTOFMEMORY;
    *phico = static_cast<HICON>(icon);
    return S_OK;
}

PLATFORM_API BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

}  // extern "C"
