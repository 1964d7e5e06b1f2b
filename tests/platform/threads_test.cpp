/*
 * Exercises the Win32 threading calls: threads, critical sections, events, mutexes, interlocked
 * arithmetic and the performance counters. Most tests run a lambda on a Worker, steer it with
 * events and read its results through atomics or after it has been joined. Two tests need more
 * than one process: one ends a process while its threads still wait, the other passes a named
 * mutex between parent and child over pipes. Objects a thread uses are declared before its Worker,
 * because locals are destroyed in reverse order and the Worker's destructor waits for the thread.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/handleapi.h"
#include "win/scoped.h"
#include "win/threads.h"

namespace {

using ThreadsTest = testsupport::MachineTest;

// A thread running a callable; joined (by waiting on its handle) at the end.
template <class F>
class Worker {
public:
    // The thread gets this object's address and may run before the constructor returns, so a
    // Worker must stay where it was built.
    explicit Worker(F body) : body_(std::move(body)), handle_(CreateThread(nullptr, 0, &Run, this, 0, &id_)) {}
    // The wait comes before the members are destroyed, so the callable and the handle outlive the
    // thread. It has no time limit: whatever the body blocks on has to be released before the
    // Worker leaves its scope.
    ~Worker() { WaitForSingleObject(handle_.get(), INFINITE); }
    HANDLE get() const { return handle_.get(); }
    DWORD id() const { return id_; }

private:
    // CreateThread takes a plain function, so the object travels as the parameter. What the
    // callable returns becomes the thread's exit code.
    static DWORD WINAPI Run(LPVOID self) { return static_cast<Worker*>(self)->body_(); }
    // The order of these members matters, since they are initialised as declared. The callable has
    // to exist before the thread starts, and the id needs its 0 before CreateThread writes the
    // real one; after handle_, that 0 would overwrite it.
    F body_;
    DWORD id_ = 0;
    win::ScopedKernelHandle handle_;
};

// Ties the critical section's life to a scope. Declared ahead of a Worker, it is deleted after
// that thread has been joined.
class Section {
public:
    Section() { InitializeCriticalSection(&cs_); }
    ~Section() { DeleteCriticalSection(&cs_); }
    CRITICAL_SECTION* get() { return &cs_; }

private:
    CRITICAL_SECTION cs_;
};

TEST_F(ThreadsTest, CriticalSectionIsReentrantAndExcludesOtherThreads)
{
    Section section;
    // Manual-reset, so the event stays set and a later wait still sees it.
    win::ScopedKernelHandle acquired(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> tryEnterSucceeded{false};

    EnterCriticalSection(section.get());
    EnterCriticalSection(section.get());  // the owner enters again without blocking
    win::ScopedKernelHandle tried(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Worker worker([&]() -> DWORD {
        // Must fail: the section is held twice by the main thread, and entering again is open to
        // the owner alone.
        tryEnterSucceeded = TryEnterCriticalSection(section.get()) != FALSE;
        SetEvent(tried.get());
        // Blocks until the main thread has left twice, once for each time it entered.
        EnterCriticalSection(section.get());
        SetEvent(acquired.get());
        LeaveCriticalSection(section.get());
        return 0;
    });
    // The worker tries while the section is still held, however late it starts.
    ASSERT_EQ(WaitForSingleObject(tried.get(), INFINITE), WAIT_OBJECT_0);
    // Takes the count from two to one, so the worker stays blocked and the wait below runs into
    // its limit.
    LeaveCriticalSection(section.get());
    EXPECT_EQ(WaitForSingleObject(acquired.get(), 100), WAIT_TIMEOUT);  // still held once
    LeaveCriticalSection(section.get());
    EXPECT_EQ(WaitForSingleObject(acquired.get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_FALSE(tryEnterSucceeded);
    // The worker signals from inside the section: only once it has ended is
    // the section surely free again.
    ASSERT_EQ(WaitForSingleObject(worker.get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(TryEnterCriticalSection(section.get()));
    LeaveCriticalSection(section.get());
}

TEST_F(ThreadsTest, ThreadReportsItsExitCodeAndIdAndIsWaitable)
{
    // Holds the worker inside its routine, so that the checks for a running thread do not depend
    // on timing.
    win::ScopedKernelHandle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<DWORD> idInside{0};
    Worker worker([&]() -> DWORD {
        idInside = GetCurrentThreadId();
        WaitForSingleObject(go.get(), INFINITE);
        return 42;
    });
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(worker.get(), &code));
    // A running thread has no exit code yet, and the call succeeds with STILL_ACTIVE in its place.
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(worker.get(), 0), WAIT_TIMEOUT);
    SetEvent(go.get());
    EXPECT_EQ(WaitForSingleObject(worker.get(), INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(worker.get(), &code));
    EXPECT_EQ(code, 42u);
    // The atomic is read after the thread has ended, so the id stored from inside is surely there.
    EXPECT_EQ(worker.id(), idInside.load());
    EXPECT_EQ(GetThreadId(worker.get()), worker.id());
    EXPECT_NE(worker.id(), GetCurrentThreadId());
    EXPECT_EQ(WaitForSingleObject(worker.get(), 0), WAIT_OBJECT_0);  // stays signalled
}

// The parameter must point to a std::atomic<int> that lives until the store is done, as the cast
// cannot check it.
DWORD WINAPI SetFlag(LPVOID flag)
{
    static_cast<std::atomic<int>*>(flag)->store(1);
    return 7;
}

// The end of a process, run in a process of its own: it waits for no
// worker still in a wait (one waiting for an event, one asleep for good).
// A handler that runs after the threads were ended finds the waiting worker
// stopped where it waited: its handle signalled, the rest of its routine
// never run, even once its event is set; the exit then goes on to the leak
// check, which finds nothing, and the process ends with its own code.
namespace ending {

// Globals, because a function registered with atexit takes no arguments.
HANDLE g_release = nullptr;
HANDLE g_waiting = nullptr;
// Becomes true only if the worker gets past its wait, which is what must not happen.
std::atomic<bool> g_ranOn{false};

DWORD WINAPI WaitForRelease(LPVOID)
{
    WaitForSingleObject(g_release, INFINITE);
    g_ranOn = true;
    return 5;
}

DWORD WINAPI SleepForGood(LPVOID)
{
    Sleep(INFINITE);
    return 6;
}

// Runs as an exit handler and reports through the exit code: 3 if the worker was never stopped, 4
// if it ran on, 5 if its exit code could not be read or is not 0. _exit ends the process at once,
// so the code cannot be replaced by later handlers.
void AfterTheThreadsEnded()
{
    // A watchdog's bound, not a measure: a worker never stopped fails here.
    if (WaitForSingleObject(g_waiting, 60000) != WAIT_OBJECT_0) _exit(3);
    // Gives a worker still alive the chance to run on; one that was really ended cannot take it.
    SetEvent(g_release);
    if (g_ranOn) _exit(4);
    // Starts as a value that fails the test below. A stopped thread must report 0, not the 5 its
    // routine would have returned.
    DWORD code = STILL_ACTIVE;
    if (!GetExitCodeThread(g_waiting, &code) || code != 0) _exit(5);
}

[[noreturn]] void EndWithWorkersWaiting(int exitCode)
{
    g_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Registered before the process's first thread: it runs after the
    // threads were ended and the objects made since were destroyed.
    std::atexit(AfterTheThreadsEnded);
    // This handle stays open on purpose, because the exit handler waits on it and reads the exit
    // code through it.
    g_waiting = CreateThread(nullptr, 0, WaitForRelease, nullptr, 0, nullptr);
    // Closing the handle does not end the thread, which goes on sleeping when the process exits.
    CloseHandle(CreateThread(nullptr, 0, SleepForGood, nullptr, 0, nullptr));
    // std::exit runs the registered handlers; _exit would skip them, and with them the checks.
    std::exit(exitCode);
}

}  // namespace ending

TEST(ThreadsEndTest, ProcessEndsWithoutWaitingForItsWorkersWhichStopWhereTheyWait)
{
    // In this style the test binary is started anew for the child process, which then runs the
    // statement. Its handler can thus be registered before the first thread, whatever other tests
    // did here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 9 differs from the handler's 3, 4 and 5, so a failed check cannot pass for the expected end.
    EXPECT_EXIT(ending::EndWithWorkersWaiting(9), ::testing::ExitedWithCode(9), "");
}

TEST_F(ThreadsTest, SuspendedThreadStartsOnlyWhenResumed)
{
    std::atomic<int> ran{0};
    win::ScopedKernelHandle thread(CreateThread(nullptr, 0, SetFlag, &ran, CREATE_SUSPENDED, nullptr));
    ASSERT_NE(thread.get(), nullptr);
    // The thread object exists and can be waited on, but it is not signalled while the routine has
    // not begun.
    EXPECT_EQ(WaitForSingleObject(thread.get(), 50), WAIT_TIMEOUT);
    EXPECT_EQ(ran.load(), 0);
    // ResumeThread returns the suspend count from before the call; 1 means this call let the
    // thread go.
    EXPECT_EQ(ResumeThread(thread.get()), 1u);
    EXPECT_EQ(WaitForSingleObject(thread.get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ran.load(), 1);
}

// The loop at the end does more than prove that the thread ran: SetFlag writes to a local of this
// test, so the test must not return before the store.
TEST_F(ThreadsTest, ClosingTheThreadHandleLeavesTheThreadRunning)
{
    std::atomic<int> ran{0};
    win::ScopedKernelHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE thread = CreateThread(nullptr, 0, SetFlag, &ran, CREATE_SUSPENDED, nullptr);
    // Keeps the handle's value past CloseHandle, to show that the closed handle is refused while
    // its thread runs on.
    HANDLE copy = thread;
    ResumeThread(thread);
    ASSERT_TRUE(CloseHandle(thread));
    EXPECT_EQ(WaitForSingleObject(copy, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    while (ran.load() == 0) Sleep(1);
}

TEST_F(ThreadsTest, AutoResetEventReleasesOneWaitAtATime)
{
    // The second argument FALSE makes it auto-reset and the third TRUE starts it set, so the first
    // wait succeeds and clears it.
    win::ScopedKernelHandle event(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.get(), 20), WAIT_TIMEOUT);
    // One SetEvent pays for one wait; the second wait below finds the event cleared again.
    ASSERT_TRUE(SetEvent(event.get()));
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
}

TEST_F(ThreadsTest, ManualResetEventStaysSetUntilReset)
{
    // With TRUE as the second argument a wait does not clear the event, so two waits in a row
    // succeed until ResetEvent.
    win::ScopedKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(event.get()));
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(event.get()));
    EXPECT_EQ(WaitForSingleObject(event.get(), 10), WAIT_TIMEOUT);
}

TEST_F(ThreadsTest, EventSetByAnotherThreadWakesTheWaiter)
{
    win::ScopedKernelHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Worker worker([&]() -> DWORD {
        // The pause makes it likely that the main thread is already waiting. The result does not
        // hang on it, since the event stays set until a wait takes it.
        Sleep(20);
        SetEvent(event.get());
        return 0;
    });
    EXPECT_EQ(WaitForSingleObject(event.get(), INFINITE), WAIT_OBJECT_0);
}

TEST_F(ThreadsTest, NamedEventIsSharedWithinTheProcess)
{
    win::ScopedKernelHandle first(CreateEventW(nullptr, TRUE, FALSE, u"kvpf-test-event"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // The event exists by now, so the arguments for auto-reset and set at the start have no
    // effect; the call yields another handle to the first event. The last error has to be read
    // right after creation, as it alone tells a new object from an opened one.
    win::ScopedKernelHandle second(CreateEventW(nullptr, FALSE, TRUE, u"kvpf-test-event"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(second.get(), 0), WAIT_TIMEOUT);  // the first one's state
    SetEvent(first.get());
    EXPECT_EQ(WaitForSingleObject(second.get(), 0), WAIT_OBJECT_0);
    // Events and mutexes share one set of names, so a name in use by one kind cannot be given to
    // the other.
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"kvpf-test-event"), nullptr);  // the name is an event's
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ThreadsTest, WaitForAnyGivesTheSignalledIndex)
{
    win::ScopedKernelHandle a(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    win::ScopedKernelHandle b(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    HANDLE both[] = {a.get(), b.get()};
    // The result is WAIT_OBJECT_0 plus the index of the signalled handle, here 1. The wait also
    // resets that auto-reset event, so the next one times out.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10), WAIT_TIMEOUT);
}

TEST_F(ThreadsTest, WaitForAllTakesNothingUntilEveryObjectIsSignalled)
{
    win::ScopedKernelHandle a(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    win::ScopedKernelHandle b(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    HANDLE both[] = {a.get(), b.get()};
    // Only a is set, so the wait for both fails and must leave a as it was.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(a.get(), 0), WAIT_OBJECT_0);  // a was not consumed by the failed wait
    // The single wait above has used up a, so both events are set afresh before the next wait for
    // both.
    SetEvent(a.get());
    SetEvent(b.get());
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);  // both consumed
}

TEST_F(ThreadsTest, WaitOnHandlesThatAreNotWaitableFails)
{
    // A made-up value that no call here returned, cast to a handle.
    EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x7777), 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // An empty list is a bad parameter, not a bad handle, and so has an error code of its own.
    EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetEvent(reinterpret_cast<HANDLE>(0x7777)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ThreadsTest, MutexIsOwnedReentrantlyAndReleasedOnlyByItsOwner)
{
    // TRUE makes this thread the owner from the start, with a count of 1.
    win::ScopedKernelHandle mutex(CreateMutexW(nullptr, TRUE, nullptr));
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);  // owner again: count 2
    std::atomic<DWORD> otherWait{0};
    // Starts as TRUE so that FALSE afterwards can come only from the worker's refused release.
    std::atomic<BOOL> otherRelease{TRUE};
    {
        // The inner scope joins the worker at its closing brace, so both results are final when
        // they are read below.
        Worker worker([&]() -> DWORD {
            otherRelease = ReleaseMutex(mutex.get());
            otherWait = WaitForSingleObject(mutex.get(), 0);
            return 0;
        });
    }
    EXPECT_FALSE(otherRelease.load());
    EXPECT_EQ(otherWait.load(), WAIT_TIMEOUT);
    // Two releases match the initial ownership and the extra wait. The third finds no owner and
    // fails.
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    EXPECT_FALSE(ReleaseMutex(mutex.get()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
}

TEST_F(ThreadsTest, MutexOfAnEndedOwnerIsAbandoned)
{
    win::ScopedKernelHandle mutex(CreateMutexW(nullptr, FALSE, nullptr));
    {
        // The thread ends while it owns the mutex, and the scope's end joins it, so the mutex is
        // surely abandoned before the next wait.
        Worker worker([&]() -> DWORD { return WaitForSingleObject(mutex.get(), 0); });
    }
    // An abandoned result still hands over ownership, so a release is due. The following wait
    // gives the plain result, as the condition is reported once.
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

// A named mutex is machine-wide: another process is told when its owner
// ended without releasing it, sees that it exists, waits while it is owned
// and gets it on release. (Each child is forked while this process has no
// handle of the mutex, so that it shares none of its state.)
TEST_F(ThreadsTest, NamedMutexIsSharedWithOtherProcesses)
{
    constexpr const char16_t* kName = u"Global\\kvpf-test-machine-mutex";
    // The child is a copy of the test process and leaves through _exit, so it does not run the
    // parent's exit handlers or go on with the tests.
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // Ends while it owns the mutex.
        HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
        _exit(mutex != nullptr && WaitForSingleObject(mutex, 5000) == WAIT_OBJECT_0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    // Exit code 0 means that the child did get the mutex; otherwise there would be nothing to find
    // abandoned.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    {
        win::ScopedKernelHandle mutex(CreateMutexW(nullptr, FALSE, kName));
        ASSERT_TRUE(mutex);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "nobody has it open any more";
        EXPECT_EQ(WaitForSingleObject(mutex.get(), 5000), WAIT_ABANDONED);
        EXPECT_TRUE(ReleaseMutex(mutex.get()));
        EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(mutex.get()));
    }

    // One pipe for each direction, with index 0 to read and 1 to write. A read blocks until the
    // other side has written, so the steps run in a fixed order without sleeps.
    int toChild[2];
    int toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Takes the mutex, says so, releases it on the parent's word.
        HANDLE mutex = CreateMutexW(nullptr, TRUE, kName);
        // ERROR_SUCCESS means the mutex was newly made, and only then does the TRUE above grant
        // ownership. 'o' therefore says both made and owned.
        char state = mutex != nullptr && GetLastError() == ERROR_SUCCESS ? 'o' : 'x';
        char word = 0;
        if (write(toParent[1], &state, 1) != 1 || read(toChild[0], &word, 1) != 1) _exit(3);
        ReleaseMutex(mutex);
        // The second exchange keeps the child alive, with its handle open, until the parent has
        // taken the mutex. The parent thus sees a real release and not the end of the owner.
        if (write(toParent[1], &state, 1) != 1 || read(toChild[0], &word, 1) != 1) _exit(3);
        _exit(0);
    }
    char state = 0;
    ASSERT_EQ(read(toParent[0], &state, 1), 1);
    ASSERT_EQ(state, 'o') << "the child made and owns the mutex";
    // Asks for ownership too, but an existing mutex is merely opened, so the wait below has to
    // time out.
    win::ScopedKernelHandle mutex(CreateMutexW(nullptr, TRUE, kName));
    ASSERT_TRUE(mutex);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 20), WAIT_TIMEOUT) << "owned by the other process";
    const char word = '1';
    ASSERT_EQ(write(toChild[1], &word, 1), 1);
    ASSERT_EQ(read(toParent[0], &state, 1), 1);
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 5000), WAIT_OBJECT_0) << "released by the other process";
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    // The second word lets the child end, so waitpid can return.
    ASSERT_EQ(write(toChild[1], &word, 1), 1);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

TEST_F(ThreadsTest, InterlockedOperationsAreAtomic)
{
    LONG volatile counter = 0;
    {
        // The workers sit behind pointers because their threads hold their addresses, which must
        // not change when the vector grows. std::function gives them a common type.
        std::vector<std::unique_ptr<Worker<std::function<DWORD()>>>> workers;
        for (int i = 0; i < 4; ++i)
            workers.push_back(std::make_unique<Worker<std::function<DWORD()>>>([&]() -> DWORD {
                // A round adds 1, then 2, and takes 1 away, a net gain of 2. Four threads of
                // 10,000 rounds give 80,000, and a lost update would show in the sum.
                for (int k = 0; k < 10000; ++k) {
                    InterlockedIncrement(&counter);
                    InterlockedExchangeAdd(&counter, 2);
                    InterlockedDecrement(&counter);
                }
                return 0;
            }));
    }
    EXPECT_EQ(LONG{counter}, 80000);
    // The new value comes before the value to compare with, and the old value is returned whether
    // or not the exchange took place.
    EXPECT_EQ(InterlockedCompareExchange(&counter, 5, 1), 80000);  // no match: unchanged
    EXPECT_EQ(LONG{counter}, 80000);
    EXPECT_EQ(InterlockedCompareExchange(&counter, 5, 80000), 80000);
    EXPECT_EQ(LONG{counter}, 5);
    // The exchange returns the value from before, 5, while the increment returns the one after,
    // 10.
    EXPECT_EQ(InterlockedExchange(&counter, 9), 5);
    EXPECT_EQ(InterlockedIncrement(&counter), 10);
}

TEST_F(ThreadsTest, CountersAdvanceAcrossASleep)
{
    LARGE_INTEGER frequency, before, after;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    ULONGLONG ticksBefore = GetTickCount64();
    Sleep(20);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    // A fiftieth of the ticks per second is 20 milliseconds, the length of the sleep.
    EXPECT_GE(after.QuadPart - before.QuadPart, frequency.QuadPart / 50);
    // Allows one millisecond less than the sleep, as this counter moves in whole milliseconds.
    EXPECT_GE(GetTickCount64() - ticksBefore, 19u);
}

TEST_F(ThreadsTest, CreateThreadFaultFailsLikeTheRealCall)
{
    machine::SetFault("CreateThread", ERROR_NOT_ENOUGH_MEMORY, 1);
    std::atomic<int> ran{0};
    EXPECT_EQ(CreateThread(nullptr, 0, SetFlag, &ran, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    // The fault was spent on the call above, so this one fails by itself, for its null start
    // routine, and with a different error.
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
