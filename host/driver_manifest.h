// The install manifest of a driver folder ("driver.ini"): which files make up
// the driver and how the printer that uses it is added.
//
//   [Driver]
//   Name=<driver name>            required
//   DataFile=<file>               required
//   DriverPath=<file>             optional, default PSCRIPT5.DLL (core driver)
//   ConfigFile=<file>             optional, default PS5UI.DLL (core driver)
//   HelpFile=<file>               optional
//   Dependent=<file>              any number, in list order
//   [Printer]
//   Port=<port>                   optional, default "LPT1:"
//
// The file may start with a UTF-8 byte-order mark. Lines starting with ';' or
// '#' are comments; names and sections compare
// without regard to case. File entries are bare file names inside the folder.
#pragma once

#include <string>
#include <vector>

namespace host {

inline constexpr const char* kManifestName = "driver.ini";
inline constexpr const char* kCoreDriverPath = "PSCRIPT5.DLL";
inline constexpr const char* kCoreConfigFile = "PS5UI.DLL";

struct DriverManifest {
    std::string name;
    std::string driverPath = kCoreDriverPath;
    std::string configFile = kCoreConfigFile;
    std::string dataFile;
    std::string helpFile;
    std::vector<std::string> dependentFiles;
    std::string port = "LPT1:";
};

// Reads "<folder>/driver.ini". Raises HostError naming the file and line for
// an unreadable file, a missing required entry, a file entry that is not a
// bare file name (no folders, no "..", no drive) or a line that is not
// "name=value".
DriverManifest ReadDriverManifest(const std::string& hostFolder);

// True when the text can be used as a file name inside a folder: not empty,
// not "." or "..", no '/', '\', ':' or control characters.
bool IsBareFileName(const std::string& name);

}  // namespace host
