// String, number and unit conversions shared by every part of both plug-ins:
// wide <-> narrow text (UTF-8, the ANSI code page or a given code page),
// integers written as text, small text transformations, the user's name and
// the length conversions of the measurement fields. All routines are
// stateless; none keeps anything beyond the string it returns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "support/wholenumber.h"
#include "win/types.h"

namespace Kvpf {

// A length handed to the unit formatter. Callers fill both length fields from
// one value and pass the absolute value; a minus sign is theirs to write.
struct UnitValue {
    char decimalSeparator;            // printed between integer part and decimals
    std::uint32_t micrometres;        // the length in 1/1000 mm
    std::uint32_t hundredThousandthsInch;  // the same length in 1/100000 inch
    bool round;                       // round half up at the last decimal shown, else cut
};

// Unit codes of ConvertUnitValue / FormatUnitValue.
enum UnitCode : int { kUnitMicrometre = 0, kUnitMillimetre = 1, kUnitInch = 2, kUnitPoint = 3 };

// Size of the text buffer FormatUnitValue writes (characters, zero included).
inline constexpr std::size_t kUnitTextSize = 64;

// --- Encodings. Input is read up to its first zero character; any failure
// gives an empty string.
std::u16string MultiByteToWideString(std::string_view text, UINT codePage);
std::string WideToMultiByteString(std::u16string_view text, UINT codePage);
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);
std::u16string AnsiToWide(std::string_view text);
std::string WideToAnsi(std::u16string_view text);
std::string ReencodeAnsiToUtf8(std::string_view text);
// Converts zero-ended text into a newly allocated wide buffer (free it with
// delete[]). Returns the character count including the terminator; 0 on
// failure (the buffer pointer is left untouched when the size query fails and
// set to null when allocation or conversion fails).
int MultiByteToWideAlloc(const char* text, WCHAR*& buffer, UINT codePage);
// The owner of such a buffer, and the same conversion into one (what the
// holder had is freed when a new buffer, or null, takes its place).
using WideAllocBuffer = std::unique_ptr<WCHAR[]>;
int MultiByteToWideAlloc(const char* text, WideAllocBuffer& buffer, UINT codePage);

// --- Names compared without regard to case, as the system compares file,
// section and key names (CompareStringOrdinal: code units after the simple
// upper-case mapping). The UTF-8 forms compare the wide text.
// A file name without any folder part, drive or parent reference.
bool IsPlainFileName(std::u16string_view name);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);
bool EqualNoCase(std::string_view a, std::string_view b);
// An order for maps and sets keyed by such names.
struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const;
};

// --- Integers: the readers are in support/wholenumber.h.
std::string IntToString(std::int32_t value);

// --- Text transformations.
// Removes accelerator markers: "(&F)" groups and single '&'; "&&" becomes "&".
std::u16string StripMnemonics(std::u16string_view text);
// A display name as a person reads it outside the control it captions: no
// accelerator markers, cut before its first insert ("%s", "%1") where the
// control fills in its range, blanks and an opening bracket left at its end
// dropped. Empty when no letter or digit is left (a name that is only a
// format) and for the fallback name "unknown".
std::u16string PlainDisplayName(std::u16string_view text);
// 'a'-'z' to 'A'-'Z'; every other byte unchanged.
std::string ToUpperAscii(std::string_view text);
// Four lower-case hexadecimal digits per character (registry-safe names).
std::u16string EscapeToHex4(std::u16string_view text);
// Inverse of EscapeToHex4; empty when the length is no multiple of 4; stops
// at the first non-hexadecimal digit; groups of value 0 add nothing.
std::u16string UnescapeFromHex4(std::u16string_view text);
// Two lower-case hexadecimal digits per byte, no separators.
std::string BytesToHexString(const BYTE* bytes, std::size_t count);
// Parses hexadecimal text two characters per byte into buffer. When capacity
// is smaller than the byte count it receives the count and the result is
// E_OUTOFMEMORY (buffer may be null then); a piece without any digit gives
// E_FAIL; otherwise S_OK and capacity is left as it was.
HRESULT ParseHexBytes(const char* text, BYTE* buffer, DWORD& capacity);
// Form-URL encoding: alphanumerics kept, blank to '+', others to "%XX".
std::string UrlEncode(std::string_view text);

// --- Others.
// The current user's name (GetUserNameW); output assigned only on success.
bool GetCurrentUserName(std::u16string& name);
// Tenths of a millimetre to points, rounded half up, sign kept.
std::int32_t ConvertTenthMmToPoints(std::int32_t tenthMm);
// The unit's source field scaled and, when value.round is set, rounded for
// the number of decimals. Throws std::invalid_argument ("Unknown aUnit(%d).\n")
// for a unit outside 0-3.
std::uint32_t ConvertUnitValue(const UnitValue& value, int decimals, int unit);
// Writes the display text of value (0-5 decimals) into text, which holds
// kUnitTextSize characters. Always returns true; throws like ConvertUnitValue.
bool FormatUnitValue(const UnitValue& value, char* text, int decimals, int unit);

}  // namespace Kvpf
