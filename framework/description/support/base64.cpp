// Base64 coder of the stored password form.
#include "support/base64.h"

#include <array>

namespace Kvpf {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kNotInAlphabet = 255;

// 6-bit value of every 7-bit character; 255 for those outside the alphabet.
constexpr std::array<std::uint8_t, 128> MakeDecodeTable()
{
    std::array<std::uint8_t, 128> table{};
    // Everything starts as outside the alphabet, '=' included; the loop below then fills in the 64
    // real values.
    for (auto& v : table) v = kNotInAlphabet;
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}
constexpr std::array<std::uint8_t, 128> kDecodeTable = MakeDecodeTable();

// Reads the input as a zero-terminated text that also ends at `length`.
class Base64Reader {
public:
    Base64Reader(const char* text, std::int64_t length) : text_(text), length_(length) {}

    // Positions at or past the length read as the terminator, so the decoder can look ahead
    // without bounds checks and blank skipping ends there.
    char At(std::int64_t pos) const { return pos < length_ ? text_[pos] : '\0'; }
    std::int64_t SkipBlanks(std::int64_t pos) const
    {
        while (IsBase64Blank(At(pos))) ++pos;
        return pos;
    }
    // Callers have refused bytes of 128 and above, so the index stays in the table.
    static std::uint32_t Value(char c) { return kDecodeTable[static_cast<unsigned char>(c) & 0x7F]; }
    bool HasNon7BitByte() const
    {
        for (std::int64_t i = 0; i < length_ && text_[i] != '\0'; ++i)
            if (static_cast<unsigned char>(text_[i]) >= 0x80) return true;
        return false;
    }

private:
    const char* text_;
    std::int64_t length_;
};

}  // namespace

bool IsBase64Blank(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

std::int32_t Base64Encode(const std::uint8_t* input, std::int32_t length, char* output,
                          std::int32_t* outLength, std::int32_t capacity)
{
    if (!input || !output || !outLength) return kCoderNullPointer;
    if (length < 1 || capacity < 1) return kCoderBadInput;
    // Four characters for every three bytes begun, computed in 64 bits so that a large length
    // cannot overflow: 4 bytes give 4 * (6 / 3) = 8.
    const std::int64_t encoded = 4 * ((static_cast<std::int64_t>(length) + 2) / 3);
    if (capacity < encoded + 1) return kCoderNoRoom;

    std::int32_t out = 0;
    for (std::int32_t i = 0; i < length; i += 3) {
        const std::int32_t left = length - i;
        const std::uint32_t b0 = input[i];
        // Missing bytes of the last group count as zero, and '=' stands in for the characters that
        // would carry nothing else: the single byte 0x4D becomes "TQ==".
        const std::uint32_t b1 = left > 1 ? input[i + 1] : 0;
        const std::uint32_t b2 = left > 2 ? input[i + 2] : 0;
        output[out++] = kAlphabet[b0 >> 2];
        output[out++] = kAlphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
        output[out++] = left > 1 ? kAlphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=';
        output[out++] = left > 2 ? kAlphabet[b2 & 0x3F] : '=';
    }
    *outLength = out;
    return kCoderOk;
}

std::int32_t Base64Decode(const char* input, std::int32_t length, std::uint8_t* output,
                          std::int32_t* outCount, std::int32_t capacity)
{
    if (!input || !output || !outCount) return kCoderNullPointer;
    if (length < 1 || capacity < 1) return kCoderBadInput;
    const std::int64_t groups = (static_cast<std::int64_t>(length) + 3) / 4;
    // Room is asked for by input length, with blanks and padding counted too: a length of 5 is two
    // groups and needs 6 bytes.
    if (capacity < 3 * groups) return kCoderNoRoom;
    const Base64Reader in(input, length);
    // Value() masks with 0x7F, which would turn 0xC1 into 'A', so the whole input is checked
    // before the first lookup.
    if (in.HasNon7BitByte()) return kCoderBadInput;

    const std::int64_t limit = 4 * groups;
    std::int32_t count = 0;
    // Cutting to eight bits drops the high bits of a shifted value that already went out with the
    // byte before.
    auto put = [&](std::uint32_t value) { output[count++] = static_cast<std::uint8_t>(value & 0xFF); };

    std::int64_t pos = in.SkipBlanks(0);
    while (in.At(pos) != '\0' && pos < limit) {
        const char c1 = in.At(pos++);
        pos = in.SkipBlanks(pos);
        const char c2 = in.At(pos);
        if (c2 == '\0') break;
        pos = in.SkipBlanks(pos + 1);
        const char c3 = in.At(pos);
        if (c3 == '\0') break;
        // The first byte needs only c1 and c2, but is written once a third character exists: "TQ"
        // yields nothing, "TQ=" yields one byte.
        put((Base64Reader::Value(c1) << 2) | (Base64Reader::Value(c2) >> 4));
        pos = in.SkipBlanks(pos + 1);
        const char c4 = in.At(pos);
        if (c4 == '\0' || c3 == '=') break;
        put((Base64Reader::Value(c2) << 4) | (Base64Reader::Value(c3) >> 2));
        if (c4 == '=') break;
        put((Base64Reader::Value(c3) << 6) | Base64Reader::Value(c4));
        pos = in.SkipBlanks(pos + 1);
    }
    *outCount = count;
    return kCoderOk;
}

}  // namespace Kvpf
