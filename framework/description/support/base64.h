// Base64 coder of the stored password form: the standard alphabet with '='
// padding and no line breaks, working on caller-supplied buffers.
#pragma once

#include <cstdint>

namespace Kvpf {

// Result codes of the buffer coders (Base64Encode, Base64Decode, ScrambleBytes).
enum CoderResult : std::int32_t {
    kCoderOk = 0,
    kCoderNullPointer = -1,  // a required pointer is null
    kCoderBadInput = -2,     // a length or capacity below 1, or a byte that is not 7-bit text
    kCoderNoRoom = -3,       // the output capacity is too small
};

// True for the characters 9 to 13 and the blank, which the decoder skips.
bool IsBase64Blank(char c);

// Encodes `length` bytes into `output` (no terminator is written, but the
// capacity must leave room for one: 4 * ceil(length / 3) + 1). `outLength`
// receives the text length.
std::int32_t Base64Encode(const std::uint8_t* input, std::int32_t length, char* output,
                          std::int32_t* outLength, std::int32_t capacity);

// Lenient decoder: blanks are skipped, a missing or early '=' ends the data,
// characters outside the alphabet decode as the value 255 (kept for stored
// texts that rely on it). Decoding stops at a zero character or at the end of
// `length`; nothing beyond `length` is read. A byte of 128 or above anywhere
// before that end is refused with kCoderBadInput before anything is written.
// The capacity must be at least 3 * ((length + 3) / 4).
std::int32_t Base64Decode(const char* input, std::int32_t length, std::uint8_t* output,
                          std::int32_t* outCount, std::int32_t capacity);

}  // namespace Kvpf
