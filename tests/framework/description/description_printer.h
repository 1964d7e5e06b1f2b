// Installs printer drivers whose dependent files are device descriptions, and
// printers that use them, on the test's machine.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/description/devicedescriptionbin.h"
#include "win/scoped.h"
#include "win/types.h"

namespace descriptiontest {

// A file given to a driver: its name and its bytes.
using DriverFile = std::pair<std::u16string, std::string>;

// The folder the spooler keeps installed driver files in (trailing backslash).
std::u16string DriverFolder();

// Writes a description text file and compiles it into a description object
// (the folder of the description is not set).
std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> CompileDescription(const std::u16string& path,
                                                                         const std::string& text);

// Writes the files into a source folder and installs the driver with them as
// its dependent files, in the given order. Fails the test on error.
void InstallDriver(const std::u16string& driverName, const std::vector<DriverFile>& files);

// Installs the sample printer's driver as its manifest describes it and
// returns the driver's name.
std::u16string InstallSampleDriver();

// An open printer handle, closed when the object goes.
using PrinterHandle = win::ScopedPrinter;

// Adds a printer of the driver and returns its handle (full access).
PrinterHandle AddPrinter(const std::u16string& printerName, const std::u16string& driverName);

// Sets a Windows file's last-write time to `seconds` after its current one.
void ShiftLastWriteTime(const std::u16string& path, long long seconds);
// The last-write time of a Windows file.
FILETIME LastWriteTime(const std::u16string& path);
// Replaces a file's bytes with others of the same length and keeps its
// last-write time: only reading the file can tell the difference.
void ScrambleKeepingStamp(const std::u16string& path);

}  // namespace descriptiontest
