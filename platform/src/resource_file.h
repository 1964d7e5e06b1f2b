// Reader of compiled resource files (".res"): the resources a library holds,
// in the binary forms Windows keeps them in. The build compiles every
// resource script with the resource compiler into this format, and the module
// loader reads it beside the library.
//
// Layout (all little-endian, every header and every data block starting on a
// 4-byte boundary of the file):
//   DWORD DataSize, DWORD HeaderSize,
//   TYPE, NAME        each either 0xFFFF and a WORD id, or a UTF-16 text
//                     ending in 0 (never 0xFFFF as its first unit)
//   (padding to 4)
//   DWORD DataVersion, WORD MemoryFlags, WORD LanguageId,
//   DWORD Version, DWORD Characteristics
//   DataSize bytes of data, padding to 4.
// The file starts with an empty entry (both sizes 0 but HeaderSize 0x20, type
// and name 0), which marks the 32-bit format and is no resource.
//
// Loading never throws: a size, offset or text that does not fit in the file
// stops the reading with a message naming the offset. An entry's data is a
// view of the file's bytes, which the reader of the entries keeps alive.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace platform {

// A resource type or name: an integer id, or a text kept in upper case.
struct ResourceId {
    WORD number = 0;
    std::u16string text;  // empty for an integer id

    bool IsNumber() const { return text.empty(); }
    static ResourceId Number(WORD value);
    static ResourceId Text(std::u16string_view value);
    bool operator==(const ResourceId& other) const { return number == other.number && text == other.text; }
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    LANGID language = 0;
    std::span<const BYTE> data;  // inside the bytes the entries were read from
};

// Header fields of the fixed part after TYPE and NAME.
inline constexpr size_t kResourceFixedHeaderSize = 16;  // DataVersion .. Characteristics
// The smallest header: two sizes, two ids by number, the fixed part.
inline constexpr size_t kResourceMinimumHeaderSize = 8 + 4 + 4 + kResourceFixedHeaderSize;
static_assert(kResourceMinimumHeaderSize == 0x20);

// Reads the entries of a ".res" file's bytes. False with `error` set
// ("offset <n>: <what>") when the bytes are not such a file; `entries` then
// holds nothing. The entries' data point into `bytes`.
bool ReadResourceFile(std::span<const std::uint8_t> bytes, std::vector<ResourceEntry>& entries, std::string& error);

}  // namespace platform
