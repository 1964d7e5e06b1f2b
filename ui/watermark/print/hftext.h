// The texts of the header/footer: the 768-byte block exchanged with the PCL
// renderer, the positional formatter of the date, the cut of names to the
// ANSI bytes the renderer keeps, and the login name.
//
// Error style: bool and lengths; nothing is thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "win/types.h"

namespace Kvpf {

// HeaderFooterBlock: little-endian, every offset fixed.
inline constexpr std::size_t kHeaderFooterBlockSize = 768;
inline constexpr std::size_t kHfValidOffset = 0;
inline constexpr std::size_t kHfPositionsOffset = 4;  // six int16
inline constexpr std::size_t kHfUserNameOffset = 16;
inline constexpr std::size_t kHfUserNameUnits = 64;
inline constexpr std::size_t kHfUserIdOffset = 144;
inline constexpr std::size_t kHfUserIdUnits = 32;
inline constexpr std::size_t kHfDocNameOffset = 208;
inline constexpr std::size_t kHfDocNameUnits = 261;
inline constexpr std::size_t kHfPageNumberOffset = 730;
inline constexpr std::size_t kHfDateOffset = 732;
inline constexpr std::size_t kHfDateUnits = 11;
inline constexpr std::size_t kHfTimeOffset = 754;
inline constexpr std::size_t kHfTimeUnits = 7;
static_assert(kHfTimeOffset + 2 * kHfTimeUnits <= kHeaderFooterBlockSize);
static_assert(kHfDocNameOffset + 2 * kHfDocNameUnits == kHfPageNumberOffset);
static_assert(kHfUserIdOffset + 2 * kHfUserIdUnits == kHfDocNameOffset);
static_assert(kHfUserNameOffset + 2 * kHfUserNameUnits == kHfUserIdOffset);

// An argument of FormatPositionalString: a wide text ("s", "S") or a number
// ("d", "D").
using PositionalArg = std::variant<std::u16string_view, std::int32_t>;

// The format with its numbered (%1s .. %9d) and unnumbered (%s, %d)
// placeholders filled from the arguments in number order; "%%" is a "%".
// At most 20 items; an item that would make the length reach `capacity` (0:
// no limit) is left out. An argument of the other kind than its placeholder
// writes nothing.
std::u16string FormatPositionalString(std::size_t capacity, std::u16string_view format,
                                      std::span<const PositionalArg> args);

// The page-number text: every "%d" of the format replaced by the number;
// nothing else of the format is read.
std::u16string FormatPageNumber(std::u16string_view format, std::int32_t page);

// The longest prefix of whole characters whose ANSI (CP_ACP) form has at
// most `limit` bytes, back in UTF-16 in `out`; answers the bytes kept.
std::size_t CopyTruncatedAnsi(std::u16string_view source, std::u16string& out, std::size_t limit);

// The login name (true), else the registry's "DefaultUserName" (false),
// "UnknownUser" when neither gives a name that is not blank.
bool GetLoginUserName(std::u16string& name);

// Writes a text into a fixed UTF-16 field of the block, NUL-terminated and
// cut to units - 1.
void WriteBlockText(BYTE* block, std::size_t offset, std::size_t units, std::u16string_view text);

}  // namespace Kvpf
