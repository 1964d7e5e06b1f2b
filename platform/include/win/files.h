// Files, folders, directory searches, file times and the machine's special
// folders. Paths are Windows paths ("C:\x\y"); they are mapped to the host
// through machine::HostPath.
//
// Share modes are honoured between every handle of the machine, also across
// processes: each handle holds open-file-description locks on marker bytes
// far past the end of the file (one per access right and one per refused
// share), so a second open, a delete or a rename checks what the holders
// allow. The check is made under a machine-wide lock file.
//
// Read-only: a file or folder without any write permission bit is read-only
// (FILE_ATTRIBUTE_READONLY); opening it for writing, or creating, deleting or
// renaming an entry in such a folder, fails with ERROR_ACCESS_DENIED even for
// a host user (root) whom the host would let through.
#pragma once

#include "win/handleapi.h"
#include "win/types.h"

// Access rights (shared names guarded: other areas define them too).
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_EA 0x0008u
#define FILE_WRITE_EA 0x0010u
#define FILE_EXECUTE 0x0020u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u

// Share modes.
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

// Creation dispositions.
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

// Attributes and flags.
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u  // a symbolic link
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
#define FILE_FLAG_OPEN_REPARSE_POINT 0x00200000u

// File pointer.
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

// MoveFileExW flags.
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;  // with OffsetHigh: where a read or write starts
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
using PWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
static_assert(sizeof(WIN32_FIND_DATAW) == 592);

struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};
using LPBY_HANDLE_FILE_INFORMATION = BY_HANDLE_FILE_INFORMATION*;
static_assert(sizeof(BY_HANDLE_FILE_INFORMATION) == 52);

extern "C" {

// Handles. FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder (for its
// times); FILE_FLAG_DELETE_ON_CLOSE deletes the file when the handle closes.
// FILE_FLAG_OPEN_REPARSE_POINT opens a symbolic link itself instead of its
// target: the handle reads no data (a link has none), refuses writing with
// ERROR_ACCESS_DENIED, and GetFileInformationByHandle reports
// FILE_ATTRIBUTE_REPARSE_POINT; replacing or truncating a link through it
// is refused the same way.
// CREATE_ALWAYS and OPEN_ALWAYS over an existing file succeed with the last
// error ERROR_ALREADY_EXISTS (else 0).
// A name that is neither a regular file nor a folder (a FIFO, a device, a
// socket, or a link to one) fails at once with ERROR_ACCESS_DENIED, as an
// open of a device the caller has no right to: the open never waits.
PLATFORM_API HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                       LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                       DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                       HANDLE hTemplateFile);
// The narrow form: the name in the ANSI code page (a name that does not
// convert: ERROR_NO_UNICODE_TRANSLATION), then as CreateFileW.
PLATFORM_API HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                       LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                       DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                       HANDLE hTemplateFile);
// With an OVERLAPPED the transfer starts at its offset (the handles are
// synchronous: the call completes before it returns).
PLATFORM_API BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                  LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
PLATFORM_API BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                   LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
PLATFORM_API DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove,
                                         PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
PLATFORM_API BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                                          LARGE_INTEGER* lpNewFilePointer, DWORD dwMoveMethod);
PLATFORM_API BOOL WINAPI SetEndOfFile(HANDLE hFile);
PLATFORM_API BOOL WINAPI FlushFileBuffers(HANDLE hFile);
PLATFORM_API DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
PLATFORM_API BOOL WINAPI GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize);
// Attributes (a link opened by FILE_FLAG_OPEN_REPARSE_POINT adds
// FILE_ATTRIBUTE_REPARSE_POINT), times, size, the number of names (hard
// links) the file has, and the volume and file numbers that tell two handles
// of one file. ERROR_INVALID_PARAMETER without an output.
PLATFORM_API BOOL WINAPI GetFileInformationByHandle(HANDLE hFile,
                                                    LPBY_HANDLE_FILE_INFORMATION lpFileInformation);
// Times in 100-ns units since 1601-01-01 UTC. Setting needs write access;
// a time set through a handle stays even when the handle writes afterwards.
// The creation time cannot be changed on the host and is ignored when set.
PLATFORM_API BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime,
                                     LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime);
PLATFORM_API BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime,
                                     const FILETIME* lpLastAccessTime,
                                     const FILETIME* lpLastWriteTime);

// Names.
// Attributes of the file a path names; a symbolic link adds
// FILE_ATTRIBUTE_REPARSE_POINT to those of its target.
PLATFORM_API DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);
// FILE_ATTRIBUTE_READONLY clears (or restores) the write permission bits;
// the other attributes are accepted and not kept.
PLATFORM_API BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);
PLATFORM_API BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);
PLATFORM_API BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName,
                                   BOOL bFailIfExists);
PLATFORM_API BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName,
                                     DWORD dwFlags);
PLATFORM_API BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
PLATFORM_API BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName,
                                          LPSECURITY_ATTRIBUTES lpSecurityAttributes);
PLATFORM_API BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName);
// The process's current folder as a machine path ("C:\..." inside the
// machine's drives, else the host's own path with backslashes). Size
// protocol as GetTempPathW: the characters written without the terminator,
// or the size needed with it when the buffer is too small; 0 with the last
// error when the folder cannot be read (it was removed).
PLATFORM_API DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
// Absolute form of a path ("." and ".." resolved; a relative path is taken
// from the host's current folder). Size protocol as GetTempPathW.
PLATFORM_API DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength,
                                           LPWSTR lpBuffer, LPWSTR* lpFilePart);

// Directory searches: the last path component may hold '*' and '?' and is
// matched without regard to case, with the wildcard rules of the real system
// ("*.*" and "name.*" also match names without an extension, "*." only
// those; '?' may match nothing before a '.' or at the end). "." and ".."
// are listed (outside a drive's root) for a pattern that matches them.
// Results come "." and ".." first, then in upper-cased name order, as the
// real system lists a folder.
PLATFORM_API HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
PLATFORM_API BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
PLATFORM_API BOOL WINAPI FindClose(HANDLE hFindFile);

// Folders of the machine. Size protocol: when the buffer (in characters)
// holds the text and its terminator, the text's length without the
// terminator; else the size needed including the terminator, nothing copied.
// The temporary folder is the process's TMP variable (else TEMP, else the
// user's "C:\Users\<user>\AppData\Local\Temp\"), with a trailing backslash;
// it is created when missing.
PLATFORM_API DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);
// "<path>\<up to 3 prefix chars><hex number>.tmp". With uUnique 0 a free
// number is found, the empty file is created and the number returned; with
// another uUnique the name is only built. 0 on failure (ERROR_DIRECTORY when
// the folder does not exist).
PLATFORM_API UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                                          LPWSTR lpTempFileName);
PLATFORM_API UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
PLATFORM_API UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);

}  // extern "C"
