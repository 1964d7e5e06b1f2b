// Reading the answers of device models in tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "devicemodel.h"

namespace Kvpf::modeltest {

// A wide answer of Latin-1 characters as narrow text.
inline std::string Wide(const BYTE* data)
{
    std::string text;
    for (const auto* c = reinterpret_cast<const WCHAR*>(data); *c != 0; ++c) text.push_back(static_cast<char>(*c));
    return text;
}

// The feature's "DisplayName" is the expected wide text, answered as such,
// and asking again answers the very same kept text.
inline void ExpectKeptDisplayName(CDeviceModel& model, const char* feature, const std::string& expected)
{
    DWORD type = 0, size = 0;
    const BYTE* first = nullptr;
    const BYTE* again = nullptr;
    ASSERT_EQ(model.GetFeatureAttribute(feature, "DisplayName", &type, &first, &size), S_OK);
    EXPECT_EQ(Wide(first), expected);
    EXPECT_EQ(type, static_cast<DWORD>(kADT_UNICODE));
    EXPECT_EQ(size, 2 * (expected.size() + 1));
    ASSERT_EQ(model.GetFeatureAttribute(feature, "DisplayName", &type, &again, &size), S_OK);
    EXPECT_EQ(again, first);
}

}  // namespace Kvpf::modeltest
