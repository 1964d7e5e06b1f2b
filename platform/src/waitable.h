// What every object a thread can wait on shares (threads, events, mutexes,
// printer change notifications): the process-wide lock under which their
// states are read and changed, the condition variable a change is announced
// on, and the base class WaitForMultipleObjects asks. The waits themselves
// are in threads.cpp.
#pragma once

#include <condition_variable>
#include <mutex>

#include "handles.h"

namespace platform {

// The lock every waitable object's state is kept under.
std::mutex& WaitLock();
// Notified (under WaitLock) whenever a state of this process may have let a
// waiter go.
std::condition_variable& WaitChanged();

class Waitable : public HandleObject {
public:
    using HandleObject::HandleObject;
    // All run under WaitLock. `self` is the waiting thread's id.
    virtual bool Signaled(DWORD self) = 0;
    // Takes the object for the waiter; true when it was an abandoned mutex.
    virtual bool Take(DWORD /*self*/) { return false; }
    // Gives back what Signaled claimed when the wait did not take it.
    virtual void Unclaim() {}
    // Another process can signal it: a waiter has to look again now and then.
    virtual bool CrossProcess() const { return false; }
};

}  // namespace platform
