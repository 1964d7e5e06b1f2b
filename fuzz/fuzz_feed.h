// The bytes of one fuzz input read as a stream of answers: once the input is
// used up every further answer is zero, so a short input still drives a
// whole run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzzsupport {

struct Feed {
    const std::uint8_t* at = nullptr;
    std::size_t left = 0;

    std::uint8_t Byte()
    {
        if (left == 0) return 0;
        --left;
        return *at++;
    }
    // `count` bytes into `out`, zeros past the end of the input.
    void Bytes(void* out, std::size_t count)
    {
        const std::size_t take = std::min(count, left);
        if (take != 0) std::memcpy(out, at, take);
        std::memset(static_cast<std::uint8_t*>(out) + take, 0, count - take);
        at += take;
        left -= take;
    }
};

}  // namespace fuzzsupport
