// The request packet of the device data model: what an application sends
// with escape 0x1200 and what the session writes back into the same buffer.
// Little-endian, at least 16 bytes:
//
//   0  i32 result (written by the session)
//   4  u16 request class: 0 session, 1 size query, 2 get, 3 set
//   6  u16 function
//   8  u32 flags (bits 0 to 2 select variants)
//  12  u32 size of the data area (a size query writes the need here)
//  16  data
//
// The item list (data of function 1): u16 count n, u16 unused, u32 values
// size V, n 12-byte entries {u16 public ID, u16 type (1 integer, 2 string,
// 3 font), u32 value size, u32 value offset from the values area}, then the
// V bytes of values; exactly 8 + 12n + V bytes.
//
// Every read and write is bounded by the bytes the escape carried; the data
// area the header states must lie inside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "win/littleendian.h"
#include "win/types.h"

namespace Kvpf {

inline constexpr DWORD kDdmEscape = 0x1200;
inline constexpr std::size_t kDdmHeaderSize = 16;
inline constexpr std::size_t kDdmItemListHeaderSize = 8;
inline constexpr std::size_t kDdmItemEntrySize = 12;
inline constexpr std::size_t kDdmLogfontSize = 60;
inline constexpr std::size_t kDdmMarginsSize = 8;

// Request classes.
inline constexpr WORD kDdmClassSession = 0;
inline constexpr WORD kDdmClassSize = 1;
inline constexpr WORD kDdmClassGet = 2;
inline constexpr WORD kDdmClassSet = 3;

// Functions.
inline constexpr WORD kDdmOpen = 1000;
inline constexpr WORD kDdmCreate = 1001;
inline constexpr WORD kDdmCommit = 1002;
inline constexpr WORD kDdmItems = 1;
inline constexpr WORD kDdmDevmode = 2;
inline constexpr WORD kDdmFontTable = 3;
inline constexpr WORD kDdmBlob = 4;
inline constexpr WORD kDdmWatermarkNames = 5;
inline constexpr WORD kDdmWatermark = 6;
inline constexpr WORD kDdmMarginsList = 9;
inline constexpr WORD kDdmMargins = 10;
inline constexpr WORD kDdmMarginsValues = 11;

// Value types of an item entry.
inline constexpr WORD kDdmTypeInteger = 1;
inline constexpr WORD kDdmTypeString = 2;
inline constexpr WORD kDdmTypeFont = 3;

// Result codes.
inline constexpr std::int32_t kDdmOk = 1;
inline constexpr std::int32_t kDdmTooSmall = -5;
inline constexpr std::int32_t kDdmWrongDevmodeSize = -8;
// The same code answers a set of items in which one item could not be set
// (every other item was).
inline constexpr std::int32_t kDdmItemNotSet = -8;
inline constexpr std::int32_t kDdmFailed = -10;
inline constexpr std::int32_t kDdmNoPaperSize = -21;
inline constexpr std::int32_t kDdmNoWatermark = -22;

struct DdmRequestHeader {
    std::int32_t result = 0;
    WORD requestClass = 0;
    WORD function = 0;
    DWORD flags = 0;
    DWORD size = 0;
};

// A packet over the bytes an escape carried.
class DdmRequestPacket {
public:
    DdmRequestPacket(BYTE* bytes, std::size_t length) : bytes_(bytes), length_(bytes ? length : 0) {}

    // The header; false when the bytes cannot hold one.
    bool ReadHeader(DdmRequestHeader& header) const
    {
        if (length_ < kDdmHeaderSize) return false;
        header.result = static_cast<std::int32_t>(Read32(0));
        header.requestClass = Read16(4);
        header.function = Read16(6);
        header.flags = Read32(8);
        header.size = Read32(12);
        return true;
    }
    void WriteResult(std::int32_t result) { Write32(0, static_cast<DWORD>(result)); }
    void WriteSize(DWORD size) { Write32(12, size); }
    // The bytes of the data area that the escape really carried: the stated
    // size cut to what follows the header.
    std::size_t DataRoom() const
    {
        if (length_ < kDdmHeaderSize) return 0;
        const std::size_t stated = Read32(12);
        const std::size_t carried = length_ - kDdmHeaderSize;
        return stated < carried ? stated : carried;
    }
    // True when the stated data size lies inside the carried bytes.
    bool DataFits() const { return length_ >= kDdmHeaderSize && Read32(12) <= length_ - kDdmHeaderSize; }
    BYTE* Data() const { return bytes_ ? bytes_ + kDdmHeaderSize : nullptr; }

private:
    std::span<BYTE> Bytes() const { return {bytes_, length_}; }
    WORD Read16(std::size_t at) const { return win::LoadLe16(Bytes(), at); }
    DWORD Read32(std::size_t at) const { return win::LoadLe32(Bytes(), at); }
    void Write32(std::size_t at, DWORD value)
    {
        if (length_ < at + 4) return;
        win::StoreLe32(Bytes(), at, value);
    }

    BYTE* bytes_;
    std::size_t length_;
};

}  // namespace Kvpf
