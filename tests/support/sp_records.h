// Records of the stored special-pages list, laid out byte by byte as the
// settings keep them, and the list in hex as set-value takes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/littleendian.h"

namespace sprecords {

inline std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// An insert of `quantity` sheets after the page, A4, on the paper type of
// the id.
inline std::vector<std::uint8_t> Insert(unsigned page, std::uint8_t paperType, unsigned quantity = 1)
{
    std::vector<std::uint8_t> r = {3, 17, 0};
    win::AppendLe16(r, 1);  // A4
    r.insert(r.end(), {0, paperType, 0, 0});
    win::AppendLe16(r, quantity);
    win::AppendLe16(r, page);
    win::AppendLe16(r, 0);
    win::AppendLe16(r, 0);
    return r;
}

inline std::vector<std::uint8_t> Cover(std::uint8_t kind, std::uint8_t coverOption)
{
    std::vector<std::uint8_t> r = {kind, 14, coverOption};
    win::AppendLe16(r, 1);
    r.insert(r.end(), {0, 0, 1, 0, 0});
    win::AppendLe16(r, 0);
    win::AppendLe16(r, 0);
    return r;
}

inline std::string Summary(const std::vector<std::vector<std::uint8_t>>& records, std::uint32_t count)
{
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>(count >> 8),
                                       0, 0};
    for (const auto& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
    bytes.push_back(0);
    return Hex(bytes);
}

}  // namespace sprecords
