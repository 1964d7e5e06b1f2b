// .bmp files built in memory for the picture tests: a header of the asked
// size, an optional colour table and rows padded to four bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "support/le_text.h"

namespace watermarktest {

using testsupport::Le16;
using testsupport::Le32;

struct BmpShape {
    int width = 1;
    int height = 1;  // negative: top-down
    int bits = 24;
    std::uint32_t headerSize = 40;
    std::uint32_t pixelsPerMetre = 3780;
    std::uint32_t coloursUsed = 0;
};

// `pixel` gives, for (x, y) counted from the top, the palette index or the
// 0x00RRGGBB colour.
inline std::string BuildBmp(const BmpShape& s, const std::function<std::uint32_t(int, int)>& pixel,
                            const std::string& palette = {})
{
    const int rows = s.height < 0 ? -s.height : s.height;
    const int stride = ((s.width * s.bits + 31) / 32) * 4;
    std::string header = Le32(s.headerSize) + Le32(static_cast<std::uint32_t>(s.width)) +
                         Le32(static_cast<std::uint32_t>(s.height)) + Le16(1) + Le16(static_cast<std::uint32_t>(s.bits)) +
                         Le32(0) + Le32(0) + Le32(s.pixelsPerMetre) + Le32(s.pixelsPerMetre) + Le32(s.coloursUsed) +
                         Le32(0);
    header.resize(s.headerSize, '\0');
    std::string data;
    for (int r = 0; r < rows; ++r) {
        const int y = s.height < 0 ? r : rows - 1 - r;  // file order
        std::string row(static_cast<std::size_t>(stride), '\0');
        for (int x = 0; x < s.width; ++x) {
            std::uint32_t v = pixel(x, y);
            if (s.bits == 24) {
                row[static_cast<std::size_t>(x) * 3] = static_cast<char>(v & 0xFF);
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>((v >> 8) & 0xFF);
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>((v >> 16) & 0xFF);
            } else if (s.bits == 32) {
                for (int k = 0; k < 4; ++k)
                    row[static_cast<std::size_t>(x) * 4 + static_cast<std::size_t>(k)] =
                        static_cast<char>((v >> (8 * k)) & 0xFF);
            } else {
                const int bit = x * s.bits;
                auto& byte = row[static_cast<std::size_t>(bit / 8)];
                byte = static_cast<char>(static_cast<unsigned char>(byte) | (v << (8 - s.bits - bit % 8)));
            }
        }
        data += row;
    }
    const std::uint32_t offset = static_cast<std::uint32_t>(14 + header.size() + palette.size());
    return "BM" + Le32(static_cast<std::uint32_t>(offset + data.size())) + Le32(0) + Le32(offset) + header + palette +
           data;
}

// A palette of 4-byte entries (blue, green, red, 0) from 0x00RRGGBB colours.
inline std::string Palette(std::initializer_list<std::uint32_t> colours)
{
    std::string out;
    for (std::uint32_t c : colours) out += Le32(c & 0xFFFFFF);
    return out;
}

}  // namespace watermarktest
