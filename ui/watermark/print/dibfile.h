// A .bmp file read into a movable global memory block as a packed DIB (the
// 40-byte info header, the colour table, the bits), lightened by a density
// and optionally turned grey, for StretchDIBits on a printer context.
//
// Outside bytes: every size is checked before it is used (header kinds 12 and
// 40 only, at most 256 colours, width and height bounded, sizes in 64 bits)
// and the pixel loops stay within the bits actually read. A file that fails
// a check gives no block and ERROR_INVALID_DATA as the last error.
#pragma once

#include <cstdint>

#include "win/gdi.h"
#include "win/types.h"

namespace Kvpf {

inline constexpr std::int32_t kDibMaxSide = 32768;
inline constexpr std::uint64_t kDibMaxImageBytes = 256ull << 20;

// Null when the file cannot be read or is not a .bmp we draw; the caller
// frees the block with GlobalFree.
HGLOBAL LoadDibFile(LPCWSTR fileName, bool mono, std::int32_t density);
// The colours of the table: the header's count when set, else 2, 16, 256
// for 1, 4, 8 bits, 0 for others.
std::uint32_t GetDibColorCount(const BITMAPINFOHEADER& header);
// The block's info header, the image size filled in when it was 0.
bool GetDibInfoHeader(HGLOBAL block, BITMAPINFOHEADER& header);
// c + (255 - c) * (100 - density) / 100 on each colour byte.
BYTE LightenByte(BYTE c, std::int32_t density);

}  // namespace Kvpf
