// Printer names given on the command line, and opening the printer they name.
#pragma once

#include <string>

#include "win/scoped.h"

namespace host {

// Raises UsageError for a name the spooler could never hold: empty, longer
// than 220 UTF-16 units, not valid UTF-8, or holding a control character,
// '\' or ','. Invalid UTF-8 is refused rather than repaired, so that two
// different byte strings never name the same printer.
void CheckPrinterName(const std::string& name);

// The HostError (exit 1) for a printer that is not installed.
[[noreturn]] void ThrowNoSuchPrinter(const std::string& printerName);

// Opens the printer with the access asked for. Raises UsageError for a bad
// name and HostError with a message naming the printer when it does not
// exist or cannot be opened.
win::ScopedPrinter OpenPrinterOrThrow(const std::string& printerName, ACCESS_MASK access);

}  // namespace host
