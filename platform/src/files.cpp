// File handles: CreateFileW and the calls on an open file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <limits>
#include <memory>

#include "fileobject.h"
#include "filepath.h"
#include "api_call.h"
#include "machine/machine.h"
#include "security.h"
#include "sharemode.h"
#include "win/files.h"

namespace platform {

// Runs when the last reference goes. The unlink takes the share guard so that it cannot fall into
// the middle of another open's checks; its result is not reported, which is why OpenFileLocked
// tests the folder beforehand.
FileObject::~FileObject()
{
    if (deleteOnClose) {
        ShareGuard guard;
        ::unlink(host_.c_str());
    }
    ::close(fd_);  // also drops the share markers
}

// The host updates the last-write time on each write or truncation; this puts back what
// SetFileTime fixed. Index 0 is access and 1 is last write, the order futimens expects, and an
// entry with UTIME_OMIT keeps the host's value. WriteFile and SetEndOfFile call it with the file's
// lock held.
void FileObject::ReapplyPinnedTimes() const
{
    if (pinned[0].tv_nsec != UTIME_OMIT || pinned[1].tv_nsec != UTIME_OMIT)
        ::futimens(fd_, pinned);
}

}  // namespace platform

namespace {

using platform::FileObject;

// A file made inside a user's own folder (C:\Users\<name>\..., the public
// one aside) is its owner's alone, as the folder's inherited access makes it
// on the real system: the user's temporary files, hand-over files and
// settings files are not readable by the machine's other users.
bool InUsersOwnFolder(const std::string& host)
{
    // The trailing slash keeps a sibling such as "Users2" from matching.
    const std::string users = machine::HostPath(u"C:\\Users") + "/";
    if (host.size() <= users.size() || host.compare(0, users.size(), users) != 0) return false;
    // For ".../Users/me/x.txt" the part between the slashes is "me", which counts as a user's
    // folder. An entry directly in Users has no further slash.
    const std::size_t end = host.find('/', users.size());
    if (end == std::string::npos) return false;  // a file of C:\Users itself
    std::string name = host.substr(users.size(), end - users.size());
    // Goes through unsigned char because tolower is undefined for negative values, which bytes of
    // UTF-8 names can be.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name != "public" && name != "default";
}

// Serves the BOOL calls as FALSE; Seek uses it for its side effect and returns -1 through the
// comma operator.
bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

HANDLE FailHandle(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// The open file behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<FileObject> File(HANDLE h)
{
    // The returned shared pointer keeps the object and its descriptor alive for the whole call,
    // even if another thread closes the handle meanwhile.
    auto file = platform::AcquireAs<FileObject>(h, platform::HandleKind::File);
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

HANDLE OpenFolder(const std::string& host, DWORD access, DWORD flags)
{
    // Folders open only when the caller asks for it with this flag, as on Windows.
    if (!(flags & FILE_FLAG_BACKUP_SEMANTICS)) return FailHandle(ERROR_ACCESS_DENIED);
    int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FailHandle(platform::ErrorFromErrno(errno, host));
    auto object = std::make_unique<FileObject>(fd, host, true);
    // canRead and canWrite stay false for a folder; this right is what SetFileTime needs.
    object->canWriteAttributes =
        (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_ATTRIBUTES)) != 0;
    SetLastError(ERROR_SUCCESS);
    return platform::RegisterHandle(std::move(object));
}

// A symbolic link opened as itself (FILE_FLAG_OPEN_REPARSE_POINT): only for
// reading its information; a link holds no data to read or write.
HANDLE OpenLink(const std::string& host, const platform::ShareRequest& request, DWORD disposition, bool truncate)
{
    // The link exists, so creating a new file under its name cannot succeed.
    if (disposition == CREATE_NEW) return FailHandle(ERROR_FILE_EXISTS);
    if (request.write || request.remove || truncate) return FailHandle(ERROR_ACCESS_DENIED);
    // O_PATH with O_NOFOLLOW yields a descriptor for the link itself, so fstat describes the link
    // and not its target.
    int fd = ::open(host.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return FailHandle(platform::ErrorFromErrno(errno, host));
    auto object = std::make_unique<FileObject>(fd, host, false);
    object->isLink = true;
    // Lets ReadFile get past its rights check; it then returns zero bytes for a link.
    object->canRead = request.read;
    SetLastError(disposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    // RegisterHandle may change the last error, and OPEN_ALWAYS callers rely on it, so it is kept
    // and set again.
    DWORD error = GetLastError();
    HANDLE handle = platform::RegisterHandle(std::move(object));
    SetLastError(error);
    return handle;
}

// Opens or creates the file; runs under the share guard.
HANDLE OpenFileLocked(const std::string& host, DWORD access, DWORD share, DWORD disposition,
                      DWORD flags)
{
    platform::ShareRequest request;
    // Execute access counts as reading, since the host needs to read a file's data either way.
    request.read = (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA | GENERIC_EXECUTE)) != 0;
    request.write = (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
    // Delete-on-close counts as asking for delete access, so it takes part in the share check even
    // without DELETE in the access mask.
    request.remove = (access & (DELETE | GENERIC_ALL)) != 0 || (flags & FILE_FLAG_DELETE_ON_CLOSE);
    request.share = share;
    bool truncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    // CREATE_ALWAYS does not need write access from the caller, but TRUNCATE_EXISTING does.
    if (disposition == TRUNCATE_EXISTING && !request.write) return FailHandle(ERROR_INVALID_PARAMETER);

    const bool noFollow = (flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0;
    if (noFollow) {
        struct stat link {};
        // An ordinary file opened with this flag goes on below like any other.
        if (::lstat(host.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return OpenLink(host, request, disposition, truncate);
    }

    struct stat st {};
    bool existed = ::stat(host.c_str(), &st) == 0;
    // Only ENOENT means that the name is free; other failures, such as a refused folder on the
    // way, must not lead to a create.
    if (!existed && errno != ENOENT) return FailHandle(platform::ErrorFromErrno(errno, host));
    if (existed && S_ISDIR(st.st_mode)) {
        if (disposition == CREATE_NEW) return FailHandle(ERROR_FILE_EXISTS);
        // A folder can be opened but not emptied or replaced.
        if (disposition != OPEN_EXISTING && disposition != OPEN_ALWAYS) return FailHandle(ERROR_ACCESS_DENIED);
        return OpenFolder(host, access, flags);
    }
    // A FIFO, a device or a socket is no file of the machine: opening one
    // could wait for a peer while the machine-wide share lock is held.
    if (existed && !S_ISREG(st.st_mode)) return FailHandle(ERROR_ACCESS_DENIED);
    if (existed && disposition == CREATE_NEW) return FailHandle(ERROR_FILE_EXISTS);
    // Checked from the permission bits, since the host lets root write to a read-only file.
    if (existed && platform::IsReadOnlyMode(st.st_mode) &&
        (request.write || truncate || (flags & FILE_FLAG_DELETE_ON_CLOSE)))
        return FailHandle(ERROR_ACCESS_DENIED);
    // The unlink happens only at close, where a failure could no longer be reported, so the folder
    // is tested now.
    if (existed && (flags & FILE_FLAG_DELETE_ON_CLOSE)) {
        if (DWORD error = platform::CheckFolderWritable(host)) return FailHandle(error);
    }
    if (!existed) {
        if (!host.empty() && host.back() == '/') return FailHandle(ERROR_INVALID_NAME);
        // A missing folder is reported ahead of a missing file. Whether the folder is writable
        // matters only if the file is really to be made, so that result is held back until the
        // dispositions that need an existing file have been answered.
        DWORD folder = platform::CheckFolderWritable(host);
        if (folder == ERROR_PATH_NOT_FOUND) return FailHandle(ERROR_PATH_NOT_FOUND);
        if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)
            return FailHandle(ERROR_FILE_NOT_FOUND);
        if (folder != ERROR_SUCCESS) return FailHandle(folder);
    }

    // The descriptor is readable whenever the host lets it be, so that it can
    // carry the share markers; the handle's own rights are checked by the calls.
    int mode = request.write || truncate ? O_RDWR : O_RDONLY;
    // O_EXCL makes the open fail if the name was taken after the stat, so "not existed" stays true
    // for the owner record and the share check below.
    int createFlags = existed ? 0 : (O_CREAT | O_EXCL);
    // (Only a file being made takes its folder's access.)
    const mode_t shared = existed ? 0666 : InUsersOwnFolder(host) ? 0600 : 0666;
    // A new read-only file is made writable and made read-only once its owner
    // is recorded: writing the record needs write access to the file.
    const bool readOnly = (flags & FILE_ATTRIBUTE_READONLY) != 0;
    mode_t perms = readOnly && existed ? (shared & 0444) : shared;
    // Without following links, a link put in place after the check above
    // makes the open fail instead of reaching the link's target.
    const int linkFlags = noFollow ? O_NOFOLLOW : 0;
    // Never blocking: something other than a regular file put in place after
    // the check above opens at once and is refused below.
    const int openFlags = createFlags | linkFlags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(host.c_str(), mode | openFlags, perms);
    bool markers = true;
    // The host user may write the file but not read it. A write-only descriptor still serves the
    // caller, but it cannot carry the markers, so this handle takes no part in share checks.
    if (fd < 0 && errno == EACCES && mode == O_RDWR) {
        fd = ::open(host.c_str(), O_WRONLY | openFlags, perms);
        markers = false;
    }
    if (fd < 0) {
        // Something took the name after the stat, or it is a link whose target is missing. For
        // CREATE_NEW that is the plain answer; the other dispositions report a conflict.
        if (errno == EEXIST) return FailHandle(disposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_SHARING_VIOLATION);
        // A FIFO swapped in opened for writing without a reader.
        if (errno == ENXIO) return FailHandle(ERROR_ACCESS_DENIED);
        return FailHandle(platform::ErrorFromErrno(errno, host));
    }
    // From here the object owns the descriptor, so each early return closes it.
    auto object = std::make_unique<FileObject>(fd, host, false);
    struct stat opened {};
    // Asks the descriptor, not the name, so the answer concerns the very file that was opened.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) return FailHandle(ERROR_ACCESS_DENIED);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A file made here is owned by the user who made it. A file whose owner
    // cannot be recorded is not made: it would read as another owner's.
    if (!existed) {
        if (!platform::RecordFileOwner(fd)) {
            const int error = errno;
            ::unlink(host.c_str());
            // Uses the errno saved before unlink, which may overwrite it.
            return FailHandle(error == ENOTSUP ? ERROR_NOT_SUPPORTED : platform::ErrorFromErrno(error, host));
        }
        // Changing the mode does not affect a descriptor already open, so the creator can still
        // write its data through this handle.
        if (readOnly) ::fchmod(fd, shared & 0444);
    }
    // An open for attributes only takes part in no share check, as on the
    // real system.
    if (markers && (request.read || request.write || request.remove)) {
        // A file made just now can have no earlier holder, so only an existing one is checked.
        // CreateFileW's guard covers both the check and the marking, so two conflicting opens
        // cannot both pass.
        if (existed && !platform::ShareAllows(fd, request)) return FailHandle(ERROR_SHARING_VIOLATION);
        // Shared marker locks conflict with no one; a host file system without
        // record locks merely leaves this handle unchecked by later opens.
        platform::HoldShare(fd, request);
    }
    // Emptied only after the share check has passed: O_TRUNC in the open call would have wiped the
    // data even when the open is then refused.
    if (existed && truncate && ::ftruncate(fd, 0) != 0) return FailHandle(platform::ErrorFromErrno(errno, host));
    if (existed && disposition == CREATE_ALWAYS && (flags & FILE_ATTRIBUTE_READONLY))
        ::fchmod(fd, st.st_mode & ~static_cast<mode_t>(0222));
    object->canRead = request.read;
    object->canWrite = request.write;
    object->canWriteAttributes = request.write || (access & FILE_WRITE_ATTRIBUTES);
    // FILE_APPEND_DATA alone makes every write go to the end; together with FILE_WRITE_DATA or a
    // generic write right it does not.
    object->appendOnly = (access & FILE_APPEND_DATA) && !(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA));
    // Set after the last failing return. Until then destroying the object just closes the
    // descriptor; with the flag set it would also unlink the file.
    object->deleteOnClose = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    // A successful open can still carry ERROR_ALREADY_EXISTS; this is how callers learn whether
    // the file was there before.
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    DWORD error = GetLastError();
    HANDLE handle = platform::RegisterHandle(std::move(object));
    SetLastError(error);
    return handle;
}

// New position for a move, or -1 (last error set).
LONGLONG Seek(FileObject& file, LONGLONG distance, DWORD method)
{
    off_t base = 0;
    if (method == FILE_CURRENT) {
        base = ::lseek(file.Fd(), 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat st {};
        if (::fstat(file.Fd(), &st) != 0) return Fail(platform::ErrorFromErrno(errno, file.HostPath())), -1;
        base = st.st_size;
    } else if (method != FILE_BEGIN) {
        return Fail(ERROR_INVALID_PARAMETER), -1;
    }
    LONGLONG target = static_cast<LONGLONG>(base) + distance;
    if (target < 0) return Fail(ERROR_NEGATIVE_SEEK), -1;
    if (::lseek(file.Fd(), static_cast<off_t>(target), SEEK_SET) < 0)
        return Fail(platform::ErrorFromErrno(errno, file.HostPath())), -1;
    return target;
}

}  // namespace

extern "C" {

// Validates the disposition and the name, then does the rest under the share guard. The security
// attributes and the template handle are ignored.
PLATFORM_API HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                       LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                                       DWORD dwFlagsAndAttributes, HANDLE)
{
    return platform::LastErrorCall("CreateFileW", INVALID_HANDLE_VALUE, [&]() -> HANDLE {
        // The five dispositions are consecutive values, so a range test covers them.
        if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING)
            return FailHandle(ERROR_INVALID_PARAMETER);
        std::string host;
        if (!platform::ToHostPath(lpFileName, host)) return INVALID_HANDLE_VALUE;
        platform::ShareGuard guard;
        return OpenFileLocked(host, dwDesiredAccess, dwShareMode, dwCreationDisposition, dwFlagsAndAttributes);
    });
}

PLATFORM_API BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                  LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped)
{
    // Done before any check, so the count reads 0 after every failure.
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    return platform::LastErrorCall("ReadFile", FALSE, [&]() -> BOOL {
        auto file = File(hFile);
        if (!file) return FALSE;
        // The caller must have some way to learn the count: its own variable or the OVERLAPPED.
        if (!lpNumberOfBytesRead && !lpOverlapped) return Fail(ERROR_INVALID_PARAMETER);
        if (!lpBuffer && nNumberOfBytesToRead) return Fail(ERROR_INVALID_PARAMETER);
        if (file->IsFolder()) return Fail(ERROR_INVALID_FUNCTION);
        if (!file->canRead) return Fail(ERROR_ACCESS_DENIED);
        std::lock_guard<std::mutex> guard(file->lock);
        // A link opened as itself has no data: every read ends at once.
        const DWORD toRead = file->isLink ? 0 : nNumberOfBytesToRead;
        // An OVERLAPPED only supplies the offset; the read itself is synchronous and leaves the
        // file pointer after the bytes read. OffsetHigh 1 with Offset 16 means position
        // 4294967312.
        if (lpOverlapped && !file->isLink) {
            off_t at = static_cast<off_t>((static_cast<ULONGLONG>(lpOverlapped->OffsetHigh) << 32) | lpOverlapped->Offset);
            if (::lseek(file->Fd(), at, SEEK_SET) < 0) return Fail(platform::ErrorFromErrno(errno, file->HostPath()));
        }
        auto* out = static_cast<char*>(lpBuffer);
        DWORD done = 0;
        // The host may return fewer bytes than asked for, so it reads on until the request is
        // filled or the file ends.
        while (done < toRead) {
            ssize_t n = ::read(file->Fd(), out + done, toRead - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Fail(ERROR_READ_FAULT);
            if (n == 0) break;
            done += static_cast<DWORD>(n);
        }
        if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
        if (lpOverlapped) lpOverlapped->InternalHigh = done;
        // With an OVERLAPPED, reading at the end is an error; without one it is a success with a
        // count of 0, which CopyContents relies on. A read cut short by the end still succeeds.
        if (lpOverlapped && done == 0 && nNumberOfBytesToRead) return Fail(ERROR_HANDLE_EOF);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    });
}

PLATFORM_API BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                   LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped)
{
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    return platform::LastErrorCall("WriteFile", FALSE, [&]() -> BOOL {
        auto file = File(hFile);
        if (!file) return FALSE;
        if (!lpNumberOfBytesWritten && !lpOverlapped) return Fail(ERROR_INVALID_PARAMETER);
        if (!lpBuffer && nNumberOfBytesToWrite) return Fail(ERROR_INVALID_PARAMETER);
        if (file->IsFolder()) return Fail(ERROR_INVALID_FUNCTION);
        if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
        std::lock_guard<std::mutex> guard(file->lock);
        // Append-only comes first, so an offset in the OVERLAPPED cannot direct a write into
        // existing data. The pointer is moved to the current end before each call.
        if (file->appendOnly) {
            if (::lseek(file->Fd(), 0, SEEK_END) < 0) return Fail(platform::ErrorFromErrno(errno, file->HostPath()));
        } else if (lpOverlapped) {
            off_t at = static_cast<off_t>((static_cast<ULONGLONG>(lpOverlapped->OffsetHigh) << 32) | lpOverlapped->Offset);
            if (::lseek(file->Fd(), at, SEEK_SET) < 0) return Fail(platform::ErrorFromErrno(errno, file->HostPath()));
        }
        const auto* in = static_cast<const char*>(lpBuffer);
        DWORD done = 0;
        while (done < nNumberOfBytesToWrite) {
            ssize_t n = ::write(file->Fd(), in + done, nNumberOfBytesToWrite - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // Unlike ReadFile, a failed write reports the bytes that did reach the file.
                if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
                return Fail(errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
            }
            done += static_cast<DWORD>(n);
        }
        // A write of zero bytes leaves the times alone, so there is nothing to put back.
        if (done) file->ReapplyPinnedTimes();
        if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
        if (lpOverlapped) lpOverlapped->InternalHigh = done;
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    });
}

PLATFORM_API DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                         DWORD dwMoveMethod)
{
    return platform::LastErrorCall("SetFilePointer", INVALID_SET_FILE_POINTER, [&]() -> DWORD {
        auto file = File(hFile);
        if (!file) return INVALID_SET_FILE_POINTER;
        // With a high part, both halves go through DWORD so that a negative low half does not
        // spread its sign into the upper bits: high -1 and low -10 combine to -10. Without it, the
        // low part is a signed 32-bit distance.
        LONGLONG distance = lpDistanceToMoveHigh
                                ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                                                        static_cast<DWORD>(lDistanceToMove))
                                : static_cast<LONGLONG>(lDistanceToMove);
        std::lock_guard<std::mutex> guard(file->lock);
        // Remembered so that a position that cannot be returned can be undone.
        off_t before = ::lseek(file->Fd(), 0, SEEK_CUR);
        LONGLONG position = Seek(*file, distance, dwMoveMethod);
        if (position < 0) return INVALID_SET_FILE_POINTER;
        // Without a high part the result must fit in 32 bits, and 0xFFFFFFFF is taken by
        // INVALID_SET_FILE_POINTER, so 0xFFFFFFFE is the largest position allowed.
        if (!lpDistanceToMoveHigh && position > static_cast<LONGLONG>(0xFFFFFFFEu)) {
            ::lseek(file->Fd(), before, SEEK_SET);
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
        }
        if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<ULONGLONG>(position) >> 32);
        // With a high part, a valid low half can equal INVALID_SET_FILE_POINTER; the cleared last
        // error is what tells it from a failure.
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(static_cast<ULONGLONG>(position) & 0xFFFFFFFFu);
    });
}

PLATFORM_API BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                                          LARGE_INTEGER* lpNewFilePointer, DWORD dwMoveMethod)
{
    return platform::LastErrorCall("SetFilePointerEx", FALSE, [&]() -> BOOL {
        auto file = File(hFile);
        if (!file) return FALSE;
        std::lock_guard<std::mutex> guard(file->lock);
        // The 64-bit result needs none of SetFilePointer's range limits.
        LONGLONG position = Seek(*file, liDistanceToMove.QuadPart, dwMoveMethod);
        if (position < 0) return FALSE;
        if (lpNewFilePointer) lpNewFilePointer->QuadPart = position;
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    });
}

PLATFORM_API BOOL WINAPI SetEndOfFile(HANDLE hFile)
{
    return platform::LastErrorCall("SetEndOfFile", FALSE, [&]() -> BOOL {
        auto file = File(hFile);
        if (!file) return FALSE;
        if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
        std::lock_guard<std::mutex> guard(file->lock);
        // The file ends at the current pointer, so callers move it first. In a file of 100 bytes,
        // position 50 cuts it to 50, and position 200 extends it with zero bytes.
        off_t position = ::lseek(file->Fd(), 0, SEEK_CUR);
        if (position < 0 || ::ftruncate(file->Fd(), position) != 0)
            return Fail(platform::ErrorFromErrno(errno, file->HostPath()));
        // Changing the size also updates the last-write time.
        file->ReapplyPinnedTimes();
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    });
}

PLATFORM_API BOOL WINAPI FlushFileBuffers(HANDLE hFile)
{
    return platform::LastErrorCall("FlushFileBuffers", FALSE, [&]() -> BOOL {
        auto file = File(hFile);
        if (!file) return FALSE;
        // Needs write access, so a folder or link handle is refused here too.
        if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
        if (::fsync(file->Fd()) != 0) return Fail(ERROR_WRITE_FAULT);
        return TRUE;
    });
}

PLATFORM_API BOOL WINAPI GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize)
{
    return platform::LastErrorCall("GetFileSizeEx", FALSE, [&]() -> BOOL {
        auto file = File(hFile);
        if (!file) return FALSE;
        if (!lpFileSize) return Fail(ERROR_INVALID_PARAMETER);
        struct stat st {};
        if (::fstat(file->Fd(), &st) != 0) return Fail(platform::ErrorFromErrno(errno, file->HostPath()));
        // The host gives folders and links a size of their own (for a link, the length of its
        // target's name); neither is file data, so both report 0.
        lpFileSize->QuadPart = file->IsFolder() || file->isLink ? 0 : static_cast<LONGLONG>(st.st_size);
        return TRUE;
    });
}

PLATFORM_API BOOL WINAPI GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation)
{
    return platform::LastErrorCall("GetFileInformationByHandle", FALSE, [&]() -> BOOL {
        auto file = File(hFile);
        if (!file) return FALSE;
        if (lpFileInformation == nullptr) return Fail(ERROR_INVALID_PARAMETER);
        struct stat st {};
        if (::fstat(file->Fd(), &st) != 0) return Fail(platform::ErrorFromErrno(errno, file->HostPath()));
        // Filled in locally and copied out at the end, so a failed call leaves the caller's
        // structure untouched.
        BY_HANDLE_FILE_INFORMATION info{};
        info.dwFileAttributes = file->isLink ? FILE_ATTRIBUTE_REPARSE_POINT : platform::AttributesOf(st);
        info.ftCreationTime = platform::CreationTimeOf(file->Fd(), nullptr, st);
        info.ftLastAccessTime = platform::ToFileTime(st.st_atim);
        info.ftLastWriteTime = platform::ToFileTime(st.st_mtim);
        info.dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
        // The size is split into two halves: 5368709120 bytes give high 1 and low 1073741824.
        const auto size = file->IsFolder() || file->isLink ? 0ull : static_cast<ULONGLONG>(st.st_size);
        info.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        info.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        info.nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
        // The inode serves as the file index; together with the volume number it lets callers see
        // that two handles refer to the same file.
        const auto index = static_cast<ULONGLONG>(st.st_ino);
        info.nFileIndexHigh = static_cast<DWORD>(index >> 32);
        info.nFileIndexLow = static_cast<DWORD>(index & 0xFFFFFFFFu);
        *lpFileInformation = info;
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    });
}

PLATFORM_API DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    return platform::LastErrorCall("GetFileSize", INVALID_FILE_SIZE, [&]() -> DWORD {
        LARGE_INTEGER size{};
        // GetFileSizeEx has set the last error by then, and the caller's high part stays
        // unwritten.
        if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
        auto u = static_cast<ULONGLONG>(size.QuadPart);
        if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(u >> 32);
        SetLastError(ERROR_SUCCESS);  // callers tell 0xFFFFFFFF apart by the last error
        // A size of 4294967295 returns the same value as INVALID_FILE_SIZE.
        return static_cast<DWORD>(u & 0xFFFFFFFFu);
    });
}

// Each output may be null; CopyContents, for one, asks for no creation time.
PLATFORM_API BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                                     LPFILETIME lpLastWriteTime)
{
    return platform::LastErrorCall("GetFileTime", FALSE, [&]() -> BOOL {
        auto file = File(hFile);
        if (!file) return FALSE;
        struct stat st {};
        if (::fstat(file->Fd(), &st) != 0) return Fail(platform::ErrorFromErrno(errno, file->HostPath()));
        if (lpCreationTime) *lpCreationTime = platform::CreationTimeOf(file->Fd(), nullptr, st);
        if (lpLastAccessTime) *lpLastAccessTime = platform::ToFileTime(st.st_atim);
        if (lpLastWriteTime) *lpLastWriteTime = platform::ToFileTime(st.st_mtim);
        return TRUE;
    });
}

// Sets the access and last-write times and remembers them for later writes on this handle. The
// creation time passed in is ignored.
PLATFORM_API BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME*, const FILETIME* lpLastAccessTime,
                                     const FILETIME* lpLastWriteTime)
{
    return platform::LastErrorCall("SetFileTime", FALSE, [&]() -> BOOL {
        auto file = File(hFile);
        if (!file) return FALSE;
        if (!file->canWriteAttributes) return Fail(ERROR_ACCESS_DENIED);
        // Starts with both times omitted, so one that is not given keeps its present value.
        struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
        const FILETIME* given[2] = {lpLastAccessTime, lpLastWriteTime};
        for (int i = 0; i < 2; ++i) {
            // A null pointer and an all-zero FILETIME both mean "leave this time alone", and so
            // does the all-ones value below.
            if (!given[i] || (given[i]->dwLowDateTime == 0 && given[i]->dwHighDateTime == 0)) continue;
            if (given[i]->dwLowDateTime == 0xFFFFFFFFu && given[i]->dwHighDateTime == 0xFFFFFFFFu) continue;
            times[i] = platform::FromFileTime(*given[i]);
        }
        // Covers the change and the pinned times together, so a write on another thread cannot
        // reapply a half-updated pair.
        std::lock_guard<std::mutex> guard(file->lock);
        if (::futimens(file->Fd(), times) != 0) return Fail(platform::ErrorFromErrno(errno, file->HostPath()));
        // Pinned only after futimens has succeeded, and only the times given now; one pinned by an
        // earlier call stays in force.
        for (int i = 0; i < 2; ++i)
            if (times[i].tv_nsec != UTIME_OMIT) file->pinned[i] = times[i];
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    });
}

}  // extern "C"
