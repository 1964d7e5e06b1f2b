// The global and local allocators and private heaps. Every block is tracked:
// freeing, locking or sizing something that is not a live block fails with
// ERROR_INVALID_HANDLE instead of touching memory.
#pragma once

#include "win/types.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_NOCOMPACT 0x0010u
#define GMEM_NODISCARD 0x0020u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_MODIFY 0x0080u
#define GMEM_DISCARDABLE 0x0100u
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GMEM_LOCKCOUNT 0x00FFu

#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_ZEROINIT 0x0040u
#define LMEM_MODIFY 0x0080u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)

#define HEAP_NO_SERIALIZE 0x00000001u
#define HEAP_GENERATE_EXCEPTIONS 0x00000004u
#define HEAP_ZERO_MEMORY 0x00000008u
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010u

extern "C" {

// A fixed block's handle is its address; a moveable block's handle is an
// opaque value that GlobalLock turns into the address (the lock count is
// kept; a moveable block does not move while it is locked).
PLATFORM_API HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
PLATFORM_API HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
PLATFORM_API LPVOID WINAPI GlobalLock(HGLOBAL hMem);
// TRUE while the block stays locked; FALSE with last error NO_ERROR when the
// count reached 0, or ERROR_NOT_LOCKED when it was not locked.
PLATFORM_API BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
PLATFORM_API SIZE_T WINAPI GlobalSize(HGLOBAL hMem);
// The handle of a block given its address (from GlobalLock).
PLATFORM_API HGLOBAL WINAPI GlobalHandle(LPCVOID pMem);
// Null on success, else the handle.
PLATFORM_API HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);

PLATFORM_API HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
PLATFORM_API HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
PLATFORM_API LPVOID WINAPI LocalLock(HLOCAL hMem);
PLATFORM_API BOOL WINAPI LocalUnlock(HLOCAL hMem);
PLATFORM_API SIZE_T WINAPI LocalSize(HLOCAL hMem);
PLATFORM_API HLOCAL WINAPI LocalFree(HLOCAL hMem);

// A private heap. dwMaximumSize 0 lets it grow without bound; otherwise the
// bytes of its live blocks never exceed it (HeapAlloc then fails with
PLATFORM_API HANDLE WINAPI HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize);
PLATFORM_API BOOL WINAPI HeapDestroy(HANDLE hHeap);
PLATFORM_API HANDLE WINAPI GetProcessHeap();
PLATFORM_API LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
PLATFORM_API LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes);
PLATFORM_API BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
// (SIZE_T)-1 when the block is not one of the heap's.
PLATFORM_API SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem);
}
