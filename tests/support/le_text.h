// Little-endian values as the bytes of a text, for files and blocks that a
// test builds in memory by joining their parts.
#pragma once

#include <cstdint>
#include <string>

#include "win/littleendian.h"

namespace testsupport {

inline std::string Le16(std::uint16_t value)
{
    std::string bytes;
    win::AppendLe16(bytes, value);
    return bytes;
}

inline std::string Le32(std::uint32_t value)
{
    std::string bytes;
    win::AppendLe32(bytes, value);
    return bytes;
}

}  // namespace testsupport
