#include "support/driver_install.h"

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "support/linkable_files.h"
#include "support/machine_root.h"
#include "machine/machine.h"
#include "win/spooler.h"

namespace fs = std::filesystem;

namespace testsupport {

std::u16string DriverFolder() { return u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\"; }

namespace {

// The machine folder a driver's files are installed from.
std::u16string SourceFolder(const std::u16string& driverName)
{
    std::u16string folderName = driverName;
    for (char16_t& c : folderName)
        if (c == u'/' || c == u':' || c == u'\\') c = u'_';
    return u"C:\\driversource\\" + folderName + u"\\";
}

// Installs the driver from its source folder, where the dependent files
// already are, with the core driver's own files made beside them.
void InstallFromSource(const std::u16string& driverName, const std::vector<std::u16string>& fileNames)
{
    const std::u16string source = SourceFolder(driverName);
    std::u16string dependent;
    for (const std::u16string& file : fileNames) {
        dependent += source + file;
        dependent.push_back(0);
    }
    dependent.push_back(0);
    std::u16string driverPath = source + u"kvpfps.dll", dataFile = source + u"model.ppd",
                   configFile = source + u"kvpfui.dll";
    WriteFile(driverPath, "driver");
    WriteFile(dataFile, "*PPD-Adobe: \"4.3\"\n");
    WriteFile(configFile, "ui");
    std::u16string name = driverName, environment = u"Windows x64";
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pEnvironment = environment.data();
    info.pDriverPath = driverPath.data();
    info.pDataFile = dataFile.data();
    info.pConfigFile = configFile.data();
    info.pDependentFiles = dependent.data();
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_ALL_FILES))
        throw std::runtime_error("cannot install driver, error " + std::to_string(GetLastError()));
}

}  // namespace

void InstallDriver(const std::u16string& driverName, const std::vector<DriverFile>& files)
{
    const std::u16string source = SourceFolder(driverName);
    std::vector<std::u16string> names;
    for (const DriverFile& file : files) {
        WriteFile(source + file.first, file.second);
        names.push_back(file.first);
    }
    InstallFromSource(driverName, names);
}

std::u16string InstallSampleDriver()
{
    const fs::path folder = SamplePrinterFolder();
    // The install manifest names the driver and its dependent files in order.
    std::istringstream manifest(ReadHostFile(folder / "driver.ini"));
    std::string line, name;
    std::vector<std::string> files;
    while (std::getline(manifest, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Name=", 0) == 0) name = line.substr(5);
        if (line.rfind("Dependent=", 0) == 0) {
            std::string file = line.substr(10);
            // A helper library named as ".dll" is built as the ".so" beside it.
            const std::string shared = file.size() > 4 ? file.substr(0, file.size() - 4) + ".so" : file;
            if (!fs::exists(folder / file) && fs::exists(folder / shared)) file = shared;
            files.push_back(file);
        }
    }
    if (name.empty()) throw std::runtime_error("the sample printer's manifest names no driver");
    const std::u16string driverName = machine::FromUtf8(name);
    const std::u16string source = SourceFolder(driverName);
    // The source folder takes links to the build's files (nothing writes
    // them; a copy of them kept beside the machine roots when these are on
    // another file system), else copies made by the system: the plug-in
    // libraries of a sanitized build are large, and the install copies them
    // once more.
    fs::create_directories(HostPath(source));
    std::vector<std::u16string> names;
    for (const std::string& file : files) {
        const fs::path from = LinkableBuildFile(folder / file), to = HostPath(source + machine::FromUtf8(file));
        std::error_code ec;
        fs::remove(to, ec);
        fs::create_hard_link(from, to, ec);
        if (ec && !fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec))
            throw std::runtime_error("cannot copy " + from.string() + ": " + ec.message());
        // The large libraries are linked into the driver folder as well: the
        // install leaves a file that is already there as itself, instead of
        // copying tens of megabytes for each test. Nothing writes them in
        // place (an install replaces a driver file by renaming a new one over
        // it); the smaller files, which the plug-ins may write, are copied.
        constexpr std::uintmax_t kLinkedSize = 4u << 20;
        if (fs::file_size(from, ec) >= kLinkedSize && !ec) {
            const fs::path installed = HostPath(DriverFolder() + machine::FromUtf8(file));
            fs::create_directories(installed.parent_path(), ec);
            fs::remove(installed, ec);
            fs::create_hard_link(from, installed, ec);
        }
        names.push_back(machine::FromUtf8(file));
    }
    InstallFromSource(driverName, names);
    return driverName;
}

win::ScopedPrinter AddPrinter(const std::u16string& printerName, const std::u16string& driverName)
{
    std::u16string name = printerName, driver = driverName, port = u"LPT1:", processor = u"WinPrint";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pPrintProcessor = processor.data();
    win::ScopedPrinter printer(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    if (!printer) throw std::runtime_error("cannot add printer, error " + std::to_string(GetLastError()));
    return printer;
}

}  // namespace testsupport
