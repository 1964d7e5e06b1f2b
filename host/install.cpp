// install, list and remove: the spooler's side of setting a printer up.
#include <algorithm>
#include <cctype>
#include <cwchar>
#include <filesystem>
#include <iostream>
#include <memory>

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/convert.h"
#include "host/build_folders.h"
#include "host/commands.h"
#include "host/coredriver/coredriverui.h"
#include "host/driver_files.h"
#include "host/driver_manifest.h"
#include "host/host_error.h"
#include "host/install_lock.h"
#include "host/machine_check.h"
#include "host/printer_handle.h"
#include "host/spooler_queries.h"
#include "host/staged_description.h"
#include "host/test_points.h"
#include "host/utf8_text.h"
#include "win/files.h"
#include "machine/machine.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace host {
namespace {

constexpr const char16_t* kEnvironment = u"Windows x64";

// Content of the core driver's files, which the host provides because it
// plays the core driver's part.
constexpr const char* kCoreStandIn = "Stand-in for a file of the core PostScript driver; drvhost plays its part.\r\n";

// What to say of a file the driver folder lacks: the build's driver folder
// of the same name when that one holds it (as NAME or as its shared library).
std::string MissingFileHint(const std::string& folder, const std::string& name, const std::string& shared)
{
    const char* buildSamples = BuildSamplesFolder();
    if (*buildSamples == 0) return "";
    std::error_code ec;
    const std::filesystem::path given = std::filesystem::path(folder).lexically_normal();
    const std::string leaf = (given.has_filename() ? given : given.parent_path()).filename().string();
    const std::string built = std::string(buildSamples) + "/" + leaf;
    if (!std::filesystem::exists(built + "/" + name, ec) && !std::filesystem::exists(built + "/" + shared, ec))
        return "";
    return "; the build makes it: its driver folder " + ShownPath(built) + " holds it, install that folder";
}

// A file of the driver folder, checked to be installed: opened, looked at
// and closed again (it is opened again only while it is copied). Raises
// HostError when it is missing, a folder, anything but a regular file (a
// FIFO, a device, a socket, or a link to one), unreadable, or larger than
// such a file can be (a description text larger than the parser takes, any
// other file larger than kMaxDriverFileBytes), naming it as driver.ini does
// and saying why; a file too large is refused by its size alone, before any
// of it is read.
StagedFile CheckDriverFolderFile(const std::string& folder, const std::string& name, const std::string& shared)
{
    const std::string path = folder + "/" + name;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw HostError(ShownText(name) + " named in " + kManifestName +
                        " is a folder, not a file: " + ShownPath(path));
    if (!std::filesystem::exists(path, ec) && ec.value() == 0)
        throw HostError(ShownText(name) + " named in " + kManifestName + " is missing from " + ShownPath(folder) +
                        MissingFileHint(folder, name, shared));
    const std::string what = ShownText(name) + " named in " + std::string(kManifestName);
    const std::string notRegular = ", not a regular file; only regular files are installed: " + ShownPath(path);
    const std::uint64_t textLimit = DescriptionTextLimit(name);
    const RegularHostFile file(path, what + ":", what + " is ", notRegular,
                               textLimit != 0 ? textLimit : kMaxDriverFileBytes,
                               textLimit != 0 ? DescriptionTooLarge(folder, name)
                                              : what + " is larger than " + std::to_string(kMaxDriverFileBytes >> 20) +
                                                    " MB, more than any file of a driver needs; nothing was installed: " +
                                                    ShownPath(path));
    return {name, "", path, file.Stamp(), what};
}

// Takes a half-done install back: the driver record as it was (or gone, when
// the install added it) and every driver file as it was, unless Commit was
// called. Files another installed driver names are never deleted.
class InstallUndo {
public:
    explicit InstallUndo(DriverFileWriter& files) : files_(files) {}
    InstallUndo(const InstallUndo&) = delete;
    InstallUndo& operator=(const InstallUndo&) = delete;
    ~InstallUndo()
    {
        if (committed_) return;
        try {
            if (earlierDriver_)
                AddDriver(*earlierDriver_);
            else if (!driverAdded_.empty())
                DeletePrinterDriverW(nullptr, kEnvironment, driverAdded_.c_str());
            std::vector<std::u16string> inUse;
            for (const DriverRecord& d : ListDrivers())
                for (std::u16string& f : d.Files()) inUse.push_back(std::move(f));
            files_.RollBack(inUse);
        } catch (...) {
            // The writer's own destructor still puts the files back.
        }
    }
    // The driver's record before this install changed it; none when the
    // install adds the driver.
    void DriverChanging(const std::optional<DriverRecord>& earlier, const std::u16string& name)
    {
        earlierDriver_ = earlier;
        if (!earlier) driverAdded_ = name;
    }
    void Commit()
    {
        committed_ = true;
        files_.Keep();
    }

    // Adds (or updates) the driver record; false with the last error set.
    static bool AddDriver(const DriverRecord& d)
    {
        std::u16string dependent;
        for (const std::u16string& f : d.dependentFiles) dependent += f + u'\0';
        dependent.push_back(u'\0');
        std::u16string name = d.name, environment = kEnvironment, driverPath = d.driverPath, dataFile = d.dataFile,
                       configFile = d.configFile, helpFile = d.helpFile;
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = name.data();
        info.pEnvironment = environment.data();
        info.pDriverPath = driverPath.data();
        info.pDataFile = dataFile.data();
        info.pConfigFile = configFile.data();
        info.pHelpFile = helpFile.empty() ? nullptr : helpFile.data();
        info.pDependentFiles = d.hasDependentFiles ? dependent.data() : nullptr;
        return AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES) != FALSE;
    }

private:
    DriverFileWriter& files_;
    std::optional<DriverRecord> earlierDriver_;
    std::u16string driverAdded_;
    bool committed_ = false;
};

std::u16string Join(const std::u16string& folder, const std::string& name)
{
    return folder + u"\\" + machine::FromUtf8(name);
}

// The number of terminal columns the UTF-8 text takes (wide East Asian
// characters take two, combining marks none).
size_t DisplayWidth(const std::string& text)
{
    struct LocaleFree {
        void operator()(locale_t l) const { freelocale(l); }
    };
    static const std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleFree> utf8(
        newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr)));
    const std::u16string wide = machine::FromUtf8(text);
    if (!utf8) return wide.size();
    const locale_t previous = uselocale(utf8.get());
    size_t width = 0;
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        const int w = wcwidth(static_cast<wchar_t>(c));
        width += w < 0 ? 1 : static_cast<size_t>(w);
    }
    uselocale(previous);
    return width;
}

// The text followed by spaces up to the display width.
std::string PadTo(const std::string& text, size_t width)
{
    const size_t used = DisplayWidth(text);
    return text + std::string(width > used ? width - used : 0, ' ');
}

}  // namespace

// The spooler's printer-initialisation event to the driver's user-interface
// plug-in, which stores the printer's first settings and capability answers.
// A driver without a plug-in gets none; the printer stays installed either way.
static void SendPrinterInitialization(HANDLE printer, const std::string& printerName)
{
    try {
        coredriver::CoreDriverUI ui(printer, printerName);
        std::u16string name = machine::FromUtf8(printerName);
        ui.Plugin()->PrinterEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0);
    } catch (const HostError&) {
    }
}

void CheckInstallWords(const Arguments& args)
{
    CheckPrinterName(args[1]);
    std::error_code ec;
    if (!std::filesystem::is_directory(args[0], ec))
        throw HostError("cannot read the driver folder " + ShownPath(args[0]) + ": it is not a readable folder");
    // A few bounded lines, read again by the install itself.
    ReadDriverManifest(args[0]);
}

int RunInstall(const Arguments& args, std::ostream& out)
{
    const std::string& folder = args[0];
    const std::string& printerName = args[1];
    testpoints::ArmFaults();

    std::error_code ec;
    DriverManifest manifest = ReadDriverManifest(folder);

    // Check every file first, one at a time, so that an unreadable or
    // oversized one, or more than a driver holds together, stops the install
    // before the machine changes.
    std::vector<StagedFile> files;
    std::uint64_t total = 0;
    auto addFile = [&](const std::string& name, bool coreFile, const std::string& shared = "") {
        for (const StagedFile& f : files)
            if (Kvpf::EqualNoCase(f.name, name)) return;
        if (coreFile && !std::filesystem::exists(folder + "/" + name, ec))
            files.push_back({name, kCoreStandIn, "", {}, name});
        else
            files.push_back(CheckDriverFolderFile(folder, name, shared));
        total += files.back().Size();
        if (total > kMaxDriverBytes)
            throw HostError("the files named in " + std::string(kManifestName) + " hold more than " +
                            std::to_string(kMaxDriverBytes >> 20) + " MB together (" + std::to_string(total) +
                            " bytes up to " + ShownText(name) + "), more than a driver needs; nothing was installed: " +
                            ShownPath(folder));
    };
    addFile(manifest.driverPath, manifest.driverPath == kCoreDriverPath);
    addFile(manifest.configFile, manifest.configFile == kCoreConfigFile);
    // The stand-in for the core driver's configuration file takes the
    // version resource the folder holds for it ("<base>.res") beside it.
    if (manifest.configFile == kCoreConfigFile && !std::filesystem::exists(folder + "/" + kCoreConfigFile, ec)) {
        const std::string name = std::filesystem::path(kCoreConfigFile).stem().string() + ".res";
        if (std::filesystem::exists(folder + "/" + name, ec)) addFile(name, false);
    }
    addFile(manifest.dataFile, false);
    if (!manifest.helpFile.empty()) addFile(manifest.helpFile, false);
    // A library the manifest names as ".dll" is installed as its shared
    // library: the ".so" of the same base name, which the loader takes for
    // the ".dll" beside it.
    for (const std::string& f : manifest.dependentFiles) {
        const bool library = f.size() > 4 && Kvpf::EqualNoCase(std::string_view(f).substr(f.size() - 4), ".dll");
        const std::string shared = library ? f.substr(0, f.size() - 4) + ".so" : f;
        if (library && !std::filesystem::exists(folder + "/" + f, ec) && std::filesystem::exists(folder + "/" + shared, ec))
            addFile(shared, false);
        else
            addFile(f, false, shared);
    }

    // Only now, with every file checked, is the machine made when it is not
    // yet: the description is loaded in its temporary folder, with its log.
    PrepareMachine(false, std::cerr);

    // A description that does not load replaces nothing.
    CheckStagedDescription(folder, files);

    // From here to the end one install at a time: the checks below stay
    // true until the printer is added.
    const std::u16string driverDirectory = DriverDirectory();
    InstallLock lock(driverDirectory);
    {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        win::ScopedPrinter existing;
        if (OpenPrinterW(machine::FromUtf8(printerName).c_str(), existing.out(), &defaults))
            throw HostError("a printer named " + ShownText(printerName) + " is already installed");
    }
    const std::u16string driverName = machine::FromUtf8(manifest.name);
    std::optional<DriverRecord> earlierDriver;
    for (DriverRecord& d : ListDrivers())
        if (SameNameIgnoringCase(d.name, driverName)) earlierDriver = std::move(d);

    const std::u16string versionFolder = driverDirectory + u"\\3";
    if (!CreateDirectoryW(versionFolder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw HostError("cannot create " + ShownPath(machine::ToUtf8(versionFolder)) + ": " +
                        WinErrorText(GetLastError()));
    DriverFileWriter writer(versionFolder);
    InstallUndo undo(writer);
    writer.RemoveLeftovers();
    // Until the install ends the lock names the files it places: a kill
    // half-way leaves them told from a driver the database lost.
    std::vector<std::string> placing;
    for (const StagedFile& f : files) placing.push_back("3/" + f.name);
    lock.Placing(placing);
    for (const StagedFile& f : files) writer.Write(f);

    DriverRecord driver;
    driver.name = driverName;
    driver.driverPath = Join(versionFolder, manifest.driverPath);
    driver.configFile = Join(versionFolder, manifest.configFile);
    driver.dataFile = Join(versionFolder, manifest.dataFile);
    driver.helpFile = manifest.helpFile.empty() ? u"" : Join(versionFolder, manifest.helpFile);
    for (const std::string& f : manifest.dependentFiles) driver.dependentFiles.push_back(Join(versionFolder, f));
    driver.hasDependentFiles = true;
    undo.DriverChanging(earlierDriver, driverName);
    if (!InstallUndo::AddDriver(driver))
        throw HostError("cannot add the driver " + ShownText(manifest.name) + ": " + WinErrorText(GetLastError()));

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
    const win::ScopedPrinter added(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer)));
    if (!added)
        throw HostError("cannot add the printer " + ShownText(printerName) + ": " + WinErrorText(GetLastError()));
    undo.Commit();
    lock.Done();
    SendPrinterInitialization(added.get(), printerName);

    out << "Installed printer \"" << printerName << "\" with driver " << ShownText(manifest.name) << " on port "
        << ShownValue(manifest.port) << " (" << files.size() << " files in " << machine::ToUtf8(versionFolder)
        << ", " << writer.Changed() << " of them new or changed).\n";
    return kExitOk;
}

int RunList(const Arguments&, std::ostream& out)
{
    const std::vector<PrinterEntry> printers = ListPrinters();
    if (printers.empty()) {
        out << "No printers are installed.\n";
        return kExitOk;
    }
    size_t nameWidth = 7;
    size_t driverWidth = 6;
    for (const PrinterEntry& p : printers) {
        nameWidth = std::max(nameWidth, DisplayWidth(p.name));
        driverWidth = std::max(driverWidth, DisplayWidth(p.driver));
    }
    out << PadTo("Printer", nameWidth + 2) << PadTo("Driver", driverWidth + 2) << "Port\n";
    for (const PrinterEntry& p : printers)
        out << PadTo(p.name, nameWidth + 2) << PadTo(p.driver, driverWidth + 2) << p.port << "\n";
    return kExitOk;
}

int RunRemove(const Arguments& args, std::ostream& out)
{
    const std::string& printerName = args[0];
    testpoints::ArmFaults();
    const win::ScopedPrinter printer = OpenPrinterOrThrow(printerName, PRINTER_ALL_ACCESS);
    // A spool file that cannot be removed keeps its job and the printer:
    // the spooler's detail names the files left.
    if (!DeletePrinter(printer.get()))
        throw HostError("cannot remove the printer " + ShownText(printerName) + ": " + WinErrorText(GetLastError()));
    out << "Removed printer \"" << printerName << "\" (its driver stays installed).\n";
    return kExitOk;
}

}  // namespace host
