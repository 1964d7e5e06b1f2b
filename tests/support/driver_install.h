// Installs printer drivers whose dependent files are device descriptions, and
// printers that use them, on the process's machine. Needs no test framework;
// failures throw std::runtime_error.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win/scoped.h"
#include "win/types.h"

namespace testsupport {

// A file given to a driver: its name and its bytes.
using DriverFile = std::pair<std::u16string, std::string>;

// The folder the spooler keeps installed driver files in (trailing backslash).
std::u16string DriverFolder();

// Writes the files into a source folder and installs the driver with them as
// its dependent files, in the given order.
void InstallDriver(const std::u16string& driverName, const std::vector<DriverFile>& files);

// Installs the sample printer's driver as its manifest describes it and
// returns the driver's name.
std::u16string InstallSampleDriver();

// Adds a printer of the driver and returns its handle (full access).
win::ScopedPrinter AddPrinter(const std::u16string& printerName, const std::u16string& driverName);

}  // namespace testsupport
