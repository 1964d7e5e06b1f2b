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
// between sees the second count too.
//
// The file is anyone's to damage: a look at it checks that the name still
// leads to the very file held open (not removed, replaced, made a symbolic
// link or given a second name) and that it is long enough, and reads it with
// calls that report a short file rather than memory that faults on one. A
// file found missing, replaced, linked or cut is made afresh (a link is
// removed, never followed or written through), and every notification then
// counts its watched changes as pending: what happened while the counts were
// lost cannot be told apart from a change.
//
// Asking whether a notification is signalled happens for every request of a
// held description, so the counters read last are kept in memory, and the
// file is looked at again only when the kernel's file watch reports that
// the file or its name may have changed (a write or a cut by any process, a
// new link, a name removed, made or moved onto) or a coarse clock says the
// last look is older than kLookAgainNs. The watch's events are queued as the
// change is made, before the writer's call returns: a look after a change of
// another process (that process ended, or told this one) always finds its
// event, so no change is missed. Taking no event costs one system call; a
// shared mapping of the file would cost none, but faults where a read
// reports a file cut short, and stays on the old file when the name is
// removed or replaced, so it would need that call all the same. When
// no watch can be had (the user's watches are used up) every question looks
// at the file, as correct and slower.
#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "spooler_internal.h"
#include "waitable.h"
#include "win/littleendian.h"

namespace platform::spooler {

namespace {

constexpr std::size_t kCounterCount = 3;
constexpr std::size_t kFileSize = 64;  // room for later counters; the three come first
// After the counters, the mark of the file's making: a number drawn afresh
// by the process that makes the file or lengthens one found cut short, so
// that every other process sees that the counts were lost.
constexpr std::size_t kMakingMarkAt = kCounterCount * sizeof(std::uint64_t);
static_assert(kMakingMarkAt + sizeof(std::uint64_t) <= kFileSize);
// The longest the counters are answered from memory without a look at the
// file, for a change no watch reports (a write through a shared mapping).
constexpr std::int64_t kLookAgainNs = 100'000'000;

constexpr const char kCounterName[] = "printers.changes";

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

// A clock read from memory, precise to a few milliseconds.
std::int64_t CoarseNowNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The watch queues this process made, closed in a forked child as it
// starts: the child never takes its parent's events, and holds no queue it
// does not use. A process with every place taken goes without a watch.
constexpr std::size_t kWatchPlaces = 16;
std::array<std::atomic<int>, kWatchPlaces>& WatchPlaces()
{
    struct Places {
        std::array<std::atomic<int>, kWatchPlaces> queues;
        Places()
        {
            for (std::atomic<int>& place : queues) place.store(-1);
            ::pthread_atfork(nullptr, nullptr, [] {
                for (std::atomic<int>& place : WatchPlaces()) {
                    const int queue = place.exchange(-1);
                    if (queue >= 0) ::close(queue);
                }
            });
        }
    };
    static Places places;
    return places.queues;
}

bool KeepWatchPlace(int queue)
{
    for (std::atomic<int>& place : WatchPlaces()) {
        int free = -1;
        if (place.compare_exchange_strong(free, queue)) return true;
    }
    return false;
}

void FreeWatchPlace(int queue)
{
    for (std::atomic<int>& place : WatchPlaces()) {
        int held = queue;
        if (place.compare_exchange_strong(held, -1)) return;
    }
}

// The counter file of one machine root, held open.
class CounterFile {
public:
    explicit CounterFile(std::string folder) : folder_(std::move(folder)), path_(folder_ + "/" + kCounterName)
    {
        std::lock_guard<std::mutex> guard(lock_);
        Adopt();
    }
    ~CounterFile()
    {
        Close();
        CloseWatch();
    }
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
        if (owner_ != machinedb::ProcessId()) Adopt();
        // The events are taken before the look, so that a change made during
        // the look leaves one for the next question.
        if (Quiet() && cached_.making != 0) return cached_;
        Counts counts;
        lookedAt_ = CoarseNowNs();
        if (Check()) {
            counts.making = making_;
            if (!ReadValues(counts)) {
                // Cut after the check: made whole again, and read once more.
                Remake();
                counts.making = making_;
                if (fd_ < 0 || !ReadValues(counts)) counts.making = 0;
            }
        }
        cached_ = counts;
        return counts;
    }
    void Count(std::size_t counter)
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (owner_ != machinedb::ProcessId()) Adopt();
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
        // This process's own count is seen by its next question whatever the
        // watch reports.
        cached_.making = 0;
    }

private:
    // Makes what this process holds its own: a forked child shares its
    // parent's open file, whose lock would not keep the two apart, and lost
    // the parent's watch as it started. The file is opened again by its
    // name, the same file keeping its making, and watched afresh.
    void Adopt()
    {
        CloseWatch();
        owner_ = machinedb::ProcessId();
        OpenWatch();
        cached_.making = 0;
        if (fd_ < 0) {
            Check();
            return;
        }
        const int inherited = fd_;
        fd_ = -1;
        const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        struct stat named {};
        struct stat held {};
        if (fd >= 0 && ::fstat(fd, &named) == 0 && ::fstat(inherited, &held) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            fd_ = fd;
            WatchFile();
        } else if (fd >= 0) {
            ::close(fd);
        }
        ::close(inherited);
        Check();
    }
    void Close()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // The watch of the folder (the root may be named through a link): the
    // counter's name made, removed or moved onto. It comes before the file is
    // first opened, so that a name changed between the opening and the
    // file's own watch is reported.
    void OpenWatch()
    {
        watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch_ < 0) return;
        if (!KeepWatchPlace(watch_)) {
            ::close(watch_);
            watch_ = -1;
            return;
        }
        folderWatch_ = ::inotify_add_watch(watch_, folder_.c_str(),
                                           IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                               IN_MOVE_SELF | IN_ONLYDIR);
        if (folderWatch_ < 0) CloseWatch();
    }
    // A parent's queue was closed in this child as it started.
    void CloseWatch()
    {
        if (watch_ >= 0 && owner_ == machinedb::ProcessId()) {
            FreeWatchPlace(watch_);
            ::close(watch_);
        }
        watch_ = folderWatch_ = fileWatch_ = -1;
    }
    // The watch of the file held: written, cut, linked or removed. Without it
    // no answer comes from memory.
    void WatchFile()
    {
        if (watch_ < 0) return;
        if (fileWatch_ >= 0) ::inotify_rm_watch(watch_, fileWatch_);
        fileWatch_ = ::inotify_add_watch(watch_, path_.c_str(),
                                         IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW);
        // The name led elsewhere already: the folder's event says so.
    }
    // Whether nothing reported may have changed the file or its name since
    // the last look, and that look is recent; the events are taken. A folder
    // that was itself removed or moved is watched afresh where its name now
    // leads.
    bool Quiet()
    {
        if (watch_ < 0 || fileWatch_ < 0) return false;
        bool quiet = true;
        bool folderGone = false;
        alignas(inotify_event) char events[4096];
        for (;;) {
            const ssize_t got = ::read(watch_, events, sizeof events);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN) break;
            if (got <= 0) return false;  // no telling: looked at
            for (ssize_t at = 0; at < got;) {
                inotify_event event;
                std::memcpy(&event, events + at, sizeof event);
                const char* name = events + at + sizeof event;
                // Of the folder's events only those of the counter's name
                // count; any other event (of the file, of an overflow) does.
                if (event.wd == folderWatch_ && (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0)
                    folderGone = true;
                if (event.wd != folderWatch_ || folderGone ||
                    (event.len > 0 && std::strcmp(name, kCounterName) == 0))
                    quiet = false;
                at += static_cast<ssize_t>(sizeof event + event.len);
            }
        }
        if (folderGone) {
            CloseWatch();
            OpenWatch();
            WatchFile();
        }
        return quiet && CoarseNowNs() - lookedAt_ < kLookAgainNs;
    }
    // Whether the name still leads to the file held, a regular file of one
    // link, long enough; if not, the file is made afresh. False when none
    // can be had.
    bool Check()
    {
        struct stat named {};
        struct stat held {};
        const bool same = fd_ >= 0 && ::lstat(path_.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
                          named.st_nlink == 1 && ::fstat(fd_, &held) == 0 && named.st_dev == held.st_dev &&
                          named.st_ino == held.st_ino;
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
            if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)) {
                ::close(fd);
                fd = -1;
                errno = ELOOP;
            }
            if (fd < 0) {
                // A link (symbolic, or a second name of a file), a FIFO or a
                // folder in the counter's place is removed, never followed,
                // written or waited on; the open is tried again.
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
            WatchFile();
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
        for (std::size_t c = 0; c < kCounterCount; ++c)
            counts.values[c] = win::LoadLe64(bytes, c * sizeof(std::uint64_t));
        counts.mark = win::LoadLe64(bytes, kMakingMarkAt);
        return true;
    }
    void WriteNumber(std::size_t at, std::uint64_t value) const
    {
        unsigned char bytes[8];
        win::StoreLe64(bytes, 0, value);
        const ssize_t wrote = ::pwrite(fd_, bytes, sizeof bytes, static_cast<off_t>(at));
        (void)wrote;  // a refused write is seen by no reader, and harms none
    }

    std::mutex lock_;
    std::string folder_;
    std::string path_;
    int fd_ = -1;
    std::uint64_t making_ = 0;
    pid_t owner_ = 0;
    // The kernel's watch (an inotify queue) with its folder's and file's
    // entries; -1 when there is none.
    int watch_ = -1;
    int folderWatch_ = -1;
    int fileWatch_ = -1;
    // The counters of the last look (making 0: look again) and its time.
    Counts cached_;
    std::int64_t lookedAt_ = 0;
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
        auto file = std::make_shared<CounterFile>(root);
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
