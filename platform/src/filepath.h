// Windows file names on the host: checking and mapping a name, the error
// codes of host failures, read-only permission bits and file times.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace platform {

// Maps a Windows file name to a host path. False (last error set) for a null
// name (ERROR_INVALID_PARAMETER), an empty one (ERROR_PATH_NOT_FOUND), one
// with characters no Windows name may hold or with wildcards unless
// `allowWildcards` (ERROR_INVALID_NAME), or one that leaves its drive.
bool ToHostPath(LPCWSTR name, std::string& host, bool allowWildcards = false);
// True when a character of name cannot stand in a file name ('*' and '?'
// only count when wildcards are not allowed).
bool HasInvalidNameChar(std::u16string_view name, bool allowWildcards);

// Folder of a host path ("." for a bare name: the current folder).
std::string HostParent(const std::string& host);

// The Windows error for a failed host call on `host`: ENOENT distinguishes a
// missing file (ERROR_FILE_NOT_FOUND) from a missing folder on the way
// (ERROR_PATH_NOT_FOUND).
DWORD ErrorFromErrno(int err, const std::string& host);

// A file or folder without any write permission bit is read-only, for every
// host user (root included).
inline bool IsReadOnlyMode(mode_t mode) { return (mode & 0222) == 0; }

// Checks that entries may be created in or removed from the folder holding
// `host`: ERROR_PATH_NOT_FOUND when it does not exist or is no folder,
// ERROR_ACCESS_DENIED when it is read-only or the host refuses writing.
DWORD CheckFolderWritable(const std::string& host);

// Attributes of a stat result (FILE_ATTRIBUTE_*).
DWORD AttributesOf(const struct stat& st);

// Conversions between host times and FILETIME (100 ns since 1601 UTC).
FILETIME ToFileTime(const struct timespec& ts);
struct timespec FromFileTime(const FILETIME& ft);

// Creation time of an open file (`path` null) or of a named one (birth time
// when the host keeps it, else the last-write time).
FILETIME CreationTimeOf(int fd, const char* path, const struct stat& st);

// Reads a whole host file with reads of its size, not byte by byte (the
// resource libraries are megabytes). False, errno set, when it cannot be
// opened or read or is not a regular file (EACCES; it is opened without
// blocking, so a FIFO never waits); `bytes` then holds nothing.
bool ReadWholeHostFile(const std::string& host, std::vector<std::uint8_t>& bytes);

}  // namespace platform
