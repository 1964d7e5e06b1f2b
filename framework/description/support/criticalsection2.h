// A Windows critical section owned by an object: initialised when the wrapper
// is built, deleted when it is destroyed. The owner enters and leaves it
// directly (the section is re-entrant for the thread that holds it) or holds
// it for a scope through CriticalSectionGuard.
#pragma once

#include "win/threads.h"

namespace Kvpf {

class CCriticalSection2 {
public:
    CCriticalSection2();
    CCriticalSection2(const CCriticalSection2&) = delete;
    CCriticalSection2& operator=(const CCriticalSection2&) = delete;
    // Deletes the section; nobody may hold it any more.
    virtual ~CCriticalSection2();

    void Enter();
    void Leave();
    CRITICAL_SECTION* Get() { return &section_; }

private:
    CRITICAL_SECTION section_;
};

// Holds a critical section from construction to the end of the scope.
class CriticalSectionGuard {
public:
    explicit CriticalSectionGuard(CCriticalSection2& section) : section_(section) { section_.Enter(); }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;
    ~CriticalSectionGuard() { section_.Leave(); }

private:
    CCriticalSection2& section_;
};

}  // namespace Kvpf
