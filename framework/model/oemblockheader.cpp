/*
 * Reads a block's header at the offsets of OemPrivateDevmode and tells the two layouts apart by
 * the signature's copy. HeaderSize depends on that finding, so it means something only after a
 * read that returned true.
 */
#include "oemblockheader.h"

#include <cstddef>

#include "privatedevmode.h"
#include "win/littleendian.h"

namespace Kvpf {
namespace {

// The fields' places are those of the current header.
constexpr std::size_t kSizeAt = offsetof(OemPrivateDevmode, size);
constexpr std::size_t kSignatureAt = offsetof(OemPrivateDevmode, signature);
constexpr std::size_t kVersionAt = offsetof(OemPrivateDevmode, version);
constexpr std::size_t kSizeCopyAt = offsetof(OemPrivateDevmode, sizeCopy);
constexpr std::size_t kSignatureCopyAt = offsetof(OemPrivateDevmode, signatureCopy);
constexpr std::size_t kVersionCopyAt = offsetof(OemPrivateDevmode, versionCopy);
// Ties the byte counts to the structure: moving or adding a field in front of these places stops
// the build.
static_assert(kOemOldHeaderSize == kSizeCopyAt);
static_assert(kOemCopiedHeaderSize == offsetof(OemPrivateDevmode, initialDefaultsPending));

}  // namespace

DWORD OemBlockHeader::HeaderSize() const
{
    return copied ? kOemDevmodeHeaderSize : kOemOldHeaderSize;
}

bool ReadOemBlockHeader(std::span<const BYTE> bytes, OemBlockHeader& header)
{
    if (bytes.size() < kOemOldHeaderSize) return false;
    header.size = win::LoadLe32(bytes, kSizeAt);
    header.signature = win::LoadLe32(bytes, kSignatureAt);
    header.version = win::LoadLe32(bytes, kVersionAt);
    // The length is tested first, so the copy is read only when it lies inside the block; one of
    // 12 to 23 bytes is of the earlier layout.
    header.copied =
        bytes.size() >= kOemCopiedHeaderSize && win::LoadLe32(bytes, kSignatureCopyAt) == header.signature;
    header.sizeCopy = header.copied ? win::LoadLe32(bytes, kSizeCopyAt) : header.size;
    header.effectiveVersion = header.copied ? win::LoadLe32(bytes, kVersionCopyAt) : kOemOldHeaderVersion;
    return true;
}

}  // namespace Kvpf
