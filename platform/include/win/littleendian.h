// Loads and stores of little-endian values in a run of bytes: the stored and
// sent layouts (devmode blocks, records, packets, resource data, pictures)
// keep their numbers low byte first whatever the machine does, so they are
// read and written a byte at a time, never through a cast pointer.
//
// The loads and stores take the value's offset in a span and do not check it:
// the caller checks the length of outside bytes first, as a layout's reader
// checks every length and index before it uses them. The Append forms put a
// value at the end of a byte vector or string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace win {

inline std::uint16_t LoadLe16(std::span<const std::uint8_t> bytes, std::size_t at = 0)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t LoadLe32(std::span<const std::uint8_t> bytes, std::size_t at = 0)
{
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

inline std::uint64_t LoadLe64(std::span<const std::uint8_t> bytes, std::size_t at = 0)
{
    return std::uint64_t{LoadLe32(bytes, at)} | std::uint64_t{LoadLe32(bytes, at + 4)} << 32;
}

// The same over text that carries bytes (a std::string read from a file).
inline std::uint16_t LoadLe16(std::span<const char> bytes, std::size_t at = 0)
{
    return LoadLe16({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, at);
}

inline std::uint32_t LoadLe32(std::span<const char> bytes, std::size_t at = 0)
{
    return LoadLe32({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, at);
}

// The text of the UTF-16 code units stored low byte first in bytes, up to
// the first zero unit or the end (an odd last byte is no unit).
inline std::u16string LoadLe16Text(std::span<const std::uint8_t> bytes)
{
    std::u16string text;
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const auto unit = static_cast<char16_t>(LoadLe16(bytes, at));
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

inline void StoreLe16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void StoreLe32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value)
{
    StoreLe16(bytes, at, static_cast<std::uint16_t>(value));
    StoreLe16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

inline void StoreLe64(std::span<std::uint8_t> bytes, std::size_t at, std::uint64_t value)
{
    StoreLe32(bytes, at, static_cast<std::uint32_t>(value));
    StoreLe32(bytes, at + 4, static_cast<std::uint32_t>(value >> 32));
}

inline void StoreLe16(std::span<char> bytes, std::size_t at, std::uint16_t value)
{
    StoreLe16({reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()}, at, value);
}

inline void StoreLe32(std::span<char> bytes, std::size_t at, std::uint32_t value)
{
    StoreLe32({reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()}, at, value);
}

// Bytes is a std::vector of a one-byte type or a std::string.
template <class Bytes>
void AppendLe16(Bytes& out, std::uint16_t value)
{
    using Byte = typename Bytes::value_type;
    static_assert(sizeof(Byte) == 1);
    out.push_back(static_cast<Byte>(value & 0xFF));
    out.push_back(static_cast<Byte>(value >> 8));
}

template <class Bytes>
void AppendLe32(Bytes& out, std::uint32_t value)
{
    AppendLe16(out, static_cast<std::uint16_t>(value));
    AppendLe16(out, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace win
