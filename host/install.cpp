// install, list and remove: the spooler's side of setting a printer up.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "host/commands.h"
#include "host/driver_manifest.h"
#include "host/host_error.h"
#include "host/printer_handle.h"
#include "host/spooler_queries.h"
#include "win/files.h"
#include "win/machine.h"
#include "win/spooler.h"

namespace host {
namespace {

constexpr const char16_t* kEnvironment = u"Windows x64";

// Content of the core driver's files, which the host provides because it
// plays the core driver's part.
constexpr const char* kCoreStandIn = "Stand-in for a file of the core PostScript driver; drvhost plays its part.\r\n";

bool SameTextIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Rejects printer names the spooler would refuse, before anything is copied.
void CheckPrinterName(const std::string& name)
{
    if (name.empty()) throw UsageError("the printer name is empty");
    if (machine::FromUtf8(name).size() > 220) throw UsageError("the printer name is longer than 220 characters");
    if (name.find_first_of("\\,") != std::string::npos)
        throw UsageError("the printer name \"" + name + "\" holds '\\' or ','");
}

std::string ReadHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw HostError("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) throw HostError("cannot read " + path);
    return s.str();
}

// Undoes a half-done install: deletes the files it created and the driver
// record it added, unless Commit was called.
class InstallUndo {
public:
    InstallUndo() = default;
    InstallUndo(const InstallUndo&) = delete;
    InstallUndo& operator=(const InstallUndo&) = delete;
    ~InstallUndo()
    {
        if (committed_) return;
        if (!driverAdded_.empty()) DeletePrinterDriverW(nullptr, kEnvironment, driverAdded_.c_str());
        for (const std::u16string& f : createdFiles_) DeleteFileW(f.c_str());
    }
    void FileCreated(const std::u16string& path) { createdFiles_.push_back(path); }
    void DriverAdded(const std::u16string& name) { driverAdded_ = name; }
    void Commit() { committed_ = true; }

private:
    std::vector<std::u16string> createdFiles_;
    std::u16string driverAdded_;
    bool committed_ = false;
};

// Writes bytes to a file of the machine, replacing it.
void WriteMachineFile(const std::u16string& path, const std::string& bytes, InstallUndo& undo)
{
    bool existed = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw HostError("cannot write " + machine::ToUtf8(path) + ": " + WinErrorText(GetLastError()));
    if (!existed) undo.FileCreated(path);
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        ok = WriteFile(h, bytes.data() + done, chunk, &written, nullptr) && written == chunk;
        done += written;
    }
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(h);
    if (!ok) throw HostError("cannot write " + machine::ToUtf8(path) + ": " + WinErrorText(error));
}

std::u16string Join(const std::u16string& folder, const std::string& name)
{
    return folder + u"\\" + machine::FromUtf8(name);
}

}  // namespace

void ExpectArgumentCount(const Arguments& args, size_t min, size_t max, const char* usage)
{
    if (args.size() < min || args.size() > max) throw UsageError(std::string("usage: drvhost ") + usage);
}

int RunInstall(const Arguments& args, std::ostream& out)
{
    ExpectArgumentCount(args, 2, 2, "install DRIVER_FOLDER PRINTER_NAME");
    const std::string& folder = args[0];
    const std::string& printerName = args[1];
    CheckPrinterName(printerName);

    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        throw HostError("cannot read the driver folder " + folder + ": it is not a readable folder");
    DriverManifest manifest = ReadDriverManifest(folder);

    // Read every file first, so that an unreadable one stops the install
    // before the machine changes.
    struct SourceFile {
        std::string name;
        std::string bytes;
    };
    std::vector<SourceFile> files;
    auto addFile = [&](const std::string& name, bool coreFile) {
        for (const SourceFile& f : files)
            if (SameTextIgnoringCase(f.name, name)) return;
        std::string hostPath = folder + "/" + name;
        if (coreFile && !std::filesystem::exists(hostPath, ec)) {
            files.push_back({name, kCoreStandIn});
            return;
        }
        files.push_back({name, ReadHostFile(hostPath)});
    };
    addFile(manifest.driverPath, manifest.driverPath == kCoreDriverPath);
    addFile(manifest.configFile, manifest.configFile == kCoreConfigFile);
    addFile(manifest.dataFile, false);
    if (!manifest.helpFile.empty()) addFile(manifest.helpFile, false);
    for (const std::string& f : manifest.dependentFiles) addFile(f, false);

    {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        HANDLE existing = nullptr;
        if (OpenPrinterW(machine::FromUtf8(printerName).c_str(), &existing, &defaults)) {
            ClosePrinter(existing);
            throw HostError("a printer named \"" + printerName + "\" is already installed");
        }
    }
    const std::vector<std::string> drivers = ListDrivers();
    const bool driverWasInstalled = std::any_of(drivers.begin(), drivers.end(), [&](const std::string& d) {
        return SameTextIgnoringCase(d, manifest.name);
    });

    InstallUndo undo;
    const std::u16string versionFolder = DriverDirectory() + u"\\3";
    if (!CreateDirectoryW(versionFolder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw HostError("cannot create " + machine::ToUtf8(versionFolder) + ": " + WinErrorText(GetLastError()));
    for (const SourceFile& f : files) WriteMachineFile(Join(versionFolder, f.name), f.bytes, undo);

    const std::u16string driverName = machine::FromUtf8(manifest.name);
    const std::u16string driverPath = Join(versionFolder, manifest.driverPath);
    const std::u16string configFile = Join(versionFolder, manifest.configFile);
    const std::u16string dataFile = Join(versionFolder, manifest.dataFile);
    const std::u16string helpFile = manifest.helpFile.empty() ? u"" : Join(versionFolder, manifest.helpFile);
    std::u16string dependent;
    for (const std::string& f : manifest.dependentFiles) {
        dependent += Join(versionFolder, f);
        dependent.push_back(u'\0');
    }
    dependent.push_back(u'\0');
    std::u16string environment = kEnvironment;
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = const_cast<LPWSTR>(driverName.c_str());
    info.pEnvironment = environment.data();
    info.pDriverPath = const_cast<LPWSTR>(driverPath.c_str());
    info.pDataFile = const_cast<LPWSTR>(dataFile.c_str());
    info.pConfigFile = const_cast<LPWSTR>(configFile.c_str());
    info.pHelpFile = helpFile.empty() ? nullptr : const_cast<LPWSTR>(helpFile.c_str());
    info.pDependentFiles = dependent.data();
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES))
        throw HostError("cannot add the driver \"" + manifest.name + "\": " + WinErrorText(GetLastError()));
    if (!driverWasInstalled) undo.DriverAdded(driverName);

    const std::u16string name = machine::FromUtf8(printerName);
    const std::u16string port = machine::FromUtf8(manifest.port);
    std::u16string processor = u"WinPrint";
    std::u16string datatype = u"RAW";
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = const_cast<LPWSTR>(name.c_str());
    printer.pPortName = const_cast<LPWSTR>(port.c_str());
    printer.pDriverName = const_cast<LPWSTR>(driverName.c_str());
    printer.pPrintProcessor = processor.data();
    printer.pDatatype = datatype.data();
    printer.Attributes = PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_LOCAL;
    printer.Priority = DEF_PRIORITY;
    PrinterHandle added(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer)));
    if (!added)
        throw HostError("cannot add the printer \"" + printerName + "\": " + WinErrorText(GetLastError()));
    undo.Commit();

    out << "Installed printer \"" << printerName << "\" with driver \"" << manifest.name << "\" on port "
        << manifest.port << " (" << files.size() << " files in " << machine::ToUtf8(versionFolder) << ").\n";
    return kExitOk;
}

int RunList(const Arguments& args, std::ostream& out)
{
    ExpectArgumentCount(args, 0, 0, "list");
    const std::vector<PrinterEntry> printers = ListPrinters();
    if (printers.empty()) {
        out << "No printers are installed.\n";
        return kExitOk;
    }
    size_t nameWidth = 7;
    size_t driverWidth = 6;
    for (const PrinterEntry& p : printers) {
        nameWidth = std::max(nameWidth, p.name.size());
        driverWidth = std::max(driverWidth, p.driver.size());
    }
    out << std::left << std::setw(static_cast<int>(nameWidth + 2)) << "Printer"
        << std::setw(static_cast<int>(driverWidth + 2)) << "Driver"
        << "Port\n";
    for (const PrinterEntry& p : printers)
        out << std::setw(static_cast<int>(nameWidth + 2)) << p.name << std::setw(static_cast<int>(driverWidth + 2))
            << p.driver << p.port << "\n";
    return kExitOk;
}

int RunRemove(const Arguments& args, std::ostream& out)
{
    ExpectArgumentCount(args, 1, 1, "remove PRINTER_NAME");
    const std::string& printerName = args[0];
    PrinterHandle printer(OpenPrinterOrThrow(printerName, PRINTER_ALL_ACCESS));
    if (!DeletePrinter(printer.Get()))
        throw HostError("cannot remove the printer \"" + printerName + "\": " + WinErrorText(GetLastError()));
    out << "Removed printer \"" << printerName << "\" (its driver stays installed).\n";
    return kExitOk;
}

}  // namespace host
