// SHCreateDirectoryExW: a folder with the folders above it, one
// CreateDirectoryW a level, so that each level fails as that call fails.
#include <string>

#include "api_call.h"
#include "win/files.h"
#include "win/shell.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// "C:\..." or "\\server\..." : the shell refuses relative paths.
bool IsAbsolute(const std::u16string& path)
{
    if (path.size() >= 3 && path[1] == u':' && IsSeparator(path[2])) return true;
    return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

DWORD CreateLevels(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
    // Each prefix that ends before a separator, from the drive down.
    for (std::size_t at = 3; at <= path.size(); ++at) {
        if (at != path.size() && !IsSeparator(path[at])) continue;
        if (IsSeparator(path[at - 1])) continue;
        const std::u16string level = path.substr(0, at);
        if (CreateDirectoryW(level.c_str(), nullptr)) continue;
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS && at != path.size()) continue;
        return error;
    }
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" PLATFORM_API int WINAPI SHCreateDirectoryExW(HWND, LPCWSTR pszPath, const void* psa)
{
    return platform::CodeAndLastErrorCall("SHCreateDirectoryExW", [&]() -> int {
        if (psa != nullptr) return ERROR_INVALID_PARAMETER;
        if (pszPath == nullptr || *pszPath == 0 || !IsAbsolute(pszPath)) return ERROR_BAD_PATHNAME;
        return static_cast<int>(CreateLevels(pszPath));
    });
}
