// The ".dxdc" cache file: a compiled image (see dxdimage.h) as the cache
// writes it, with its stamps in the header:
//   magic       "CDXD";
//   sourceHash  the source hash of the description it was compiled from;
//   format      kDxdCacheFormat (a compiled image says 1);
//   checksum    the low 32 bits of the XXH3 64-bit hash of the whole file
//               with the two reserved header words taken as zero; its low
//               word is kept in the reserved word at offset 2 and its high
//               word in the reserved word at offset 26.
// The image layout itself is unchanged, so a cache file still loads as an
// image: the two words are reserved (zero) in a compiled image and the
// loader looks neither at them nor at the format. A file of another format
// (such as one written with the earlier CRC-32 checksum) or whose checksum
// does not match is a miss, like one with another stamp, and the cache
// builds it again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dxd/dxdimage.h"

namespace Kvpf {

// The format number of the cache files this cache writes and reads.
constexpr WORD kDxdCacheFormat = 2;

// The checksum of the image as a cache file of the current format: the low
// 32 bits of XXH3-64 over its bytes with format kDxdCacheFormat and the
// reserved words as zero.
std::uint32_t DxdCacheChecksum(const CDxdImage& image);

// Reads the cache file; null when it is missing or not a complete image, or
// carries another source hash or format, or its checksum does not match. The
// returned image (read in place) has its reserved words and format as a
// compiled one again.
std::unique_ptr<CDxdImage> ReadDxdCacheFile(const std::u16string& path, std::uint32_t sourceHash);

// Stamps the image with "CDXD" and the source hash (in memory, as readers of
// the description's header expect) and writes it, with its checksum, to the
// path, replacing any file there; a replaced file keeps its last-write time.
// True when every byte was written.
bool WriteDxdCacheFile(CDxdImage& image, std::uint32_t sourceHash, const std::u16string& path);

}  // namespace Kvpf
