// The numbers of the decimal edit boxes as text: lengths typed and shown in
// the user's unit with the user's decimal separator, and the conversions
// between the stored tenths of a millimetre and the shown unit.
//
// Display values are fixed-point integers in the unit's own scale: tenths of
// a millimetre (scale 10), hundredths of an inch (scale 100) or whole points
// (scale 1), whatever number of fraction digits a box shows. All arithmetic
// is integral; every division truncates toward zero and the sign is applied
// to the magnitude at the end.
//
// Error style: parsing answers a Boolean (false: the text is refused, the
// result untouched); nothing throws.
#pragma once

#include <cstdint>
#include <string>

namespace Kvpf {

// The units of the setting "Units".
inline constexpr int kDisplayUnitMm = 0;
inline constexpr int kDisplayUnitInch = 1;
inline constexpr int kDisplayUnitPoint = 2;

// The unit's scale: 10 for millimetres, 100 for inches, 1 for points.
int GetUnitScaleOf(int unit);
// Fraction digits a box shows in the unit, given its base digits (those of
// millimetres): one more in inches, one fewer in points (never below 0).
int GetFractionDigitsOf(int unit, int baseDigits);
// Stored tenths of a millimetre to the unit's display value and back,
// rounded half up on the magnitude; results beyond 32 bits are clamped.
std::int32_t StoredToDisplayValue(std::int32_t stored, int unit);
std::int32_t DisplayToStoredValue(std::int32_t display, int unit);
// The limits of stored lengths (tenths of a millimetre) in the unit's
// display values, inside them: the least rounded up, the greatest down, so
// that a shown limit never reads back beyond its stored one (half up, where
// a range is too narrow for that). Every range text and every box shows its
// limits through this one rounding.
struct DisplayRange {
    std::int32_t least;
    std::int32_t greatest;
};
DisplayRange StoredRangeToDisplay(std::int32_t least, std::int32_t greatest, int unit);

// Reads a decimal text: an optional "-", the whole part, and after the
// first occurrence of the separator at most fractionDigits digits (any
// count with extraDigits). The fraction is padded or cut to log10(scale)
// digits; the value is fraction + scale * whole, negative after a leading
// "-". Refused: a separator at the first position, a second separator
// character, a character that is neither digit nor separator, a value
// beyond 32 bits, a scale other than 1, 10 or 100.
bool ParseDecimalText(const std::u16string& text, std::int32_t& value, int scale, int fractionDigits,
                      const std::u16string& separator, bool extraDigits);
// The value as text with fractionDigits digits (0, 1 or 2; more than the
// scale holds are shown as the scale holds): "12.5" with the first "."
// replaced by the separator. dropZeroFraction shows a whole value without
// its zero fraction.
std::u16string FormatDecimalText(std::int32_t value, int scale, int fractionDigits, const std::u16string& separator,
                                 bool dropZeroFraction);

// True when the text is not empty and every character is white space.
bool IsAllWhitespace(const std::u16string& text);

}  // namespace Kvpf
