// Reading device-independent bitmaps from outside bytes: bitmap files
// ("BM" file header, then the DIB), the DIBs of bitmap resources, and the
// images of icon files and icon groups. Every length and offset is checked
// against the bytes before it is used; the pixels are copied into a raster
// bitmap, so nothing keeps pointing into the bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "gdi_objects.h"

namespace platform::gdi {

inline constexpr std::size_t kBitmapFileHeaderSize = 14;

// The DIB at the start of `dib` (info header, colour table, then pixels
// right after it, or at `bitsOffset` from the start of `dib` when that is
// not 0). Null when the header is not one the raster reads or the bytes are
// too short. `rows` overrides the header's height (icons store twice their
// height: image rows then mask rows); 0 keeps it.
std::shared_ptr<Bitmap> ReadDib(std::span<const std::uint8_t> dib, std::size_t bitsOffset = 0, int rows = 0);

// A bitmap file: the file header's type and pixel offset are checked, then
// the DIB after it is read as ReadDib does.
std::shared_ptr<Bitmap> ReadBitmapFile(std::span<const std::uint8_t> file);

// An icon image (the DIB of an RT_ICON resource or of an icon file's entry):
// its colour part and its AND mask (1 bit, 1 = transparent). False when the
// bytes do not hold both.
struct IconImage {
    std::shared_ptr<Bitmap> colour;
    std::shared_ptr<Bitmap> mask;
};
bool ReadIconImage(std::span<const std::uint8_t> dib, IconImage& image);

// The bytes of a DIB as a raster bitmap of the platform's device form:
// 32 bits per pixel (1 bit when `monochrome`).
std::shared_ptr<Bitmap> DeviceBitmapOf(const Bitmap& dib, bool monochrome);

}  // namespace platform::gdi
