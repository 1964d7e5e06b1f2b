// The ".dxdc" cache file: a compiled image (see dxdimage.h) as the cache
// writes it, with its stamps in the header:
//   magic       "CDXD";
//   sourceHash  the source hash of the description it was compiled from;
//   checksum    CRC-32 of the whole image with the two reserved header
//               words taken as zero, its low word kept in the reserved word
//               at offset 2 and its high word in the reserved word at
//               offset 26.
// The image layout itself is unchanged: the two words are reserved (zero) in
// a compiled image, the loader does not look at them, and a cache file is
// only ever written by this cache. A file whose checksum does not match was
// damaged after it was written and is a miss, like one with another stamp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dxd/dxdimage.h"

namespace Kvpf {

// CRC-32 of the image with the header's reserved words as zero.
std::uint32_t DxdCacheChecksum(const CDxdImage& image);

// Reads the cache file; null when it is missing or not a complete image, or
// carries another source hash, or its checksum does not match. The returned
// image has its reserved words cleared again, as a compiled one.
std::unique_ptr<CDxdImage> ReadDxdCacheFile(const std::u16string& path, std::uint32_t sourceHash);

// Stamps the image with "CDXD" and the source hash (in memory, as readers of
// the description's header expect) and writes it, with its checksum, to the
// path, replacing any file there; a replaced file keeps its last-write time.
// True when every byte was written.
bool WriteDxdCacheFile(CDxdImage& image, std::uint32_t sourceHash, const std::u16string& path);

}  // namespace Kvpf
