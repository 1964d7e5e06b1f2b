// Printer change notifications: a waitable object that is signalled once a
// printer of the machine was added, set or deleted since it was made or last
// reset, by this process or another one, or once the printer handle it
// watches is closed.
//
// The machine's printer changes are counted in a small file under the
// machine root, "<root>/printers.changes", kept open by every process that
// uses the root: three 64-bit little-endian counters (added, set, deleted) at
// offsets 0, 8 and 16, each raised by one under an exclusive lock of the
// file. A writer counts its change both before and after the commit that
// makes it: a reader that looked at the counters, then read the printers
// before the commit, is signalled by the second count; one that looked in
// between sees the second count too. Asking whether a notification is
// signalled costs two system calls (a look at the name, a read of the
// counters) and no database transaction.
//
// The file is anyone's to damage: each use checks that the name still leads
// to the very file held open (not removed, replaced or made a link) and that
// it is long enough, and reads it with calls that report a short file rather
// than memory that faults on one. A file found missing, replaced, linked or
// cut is made afresh (a link is removed, never followed), and every
// notification then counts its watched changes as pending: what happened
// while the counts were lost cannot be told apart from a change.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "spooler_internal.h"
#include "waitable.h"

namespace platform::spooler {

namespace {

constexpr std::size_t kCounterCount = 3;
constexpr std::size_t kFileSize = 64;  // room for later counters; the three come first
// After the counters, the mark of the file's making: a number drawn afresh
// by the process that makes the file or lengthens one found cut short, so
// that every other process sees that the counts were lost.
constexpr std::size_t kMakingMarkAt = kCounterCount * sizeof(std::uint64_t);
static_assert(kMakingMarkAt + sizeof(std::uint64_t) <= kFileSize);

// The change bit each counter stands for, in file order.
constexpr std::array<DWORD, kCounterCount> kCounterBits = {PRINTER_CHANGE_ADD_PRINTER, PRINTER_CHANGE_SET_PRINTER,
                                                           PRINTER_CHANGE_DELETE_PRINTER};

// The counters as read at one moment, and the making of the file they were
// read from (one more each time the file had to be made afresh).
struct Counts {
    std::uint64_t making = 0;
    std::uint64_t mark = 0;
    std::array<std::uint64_t, kCounterCount> values{};
};

std::uint64_t NewMakingMark()
{
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (now * 0x9E3779B97F4A7C15ULL) ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ 1;
}

// The counter file of one machine root, held open.
class CounterFile {
public:
    explicit CounterFile(std::string path) : path_(std::move(path))
    {
        std::lock_guard<std::mutex> guard(lock_);
        Check();
    }
    ~CounterFile() { Close(); }
    CounterFile(const CounterFile&) = delete;
    CounterFile& operator=(const CounterFile&) = delete;

    bool Valid()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return fd_ >= 0;
    }
    // The counters now; the making is 0 when no file can be had.
    Counts Read()
    {
        std::lock_guard<std::mutex> guard(lock_);
        Counts counts;
        if (!Check()) return counts;
        counts.making = making_;
        if (!ReadValues(counts)) {
            // Cut after the check: made whole again, and read once more.
            Remake();
            counts.making = making_;
            if (fd_ < 0 || !ReadValues(counts)) counts.making = 0;
        }
        return counts;
    }
    void Count(std::size_t counter)
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!Check()) return;
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        whole.l_len = static_cast<off_t>(kFileSize);
        int locked;
        do locked = ::fcntl(fd_, F_OFD_SETLKW, &whole);
        while (locked != 0 && errno == EINTR);
        Counts counts;
        if (!ReadValues(counts)) counts.values.fill(0);
        // A refused write leaves the count as it was: the change itself is
        // committed, and reported to this process's waiters all the same.
        WriteNumber(counter * sizeof(std::uint64_t), counts.values[counter] + 1);
        whole.l_type = F_UNLCK;
        if (locked == 0) ::fcntl(fd_, F_OFD_SETLK, &whole);
    }

private:
    void Close()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Whether the name still leads to the file held, a regular file long
    // enough; if not, the file is made afresh. False when none can be had.
    bool Check()
    {
        struct stat named {};
        struct stat held {};
        const bool same = fd_ >= 0 && ::lstat(path_.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
                          ::fstat(fd_, &held) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
        if (same && held.st_size >= static_cast<off_t>(kFileSize)) return true;
        if (same) {
            // Cut short: lengthened in place, for every process that holds it.
            if (::ftruncate(fd_, static_cast<off_t>(kFileSize)) != 0) return false;
            WriteNumber(kMakingMarkAt, NewMakingMark());
            ++making_;
            return true;
        }
        Remake();
        return fd_ >= 0;
    }
    void Remake()
    {
        Close();
        for (int attempt = 0; attempt < 4 && fd_ < 0; ++attempt) {
            int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
            struct stat st {};
            if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
                ::close(fd);
                fd = -1;
                errno = ELOOP;
            }
            if (fd < 0) {
                // A link, a FIFO or a folder in the counter's place is
                // removed, never followed or waited on; the open is tried
                // again.
                if (errno == ELOOP || errno == ENXIO || errno == EISDIR || errno == EWOULDBLOCK) {
                    std::error_code ignored;
                    std::filesystem::remove(path_, ignored);
                    continue;
                }
                return;
            }
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            // A file that is already long enough is never cut, so no count is
            // lost; a new or short one is lengthened with zeros.
            if (st.st_size < static_cast<off_t>(kFileSize) && ::ftruncate(fd, static_cast<off_t>(kFileSize)) != 0) {
                ::close(fd);
                return;
            }
            fd_ = fd;
            if (st.st_size < static_cast<off_t>(kFileSize)) WriteNumber(kMakingMarkAt, NewMakingMark());
            ++making_;
        }
    }
    // The counters and the making mark; false when the file is too short.
    bool ReadValues(Counts& counts) const
    {
        unsigned char bytes[kMakingMarkAt + sizeof(std::uint64_t)];
        ssize_t got;
        do got = ::pread(fd_, bytes, sizeof bytes, 0);
        while (got < 0 && errno == EINTR);
        if (got != static_cast<ssize_t>(sizeof bytes)) return false;
        const auto number = [&bytes](std::size_t at) {
            std::uint64_t v = 0;
            for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[at + static_cast<std::size_t>(i)];
            return v;
        };
        for (std::size_t c = 0; c < kCounterCount; ++c) counts.values[c] = number(c * sizeof(std::uint64_t));
        counts.mark = number(kMakingMarkAt);
        return true;
    }
    void WriteNumber(std::size_t at, std::uint64_t value) const
    {
        unsigned char bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
        const ssize_t wrote = ::pwrite(fd_, bytes, sizeof bytes, static_cast<off_t>(at));
        (void)wrote;  // a refused write is seen by no reader, and harms none
    }

    std::mutex lock_;
    std::string path_;
    int fd_ = -1;
    std::uint64_t making_ = 0;
};

struct CounterFiles {
    std::mutex lock;
    std::uint64_t generation = 0;
    std::shared_ptr<CounterFile> file;
};

// The counter file of the current machine root (mapped again after a change
// of root); null when it cannot be made.
std::shared_ptr<CounterFile> CurrentCounters()
{
    static CounterFiles files;
    const std::uint64_t generation = machinedb::Generation();
    std::lock_guard<std::mutex> guard(files.lock);
    if (files.file == nullptr || files.generation != generation) {
        // Made without the database: a writer asks for the file while it
        // holds the database's lock.
        const std::string root = machine::Root();
        std::error_code ignored;
        std::filesystem::create_directories(root, ignored);
        auto file = std::make_shared<CounterFile>(root + "/printers.changes");
        files.file = file->Valid() ? file : nullptr;
        files.generation = generation;
    }
    return files.file;
}

class ChangeNotification final : public Waitable {
public:
    ChangeNotification(const std::shared_ptr<PrinterHandle>& printer, DWORD filter,
                       std::shared_ptr<CounterFile> counters)
        : Waitable(HandleKind::PrinterChange),
          printer_(printer),
          generation_(printer->generation),
          filter_(filter),
          counters_(std::move(counters)),
        seen_(counters_->Read())
    {
    }

    // The changes not yet reset, among those watched; a closed handle (or one
    // of another machine root) is a failed connection, whatever the filter.
    // A counter file made afresh since the last look (or none to be had)
    // counts every watched change as pending.
    DWORD Pending() const { return PendingIn(counters_->Read()); }
    // Reports the pending changes and starts counting afresh; a closed
    // handle's notification stays signalled.
    DWORD Reset()
    {
        const Counts now = counters_->Read();
        const DWORD changes = PendingIn(now);
        seen_ = now;
        return changes;
    }

    bool Signaled(DWORD) override { return Pending() != 0; }
    bool CrossProcess() const override { return true; }

private:
    DWORD PendingIn(const Counts& now) const
    {
        DWORD changes = 0;
        if (printer_.expired() || generation_ != machinedb::Generation()) changes |= PRINTER_CHANGE_FAILED_CONNECTION_PRINTER;
        const bool remade = now.making == 0 || now.making != seen_.making || now.mark != seen_.mark;
        for (std::size_t i = 0; i < kCounterCount; ++i)
            if ((filter_ & kCounterBits[i]) != 0 && (remade || now.values[i] != seen_.values[i]))
                changes |= kCounterBits[i];
        return changes;
    }

    std::weak_ptr<PrinterHandle> printer_;
    std::uint64_t generation_;
    DWORD filter_;
    std::shared_ptr<CounterFile> counters_;
    Counts seen_;
};

constexpr DWORD kWatchable = PRINTER_CHANGE_ADD_PRINTER | PRINTER_CHANGE_SET_PRINTER | PRINTER_CHANGE_DELETE_PRINTER |
                             PRINTER_CHANGE_FAILED_CONNECTION_PRINTER;

}  // namespace

void NotePrinterChange(PrinterChange change)
{
    try {
        if (std::shared_ptr<CounterFile> counters = CurrentCounters())
            counters->Count(static_cast<std::size_t>(change));
    } catch (const std::exception&) {
        // No counter file: no notification can have been made on it.
    }
    AnnounceToWaiters();
}

void AnnounceToWaiters()
{
    std::lock_guard<std::mutex> guard(WaitLock());
    WaitChanged().notify_all();
}

}  // namespace platform::spooler

using namespace platform::spooler;

extern "C" {

HANDLE WINAPI FindFirstPrinterChangeNotification(HANDLE hPrinter, DWORD fdwFilter, DWORD fdwOptions,
                                                 LPVOID pPrinterNotifyOptions)
{
    return LastErrorCall("FindFirstPrinterChangeNotification", INVALID_HANDLE_VALUE, [&]() -> HANDLE {
        std::shared_ptr<PrinterHandle> printer = GetHandle(hPrinter);
        if ((fdwFilter & kWatchable) == 0 || fdwOptions != 0 || pPrinterNotifyOptions != nullptr)
            Throw(ERROR_INVALID_PARAMETER, "no change this spooler reports, or notify options");
        std::shared_ptr<platform::spooler::CounterFile> counters = CurrentCounters();
        if (counters == nullptr) Throw(ERROR_NOT_ENOUGH_MEMORY, "the printer change counters cannot be mapped");
        return platform::RegisterHandle(std::make_unique<ChangeNotification>(printer, fdwFilter, std::move(counters)));
    });
}

BOOL WINAPI FindNextPrinterChangeNotification(HANDLE hChange, PDWORD pdwChange, LPVOID pPrinterNotifyOptions,
                                              LPVOID* ppPrinterNotifyInfo)
{
    return LastErrorCall("FindNextPrinterChangeNotification", FALSE, [&]() -> BOOL {
        if (pPrinterNotifyOptions != nullptr) Throw(ERROR_INVALID_PARAMETER, "notify options");
        auto notification = platform::AcquireAs<ChangeNotification>(hChange, platform::HandleKind::PrinterChange);
        if (notification == nullptr) Throw(ERROR_INVALID_HANDLE, "not a printer change notification");
        DWORD changes = 0;
        {
            std::lock_guard<std::mutex> guard(platform::WaitLock());
            changes = notification->Reset();
        }
        if (pdwChange != nullptr) *pdwChange = changes;
        if (ppPrinterNotifyInfo != nullptr) *ppPrinterNotifyInfo = nullptr;
        return TRUE;
    });
}

BOOL WINAPI FindClosePrinterChangeNotification(HANDLE hChange)
{
    return LastErrorCall("FindClosePrinterChangeNotification", FALSE, [&]() -> BOOL {
        if (platform::LookupHandle(hChange, platform::HandleKind::PrinterChange) == nullptr ||
            !platform::CloseRegisteredHandle(hChange))
            Throw(ERROR_INVALID_HANDLE, "not a printer change notification");
        return TRUE;
    });
}

}  // extern "C"
