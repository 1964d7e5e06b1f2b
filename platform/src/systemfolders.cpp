// The machine's folders and temporary file names.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "filepath.h"
#include "api_call.h"
#include "machine/machine.h"
#include "widetext.h"
#include "win/environment.h"
#include "win/files.h"

namespace {

// Asks for the value twice: the call without a buffer gives the size including the terminator, the
// second fills the buffer and gives the length without it, so "C:\T" yields 5, then 4. An unset
// variable gives an empty string.
std::u16string Variable(const char16_t* name)
{
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::u16string value(size, u'\0');
    DWORD got = GetEnvironmentVariableW(name, value.data(), size);
    // A result not below `size` means the value grew between the two calls and was not copied, so
    // it counts as empty.
    value.resize(got < size ? got : 0);
    return value;
}

// The first variable with a non-empty value wins. The fixed fallback keeps `folder` non-empty,
// which `back()` needs, and callers can append a file name directly.
std::u16string TempFolder()
{
    std::u16string folder = Variable(u"TMP");
    if (folder.empty()) folder = Variable(u"TEMP");
    if (folder.empty()) folder = Variable(u"USERPROFILE");
    if (folder.empty()) folder = u"C:\\Windows";
    if (folder.back() != u'\\') folder += u'\\';
    return folder;
}

}  // namespace

extern "C" {

PLATFORM_API DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    return platform::LastErrorCall("GetTempPathW", 0, [&]() -> DWORD {
        std::u16string folder = TempFolder();
        std::string host;
        // Creating the folder is best effort: a failure lands in `ec`, is ignored, and the path is
        // still returned.
        if (platform::ToHostPath(folder.c_str(), host)) {
            std::error_code ec;
            std::filesystem::create_directories(host, ec);
        }
        // Clears what the lookups of unset variables may have left as the last error.
        SetLastError(ERROR_SUCCESS);
        return platform::CopyWithSizeProtocol(folder, lpBuffer, nBufferLength);
    });
}

PLATFORM_API UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                                          LPWSTR lpTempFileName)
{
    return platform::LastErrorCall("GetTempFileNameW", 0, [&]() -> UINT {
        if (!lpPathName || !lpTempFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::u16string base(lpPathName);
        if (!base.empty() && base.back() != u'\\' && base.back() != u'/') base += u'\\';
        if (lpPrefixString) base += std::u16string_view(lpPrefixString).substr(0, 3);
        // A base of 250 characters is the longest accepted: 250 + 9 = 259, below the 260 of
        // MAX_PATH.
        if (base.size() + 9 >= MAX_PATH) {  // four hex digits, ".tmp" and the terminator
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        // Uses the low 16 bits in upper-case hex without padding: 0x1002A gives "2A.tmp".
        auto nameOf = [&](UINT number) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%X.tmp", number & 0xFFFFu);
            return base + machine::FromUtf8(hex);
        };
        // Copies without a bound of its own, relying on the length check above.
        auto finish = [&](const std::u16string& name, UINT number) {
            name.copy(lpTempFileName, name.size());
            lpTempFileName[name.size()] = 0;
            SetLastError(ERROR_SUCCESS);
            return number;
        };
        // A number chosen by the caller only forms the name: no file is created and the folder is
        // not checked.
        if (uUnique != 0) return finish(nameOf(uUnique), uUnique & 0xFFFFu);

        std::string folder;
        struct stat st {};
        if (!platform::ToHostPath(lpPathName, folder)) return 0;
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return 0;
        }
        // Start where the clock and the process's earlier calls point, then walk
        // the 65,535 numbers until a name can be created.
        static std::atomic<UINT> calls{0};
        auto ticks = static_cast<UINT>(std::chrono::steady_clock::now().time_since_epoch().count() / 1000);
        // The call count, multiplied, moves apart the starts of calls that read the same tick.
        UINT start = (ticks + calls.fetch_add(1) * 7919u) % 0xFFFFu;
        for (UINT i = 0; i < 0xFFFFu; ++i) {
            // Stays within 1 to 65535, since 0 would read as failure: a start of 65534 tries
            // 65535, then wraps to 1.
            UINT number = (start + i) % 0xFFFFu + 1;
            std::u16string name = nameOf(number);
            // CREATE_NEW tests and creates in one step, so two callers cannot win the same name.
            // The empty file stays behind to reserve it.
            HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                CloseHandle(h);
                return finish(name, number);
            }
            DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            // Denied access with something already at that name, such as a directory, means only
            // that this number is taken. Otherwise the next numbers would likely fail too, so the
            // search ends with that error.
            if (error == ERROR_ACCESS_DENIED && GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
            SetLastError(error);
            return 0;
        }
        // Reached only when all 65,535 names are taken.
        SetLastError(ERROR_FILE_EXISTS);
        return 0;
    });
}

PLATFORM_API UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize)
{
    SetLastError(ERROR_SUCCESS);
    return platform::CopyWithSizeProtocol(u"C:\\Windows", lpBuffer, uSize);
}

PLATFORM_API UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize)
{
    // Set before the copy, so that an error the copy reports is not overwritten.
    SetLastError(ERROR_SUCCESS);
    return platform::CopyWithSizeProtocol(u"C:\\Windows\\System32", lpBuffer, uSize);
}

}  // extern "C"
