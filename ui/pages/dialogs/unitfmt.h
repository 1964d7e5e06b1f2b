// Lengths of the option dialogs as the user reads them. Lengths are stored
// in tenths of a millimetre; the pseudo-setting "Units" chooses the display:
// millimetres with one decimal, or hundredths of an inch with two. The
// decimal separator is the text of the pseudo-setting "DecimalComma" ("."
// when it cannot be read or is empty). The arithmetic is that of the
// decimal boxes (controls/decimaltext.h), so a dialog's texts and its boxes
// always agree.
//
// Error style: none; an unreadable setting falls back as said per function.
#pragma once

#include <cstdint>
#include <string>

namespace Kvpf {

class IDataMgr;

// The text of "DecimalComma", "." when unreadable or empty.
std::u16string GetDecimalSeparatorOf(IDataMgr* dataMgr);

// True when "Units" reads exactly "Inches"; false otherwise or unreadable.
bool IsUnitsInches(IDataMgr* dataMgr);

// Tenths of a millimetre as hundredths of an inch:
// ((|v| x 1000 / 254) + 5) / 10 with the sign of v.
std::int32_t TenthMmToHundredthInch(std::int32_t tenthsMm);

// A length in tenths of a millimetre as text in the given unit: "195.0"
// (millimetres, one decimal) or "7.68" (inches, two decimals), the "."
// replaced by the separator; a negative length keeps its "-".
std::u16string FormatLengthText(std::int32_t tenthsMm, bool inches, const std::u16string& separator);

// The same in the current "Units" with the "DecimalComma" separator.
std::u16string FormatLengthText(IDataMgr* dataMgr, std::int32_t tenthsMm);

// Parses a text typed in the given unit back to tenths of a millimetre
// (inches converted with the inverse rule). False: the text is refused and
// the value is untouched.
bool ParseLengthText(const std::u16string& text, bool inches, const std::u16string& separator,
                     std::int32_t& tenthsMm);

}  // namespace Kvpf
