// Option keywords as bit values: the image-processing attributes reduce
// their settings to keys of such bits and look the keys up in the engine
// tables, whose rows hold a mask per key field. An option the names do not
// list, or a setting that cannot be read, gives 0, which no mask takes.
#pragma once

#include <cstdint>
#include <string>

#include "pjlattrs.h"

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

inline bool Shares(std::uint16_t mask, std::uint16_t field)
{
    return (mask & field) != 0;
}

// Whether every mask of a table row shares a bit with its key field.
inline bool Takes(const ScreenKey& m, const ScreenKey& k)
{
    return Shares(m.mode, k.mode) && Shares(m.colour, k.colour) && Shares(m.quality, k.quality) &&
           Shares(m.imageType, k.imageType) && Shares(m.screen, k.screen) && Shares(m.guarantee, k.guarantee) &&
           Shares(m.halftone, k.halftone);
}

inline bool Takes(const ColorConversionKey& m, const ColorConversionKey& k)
{
    return Shares(m.mode, k.mode) && Shares(m.colour, k.colour) && Shares(m.quality, k.quality) &&
           Shares(m.imageType, k.imageType) && Shares(m.guarantee, k.guarantee);
}

inline bool Takes(const ResolutionKey& m, const ResolutionKey& k)
{
    return Shares(m.quality, k.quality) && Shares(m.colour, k.colour) && Shares(m.halftone, k.halftone) &&
           Shares(m.guarantee, k.guarantee);
}

// The first of the rows whose masks take the key; null when none does.
template <typename Row, typename Key>
const Row* FirstRow(const Row* rows, int count, const Key& key)
{
    for (int i = 0; i < count; ++i)
        if (Takes(rows[i].masks, key)) return &rows[i];
    return nullptr;
}

}  // namespace Kvpf
