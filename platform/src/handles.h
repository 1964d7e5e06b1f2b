// The process-wide table of kernel handles. Each area of the platform keeps
// its objects here under a kind of its own, so that CloseHandle can close any
// of them and a handle of the wrong kind is refused with ERROR_INVALID_HANDLE.
#pragma once

#include <memory>

#include "win/types.h"

namespace platform {

enum class HandleKind {
    Any,  // for lookups only: matches every kind
    File,
    FindSearch,
    Thread,
    Event,
    Mutex,
    Semaphore,
    Process,
    FileMapping,
    Token,
    PrinterChange,
    Transaction,
};

// Base of every object behind a handle. The destructor releases what the
// object holds; it runs after the handle is gone from the table, outside the
// table's lock, once the last user (see AcquireHandle) lets go.
class HandleObject {
public:
    explicit HandleObject(HandleKind kind) : kind_(kind) {}
    virtual ~HandleObject() = default;
    HandleObject(const HandleObject&) = delete;
    HandleObject& operator=(const HandleObject&) = delete;

    HandleKind Kind() const { return kind_; }

private:
    HandleKind kind_;
};

// Takes ownership of the object and returns a new handle value for it (never
// null nor INVALID_HANDLE_VALUE; values are not reused within a process).
// Returns nullptr only when `object` is null.
HANDLE RegisterHandle(std::unique_ptr<HandleObject> object);

// The object behind the handle when it is open and of the given kind (Any
// matches every kind); else nullptr. The pointer is valid until the handle is
// closed: callers that may race with CloseHandle on another thread use
// AcquireHandle instead.
HandleObject* LookupHandle(HANDLE handle, HandleKind kind);

// Like LookupHandle, but keeps the object alive while the caller holds the
// returned pointer even when another thread closes the handle meanwhile.
std::shared_ptr<HandleObject> AcquireHandle(HANDLE handle, HandleKind kind);

// Removes the handle from the table and releases the object (when no one
// holds it through AcquireHandle). False when the handle is not open.
bool CloseRegisteredHandle(HANDLE handle);

// Typed helpers: LookupHandle/AcquireHandle cast to the object's class.
template <class T>
T* LookupAs(HANDLE handle, HandleKind kind)
{
    return static_cast<T*>(LookupHandle(handle, kind));
}
template <class T>
std::shared_ptr<T> AcquireAs(HANDLE handle, HandleKind kind)
{
    return std::static_pointer_cast<T>(AcquireHandle(handle, kind));
}

}  // namespace platform
