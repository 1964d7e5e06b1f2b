// The spooler's Get/Enum calls hand out structures and the strings they point
// to in one caller's buffer, sized by a first call. This runs such a call
// through the whole protocol and checks it on the way.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "win/types.h"

namespace testsupport {

// Calls call(buffer, size, &needed) without a buffer, with one byte too few
// and with the size asked for: the first two must fail with
// ERROR_INSUFFICIENT_BUFFER, give the same size and write nothing; the last
// must succeed. Returns the filled buffer.
template <class Call>
std::vector<BYTE> FetchThroughSizeProtocol(Call call)
{
    DWORD needed = 0;
    SetLastError(0);
    EXPECT_FALSE(call(nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_GT(needed, 0u);
    if (needed == 0) return {};
    std::vector<BYTE> small(needed - 1, 0xCD);
    DWORD again = 0;
    EXPECT_FALSE(call(small.data(), needed - 1, &again));
    EXPECT_EQ(again, needed);
    EXPECT_EQ(small, std::vector<BYTE>(needed - 1, 0xCD)) << "nothing written to a small buffer";
    std::vector<BYTE> buffer(needed, 0xCD);
    EXPECT_TRUE(call(buffer.data(), needed, &again)) << GetLastError();
    return buffer;
}

// Whether p points into the block.
inline bool InsideBlock(const std::vector<BYTE>& block, const void* p)
{
    auto at = static_cast<const BYTE*>(p);
    return at >= block.data() && at < block.data() + block.size();
}

}  // namespace testsupport
