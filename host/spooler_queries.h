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

// An installed driver as the spooler keeps it (Windows paths).
struct DriverRecord {
    std::u16string name;
    std::u16string driverPath;
    std::u16string dataFile;
    std::u16string configFile;
    std::u16string helpFile;  // empty: none
    std::vector<std::u16string> dependentFiles;
    bool hasDependentFiles = false;

    // Every file the driver names.
    std::vector<std::u16string> Files() const;
};

// The installed drivers with their files. Raises HostError when the spooler
// cannot list them.
std::vector<DriverRecord> ListDrivers();

// The machine's printer-driver directory (Windows path, no trailing '\').
std::u16string DriverDirectory();

// The folder of the printer's driver files (Windows path ending in '\'): the
// plug-ins' own folder, where their libraries lie. Raises HostError when the
// spooler gives no driver for the printer.
std::u16string DriverFileFolder(HANDLE printer);
// The folder part of a driver file's Windows path, ending in '\' (empty
// when the path has no folder).
std::u16string FolderOfDriverFile(const std::u16string& file);

}  // namespace host
