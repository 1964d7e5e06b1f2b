// The global/local allocator and private heaps, with every block tracked.
#include "win/memory.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "api_call.h"
#include "machine/machine.h"

namespace {

// Storage owns memory that came from calloc, malloc or realloc, so it must be released with
// std::free. The default deleter of unique_ptr would use delete, which does not match those
// allocators.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Storage = std::unique_ptr<void, FreeDeleter>;

// Allocates at least one byte so that every block has its own address.
Storage Allocate(SIZE_T bytes, bool zero)
{
    SIZE_T n = bytes ? bytes : 1;
    return Storage(zero ? std::calloc(n, 1) : std::malloc(n));
}

// Resizes in place when shrinking; moves (when allowed) when growing.
// Returns false when the block cannot change as asked.
bool Resize(Storage& storage, SIZE_T oldSize, SIZE_T newSize, bool mayMove, bool zero)
{
    if (newSize <= oldSize) return true;
    if (!mayMove) return false;
    void* moved = std::realloc(storage.get(), newSize);
    if (!moved) return false;
    // By now realloc has already disposed of the old block. Giving up the old pointer first keeps
    // reset from freeing it a second time.
    storage.release();
    storage.reset(moved);
    // Clearing starts at the recorded old size because a shrink leaves stale bytes behind. A block
    // of 100 shrunk to 40 and then grown to 80 with zeroing has bytes 40 to 79 cleared, although
    // they held data before.
    if (zero) std::memset(static_cast<char*>(moved) + oldSize, 0, newSize - oldSize);
    return true;
}

// ---- Global and local memory ----

struct GlobalBlock {
    Storage storage;
    // The size the caller asked for. It may be 0 even though Allocate reserved one byte.
    SIZE_T size = 0;
    bool moveable = false;
    // Counted for moveable blocks only; it stays 0 for fixed ones.
    unsigned lockCount = 0;
};

// Holds global and local blocks alike. A fixed block is keyed by its own address, so handle and
// pointer are the same value. A moveable block is keyed by a made-up number and has a second entry
// in handleOf, which must change whenever its address does. The mutex guards both maps and the
// counter.
struct GlobalTable {
    std::mutex lock;
    std::unordered_map<UINT_PTR, GlobalBlock> blocks;  // by handle
    std::unordered_map<UINT_PTR, UINT_PTR> handleOf;    // address of a moveable block -> handle
    UINT_PTR nextMoveable = 0x10004;                    // opaque values, see AllocGlobal
};

GlobalTable& Globals()
{
    static GlobalTable* table = new GlobalTable;  // blocks may be freed during exit
    return *table;
}

UINT_PTR Key(HGLOBAL h) { return reinterpret_cast<UINT_PTR>(h); }

// The caller must hold t.lock and keep it while using the result, since the pointer leads into the
// map and dies when the entry is erased.
GlobalBlock* FindLocked(GlobalTable& t, HGLOBAL h)
{
    auto it = t.blocks.find(Key(h));
    if (it == t.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &it->second;
}

HGLOBAL AllocGlobal(const char* call, UINT flags, SIZE_T bytes)
{
    return platform::LastErrorCall(call, nullptr, [&]() -> HGLOBAL {
        GlobalBlock block;
        block.storage = Allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
        if (!block.storage) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        block.size = bytes;
        block.moveable = (flags & GMEM_MOVEABLE) != 0;
        GlobalTable& t = Globals();
        std::lock_guard<std::mutex> guard(t.lock);
        // The address is read before the block is moved into the map, because the move leaves
        // block.storage empty.
        UINT_PTR handle = reinterpret_cast<UINT_PTR>(block.storage.get());
        if (block.moveable) {
            handle = t.nextMoveable;
            // The first handles are 0x10004, 0x10014 and 0x10024. Freed values are not handed out
            // again by this counter.
            t.nextMoveable += 16;  // 4 modulo 16: never a block address
            t.handleOf[reinterpret_cast<UINT_PTR>(block.storage.get())] = handle;
        }
        t.blocks.emplace(handle, std::move(block));
        return reinterpret_cast<HGLOBAL>(handle);
    });
}

// A moveable block keeps its handle even if its memory moves. A fixed block that moves gets a new
// handle, its new address, and the old handle stops being valid. When growth fails, the block
// stays as it was under its old handle.
HGLOBAL ReAllocGlobal(HGLOBAL h, SIZE_T bytes, UINT flags)
{
    GlobalTable& t = Globals();
    std::lock_guard<std::mutex> guard(t.lock);
    GlobalBlock* block = FindLocked(t, h);
    if (!block) return nullptr;
    if (flags & GMEM_MODIFY) {
        // Only a fixed block can be made moveable; the handle stays valid
        // as its address, as on the real system.
        return h;
    }
    // A fixed or locked block may move only when GMEM_MOVEABLE is given.
    bool mayMove = (block->moveable && block->lockCount == 0) || (flags & GMEM_MOVEABLE);
    UINT_PTR oldAddress = reinterpret_cast<UINT_PTR>(block->storage.get());
    if (!Resize(block->storage, block->size, bytes, mayMove, (flags & GMEM_ZEROINIT) != 0)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block->size = bytes;
    UINT_PTR newAddress = reinterpret_cast<UINT_PTR>(block->storage.get());
    if (newAddress == oldAddress) return h;
    if (block->moveable) {
        // The handle is unchanged, so only the reverse lookup used by GlobalHandle has to follow
        // the new address.
        t.handleOf.erase(oldAddress);
        t.handleOf[newAddress] = Key(h);
        return h;
    }
    // The entry has to be filed under a new key. Moving the block out first matters because
    // erasing the old entry would otherwise free the memory just resized.
    GlobalBlock moved = std::move(*block);
    t.blocks.erase(Key(h));
    t.blocks.emplace(newAddress, std::move(moved));
    return reinterpret_cast<HGLOBAL>(newAddress);
}

LPVOID LockGlobal(HGLOBAL h)
{
    GlobalTable& t = Globals();
    std::lock_guard<std::mutex> guard(t.lock);
    GlobalBlock* block = FindLocked(t, h);
    if (!block) return nullptr;
    // A non-zero count stops ReAllocGlobal from moving the block unless GMEM_MOVEABLE is passed.
    // Counting stops at GMEM_LOCKCOUNT, though the address is still returned.
    if (block->moveable && block->lockCount < GMEM_LOCKCOUNT) ++block->lockCount;
    return block->storage.get();
}

// TRUE means the block is still locked, or is fixed and needs no lock. FALSE covers both failure
// and the last unlock, so callers tell them apart by the last error: NO_ERROR marks the last
// unlock.
BOOL UnlockGlobal(HGLOBAL h)
{
    GlobalTable& t = Globals();
    std::lock_guard<std::mutex> guard(t.lock);
    GlobalBlock* block = FindLocked(t, h);
    if (!block) return FALSE;
    if (!block->moveable) return TRUE;
    if (block->lockCount == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->lockCount == 0) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    return TRUE;
}

SIZE_T SizeGlobal(HGLOBAL h)
{
    GlobalTable& t = Globals();
    std::lock_guard<std::mutex> guard(t.lock);
    GlobalBlock* block = FindLocked(t, h);
    return block ? block->size : 0;
}

// Returns null on success and the handle itself on failure; a null handle counts as success.
HGLOBAL FreeGlobal(HGLOBAL h)
{
    if (!h) return nullptr;
    // Declared outside the locked scope so that the memory is freed after the table lock is
    // released.
    Storage released;
    {
        GlobalTable& t = Globals();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.blocks.find(Key(h));
        if (it == t.blocks.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return h;
        }
        if (it->second.moveable) t.handleOf.erase(reinterpret_cast<UINT_PTR>(it->second.storage.get()));
        released = std::move(it->second.storage);
        t.blocks.erase(it);
    }
    return nullptr;
}

// ---- Heaps ----

struct Heap {
    // A heap's own mutex guards its blocks and used; maximum does not change after construction.
    explicit Heap(SIZE_T max) : maximum(max) {}
    std::mutex lock;
    SIZE_T maximum;  // 0: no limit
    // Sum of the recorded sizes of the blocks, without allocator overhead. A zero-byte block adds
    // nothing.
    SIZE_T used = 0;
    std::unordered_map<UINT_PTR, std::pair<Storage, SIZE_T>> blocks;
};

// Maps each heap handle, which is the address of its Heap object, to shared ownership of that
// heap. The process heap sits in the same map, so lookups treat it like any other. The table mutex
// covers only lookup, insertion and removal; work inside a heap runs under that heap's own mutex.
struct HeapTable {
    std::mutex lock;
    std::map<UINT_PTR, std::shared_ptr<Heap>> heaps;
    std::shared_ptr<Heap> process;
};

HeapTable& Heaps()
{
    // The process heap is registered inside the initializer, so no caller can see the table
    // without it.
    static HeapTable* table = [] {
        auto* t = new HeapTable;  // the process heap lives until the process ends
        t->process = std::make_shared<Heap>(0);
        t->heaps[reinterpret_cast<UINT_PTR>(t->process.get())] = t->process;
        return t;
    }();
    return *table;
}

// Returning a shared_ptr rather than a reference keeps the heap alive for the caller after the
// table lock is released, even if another thread calls HeapDestroy meanwhile.
std::shared_ptr<Heap> FindHeap(HANDLE h)
{
    HeapTable& t = Heaps();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.heaps.find(reinterpret_cast<UINT_PTR>(h));
    if (it == t.heaps.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

bool WithinLimit(const Heap& heap, SIZE_T used, SIZE_T extra)
{
    // Written as a subtraction because used + extra could wrap around. Testing extra against
    // maximum first keeps the subtraction from wrapping too. With maximum 100 and used 70, an
    // extra of 40 is refused since 70 is above 60, while 30 just fits.
    return heap.maximum == 0 || (extra <= heap.maximum && used <= heap.maximum - extra);
}

}  // namespace

extern "C" {

PLATFORM_API HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) { return AllocGlobal("GlobalAlloc", uFlags, dwBytes); }
PLATFORM_API HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) { return ReAllocGlobal(hMem, dwBytes, uFlags); }
PLATFORM_API LPVOID WINAPI GlobalLock(HGLOBAL hMem) { return LockGlobal(hMem); }
PLATFORM_API BOOL WINAPI GlobalUnlock(HGLOBAL hMem) { return UnlockGlobal(hMem); }
PLATFORM_API SIZE_T WINAPI GlobalSize(HGLOBAL hMem) { return SizeGlobal(hMem); }
PLATFORM_API HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) { return FreeGlobal(hMem); }

// Accepts only the exact start address of a block, not a pointer into its middle.
PLATFORM_API HGLOBAL WINAPI GlobalHandle(LPCVOID pMem)
{
    GlobalTable& t = Globals();
    std::lock_guard<std::mutex> guard(t.lock);
    auto address = reinterpret_cast<UINT_PTR>(pMem);
    if (auto it = t.handleOf.find(address); it != t.handleOf.end()) return reinterpret_cast<HGLOBAL>(it->second);
    // Moveable blocks are keyed by made-up handles here, so the check stops such a handle from
    // being accepted as an address.
    if (auto it = t.blocks.find(address); it != t.blocks.end() && !it->second.moveable)
        return reinterpret_cast<HGLOBAL>(address);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// The Local functions share the table and helpers of the Global ones, so a handle from either
// family works with both.
PLATFORM_API HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) { return AllocGlobal("LocalAlloc", uFlags, uBytes); }
PLATFORM_API HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) { return ReAllocGlobal(hMem, uBytes, uFlags); }
PLATFORM_API LPVOID WINAPI LocalLock(HLOCAL hMem) { return LockGlobal(hMem); }
PLATFORM_API BOOL WINAPI LocalUnlock(HLOCAL hMem) { return UnlockGlobal(hMem); }
PLATFORM_API SIZE_T WINAPI LocalSize(HLOCAL hMem) { return SizeGlobal(hMem); }
PLATFORM_API HLOCAL WINAPI LocalFree(HLOCAL hMem) { return FreeGlobal(hMem); }

PLATFORM_API HANDLE WINAPI HeapCreate(DWORD, SIZE_T, SIZE_T dwMaximumSize)
{
    return platform::LastErrorCall("HeapCreate", nullptr, [&]() -> HANDLE {
        auto heap = std::make_shared<Heap>(dwMaximumSize);
        HeapTable& t = Heaps();
        std::lock_guard<std::mutex> guard(t.lock);
        // The key is taken before the move on the next line, which empties heap.
        auto key = reinterpret_cast<UINT_PTR>(heap.get());
        t.heaps[key] = std::move(heap);
        return reinterpret_cast<HANDLE>(key);
    });
}

PLATFORM_API BOOL WINAPI HeapDestroy(HANDLE hHeap)
{
    // Outlives the locked scope below, so a heap with many blocks is not torn down while the table
    // is locked. A call still running in another thread holds its own reference and delays the
    // teardown until it finishes.
    std::shared_ptr<Heap> heap;
    {
        HeapTable& t = Heaps();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.heaps.find(reinterpret_cast<UINT_PTR>(hHeap));
        // The process heap cannot be destroyed; asking for it fails just like an unknown handle.
        if (it == t.heaps.end() || it->second == t.process) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        heap = std::move(it->second);
        t.heaps.erase(it);
    }
    return TRUE;  // the blocks go with the last reference
}

PLATFORM_API HANDLE WINAPI GetProcessHeap() { return reinterpret_cast<HANDLE>(Heaps().process.get()); }

PLATFORM_API LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes)
{
    return platform::LastErrorCall("HeapAlloc", nullptr, [&]() -> LPVOID {
        std::shared_ptr<Heap> heap = FindHeap(hHeap);
        if (!heap) return nullptr;
        std::lock_guard<std::mutex> guard(heap->lock);
        if (!WithinLimit(*heap, heap->used, dwBytes)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        Storage storage = Allocate(dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0);
        if (!storage) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // Read before storage is moved into the map, since afterwards storage no longer holds the
        // address.
        void* p = storage.get();
        heap->blocks.emplace(reinterpret_cast<UINT_PTR>(p), std::make_pair(std::move(storage), dwBytes));
        heap->used += dwBytes;
        return p;
    });
}

PLATFORM_API LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes)
{
    std::shared_ptr<Heap> heap = FindHeap(hHeap);
    if (!heap) return nullptr;
    std::lock_guard<std::mutex> guard(heap->lock);
    auto it = heap->blocks.find(reinterpret_cast<UINT_PTR>(lpMem));
    if (it == heap->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SIZE_T oldSize = it->second.second;
    // The old size is taken off first because the new size replaces it. With maximum 100, used 90
    // and a block growing from 40 to 50, the test is 50 + 50 against 100, which fits.
    if (dwBytes > oldSize && !WithinLimit(*heap, heap->used - oldSize, dwBytes)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Storage storage = std::move(it->second.first);
    bool ok = Resize(storage, oldSize, dwBytes, !(dwFlags & HEAP_REALLOC_IN_PLACE_ONLY),
                     (dwFlags & HEAP_ZERO_MEMORY) != 0);
    // The address is the key and may have changed, so the entry is removed and filed again. This
    // also happens when resizing failed: storage then still owns the old block, which goes back
    // with its old size.
    heap->blocks.erase(it);
    void* p = storage.get();
    SIZE_T size = ok ? dwBytes : oldSize;
    heap->blocks.emplace(reinterpret_cast<UINT_PTR>(p), std::make_pair(std::move(storage), size));
    // A failed resize leaves the total unchanged because size equals oldSize. Growing a block from
    // 40 to 70 with used at 100 gives 130.
    heap->used = heap->used - oldSize + size;
    if (!ok) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return p;
}

PLATFORM_API BOOL WINAPI HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem)
{
    std::shared_ptr<Heap> heap = FindHeap(hHeap);
    if (!heap) return FALSE;
    if (!lpMem) return TRUE;
    // Declared before the guard, so it is destroyed after it: the memory is freed once the heap
    // lock has been released.
    Storage released;
    std::lock_guard<std::mutex> guard(heap->lock);
    auto it = heap->blocks.find(reinterpret_cast<UINT_PTR>(lpMem));
    if (it == heap->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    heap->used -= it->second.second;
    released = std::move(it->second.first);
    heap->blocks.erase(it);
    return TRUE;
}

PLATFORM_API SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem)
{
    std::shared_ptr<Heap> heap = FindHeap(hHeap);
    // Failure is reported as the largest SIZE_T because 0 is a valid size for a block.
    if (!heap) return static_cast<SIZE_T>(-1);
    std::lock_guard<std::mutex> guard(heap->lock);
    auto it = heap->blocks.find(reinterpret_cast<UINT_PTR>(lpMem));
    if (it == heap->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<SIZE_T>(-1);
    }
    return it->second.second;
}

}  // extern "C"
