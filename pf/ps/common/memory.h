// Blocks on the rendering plug-in's private heap. Every block carries a
// 32-byte header in front of its data: the signature 'KVpD', the heap it
// came from, the data size and a pointer to the data (just behind the
// header). A block is valid when it is non-null, carries the signature and
// its data pointer is the header's address plus 32.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace Kvpf {

inline constexpr DWORD kMemBlockSignature = 0x4B567044;  // 'KVpD'

struct MemBlock {
    DWORD signature;
    HANDLE heap;
    DWORD size;
    BYTE* data;
};
static_assert(sizeof(MemBlock) == 32, "the block header is 32 bytes");

// The private heap of the process (null before process attach and after
// detach); set by the module's attach and detach.
HANDLE GetPrivateHeap();
void SetPrivateHeap(HANDLE heap);

// size + 32 bytes on the given heap, or on the private heap for a null one;
// null on failure.
MemBlock* allocMemBlock(HANDLE heap, DWORD size);
// Grows or shrinks a block on its own heap; on failure a new block is made
// on that heap with the old data copied and the old block freed. Null when
// both fail; the old block is then left as it was, still owned by the caller.
MemBlock* reallocMemBlock(MemBlock* block, DWORD size);
bool isValidMemBlock(const MemBlock* block);
// Frees a valid block on its own heap; anything else is left alone.
void freeMemBlock(MemBlock* block);

}  // namespace Kvpf
