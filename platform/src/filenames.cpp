// Calls on file and folder names: attributes, delete, copy, move, folders
// and full path names.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "filepath.h"
#include "api_call.h"
#include "machine/machine.h"
#include "sharemode.h"
#include "widetext.h"
#include "win/files.h"

namespace {

// Returns FALSE so that a caller can set the error and leave in one statement, "return
// Fail(code)". Calls that report failure by another value, such as GetFileAttributesW, set the
// error themselves.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// Clears the last error as well, so a code left by an inner call during a copy or move does not
// outlive a successful result.
BOOL Succeed()
{
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Checks that an existing file may be removed from its folder (by a delete
// or by a rename over it); runs under the share guard.
DWORD CheckRemovable(const std::string& host, const struct stat& st)
{
    // The order decides which error the caller sees: a missing or read-only folder first, then the
    // entry's own read-only state, then sharing.
    if (DWORD error = platform::CheckFolderWritable(host)) return error;
    // The host's unlink and rename look at the folder's permissions, not the file's, so the
    // read-only rule has to be enforced here.
    if (platform::IsReadOnlyMode(st.st_mode)) return ERROR_ACCESS_DENIED;
    // Folders skip the share test.
    if (!S_ISDIR(st.st_mode) && !platform::DeleteAllowed(host)) return ERROR_SHARING_VIOLATION;
    return ERROR_SUCCESS;
}

// Copies the bytes, the read-only state and the last-write time.
BOOL CopyContents(LPCWSTR from, LPCWSTR to, bool failIfExists)
{
    HANDLE in = CreateFileW(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return FALSE;
    FILETIME access{}, write{};
    // Taken before the first read, because reading may move the source's access time.
    GetFileTime(in, nullptr, &access, &write);
    DWORD attributes = GetFileAttributesW(from);
    // Created with normal attributes; the read-only state follows only after the data and times
    // are in place.
    HANDLE out = CreateFileW(to, GENERIC_WRITE, 0, nullptr, failIfExists ? CREATE_NEW : CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        // Saved before CloseHandle, which may change the last error.
        DWORD error = GetLastError();
        CloseHandle(in);
        return Fail(error == ERROR_FILE_EXISTS ? ERROR_FILE_EXISTS : error);
    }
    std::vector<char> buffer(1 << 16);
    BOOL ok = TRUE;
    DWORD error = ERROR_SUCCESS;
    // Copies in blocks of up to 65536 bytes. A file of 150000 bytes takes reads of 65536, 65536
    // and 18928, then one of 0 that ends the loop.
    for (;;) {
        DWORD got = 0, put = 0;
        if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            ok = FALSE;
            error = GetLastError();
            break;
        }
        // ReadFile without an OVERLAPPED reports the end of the file as success with zero bytes.
        if (got == 0) break;
        if (!WriteFile(out, buffer.data(), got, &put, nullptr) || put != got) {
            ok = FALSE;
            error = GetLastError();
            break;
        }
    }
    // Must follow the last WriteFile, since each write would set the last-write time to now.
    if (ok) SetFileTime(out, nullptr, &access, &write);
    CloseHandle(in);
    CloseHandle(out);
    // Both handles are closed by now. The output was opened with share mode 0, so it has to be
    // closed before DeleteFileW can remove the partial copy.
    if (!ok) {
        DeleteFileW(to);
        return Fail(error);
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(to, FILE_ATTRIBUTE_READONLY);
    return Succeed();
}

// The last component of a Windows name ("" when it ends in a separator).
std::string LastComponent(LPCWSTR name)
{
    // "C:\a\B.txt" gives "B.txt"; a name without a separator is returned whole.
    std::u16string_view v(name);
    size_t cut = v.find_last_of(u"\\/");
    return machine::ToUtf8(cut == std::u16string_view::npos ? v : v.substr(cut + 1));
}

}  // namespace

extern "C" {

// Type and read-only state come from stat, which follows links, so a link to a folder reads as a
// folder plus the reparse bit. A link whose target is missing fails like a missing file.
PLATFORM_API DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName)
{
    return platform::LastErrorCall("GetFileAttributesW", INVALID_FILE_ATTRIBUTES, [&]() -> DWORD {
        std::string host;
        // ToHostPath has already set the last error.
        if (!platform::ToHostPath(lpFileName, host)) return INVALID_FILE_ATTRIBUTES;
        struct stat st {};
        if (::stat(host.c_str(), &st) != 0) {
            SetLastError(platform::ErrorFromErrno(errno, host));
            return INVALID_FILE_ATTRIBUTES;
        }
        // A name that ends in a separator can only mean a folder.
        if (host.back() == '/' && !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_INVALID_NAME);
            return INVALID_FILE_ATTRIBUTES;
        }
        SetLastError(ERROR_SUCCESS);
        // A symbolic link is reported as a reparse point, as Windows does.
        struct stat link {};
        const bool isLink = ::lstat(host.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        return platform::AttributesOf(st) | (isLink ? FILE_ATTRIBUTE_REPARSE_POINT : 0u);
    });
}

// Only the read-only attribute has a host counterpart, the write permission bits; other attributes
// are accepted and ignored.
PLATFORM_API BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes)
{
    return platform::LastErrorCall("SetFileAttributesW", FALSE, [&]() -> BOOL {
        std::string host;
        if (!platform::ToHostPath(lpFileName, host)) return FALSE;
        struct stat st {};
        if (::stat(host.c_str(), &st) != 0) return Fail(platform::ErrorFromErrno(errno, host));
        mode_t mode = st.st_mode & 07777;
        // Setting read-only turns 0644 into 0444. Clearing it turns 0444 into 0644, giving write
        // access back to the owner alone, while a mode that already has a write bit, such as 0664,
        // stays as it is.
        if (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
            mode &= ~static_cast<mode_t>(0222);
        else if (platform::IsReadOnlyMode(mode))
            mode |= 0200;
        // No chmod when nothing changes, so a caller who may not change the mode still succeeds if
        // the file is already in the wanted state.
        if (mode != (st.st_mode & 07777) && ::chmod(host.c_str(), mode) != 0)
            return Fail(platform::ErrorFromErrno(errno, host));
        return Succeed();
    });
}

PLATFORM_API BOOL WINAPI DeleteFileW(LPCWSTR lpFileName)
{
    return platform::LastErrorCall("DeleteFileW", FALSE, [&]() -> BOOL {
        std::string host;
        if (!platform::ToHostPath(lpFileName, host)) return FALSE;
        // Held from the share test through the unlink, so that no CreateFileW can open the file
        // between them.
        platform::ShareGuard guard;
        struct stat st {};
        // lstat, so that a link is judged and removed itself, not its target.
        if (::lstat(host.c_str(), &st) != 0) return Fail(platform::ErrorFromErrno(errno, host));
        if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
        if (DWORD error = CheckRemovable(host, st)) return Fail(error);
        if (::unlink(host.c_str()) != 0) return Fail(platform::ErrorFromErrno(errno, host));
        return Succeed();
    });
}

PLATFORM_API BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists)
{
    return platform::LastErrorCall("CopyFileW", FALSE, [&]() -> BOOL {
        std::string from, to;
        if (!platform::ToHostPath(lpExistingFileName, from) || !platform::ToHostPath(lpNewFileName, to)) return FALSE;
        struct stat a {}, b {};
        // Compares device and inode, because two different names can reach one file through a link
        // or another spelling. If either stat fails the test is skipped, and CopyContents reports
        // a missing source when it opens it.
        if (::stat(from.c_str(), &a) == 0 && ::stat(to.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
            a.st_ino == b.st_ino)
            return Fail(bFailIfExists ? ERROR_FILE_EXISTS : ERROR_SHARING_VIOLATION);
        if (::stat(from.c_str(), &a) == 0 && S_ISDIR(a.st_mode)) return Fail(ERROR_ACCESS_DENIED);
        return CopyContents(lpExistingFileName, lpNewFileName, bFailIfExists != FALSE);
    });
}

// Tries a host rename first and falls back to copy and delete only across devices. Since rename
// silently replaces its target, every rule about existing targets has to be tested before it.
PLATFORM_API BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags)
{
    return platform::LastErrorCall("MoveFileExW", FALSE, [&]() -> BOOL {
        if (!lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
        std::string from, to;
        if (!platform::ToHostPath(lpExistingFileName, from) || !platform::ToHostPath(lpNewFileName, to)) return FALSE;
        {
            // The guard lives in this inner block so that it is released before the copy below:
            // CreateFileW and DeleteFileW each take a ShareGuard of their own.
            platform::ShareGuard guard;
            struct stat src {}, dst {};
            if (::lstat(from.c_str(), &src) != 0) return Fail(platform::ErrorFromErrno(errno, from));
            // CheckRemovable is not used for the source, because a read-only file may still be
            // moved.
            if (DWORD error = platform::CheckFolderWritable(from)) return Fail(error);
            if (!S_ISDIR(src.st_mode) && !platform::DeleteAllowed(from)) return Fail(ERROR_SHARING_VIOLATION);
            if (::lstat(to.c_str(), &dst) == 0) {
                if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
                    // Same entry under another spelling: a change of case only.
                    to = platform::HostParent(to) + "/" + LastComponent(lpNewFileName);
                } else {
                    if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
                    // Replacement works between files only; a folder neither replaces an entry nor
                    // is replaced.
                    if (S_ISDIR(dst.st_mode) || S_ISDIR(src.st_mode)) return Fail(ERROR_ACCESS_DENIED);
                    if (DWORD error = CheckRemovable(to, dst)) return Fail(error);
                }
            } else if (errno != ENOENT) {
                return Fail(platform::ErrorFromErrno(errno, to));
            } else if (DWORD error = platform::CheckFolderWritable(to)) {
                return Fail(error);
            }
            if (::rename(from.c_str(), to.c_str()) == 0) return Succeed();
            // Only EXDEV leads on to the copy, and only for a non-folder when the caller allows
            // it.
            if (errno != EXDEV || !(dwFlags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(src.st_mode))
                return Fail(platform::ErrorFromErrno(errno, to));
        }
        // Another device: copy, then remove the original.
        if (!CopyContents(lpExistingFileName, lpNewFileName, !(dwFlags & MOVEFILE_REPLACE_EXISTING))) return FALSE;
        // If the original cannot be deleted, the call fails with DeleteFileW's error and both
        // files remain.
        if (!DeleteFileW(lpExistingFileName)) return FALSE;
        return Succeed();
    });
}

// Without MOVEFILE_REPLACE_EXISTING, an existing target gives ERROR_ALREADY_EXISTS.
PLATFORM_API BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName)
{
    return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

PLATFORM_API BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    return platform::LastErrorCall("CreateDirectoryW", FALSE, [&]() -> BOOL {
        std::string host;
        if (!platform::ToHostPath(lpPathName, host)) return FALSE;
        while (host.size() > 1 && host.back() == '/') host.pop_back();
        struct stat st {};
        // Any existing entry counts, a plain file included.
        if (::stat(host.c_str(), &st) == 0) return Fail(ERROR_ALREADY_EXISTS);
        if (DWORD error = platform::CheckFolderWritable(host)) return Fail(error);
        // ErrorFromErrno would turn EEXIST into ERROR_FILE_EXISTS, which is the code for files.
        // EEXIST still occurs here when the entry appears after the stat, or is a link without a
        // target.
        if (::mkdir(host.c_str(), 0777) != 0)
            return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : platform::ErrorFromErrno(errno, host));
        return Succeed();
    });
}

PLATFORM_API BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName)
{
    return platform::LastErrorCall("RemoveDirectoryW", FALSE, [&]() -> BOOL {
        std::string host;
        if (!platform::ToHostPath(lpPathName, host)) return FALSE;
        while (host.size() > 1 && host.back() == '/') host.pop_back();
        struct stat st {};
        // Trailing slashes are gone by now; with one, lstat would follow a link to a folder. A
        // link is therefore refused with ERROR_DIRECTORY.
        if (::lstat(host.c_str(), &st) != 0) return Fail(platform::ErrorFromErrno(errno, host));
        if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
        if (DWORD error = CheckRemovable(host, st)) return Fail(error);
        // The host refuses a folder that still has entries, which becomes ERROR_DIR_NOT_EMPTY.
        if (::rmdir(host.c_str()) != 0) return Fail(platform::ErrorFromErrno(errno, host));
        return Succeed();
    });
}

// Works on the text alone and never checks that the file exists. With the current folder C:\w, the
// name "a/../b/" becomes "\w\a\..\b\" after the prefix "C:", and the result is "C:\w\b\".
PLATFORM_API DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer,
                                           LPWSTR* lpFilePart)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(lpFileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string path(lpFileName);
    for (char16_t& c : path)
        if (c == u'/') c = u'\\';
    std::u16string prefix;
    // The drive is split off so that the loop below sees only components and ".." cannot remove
    // it.
    if (path.size() >= 2 && path[1] == u':') {
        prefix = path.substr(0, 2);
        path.erase(0, 2);
    } else if (!path.empty() && path[0] == u'\\') {
        prefix = u"C:";
    } else {
        char cwd[PATH_MAX];
        std::u16string base = ::getcwd(cwd, sizeof cwd) ? machine::WindowsPath(cwd) : u"C:\\";
        if (base.size() >= 2 && base[1] == u':') {
            prefix = base.substr(0, 2);
            base.erase(0, 2);
        } else {
            prefix = u"C:";
        }
        path = base + u"\\" + path;
    }
    std::vector<std::u16string> parts;
    size_t start = 0;
    // Runs while start <= size so that the last component is taken too; start then becomes size +
    // 1 and ends the loop. Empty parts from doubled or trailing separators are dropped.
    while (start <= path.size()) {
        size_t cut = path.find(u'\\', start);
        if (cut == std::u16string::npos) cut = path.size();
        std::u16string part = path.substr(start, cut - start);
        if (part == u"..") {
            // At the root ".." has no effect: "C:\..\x" gives "C:\x".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        start = cut + 1;
    }
    std::u16string full = prefix;
    for (const auto& p : parts) full += u"\\" + p;
    // A bare root needs its separator ("C:" gives "C:\"), and a trailing one in the input is kept.
    // Testing parts first also keeps back() away from an empty path.
    if (parts.empty() || path.back() == u'\\') full += u"\\";
    DWORD result = platform::CopyWithSizeProtocol(full, lpBuffer, nBufferLength);
    // The file part points into the caller's buffer, so it is set only when the result fits. For
    // "C:\w\b" the last separator is at 4 and the pointer is lpBuffer + 5; a result ending in a
    // separator gives null.
    if (lpBuffer && result < nBufferLength && lpFilePart) {
        size_t cut = full.find_last_of(u'\\');
        *lpFilePart = cut + 1 < full.size() ? lpBuffer + cut + 1 : nullptr;
    }
    return result;
}

}  // extern "C"
