// UTF-8 and UTF-16 conversions shared by the code-page functions and the
// platform's own path and name handling.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

enum class Outcome { Ok, Invalid, NoMemory };

void AppendCodePoint(std::u16string& out, char32_t c);
// UTF-8 to UTF-16. Each maximal ill-formed subsequence becomes one U+FFFD
// (or fails the whole conversion when strict).
Outcome DecodeUtf8(const unsigned char* s, std::size_t len, bool strict, std::u16string& out);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD (or fails when strict).
Outcome EncodeUtf8(const char16_t* s, std::size_t len, bool strict, std::string& out);

}  // namespace platform
