// The stored form of passwords and passcodes: the text's bytes XORed with a
// four-byte password key, then Base64-encoded.
//
// The key is a setting of the driver, not a constant of the code: the
// driver's ".cfg" profile may give it in section "Security", key
// "PasswordKey", as eight hexadecimal digits (byte 0 first, e.g. "3A9C5ED1").
// Without that entry the default key applies. Both plug-ins and every device
// that reads the job-control header or the job-information record must use
// the same key, so a profile that changes it must be installed with both.
//
// Settings packages and scrambled binary values have every byte complemented
// and XORed with a one-byte key. That key is a setting beside the password
// key: section "Security", key "PackageKey", two hexadecimal digits; its
// default 3D keeps the stored form every earlier driver wrote.
//
// The keys belong to a printer model, not to the process: two models loaded
// in one process may carry different keys. The description cache reads it
// with the model's description and the printer context hands it on, so every
// routine below takes the key of the printer at hand.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Kvpf {

class PasswordKey {
public:
    using Bytes = std::array<std::uint8_t, 4>;

    // The default of the "PasswordKey" setting.
    static constexpr Bytes kDefaultBytes = {0x3A, 0x9C, 0x5E, 0xD1};
    static constexpr const char16_t* kProfileSection = u"Security";
    static constexpr const char16_t* kProfileKey = u"PasswordKey";

    // The default of the "PackageKey" setting.
    static constexpr std::uint8_t kDefaultPackageByte = 0x3D;
    static constexpr const char16_t* kProfilePackageKey = u"PackageKey";

    PasswordKey() : bytes_(kDefaultBytes) {}
    explicit PasswordKey(const Bytes& bytes, std::uint8_t packageByte = kDefaultPackageByte)
        : bytes_(bytes), packageByte_(packageByte)
    {
    }

    // Exactly eight hexadecimal digits (either case, blanks around allowed);
    // anything else gives none.
    static std::optional<PasswordKey> FromHex(std::string_view text);
    // Exactly two hexadecimal digits (blanks around allowed); else none.
    static std::optional<std::uint8_t> PackageByteFromHex(std::string_view text);
    // The keys that a ".cfg" profile sets; each one its default when the path
    // is empty, the file or entry is missing, or the entry is not valid.
    static PasswordKey FromProfile(const std::u16string& cfgPath);

    std::uint8_t At(std::size_t position) const { return bytes_[position % 4]; }
    const Bytes& bytes() const { return bytes_; }
    // The one-byte key of settings packages and scrambled binary values.
    std::uint8_t PackageByte() const { return packageByte_; }
    bool operator==(const PasswordKey& other) const
    {
        return bytes_ == other.bytes_ && packageByte_ == other.packageByte_;
    }

private:
    Bytes bytes_;
    std::uint8_t packageByte_ = kDefaultPackageByte;
};

// A settings package's stored form and back (the same step both ways): each
// byte complemented and XORed with the package key.
inline void ScramblePackageBytes(std::uint8_t* bytes, std::size_t count, std::uint8_t packageByte)
{
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(~bytes[i] ^ packageByte);
}

// XOR of `length` bytes with the key, byte i with key byte i mod 4, in groups
// of four; input and output may be the same buffer. Result codes as the
// Base64 coder's; a kCoderNoRoom in mid-run leaves the groups before it
// written and `outCount` says how many bytes.
std::int32_t ScrambleBytes(const PasswordKey& key, const std::uint8_t* input, std::int32_t length,
                           std::uint8_t* output, std::int32_t* outCount, std::int32_t capacity);

// Text -> stored form; an empty text or any failure gives an empty text.
std::string EncodeScrambled(std::string_view text, const PasswordKey& key);
// Stored form -> text, ending at the first zero byte; an empty input or any
// failure gives an empty text.
std::string DecodeScrambled(std::string_view stored, const PasswordKey& key);

}  // namespace Kvpf
