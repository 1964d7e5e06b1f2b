/*
 * Puts description files, drivers and printers on the test's machine through the spooler calls.
 * Windows paths are turned into host paths for direct file work, while installation goes through
 * AddPrinterDriverExW and AddPrinterW. A driver has to be installed before a printer can name it.
 * The remaining helpers change a file's time or content separately, so that tests can tell which
 * of the two a reader relies on.
 */
#include "description_printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/description/dxdimage.h"
#include "framework/description/dxdtree.h"
#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/files.h"
#include "win/spooler.h"

namespace fs = std::filesystem;

namespace descriptiontest {

namespace {

void WriteFile(const std::u16string& path, const std::string& bytes)
{
    const fs::path host = machine::HostPath(path);
    fs::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> CompileDescription(const std::u16string& path,
                                                                         const std::string& text)
{
    // The tree is built from a path, so the text has to be on disk first. The tree ends with this
    // function, while the image made from it lives on inside the returned description.
    WriteFile(path, text);
    const Kvpf::CDxdTree tree(path);
    return std::make_unique<Kvpf::CDeviceDescription_PlugIn_bin>(std::make_unique<Kvpf::CDxdImage>(tree));
}

std::u16string DriverFolder() { return u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\"; }

void InstallDriver(const std::u16string& driverName, const std::vector<DriverFile>& files)
{
    // Only the folder name is altered, since these characters cannot stand in one: "A/B" becomes
    // "A_B". The driver is still registered under its real name.
    std::u16string folderName = driverName;
    for (char16_t& c : folderName)
        if (c == u'/' || c == u':' || c == u'\\') c = u'_';
    const std::u16string source = u"C:\\driversource\\" + folderName + u"\\";
    std::u16string dependent;
    for (const DriverFile& file : files) {
        WriteFile(source + file.first, file.second);
        dependent += source + file.first;
        dependent.push_back(0);
    }
    // The list is a run of null-terminated paths closed by one more null: "a\0b\0\0".
    dependent.push_back(0);
    std::u16string driverPath = source + u"kvpfps.dll", dataFile = source + u"model.ppd",
                   configFile = source + u"kvpfui.dll";
    WriteFile(driverPath, "driver");
    WriteFile(dataFile, "*PPD-Adobe: \"4.3\"\n");
    WriteFile(configFile, "ui");
    // The structure takes pointers to writable text, so these copies must outlive the call below.
    std::u16string name = driverName, environment = u"Windows x64";
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pEnvironment = environment.data();
    info.pDriverPath = driverPath.data();
    info.pDataFile = dataFile.data();
    info.pConfigFile = configFile.data();
    info.pDependentFiles = dependent.data();
    // APD_COPY_ALL_FILES copies even over newer files, so reinstalling a driver replaces what is
    // there whatever the file times say. A fatal assertion is possible only because the function
    // returns void.
    ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_ALL_FILES))
        << "cannot install driver, error " << GetLastError();
}

std::u16string InstallSampleDriver()
{
    const fs::path folder = testsupport::SamplePrinterFolder();
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    // The install manifest names the driver and its dependent files in order.
    std::istringstream manifest(read(folder / "driver.ini"));
    std::string line, name;
    std::vector<DriverFile> files;
    while (std::getline(manifest, line)) {
        // Text mode is off, so a manifest with Windows line ends leaves a carriage return that
        // would become part of the names.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Name=", 0) == 0) name = line.substr(5);
        if (line.rfind("Dependent=", 0) == 0)
            files.emplace_back(machine::FromUtf8(line.substr(10)), read(folder / line.substr(10)));
    }
    // A manifest that cannot be opened reads as empty text and is noticed here. The check does not
    // stop the function, which has a value to return.
    EXPECT_FALSE(name.empty()) << "the sample printer's manifest names no driver";
    InstallDriver(machine::FromUtf8(name), files);
    return machine::FromUtf8(name);
}

PrinterHandle AddPrinter(const std::u16string& printerName, const std::u16string& driverName)
{
    std::u16string name = printerName, driver = driverName, port = u"LPT1:", processor = u"WinPrint";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pPrintProcessor = processor.data();
    HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(handle, nullptr) << "cannot add printer, error " << GetLastError();
    return PrinterHandle(handle);
}

void ShiftLastWriteTime(const std::u16string& path, long long seconds)
{
    const fs::path host = machine::HostPath(path);
    // Counts from the file's own stamp, not from the clock; negative seconds move it back.
    fs::last_write_time(host, fs::last_write_time(host) + std::chrono::seconds(seconds));
}

FILETIME LastWriteTime(const std::u16string& path)
{
    WIN32_FIND_DATAW data{};
    const win::ScopedFind search(FindFirstFileW(path.c_str(), &data));
    EXPECT_TRUE(search.valid());
    return data.ftLastWriteTime;
}

void ScrambleKeepingStamp(const std::u16string& path)
{
    const fs::path host = machine::HostPath(path);
    // Has to be read before the file is rewritten, because writing changes it.
    const auto stamp = fs::last_write_time(host);
    const auto size = fs::file_size(host);
    {
        // The inner block closes the stream before the stamp is restored; a later flush would set
        // a new time.
        std::ofstream out(host, std::ios::binary | std::ios::trunc);
        const std::string garbage(size, '}');
        out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    fs::last_write_time(host, stamp);
}

}  // namespace descriptiontest
