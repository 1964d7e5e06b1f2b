/*
 * Stores named blocks in the cache and reads back their type, pointer and size. Two rules are
 * pinned: a second store under a name replaces the first, and a null block stores nothing.
 */
#include "support/datacache.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Kvpf;

std::unique_ptr<BYTE[]> Block(const char* text)
{
    // The extra byte is for the terminator, so "A4" makes a block of 3 bytes.
    auto block = std::make_unique<BYTE[]>(std::strlen(text) + 1);
    std::memcpy(block.get(), text, std::strlen(text) + 1);
    return block;
}

TEST(DataCacheTest, StoredEntryIsFoundAndReplaced)
{
    CDataCache cache;
    cache.SetData("PaperSize", 5, Block("A4"), 3);
    cache.SetData("PaperSize", 5, Block("Letter"), 7);

    DWORD type = 0;
    const BYTE* data = nullptr;
    std::int32_t size = 0;
    ASSERT_TRUE(cache.GetData("PaperSize", type, data, size));
    EXPECT_EQ(type, 5u);
    EXPECT_EQ(size, 7);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "Letter");
}

TEST(DataCacheTest, NullBlockAndAbsentKeyChangeNothing)
{
    CDataCache cache;
    cache.SetData("Duplex", 5, nullptr, 4);

    // Starting away from zero shows that a failed lookup leaves the outputs alone.
    DWORD type = 9;
    const BYTE* data = nullptr;
    std::int32_t size = 9;
    EXPECT_FALSE(cache.GetData("Duplex", type, data, size));
    EXPECT_EQ(type, 9u);
    EXPECT_EQ(size, 9);
    EXPECT_EQ(data, nullptr);
}

}  // namespace
