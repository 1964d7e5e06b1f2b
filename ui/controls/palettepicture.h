// 256-colour pictures drawn with their colour table recoloured: a packed
// 8-bit bitmap resource (header, 256-entry colour table at the header's own
// size, rows) whose table entries stand for areas of the picture (the
// adjustment sample's photo, text and graphics; a print's ink), so that an
// area changes colour without a pixel being touched.
//
// Error style: null bitmaps; the kind says why a resource is not drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "win/gdi.h"
#include "win/types.h"

namespace Kvpf {

// One colour-table entry as a bitmap stores it.
struct PaletteEntryBgr {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
};
static_assert(sizeof(PaletteEntryBgr) == 4);

// The layout of a packed 8-bit bitmap resource or why it is not one.
enum class PaletteBitmapKind { NotPalette, Broken, Palette };
PaletteBitmapKind ClassifyPaletteBitmap(const BYTE* resource, std::size_t size);
// The device bitmap of such a resource, compatible with `reference`, with
// its colour table recoloured by `adjust` (none: as stored); null when the
// resource is not one or is shorter than its header says.
HBITMAP BuildRecolouredBitmap(HDC reference, const BYTE* resource, std::size_t size,
                              const std::function<void(PaletteEntryBgr*)>& adjust);
// The same on a memory context compatible with `reference`: the recoloured
// table, made a logical palette, is selected (not as background) and
// realised there while the rows are set, then the context's own palette is
// put back.
HBITMAP BuildRecolouredBitmapOn(HDC memory, HDC reference, const BYTE* resource, std::size_t size,
                                const std::function<void(PaletteEntryBgr*)>& adjust);
// The bitmap resource `id` of the module recoloured by `adjust`, compatible
// with the window's context (the screen's without one); `kind` (when given)
// says what the resource is. Null unless it is a 256-colour picture (a
// missing resource counts as broken).
HBITMAP LoadRecolouredPicture(HMODULE module, int id, HWND window,
                              const std::function<void(PaletteEntryBgr*)>& adjust, PaletteBitmapKind* kind);

}  // namespace Kvpf
