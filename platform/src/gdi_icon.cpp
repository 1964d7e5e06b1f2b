// Icons: made from a mask and a colour bitmap, described, destroyed, and
// drawn (DrawIconEx) through the mask and image or by the image's alpha.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "api_call.h"
#include "gdi_objects.h"

using namespace platform::gdi;

namespace {

// Stops at the first non-zero alpha byte. A 32-bit image whose alpha bytes are all 0 counts as
// having none, so DrawIconEx takes it through the mask instead of blending it into nothing.
bool HasAlpha(const Bitmap& bitmap)
{
    if (bitmap.bpp != 32) return false;
    for (int y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < bitmap.width; ++x)
            if (row[x * 4 + 3] != 0) return true;
    }
    return false;
}

// Reads the fourth byte of a pixel, so the bitmap must be 32 bits deep; DrawIconEx calls it only
// after HasAlpha has said yes.
std::uint8_t AlphaAt(const Bitmap& bitmap, int x, int y) { return bitmap.Row(y)[x * 4 + 3]; }

// A mask pixel: 1 where the destination shows through (white), else 0.
COLORREF Bits(COLORREF c) { return c & 0x00ffffffu; }

COLORREF Blend(COLORREF over, COLORREF under, unsigned alpha)
{
    // Adding 127 before dividing rounds to the nearest value. With over 200, under 100 and alpha
    // 128 the sum is 25600 + 12700 + 127 = 38427, which gives 150; alpha 255 returns a exactly and
    // alpha 0 returns b.
    auto mix = [&](unsigned a, unsigned b) { return static_cast<BYTE>((a * alpha + b * (255 - alpha) + 127) / 255); };
    return RGB(mix(GetRValue(over), GetRValue(under)), mix(GetGValue(over), GetGValue(under)),
               mix(GetBValue(over), GetBValue(under)));
}

}  // namespace

namespace platform::gdi {

std::shared_ptr<Icon> MakeIcon(std::shared_ptr<Bitmap> mask, std::shared_ptr<Bitmap> colour)
{
    // Without a colour bitmap the mask has to hold two halves of equal height, the mask above the
    // image, so an odd height is refused. With one, both bitmaps must match in size because they
    // are sampled at the same coordinates.
    if (!mask || (colour && (colour->width != mask->width || colour->height != mask->height)) ||
        (!colour && mask->height % 2 != 0))
        return nullptr;
    auto icon = std::make_shared<Icon>();
    icon->mask = std::move(mask);
    icon->colour = std::move(colour);
    // The centre is the default hotspot; CreateIconIndirect replaces it for cursors.
    icon->xHotspot = static_cast<DWORD>(icon->Width() / 2);
    icon->yHotspot = static_cast<DWORD>(icon->Height() / 2);
    return icon;
}

}  // namespace platform::gdi

extern "C" {

HICON WINAPI CreateIconIndirect(PICONINFO piconinfo)
{
    return platform::LastErrorCall("CreateIconIndirect", static_cast<HICON>(nullptr), [&]() -> HICON {
        std::lock_guard lock(Lock());
        auto mask = piconinfo != nullptr ? FindAs<Bitmap>(piconinfo->hbmMask, Kind::Bitmap) : nullptr;
        auto colour = piconinfo != nullptr && piconinfo->hbmColor != nullptr
                          ? FindAs<Bitmap>(piconinfo->hbmColor, Kind::Bitmap)
                          : nullptr;
        // Testing mask first also covers a null piconinfo, which left mask empty. A colour handle
        // that was given but not found fails the call rather than making a mask-only icon. The
        // icon gets copies, so the caller still owns and may delete its own bitmaps.
        auto icon = mask && (piconinfo->hbmColor == nullptr || colour)
                        ? MakeIcon(CopyBitmap(*mask), colour ? CopyBitmap(*colour) : nullptr)
                        : nullptr;
        if (!icon) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        icon->isIcon = piconinfo->fIcon != FALSE;
        if (!icon->isIcon) {
            icon->xHotspot = piconinfo->xHotspot;
            icon->yHotspot = piconinfo->yHotspot;
        }
        return static_cast<HICON>(Add(icon));
    });
}

BOOL WINAPI DestroyIcon(HICON hIcon)
{
    return platform::LastErrorCall("DestroyIcon", FALSE, [&]() -> BOOL {
        std::lock_guard lock(Lock());
        auto icon = FindAs<Icon>(hIcon, Kind::Icon);
        if (!icon) {
            SetLastError(ERROR_INVALID_CURSOR_HANDLE);
            return FALSE;
        }
        // A shared icon stays for every later load of its resource.
        if (!icon->shared) Remove(hIcon);
        return TRUE;
    });
}

BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo)
{
    return platform::LastErrorCall("GetIconInfo", FALSE, [&]() -> BOOL {
        std::lock_guard lock(Lock());
        auto icon = FindAs<Icon>(hIcon, Kind::Icon);
        if (!icon) {
            SetLastError(ERROR_INVALID_CURSOR_HANDLE);
            return FALSE;
        }
        if (piconinfo == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        piconinfo->fIcon = icon->isIcon ? TRUE : FALSE;
        piconinfo->xHotspot = icon->xHotspot;
        piconinfo->yHotspot = icon->yHotspot;
        // Each call adds new bitmaps to the table, which the caller must delete. The mask of an
        // icon without a colour bitmap is handed out whole, with both halves.
        piconinfo->hbmMask = static_cast<HBITMAP>(Add(CopyBitmap(*icon->mask)));
        piconinfo->hbmColor = icon->colour ? static_cast<HBITMAP>(Add(CopyBitmap(*icon->colour))) : nullptr;
        return TRUE;
    });
}

BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT,
                       HBRUSH hbrFlickerFreeDraw, UINT diFlags)
{
    return platform::LastErrorCall("DrawIconEx", FALSE, [&]() -> BOOL {
        return OnDc(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
            auto icon = FindAs<Icon>(hIcon, Kind::Icon);
            if (!icon) {
                SetLastError(ERROR_INVALID_CURSOR_HANDLE);
                return FALSE;
            }
            auto brush = hbrFlickerFreeDraw != nullptr ? FindAs<Brush>(hbrFlickerFreeDraw, Kind::Brush) : nullptr;
            // DI_NORMAL is DI_MASK and DI_IMAGE together, so this refuses flags that ask for
            // neither.
            if ((diFlags & DI_NORMAL) == 0 || (hbrFlickerFreeDraw != nullptr && !brush)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            // A size of 0 means 32 with DI_DEFAULTSIZE and the icon's own size without it; the two
            // directions are decided separately.
            int width = cxWidth != 0 ? cxWidth : (diFlags & DI_DEFAULTSIZE) != 0 ? 32 : icon->Width();
            int height = cyWidth != 0 ? cyWidth : (diFlags & DI_DEFAULTSIZE) != 0 ? 32 : icon->Height();
            // Adding in 64 bits and clamping keeps the far edge from overflowing: 2147483640 + 32
            // becomes 2147483647.
            auto far = [](long long v) {
                return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
            };
            // The call is recorded in the coordinates it was given, before the box is worked out,
            // so a drawing that touches no pixel still appears in the journal.
            machine::DcCall entry;
            entry.call = "DrawIconEx";
            entry.at = POINT{xLeft, yTop};
            entry.rect = RECT{xLeft, yTop, far(static_cast<long long>(xLeft) + width),
                              far(static_cast<long long>(yTop) + height)};
            entry.flags = diFlags;
            entry.result = TRUE;
            dc.journal.push_back(std::move(entry));
            RECT box = DeviceBox(dc, xLeft, yTop, far(static_cast<long long>(xLeft) + width),
                                 far(static_cast<long long>(yTop) + height));
            const long long boxWidth = static_cast<long long>(box.right) - box.left;
            const long long boxHeight = static_cast<long long>(box.bottom) - box.top;
            // An empty box succeeds without drawing, and leaving here keeps the divisions by
            // boxWidth and boxHeight below from dividing by zero.
            if (box.right == box.left || box.bottom == box.top) return TRUE;

            Bitmap& surface = *dc.state.bitmap;
            const Bitmap& mask = *icon->mask;
            const Bitmap* colour = icon->colour.get();
            // Blending needs both flags; with DI_MASK or DI_IMAGE alone even an image with alpha
            // goes through the plain path below.
            bool alpha = colour != nullptr && (diFlags & DI_NORMAL) == DI_NORMAL && HasAlpha(*colour);
            int iconHeight = icon->Height();
            for (LONG y = std::max<LONG>(box.top, 0); y < std::min<LONG>(box.bottom, surface.height); ++y) {
                // Picks the nearest source row at or before the scaled position: a 16-row icon in
                // a 32-row box takes row 5 * 16 / 32 = 2 for the sixth row. The offset counts from
                // box.top, not from the clipped start, so an icon partly off the surface keeps its
                // scale.
                int sy = static_cast<int>((static_cast<long long>(y) - box.top) * iconHeight / boxHeight);
                for (LONG x = std::max<LONG>(box.left, 0); x < std::min<LONG>(box.right, surface.width); ++x) {
                    int sx = static_cast<int>((static_cast<long long>(x) - box.left) * icon->Width() / boxWidth);
                    // With a brush the icon is composed over the brush's colour, and what the
                    // surface held before is ignored.
                    COLORREF destination = brush ? brush->colour : surface.Colour(x, y);
                    if (alpha) {
                        surface.SetColour(x, y,
                                          Blend(colour->Colour(sx, sy), destination, AlphaAt(*colour, sx, sy)));
                        continue;
                    }
                    // A black mask pixel clears the destination, so the XOR below yields the image
                    // itself. A white one keeps it, so a black image pixel leaves it unchanged and
                    // a white one inverts it.
                    if ((diFlags & DI_MASK) != 0 && Bits(mask.Colour(sx, sy)) == 0) destination = RGB(0, 0, 0);
                    if ((diFlags & DI_IMAGE) != 0) {
                        COLORREF image = colour != nullptr ? colour->Colour(sx, sy)
                                                           : Bits(mask.Colour(sx, sy + iconHeight));
                        destination = (diFlags & DI_MASK) != 0 ? (Bits(destination) ^ Bits(image)) : image;
                    }
                    surface.SetColour(x, y, destination);
                }
            }
            return TRUE;
        });
    });
}

}  // extern "C"
