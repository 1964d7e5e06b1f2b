// Print-time document events: what the core driver hands the plug-in at
// each document event of a job (IPrintOemUI2::DocumentEvent).
//
// No event is handled yet: every event answers 0 (not handled), so the core
// driver goes on as without a plug-in.
#pragma once

#include "win/gdi.h"
#include "win/types.h"

struct IUnknown;

namespace Kvpf {

// The core driver kind of a dispatch: 1 PostScript, 3 any other.
inline constexpr int kDocEventPostScript = 1;
inline constexpr int kDocEventOtherCore = 3;

// The integer result of the event's handling.
int DispatchDocumentEvent(HANDLE printer, HDC dc, int escape, ULONG inputSize, void* input, ULONG outputSize,
                          void* output, IUnknown* coreHelper, int driverKind);

}  // namespace Kvpf
