// Threads, critical sections, interlocked operations, events and mutexes.
// Every waitable object keeps its state under one process-wide lock with one
// condition variable, so that a wait on several objects (all of them or any
// of them) sees and takes their states at one instant.
//
// A named mutex is machine-wide, as the real one is: besides its state in
// the process it has a lock file under the machine root. An open-file-
// description lock on byte 0 is its ownership by this process, a shared
// lock on byte 1 says the process has it open (so another process's
// creation answers ERROR_ALREADY_EXISTS), and byte 2 records that an owner
// holds it (found set by the next owner when the last one ended without
// releasing it: the mutex was abandoned).
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "handles.h"
#include "waitable.h"
#include "api_call.h"
#include "machine/machine.h"
#include "win/threads.h"

namespace {

using platform::HandleKind;
using platform::HandleObject;
using platform::WaitChanged;
using platform::WaitLock;
using platform::Waitable;

// ---- Critical sections ------------------------------------------------------

struct RecursiveLock {
    pthread_mutex_t mutex;
};

RecursiveLock& LockOf(LPCRITICAL_SECTION section, const char* call)
{
    if (!section || !section->LockObject) {
        std::fprintf(stderr, "%s: the critical section was not initialised\n", call);
        std::abort();
    }
    return *static_cast<RecursiveLock*>(section->LockObject);
}

// ---- Waitable objects -------------------------------------------------------

struct ThreadState {
    DWORD id = 0;
    DWORD suspendCount = 0;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    // Inside a wait of this layer (Sleep, WaitForMultipleObjects): it runs
    // none of the process's code until it returns.
    int blocked = 0;
    // Stopped for good as the process ends (see StopWorkerLocked).
    bool stopped = false;
};

class ThreadHandle final : public Waitable {
public:
    explicit ThreadHandle(std::shared_ptr<ThreadState> state) : Waitable(HandleKind::Thread), state_(std::move(state)) {}
    bool Signaled(DWORD) override { return state_->finished; }
    ThreadState& State() { return *state_; }

private:
    std::shared_ptr<ThreadState> state_;
};

// Set (under WaitLock) once the process has begun to end; never cleared.
bool g_processEnding = false;

// The state of the thread CreateThread started that runs this code; null on
// any other thread.
thread_local ThreadState* t_worker = nullptr;

// Mutexes the calling thread owns (below).
struct MutexState;
void AbandonOwnedLocked(std::vector<std::weak_ptr<MutexState>>& list, DWORD self);
std::vector<std::weak_ptr<MutexState>>& OwnedMutexesOfThisThread();

// Stops the calling worker for good, as the system ends every thread of a
// process that ends before the process's own clean-up runs: its mutexes are
// abandoned, its handle is signalled (a wait on it during the exit is
// answered; its exit code is 0 unless its routine returned one), and it
// runs nothing more, so that neither its routine nor its thread's own end
// runs beside the clean-up and the exit's leak check.
[[noreturn]] void StopWorkerLocked(std::unique_lock<std::mutex>& guard, ThreadState& state)
{
    AbandonOwnedLocked(OwnedMutexesOfThisThread(), state.id);
    if (!state.finished) state.exitCode = 0;
    state.finished = true;
    state.stopped = true;
    WaitChanged().notify_all();
    for (;;) WaitChanged().wait(guard);
}

// A worker at a point where it may stop (out of a wait, back from its
// routine, out of its suspension) stops there once the process is ending.
void StopIfProcessEndingLocked(std::unique_lock<std::mutex>& guard)
{
    if (g_processEnding && t_worker != nullptr) StopWorkerLocked(guard, *t_worker);
}

// A wait of this layer on a worker: while it lasts the worker counts as
// stopped for the process's end, and out of it the worker stops there when
// the process has begun to end meanwhile. WaitLock is held by the caller.
class BlockingLocked {
public:
    explicit BlockingLocked(std::unique_lock<std::mutex>& guard) : guard_(guard), state_(t_worker)
    {
        StopIfProcessEndingLocked(guard_);
        if (state_ != nullptr && state_->blocked++ == 0) WaitChanged().notify_all();
    }
    ~BlockingLocked()
    {
        if (state_ == nullptr) return;
        --state_->blocked;
        StopIfProcessEndingLocked(guard_);
    }
    BlockingLocked(const BlockingLocked&) = delete;
    BlockingLocked& operator=(const BlockingLocked&) = delete;

private:
    std::unique_lock<std::mutex>& guard_;
    ThreadState* state_;
};

// The threads CreateThread started, each until it is joined. A thread whose
// routine returned is joined at the next CreateThread, and the process joins
// every such one before it ends: no thread of this layer is still ending
// (nor starting: CreateThread returns once its thread runs) while the
// process exits and the leak check, which runs after the last destructor,
// looks at the threads' stacks.
//
// A process ends as the system ends one: when its main thread begins to
// exit (before any of the process's objects is destroyed: see ExitStart),
// every worker still in a wait stops there and one still running stops at
// its next wait or as its routine returns (StopWorkerLocked). The exit waits
// for no worker's work, only for a running one to reach such a point (at
// most kLongestRun, for one that never waits), so that none runs the
// process's code while its objects are destroyed.
class Workers {
public:
    ~Workers()
    {
        StopAtExit();
        std::lock_guard<std::mutex> guard(lock_);
        for (Worker& worker : running_) {
            if (Joinable(worker))
                worker.thread.join();
            else
                worker.thread.detach();
        }
        running_.clear();
    }

    void Add(std::thread thread, std::shared_ptr<ThreadState> state)
    {
        std::lock_guard<std::mutex> guard(lock_);
        JoinFinishedLocked();
        running_.push_back({std::move(thread), std::move(state)});
    }

    // Stops every worker as the process begins to end (see the class).
    void StopAtExit()
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A forked child has none of its parent's threads.
        if (::getpid() != owner_) {
            for (Worker& worker : running_) worker.thread.detach();
            running_.clear();
            return;
        }
        std::unique_lock<std::mutex> wait(WaitLock());
        g_processEnding = true;
        WaitChanged().notify_all();
        WaitChanged().wait_until(wait, std::chrono::steady_clock::now() + kLongestRun, [&] {
            return std::all_of(running_.begin(), running_.end(), [](const Worker& worker) {
                const ThreadState& state = *worker.state;
                return state.finished || state.blocked > 0 || state.suspendCount > 0;
            });
        });
    }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<ThreadState> state;
    };

    // Whether the worker's routine returned and its thread is only ending
    // (not stopped for good), read under the lock its thread writes it under.
    static bool Joinable(const Worker& worker)
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        return worker.state->finished && !worker.state->stopped;
    }

    void JoinFinishedLocked()
    {
        std::erase_if(running_, [](Worker& worker) {
            if (!Joinable(worker)) return false;
            worker.thread.join();
            return true;
        });
    }

    static constexpr auto kLongestRun = std::chrono::seconds(10);
    std::mutex lock_;
    std::vector<Worker> running_;
    const pid_t owner_ = ::getpid();
};

// Made at the first CreateThread, so that it is destroyed, joining the
// threads, before every object made before it, which the threads may use.
Workers& StartedWorkers()
{
    static Workers workers;
    return workers;
}

// The start of the process's end. The exit of the main thread runs its
// thread-local objects' destructors before any other clean-up: an object of
// this kind, made on the main thread as it starts its first worker, stops
// the workers there (Workers::StopAtExit).
struct ExitStart {
    ~ExitStart() { StartedWorkers().StopAtExit(); }
};

void NoteExitStartOnMainThread()
{
    if (static_cast<pid_t>(::syscall(SYS_gettid)) != ::getpid()) return;
    static thread_local ExitStart start;
    (void)start;
}

struct EventState {
    bool manualReset = false;
    bool signaled = false;
};

class EventHandle final : public Waitable {
public:
    explicit EventHandle(std::shared_ptr<EventState> state) : Waitable(HandleKind::Event), state_(std::move(state)) {}
    bool Signaled(DWORD) override { return state_->signaled; }
    bool Take(DWORD) override
    {
        if (!state_->manualReset) state_->signaled = false;
        return false;
    }
    EventState& State() { return *state_; }

private:
    std::shared_ptr<EventState> state_;
};

// The machine-wide part of a named mutex (see the top of the file).
class MutexFile {
public:
    MutexFile() = default;
    MutexFile(const MutexFile&) = delete;
    MutexFile& operator=(const MutexFile&) = delete;
    ~MutexFile()
    {
        if (fd_ >= 0) close(fd_);  // gives up every lock of this description
    }

    // Opens the mutex's file; false (the mutex stays in the process) when the
    // machine has no root or the file cannot be made. `existed` tells whether
    // another process has the mutex open.
    bool Open(std::u16string_view name, bool& existed)
    {
        const std::string root = machine::Root();
        if (root.empty()) return false;
        const std::string folder = root + "/sys/mutexes";
        std::string path = folder + "/";
        static constexpr char kHex[] = "0123456789abcdef";
        for (unsigned char c : machine::ToUtf8(name)) {
            path += kHex[c >> 4];
            path += kHex[c & 15];
        }
        mkdir((root + "/sys").c_str(), 0755);
        mkdir(folder.c_str(), 0755);
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return false;
        // Alone with the file when an exclusive lock on byte 1 is granted;
        // then it becomes this process's shared "open" mark.
        existed = !Lock(F_WRLCK, 1);
        if (!Lock(F_RDLCK, 1)) {
            close(fd_);
            fd_ = -1;
            return false;
        }
        return true;
    }
    bool IsOpen() const { return fd_ >= 0; }

    // Ownership by this process: true when taken (or already held).
    bool Claim()
    {
        if (held_) return true;
        held_ = Lock(F_WRLCK, 0);
        return held_;
    }
    // Marks the mutex owned; true when the last owner ended without release.
    bool MarkOwned()
    {
        char mark = 0;
        const bool abandoned = pread(fd_, &mark, 1, 2) == 1 && mark == 1;
        mark = 1;
        (void)!pwrite(fd_, &mark, 1, 2);
        return abandoned;
    }
    void Release(bool ownerReleased)
    {
        if (!held_) return;
        if (ownerReleased) {
            const char mark = 0;
            (void)!pwrite(fd_, &mark, 1, 2);
        }
        Lock(F_UNLCK, 0);
        held_ = false;
    }

private:
    bool Lock(short type, off_t byte)
    {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = byte;
        lock.l_len = 1;
        return fcntl(fd_, F_OFD_SETLK, &lock) == 0;
    }

    int fd_ = -1;
    bool held_ = false;
};

struct MutexState {
    DWORD owner = 0;
    DWORD count = 0;
    bool abandoned = false;  // its owner ended without releasing it
    MutexFile file;          // open only for a named mutex
};

// Mutexes the calling thread owns; those still owned when the thread ends
// are released as abandoned, and the next waiter is told so.
using OwnedList = std::vector<std::weak_ptr<MutexState>>;

void AbandonOwnedLocked(OwnedList& list, DWORD self)
{
    for (auto& weak : list)
        if (auto state = weak.lock(); state && state->owner == self) {
            state->owner = 0;
            state->count = 0;
            state->abandoned = true;
            // Other processes find the mark left set: abandoned for them too.
            state->file.Release(false);
        }
    list.clear();
    WaitChanged().notify_all();
}

// Threads this layer did not start abandon their mutexes on the way out.
struct OwnedMutexes {
    OwnedList list;
    ~OwnedMutexes()
    {
        if (list.empty()) return;
        std::lock_guard<std::mutex> guard(WaitLock());
        AbandonOwnedLocked(list, GetCurrentThreadId());
    }
};
thread_local OwnedMutexes t_ownedMutexes;

OwnedList& OwnedMutexesOfThisThread() { return t_ownedMutexes.list; }

class MutexHandle final : public Waitable {
public:
    explicit MutexHandle(std::shared_ptr<MutexState> state) : Waitable(HandleKind::Mutex), state_(std::move(state)) {}
    bool Signaled(DWORD self) override
    {
        if (state_->owner == self) return true;
        if (state_->owner != 0) return false;
        return !state_->file.IsOpen() || state_->file.Claim();
    }
    void Unclaim() override
    {
        if (state_->owner == 0) state_->file.Release(false);
    }
    bool CrossProcess() const override { return state_->file.IsOpen(); }
    bool Take(DWORD self) override
    {
        if (state_->owner != self) {
            auto& owned = t_ownedMutexes.list;
            std::erase_if(owned, [&](const std::weak_ptr<MutexState>& weak) {
                auto s = weak.lock();
                return !s || s->owner != self;
            });
            owned.push_back(state_);
        }
        bool abandoned = state_->abandoned;
        if (state_->owner != self && state_->file.IsOpen()) abandoned = state_->file.MarkOwned() || abandoned;
        state_->owner = self;
        ++state_->count;
        state_->abandoned = false;
        return abandoned;
    }
    MutexState& State() { return *state_; }

private:
    std::shared_ptr<MutexState> state_;
};

// Named events and mutexes of the process (under WaitLock).
struct NamedObject {
    HandleKind kind;
    std::weak_ptr<void> state;
};
std::map<std::u16string, NamedObject>& Names()
{
    static auto* names = new std::map<std::u16string, NamedObject>;
    return *names;
}

// Finds or creates the state of a (possibly named) object. Sets `existed`;
// null when the name belongs to an object of another kind.
template <class State>
std::shared_ptr<State> NamedState(LPCWSTR name, HandleKind kind, bool& existed)
{
    existed = false;
    if (!name || !*name) return std::make_shared<State>();
    auto& names = Names();
    auto it = names.find(name);
    if (it != names.end()) {
        if (auto state = it->second.state.lock()) {
            if (it->second.kind != kind) return nullptr;
            existed = true;
            return std::static_pointer_cast<State>(state);
        }
    }
    auto state = std::make_shared<State>();
    names[name] = NamedObject{kind, state};
    return state;
}

HANDLE Register(std::unique_ptr<HandleObject> object, bool existed)
{
    HANDLE handle = platform::RegisterHandle(std::move(object));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

template <class T>
std::shared_ptr<T> Acquire(HANDLE handle, HandleKind kind)
{
    auto object = platform::AcquireAs<T>(handle, kind);
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

std::uint64_t MonotonicNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace

extern "C" {

// ---- Critical sections ------------------------------------------------------

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    InitializeCriticalSectionAndSpinCount(lpCriticalSection, 0);
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount)
{
    if (!lpCriticalSection) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto lock = std::make_unique<RecursiveLock>();
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    int rc = pthread_mutex_init(&lock->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (rc != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    lpCriticalSection->LockObject = lock.release();  // owned by the section until DeleteCriticalSection
    lpCriticalSection->SpinCount = dwSpinCount;
    return TRUE;
}

BOOL WINAPI InitializeCriticalSectionEx(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount, DWORD)
{
    return InitializeCriticalSectionAndSpinCount(lpCriticalSection, dwSpinCount);
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutex_lock(&LockOf(lpCriticalSection, "EnterCriticalSection").mutex);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    return pthread_mutex_trylock(&LockOf(lpCriticalSection, "TryEnterCriticalSection").mutex) == 0 ? TRUE : FALSE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    // A leave by a thread that does not own the section is refused by the
    // recursive mutex and changes nothing.
    pthread_mutex_unlock(&LockOf(lpCriticalSection, "LeaveCriticalSection").mutex);
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    if (!lpCriticalSection || !lpCriticalSection->LockObject) return;
    std::unique_ptr<RecursiveLock> lock(static_cast<RecursiveLock*>(lpCriticalSection->LockObject));
    lpCriticalSection->LockObject = nullptr;
    pthread_mutex_destroy(&lock->mutex);
}

// ---- Interlocked operations -------------------------------------------------

LONG WINAPI InterlockedIncrement(LONG volatile* Addend) { return __atomic_add_fetch(Addend, 1, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedDecrement(LONG volatile* Addend) { return __atomic_sub_fetch(Addend, 1, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedExchange(LONG volatile* Target, LONG Value)
{
    return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
LONG WINAPI InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comparand)
{
    __atomic_compare_exchange_n(Destination, &Comparand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return Comparand;  // the value found: Comparand itself when the exchange happened
}
LONG WINAPI InterlockedExchangeAdd(LONG volatile* Addend, LONG Value)
{
    return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}
PVOID WINAPI InterlockedExchangePointer(PVOID volatile* Target, PVOID Value)
{
    return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
PVOID WINAPI InterlockedCompareExchangePointer(PVOID volatile* Destination, PVOID Exchange, PVOID Comparand)
{
    __atomic_compare_exchange_n(Destination, &Comparand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return Comparand;
}

// ---- Threads ----------------------------------------------------------------

DWORD WINAPI GetCurrentThreadId()
{
    thread_local DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    return platform::LastErrorCall("CreateThread", nullptr, [&]() -> HANDLE {
        if (!lpStartAddress || (dwCreationFlags & ~static_cast<DWORD>(CREATE_SUSPENDED))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        NoteExitStartOnMainThread();
        auto state = std::make_shared<ThreadState>();
        state->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
        try {
            std::thread worker([state, lpStartAddress, lpParameter] {
                t_worker = state.get();
                {
                    std::unique_lock<std::mutex> guard(WaitLock());
                    state->id = GetCurrentThreadId();
                    WaitChanged().notify_all();
                    WaitChanged().wait(guard, [&] { return state->suspendCount == 0; });
                    StopIfProcessEndingLocked(guard);
                }
                DWORD code = lpStartAddress(lpParameter);
                std::unique_lock<std::mutex> guard(WaitLock());
                // The thread ends here for its waiters: its mutexes are abandoned first.
                AbandonOwnedLocked(t_ownedMutexes.list, state->id);
                state->exitCode = code;
                state->finished = true;
                WaitChanged().notify_all();
                StopIfProcessEndingLocked(guard);
            });
            StartedWorkers().Add(std::move(worker), state);
        } catch (const std::system_error&) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        DWORD id;
        {
            std::unique_lock<std::mutex> guard(WaitLock());
            WaitChanged().wait(guard, [&] { return state->id != 0; });
            id = state->id;
        }
        if (lpThreadId) *lpThreadId = id;
        return Register(std::make_unique<ThreadHandle>(state), false);
    });
}

DWORD WINAPI ResumeThread(HANDLE hThread)
{
    auto thread = Acquire<ThreadHandle>(hThread, HandleKind::Thread);
    if (!thread) return static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> guard(WaitLock());
    DWORD previous = thread->State().suspendCount;
    if (previous > 0 && --thread->State().suspendCount == 0) WaitChanged().notify_all();
    return previous;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    auto thread = Acquire<ThreadHandle>(hThread, HandleKind::Thread);
    if (!thread) return FALSE;
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(WaitLock());
    *lpExitCode = thread->State().exitCode;
    return TRUE;
}

DWORD WINAPI GetThreadId(HANDLE Thread)
{
    auto thread = Acquire<ThreadHandle>(Thread, HandleKind::Thread);
    if (!thread) return 0;
    std::lock_guard<std::mutex> guard(WaitLock());
    return thread->State().id;
}

// ---- Waiting ----------------------------------------------------------------

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<Waitable>> objects;
    for (DWORD i = 0; i < nCount; ++i) {
        auto object = std::dynamic_pointer_cast<Waitable>(platform::AcquireHandle(lpHandles[i], HandleKind::Any));
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    DWORD self = GetCurrentThreadId();
    bool crossProcess = false;
    for (auto& object : objects) crossProcess = crossProcess || object->CrossProcess();
    // Nothing in this process is told when another process releases a
    // machine-wide mutex: such a wait looks again every millisecond.
    constexpr auto kPoll = std::chrono::milliseconds(1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    std::unique_lock<std::mutex> guard(WaitLock());
    const BlockingLocked blocking(guard);
    for (;;) {
        StopIfProcessEndingLocked(guard);
        if (bWaitAll) {
            bool all = true;
            for (auto& object : objects) all = object->Signaled(self) && all;
            if (!all)
                for (auto& object : objects) object->Unclaim();
            if (all) {
                DWORD result = WAIT_OBJECT_0;
                for (DWORD i = 0; i < nCount; ++i)
                    if (objects[i]->Take(self) && result == WAIT_OBJECT_0) result = WAIT_ABANDONED + i;
                return result;
            }
        } else {
            for (DWORD i = 0; i < nCount; ++i)
                if (objects[i]->Signaled(self)) return (objects[i]->Take(self) ? WAIT_ABANDONED : WAIT_OBJECT_0) + i;
        }
        const auto now = std::chrono::steady_clock::now();
        if (dwMilliseconds == INFINITE) {
            if (crossProcess)
                WaitChanged().wait_until(guard, now + kPoll);
            else
                WaitChanged().wait(guard);
        } else {
            if (now >= deadline) return WAIT_TIMEOUT;
            WaitChanged().wait_until(guard, crossProcess ? std::min(deadline, now + kPoll) : deadline);
        }
    }
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return WaitForMultipleObjects(1, &hHandle, TRUE, dwMilliseconds);
}

// ---- Events and mutexes -----------------------------------------------------

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName)
{
    return platform::LastErrorCall("CreateEventW", nullptr, [&]() -> HANDLE {
        std::shared_ptr<EventState> state;
        bool existed = false;
        {
            std::lock_guard<std::mutex> guard(WaitLock());
            state = NamedState<EventState>(lpName, HandleKind::Event, existed);
            if (state && !existed) {
                state->manualReset = bManualReset != FALSE;
                state->signaled = bInitialState != FALSE;
            }
        }
        if (!state) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        return Register(std::make_unique<EventHandle>(state), existed);
    });
}

BOOL WINAPI SetEvent(HANDLE hEvent)
{
    auto event = Acquire<EventHandle>(hEvent, HandleKind::Event);
    if (!event) return FALSE;
    std::lock_guard<std::mutex> guard(WaitLock());
    event->State().signaled = true;
    WaitChanged().notify_all();
    return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE hEvent)
{
    auto event = Acquire<EventHandle>(hEvent, HandleKind::Event);
    if (!event) return FALSE;
    std::lock_guard<std::mutex> guard(WaitLock());
    event->State().signaled = false;
    return TRUE;
}

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName)
{
    return platform::LastErrorCall("CreateMutexW", nullptr, [&]() -> HANDLE {
        std::shared_ptr<MutexState> state;
        bool existed = false;
        std::unique_ptr<MutexHandle> object;
        {
            std::lock_guard<std::mutex> guard(WaitLock());
            state = NamedState<MutexState>(lpName, HandleKind::Mutex, existed);
            if (state && !existed && lpName != nullptr && *lpName != 0) {
                bool elsewhere = false;
                if (state->file.Open(lpName, elsewhere)) existed = elsewhere;
            }
            if (state) {
                object = std::make_unique<MutexHandle>(state);
                if (!existed && bInitialOwner && object->Signaled(GetCurrentThreadId()))
                    object->Take(GetCurrentThreadId());
            }
        }
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        return Register(std::move(object), existed);
    });
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex)
{
    auto mutex = Acquire<MutexHandle>(hMutex, HandleKind::Mutex);
    if (!mutex) return FALSE;
    std::lock_guard<std::mutex> guard(WaitLock());
    MutexState& state = mutex->State();
    if (state.owner != GetCurrentThreadId() || state.count == 0) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--state.count == 0) {
        state.owner = 0;
        state.file.Release(true);
        WaitChanged().notify_all();
    }
    return TRUE;
}

// ---- Elapsed time -----------------------------------------------------------

void WINAPI Sleep(DWORD dwMilliseconds)
{
    if (t_worker != nullptr) {
        // A worker sleeps where the process's end finds it and stops it.
        std::unique_lock<std::mutex> guard(WaitLock());
        const BlockingLocked blocking(guard);
        const auto ending = [] { return g_processEnding; };
        if (dwMilliseconds == INFINITE)
            WaitChanged().wait(guard, ending);
        else
            WaitChanged().wait_for(guard, std::chrono::milliseconds(dwMilliseconds), ending);
        return;
    }
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
    } while (dwMilliseconds == INFINITE);
}

ULONGLONG WINAPI GetTickCount64() { return MonotonicNanoseconds() / 1000000ull; }
DWORD WINAPI GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (!lpFrequency) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpFrequency->QuadPart = 10000000;  // 100-ns ticks
    return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (!lpPerformanceCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(MonotonicNanoseconds() / 100ull);
    return TRUE;
}

}  // extern "C"

namespace platform {

std::mutex& WaitLock()
{
    static std::mutex* lock = new std::mutex;  // never destroyed: threads may still signal during exit
    return *lock;
}

std::condition_variable& WaitChanged()
{
    static std::condition_variable* changed = new std::condition_variable;
    return *changed;
}

}  // namespace platform
