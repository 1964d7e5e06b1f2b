/*
 * Converts text between UTF-8 bytes and UTF-16 units in one forward pass each way, appending to
 * the caller's string rather than replacing it. The decoder gathers one code point at a time and
 * passes it to AppendCodePoint, which splits it into a surrogate pair when needed; the encoder
 * joins pairs itself. In strict mode the first malformed spot ends the conversion, and what was
 * appended before it stays in the output.
 */
#include "utf8.h"

namespace platform {

// Expects a code point up to U+10FFFF that is not a surrogate, since neither is checked here.
// U+1F600 leaves 0xF600 after the subtraction and gives 0xD83D, 0xDE00.
void AppendCodePoint(std::u16string& out, char32_t c)
{
    if (c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

// UTF-8 to UTF-16. Each maximal ill-formed subsequence becomes one U+FFFD
// (or fails the whole conversion when strict).
Outcome DecodeUtf8(const unsigned char* s, size_t len, bool strict, std::u16string& out)
{
    size_t i = 0;
    while (i < len) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        size_t need;
        // Bounds for the next byte. The lead narrows them for the second byte alone, which rules
        // out overlong forms: E0 80 80 fails at the first 80 because lo is A0.
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t c;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            c = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;  // no encoded surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            c = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            if (strict) return Outcome::Invalid;
            out += u'\uFFFD';
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= need; ++k) {
            if (i + k >= len) break;
            unsigned char t = s[i + k];
            if (t < lo || t > hi) break;
            c = (c << 6) | (t & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        if (k <= need) {
            if (strict) return Outcome::Invalid;
            out += u'\uFFFD';
            // Skips the lead and the accepted continuation bytes, so the byte that broke the
            // sequence is read again: E2 82 41 gives U+FFFD, then "A".
            i += k;
            continue;
        }
        AppendCodePoint(out, c);
        i += need + 1;
    }
    return Outcome::Ok;
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD (or fails when strict).
Outcome EncodeUtf8(const char16_t* s, size_t len, bool strict, std::string& out)
{
    for (size_t i = 0; i < len; ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < len && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (strict) return Outcome::Invalid;
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return Outcome::Ok;
}

}  // namespace platform
