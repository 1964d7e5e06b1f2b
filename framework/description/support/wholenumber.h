// Whole numbers read from text: one strict reader for every number that must
// be exactly a number (read from a file, the registry, a setting, a script,
// the description's keyed numbers or a person's typing) and the two lenient
// readers some of the description's formats are defined by. A caller of a
// lenient reader says why in a word next to the call.
//
// The readers left beside these say why the same way ("Lenient:" next to
// the read): a setting's stored hexadecimal pairs (ParseHexBytes) and the
// description's code lists (CCheckStringCode::LoadCodeList), each piece read
// as strtoul reads hexadecimal text; the model number of a device library's
// string (CGlbHandler), its leading decimal number. Below this header the
// platform reads its own: the precision of a message insert (FormatMessageW),
// a number typed in a tree page's box, and the machine settings
// "builtin_forms" and "os_version".
//
// Header-only, so that every layer above the platform, both plug-ins and the
// host program read numbers by the same rules without linking anything.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace Kvpf {

// The base of a number the description writes either way: "0x" or "0X" and
// hexadecimal digits, else decimal.
inline constexpr int kBaseHexPrefixed = 0;

// The whole text is one number and nothing else. Base 10: an optional '-'
// (signed types only), then digits within the type's range. Base 16:
// hexadecimal digits without sign or "0x", the bits of the type (a signed
// type takes "FFFFFFFF" as -1). kBaseHexPrefixed: base 16 after a leading
// "0x" or "0X", else base 10. Empty text, blanks, a '+', any other character
// and overflow are refused; the output is written only on success.
template <typename Int>
bool ParseWholeNumber(std::string_view text, Int& value, int base = 10)
{
    static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>, "whole numbers only");
    if (base == kBaseHexPrefixed) {
        const bool prefixed = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        base = prefixed ? 16 : 10;
        if (prefixed) text.remove_prefix(2);
    }
    if (text.empty() || text[0] == '+') return false;
    if (base == 16) {
        if (text[0] == '-') return false;
        std::make_unsigned_t<Int> bits = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bits, 16);
        if (error != std::errc() || end != text.data() + text.size()) return false;
        value = static_cast<Int>(bits);
        return true;
    }
    Int result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result, base);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value = result;
    return true;
}

// The same, and the number must lie from low to high. A '-' is refused when
// low is not below 0, "-0" included.
template <typename Int>
bool ParseWholeNumber(std::string_view text, std::type_identity_t<Int> low, std::type_identity_t<Int> high, Int& value)
{
    if constexpr (std::is_signed_v<Int>)
        if (low >= 0 && !text.empty() && text[0] == '-') return false;
    Int number = 0;
    if (!ParseWholeNumber(text, number) || number < low || number > high) return false;
    value = number;
    return true;
}

// Lenient: the leading decimal number as the C library's atoi reads it:
// leading blanks and a sign, then digits up to the first other character; 0
// when there is none; saturating at the 32-bit limits. Only for the values
// whose reading is defined that way (description numbers followed by a unit
// or a name, texts whose leading digits are the number).
inline std::int32_t LeadingDecimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const std::int64_t limit = negative ? 2147483648ll : 2147483647ll;
    std::int64_t result = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        result = std::min(limit, result * 10 + (text[i] - '0'));
    return static_cast<std::int32_t>(negative ? -result : result);
}

// Lenient: base 16 after a leading "0x"/"0X", else base 10, with strtol's
// rules (leading blanks, a sign, digits up to the first other character, 0
// when there is none), saturating at the 32-bit limits. Never fails. Only for
// the description's and the settings' numbers that are defined that way.
inline std::int32_t StringToInt(const std::string& text)
{
    const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const long parsed = std::strtol(text.c_str(), nullptr, hex ? 16 : 10);
    return static_cast<std::int32_t>(
        std::clamp<long>(parsed, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace Kvpf
