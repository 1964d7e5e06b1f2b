#include "dxd/dxdcachefile.h"

#include <array>
#include <cstring>

#include "support/kvfile.h"
#include "win/files.h"

namespace Kvpf {

namespace {

// The reflected CRC-32 of IEEE 802.3 (polynomial 0xEDB88320), eight bytes
// a step: table k gives the CRC of a byte followed by k zero bytes. A cache
// file of a large description is most of a megabyte, read at every process
// start.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

const CrcTables& Tables()
{
    static const CrcTables tables = [] {
        CrcTables t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (std::size_t k = 1; k < 8; ++k)
            for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    return tables;
}

std::uint32_t CrcUpdate(std::uint32_t crc, const BYTE* bytes, std::size_t count)
{
    const CrcTables& t = Tables();
    while (count >= 8) {
        const std::uint32_t low = crc ^ (static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                         (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                         (static_cast<std::uint32_t>(bytes[3]) << 24));
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][bytes[4]] ^ t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
        bytes += 8;
        count -= 8;
    }
    for (std::size_t i = 0; i < count; ++i) crc = t[0][(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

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

}  // namespace

std::uint32_t DxdCacheChecksum(const CDxdImage& image)
{
    if (image.IsEmpty()) return 0;
    DxdImageHeader header = image.Header();
    header.reserved0 = 0;
    header.reserved1 = 0;
    std::uint32_t crc = 0xFFFFFFFFu;
    crc = CrcUpdate(crc, reinterpret_cast<const BYTE*>(&header), sizeof header);
    crc = CrcUpdate(crc, image.Data() + sizeof header, image.Size() - sizeof header);
    return crc ^ 0xFFFFFFFFu;
}

std::unique_ptr<CDxdImage> ReadDxdCacheFile(const std::u16string& path, std::uint32_t sourceHash)
{
    auto image = std::make_unique<CDxdImage>(path);
    if (image->IsEmpty() || image->Header().sourceHash != sourceHash) return nullptr;
    if (StoredChecksum(image->Header()) != DxdCacheChecksum(*image)) return nullptr;
    image->Header().reserved0 = 0;
    image->Header().reserved1 = 0;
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
