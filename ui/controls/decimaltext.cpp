/*
 * Converts lengths held in tenths of a millimetre to whole-number display values and back, and
 * such scaled numbers to decimal text and back. A display value counts hundredths of an inch,
 * whole points or, for other units, tenths of a millimetre, which is the scale GetUnitScaleOf
 * gives. For showing, StoredToDisplayValue fits before FormatDecimalText; for input,
 * ParseDecimalText fits before DisplayToStoredValue. The functions share no state, and the
 * arithmetic runs in 64 bits on magnitudes so that both signs round alike.
 */
#include "controls/decimaltext.h"

#include <cwctype>
#include <limits>

namespace Kvpf {

namespace {

constexpr std::int64_t kDecInt32Max = std::numeric_limits<std::int32_t>::max();

// Expects a magnitude that is not negative. The limits are symmetric, so INT32_MIN comes back as
// -2147483647.
std::int32_t DecClampToInt32(std::int64_t magnitude, bool negative)
{
    if (magnitude > kDecInt32Max) magnitude = kDecInt32Max;
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int64_t DecMagnitude(std::int32_t value)
{
    // Widened before negating, because INT32_MIN has no positive counterpart in 32 bits.
    return value < 0 ? -static_cast<std::int64_t>(value) : value;
}

int DecDigitsOfScale(int scale)
{
    switch (scale) {
    case 1:
        return 0;
    case 10:
        return 1;
    case 100:
        return 2;
    default:
        return -1;
    }
}

bool DecIsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Takes no negative numbers; callers write the sign themselves. The do-while makes 0 give "0"
// rather than an empty text.
std::u16string DecDigitsText(std::int64_t number)
{
    std::u16string text;
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + number % 10));
        number /= 10;
    } while (number != 0);
    return text;
}

}  // namespace

int GetUnitScaleOf(int unit)
{
    return unit == kDisplayUnitInch ? 100 : unit == kDisplayUnitPoint ? 1 : 10;
}

// Base digits count for millimetres: a base of 1 gives 2 for inches and 0 for points.
int GetFractionDigitsOf(int unit, int baseDigits)
{
    if (unit == kDisplayUnitInch) return baseDigits + 1;
    if (unit == kDisplayUnitPoint) return baseDigits > 0 ? baseDigits - 1 : 0;
    return baseDigits;
}

// Works out one extra decimal digit, then adds 5 and divides by 10 to round to nearest: 2100 gives
// 8267 and so 827 hundredths of an inch, or 5952 and so 595 points.
std::int32_t StoredToDisplayValue(std::int32_t stored, int unit)
{
    const std::int64_t v = DecMagnitude(stored);
    std::int64_t result = v;
    if (unit == kDisplayUnitInch)
        result = (v * 1000 / 254 + 5) / 10;
    else if (unit == kDisplayUnitPoint)
        result = (v * 1000 / 254 * 72 / 100 + 5) / 10;
    return DecClampToInt32(result, stored < 0);
}

// Rounds inwards, so that a limit shown does not convert back to a value outside the stored range.
// In inches a least of 11 (4.33) becomes 5, since 4 would convert back to 10.
DisplayRange StoredRangeToDisplay(std::int32_t least, std::int32_t greatest, int unit)
{
    if (unit != kDisplayUnitInch && unit != kDisplayUnitPoint) return {least, greatest};
    // A stored tenth of a millimetre is 100/254 hundredths of an inch or
    // 72/254 points.
    const std::int64_t factor = unit == kDisplayUnitInch ? 100 : 72;
    const auto floorDiv = [](std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && a < 0 ? 1 : 0); };
    const auto ceilDiv = [](std::int64_t a, std::int64_t b) { return a / b + (a % b != 0 && a > 0 ? 1 : 0); };
    const std::int64_t low = ceilDiv(static_cast<std::int64_t>(least) * factor, 254);
    const std::int64_t high = floorDiv(static_cast<std::int64_t>(greatest) * factor, 254);
    // No whole display value lies inside a very narrow range: 11 to 12 in inches gives 5 and 4.
    // Rounding both ends to nearest keeps them in order, here 4 and 5.
    if (low > high) return {StoredToDisplayValue(least, unit), StoredToDisplayValue(greatest, unit)};
    return {DecClampToInt32(low < 0 ? -low : low, low < 0), DecClampToInt32(high < 0 ? -high : high, high < 0)};
}

// A round trip need not return the same number: 2100 shows as 827 hundredths of an inch, which
// converts back to 2101.
std::int32_t DisplayToStoredValue(std::int32_t display, int unit)
{
    const std::int64_t v = DecMagnitude(display);
    std::int64_t result = v;
    if (unit == kDisplayUnitInch)
        result = (v * 254 / 10 + 5) / 10;
    else if (unit == kDisplayUnitPoint)
        result = (v * 1000 / 72 * 254 / 100 + 5) / 10;
    return DecClampToInt32(result, display < 0);
}

// Leaves `value` untouched on failure. Empty text reads as 0, so a caller that must refuse it has
// to test for it first.
bool ParseDecimalText(const std::u16string& text, std::int32_t& value, int scale, int fractionDigits,
                      const std::u16string& separator, bool extraDigits)
{
    const int scaleDigits = DecDigitsOfScale(scale);
    if (scaleDigits < 0) return false;
    const bool negative = !text.empty() && text[0] == u'-';
    const std::size_t start = negative ? 1 : 0;
    // Searching for an empty separator would match at once; without one, only whole numbers parse.
    const std::size_t at = separator.empty() ? std::u16string::npos : text.find(separator, start);
    if (at == 0) return false;

    const std::size_t wholeEnd = at == std::u16string::npos ? text.size() : at;
    std::int64_t whole = 0;
    for (std::size_t i = start; i < wholeEnd; ++i) {
        if (!DecIsDigit(text[i])) return false;
        whole = whole * 10 + (text[i] - u'0');
        // Checked at each digit, so a long input cannot overflow the 64-bit sum.
        if (whole > kDecInt32Max) return false;
    }

    std::u16string fraction;
    if (at != std::u16string::npos) {
        for (std::size_t i = at + separator.size(); i < text.size(); ++i) {
            // A second separator, or anything else that is not a digit.
            if (!DecIsDigit(text[i])) return false;
            fraction.push_back(text[i]);
        }
        if (!extraDigits && static_cast<int>(fraction.size()) > fractionDigits) return false;
    }
    // Pads or cuts the fraction to the digits the scale holds, without rounding: at scale 10, "2"
    // gives 20 and, with extra digits allowed, "2.57" gives 25.
    fraction.resize(static_cast<std::size_t>(scaleDigits), u'0');
    std::int64_t fractionValue = 0;
    for (char16_t c : fraction) fractionValue = fractionValue * 10 + (c - u'0');

    const std::int64_t magnitude = fractionValue + static_cast<std::int64_t>(scale) * whole;
    if (magnitude > kDecInt32Max) return false;
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

std::u16string FormatDecimalText(std::int32_t value, int scale, int fractionDigits, const std::u16string& separator,
                                 bool dropZeroFraction)
{
    if (DecDigitsOfScale(scale) < 0) scale = 1;
    int digits = fractionDigits < 0 ? 0 : fractionDigits > 2 ? 2 : fractionDigits;
    // Also keeps the divisor below from becoming zero, as two digits remain only at scale 100.
    if (digits > DecDigitsOfScale(scale)) digits = DecDigitsOfScale(scale);
    if (digits == 0) {
        // The sign is taken after the division, so -5 at scale 10 gives "0" without a minus.
        const std::int64_t whole = static_cast<std::int64_t>(value) / scale;
        return (whole < 0 ? u"-" : u"") + DecDigitsText(whole < 0 ? -whole : whole);
    }
    const std::int64_t magnitude = DecMagnitude(value);
    const std::int64_t whole = magnitude / scale;
    // Digits beyond those asked for are cut, not rounded: 827 at scale 100 with one digit gives
    // "8.2".
    const std::int64_t fraction = (magnitude % scale) / (scale / (digits == 1 ? 10 : 100));
    std::u16string text = value < 0 ? u"-" : u"";
    text += DecDigitsText(whole);
    if (fraction == 0 && dropZeroFraction) return text;
    std::u16string fractionText = DecDigitsText(fraction);
    // Restores the leading zero lost as a number: 805 at scale 100 has the fraction 5 and must
    // read "8.05".
    if (static_cast<int>(fractionText.size()) < digits) fractionText.insert(fractionText.begin(), u'0');
    return text + (separator.empty() ? u"." : separator) + fractionText;
}

bool IsAllWhitespace(const std::u16string& text)
{
    // Empty text does not count as whitespace, so callers can tell the two apart.
    if (text.empty()) return false;
    for (char16_t c : text)
        if (!std::iswspace(static_cast<wint_t>(c))) return false;
    return true;
}

}  // namespace Kvpf
