// Feeds any text, scale, digit count and separator to the decimal edit
// boxes' reader: it must end, refuse or read, and what it reads must show
// and read back to the same value when the separator is one of the usual
// ones. A memory fault, a hang or a mismatch is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/decimaltext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    static const int kScales[] = {1, 10, 100, 1000};
    const int scale = kScales[data[0] & 3];
    const int digits = (data[0] >> 2) & 3;
    const bool extra = (data[0] & 0x10) != 0;
    const std::size_t separatorLength = data[1] % 4;
    data += 2;
    size -= 2;
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const std::size_t cut = separatorLength < units.size() ? separatorLength : units.size();
    const std::u16string separator = units.substr(0, cut);
    const std::u16string text = units.substr(cut);

    std::int32_t value = 0;
    if (!Kvpf::ParseDecimalText(text, value, scale, digits, separator, extra)) return 0;
    if (separator != u"," && separator != u".") return 0;
    const int shown = scale == 100 ? 2 : scale == 10 ? 1 : 0;
    std::int32_t back = 0;
    if (!Kvpf::ParseDecimalText(Kvpf::FormatDecimalText(value, scale, shown, separator, false), back, scale, shown,
                                separator, false) ||
        back != value)
        std::abort();
    return 0;
}
