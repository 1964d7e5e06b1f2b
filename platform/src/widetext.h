// Wide-text helpers of the platform: the one case table of the platform
// (lower-case folding of names as the Windows file system and the INI,
// registry and environment functions do it, and its upper-case counterpart,
// over the Latin, Greek, Cyrillic and full-width Latin letters), the common
// buffer size protocol, and narrow text of the ANSI code page made wide for
// the "A" entry points.
#pragma once

#include <string>
#include <string_view>

#include "win/nls.h"
#include "win/types.h"

namespace platform {

inline char16_t FoldCase(char16_t c)
{
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F) || (c >= 0xFF21 && c <= 0xFF3A))
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
    // Latin Extended-A: upper and lower case letters alternate.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c % 2 == 0) ? static_cast<char16_t>(c + 1) : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c % 2 == 1) ? static_cast<char16_t>(c + 1) : c;
    if (c == 0x178) return 0xFF;
    return c;
}

// The simple upper-case mapping of the same letters (CharUpperW, and the
// ordinal comparisons that ignore case, compare these).
inline char16_t UpperCase(char16_t c)
{
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    if (c == 0x131) return u'I';  // dotless i
    if (c == 0xFF) return 0x178;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return static_cast<char16_t>(c & ~1u);  // upper case even, lower case odd
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1u) ? c : static_cast<char16_t>(c - 1);  // upper case odd, lower case even
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? char16_t{0x3A3} : static_cast<char16_t>(c - 32);
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 32);
    return c;
}

inline bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

// Length of a zero-terminated wide string.
inline size_t WideLength(const char16_t* s)
{
    size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

// The common size protocol of calls that return a text: when the buffer of
// `size` characters holds the text and its terminator, copies both and
// returns the length; otherwise copies nothing and returns length + 1.
inline DWORD CopyWithSizeProtocol(std::u16string_view text, WCHAR* buffer, DWORD size)
{
    if (buffer == nullptr || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

// Zero-terminated text in the machine's ANSI code page as wide text; null or
// unconvertible text gives an empty string.
inline std::u16string AnsiToWide(const char* text)
{
    if (!text) return {};
    int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (size <= 0) return {};
    std::u16string out(static_cast<size_t>(size), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), size);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

}  // namespace platform
