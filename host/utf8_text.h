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
        // The bytes that follow the lead, the lead's bits of the value and
        // the least value that needs that many bytes.
        struct Form {
            unsigned char mask, lead;
            std::size_t follow;
            char32_t least;
        };
        static constexpr Form kForms[] = {{0xE0, 0xC0, 1, 0x80}, {0xF0, 0xE0, 2, 0x800}, {0xF8, 0xF0, 3, 0x10000}};
        const Form* form = nullptr;
        for (const Form& f : kForms)
            if ((lead & f.mask) == f.lead) form = &f;
        if (form == nullptr) return i;
        const std::size_t follow = form->follow;
        const char32_t least = form->least;
        char32_t value = lead & static_cast<unsigned char>(~form->mask);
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
