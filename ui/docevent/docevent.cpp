/*
 * Routes each print document event to the object kept for its printer handle. A filter query is
 * answered from the tables and the mutex check without touching an object; a create event
 * registers one, later events look it up, and a delete event removes it once its handler has run.
 * The map is shared between threads, so the code here holds DocumentEventLock around it, except in
 * DeleteDocEvent, which leaves the locking to its caller. Handlers run with the lock released.
 */
#include "docevent/docevent.h"

#include <cstring>
#include <map>
#include <memory>

#include "docevent/doceventobject.h"
#include "base/processobjects.h"
#include "base/uimodule.h"
#include "win/docevent.h"
#include "win/modules.h"
#include "win/scoped.h"
#include "win/threads.h"

namespace Kvpf {

namespace {

// Per driver kind, indexed by event code minus 1: 1 when the event is asked
// for. Events 1 and 10 are asked for whatever the table says, event 11 only
// while the kind's mutex exists.
constexpr BYTE kPostScriptFilter[14] = {1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 0, 1, 1};
constexpr BYTE kUnidrvFilter[14] = {1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1};

// The module path a reference is taken by is at most this long.
constexpr DWORD kModulePathRoom = 260;

// The map from printer handle to its object. Objects still registered when
// the plug-in is unloaded are deleted with it.
std::map<HANDLE, std::unique_ptr<CDocEvent>>& DocEvents()
{
    static std::map<HANDLE, std::unique_ptr<CDocEvent>> events;
    return events;
}

// Whether the named mutex already exists: made (initially owned) and
// closed again at once; a failed creation counts as absent.
bool MutexExists(const char16_t* name)
{
    // The next line reads the last error of this creation, so no other API call may come between
    // the two.
    win::ScopedKernelHandle mutex(CreateMutexW(nullptr, TRUE, name));
    return mutex && GetLastError() == ERROR_ALREADY_EXISTS;
}

int WriteFilter(int driverKind, ULONG outputSize, void* output)
{
    constexpr std::size_t kListOffset = offsetof(DOCEVENT_FILTER, aDocEventCall);
    // A missing or too short buffer still counts as success; nothing is written to it.
    if (output == nullptr || outputSize < kListOffset) return kEventSuccess;
    auto* bytes = static_cast<BYTE*>(output);
    UINT allocated = 0;
    std::memcpy(&allocated, bytes + offsetof(DOCEVENT_FILTER, cElementsAllocated), sizeof allocated);
    // Never more entries than the buffer holds, whatever it claims.
    const std::size_t room = std::min<std::size_t>(allocated, (outputSize - kListOffset) / sizeof(DWORD));
    const std::vector<DWORD> events = DocumentEventFilter(driverKind);
    // A short buffer gets the lowest codes first. With the list at offset 16, a 36-byte buffer has
    // room for (36 - 16) / 4 = 5 entries, so PostScript's 1, 4, 5, 6, 10, 13, 14 is cut to 1, 4,
    // 5, 6, 10.
    const UINT written = static_cast<UINT>(std::min(room, events.size()));
    for (UINT i = 0; i < written; ++i)
        std::memcpy(bytes + kListOffset + i * sizeof(DWORD), &events[i], sizeof(DWORD));
    std::memcpy(bytes + offsetof(DOCEVENT_FILTER, cElementsReturned), &written, sizeof written);
    return kEventSuccess;
}

}  // namespace

HMODULE TakeModuleReference()
{
    WCHAR path[kModulePathRoom] = {};
    const DWORD length = GetModuleFileNameW(UIModuleHandle(), path, kModulePathRoom);
    // A truncated path is reported as the full buffer length, so a length equal to the room is
    // refused as well.
    if (length == 0 || length >= kModulePathRoom) return nullptr;
    // Loading a module that is already in the process only raises its reference count;
    // DeleteDocEvent gives the reference back.
    return LoadLibraryW(path);
}

std::vector<DWORD> DocumentEventFilter(int driverKind)
{
    // A kind that is neither of the two gets just events 1 and 10; the table chosen for it below
    // is not consulted.
    const bool known = driverKind == kDriverKindPostScript || driverKind == kDriverKindUnidrv;
    const BYTE* table = driverKind == kDriverKindPostScript ? kPostScriptFilter : kUnidrvFilter;
    std::vector<DWORD> events;
    for (DWORD code = DOCUMENTEVENT_CREATEDCPRE; code <= DOCUMENTEVENT_QUERYFILTER; ++code) {
        bool wanted = false;
        if (code == DOCUMENTEVENT_CREATEDCPRE || code == DOCUMENTEVENT_DELETEDC)
            wanted = true;
        else if (!known)
            wanted = false;
        else if (code == DOCUMENTEVENT_ESCAPE)
            wanted = MutexExists(driverKind == kDriverKindPostScript ? kDdmMutexPostScript : kDdmMutexUnidrv);
        else
            wanted = table[code - 1] != 0;
        if (wanted) events.push_back(code);
    }
    return events;
}

CDocEvent* CreateDocEvent(HANDLE printer, int driverKind)
{
    std::unique_ptr<CDocEvent> event;
    if (driverKind == kDriverKindPostScript)
        event.reset(new (std::nothrow) CDocEventPS(printer));
    else if (driverKind == kDriverKindUnidrv)
        event.reset(new (std::nothrow) CDocEventPCLPLW(printer));
    if (!event) return nullptr;
    CDocEvent* made = event.get();
    {
        CriticalSectionGuard guard(DocumentEventLock());
        // An old object must go through DeleteDocEvent: overwriting the map entry would destroy it
        // without releasing its module reference.
        DeleteDocEvent(printer);
        DocEvents()[printer] = std::move(event);
    }
    made->moduleReference_ = TakeModuleReference();
    return made;
}

// The caller must hold DocumentEventLock, as both callers in this file do.
bool DeleteDocEvent(HANDLE printer)
{
    auto& events = DocEvents();
    auto it = events.find(printer);
    if (it == events.end()) return false;
    std::unique_ptr<CDocEvent> event = std::move(it->second);
    events.erase(it);
    // The handle is copied out because the member dies with the object. The object is destroyed
    // before FreeLibrary, since its destructor is code of the module being released.
    HMODULE reference = event->moduleReference_;
    event.reset();
    if (reference != nullptr) FreeLibrary(reference);
    return true;
}

std::size_t DocEventCount()
{
    CriticalSectionGuard guard(DocumentEventLock());
    return DocEvents().size();
}

int DispatchDocumentEvent(HANDLE printer, HDC dc, int escape, ULONG inputSize, void* input, ULONG outputSize,
                          void* output, IUnknown* coreHelper, int driverKind)
{
    if (driverKind == kDriverKindNone) return kEventUnsupported;
    if (escape == DOCUMENTEVENT_QUERYFILTER) return WriteFilter(driverKind, outputSize, output);

    CDocEvent* event = nullptr;
    if (escape == DOCUMENTEVENT_CREATEDCPRE) {
        // Input that is missing or too short to hold the structure is treated like an ordinary
        // device context, and an object is made.
        if (input != nullptr && inputSize >= sizeof(DOCEVENT_CREATEDCPRE)) {
            DOCEVENT_CREATEDCPRE pre{};
            std::memcpy(&pre, input, sizeof pre);
            // An information context prints nothing: no object.
            if (pre.bIC) return kEventSuccess;
        }
        event = CreateDocEvent(printer, driverKind);
    } else {
        CriticalSectionGuard guard(DocumentEventLock());
        auto it = DocEvents().find(printer);
        if (it != DocEvents().end()) event = it->second.get();
    }
    if (event == nullptr) return kEventUnsupported;

    // The pointer is used without the lock, so the object must not be deleted or replaced while
    // its handler runs.
    const int result = event->HandleDocumentEvent(escape, dc, inputSize, input, outputSize, output, coreHelper);
    if (escape == DOCUMENTEVENT_DELETEDC) {
        CriticalSectionGuard guard(DocumentEventLock());
        DeleteDocEvent(printer);
        // The object is gone by now, so an unhandled delete is reported as success; a failure from
        // the handler is passed on.
        return result == kEventUnsupported ? kEventSuccess : result;
    }
    return result;
}

}  // namespace Kvpf
