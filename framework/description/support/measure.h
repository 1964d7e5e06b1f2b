// Measures the plug-ins and the core driver agree on: the tenths of a
// millimetre of the public devmode and the device capabilities, and whether
// the user's locale measures in U.S. units (which picks the first paper of
// a new devmode).
#pragma once

#include <cstdint>

namespace Kvpf {

// A length in micrometres in the tenths of a millimetre that the public
// devmode, the device capabilities and the device data model give, to the
// nearest tenth (halves away from zero): a size a point conversion left at
// 296990 micrometres is 2970, not 2969.
// Worked in 64 bits: any 32-bit length has its answer, the extremes too.
constexpr std::int32_t TenthsOfMillimetre(std::int32_t micrometres)
{
    const std::int64_t length = micrometres;
    return static_cast<std::int32_t>(length >= 0 ? (length + 50) / 100 : -((50 - length) / 100));
}
static_assert(TenthsOfMillimetre(296990) == 2970 && TenthsOfMillimetre(-296950) == -2970);
static_assert(TenthsOfMillimetre(2147483647) == 21474836 && TenthsOfMillimetre(-2147483647 - 1) == -21474836);

// The user's locale measures in U.S. units (its LOCALE_IMEASURE is "1");
// false when the locale cannot be read.
bool IsUsMeasure();

}  // namespace Kvpf
