// The document-monitor client: the maker's separate client suite that can
// follow print jobs on the workstation. Pages only probe it (open and close
// at once) to decide whether to offer its setting.
//
// The client is installed when HKEY_LOCAL_MACHINE
// "SOFTWARE\Quorra\Pellwood\Client\DocMon" names the monitor tool (default
// value, a file that exists) and the client library ("QdmApi") whose
// "QdmInitializeDocMon" and "QdmUnInitializeDocMon" open and close a
// monitor handle. The library stays loaded while a handle is open.
//
// Error style: a null handle when the client is not installed or cannot be
// initialised.
#pragma once

#include "win/types.h"

namespace Kvpf {

// A handle of the document-monitor client, or null.
HANDLE OpenDocMon(int mode);
// Closes a handle of OpenDocMon; null is ignored.
void CloseDocMon(HANDLE handle);

}  // namespace Kvpf
