/*
 * Allocates heap blocks that carry their own header, so a block can later be resized or freed
 * without naming its heap again. The header records the owning heap, the payload size and a
 * pointer to the payload right behind it. Resizing and freeing first check that header. A default
 * heap, shared through an atomic handle, serves allocations that name none and must be set before
 * them.
 */
#include "common/memory.h"

#include <atomic>
#include <cstring>

#include "support/levellog.h"
#include "win/memory.h"

namespace Kvpf {
namespace {

std::atomic<HANDLE> g_privateHeap{nullptr};

constexpr DWORD kHeaderSize = sizeof(MemBlock);

void FillHeader(MemBlock* block, HANDLE heap, DWORD size)
{
    block->signature = kMemBlockSignature;
    block->heap = heap;
    block->size = size;
    block->data = reinterpret_cast<BYTE*>(block) + kHeaderSize;
}

}  // namespace

HANDLE GetPrivateHeap()
{
    return g_privateHeap.load();
}

void SetPrivateHeap(HANDLE heap)
{
    g_privateHeap.store(heap);
}

MemBlock* allocMemBlock(HANDLE heap, DWORD size)
{
    if (heap == nullptr) heap = GetPrivateHeap();
    // Subtracting the header from the limit keeps this test itself from wrapping, as size +
    // kHeaderSize could in 32 bits.
    if (heap == nullptr || size > 0xFFFFFFFFu - kHeaderSize) return nullptr;
    auto* block = static_cast<MemBlock*>(HeapAlloc(heap, 0, static_cast<SIZE_T>(size) + kHeaderSize));
    if (block == nullptr) return nullptr;
    FillHeader(block, heap, size);
    return block;
}

bool isValidMemBlock(const MemBlock* block)
{
    // The self-pointer test also rejects a header copied to another address, since its data still
    // points behind the original.
    if (block != nullptr && block->signature == kMemBlockSignature &&
        block->data == reinterpret_cast<const BYTE*>(block) + kHeaderSize)
        return true;
    Kvps::DebugLogPrintf(1, __FILE__, __LINE__, "", "Invalid MemBlock, addr = %08x.\n",
                         static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(block)));
    return false;
}

MemBlock* reallocMemBlock(MemBlock* block, DWORD size)
{
    if (!isValidMemBlock(block) || size > 0xFFFFFFFFu - kHeaderSize) return nullptr;
    HANDLE heap = block->heap;
    auto* grown = static_cast<MemBlock*>(HeapReAlloc(heap, 0, block, static_cast<SIZE_T>(size) + kHeaderSize));
    Kvps::DebugLogPrintf(1, __FILE__, __LINE__, "", "reallocMemBlock: pOld = 0x%08x pNew = 0x%08x dwSize = 0x%08x",
                         static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(block)),
                         static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(grown)), static_cast<unsigned>(size));
    if (grown != nullptr) {
        // The block may have moved, so data must be recomputed from the new address.
        FillHeader(grown, heap, size);
        return grown;
    }
    // The old block goes only once its data has a new home: a block that
    // cannot move stays whole with its owner.
    MemBlock* fresh = allocMemBlock(heap, size);
    if (fresh == nullptr) return nullptr;
    // Shrinking 100 bytes to 40 copies 40; growing 100 to 300 copies 100 and leaves the other 200
    // uninitialised.
    std::memcpy(fresh->data, block->data, block->size < size ? block->size : size);
    freeMemBlock(block);
    return fresh;
}

void freeMemBlock(MemBlock* block)
{
    if (!isValidMemBlock(block)) return;
    HeapFree(block->heap, 0, block);
}

}  // namespace Kvpf
