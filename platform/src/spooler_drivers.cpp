// Printer drivers: installing a driver's files into the driver directory and
// its row into the machine database, reading, listing and removing drivers.
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "registry_store.h"
#include "spooler_internal.h"
#include "widetext.h"
#include "win/files.h"

namespace fs = std::filesystem;
using namespace platform::spooler;

namespace {

// Keeps printer drivers as files in the version folder plus one database row for each driver,
// found by the folded form of its name. The exported calls check their arguments in a lambda run
// by LastErrorCall and leave it by Throw on a bad one. An install first resolves and checks the
// source files, then opens a write transaction, copies the files and inserts or updates the row.
// The listing calls read rows first and pack them into the caller's buffer after the transaction
// has closed. Lookups by printer go through a shared map guarded by a mutex and emptied when the
// database's change stamp moves.
constexpr std::u16string_view kEnvironment = u"Windows x64";
constexpr std::u16string_view kDriverDirectory = u"C:\\Windows\\System32\\spool\\drivers\\x64";

// The folder files are installed into and stored paths point to, one level below the directory
// that GetPrinterDriverDirectoryW reports.
std::u16string VersionFolder() { return std::u16string(kDriverDirectory) + u"\\3"; }

// A null or empty environment passes and stands for the one supported. The word "all" passes only
// where the caller allows it, which EnumPrinterDriversW alone does.
void CheckEnvironment(LPCWSTR environment, bool allowAll = false)
{
    if (environment == nullptr || *environment == 0) return;
    if (platform::EqualNoCase(environment, kEnvironment)) return;
    if (allowAll && platform::EqualNoCase(environment, u"all")) return;
    Throw(ERROR_INVALID_ENVIRONMENT, "unknown environment");
}

// The DRIVER_INFO_<level> record of a driver.
void FillDriver(Packer& p, size_t index, DWORD level, const DriverRow& d)
{
    // Strings go into the packer first, because the record needs the pointers they yield; Put then
    // writes the finished record at its index.
    if (level == 1) {
        DRIVER_INFO_1W info{};
        info.pName = p.Str(d.name);
        p.Put(index, info);
        return;
    }
    // Levels 2 and 3 share these fields. DriverStructSize has already refused levels outside 1 to
    // 3, so whatever is not 1 or 2 is filled as 3.
    DRIVER_INFO_3W info{};
    info.cVersion = d.version;
    info.pName = p.Str(d.name);
    info.pEnvironment = p.Str(d.environment);
    info.pDriverPath = p.Str(d.driverPath);
    info.pDataFile = p.Str(d.dataFile);
    info.pConfigFile = p.Str(d.configFile);
    if (level == 2) {
        // Filled by position, so the order here must stay that of the DRIVER_INFO_2W members.
        DRIVER_INFO_2W two{info.cVersion, info.pName, info.pEnvironment, info.pDriverPath, info.pDataFile,
                           info.pConfigFile};
        p.Put(index, two);
        return;
    }
    info.pHelpFile = p.Str(d.helpFile);
    // Without a list the pointer stays null; a driver stored with an empty list gets a pointer to
    // a list holding just the final terminator.
    if (d.hasDependentFiles) {
        // One for the closing terminator, then each name with its own: "a.dll" and "b.dll" need 1
        // + 6 + 6 = 13 characters.
        std::size_t length = 1;
        for (const std::u16string& file : d.dependentFiles) length += file.size() + 1;
        std::u16string list;
        list.reserve(length);
        for (const std::u16string& file : d.dependentFiles) {
            list += file;
            list += u'\0';
        }
        list += u'\0';
        info.pDependentFiles = p.Chars(list);
    }
    info.pMonitorName = p.Str(d.monitor);
    info.pDefaultDataType = p.Str(d.defaultDatatype);
    p.Put(index, info);
}

// Doubles as the level check. Callers run it before any database read, so a bad level fails early
// and never reaches FillDriver.
size_t DriverStructSize(DWORD level)
{
    switch (level) {
    case 1: return sizeof(DRIVER_INFO_1W);
    case 2: return sizeof(DRIVER_INFO_2W);
    case 3: return sizeof(DRIVER_INFO_3W);
    default: Throw(ERROR_INVALID_LEVEL, "driver information level");
    }
}

// ----- Driver files ------------------------------------------------------------------

std::u16string BaseName(std::u16string_view path)
{
    // Either kind of slash ends the directory part. A path that ends in one leaves an empty name,
    // which is refused below, as are "." and "..", since the result is joined to the version
    // folder and must name a file in it.
    size_t slash = path.find_last_of(u"\\/");
    std::u16string name(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
    if (name.empty() || name == u"." || name == u".." || name.find(u':') != std::u16string::npos)
        Throw(ERROR_INVALID_PARAMETER, "driver file name");
    // Control characters are refused, among them the newline that separates the paths in the
    // stored list of dependent files.
    for (char16_t c : name)
        if (c < 0x20) Throw(ERROR_INVALID_PARAMETER, "driver file name");
    return name;
}

bool IsFile(const std::u16string& windowsPath)
{
    // A missing path, a failed query and a directory all count as no file.
    DWORD attributes = GetFileAttributesW(windowsPath.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A library named as ".dll" that is no file but has the shared library of
// its base name beside it: that ".so" is the library, as the loader takes
// it (win/modules.h), and is installed in its place. Empty otherwise.
std::u16string SharedLibraryBeside(const std::u16string& windowsPath)
{
    const size_t dot = windowsPath.find_last_of(u'.');
    // Requires exactly three characters after the last dot: "C:\d\drv.dll" has 12 characters with
    // the dot at index 8, and 12 - 8 = 4.
    if (dot == std::u16string::npos || windowsPath.size() - dot != 4) return {};
    std::u16string extension = windowsPath.substr(dot);
    // Lowers ASCII letters only, which is enough to match ".DLL" or ".Dll".
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    // An existing ".dll" wins, so the ".so" is looked for only when the named file is absent.
    if (extension != u".dll" || IsFile(windowsPath)) return {};
    std::u16string shared = windowsPath.substr(0, dot) + u".so";
    return IsFile(shared) ? shared : std::u16string();
}

// Where a driver file named in the caller's structure is taken from.
std::u16string SourceOf(std::u16string_view file, std::u16string_view driverPath)
{
    // A name with a backslash is taken as a full path and used as given.
    if (file.find(u'\\') != std::u16string_view::npos) return std::u16string(file);
    size_t slash = driverPath.rfind(u'\\');
    if (slash != std::u16string_view::npos) return std::u16string(driverPath.substr(0, slash + 1)) + std::u16string(file);
    // With no directory in either name, the file should already lie in the driver directory. The
    // version folder is tried first; the path below it is returned untested, and the caller checks
    // that it exists.
    std::u16string inVersion = VersionFolder() + u"\\" + std::u16string(file);
    if (IsFile(inVersion)) return inVersion;
    return std::u16string(kDriverDirectory) + u"\\" + std::u16string(file);
}

// True when both host files hold the same bytes.
bool SameBytes(const std::string& a, const std::string& b)
{
    std::error_code ec;
    const auto size = fs::file_size(a, ec);
    // A missing file fails here, so a target not yet installed counts as different. Unequal sizes
    // settle the matter without reading.
    if (ec || fs::file_size(b, ec) != size || ec) return false;
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    char bufferX[8192], bufferY[8192];
    // The last, short read sets the end-of-file state and ends the loop after its bytes were
    // compared. A file of 16384 bytes takes two full reads and a third of 0 bytes.
    while (x && y) {
        x.read(bufferX, sizeof bufferX);
        y.read(bufferY, sizeof bufferY);
        if (x.gcount() != y.gcount() || std::memcmp(bufferX, bufferY, static_cast<size_t>(x.gcount())) != 0)
            return false;
    }
    // Equal only if both streams got to their end. One that could not be opened never enters the
    // loop and has no end-of-file state, so the result is false.
    return !x.bad() && !y.bad() && x.eof() && y.eof();
}

// Copies one driver file into the version folder; returns its installed path.
// A file that already holds the bytes is left alone. Otherwise the copy is
// made under a temporary name beside the target and renamed over it, so that
// a printer using the old file reads it whole or the new one whole, never a
// part; the caller holds the database's write lock, so the temporary name
// has one writer at a time.
std::u16string InstallFile(const std::u16string& source, DWORD flags)
{
    std::u16string target = VersionFolder() + u"\\" + BaseName(source);
    std::string from = machine::HostPath(source);
    std::string to = machine::HostPath(target);
    std::error_code ec;
    // The source can be the installed file itself, as when SourceOf finds a bare name in the
    // version folder. There is nothing to copy then.
    if (fs::exists(to, ec) && fs::equivalent(from, to, ec)) return target;
    // With APD_COPY_NEW_FILES the installed file stays unless the source is newer; equal times
    // keep it too. APD_COPY_ALL_FILES overrides this when both flags are given.
    if ((flags & APD_COPY_NEW_FILES) != 0 && (flags & APD_COPY_ALL_FILES) == 0 && fs::exists(to, ec)) {
        auto older = fs::last_write_time(from, ec) <= fs::last_write_time(to, ec);
        if (!ec && older) return target;
    }
    if (SameBytes(from, to)) return target;
    const std::u16string temporary = target + u".~copy";
    // The FALSE lets the copy overwrite a temporary file left by an interrupted install.
    if (!CopyFileW(source.c_str(), temporary.c_str(), FALSE) ||
        !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        // The error is read before DeleteFileW, which may set another. Should it be 0, a write
        // fault is reported, so that the failure never carries a success code.
        DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        Throw(error != 0 ? error : ERROR_WRITE_FAULT, "driver file could not be copied");
    }
    return target;
}

void EnsureDriverDirectory()
{
    std::error_code ec;
    // Creates missing parents as well; folders that already exist are no error. It must run before
    // InstallFile, whose copy needs the folder to be there.
    fs::create_directories(machine::HostPath(VersionFolder()), ec);
    if (ec) Throw(ERROR_CANTWRITE, "driver directory cannot be created");
}

}  // namespace

extern "C" {

BOOL WINAPI AddPrinterDriverExW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags)
{
    return LastErrorCall("AddPrinterDriverExW", FALSE, [&]() -> BOOL {
        CheckServer(pName);
        if (Level != 2 && Level != 3) Throw(ERROR_INVALID_LEVEL, "driver level");
        if (pDriverInfo == nullptr) Throw(ERROR_INVALID_PARAMETER, "no driver information");
        DRIVER_INFO_3W in{};
        // The level 2 structure is the leading part of level 3, so one variable serves both. At
        // level 2 only the smaller size is read from the caller, and the remaining fields stay
        // null.
        std::memcpy(&in, pDriverInfo, Level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W));
        // The name and three files are required at both levels. The environment may be null, and
        // the row then gets the supported one.
        if (in.pName == nullptr || *in.pName == 0 || in.pDriverPath == nullptr || *in.pDriverPath == 0 ||
            in.pDataFile == nullptr || *in.pDataFile == 0 || in.pConfigFile == nullptr || *in.pConfigFile == 0)
            Throw(ERROR_INVALID_PARAMETER, "driver name and files are required");
        CheckEnvironment(in.pEnvironment);
        for (const WCHAR* c = in.pName; *c != 0; ++c)
            if (*c == u',' || *c == u'\\' || *c < 0x20) Throw(ERROR_INVALID_PARAMETER, "driver name");

        // Every source is checked before anything is copied, so that a
        // missing file leaves the machine as it was.
        std::u16string driverPath = in.pDriverPath;
        std::vector<std::u16string> sources;
        auto add = [&](LPCWSTR file) {
            // Optional files, such as the help file, may be null or empty and are passed over.
            if (file == nullptr || *file == 0) return;
            std::u16string source = SourceOf(file, driverPath);
            // Called for its check alone: a name that cannot be installed is refused here, before
            // the first copy.
            BaseName(source);
            if (!IsFile(source) && SharedLibraryBeside(source).empty())
                Throw(ERROR_FILE_NOT_FOUND, "driver file not found");
            sources.push_back(source);
        };
        add(in.pDriverPath);
        add(in.pDataFile);
        add(in.pConfigFile);
        std::vector<LPCWSTR> dependents;
        if (Level == 3) {
            add(in.pHelpFile);
            // The list is a run of terminated names closed by an empty one. For "a.dll", "b.dll"
            // the pointer moves from 0 to 6 to 12, where the empty name stops it.
            for (LPCWSTR file = in.pDependentFiles; file != nullptr && *file != 0;
                 file += std::char_traits<char16_t>::length(file) + 1) {
                add(file);
                dependents.push_back(file);
            }
        }
        // The copies and the row change under one write lock, so that two
        // installs of a driver never interleave.
        Transaction tx(Mode::Write);
        EnsureDriverDirectory();
        // Installs one file and returns the path for the row, or nullopt for a file not given,
        // which leaves its column without a value.
        auto installed = [&](LPCWSTR file) -> std::optional<std::string> {
            if (file == nullptr || *file == 0) return std::nullopt;
            const std::u16string source = SourceOf(file, driverPath);
            const std::u16string shared = SharedLibraryBeside(source);
            if (shared.empty()) return Utf8(InstallFile(source, dwFileCopyFlags));
            // The driver names the ".dll"; its ".so" lies beside it.
            InstallFile(shared, dwFileCopyFlags);
            // The row keeps the ".dll" path although only the ".so" was copied, so the same
            // substitution applies when the driver is loaded.
            return Utf8(VersionFolder() + u"\\" + BaseName(source));
        };
        std::optional<std::string> driverFile = installed(in.pDriverPath);
        std::optional<std::string> dataFile = installed(in.pDataFile);
        std::optional<std::string> configFile = installed(in.pConfigFile);
        std::optional<std::string> helpFile = Level == 3 ? installed(in.pHelpFile) : std::nullopt;
        std::optional<std::string> dependentList;
        if (Level == 3 && in.pDependentFiles != nullptr) {
            // A list that was given but is empty is stored as an empty string, distinct from no
            // list at all.
            dependentList = std::string();
            for (LPCWSTR file : dependents) {
                // The first path gets no separator before it. The dereference below holds because
                // dependents has only non-empty names, for which installed returns a path or
                // throws.
                if (!dependentList->empty()) *dependentList += '\n';
                *dependentList += *installed(file);
            }
        }

        // The folded name is the key, so installing "ACME" over "Acme" updates the existing row.
        // The update leaves the name column out: the spelling first stored stays.
        auto st = tx.Prepare(
            "INSERT INTO drivers(name, fold, environment, version, driver_path, data_file, config_file, help_file, "
            "dependent_files, monitor, default_datatype) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) "
            "ON CONFLICT(fold) DO UPDATE SET environment = excluded.environment, version = excluded.version, "
            "driver_path = excluded.driver_path, data_file = excluded.data_file, "
            "config_file = excluded.config_file, help_file = excluded.help_file, "
            "dependent_files = excluded.dependent_files, monitor = excluded.monitor, "
            "default_datatype = excluded.default_datatype");
        // The environment is stored in its own fixed spelling, whatever case the caller used.
        // Monitor and default data type exist only at level 3.
        st.Bind(1, Utf8(in.pName))
            .Bind(2, regstore::Fold(in.pName))
            .Bind(3, Utf8(kEnvironment))
            .Bind(4, static_cast<std::int64_t>(kDriverVersion))
            .Bind(5, driverFile)
            .Bind(6, dataFile)
            .Bind(7, configFile)
            .Bind(8, helpFile)
            .Bind(9, dependentList)
            .Bind(10, Level == 3 ? OptUtf8(in.pMonitorName) : std::nullopt)
            .Bind(11, Level == 3 ? OptUtf8(in.pDefaultDataType) : std::nullopt)
            .Run();
        tx.Commit();
        return TRUE;
    });
}

BOOL WINAPI AddPrinterDriverW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo)
{
    // As on Windows, the plain call copies only files newer than those
    // installed.
    return AddPrinterDriverExW(pName, Level, pDriverInfo, APD_COPY_NEW_FILES);
}

BOOL WINAPI GetPrinterDriverDirectoryW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                       DWORD cbBuf, LPDWORD pcbNeeded)
{
    return LastErrorCall("GetPrinterDriverDirectoryW", FALSE, [&]() -> BOOL {
        CheckServer(pName);
        CheckEnvironment(pEnvironment);
        if (Level != 1) Throw(ERROR_INVALID_LEVEL, "driver directory level");
        if (pcbNeeded == nullptr) Throw(ERROR_INVALID_PARAMETER, "no size");
        std::error_code ec;
        // Callers put their files here before an install, so the directory is created on request.
        // The path is reported whatever the outcome.
        fs::create_directories(machine::HostPath(kDriverDirectory), ec);
        // The structure size is 0 because this level returns a bare string with no record before
        // it.
        return PackResult(Pack(0, [&](Packer& p) { p.Str(std::u16string(kDriverDirectory)); }, pDriverDirectory,
                               cbBuf, pcbNeeded));
    });
}

}  // extern "C"

namespace {

// The driver rows of printers read by GetPrinterDriverW, kept while the
// database is unchanged: the description layer asks for a printer's driver
// again and again, and a read transaction costs far more than the stamp.
struct DriverReads {
    // Guards both stamp and rows, which change together.
    std::mutex lock;
    // The database state that the rows were read under.
    machinedb::ChangeStamp stamp;
    std::map<std::int64_t, DriverRow> rows;  // by printer id
};

DriverReads& Reads()
{
    // A function-local static is built on the first call, and the language makes that safe between
    // threads.
    static DriverReads reads;
    return reads;
}

// Returns the driver row of the handle's printer, from memory if the stamp is unchanged, else from
// the database. Nullopt means that the printer's driver is not installed.
std::optional<DriverRow> DriverOfPrinter(const PrinterHandle& handle)
{
    // Taken before the read. Taken afterwards, it could label a row as newer than it is, and the
    // old row would then be served until the next change.
    const machinedb::ChangeStamp stamp = machinedb::CurrentChangeStamp();
    DriverReads& reads = Reads();
    {
        std::lock_guard<std::mutex> guard(reads.lock);
        // The stamp does not tell which row changed, so a difference drops them all.
        if (reads.stamp != stamp) {
            reads.rows.clear();
            reads.stamp = stamp;
        }
        if (const auto held = reads.rows.find(handle.printer); held != reads.rows.end()) return held->second;
    }
    // The mutex is not held during the transaction, so a slow read does not block callers whose
    // rows are in memory. Two threads may read the same row at once; both then store it under the
    // same key.
    std::optional<DriverRow> driver;
    {
        Transaction tx(Mode::Read);
        PrinterRow printer = HandlePrinter(tx, handle);
        driver = FindDriver(tx, printer.driver);
    }
    // A row read after a later change is kept under the older stamp only
    // until the next call sees the new one.
    std::lock_guard<std::mutex> guard(reads.lock);
    // If another thread has moved the map to a different stamp meanwhile, this row is returned but
    // not kept. A missing driver is not kept either and is looked up again on each call.
    if (driver && reads.stamp == stamp) reads.rows[handle.printer] = *driver;
    return driver;
}

}  // namespace

extern "C" {

BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                              LPDWORD pcbNeeded)
{
    return LastErrorCall("GetPrinterDriverW", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        CheckEnvironment(pEnvironment);
        size_t structBytes = DriverStructSize(Level);
        if (pcbNeeded == nullptr) Throw(ERROR_INVALID_PARAMETER, "no size");
        const std::optional<DriverRow> driver = DriverOfPrinter(*handle);
        if (!driver) Throw(ERROR_UNKNOWN_PRINTER_DRIVER, "driver not installed");
        return PackResult(Pack(structBytes, [&](Packer& p) { FillDriver(p, 0, Level, *driver); }, pDriverInfo,
                               cbBuf, pcbNeeded));
    });
}

BOOL WINAPI EnumPrinterDriversW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    return LastErrorCall("EnumPrinterDriversW", FALSE, [&]() -> BOOL {
        CheckServer(pName);
        // Rows are not filtered by environment: AddPrinterDriverExW stores just the one, so "all"
        // and its own name list the same drivers.
        CheckEnvironment(pEnvironment, true);
        size_t structBytes = DriverStructSize(Level);
        if (pcbNeeded == nullptr || pcReturned == nullptr) Throw(ERROR_INVALID_PARAMETER, "no size");
        *pcReturned = 0;
        std::vector<DriverRow> drivers;
        {
            // The inner scope ends the transaction before the rows are packed.
            Transaction tx(Mode::Read);
            drivers = AllDrivers(tx);
        }
        // Brings FillDriver to the form PackList calls, with the level captured.
        auto fill = [&](Packer& p, size_t i, const DriverRow& driver) { FillDriver(p, i, Level, driver); };
        return PackResult(PackList(drivers, structBytes, fill, pDriverInfo, cbBuf, pcbNeeded, pcReturned));
    });
}

BOOL WINAPI DeletePrinterDriverW(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pDriverName)
{
    return LastErrorCall("DeletePrinterDriverW", FALSE, [&]() -> BOOL {
        CheckServer(pName);
        CheckEnvironment(pEnvironment);
        if (pDriverName == nullptr || *pDriverName == 0) Throw(ERROR_INVALID_PARAMETER, "no driver name");
        // Write mode from the start, so that no printer can be given the driver between the check
        // for users and the delete.
        Transaction tx(Mode::Write);
        if (!FindDriver(tx, pDriverName)) Throw(ERROR_UNKNOWN_PRINTER_DRIVER, "driver not installed");
        // One matching printer is enough to refuse. The comparison is on folded names, so case
        // does not matter.
        auto users = tx.Prepare("SELECT 1 FROM printers WHERE driver_fold = ?1 LIMIT 1");
        users.Bind(1, regstore::Fold(pDriverName));
        if (users.Step()) Throw(ERROR_PRINTER_DRIVER_IN_USE, "driver in use");
        // Only the row goes. The files stay in the version folder, where another driver may use
        // them, since files are installed there by base name.
        auto st = tx.Prepare("DELETE FROM drivers WHERE fold = ?1");
        st.Bind(1, regstore::Fold(pDriverName)).Run();
        tx.Commit();
        return TRUE;
    });
}

}  // extern "C"
