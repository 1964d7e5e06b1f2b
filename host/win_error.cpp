// Names of Windows error codes for the host's messages, and the writing of
// the host files commands produce.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "host/host_error.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "win/com.h"

namespace host {

std::string WinErrorText(DWORD error)
{
    struct Known {
        DWORD code;
        const char* name;
    };
    static const Known kKnown[] = {
        {ERROR_SUCCESS, "ERROR_SUCCESS"},
        {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND"},
        {ERROR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND"},
        {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED"},
        {ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE"},
        {ERROR_NOT_ENOUGH_MEMORY, "ERROR_NOT_ENOUGH_MEMORY"},
        {ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION"},
        {ERROR_WRITE_FAULT, "ERROR_WRITE_FAULT"},
        {ERROR_READ_FAULT, "ERROR_READ_FAULT"},
        {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER"},
        {ERROR_DISK_FULL, "ERROR_DISK_FULL"},
        {ERROR_INSUFFICIENT_BUFFER, "ERROR_INSUFFICIENT_BUFFER"},
        {ERROR_INVALID_NAME, "ERROR_INVALID_NAME"},
        {ERROR_INVALID_LEVEL, "ERROR_INVALID_LEVEL"},
        {ERROR_BUSY, "ERROR_BUSY"},
        {ERROR_ALREADY_EXISTS, "ERROR_ALREADY_EXISTS"},
        {ERROR_CANTOPEN, "ERROR_CANTOPEN"},
        {ERROR_CANTWRITE, "ERROR_CANTWRITE"},
        {ERROR_REGISTRY_CORRUPT, "ERROR_REGISTRY_CORRUPT"},
        {ERROR_UNKNOWN_PRINTER_DRIVER, "ERROR_UNKNOWN_PRINTER_DRIVER"},
        {ERROR_INVALID_PRINTER_NAME, "ERROR_INVALID_PRINTER_NAME"},
        {ERROR_PRINTER_ALREADY_EXISTS, "ERROR_PRINTER_ALREADY_EXISTS"},
        {ERROR_PRINTER_DRIVER_IN_USE, "ERROR_PRINTER_DRIVER_IN_USE"},
        {ERROR_PRINTER_NOT_FOUND, "ERROR_PRINTER_NOT_FOUND"},
    };
    std::string text = "error " + std::to_string(error);
    for (const Known& k : kKnown)
        if (k.code == error) text = std::string(k.name) + " (" + std::to_string(error) + ")";
    if (std::string detail = machine::ErrorDetail(error); !detail.empty()) text += ": " + detail;
    return text;
}

std::string ResultName(HRESULT hr)
{
    switch (hr) {
    case S_OK: return "S_OK";
    case S_FALSE: return "S_FALSE";
    case E_FAIL: return "E_FAIL";
    case E_NOTIMPL: return "E_NOTIMPL";
    case E_INVALIDARG: return "E_INVALIDARG";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case E_NOINTERFACE: return "E_NOINTERFACE";
    case E_POINTER: return "E_POINTER";
    case CLASS_E_CLASSNOTAVAILABLE: return "CLASS_E_CLASSNOTAVAILABLE";
    case CLASS_E_NOAGGREGATION: return "CLASS_E_NOAGGREGATION";
    case E_VERSION_NOT_SUPPORTED: return "E_VERSION_NOT_SUPPORTED";
    case S_PT_NO_CONFLICT: return "S_PT_NO_CONFLICT";
    case E_PRINTTICKET_FORMAT: return "E_PRINTTICKET_FORMAT";
    default: break;
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

namespace {

// The system's reason for the last failed call of this thread.
std::string SystemReason() { return std::generic_category().message(errno); }

}  // namespace

namespace {

// Reads an open file to its end and closes it; more than `limit` bytes
// raise HostError `tooLarge`.
std::string ReadOpenHostFile(int fd, const std::string& named, std::size_t limit = SIZE_MAX,
                             const std::string& tooLarge = "")
{
    std::string bytes;
    // A regular file's size is known: one allocation holds it (driver
    // libraries are tens of megabytes, and growing a string to that size
    // copies it several times over).
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // A folder opens, and says what it is at the first read.
            const std::string reason = SystemReason();
            ::close(fd);
            throw HostError("cannot read " + named + ": " + reason);
        }
        if (got == 0) break;
        if (static_cast<std::size_t>(got) > limit - bytes.size()) {
            ::close(fd);
            throw HostError(tooLarge);
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

// Raises the failure of an open of `file`: a missing file as
// FileNotFoundError, anything else with the system's reason.
[[noreturn]] void ThrowOpenFailure(const std::string& named)
{
    const int error = errno;
    const std::string message = "cannot read " + named + ": " + std::generic_category().message(error);
    if (error == ENOENT) throw FileNotFoundError(message);
    throw HostError(message);
}

// The file as a message names it: WHAT "FILE".
std::string Named(const std::string& file, const std::string& what)
{
    return what.empty() ? ShownPath(file) : what + " " + ShownPath(file);
}

}  // namespace

std::string ReadHostFileBytes(const std::string& file, const std::string& what)
{
    const std::string named = Named(file, what);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowOpenFailure(named);
    return ReadOpenHostFile(fd, named);
}

std::string ReadRegularHostFileBytes(const std::string& file, const std::string& what, const std::string& before,
                                     const std::string& after)
{
    return ReadRegularHostFileBytes(file, what, before, after, SIZE_MAX, "");
}

namespace {

const char* KindOf(mode_t mode)
{
    return S_ISREG(mode)                         ? ""
           : S_ISFIFO(mode)                      ? "a FIFO"
           : S_ISCHR(mode) || S_ISBLK(mode)      ? "a device"
           : S_ISSOCK(mode)                      ? "a socket"
           : S_ISDIR(mode)                       ? "a folder"
                                                 : "something else";
}

}  // namespace

bool HostFileIsThere(const std::string& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

std::string NonRegularKind(const std::string& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::string();
    return KindOf(st.st_mode);
}

void RequireRegularMachineFile(const std::string& machinePath, const std::string& what)
{
    const std::string kind = NonRegularKind(machine::HostPath(machine::FromUtf8(machinePath)));
    if (!kind.empty())
        throw HostError("the " + what + " " + ShownPath(machinePath) + " is " + kind + ", not a regular file");
}

namespace {

// Opens the file without waiting (a FIFO with no writer opens at once, and
// no device is opened as a terminal) and checks what it is on the open
// descriptor; answers it set back to blocking reads, which a regular file
// never waits on.
int OpenRegularHostFd(const std::string& file, const std::string& named, const std::string& before,
                      const std::string& after)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A socket cannot be opened at all ("No such device or address"):
        // it is named for what it is, like a FIFO.
        const int error = errno;
        struct stat st {};
        if (error == ENXIO && ::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            throw HostError(before + KindOf(st.st_mode) + after);
        errno = error;
        ThrowOpenFailure(named);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const std::string reason = SystemReason();
        ::close(fd);
        throw HostError("cannot read " + named + ": " + reason);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw HostError(before + KindOf(st.st_mode) + after);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// A buffered, seekable read of an open descriptor, which it closes.
class DescriptorBuffer final : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd) {}
    ~DescriptorBuffer() override { ::close(fd_); }
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

protected:
    int_type underflow() override
    {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        ssize_t got;
        do got = ::read(fd_, buffer_, sizeof buffer_);
        while (got < 0 && errno == EINTR);
        if (got < 0) throw std::system_error(errno, std::generic_category());
        if (got == 0) return traits_type::eof();
        offset_ += static_cast<off_t>(got);
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(*gptr());
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        off_t target = 0;
        if (dir == std::ios_base::beg)
            target = static_cast<off_t>(off);
        else if (dir == std::ios_base::cur)
            target = offset_ - static_cast<off_t>(egptr() - gptr()) + static_cast<off_t>(off);
        else
            return SeekEnd(off);
        return seekpos(pos_type(target), std::ios_base::in);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override
    {
        const off_t at = ::lseek(fd_, static_cast<off_t>(pos), SEEK_SET);
        if (at < 0) return pos_type(off_type(-1));
        offset_ = at;
        setg(buffer_, buffer_, buffer_);
        return pos_type(at);
    }

private:
    pos_type SeekEnd(off_type off)
    {
        const off_t at = ::lseek(fd_, static_cast<off_t>(off), SEEK_END);
        if (at < 0) return pos_type(off_type(-1));
        offset_ = at;
        setg(buffer_, buffer_, buffer_);
        return pos_type(at);
    }

    int fd_;
    off_t offset_ = 0;  // of the end of what the buffer holds
    char buffer_[64 * 1024];
};

class DescriptorStream final : public std::istream {
public:
    explicit DescriptorStream(int fd) : std::istream(nullptr), buffer_(fd) { rdbuf(&buffer_); }

private:
    DescriptorBuffer buffer_;
};

}  // namespace

std::unique_ptr<std::istream> OpenRegularHostFile(const std::string& file, const std::string& what,
                                                  const std::string& before, const std::string& after)
{
    return std::make_unique<DescriptorStream>(OpenRegularHostFd(file, Named(file, what), before, after));
}

void RaiseMachineFileNotFound(const std::string& machinePath, const std::string& what)
{
    // A name that begins with "/" is a path of the machine's system drive,
    // not of the host: say where it was looked for.
    const bool rooted = !machinePath.empty() && (machinePath[0] == '/' || machinePath[0] == '\\');
    const std::string host = machine::HostPath(machine::FromUtf8(machinePath));
    throw FileNotFoundError("the " + what + " " + ShownPath(machinePath) + " is not found" +
                            (rooted ? " (a path without a drive is on the machine's drive C:, " + ShownPath(host) + ")"
                                    : std::string()));
}

void RequireReadableMachineFile(const std::string& machinePath, const std::string& what)
{
    const std::string host = machine::HostPath(machine::FromUtf8(machinePath));
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0 && errno == ENOENT) RaiseMachineFileNotFound(machinePath, what);
    RequireRegularMachineFile(machinePath, what);
}

RegularHostFile::RegularHostFile(const std::string& file, const std::string& what, const std::string& before,
                                 const std::string& after, std::uint64_t limit, const std::string& tooLarge)
    : named_(Named(file, what))
{
    fd_ = OpenRegularHostFd(file, named_, before, after);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const std::string reason = SystemReason();
        ::close(fd_);
        throw HostError("cannot read " + named_ + ": " + reason);
    }
    stamp_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
              static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
              static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
    if (stamp_.size > limit) {
        ::close(fd_);
        throw HostError(tooLarge);
    }
}

RegularHostFile::~RegularHostFile() { ::close(fd_); }

void RegularHostFile::ReadAt(std::uint64_t offset, char* into, std::size_t size) const
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd_, into + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw HostError("cannot read " + named_ + ": " + SystemReason());
        if (got == 0) throw HostError("cannot read " + named_ + ": it was cut short while it was read");
        done += static_cast<std::size_t>(got);
    }
}

std::string ReadRegularHostFileBytes(const std::string& file, const std::string& what, const std::string& before,
                                     const std::string& after, std::size_t limit, const std::string& tooLarge)
{
    const std::string named = Named(file, what);
    const int fd = OpenRegularHostFd(file, named, before, after);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) > limit) {
        ::close(fd);
        throw HostError(tooLarge);
    }
    return ReadOpenHostFile(fd, named, limit, tooLarge);
}

// ----- Files a command writes

namespace {

// What the output path names: empty for a regular file (or a link to one)
// and for nothing at all (`absent` set), else what it is. The path is looked
// at, never opened. A path that cannot be looked at (a name too long, a
// folder on the way that is none or cannot be searched) raises HostError
// `cannot write NAMED: REASON`.
std::string OutputKind(const std::string& file, const std::string& named, bool& absent)
{
    absent = false;
    struct stat own {};
    if (::lstat(file.c_str(), &own) != 0) {
        if (errno != ENOENT) throw HostError("cannot write " + named + ": " + SystemReason());
        // The folder it is to be made in is there, or nothing could be.
        const std::size_t slash = file.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
        struct stat in {};
        if (::stat(folder.c_str(), &in) != 0) throw HostError("cannot write " + named + ": " + SystemReason());
        if (!S_ISDIR(in.st_mode))
            throw HostError("cannot write " + named + ": " + std::generic_category().message(ENOTDIR));
        absent = true;
        return std::string();
    }
    if (!S_ISLNK(own.st_mode)) return KindOf(own.st_mode);
    struct stat followed {};
    if (::stat(file.c_str(), &followed) != 0) {
        if (errno == ENOENT) return "a link to no file";
        throw HostError("cannot write " + named + ": " + SystemReason());
    }
    return KindOf(followed.st_mode);
}

// The regular file a path that names one stands for (a link followed to
// its file); the path itself where it cannot be resolved.
std::string ResolvedPath(const std::string& file)
{
    char* resolved = ::realpath(file.c_str(), nullptr);
    if (resolved == nullptr) return file;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// The output rule on the host path `file`, which messages name as `named`;
// true when the path names nothing yet.
bool CheckOutputFile(const std::string& file, const std::string& named)
{
    bool absent = false;
    const std::string kind = OutputKind(file, named, absent);
    if (!kind.empty()) throw HostError(named + " is " + kind + ", not a regular file: nothing is written");
    return absent;
}

int (*outputWriteCheck)(const std::string& file) = nullptr;

// Writes the content `fill` gives into a new file beside the output, which
// then takes the output's name: a write that fails or is killed leaves the
// output as it was. A file replaced keeps its permissions.
void ReplaceOutputFile(const std::string& file, const std::string& named, const std::function<void(int fd)>& fill)
{
    // The regular file the output path names, or the path itself when it
    // names nothing yet.
    const std::string target = CheckOutputFile(file, named) ? file : ResolvedPath(file);
    struct stat was {};
    const bool replaces = ::stat(target.c_str(), &was) == 0;
    // A short name of its own in the file's folder, whatever the file's
    // name: one that fits there makes a new file that fits too.
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string temporary;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0; ++attempt) {
        temporary = folder + ".~new-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 99))
            throw HostError("cannot write " + named + ": " + SystemReason());
    }
    try {
        if (replaces) ::fchmod(fd, was.st_mode & 07777);
        fill(fd);
        if (const int failed = outputWriteCheck != nullptr ? outputWriteCheck(file) : 0; failed != 0) {
            errno = failed;
            throw HostError("cannot write " + named + ": " + SystemReason());
        }
        if (::close(fd) != 0) {
            fd = -1;
            throw HostError("cannot write " + named + ": " + SystemReason());
        }
        fd = -1;
        // What was checked may have been swapped since: it is checked again
        // right before the new file takes its name.
        CheckOutputFile(file, named);
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            throw HostError("cannot write " + named + ": " + SystemReason());
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
}

// Writes the bytes whole to the descriptor; raises HostError naming the
// output with the system's reason.
void WriteAll(int fd, const char* bytes, std::size_t size, const std::string& named)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(fd, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0)
            throw HostError("cannot write " + named + ": " +
                            (wrote < 0 ? SystemReason() : std::string("nothing more could be written")));
        done += static_cast<std::size_t>(wrote);
    }
}

}  // namespace

void SetOutputWriteCheck(int (*check)(const std::string& file)) { outputWriteCheck = check; }

void RequireOutputFile(const std::string& file, const std::string& what) { CheckOutputFile(file, Named(file, what)); }

void RequireOutputMachineFile(const std::string& machinePath, const std::string& what)
{
    CheckOutputFile(machine::HostPath(machine::FromUtf8(machinePath)), Named(machinePath, what));
}

void WriteOutputFile(const std::string& file, const std::string& what, std::string_view bytes)
{
    const std::string named = Named(file, what);
    ReplaceOutputFile(file, named, [&](int fd) { WriteAll(fd, bytes.data(), bytes.size(), named); });
}

void WriteOutputMachineFile(const std::string& machinePath, const std::string& what, std::string_view bytes)
{
    const std::string named = Named(machinePath, what);
    ReplaceOutputFile(machine::HostPath(machine::FromUtf8(machinePath)), named,
                      [&](int fd) { WriteAll(fd, bytes.data(), bytes.size(), named); });
}

std::uint64_t CopyToOutputFile(const std::string& file, const std::string& what, const std::string& from)
{
    const std::string named = Named(file, what);
    std::uint64_t copied = 0;
    ReplaceOutputFile(file, named, [&](int fd) {
        const RegularHostFile source(from, "", ShownPath(from) + " is ", ", not a regular file", UINT64_MAX, "");
        std::vector<char> block(1 << 20);
        while (copied < source.Size()) {
            const std::size_t size =
                static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), source.Size() - copied));
            source.ReadAt(copied, block.data(), size);
            WriteAll(fd, block.data(), size, named);
            copied += size;
        }
    });
    return copied;
}

void WritePngOutputFile(HBITMAP bitmap, const std::string& file, const std::string& what)
{
    std::string bytes;
    if (!machine::PngBytes(bitmap, bytes))
        throw HostError("no picture for " + Named(file, what) + ": " + WinErrorText(GetLastError()));
    WriteOutputFile(file, what, bytes);
}

}  // namespace host
