// Option keywords as bit values: the image-processing attributes reduce
// their settings to keys of such bits and look the keys up in the engine
// tables. An option the names do not list, or a setting that cannot be
// read, gives 0, which no table row takes.
#pragma once

#include <cstdint>
#include <string>

#include "pjlattr.h"

namespace Kvpf {

struct BitName {
    const char* option;
    std::uint16_t bit;
};

inline constexpr BitName kOnOff[] = {{"On", 1}, {"Off", 2}};

template <std::size_t N>
std::uint16_t BitOf(const std::string& option, const BitName (&names)[N])
{
    for (const BitName& name : names)
        if (option == name.option) return name.bit;
    return 0;
}

// The current option only.
template <std::size_t N>
std::uint16_t ReadBit(CPjlAttr& generator, const char* feature, const BitName (&names)[N])
{
    std::string option;
    return generator.Read(feature, option) ? BitOf(option, names) : 0;
}

// The current option, else the feature's default.
template <std::size_t N>
std::uint16_t ReadBitWithDefault(CPjlAttr& generator, const char* feature, const BitName (&names)[N])
{
    std::string option;
    return generator.PjlAttrGetDefaultOption(feature, option) ? BitOf(option, names) : 0;
}

}  // namespace Kvpf
