#include "oemblockheader.h"

#include "privatedevmode.h"
#include "win/littleendian.h"

namespace Kvpf {

DWORD OemBlockHeader::HeaderSize() const
{
    return copied ? kOemDevmodeHeaderSize : kOemOldHeaderSize;
}

bool ReadOemBlockHeader(std::span<const BYTE> bytes, OemBlockHeader& header)
{
    if (bytes.size() < kOemOldHeaderSize) return false;
    header.size = win::LoadLe32(bytes, 0);
    header.signature = win::LoadLe32(bytes, 4);
    header.version = win::LoadLe32(bytes, 8);
    header.copied = bytes.size() >= kOemCopiedHeaderSize && win::LoadLe32(bytes, 16) == header.signature;
    header.sizeCopy = header.copied ? win::LoadLe32(bytes, 12) : header.size;
    header.effectiveVersion = header.copied ? win::LoadLe32(bytes, 20) : kOemOldHeaderVersion;
    return true;
}

}  // namespace Kvpf
