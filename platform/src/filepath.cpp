// Windows file names on the host.
#include "filepath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "machine/machine.h"
#include "win/files.h"

namespace platform {

namespace {

constexpr ULONGLONG kEpochDifference = 116444736000000000ULL;  // 1601 to 1970 in 100 ns

// Separators are not rejected, so whole paths can be tested. A colon is, which is why ToHostPath
// removes the drive prefix before testing.
bool IsInvalidNameChar(char16_t c, bool allowWildcards)
{
    if (c < 0x20) return true;
    switch (c) {
    case u'<': case u'>': case u'"': case u'|': case u':':
        return true;
    case u'*': case u'?':
        return !allowWildcards;
    default:
        return false;
    }
}

// The system drive always exists. It is made once per machine root the
// process uses, not on every call: file opens are on hot paths.
void EnsureSystemDrive()
{
    static std::mutex lock;
    static std::string made;
    const std::string root = machine::Root();
    // Guards the remembered root, as several threads may open files at once. A changed machine
    // root no longer matches and is set up in turn.
    const std::lock_guard<std::mutex> guard(lock);
    if (root == made) return;
    ::mkdir(root.c_str(), 0777);
    ::mkdir((root + "/drive_c").c_str(), 0777);
    made = root;
}

}  // namespace

bool HasInvalidNameChar(std::u16string_view name, bool allowWildcards)
{
    for (char16_t c : name)
        if (IsInvalidNameChar(c, allowWildcards)) return true;
    return false;
}

// Checks the name's text first, then maps it, then confirms that the mapped path is still on its
// drive. Each failure sets the last error, so callers just return their own failure value.
bool ToHostPath(LPCWSTR name, std::string& host, bool allowWildcards)
{
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::u16string_view path(name);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::u16string_view rest = path;
    // The prefix is skipped for the checks only, because its '?' would count as a wildcard;
    // HostPath still gets the full name.
    if (rest.substr(0, 4) == u"\\\\?\\") rest.remove_prefix(4);
    bool hasDrive = rest.size() >= 2 && rest[1] == u':';
    if (hasDrive) rest.remove_prefix(2);
    if (HasInvalidNameChar(rest, allowWildcards)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    // Finds the drive letter by counting back from the end. For "\\?\C:\a" the path has 8
    // characters and rest has 2, so the index is 4, the 'C'. Or-ing 0x20 makes the test ignore
    // case.
    if (hasDrive && (path[path.size() - rest.size() - 2] | 0x20) == u'c') EnsureSystemDrive();
    host = machine::HostPath(path);
    // A name that names a drive (or a rooted one) must stay on that drive:
    // ".." never climbs above the drive's root.
    if (hasDrive || (!rest.empty() && (rest[0] == u'\\' || rest[0] == u'/'))) {
        // The mapped path must be the drive prefix, one letter, and then either the end or a
        // slash: ".../drive_c" and ".../drive_c/x" pass, ".../drive_cd" does not. Relative names
        // skip this test.
        std::string drives = machine::Root() + "/drive_";
        if (host.compare(0, drives.size(), drives) != 0 ||
            (host.size() > drives.size() + 1 && host[drives.size() + 1] != '/')) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
    }
    return true;
}

// "/a/b/" gives "/a", "/a" gives "/", and "/" gives itself. Trailing slashes go first, or the
// folder would be taken for its own parent.
std::string HostParent(const std::string& host)
{
    std::string h = host;
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    size_t slash = h.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return h.substr(0, slash);
}

DWORD ErrorFromErrno(int err, const std::string& host)
{
    switch (err) {
    // ENOENT does not say which part is missing, so the parent is looked up now. This stat can
    // change errno, so callers that need the old value must save it.
    case ENOENT: {
        struct stat st {};
        std::string parent = HostParent(host);
        if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
        return ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC: case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY: return ERROR_BUSY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
    }
}

// Works on the parent of `host`, so `host` itself need not exist.
DWORD CheckFolderWritable(const std::string& host)
{
    std::string parent = HostParent(host);
    struct stat st {};
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    // Tested before access(), which grants root writing whatever the permission bits say.
    if (IsReadOnlyMode(st.st_mode)) return ERROR_ACCESS_DENIED;
    // Search permission is needed along with write permission to add or remove an entry.
    if (::access(parent.c_str(), W_OK | X_OK) != 0)
        return (errno == EACCES || errno == EROFS || errno == EPERM) ? ERROR_ACCESS_DENIED
                                                                     : ErrorFromErrno(errno, parent);
    return ERROR_SUCCESS;
}

DWORD AttributesOf(const struct stat& st)
{
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (IsReadOnlyMode(st.st_mode)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// One second and 500 ns after 1970 gives 10000000 + 5 ticks on top of the epoch difference. Parts
// below 100 ns are dropped, and times before 1601 become 0.
FILETIME ToFileTime(const struct timespec& ts)
{
    LONGLONG ticks = static_cast<LONGLONG>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100 +
                     static_cast<LONGLONG>(kEpochDifference);
    if (ticks < 0) ticks = 0;
    ULONGLONG u = static_cast<ULONGLONG>(ticks);
    return FILETIME{static_cast<DWORD>(u & 0xFFFFFFFFu), static_cast<DWORD>(u >> 32)};
}

struct timespec FromFileTime(const FILETIME& ft)
{
    LONGLONG ticks = static_cast<LONGLONG>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) |
                                           ft.dwLowDateTime) -
                     static_cast<LONGLONG>(kEpochDifference);
    LONGLONG sec = ticks / 10000000LL;
    LONGLONG rem = ticks % 10000000LL;
    // Division rounds toward zero, but tv_nsec must not be negative. One tick before 1970 gives
    // sec 0 and rem -1, corrected to sec -1 and rem 9999999, which is 999999900 ns.
    if (rem < 0) {
        rem += 10000000LL;
        --sec;
    }
    struct timespec ts {};
    ts.tv_sec = static_cast<time_t>(sec);
    ts.tv_nsec = static_cast<long>(rem * 100);
    return ts;
}

FILETIME CreationTimeOf(int fd, const char* path, const struct stat& st)
{
    struct statx sx {};
    int result = path ? ::statx(AT_FDCWD, path, 0, STATX_BTIME, &sx)
                      : ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx);
    // statx can succeed without a birth time, so the mask has to be checked as well as the result.
    if (result == 0 &&
        (sx.stx_mask & STATX_BTIME)) {
        struct timespec ts {};
        ts.tv_sec = static_cast<time_t>(sx.stx_btime.tv_sec);
        ts.tv_nsec = static_cast<long>(sx.stx_btime.tv_nsec);
        return ToFileTime(ts);
    }
    return ToFileTime(st.st_mtim);
}

bool ReadWholeHostFile(const std::string& host, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    // Without blocking, and a regular file only: a FIFO would wait for a
    // writer, and a device has no end.
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Replaces whatever errno fstat left, so both a failed fstat and a non-regular file report
    // EACCES.
    if (!ok) errno = EACCES;
    // One byte more than the size, so the read that finds the end needs no
    // more room; a file that grows meanwhile is read as it ends up.
    bytes.resize(ok && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096);
    std::size_t used = 0;
    while (ok) {
        // The room left must never be zero: read would then return 0, which looks like the end of
        // the file. A file of 100 bytes starts with 101, so after 100 bytes the next read still
        // has room for one.
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    // Kept across close and resize, which may change it; callers read errno after a failure.
    const int savedErrno = errno;
    ::close(fd);
    // Cuts the spare room off, or drops a partial read so that a failure leaves nothing behind.
    bytes.resize(ok ? used : 0);
    errno = savedErrno;
    return ok;
}

}  // namespace platform
