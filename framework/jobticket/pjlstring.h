// Checks of the texts that go into job-control lines, and the growable
// character buffer that the job-control generators and the PostScript
// writers fill.
//
// Double-byte characters are recognised by the lead bytes of the machine's
// ANSI code page: under a double-byte page such as 932 a lead byte takes the
// next byte with it; under a single-byte page every byte is a character of
// its own. The texts checked here are in that code page.
#pragma once

#include <cstdint>
#include <memory>

#include "win/types.h"

namespace Kvpf {

// Flags of ValidatePjlString and IsBlankPjlString.
inline constexpr std::uint32_t kPjlCheckDoubleByteCut = 0x8;      // a cut keeps double-byte characters whole
inline constexpr std::uint32_t kPjlCheckSingleBytesOnly = 0x10;   // blank test: every byte is a character
inline constexpr std::uint32_t kPjlCheckLengthOnly = 0x10000;     // only the length is checked
inline constexpr std::uint32_t kPjlCheckCut = 0x20000;            // cut to the maximum instead of failing
inline constexpr std::uint32_t kPjlCheckRejectBlank = 0x40000;    // a text of blanks only fails
inline constexpr std::uint32_t kPjlBlank = 0x10000;               // IsBlankPjlString: all blanks

// Why ValidatePjlString refused a text.
enum PjlStringStatus : std::uint16_t {
    kPjlStringEmpty = 0,
    kPjlStringBlank = 1,
    kPjlStringTooShort = 2,
    kPjlStringTooLong = 3,
};

// 1 when the zero-terminated text passes, 0 when it does not, with the reason
// in status. With kPjlCheckCut the text is shortened in place to `maximum`
// bytes (and, with kPjlCheckDoubleByteCut, by one more byte when the cut
// would leave half a double-byte character).
int ValidatePjlString(char* text, std::uint32_t flags, std::uint16_t minimum, std::uint16_t maximum,
                      std::uint16_t& status);

// kPjlBlank when the text is not empty and every character is a blank (the
// space 0x20 or the double-byte space 0x81 0x40); else 0. A text ending in a
// lead byte is not blank.
std::uint32_t IsBlankPjlString(const char* text, std::uint32_t flags);

// True when the byte opens a double-byte character in the ANSI code page.
bool IsPjlLeadByte(BYTE byte);

// A growable run of bytes, always followed by a zero byte. Grows in steps of
// 1,024 bytes.
struct CharBuffer {
    std::uint32_t used = 0;
    std::uint32_t capacity = 0;
    std::unique_ptr<char[]> bytes;  // capacity bytes
};

// Creates the buffer (capacity 1,024) when the pointer holds none; an
// existing buffer is kept.
void InitCharBuffer(std::unique_ptr<CharBuffer>& buffer);
// Appends the bytes; the buffer must have been created. A length of 0 does
// nothing.
void AppendCharBuffer(std::unique_ptr<CharBuffer>& buffer, const char* bytes, std::uint32_t length);
// Frees the buffer and empties the pointer.
void FreeCharBuffer(std::unique_ptr<CharBuffer>& buffer);

}  // namespace Kvpf
