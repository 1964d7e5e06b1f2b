/*
 * Converts text between encodings, display forms, hexadecimal and URL forms, and lengths between
 * units. The encoding functions that return strings cut their input at the first zero, ask the
 * system converter for the size, then convert into a string of that size; a failure gives an empty
 * string. The UTF-8 pair skips the converter for seven-bit text. FormatUnitValue prints what
 * ConvertUnitValue has scaled and rounded, so the two must agree on the number of decimals each
 * unit holds. The name comparisons all rest on one ordinal comparison, which keeps equality and
 * ordering consistent.
 */
#include "support/convert.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "spooler/spoolerblock.h"
#include "win/nls.h"
#include "win/sysinfo.h"

namespace Kvpf {

namespace {

// Conversions read their input only up to its first zero character.
template <typename Char>
std::basic_string_view<Char> UpToZero(std::basic_string_view<Char> text)
{
    const auto zero = text.find(Char(0));
    return zero == std::basic_string_view<Char>::npos ? text : text.substr(0, zero);
}

// Gives -1 for anything else, so a caller must test the sign before it shifts the digit in.
int HexDigitValue(int ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Seven-bit text reads the same in UTF-8 and UTF-16, one unit for one; most
// keywords and values are such text, and widen or narrow without a converter.
template <typename Char>
bool IsSevenBit(std::basic_string_view<Char> text)
{
    // The unsigned cast matters: where char is signed, a byte of 0x80 or above turns into a huge
    // number and fails the test instead of passing as a negative one.
    return std::all_of(text.begin(), text.end(), [](Char ch) { return static_cast<std::uint32_t>(ch) < 0x80; });
}

// An exponent of 0 or below gives 1; 32 bits hold the powers up to 10^9.
std::uint32_t PowerOfTen(int exponent)
{
    std::uint32_t result = 1;
    for (int i = 0; i < exponent; ++i) result *= 10;
    return result;
}

[[noreturn]] void ThrowUnknownUnit(int unit)
{
    char message[64];
    std::snprintf(message, sizeof message, "Unknown aUnit(%d).\n", unit);
    throw std::invalid_argument(message);
}

}  // namespace

// --- Encodings

std::u16string MultiByteToWideString(std::string_view text, UINT codePage)
{
    text = UpToZero(text);
    // The converter counts in int and refuses a length of 0, so both an empty and an oversized
    // text are answered here with an empty string.
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
    const int length = static_cast<int>(text.size());
    // With an explicit length the converter neither counts nor writes a terminator, so size is
    // exactly the length of the result.
    const int size = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::u16string result(static_cast<std::size_t>(size), u'\0');
    const int written = MultiByteToWideChar(codePage, 0, text.data(), length, result.data(), size);
    if (written <= 0) return {};
    result.resize(static_cast<std::size_t>(written));
    return result;
}

std::string WideToMultiByteString(std::u16string_view text, UINT codePage)
{
    text = UpToZero(text);
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
    const int length = static_cast<int>(text.size());
    // No default character or flag is passed, so characters missing from the code page are
    // replaced without the caller being told.
    const int size = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string result(static_cast<std::size_t>(size), '\0');
    const int written =
        WideCharToMultiByte(codePage, 0, text.data(), length, result.data(), size, nullptr, nullptr);
    if (written <= 0) return {};
    result.resize(static_cast<std::size_t>(written));
    return result;
}

std::u16string Utf8ToWide(std::string_view text)
{
    // Cutting first makes the seven-bit test and the direct copy cover the same characters the
    // converter would read.
    text = UpToZero(text);
    if (IsSevenBit(text)) return std::u16string(text.begin(), text.end());
    return MultiByteToWideString(text, CP_UTF8);
}

std::string WideToUtf8(std::u16string_view text)
{
    text = UpToZero(text);
    if (IsSevenBit(text)) {
        std::string narrow(text.size(), '\0');
        std::transform(text.begin(), text.end(), narrow.begin(), [](char16_t ch) { return static_cast<char>(ch); });
        return narrow;
    }
    return WideToMultiByteString(text, CP_UTF8);
}
std::u16string AnsiToWide(std::string_view text) { return MultiByteToWideString(text, CP_ACP); }
std::string WideToAnsi(std::u16string_view text) { return WideToMultiByteString(text, CP_ACP); }
// The Windows converters only translate to or from UTF-16, so a change between two byte encodings
// takes two steps.
std::string ReencodeAnsiToUtf8(std::string_view text) { return WideToUtf8(AnsiToWide(text)); }

// Returns the size in characters with the terminator, which a length of -1 makes the converter
// include. A null text or a failed size query leaves buffer as it was; a failed allocation or
// conversion sets it to null. On success the caller owns the new array.
int MultiByteToWideAlloc(const char* text, WCHAR*& buffer, UINT codePage)
{
    if (text == nullptr) return 0;
    const int size = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (size <= 0) return 0;
    WideAllocBuffer block(new (std::nothrow) WCHAR[static_cast<std::size_t>(size)]());
    if (block == nullptr || MultiByteToWideChar(codePage, 0, text, -1, block.get(), size) <= 0) {
        buffer = nullptr;
        return 0;
    }
    buffer = block.release();
    return size;
}

int MultiByteToWideAlloc(const char* text, WideAllocBuffer& buffer, UINT codePage)
{
    // The raw overload works on a copy of the held pointer. The old block is still allocated
    // during the call, so a new block has a different address and the comparison below detects it.
    WCHAR* block = buffer.get();
    const int size = MultiByteToWideAlloc(text, block, codePage);
    // Untouched when the size query failed: the holder keeps what it had.
    if (block != buffer.get()) buffer.reset(block);
    return size;
}

// --- Integers

std::string IntToString(std::int32_t value) { return std::to_string(value); }

// --- Text transformations

std::u16string StripMnemonics(std::u16string_view text)
{
    std::u16string result(text);
    // After an erase the search resumes at the same index, because the following text has moved
    // there: "(&A)(&B)" loses both groups.
    for (std::size_t i = result.find(u"(&"); i != std::u16string::npos;) {
        if (i + 3 < result.size() && result[i + 3] == u')') {
            result.erase(i, 4);
            i = result.find(u"(&", i);
        } else {
            i = result.find(u"(&", i + 1);
        }
    }
    for (std::size_t j = result.find(u'&'); j != std::u16string::npos; j = result.find(u'&', j)) {
        // Of a doubled "&&" the second is erased and the search goes on from its place, past the
        // first: "A&&B" becomes "A&B", while "&File" becomes "File".
        if (j + 1 < result.size() && result[j + 1] == u'&') ++j;
        result.erase(j, 1);
    }
    return result;
}

std::u16string PlainDisplayName(std::u16string_view text)
{
    std::u16string plain = StripMnemonics(text);
    for (std::size_t at = plain.find(u'%'); at != std::u16string::npos; at = plain.find(u'%', at + 1)) {
        const char16_t next = at + 1 < plain.size() ? plain[at + 1] : u'\0';
        // Cuts at the first placeholder, %s, %d or %1 to %9, and drops all that follows. Another
        // percent sign stays, as in "100% black".
        if (next == u's' || next == u'd' || (next >= u'1' && next <= u'9')) {
            plain.erase(at);
            break;
        }
    }
    // Takes off what the cut left hanging: "Tray (%d)" is "Tray (" at this point and ends as
    // "Tray".
    while (!plain.empty() && (plain.back() == u' ' || plain.back() == u'(' || plain.back() == u'[' ||
                              plain.back() == u'\t'))
        plain.pop_back();
    // Text with no letter, digit or character above 0x7F, such as "---", does not count as a name
    // and gives an empty result.
    const bool named = std::any_of(plain.begin(), plain.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 0x7F;
    });
    if (!named || plain == u"unknown") plain.clear();
    return plain;
}

std::string ToUpperAscii(std::string_view text)
{
    std::string result(text);
    for (char& ch : result)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return result;
}

std::u16string EscapeToHex4(std::u16string_view text)
{
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    std::u16string result;
    result.reserve(text.size() * 4);
    for (char16_t ch : text)
        for (int shift = 12; shift >= 0; shift -= 4) result.push_back(kDigits[(ch >> shift) & 0xF]);
    return result;
}

std::u16string UnescapeFromHex4(std::u16string_view text)
{
    std::u16string result;
    // A length that is not a multiple of four gives an empty result, whereas a bad digit further
    // on keeps the characters decoded before it.
    if (text.size() % 4 != 0) return result;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        unsigned value = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char16_t ch = text[i + k];
            const int digit = ch < 0x80 ? HexDigitValue(static_cast<int>(ch)) : -1;
            if (digit < 0) return result;
            value = (value << 4) | static_cast<unsigned>(digit);
        }
        // "0000" is left out, so the result holds no zero character.
        if (value != 0) result.push_back(static_cast<char16_t>(value));
    }
    return result;
}

std::string BytesToHexString(const BYTE* bytes, std::size_t count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string result;
    if (bytes == nullptr) return result;
    result.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        result.push_back(kDigits[bytes[i] >> 4]);
        result.push_back(kDigits[bytes[i] & 0xF]);
    }
    return result;
}

// Parses the whole text before touching the buffer. The capacity goes in and out: when it is too
// small it receives the needed count with E_OUTOFMEMORY, the answer ReadOptionString takes as a
// request for a larger block. On success it is left unchanged, and a null text counts as no bytes.
HRESULT ParseHexBytes(const char* text, BYTE* buffer, DWORD& capacity)
{
    std::vector<BYTE> bytes;
    if (text != nullptr) {
        const std::string_view all(text);
        for (std::size_t i = 0; i < all.size(); i += 2) {
            // An odd length leaves a single digit for the last piece: "1f2" gives the bytes 0x1F
            // and 0x02.
            const std::string piece(all.substr(i, 2));
            char* end = nullptr;
            // Lenient: a setting's stored pairs, each read as strtoul reads
            // hexadecimal text, as the stored form is defined.
            const unsigned long value = std::strtoul(piece.c_str(), &end, 16);
            // Only a piece with no readable digit fails the call; "4x" is accepted as 4.
            if (end == piece.c_str()) return E_FAIL;
            bytes.push_back(static_cast<BYTE>(value));
        }
    }
    if (capacity < bytes.size()) {
        capacity = static_cast<DWORD>(bytes.size());
        return E_OUTOFMEMORY;
    }
    if (!bytes.empty()) {
        if (buffer == nullptr) return E_POINTER;
        std::copy(bytes.begin(), bytes.end(), buffer);
    }
    return S_OK;
}

std::string UrlEncode(std::string_view text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size() * 3);
    // Escapes byte by byte, so a UTF-8 sequence becomes several escapes: the bytes C3 A9 give
    // "%C3%A9". Punctuation is escaped too, "." as "%2E".
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) {
            result.push_back(ch);
        } else if (byte == ' ') {
            result.push_back('+');
        } else {
            result.push_back('%');
            result.push_back(kDigits[byte >> 4]);
            result.push_back(kDigits[byte & 0xF]);
        }
    }
    return result;
}

// --- Others

bool GetCurrentUserName(std::u16string& name)
{
    // The call counts characters; the protocol counts bytes.
    const SpoolerBlock block = ReadSpoolerBlock([](BYTE* buffer, DWORD capacity, DWORD* needed) {
        DWORD characters = capacity / sizeof(WCHAR);
        const BOOL read = GetUserNameW(reinterpret_cast<LPWSTR>(buffer), &characters);
        *needed = characters * sizeof(WCHAR);
        return read;
    });
    const auto* text = block.As<WCHAR>();
    if (text == nullptr) return false;
    // The size reported by GetUserNameW includes the terminator, and the cut at the first zero
    // takes it off again.
    name = UpToZero(std::u16string_view(text, block.size / sizeof(WCHAR)));
    return true;
}

std::int32_t ConvertTenthMmToPoints(std::int32_t tenthMm)
{
    // Wider arithmetic keeps lengths outside the documented +-2,147,483 defined;
    // inside that range the result is the 32-bit one.
    const std::int64_t magnitude = tenthMm < 0 ? -static_cast<std::int64_t>(tenthMm) : tenthMm;
    // The first two divisions truncate and only the last one rounds: 2970 (297 mm) gives 11692,
    // then 8418, then 842 points.
    const std::int64_t thousandthsInch = magnitude * 1000 / 254;
    const std::int64_t tenthsPoint = thousandthsInch * 72 / 100;
    std::int64_t points = (tenthsPoint + 5) / 10;
    // The sign returns after the rounding, so -2970 gives -842, the mirror of the positive result.
    if (tenthMm < 0) points = -points;
    if (points > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (points < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(points);
}

std::uint32_t ConvertUnitValue(const UnitValue& value, int decimals, int unit)
{
    std::uint32_t v = 0;
    // Counts the stored decimals that will not be shown. Micrometres hold three decimals of a
    // millimetre, so one shown decimal hides 4 - 1 - 1 = 2.
    int hidden = 0;
    switch (unit) {
    case kUnitMicrometre: v = value.micrometres; hidden = 0; break;
    case kUnitMillimetre: v = value.micrometres; hidden = 4 - decimals - 1; break;
    case kUnitInch: v = value.hundredThousandthsInch; hidden = 6 - decimals - 1; break;
    // The product is kept in 32 bits, which is enough up to 596 inches.
    case kUnitPoint: v = value.hundredThousandthsInch * 72u; hidden = 6 - decimals - 1; break;
    default: ThrowUnknownUnit(unit);
    }
    if (!value.round || hidden < 1) return v;
    // Adds half of the last shown place so that the later truncation rounds half up: 12350
    // micrometres as millimetres with one decimal add 50 and print as 12.4.
    return v + 5u * PowerOfTen(hidden - 1);
}

// The text must have room for kUnitTextSize characters. An unknown unit leaves through the
// exception of ConvertUnitValue before anything is written.
bool FormatUnitValue(const UnitValue& value, char* text, int decimals, int unit)
{
    // The format table serves 0 to 5 decimals; other counts use its nearest row.
    if (decimals < 0) decimals = 0;
    if (decimals > 5) decimals = 5;
    const std::uint32_t r = ConvertUnitValue(value, decimals, unit);
    std::uint32_t whole = r;
    std::uint32_t fraction = 0;
    // Stays 0 for micrometres, which have no fraction; any decimals asked for are then printed as
    // zeros.
    int digits = 0;
    if (unit == kUnitMillimetre) {
        whole = r / 1000;
        fraction = r % 1000;
        digits = 4;
    } else if (unit == kUnitInch || unit == kUnitPoint) {
        whole = r / 100000;
        fraction = r % 100000;
        digits = 6;
    }
    if (decimals == 0) {
        std::snprintf(text, kUnitTextSize, "%u", whole);
    } else {
        // The fraction holds digits - 1 decimals; cut it to the decimals
        // shown, or pad it with zeros on the right when more are shown
        // (millimetres with 4 or 5 decimals: 12.345 mm is "12.3450", not
        // "12.0345").
        const int exponent = digits - decimals - 1;
        if (digits != 0 && exponent > 0) fraction /= PowerOfTen(exponent);
        if (digits != 0 && exponent < 0) fraction *= PowerOfTen(-exponent);
        // The fraction is padded with zeros on the left to the decimals shown: 12040 micrometres
        // as millimetres with two decimals leave 40 / 10 = 4, printed as "04".
        std::snprintf(text, kUnitTextSize, "%u%c%0*u", whole, value.decimalSeparator, decimals, fraction);
    }
    text[kUnitTextSize - 1] = '\0';
    return true;
}

namespace {

int CompareNoCase(std::u16string_view a, std::u16string_view b)
{
    // Names longer than an int can count are not names; they compare by
    // their first INT_MAX characters, which no caller reaches.
    const int na = static_cast<int>(std::min<std::size_t>(a.size(), std::numeric_limits<int>::max()));
    const int nb = static_cast<int>(std::min<std::size_t>(b.size(), std::numeric_limits<int>::max()));
    // An empty view may carry a null pointer, which CompareStringOrdinal rejects, so a literal
    // takes its place. The result is a CSTR_ code, or 0 on failure, not a signed difference.
    return CompareStringOrdinal(a.empty() ? u"" : a.data(), na, b.empty() ? u"" : b.data(), nb, TRUE);
}

}  // namespace

bool IsPlainFileName(std::u16string_view name)
{
    if (name.empty() || name == u"." || name == u"..") return false;
    // A separator or colon would let the name point to another directory, drive or stream.
    return name.find_first_of(u"\\/:") == std::u16string_view::npos;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    // Ordinal case folding works unit by unit, so texts of different length cannot be equal and
    // need no call.
    return a.size() == b.size() && CompareNoCase(a, b) == CSTR_EQUAL;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // Widening first lets the case folding reach letters beyond ASCII; each text counts only up to
    // its first zero.
    return EqualNoCase(std::u16string_view(Utf8ToWide(a)), std::u16string_view(Utf8ToWide(b)));
}

bool NoCaseLess::operator()(std::u16string_view a, std::u16string_view b) const
{
    // Names that differ only in case are not less than each other in either direction, so an
    // ordered container treats them as one key.
    return CompareNoCase(a, b) == CSTR_LESS_THAN;
}

}  // namespace Kvpf
