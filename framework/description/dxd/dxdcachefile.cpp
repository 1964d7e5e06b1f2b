#include "dxd/dxdcachefile.h"

#include <cstring>

// The streaming state lives on the stack. On x86-64 the library's
// dispatching entry points run the hash loop on the widest vector unit the
// processor has (several times the baseline loop over a whole cache file).
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#endif

#include "support/kvfile.h"
#include "win/files.h"

namespace Kvpf {

namespace {

std::uint32_t StoredChecksum(const DxdImageHeader& header)
{
    return static_cast<std::uint32_t>(header.reserved0) | (static_cast<std::uint32_t>(header.reserved1) << 16);
}

// The cache file being written: the writer also needs the handle to give a
// replaced file its previous last-write time back.
class CacheFileWriter : public CKvFile {
public:
    bool SetLastWriteTime(const FILETIME& time) { return IsOpen() && SetFileTime(handle_.get(), nullptr, nullptr, &time); }
};

#if defined(__x86_64__)
XXH64_hash_t Hash(const void* data, std::size_t size) { return XXH3_64bits_dispatch(data, size); }
XXH_errorcode HashMore(XXH3_state_t* state, const void* data, std::size_t size)
{
    return XXH3_64bits_update_dispatch(state, data, size);
}
#else
XXH64_hash_t Hash(const void* data, std::size_t size) { return XXH3_64bits(data, size); }
XXH_errorcode HashMore(XXH3_state_t* state, const void* data, std::size_t size)
{
    return XXH3_64bits_update(state, data, size);
}
#endif

// The checksum of a cache file: its header with the checksum words cleared,
// then the tables as they follow it.
std::uint32_t ChecksumOf(DxdImageHeader header, const CDxdImage& image)
{
    header.reserved0 = 0;
    header.reserved1 = 0;
    XXH3_state_t state;
    XXH3_INITSTATE(&state);
    XXH3_64bits_reset(&state);
    HashMore(&state, &header, sizeof header);
    HashMore(&state, image.Data() + sizeof header, image.Size() - sizeof header);
    return static_cast<std::uint32_t>(XXH3_64bits_digest(&state));
}

}  // namespace

std::uint32_t DxdCacheChecksum(const CDxdImage& image)
{
    if (image.IsEmpty()) return 0;
    DxdImageHeader header = image.Header();
    header.format = kDxdCacheFormat;
    return ChecksumOf(header, image);
}

std::unique_ptr<CDxdImage> ReadDxdCacheFile(const std::u16string& path, std::uint32_t sourceHash)
{
    auto image = std::make_unique<CDxdImage>(path);
    if (image->IsEmpty()) return nullptr;
    DxdImageHeader& header = image->Header();
    if (header.sourceHash != sourceHash || header.format != kDxdCacheFormat) return nullptr;
    // The image's buffer is this process's copy of the file: with the
    // checksum words cleared in place, one pass hashes the bytes as they were
    // checksummed. An image refused here is dropped with its buffer.
    const std::uint32_t stored = StoredChecksum(header);
    header.reserved0 = 0;
    header.reserved1 = 0;
    if (static_cast<std::uint32_t>(Hash(image->Data(), image->Size())) != stored) return nullptr;
    // The image in memory is the compiled one: format 1, no checksum.
    header.format = 1;
    return image;
}

bool WriteDxdCacheFile(CDxdImage& image, std::uint32_t sourceHash, const std::u16string& path)
{
    if (image.IsEmpty()) return false;
    DxdImageHeader& stamped = image.Header();
    stamped.sourceHash = sourceHash;
    std::memcpy(stamped.magic, "CDXD", 4);
    DxdImageHeader header = stamped;
    const std::uint32_t checksum = DxdCacheChecksum(image);
    header.format = kDxdCacheFormat;
    header.reserved0 = static_cast<WORD>(checksum);
    header.reserved1 = static_cast<WORD>(checksum >> 16);

    WIN32_FIND_DATAW before{};
    const bool existed = FileExists(path, &before);
    CacheFileWriter file;
    if (!file.Open(path, CKvFile::kWrite)) return false;
    DWORD written = file.Write(&header, header.headerSize);
    written += file.Write(image.Nodes(), image.NodeCount() * static_cast<DWORD>(sizeof(DxdImageNode)));
    written += file.Write(image.StringTable(), image.StringCount() * static_cast<DWORD>(sizeof(DWORD)));
    written += file.Write(image.Pool(), image.PoolSize());
    // Readers of the folder see the cache file with the time of the file it
    // replaced.
    if (existed) file.SetLastWriteTime(before.ftLastWriteTime);
    file.Close();
    return written == header.totalSize;
}

}  // namespace Kvpf
