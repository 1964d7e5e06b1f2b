// Global, local and heap memory of the stand-in platform.
#include <gtest/gtest.h>

#include <cstring>

#include "support/machine_fixture.h"
#include "win/memory.h"

namespace {

using MemoryTest = testsupport::MachineTest;

// A moveable handle only names its block; the data must be reached through GlobalLock. Two locks
// below bring the count to 2, so it takes two unlocks to release the block.
TEST_F(MemoryTest, MoveableBlocksLockUnlockAndKeepTheirHandle)
{
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), h);
    EXPECT_EQ(p[15], 0);  // zero-filled
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(GlobalLock(h), p);

    EXPECT_TRUE(GlobalUnlock(h));  // still locked once
    // FALSE has two meanings that only the last error tells apart: NO_ERROR when this call took
    // the count from 1 to 0, ERROR_NOT_LOCKED when it was 0 already.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));

    // The handle survives growth, but the address may change, so the test locks again and uses q
    // instead of p.
    HGLOBAL grown = GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
    EXPECT_EQ(grown, h);
    EXPECT_EQ(GlobalSize(h), 4096u);
    auto* q = static_cast<BYTE*>(GlobalLock(h));
    EXPECT_EQ(q[4095], 0);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(MemoryTest, FixedBlockHandleIsItsAddressAndGrowsOnlyWhenAllowedToMove)
{
    HGLOBAL h = GlobalAlloc(GPTR, 8);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), h);
    std::memcpy(h, "abcdefgh", 8);

    // Flags of 0 forbid a move, and 8 bytes cannot become 4096 in place. The refusal leaves the
    // old block and its size intact.
    EXPECT_EQ(GlobalReAlloc(h, 4096, 0), nullptr);  // in place only
    EXPECT_EQ(GlobalSize(h), 8u);
    // Here GMEM_MOVEABLE is a permission to relocate. Since a fixed handle is an address, only the
    // returned handle may be used from now on.
    HGLOBAL moved = GlobalReAlloc(h, 4096, GMEM_MOVEABLE);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(std::memcmp(moved, "abcdefgh", 8), 0);
    EXPECT_EQ(GlobalSize(moved), 4096u);
    EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST_F(MemoryTest, BadOrRepeatedFreesFailInsteadOfCorruptingMemory)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_EQ(GlobalFree(h), nullptr);

    // GlobalFree returns null on success and the handle itself on failure, so getting h back means
    // the second free was refused.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    int local = 0;
    EXPECT_EQ(LocalFree(&local), static_cast<HLOCAL>(&local));
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST_F(MemoryTest, LocalAndGlobalShareOneAllocator)
{
    // LPTR memory is measured and freed here by the Global functions, so a handle from one family
    // must be accepted by the other.
    HLOCAL h = LocalAlloc(LPTR, 32);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 32u);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(MemoryTest, HeapHonoursItsMaximumSize)
{
    HANDLE heap = HeapCreate(0, 0, 1000);
    ASSERT_NE(heap, nullptr);
    void* a = HeapAlloc(heap, HEAP_ZERO_MEMORY, 600);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(static_cast<BYTE*>(a)[599], 0);

    // The limit counts live blocks together: 600 + 500 exceeds 1000.
    EXPECT_EQ(HeapAlloc(heap, 0, 500), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(HeapReAlloc(heap, 0, a, 1001), nullptr);
    EXPECT_EQ(HeapSize(heap, 0, a), 600u);

    ASSERT_TRUE(HeapFree(heap, 0, a));
    // With the 600 bytes returned, a request for the full 1000 fits. This block is not freed
    // singly, because HeapDestroy releases it with the heap.
    void* b = HeapAlloc(heap, 0, 1000);
    EXPECT_NE(b, nullptr);
    EXPECT_TRUE(HeapDestroy(heap));
}

TEST_F(MemoryTest, HeapRefusesForeignBlocksAndDestroyedHeaps)
{
    HANDLE one = HeapCreate(0, 0, 0);
    HANDLE two = HeapCreate(0, 0, 0);
    void* p = HeapAlloc(one, 0, 10);

    // A maximum of 0 makes both heaps growable, so only ownership decides here. The refused free
    // must leave p valid for its own heap.
    EXPECT_FALSE(HeapFree(two, 0, p));
    EXPECT_TRUE(HeapFree(one, 0, p));
    EXPECT_FALSE(HeapFree(one, 0, p));  // twice
    EXPECT_TRUE(HeapDestroy(one));
    EXPECT_EQ(HeapAlloc(one, 0, 1), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(HeapDestroy(GetProcessHeap()));
    EXPECT_TRUE(HeapDestroy(two));
}

TEST_F(MemoryTest, InPlaceReallocationNeverMovesTheBlock)
{
    HANDLE heap = GetProcessHeap();
    void* p = HeapAlloc(heap, 0, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 32), p);
    // One megabyte cannot be had without moving, so the call fails and p stays a live block of 32
    // bytes.
    EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 1 << 20), nullptr);
    EXPECT_EQ(HeapSize(heap, 0, p), 32u);
    EXPECT_TRUE(HeapFree(heap, 0, p));
}

}  // namespace
