// Checks of the UTF-8 texts users give on the command line.
#pragma once

#include <cstddef>
#include <string_view>

namespace host {

// The offset of the first byte of the text that does not begin a whole,
// shortest and valid UTF-8 sequence (one of a surrogate or above U+10FFFF
// included); npos when the whole text is valid.
inline std::size_t InvalidUtf8Offset(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t follow = 0;
        char32_t value = 0;
        char32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            follow = 1, value = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            follow = 2, value = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            follow = 3, value = lead & 0x07, least = 0x10000;
        } else {
            return i;
        }
        if (text.size() - i <= follow) return i;
        for (std::size_t k = 1; k <= follow; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return i;
            value = (value << 6) | (next & 0x3F);
        }
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return i;
        i += follow + 1;
    }
    return std::string_view::npos;
}

}  // namespace host
