// File mappings: a section over an open file (or over fresh zeroed memory)
// and views of it in the address space, over the host's mmap.
//
// A section keeps its file open, with the share rights of the handle it was
// made from, until the section handle and every view of it are gone: closing
// the file handle after mapping is the usual pattern. While it lives, an open
// that its share mode refuses (a writer, when the handle shared only reading)
// fails with ERROR_SHARING_VIOLATION, so the file cannot be truncated under a
// view through this layer. The pages of a view (up to 64 MB) are entered
// when it is mapped, which the caller only notices in the time it takes.
//
// Errors, as the real calls report them:
// - CreateFileMappingW: ERROR_INVALID_HANDLE (not a file handle),
//   ERROR_ACCESS_DENIED (the handle lacks read access, or write access for
//   PAGE_READWRITE), ERROR_INVALID_PARAMETER (an unknown protection or an
//   unnamed memory section of size 0), ERROR_FILE_INVALID (an empty file
//   mapped at its own size), ERROR_NOT_ENOUGH_MEMORY (a size beyond the end
//   of a file the section may not extend: PAGE_READONLY or PAGE_WRITECOPY),
//   ERROR_NOT_SUPPORTED (a named section: names are not kept).
// - MapViewOfFile: ERROR_INVALID_HANDLE (not a section), ERROR_ACCESS_DENIED
//   (FILE_MAP_WRITE on a section that is not PAGE_READWRITE, or a view
//   reaching past the section's end), ERROR_MAPPED_ALIGNMENT (an offset that
//   is not a multiple of 64 KB), ERROR_FILE_INVALID (the file was cut on the
//   host below the view's end since the section was made: its pages would
//   fault).
// - UnmapViewOfFile: ERROR_INVALID_ADDRESS unless given the base of a view.
#pragma once

#include "win/types.h"

// Protections of a section.
#define PAGE_NOACCESS 0x01u
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u
#define SEC_COMMIT 0x08000000u

// Access of a view.
#define FILE_MAP_COPY 0x0001u   // copy on write: writes stay in this view
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

#define ERROR_FILE_INVALID 1006L
#define ERROR_MAPPED_ALIGNMENT 1132L

extern "C" {

// A section over hFile (INVALID_HANDLE_VALUE: zeroed memory of the given
// size). A maximum size of 0 takes the file's size; a larger size extends a
// file only under PAGE_READWRITE.
PLATFORM_API HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                              DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                              LPCWSTR lpName);
// A view from the offset (a multiple of 64 KB) of dwNumberOfBytesToMap bytes
// (0: to the section's end). FILE_MAP_READ views share the file's pages and
// see later writes to it; FILE_MAP_COPY views may be written, privately.
PLATFORM_API LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess,
                                         DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                                         SIZE_T dwNumberOfBytesToMap);
PLATFORM_API BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress);

}  // extern "C"
