// The stored password form: XOR with the password key, then Base64.
#include "profile/passwordscramble.h"

#include <limits>
#include <vector>

#include "support/base64.h"
#include "support/convert.h"
#include "win/ini.h"

namespace Kvpf {
namespace {

// Gives -1 for any other character, so callers can test both digits of a pair for a negative
// result before combining them.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Text lengths handed to the 32-bit coders; larger texts are not passwords.
constexpr std::size_t kMaxTextLength = std::numeric_limits<std::int32_t>::max() / 2;

}  // namespace

std::optional<PasswordKey> PasswordKey::FromHex(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // The length is checked after trimming, so the loop below can read four pairs without further
    // bounds checks. Blanks between the digits are not removed and fail as digits.
    if (text.size() != 8) return std::nullopt;
    Bytes bytes{};
    for (std::size_t i = 0; i < 4; ++i) {
        const int hi = HexDigit(text[2 * i]);
        const int lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The first digit of a pair is the high one: "7F" gives 7 * 16 + 15 = 127.
        bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return PasswordKey(bytes);
}

std::optional<std::uint8_t> PasswordKey::PackageByteFromHex(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.size() != 2) return std::nullopt;
    const int hi = HexDigit(text[0]);
    const int lo = HexDigit(text[1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    return static_cast<std::uint8_t>(hi * 16 + lo);
}

PasswordKey PasswordKey::FromProfile(const std::u16string& cfgPath)
{
    if (cfgPath.empty()) return PasswordKey();
    const auto read = [&cfgPath](const char16_t* key) {
        WCHAR buffer[64] = {};
        const DWORD n = GetPrivateProfileStringW(kProfileSection, key, u"", buffer,
                                                 static_cast<DWORD>(std::size(buffer)), cfgPath.c_str());
        return WideToUtf8(std::u16string_view(buffer, n));
    };
    // The two entries are judged separately, so a bad one does not spoil the other. Only the four
    // bytes are taken from FromHex, whose result carries the default package byte. They must be
    // copied: bytes() refers into a temporary that is gone after this statement.
    const Bytes bytes = FromHex(read(kProfileKey)).value_or(PasswordKey()).bytes();
    return PasswordKey(bytes, PackageByteFromHex(read(kProfilePackageKey)).value_or(kDefaultPackageByte));
}

std::int32_t ScrambleBytes(const PasswordKey& key, const std::uint8_t* input, std::int32_t length,
                           std::uint8_t* output, std::int32_t* outCount, std::int32_t capacity)
{
    if (!input || !output || !outCount) return kCoderNullPointer;
    // These early returns leave `outCount` as it was; it is cleared only once the arguments have
    // passed.
    if (length < 1 || capacity < 1) return kCoderBadInput;
    *outCount = 0;
    for (std::int32_t start = 0; start < length; start += 4) {
        const std::int32_t group = length - start < 4 ? length - start : 4;
        // Room is checked for the whole group before any of it is written. With length 6 and
        // capacity 5, the first four bytes are written and the group of two gives kCoderNoRoom.
        if (*outCount + group > capacity) return kCoderNoRoom;
        // The position within the group is enough for the key, since `start` is a multiple of 4.
        for (std::int32_t i = 0; i < group; ++i)
            output[start + i] = static_cast<std::uint8_t>(input[start + i] ^ key.At(static_cast<std::size_t>(i)));
        *outCount += group;
    }
    return kCoderOk;
}

std::string EncodeScrambled(std::string_view text, const PasswordKey& key)
{
    if (text.empty() || text.size() > kMaxTextLength) return {};
    const auto n = static_cast<std::int32_t>(text.size());
    std::vector<std::uint8_t> scrambled(text.size());
    std::int32_t count = 0;
    if (ScrambleBytes(key, reinterpret_cast<const std::uint8_t*>(text.data()), n, scrambled.data(), &count, n) !=
        kCoderOk)
        return {};
    // Four characters for each three bytes begun, plus one spare: 8 bytes give 4 * 3 + 1 = 13. The
    // length limit above keeps this sum within 32 bits.
    const std::int32_t capacity = 4 * ((n + 2) / 3) + 1;
    std::string encoded(static_cast<std::size_t>(capacity), '\0');
    std::int32_t length = 0;
    if (Base64Encode(scrambled.data(), count, encoded.data(), &length, capacity) != kCoderOk) return {};
    encoded.resize(static_cast<std::size_t>(length));
    return encoded;
}

std::string DecodeScrambled(std::string_view stored, const PasswordKey& key)
{
    if (stored.empty() || stored.size() > kMaxTextLength) return {};
    const auto n = static_cast<std::int32_t>(stored.size());
    std::vector<std::uint8_t> bytes(stored.size() + 1);
    std::int32_t count = 0;
    if (Base64Decode(stored.data(), n, bytes.data(), &count, n + 1) != kCoderOk) return {};
    std::int32_t scrambled = 0;
    // XOR undoes itself, so the same routine restores the text, here in place. If nothing was
    // decoded, the count of 0 is refused and the result is empty.
    if (ScrambleBytes(key, bytes.data(), count, bytes.data(), &scrambled, count) != kCoderOk) return {};
    std::string text(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(scrambled));
    // Without a zero byte, find gives npos and substr returns the whole text.
    return text.substr(0, text.find('\0'));
}

}  // namespace Kvpf
