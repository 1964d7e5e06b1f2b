// The process's current folder, read from the host process's own.
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "machine/machine.h"
#include "win/files.h"

extern "C" {

// Converts the host's folder to a Windows path before measuring it, so the size asked for and the
// count returned are both in UTF-16 units of the converted path.
DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    char host[PATH_MAX];
    if (::getcwd(host, sizeof host) == nullptr) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return 0;
    }
    const std::u16string path = machine::WindowsPath(host);
    // For a 7-character path, a short buffer gets 8 back, with the terminator, and success gets 7,
    // without it.
    if (lpBuffer == nullptr || nBufferLength < path.size() + 1) {
        if (lpBuffer == nullptr && nBufferLength != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return static_cast<DWORD>(path.size() + 1);
    }
    path.copy(lpBuffer, path.size());
    lpBuffer[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

}  // extern "C"
