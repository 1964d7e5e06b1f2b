// Spooler questions the host asks in more than one command.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace host {

struct PrinterEntry {
    std::string name;
    std::string driver;
    std::string port;
};

// The local printers in the spooler's order. Raises HostError when the
// spooler cannot list them.
std::vector<PrinterEntry> ListPrinters();

// The names of the installed drivers.
std::vector<std::string> ListDrivers();

// The machine's printer-driver directory (Windows path, no trailing '\').
std::u16string DriverDirectory();

}  // namespace host
