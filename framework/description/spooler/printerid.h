// The printer's identifier "PRNID" (driver name, ':' and a UUID), which keys
// the per-user settings and other per-printer records.
#pragma once

#include <string>

#include "win/types.h"

namespace Kvpf {

// Writes the identifier under "PrinterDriverData\PRNID".
bool WritePrinterId(HANDLE hPrinter, const std::u16string& id);

// Returns the stored identifier, creating and storing a new one when there is
// none. False (and nothing written) when no UUID can be made or the write fails.
bool EnsurePrinterId(HANDLE hPrinter, std::u16string* id = nullptr);

}  // namespace Kvpf
