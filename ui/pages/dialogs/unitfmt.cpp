/*
 * Turns stored lengths into dialog text and back: the overload taking a data manager reads unit
 * and separator at each call and passes them on, while parsing leaves both to the caller, who must
 * give the pair the text was written with.
 */
#include "pages/dialogs/unitfmt.h"

#include "controls/decimaltext.h"
#include "idatamgr.h"

namespace Kvpf {

std::u16string GetDecimalSeparatorOf(IDataMgr* dataMgr)
{
    std::u16string separator;
    if (dataMgr == nullptr || dataMgr->GetOptionW("DecimalComma", separator) != S_OK || separator.empty())
        return u".";
    return separator;
}

bool IsUnitsInches(IDataMgr* dataMgr)
{
    std::string units;
    return dataMgr != nullptr && dataMgr->GetOptionA("Units", units) == S_OK && units == "Inches";
}

std::int32_t TenthMmToHundredthInch(std::int32_t tenthsMm)
{
    // 1950 gives 1950000 / 254 = 7677, then (7677 + 5) / 10 = 768, shown as 7.68.
    return StoredToDisplayValue(tenthsMm, kDisplayUnitInch);
}

std::u16string FormatLengthText(std::int32_t tenthsMm, bool inches, const std::u16string& separator)
{
    if (inches) return FormatDecimalText(TenthMmToHundredthInch(tenthsMm), 100, 2, separator, false);
    return FormatDecimalText(tenthsMm, 10, 1, separator, false);
}

std::u16string FormatLengthText(IDataMgr* dataMgr, std::int32_t tenthsMm)
{
    return FormatLengthText(tenthsMm, IsUnitsInches(dataMgr), GetDecimalSeparatorOf(dataMgr));
}

bool ParseLengthText(const std::u16string& text, bool inches, const std::u16string& separator,
                     std::int32_t& tenthsMm)
{
    std::int32_t display = 0;
    // Scale and decimals belong together: 10 with one, 100 with two.
    if (!ParseDecimalText(text, display, inches ? 100 : 10, inches ? 2 : 1, separator, false)) return false;
    // A millimetre entry already counts tenths.
    tenthsMm = inches ? DisplayToStoredValue(display, kDisplayUnitInch) : display;
    return true;
}

}  // namespace Kvpf
