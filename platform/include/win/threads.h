// Threads, locks, waitable objects and clocks of elapsed time.
// Thread, event and mutex handles live in the platform's handle table and are
// closed with CloseHandle (win/handleapi.h).
#pragma once

#include "win/types.h"

// A re-entrant lock. The structure holds our own lock object, created by
// InitializeCriticalSection* and released by DeleteCriticalSection; entering
// a section that was never initialised (or was deleted) stops the process.
struct CRITICAL_SECTION {
    void* LockObject;
    ULONG_PTR SpinCount;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
using PCRITICAL_SECTION = CRITICAL_SECTION*;

using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID lpThreadParameter);
using PTHREAD_START_ROUTINE = LPTHREAD_START_ROUTINE;

#define STILL_ACTIVE 259
#define CREATE_SUSPENDED 0x00000004
#define MAXIMUM_WAIT_OBJECTS 64

extern "C" {

PLATFORM_API void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
PLATFORM_API BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection,
                                                              DWORD dwSpinCount);
PLATFORM_API BOOL WINAPI InitializeCriticalSectionEx(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount,
                                                    DWORD Flags);
PLATFORM_API void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
PLATFORM_API BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
PLATFORM_API void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
PLATFORM_API void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// Atomic operations with full barriers. Increment, Decrement give the new
// value; Exchange, CompareExchange and ExchangeAdd the old one.
PLATFORM_API LONG WINAPI InterlockedIncrement(LONG volatile* Addend);
PLATFORM_API LONG WINAPI InterlockedDecrement(LONG volatile* Addend);
PLATFORM_API LONG WINAPI InterlockedExchange(LONG volatile* Target, LONG Value);
PLATFORM_API LONG WINAPI InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comparand);
PLATFORM_API LONG WINAPI InterlockedExchangeAdd(LONG volatile* Addend, LONG Value);
PLATFORM_API PVOID WINAPI InterlockedExchangePointer(PVOID volatile* Target, PVOID Value);
PLATFORM_API PVOID WINAPI InterlockedCompareExchangePointer(PVOID volatile* Destination, PVOID Exchange,
                                                           PVOID Comparand);

// Threads. The handle is signalled when the thread's routine returns; its
// exit code is STILL_ACTIVE until then. Closing the handle does not stop the
// thread. A process ends as the system ends one, without waiting for its
// threads' work: as its main thread begins to exit, before any of the
// process's objects is destroyed, every thread still in a wait (Sleep, the
// wait functions) stops there and one still running stops at its next wait
// or as its routine returns; a stopped thread's handle is signalled, its
// exit code 0 unless its routine returned one, and it runs nothing more.
PLATFORM_API HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                                        LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                                        DWORD dwCreationFlags, LPDWORD lpThreadId);
PLATFORM_API DWORD WINAPI ResumeThread(HANDLE hThread);
PLATFORM_API BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
PLATFORM_API DWORD WINAPI GetThreadId(HANDLE Thread);
PLATFORM_API DWORD WINAPI GetCurrentThreadId();
PLATFORM_API DWORD WINAPI GetCurrentProcessId();

// Waiting. Threads, events and mutexes are waitable; other handles fail with
// WAIT_FAILED and ERROR_INVALID_HANDLE.
PLATFORM_API DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
PLATFORM_API DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                                 DWORD dwMilliseconds);

// Events and mutexes. A name makes the object shared within the process:
// creating an existing name opens it and sets ERROR_ALREADY_EXISTS.
PLATFORM_API HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                                        BOOL bInitialState, LPCWSTR lpName);
PLATFORM_API BOOL WINAPI SetEvent(HANDLE hEvent);
PLATFORM_API BOOL WINAPI ResetEvent(HANDLE hEvent);
PLATFORM_API HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                                        LPCWSTR lpName);
PLATFORM_API BOOL WINAPI ReleaseMutex(HANDLE hMutex);

// Elapsed time.
PLATFORM_API void WINAPI Sleep(DWORD dwMilliseconds);
PLATFORM_API DWORD WINAPI GetTickCount();
PLATFORM_API ULONGLONG WINAPI GetTickCount64();
PLATFORM_API BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
PLATFORM_API BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

// How long the driver waits for a component it probes on a worker thread
// before it counts the component as missing, in milliseconds: the machine
// setting "component_wait_ms" (60000 unless configured; a text that is no
// number gives the default).
PLATFORM_API DWORD WINAPI GetComponentWaitLimit();

}  // extern "C"
