// Logical palettes: creating them, selecting one into a context, realising
// it on the context's surface and reading its entries back. A context holds
// its palette like its other selections (retained per state, SaveDC keeps
// it); the stock DEFAULT_PALETTE is every context's first one.
#include <algorithm>
#include <cstring>

#include "api_call.h"
#include "gdi_objects.h"

namespace platform::gdi {

std::shared_ptr<Palette> NewDefaultPalette()
{
    // The static colours every palette-based display keeps reserved: eight
    // dark, four of the system's own shades, eight bright.
    static constexpr PALETTEENTRY kStatic[20] = {
        {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
        {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
        {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
        {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
    };
    return std::make_shared<Palette>(std::vector<PALETTEENTRY>(std::begin(kStatic), std::end(kStatic)));
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

void JournalPaletteCall(DeviceContext& dc, const char* call, UINT flags, const std::vector<PALETTEENTRY>* entries,
                        int result)
{
    machine::DcCall entry;
    entry.call = call;
    entry.flags = flags;
    if (entries != nullptr) {
        entry.input.resize(entries->size() * sizeof(PALETTEENTRY));
        if (!entries->empty()) std::memcpy(entry.input.data(), entries->data(), entry.input.size());
    }
    entry.inPath = dc.pathState == DeviceContext::PathState::Open;
    entry.result = result;
    dc.journal.push_back(std::move(entry));
}

// The surface a realised palette maps to: the indexed DIB section selected
// in a memory context; null for true-colour and monochrome surfaces.
Bitmap* PaletteSurface(DeviceContext& dc)
{
    if (!dc.memory || !dc.state.bitmap) return nullptr;
    Bitmap& bitmap = *dc.state.bitmap;
    return bitmap.dibSection && bitmap.bpp <= 8 ? &bitmap : nullptr;
}

}  // namespace

extern "C" {

HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal)
{
    return platform::LastErrorCall("CreatePalette", static_cast<HPALETTE>(nullptr), [&]() -> HPALETTE {
        if (plpal == nullptr || plpal->palNumEntries == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::vector<PALETTEENTRY> entries(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
        std::lock_guard lock(Lock());
        return static_cast<HPALETTE>(Add(std::make_shared<Palette>(std::move(entries))));
    });
}

HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd)
{
    return platform::LastErrorCall("SelectPalette", static_cast<HPALETTE>(nullptr), [&]() -> HPALETTE {
        std::lock_guard lock(Lock());
        auto dc = FindDc(hdc);
        if (!dc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        auto palette = FindAs<Palette>(hPal, Kind::Palette);
        if (!palette) {
            SetLastError(ERROR_INVALID_HANDLE);
            JournalPaletteCall(*dc, "SelectPalette", bForceBkgd ? 1u : 0u, nullptr, 0);
            return nullptr;
        }
        DcState& s = dc->state;
        HPALETTE previous = s.paletteHandle;
        // The new one is held before the old one is let go (they may be the same).
        Retain(hPal);
        Release(previous);
        s.palette = palette;
        s.paletteHandle = hPal;
        JournalPaletteCall(*dc, "SelectPalette", bForceBkgd ? 1u : 0u, &palette->entries, 1);
        return previous;
    });
}

UINT WINAPI RealizePalette(HDC hdc)
{
    return platform::LastErrorCall("RealizePalette", static_cast<UINT>(GDI_ERROR), [&]() -> UINT {
        std::lock_guard lock(Lock());
        auto dc = FindDc(hdc);
        if (!dc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return GDI_ERROR;
        }
        UINT mapped = 0;
        if (Bitmap* surface = PaletteSurface(*dc); surface != nullptr && dc->state.palette) {
            const auto& entries = dc->state.palette->entries;
            const std::size_t count = std::min<std::size_t>(entries.size(), std::size_t{1} << surface->bpp);
            if (surface->palette.size() < count) surface->palette.resize(count, RGBQUAD{0, 0, 0, 0});
            for (std::size_t i = 0; i < count; ++i)
                surface->palette[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
            mapped = static_cast<UINT>(count);
        }
        JournalPaletteCall(*dc, "RealizePalette", 0, nullptr, static_cast<int>(mapped));
        return mapped;
    });
}

UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStartIndex, UINT nEntries, LPPALETTEENTRY pPalEntries)
{
    return platform::LastErrorCall("GetPaletteEntries", 0u, [&]() -> UINT {
        std::lock_guard lock(Lock());
        auto palette = FindAs<Palette>(hpal, Kind::Palette);
        if (!palette) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        const auto& entries = palette->entries;
        if (pPalEntries == nullptr) return static_cast<UINT>(entries.size());
        if (iStartIndex >= entries.size()) return 0;
        const std::size_t count = std::min<std::size_t>(nEntries, entries.size() - iStartIndex);
        std::copy_n(entries.begin() + static_cast<std::ptrdiff_t>(iStartIndex), count, pPalEntries);
        return static_cast<UINT>(count);
    });
}

}  // extern "C"
