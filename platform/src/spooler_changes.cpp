// Printer change notifications: a waitable object that is signalled once a
// printer of the machine was added, set or deleted since it was made or last
// reset, by this process or another one, or once the printer handle it
// watches is closed.
//
// The machine's printer changes are counted in a small file under the
// machine root, "<root>/printers.changes", mapped into every process that
// uses the root: three 64-bit counters (added, set, deleted) at offsets 0, 8
// and 16, changed only by atomic increments. A writer counts its change both
// before and after the commit that makes it: a reader that looked at the
// counters, then read the printers before the commit, is signalled by the
// second count; one that looked in between sees the second count too.
// Asking whether a notification is signalled costs a few memory reads and no
// database transaction.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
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
static_assert(kCounterCount * sizeof(std::uint64_t) <= kFileSize);

// The change bit each counter stands for, in file order.
constexpr std::array<DWORD, kCounterCount> kCounterBits = {PRINTER_CHANGE_ADD_PRINTER, PRINTER_CHANGE_SET_PRINTER,
                                                           PRINTER_CHANGE_DELETE_PRINTER};

// The mapped counter file of one machine root.
class CounterFile {
public:
    explicit CounterFile(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return;
        struct stat st {};
        // A new file is made long enough (zeros: no change counted yet); one
        // that is already long enough is never cut, so no count is lost.
        const bool sized = ::fstat(fd, &st) == 0 &&
                           (st.st_size >= static_cast<off_t>(kFileSize) || ::ftruncate(fd, kFileSize) == 0);
        if (sized) {
            void* at = ::mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (at != MAP_FAILED) base_ = static_cast<std::uint64_t*>(at);
        }
        ::close(fd);
    }
    ~CounterFile()
    {
        if (base_ != nullptr) ::munmap(base_, kFileSize);
    }
    CounterFile(const CounterFile&) = delete;
    CounterFile& operator=(const CounterFile&) = delete;

    bool Valid() const { return base_ != nullptr; }
    std::uint64_t Read(std::size_t counter) const
    {
        return std::atomic_ref<std::uint64_t>(base_[counter]).load(std::memory_order_acquire);
    }
    void Count(std::size_t counter) { std::atomic_ref<std::uint64_t>(base_[counter]).fetch_add(1); }

private:
    std::uint64_t* base_ = nullptr;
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
          counters_(std::move(counters))
    {
        for (std::size_t i = 0; i < kCounterCount; ++i) seen_[i] = counters_->Read(i);
    }

    // The changes not yet reset, among those watched; a closed handle (or one
    // of another machine root) is a failed connection, whatever the filter.
    DWORD Pending() const
    {
        DWORD changes = 0;
        if (printer_.expired() || generation_ != machinedb::Generation()) changes |= PRINTER_CHANGE_FAILED_CONNECTION_PRINTER;
        for (std::size_t i = 0; i < kCounterCount; ++i)
            if ((filter_ & kCounterBits[i]) != 0 && counters_->Read(i) != seen_[i]) changes |= kCounterBits[i];
        return changes;
    }
    // Reports the pending changes and starts counting afresh; a closed
    // handle's notification stays signalled.
    DWORD Reset()
    {
        const DWORD changes = Pending();
        for (std::size_t i = 0; i < kCounterCount; ++i) seen_[i] = counters_->Read(i);
        return changes;
    }

    bool Signaled(DWORD) override { return Pending() != 0; }
    bool CrossProcess() const override { return true; }

private:
    std::weak_ptr<PrinterHandle> printer_;
    std::uint64_t generation_;
    DWORD filter_;
    std::shared_ptr<CounterFile> counters_;
    std::array<std::uint64_t, kCounterCount> seen_{};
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
