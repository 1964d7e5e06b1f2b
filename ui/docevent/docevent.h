// Print-time document events: what the core driver hands the plug-in at
// each document event of a printer device context (IPrintOemUI2::
// DocumentEvent). The dispatcher answers the event-filter query, keeps one
// document-event object (doceventobject.h) per printer handle in a
// process-wide map (created at DOCUMENTEVENT_CREATEDCPRE, deleted after
// DOCUMENTEVENT_DELETEDC) and routes every other event to it.
//
// The map is guarded by the document-event lock (processobjects.h); the
// handlers run outside it, on the thread that drives their device context.
// Each object holds one reference on the plug-in's module while it lives.
//
// Error style: the spooler's event results (1 success, 0 not handled, -1
// failure).
#pragma once

#include <cstddef>
#include <vector>

#include "win/gdi.h"
#include "win/types.h"

struct IUnknown;

namespace Kvpf {

class CDocEvent;

// The core driver kind of a dispatch: 1 PostScript, 3 any other.
inline constexpr int kDocEventPostScript = 1;
inline constexpr int kDocEventOtherCore = 3;

// The named mutex by whose presence an application of the device data model
// asks for escape events, per driver kind.
inline constexpr char16_t kDdmMutexPostScript[] = u"Local\\Mutex for DDM IF";
inline constexpr char16_t kDdmMutexUnidrv[] = u"Local\\Mutex for UniDrv DDM IF";

// The integer result of the event's handling.
int DispatchDocumentEvent(HANDLE printer, HDC dc, int escape, ULONG inputSize, void* input, ULONG outputSize,
                          void* output, IUnknown* coreHelper, int driverKind);

// The events the plug-in asks for under the driver kind, in code order (the
// filter list of DOCUMENTEVENT_QUERYFILTER before it is cut to the caller's
// room).
std::vector<DWORD> DocumentEventFilter(int driverKind);

// A new registered object for the printer handle (replacing one registered
// before), or null for another kind.
CDocEvent* CreateDocEvent(HANDLE printer, int driverKind);
// True when an object was registered for the handle and has been deleted.
bool DeleteDocEvent(HANDLE printer);
// The number of registered objects.
std::size_t DocEventCount();
// One reference on the plug-in's own module, by its full path; null when the
// path cannot be had.
HMODULE TakeModuleReference();

}  // namespace Kvpf
