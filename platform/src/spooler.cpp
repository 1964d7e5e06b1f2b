// The print spooler over the machine database: drivers, printers, printer
// handles and access, printer data (registry keys below the printer) and jobs.
#include "win/spooler.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "machine_db.h"
#include "registry_store.h"
#include "widetext.h"
#include "win/files.h"
#include "win/machine.h"
#include "win/registry.h"
#include "win/sysinfo.h"

namespace fs = std::filesystem;

namespace {

using machinedb::Error;
using machinedb::Mode;
using machinedb::Transaction;

// The one environment the spooler knows. CheckEnvironment compares against it without regard to
// case, and AddPrinterDriverExW stores this spelling, not the caller's.
constexpr std::u16string_view kEnvironment = u"Windows x64";
constexpr std::u16string_view kDriverDirectory = u"C:\\Windows\\System32\\spool\\drivers\\x64";
// Ends in a backslash because PrinterKey appends the printer name directly.
constexpr std::u16string_view kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";
// GetPrinterDataW, SetPrinterDataW and DeletePrinterDataW pass data() of this view as a
// zero-terminated string. That holds because it views a whole literal; a view of part of a string
// would break them.
constexpr std::u16string_view kDriverDataKey = u"PrinterDriverData";
constexpr size_t kMaxPrinterName = 220;
// VersionFolder spells the same number as a folder name, so the two have to change together.
constexpr DWORD kDriverVersion = 3;

std::string Utf8(std::u16string_view text) { return machine::ToUtf8(text); }
std::u16string Wide(const std::string& text) { return machine::FromUtf8(text); }
// Keeps "no value" apart from an empty string: a NULL column stays empty here and later becomes a
// null pointer in Packer::Str.
std::optional<std::u16string> Wide(const std::optional<std::string>& text)
{
    if (!text) return std::nullopt;
    return Wide(*text);
}
// The way in for optional strings: a null pointer from the caller is stored as NULL, while an
// empty string is stored as an empty string.
std::optional<std::string> OptUtf8(LPCWSTR text)
{
    if (text == nullptr) return std::nullopt;
    return Utf8(text);
}

std::u16string VersionFolder() { return std::u16string(kDriverDirectory) + u"\\3"; }

// ----- Failure reporting -------------------------------------------------

// Calls that return BOOL (or a handle, or a number) and set the last error.
template <class Result, class Body>
Result LastErrorCall(const char* fault, Result failed, Body&& body)
{
    // A planned fault is taken before the body runs, so the simulated failure changes nothing.
    // Callers that pass nullptr for the name, such as ClosePrinter, cannot be made to fail this
    // way.
    if (fault != nullptr)
        if (DWORD error = machine::TakeFault(fault)) {
            SetLastError(error);
            return failed;
        }
    try {
        // The body reports failure by throwing, and the catch below turns that into the last
        // error. A body that returns the failure value itself must have set the last error first,
        // as PackResult does.
        return body();
    } catch (const std::exception& e) {
        SetLastError(machinedb::CodeOf(e));
        return failed;
    }
}

// Calls that return their error code.
template <class Body>
DWORD CodeCall(const char* fault, Body&& body)
{
    if (fault != nullptr)
        if (DWORD error = machine::TakeFault(fault)) return error;
    // Same scheme as LastErrorCall, but the code is the return value, and this wrapper does not
    // set the last error. Bodies may return a code or throw one.
    try {
        return body();
    } catch (const std::exception& e) {
        return machinedb::CodeOf(e);
    }
}

// Marked noreturn so that functions with a result, such as DriverStructSize, can end in a Throw
// without a return after it.
[[noreturn]] void Throw(DWORD code, const char* what) { throw Error(code, what); }

// ----- Names ---------------------------------------------------------------

std::u16string ComputerName() { return Wide(machine::Setting("computer")); }

// The server argument of the driver and printer calls: none or this computer.
void CheckServer(LPCWSTR server)
{
    if (server == nullptr || *server == 0) return;
    std::u16string_view name(server);
    // The leading backslashes are optional here: for a computer named PC both "PC" and "\\PC"
    // pass, in any case.
    if (name.substr(0, 2) == u"\\\\") name.remove_prefix(2);
    if (!platform::EqualNoCase(name, ComputerName())) Throw(ERROR_INVALID_NAME, "unknown server");
}

// The local printer name of "P" or "\\COMPUTER\P"; empty for the server itself.
std::u16string LocalPrinterName(std::u16string_view name)
{
    // A name without leading backslashes is taken as local and returned as given. For a computer
    // named PC, "\\PC\Laser" gives "Laser", "\\PC" gives an empty name, and "\\PC\" is refused.
    if (name.substr(0, 2) != u"\\\\") return std::u16string(name);
    name.remove_prefix(2);
    size_t slash = name.find(u'\\');
    // Without a further backslash, slash is npos and substr takes the whole rest as the server
    // name.
    std::u16string_view server = name.substr(0, slash);
    if (!platform::EqualNoCase(server, ComputerName())) Throw(ERROR_INVALID_PRINTER_NAME, "unknown server");
    // OpenPrinterW reads the empty result as a request for a server handle, which is why an empty
    // name after a backslash has to throw below instead of being returned.
    if (slash == std::u16string_view::npos) return u"";
    std::u16string_view rest = name.substr(slash + 1);
    if (rest.empty()) Throw(ERROR_INVALID_PRINTER_NAME, "empty printer name");
    return std::u16string(rest);
}

// Null or empty means the default environment and passes. The word "all" is accepted just where
// the caller asks for it, as EnumPrinterDriversW does; elsewhere a single environment is needed.
void CheckEnvironment(LPCWSTR environment, bool allowAll = false)
{
    if (environment == nullptr || *environment == 0) return;
    if (platform::EqualNoCase(environment, kEnvironment)) return;
    if (allowAll && platform::EqualNoCase(environment, u"all")) return;
    Throw(ERROR_INVALID_ENVIRONMENT, "unknown environment");
}

// The name becomes one path component. AddPrinterW refuses backslashes in names, since one would
// split into a deeper key here.
std::u16string PrinterKey(const std::u16string& printer) { return std::u16string(kPrintersKey) + printer; }

// ----- Packing into the caller's buffer -----------------------------------

// Lays out structures followed by the strings and blocks they point to. A
// packer without a buffer only measures; the same fill code runs twice.
class Packer {
public:
    // The cursor starts behind the fixed structures, so strings and blocks follow the whole array
    // of them. Put writes into the front part by index and does not move the cursor.
    Packer(BYTE* buffer, size_t structBytes) : base_(buffer), cursor_(structBytes) {}

    LPWSTR Str(const std::optional<std::u16string>& text)
    {
        // No value takes no room and gives a null pointer, in the measuring pass as in the writing
        // pass.
        if (!text) return nullptr;
        // The closing zero is made part of the text, because Chars copies just the characters it
        // is given.
        return Chars(*text + u'\0');
    }
    LPWSTR Str(const std::u16string& text) { return Chars(text + u'\0'); }
    // Characters as given (a multi-string carries its own zeros).
    LPWSTR Chars(const std::u16string& chars)
    {
        // Rounds up to an even offset for two-byte characters, which matters after a Bytes block
        // of odd length: offset 13 becomes 14. The offset counts from the start of the buffer.
        cursor_ = (cursor_ + 1) & ~size_t{1};
        BYTE* at = Reserve(chars.size() * sizeof(char16_t));
        if (at != nullptr) std::memcpy(at, chars.data(), chars.size() * sizeof(char16_t));
        return reinterpret_cast<LPWSTR>(at);
    }
    BYTE* Bytes(const std::vector<BYTE>& bytes)
    {
        // Blocks such as a devmode start at a multiple of eight from the start of the buffer:
        // offset 13 becomes (13 + 7) & ~7 = 16, and 16 stays 16.
        cursor_ = (cursor_ + 7) & ~size_t{7};
        BYTE* at = Reserve(bytes.size());
        if (at != nullptr && !bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
        return at;
    }
    template <class T>
    void Put(size_t index, const T& record)
    {
        // The fill code completes a record first, with the pointers it got from this packer, then
        // copies it in. The copy through memcpy makes no demand on the alignment of the caller's
        // buffer.
        if (base_ != nullptr) std::memcpy(base_ + index * sizeof(T), &record, sizeof(T));
    }
    size_t Size() const { return cursor_; }

private:
    BYTE* Reserve(size_t size)
    {
        // While measuring there is no buffer and the result is null, but the cursor still moves.
        // This is what makes both passes arrive at the same size. There is no bounds check here;
        // Pack has compared the size beforehand.
        BYTE* at = base_ != nullptr ? base_ + cursor_ : nullptr;
        cursor_ += size;
        return at;
    }

    // Null in the measuring pass. The caller owns the buffer.
    BYTE* base_;
    // Offset of the next free byte, and so at the end the total size needed.
    size_t cursor_;
};

// Measures, then fills when the buffer is large enough. Returns
// ERROR_SUCCESS or ERROR_INSUFFICIENT_BUFFER; *needed is set either way.
template <class Fill>
DWORD Pack(size_t structBytes, Fill&& fill, BYTE* buffer, DWORD size, LPDWORD needed)
{
    // The first pass finds the size. With 8-byte pointers, two DRIVER_INFO_1W for drivers "A" and
    // "BC" start the cursor at 16; the strings take 4 and 6 bytes, so *needed becomes 26. The fill
    // must reserve the same things on both passes, or the second could run past the size checked
    // below.
    Packer measure(nullptr, structBytes);
    fill(measure);
    // The size goes back to the caller in a DWORD, so a larger result is refused rather than cut
    // off.
    if (measure.Size() > 0xFFFFFFFFu) Throw(ERROR_NOT_ENOUGH_MEMORY, "result too large");
    *needed = static_cast<DWORD>(measure.Size());
    // With nothing to return, a null buffer and size 0 succeed, and the caller need not call
    // again.
    if (measure.Size() == 0) return ERROR_SUCCESS;  // an empty list
    // Nothing has been written to the buffer at this point, so a buffer that is too small keeps
    // its contents.
    if (buffer == nullptr || size < measure.Size()) return ERROR_INSUFFICIENT_BUFFER;
    Packer write(buffer, structBytes);
    fill(write);
    return ERROR_SUCCESS;
}

// Bridges Pack, which returns a code, to the BOOL calls. The usual first call with no buffer
// passes through here: FALSE, ERROR_INSUFFICIENT_BUFFER and the size in *needed.
BOOL PackResult(DWORD code)
{
    if (code == ERROR_SUCCESS) return TRUE;
    SetLastError(code);
    return FALSE;
}

// ----- Rows ------------------------------------------------------------------

struct DriverRow {
    std::u16string name;
    std::u16string environment;
    DWORD version = kDriverVersion;
    // Empty optionals stand for NULL columns and reach the caller as null pointers.
    std::optional<std::u16string> driverPath, dataFile, configFile, helpFile, monitor, defaultDatatype;
    std::vector<std::u16string> dependentFiles;
    // Tells a stored but empty list from none at all: the former gives the caller an empty
    // multi-string, the latter a null pointer.
    bool hasDependentFiles = false;
};

// ReadDriver picks the columns by position, so their order here and the indexes there must change
// together. The text ends in a space because callers append a WHERE or ORDER BY.
constexpr const char* kDriverColumns =
    "SELECT name, environment, version, driver_path, data_file, config_file, help_file, dependent_files, "
    "monitor, default_datatype FROM drivers ";

DriverRow ReadDriver(const machinedb::Statement& st)
{
    DriverRow d;
    d.name = Wide(st.Text(0));
    d.environment = Wide(st.Text(1));
    d.version = static_cast<DWORD>(st.Int(2));
    d.driverPath = Wide(st.OptText(3));
    d.dataFile = Wide(st.OptText(4));
    d.configFile = Wide(st.OptText(5));
    d.helpFile = Wide(st.OptText(6));
    // The column holds the paths joined by line feeds: "a\nb" gives two entries. A NULL column
    // skips the block, while an empty string sets the flag and adds no entry.
    if (auto list = st.OptText(7)) {
        d.hasDependentFiles = true;
        size_t start = 0;
        while (start < list->size()) {
            size_t end = list->find('\n', start);
            // The last path has no line feed after it, so the end of the text closes it; start
            // then moves past the end and stops the loop.
            if (end == std::string::npos) end = list->size();
            d.dependentFiles.push_back(Wide(list->substr(start, end - start)));
            start = end + 1;
        }
    }
    d.monitor = Wide(st.OptText(8));
    d.defaultDatatype = Wide(st.OptText(9));
    return d;
}

std::optional<DriverRow> FindDriver(Transaction& tx, std::u16string_view name)
{
    std::string sql = std::string(kDriverColumns) + "WHERE fold = ?1";
    auto st = tx.Prepare(sql.c_str());
    // Lookups go by the folded name, the form AddPrinterDriverExW stores in the fold column, which
    // is also its conflict key.
    st.Bind(1, regstore::Fold(name));
    if (!st.Step()) return std::nullopt;
    return ReadDriver(st);
}

// Runs twice per result, once to measure and once to write, so it must depend on nothing but its
// arguments. The level has been checked by DriverStructSize before this is reached; what is
// neither 1 nor 2 is filled as level 3.
void FillDriver(Packer& p, size_t index, DWORD level, const DriverRow& d)
{
    if (level == 1) {
        DRIVER_INFO_1W info{};
        info.pName = p.Str(d.name);
        p.Put(index, info);
        return;
    }
    DRIVER_INFO_3W info{};
    info.cVersion = d.version;
    info.pName = p.Str(d.name);
    info.pEnvironment = p.Str(d.environment);
    info.pDriverPath = p.Str(d.driverPath);
    info.pDataFile = p.Str(d.dataFile);
    info.pConfigFile = p.Str(d.configFile);
    // Level 2 has the first six fields of level 3, so they are taken over from the record begun
    // above. Returning here keeps the level 3 strings from being counted in the size.
    if (level == 2) {
        DRIVER_INFO_2W two{info.cVersion, info.pName, info.pEnvironment, info.pDriverPath, info.pDataFile,
                           info.pConfigFile};
        p.Put(index, two);
        return;
    }
    info.pHelpFile = p.Str(d.helpFile);
    if (d.hasDependentFiles) {
        std::u16string list;
        // Builds a multi-string: each path with its own zero, then one more. Paths "a" and "b"
        // give a, 0, b, 0, 0, which is five characters or ten bytes. Chars is used because Str
        // would add a further zero.
        for (const std::u16string& file : d.dependentFiles) list += file + u'\0';
        list += u'\0';
        info.pDependentFiles = p.Chars(list);
    }
    info.pMonitorName = p.Str(d.monitor);
    info.pDefaultDataType = p.Str(d.defaultDatatype);
    p.Put(index, info);
}

// Besides giving the size, this is the check on the level. Callers run it before the database is
// read, and the structure sizes must match what FillDriver puts.
size_t DriverStructSize(DWORD level)
{
    switch (level) {
    case 1: return sizeof(DRIVER_INFO_1W);
    case 2: return sizeof(DRIVER_INFO_2W);
    case 3: return sizeof(DRIVER_INFO_3W);
    default: Throw(ERROR_INVALID_LEVEL, "driver information level");
    }
}

struct PrinterRow {
    // Row id in the printers table. Handles refer to a printer by this number, where 0 is kept for
    // the server.
    std::int64_t id = 0;
    std::u16string name;
    std::optional<std::u16string> shareName, comment, location, sepFile, datatype, parameters;
    std::u16string port, driver, printProcessor;
    DWORD attributes = 0, priority = 0, defaultPriority = 0, startTime = 0, untilTime = 0, status = 0;
    // Raw devmode as CopyDevmode took it from the caller, private driver bytes included; empty
    // when the printer has none.
    std::vector<BYTE> devmode;
    // Not a stored column: the query counts the rows of the jobs table for this printer, whatever
    // their status.
    DWORD jobs = 0;
};

// As with the drivers, ReadPrinter reads by position, so a new column goes in both places. The job
// count comes last, as index 18.
constexpr const char* kPrinterColumns =
    "SELECT id, name, share_name, port, driver, comment, location, sep_file, print_processor, datatype, "
    "parameters, attributes, priority, default_priority, start_time, until_time, status, devmode, "
    "(SELECT count(*) FROM jobs WHERE jobs.printer = printers.id) FROM printers ";

PrinterRow ReadPrinter(const machinedb::Statement& st)
{
    PrinterRow p;
    p.id = st.Int(0);
    p.name = Wide(st.Text(1));
    p.shareName = Wide(st.OptText(2));
    p.port = Wide(st.Text(3));
    p.driver = Wide(st.Text(4));
    p.comment = Wide(st.OptText(5));
    p.location = Wide(st.OptText(6));
    p.sepFile = Wide(st.OptText(7));
    p.printProcessor = Wide(st.Text(8));
    p.datatype = Wide(st.OptText(9));
    p.parameters = Wide(st.OptText(10));
    p.attributes = static_cast<DWORD>(st.Int(11));
    p.priority = static_cast<DWORD>(st.Int(12));
    p.defaultPriority = static_cast<DWORD>(st.Int(13));
    p.startTime = static_cast<DWORD>(st.Int(14));
    p.untilTime = static_cast<DWORD>(st.Int(15));
    p.status = static_cast<DWORD>(st.Int(16));
    p.devmode = st.Blob(17);
    p.jobs = static_cast<DWORD>(st.Int(18));
    return p;
}

std::optional<PrinterRow> FindPrinterByName(Transaction& tx, std::u16string_view name)
{
    std::string sql = std::string(kPrinterColumns) + "WHERE fold = ?1";
    auto st = tx.Prepare(sql.c_str());
    st.Bind(1, regstore::Fold(name));
    if (!st.Step()) return std::nullopt;
    return ReadPrinter(st);
}

std::optional<PrinterRow> FindPrinterById(Transaction& tx, std::int64_t id)
{
    // The id lookup backs open handles, and the name lookup above serves calls that get a name.
    std::string sql = std::string(kPrinterColumns) + "WHERE id = ?1";
    auto st = tx.Prepare(sql.c_str());
    st.Bind(1, id);
    if (!st.Step()) return std::nullopt;
    return ReadPrinter(st);
}

LPDEVMODEW PackDevmode(Packer& p, const std::vector<BYTE>& devmode)
{
    // Without a stored block the field stays null instead of pointing at zero bytes.
    if (devmode.empty()) return nullptr;
    return reinterpret_cast<LPDEVMODEW>(p.Bytes(devmode));
}

void FillPrinter(Packer& p, size_t index, DWORD level, const PrinterRow& r)
{
    switch (level) {
    case 1: {
        PRINTER_INFO_1W info{};
        info.Flags = PRINTER_ENUM_ICON8;
        // The description is "name,driver,location" with an empty last part when no location is
        // set. Commas are refused in printer and driver names, so the first two parts can be told
        // apart.
        info.pDescription = p.Str(r.name + u"," + r.driver + u"," + r.location.value_or(u""));
        info.pName = p.Str(r.name);
        info.pComment = p.Str(r.comment);
        p.Put(index, info);
        return;
    }
    case 2: {
        PRINTER_INFO_2W info{};
        info.pPrinterName = p.Str(r.name);
        info.pShareName = p.Str(r.shareName);
        info.pPortName = p.Str(r.port);
        info.pDriverName = p.Str(r.driver);
        info.pComment = p.Str(r.comment);
        info.pLocation = p.Str(r.location);
        info.pDevMode = PackDevmode(p, r.devmode);
        info.pSepFile = p.Str(r.sepFile);
        info.pPrintProcessor = p.Str(r.printProcessor);
        info.pDatatype = p.Str(r.datatype);
        info.pParameters = p.Str(r.parameters);
        info.Attributes = r.attributes;
        info.Priority = r.priority;
        info.DefaultPriority = r.defaultPriority;
        info.StartTime = r.startTime;
        info.UntilTime = r.untilTime;
        info.Status = r.status;
        info.cJobs = r.jobs;
        p.Put(index, info);
        return;
    }
    case 4: {
        PRINTER_INFO_4W info{};
        info.pPrinterName = p.Str(r.name);
        info.Attributes = r.attributes;
        p.Put(index, info);
        return;
    }
    case 5: {
        PRINTER_INFO_5W info{};
        info.pPrinterName = p.Str(r.name);
        info.pPortName = p.Str(r.port);
        info.Attributes = r.attributes;
        info.DeviceNotSelectedTimeout = 15000;
        info.TransmissionRetryTimeout = 45000;
        p.Put(index, info);
        return;
    }
    case 8:
    case 9: {
        // Level 9 is filled through the level 8 structure, since both consist of a single devmode
        // pointer. Both levels return the same stored devmode here.
        PRINTER_INFO_8W info{};
        info.pDevMode = PackDevmode(p, r.devmode);
        p.Put(index, info);
        return;
    }
    default:
        Throw(ERROR_INVALID_LEVEL, "printer information level");
    }
}

size_t PrinterStructSize(DWORD level, bool enumerating)
{
    switch (level) {
    case 1: return sizeof(PRINTER_INFO_1W);
    case 2: return sizeof(PRINTER_INFO_2W);
    case 4: return sizeof(PRINTER_INFO_4W);
    case 5: return sizeof(PRINTER_INFO_5W);
    case 8:
    case 9:
        // Levels 8 and 9 can be asked of one printer but not of a list; when enumerating they fall
        // through to the invalid level error.
        if (!enumerating) return sizeof(PRINTER_INFO_8W);
        [[fallthrough]];
    default: Throw(ERROR_INVALID_LEVEL, "printer information level");
    }
}

// A devmode block given by a caller: dmSize + dmDriverExtra bytes.
std::vector<BYTE> CopyDevmode(const DEVMODEW* devmode)
{
    // A null devmode is allowed and gives an empty block, which AddPrinterW stores as NULL.
    if (devmode == nullptr) return {};
    WORD size = 0;
    WORD extra = 0;
    // The two lengths are copied out bytewise, so that a block at an odd address can be read too.
    std::memcpy(&size, reinterpret_cast<const BYTE*>(devmode) + offsetof(DEVMODEW, dmSize), sizeof(size));
    std::memcpy(&extra, reinterpret_cast<const BYTE*>(devmode) + offsetof(DEVMODEW, dmDriverExtra), sizeof(extra));
    // The public part must reach at least through dmFields and may not exceed the structure known
    // here. In the usual layout that means dmSize from 76 to 220.
    if (size < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || size > sizeof(DEVMODEW))
        Throw(ERROR_INVALID_PARAMETER, "devmode size");
    const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
    // The driver's private bytes follow the public part directly: dmSize 220 with dmDriverExtra
    // 100 copies 320 bytes. The caller's block must really be that long.
    return std::vector<BYTE>(bytes, bytes + size + extra);
}

// ----- Printer handles ---------------------------------------------------------

struct SpoolFileCloser {
    // Closes the spool file when a Document goes away without FinishDocument, for instance when
    // StartDocPrinterW fails. The result of fclose is lost on this path.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The print job being written through a handle. The counts live here while the document is open
// and go to the jobs row when FinishDocument ends it.
struct Document {
    DWORD jobId = 0;
    std::unique_ptr<std::FILE, SpoolFileCloser> file;
    std::uint64_t size = 0;
    DWORD pages = 0;
};

// What a HANDLE stands for. The first three fields are set before the handle enters the table and
// then stay as they are; doc changes, and is used under docLock, so that page and write calls on
// one handle take turns.
struct PrinterHandle {
    std::int64_t printer = 0;  // 0: the server
    bool full = false;         // administer rights granted
    // The value of machinedb::Generation() when the handle was made. GetHandle compares it with
    // the current one, since a row id means nothing in another database.
    std::uint64_t generation = 0;
    std::mutex docLock;
    // At most one open document per handle; StartDocPrinterW refuses a second one.
    std::optional<Document> doc;
};

// The lock covers the map and the counter, not the contents of the handles.
struct PrinterHandleTable {
    std::mutex lock;
    std::unordered_map<ULONG_PTR, std::shared_ptr<PrinterHandle>> handles;
    // Handle values count upwards in steps of 4 and are not taken back on close: 0x40000, 0x40004
    // and so on. A closed value is therefore not handed to the next printer.
    ULONG_PTR next = 0x40000;
};

PrinterHandleTable& PrinterHandles()
{
    static PrinterHandleTable table;
    return table;
}

HANDLE NewPrinterHandle(std::int64_t printer, bool full)
{
    // The handle is filled in before it goes into the table, so another thread cannot find it half
    // made.
    auto handle = std::make_shared<PrinterHandle>();
    handle->printer = printer;
    handle->full = full;
    handle->generation = machinedb::Generation();
    PrinterHandleTable& table = PrinterHandles();
    std::lock_guard<std::mutex> guard(table.lock);
    ULONG_PTR value = table.next;
    table.next += 4;
    table.handles[value] = std::move(handle);
    return reinterpret_cast<HANDLE>(value);
}

// Turns the caller's HANDLE into the shared object or throws ERROR_INVALID_HANDLE. The lock ends
// with this call, but the returned pointer keeps the object alive even if another thread runs
// ClosePrinter meanwhile.
std::shared_ptr<PrinterHandle> GetHandle(HANDLE value)
{
    PrinterHandleTable& table = PrinterHandles();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.handles.find(reinterpret_cast<ULONG_PTR>(value));
    if (it == table.handles.end()) Throw(ERROR_INVALID_HANDLE, "unknown printer handle");
    if (it->second->generation != machinedb::Generation())
        Throw(ERROR_INVALID_HANDLE, "printer handle of another machine root");
    return it->second;
}

// The printer behind a handle, read inside the transaction.
PrinterRow HandlePrinter(Transaction& tx, const PrinterHandle& handle)
{
    // A server handle is a valid handle, yet calls about a printer cannot use it, so they fail
    // here and not in GetHandle.
    if (handle.printer == 0) Throw(ERROR_INVALID_HANDLE, "a server handle names no printer");
    auto row = FindPrinterById(tx, handle.printer);
    // The printer can be deleted while handles on it stay open. Such a handle is still found in
    // the table, and its next use of the printer ends here with ERROR_PRINTER_DELETED.
    if (!row) Throw(ERROR_PRINTER_DELETED, "printer deleted");
    return *row;
}

void NeedFull(const PrinterHandle& handle)
{
    // Checks the right granted when the handle was opened, not the user's access now. A later
    // SetPrinterAccess thus does not change handles that are already open.
    if (!handle.full) Throw(ERROR_ACCESS_DENIED, "printer handle without administer access");
}

bool UserHasFullAccess(Transaction& tx, std::int64_t printer, const std::u16string& user)
{
    // A printer without access rows is open to everyone. As soon as it has one row, full access
    // needs a row of one's own with full set, so a grant to one user also shuts out the users who
    // have no row.
    auto restricted = tx.Prepare("SELECT 1 FROM printer_access WHERE printer = ?1 LIMIT 1");
    restricted.Bind(1, printer);
    if (!restricted.Step()) return true;
    auto grant = tx.Prepare("SELECT full FROM printer_access WHERE printer = ?1 AND user_fold = ?2");
    grant.Bind(1, printer).Bind(2, regstore::Fold(user));
    return grant.Step() && grant.Int(0) != 0;
}

ACCESS_MASK MapPrinterAccess(ACCESS_MASK desired)
{
    // Generic bits are removed and replaced by the printer rights they stand for, so that
    // OpenPrinterW tests specific rights alone. GENERIC_ALL, for one, brings in
    // PRINTER_ACCESS_ADMINISTER and so counts as a demand for full access.
    ACCESS_MASK mapped = desired & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
    if (desired & GENERIC_READ) mapped |= PRINTER_READ;
    if (desired & GENERIC_WRITE) mapped |= PRINTER_WRITE;
    if (desired & GENERIC_EXECUTE) mapped |= PRINTER_EXECUTE;
    if (desired & GENERIC_ALL) mapped |= PRINTER_ALL_ACCESS;
    return mapped;
}

// Rights that only a user with full access to the printer gets.
constexpr ACCESS_MASK kFullRights = PRINTER_ACCESS_ADMINISTER | SERVER_ACCESS_ADMINISTER | DELETE | 0x00040000u |
                                    0x00080000u;  // WRITE_DAC, WRITE_OWNER

// ----- Documents -----------------------------------------------------------------

std::string SpoolFolder() { return machine::Root() + "/spool"; }

void RemoveSpoolFiles(const std::vector<std::int64_t>& jobs)
{
    // Errors are ignored: jobs made by AddJob have no spool file, and a file that cannot be
    // removed does not undo a deletion that is already committed.
    std::error_code ec;
    for (std::int64_t job : jobs) fs::remove(machine::SpoolFilePath(static_cast<DWORD>(job)), ec);
}

// Ends the handle's open document (the caller holds docLock).
void FinishDocument(PrinterHandle& handle)
{
    if (!handle.doc) return;
    // The document leaves the handle before anything can fail. If the steps below throw, the
    // handle has no open document and a new one can be started.
    Document doc = std::move(*handle.doc);
    handle.doc.reset();
    // Buffered data reaches the host here, so a full disk may show up only now, after WritePrinter
    // has reported success.
    bool written = std::fflush(doc.file.get()) == 0;
    // fclose stands first in the condition so that it runs even when the flush failed. release()
    // hands the file over, or the closer would close it a second time.
    written = std::fclose(doc.file.release()) == 0 && written;
    Transaction tx(Mode::Write);
    // Writes the final counts; the same page number goes to both page columns, since a finished
    // document counts as printed. A failed file marks the job with JOB_STATUS_ERROR instead.
    auto st = tx.Prepare(
        "UPDATE jobs SET status = ?2, size = ?3, total_pages = ?4, pages_printed = ?4 WHERE id = ?1");
    st.Bind(1, static_cast<std::int64_t>(doc.jobId))
        .Bind(2, static_cast<std::int64_t>(written ? JOB_STATUS_PRINTED : JOB_STATUS_ERROR))
        .Bind(3, static_cast<std::int64_t>(doc.size))
        .Bind(4, static_cast<std::int64_t>(doc.pages))
        .Run();
    tx.Commit();
    // Thrown after the commit, so that the error status stays in the database while the caller
    // still learns of the failure.
    if (!written) Throw(ERROR_WRITE_FAULT, "spool file could not be written");
}

// Shared by StartDocPrinterW and AddJob. It works in the caller's transaction and leaves the
// commit to the caller; size and page counts start at zero.
std::int64_t InsertJob(Transaction& tx, std::int64_t printer, const std::u16string& document,
                       const std::u16string& user, const std::u16string& datatype, DWORD status, DWORD priority)
{
    auto st = tx.Prepare(
        "INSERT INTO jobs(printer, document, user_name, machine_name, datatype, status, priority, submitted, "
        "size, total_pages, pages_printed) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, 0, 0)");
    st.Bind(1, printer)
        .Bind(2, Utf8(document))
        .Bind(3, Utf8(user))
        .Bind(4, Utf8(u"\\\\" + ComputerName()))
        .Bind(5, Utf8(datatype))
        .Bind(6, static_cast<std::int64_t>(status))
        .Bind(7, static_cast<std::int64_t>(priority))
        .Bind(8, machinedb::NowFileTime())
        .Run();
    // Read at once, inside the same transaction, before another insert can replace it. The id also
    // names the spool file.
    return tx.LastInsertId();
}

// ----- Driver files ------------------------------------------------------------------

std::u16string BaseName(std::u16string_view path)
{
    // Takes either slash as a separator and returns what follows the last one: "D:\drv\a.dll"
    // gives "a.dll". A path that ends in a separator leaves an empty name and is refused.
    size_t slash = path.find_last_of(u"\\/");
    std::u16string name(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
    // The name is appended to the version folder, so dots that would name a folder and a colon are
    // refused.
    if (name.empty() || name == u"." || name == u".." || name.find(u':') != std::u16string::npos)
        Throw(ERROR_INVALID_PARAMETER, "driver file name");
    for (char16_t c : name)
        if (c < 0x20) Throw(ERROR_INVALID_PARAMETER, "driver file name");
    return name;
}

bool IsFile(const std::u16string& windowsPath)
{
    DWORD attributes = GetFileAttributesW(windowsPath.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Where a driver file named in the caller's structure is taken from.
std::u16string SourceOf(std::u16string_view file, std::u16string_view driverPath)
{
    // A file with a backslash is used as given. A bare name is looked for beside the driver: with
    // driver "D:\drv\a.dll", "b.dll" becomes "D:\drv\b.dll".
    if (file.find(u'\\') != std::u16string_view::npos) return std::u16string(file);
    size_t slash = driverPath.rfind(u'\\');
    if (slash != std::u16string_view::npos) return std::u16string(driverPath.substr(0, slash + 1)) + std::u16string(file);
    // When the driver path is bare as well, the file should already be in the driver directories:
    // first in the version folder, then in the folder above it. The last choice is returned
    // unchecked; the caller tests it with IsFile.
    std::u16string inVersion = VersionFolder() + u"\\" + std::u16string(file);
    if (IsFile(inVersion)) return inVersion;
    return std::u16string(kDriverDirectory) + u"\\" + std::u16string(file);
}

// Copies one driver file into the version folder; returns its installed path.
std::u16string InstallFile(const std::u16string& source, DWORD flags)
{
    std::u16string target = VersionFolder() + u"\\" + BaseName(source);
    std::string from = machine::HostPath(source);
    std::string to = machine::HostPath(target);
    std::error_code ec;
    // The source can be the installed file itself, as when a driver is registered again by bare
    // names. Copying a file onto itself is avoided here.
    if (fs::exists(to, ec) && fs::equivalent(from, to, ec)) return target;
    // With APD_COPY_NEW_FILES alone, an installed file that is at least as new as the source is
    // kept, equal times included. APD_COPY_ALL_FILES overrides this, and flags of 0, as
    // AddPrinterDriverW passes, go straight to the copy.
    if ((flags & APD_COPY_NEW_FILES) != 0 && (flags & APD_COPY_ALL_FILES) == 0 && fs::exists(to, ec)) {
        auto older = fs::last_write_time(from, ec) <= fs::last_write_time(to, ec);
        if (!ec && older) return target;
    }
    // FALSE lets the copy replace an installed file.
    if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) {
        DWORD error = GetLastError();
        // Falls back to a write fault when no error was set, because an error code of 0 would look
        // like success to the caller.
        Throw(error != 0 ? error : ERROR_WRITE_FAULT, "driver file could not be copied");
    }
    return target;
}

void EnsureDriverDirectory()
{
    std::error_code ec;
    fs::create_directories(machine::HostPath(VersionFolder()), ec);
    if (ec) Throw(ERROR_CANTWRITE, "driver directory cannot be created");
}

}  // namespace

extern "C" {

// ----- Drivers -------------------------------------------------------------------------

BOOL WINAPI AddPrinterDriverExW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags)
{
    return LastErrorCall("AddPrinterDriverExW", FALSE, [&]() -> BOOL {
        CheckServer(pName);
        if (Level != 2 && Level != 3) Throw(ERROR_INVALID_LEVEL, "driver level");
        if (pDriverInfo == nullptr) Throw(ERROR_INVALID_PARAMETER, "no driver information");
        DRIVER_INFO_3W in{};
        // Level 2 is a prefix of level 3, so the shorter copy fills the first six fields and the
        // rest stay null from the initialiser. Copying the level 3 size for level 2 would read
        // past the caller's structure.
        std::memcpy(&in, pDriverInfo, Level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W));
        if (in.pName == nullptr || *in.pName == 0 || in.pDriverPath == nullptr || *in.pDriverPath == 0 ||
            in.pDataFile == nullptr || *in.pDataFile == 0 || in.pConfigFile == nullptr || *in.pConfigFile == 0)
            Throw(ERROR_INVALID_PARAMETER, "driver name and files are required");
        CheckEnvironment(in.pEnvironment);
        // A comma would blur the printer description that FillPrinter joins with commas;
        // backslashes and control characters are refused too.
        for (const WCHAR* c = in.pName; *c != 0; ++c)
            if (*c == u',' || *c == u'\\' || *c < 0x20) Throw(ERROR_INVALID_PARAMETER, "driver name");

        // Every source is checked before anything is copied, so that a
        // missing file leaves the machine as it was.
        std::u16string driverPath = in.pDriverPath;
        std::vector<std::u16string> sources;
        auto add = [&](LPCWSTR file) {
            // Optional files may be null or empty and are then passed over; the three required
            // ones were checked above.
            if (file == nullptr || *file == 0) return;
            std::u16string source = SourceOf(file, driverPath);
            // Called for its checks alone: a name that InstallFile would refuse is found out
            // before the first copy.
            BaseName(source);
            if (!IsFile(source)) Throw(ERROR_FILE_NOT_FOUND, "driver file not found");
            sources.push_back(source);
        };
        add(in.pDriverPath);
        add(in.pDataFile);
        add(in.pConfigFile);
        std::vector<LPCWSTR> dependents;
        if (Level == 3) {
            add(in.pHelpFile);
            // Walks a multi-string: each step skips one name and its zero, and the empty string at
            // the end stops the loop. The caller must supply that second zero.
            for (LPCWSTR file = in.pDependentFiles; file != nullptr && *file != 0;
                 file += std::char_traits<char16_t>::length(file) + 1) {
                add(file);
                dependents.push_back(file);
            }
        }
        EnsureDriverDirectory();
        // Works out the source again in the same way as the check above and returns the installed
        // path for the database, or no value for a file not given.
        auto installed = [&](LPCWSTR file) -> std::optional<std::string> {
            if (file == nullptr || *file == 0) return std::nullopt;
            return Utf8(InstallFile(SourceOf(file, driverPath), dwFileCopyFlags));
        };
        std::optional<std::string> driverFile = installed(in.pDriverPath);
        std::optional<std::string> dataFile = installed(in.pDataFile);
        std::optional<std::string> configFile = installed(in.pConfigFile);
        std::optional<std::string> helpFile = Level == 3 ? installed(in.pHelpFile) : std::nullopt;
        std::optional<std::string> dependentList;
        // A list that was given but is empty is stored as an empty string, not NULL; ReadDriver
        // keeps that difference.
        if (Level == 3 && in.pDependentFiles != nullptr) {
            dependentList = std::string();
            // The walk above kept no empty names, so installed() has a value for each of these and
            // may be dereferenced.
            for (LPCWSTR file : dependents) {
                if (!dependentList->empty()) *dependentList += '\n';
                *dependentList += *installed(file);
            }
        }

        // Opened after the files are copied, so the write transaction does not last through the
        // copying, and the row names files that are already in place.
        Transaction tx(Mode::Write);
        // Adding a driver whose folded name exists replaces its files and settings in place. The
        // name column is not in the update list, so the first spelling stays.
        auto st = tx.Prepare(
            "INSERT INTO drivers(name, fold, environment, version, driver_path, data_file, config_file, help_file, "
            "dependent_files, monitor, default_datatype) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) "
            "ON CONFLICT(fold) DO UPDATE SET environment = excluded.environment, version = excluded.version, "
            "driver_path = excluded.driver_path, data_file = excluded.data_file, "
            "config_file = excluded.config_file, help_file = excluded.help_file, "
            "dependent_files = excluded.dependent_files, monitor = excluded.monitor, "
            "default_datatype = excluded.default_datatype");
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
    return AddPrinterDriverExW(pName, Level, pDriverInfo, 0);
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
        // A failure here is ignored: the call reports where the directory is and can do that
        // without it.
        fs::create_directories(machine::HostPath(kDriverDirectory), ec);
        // There is no structure, just the string at the start of the buffer, hence a structure
        // size of 0. The path has 37 characters, so with the closing zero the caller needs 76
        // bytes.
        return PackResult(Pack(0, [&](Packer& p) { p.Str(std::u16string(kDriverDirectory)); }, pDriverDirectory,
                               cbBuf, pcbNeeded));
    });
}

BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                              LPDWORD pcbNeeded)
{
    return LastErrorCall("GetPrinterDriverW", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        CheckEnvironment(pEnvironment);
        size_t structBytes = DriverStructSize(Level);
        if (pcbNeeded == nullptr) Throw(ERROR_INVALID_PARAMETER, "no size");
        std::optional<DriverRow> driver;
        {
            // The transaction ends with this block, before the caller's buffer is filled. Printer
            // and driver are read in the same one, so they belong together.
            Transaction tx(Mode::Read);
            PrinterRow printer = HandlePrinter(tx, *handle);
            driver = FindDriver(tx, printer.driver);
        }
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
        // "all" changes nothing in the result, since the drivers table holds one environment.
        CheckEnvironment(pEnvironment, true);
        size_t structBytes = DriverStructSize(Level);
        if (pcbNeeded == nullptr || pcReturned == nullptr) Throw(ERROR_INVALID_PARAMETER, "no size");
        *pcReturned = 0;
        std::vector<DriverRow> drivers;
        {
            Transaction tx(Mode::Read);
            std::string sql = std::string(kDriverColumns) + "ORDER BY fold";
            auto st = tx.Prepare(sql.c_str());
            while (st.Step()) drivers.push_back(ReadDriver(st));
        }
        // The structures stand in front as an array and the strings of every driver follow. With
        // no drivers the size is 0 and Pack succeeds without a buffer.
        DWORD code = Pack(
            structBytes * drivers.size(),
            [&](Packer& p) {
                for (size_t i = 0; i < drivers.size(); ++i) FillDriver(p, i, Level, drivers[i]);
            },
            pDriverInfo, cbBuf, pcbNeeded);
        // The count was set to 0 above and is raised on success alone, so a caller whose buffer
        // was too small does not read entries that were not written.
        if (code == ERROR_SUCCESS) *pcReturned = static_cast<DWORD>(drivers.size());
        return PackResult(code);
    });
}

BOOL WINAPI DeletePrinterDriverW(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pDriverName)
{
    return LastErrorCall("DeletePrinterDriverW", FALSE, [&]() -> BOOL {
        CheckServer(pName);
        CheckEnvironment(pEnvironment);
        if (pDriverName == nullptr || *pDriverName == 0) Throw(ERROR_INVALID_PARAMETER, "no driver name");
        Transaction tx(Mode::Write);
        if (!FindDriver(tx, pDriverName)) Throw(ERROR_UNKNOWN_PRINTER_DRIVER, "driver not installed");
        // The check and the delete share one write transaction. AddPrinterW also looks up its
        // driver in a write transaction, and driver_fold is what it stores for this comparison.
        auto users = tx.Prepare("SELECT 1 FROM printers WHERE driver_fold = ?1 LIMIT 1");
        users.Bind(1, regstore::Fold(pDriverName));
        if (users.Step()) Throw(ERROR_PRINTER_DRIVER_IN_USE, "driver in use");
        // Removes the row alone; the installed files stay in the version folder, where another
        // driver may name them too.
        auto st = tx.Prepare("DELETE FROM drivers WHERE fold = ?1");
        st.Bind(1, regstore::Fold(pDriverName)).Run();
        tx.Commit();
        return TRUE;
    });
}

// ----- Printers --------------------------------------------------------------------------

HANDLE WINAPI AddPrinterW(LPCWSTR pName, DWORD Level, LPBYTE pPrinter)
{
    return LastErrorCall("AddPrinterW", HANDLE{nullptr}, [&]() -> HANDLE {
        CheckServer(pName);
        if (Level != 2) Throw(ERROR_INVALID_LEVEL, "printer level");
        if (pPrinter == nullptr) Throw(ERROR_INVALID_PARAMETER, "no printer information");
        PRINTER_INFO_2W in{};
        std::memcpy(&in, pPrinter, sizeof(in));
        if (in.pPrinterName == nullptr) Throw(ERROR_INVALID_PRINTER_NAME, "no printer name");
        std::u16string name = in.pPrinterName;
        // The name has to serve as one registry key below kPrintersKey and as the P of
        // "\\COMPUTER\P", so it may hold no backslash; the comma separates the parts of the level
        // 1 description. The limit counts UTF-16 units, without the closing zero.
        if (name.empty() || name.size() > kMaxPrinterName || name.find_first_of(u"\\,") != std::u16string::npos)
            Throw(ERROR_INVALID_PRINTER_NAME, "invalid printer name");
        for (char16_t c : name)
            if (c < 0x20) Throw(ERROR_INVALID_PRINTER_NAME, "invalid printer name");
        if (in.pPortName == nullptr || *in.pPortName == 0 || in.pDriverName == nullptr || *in.pDriverName == 0 ||
            in.pPrintProcessor == nullptr || *in.pPrintProcessor == 0)
            Throw(ERROR_INVALID_PARAMETER, "port, driver and print processor are required");
        std::vector<BYTE> devmode = CopyDevmode(in.pDevMode);
        // Zero means "not given" for both priorities and becomes the default. Values above
        // MAX_PRIORITY are refused rather than lowered.
        DWORD priority = in.Priority == 0 ? DEF_PRIORITY : in.Priority;
        DWORD defaultPriority = in.DefaultPriority == 0 ? DEF_PRIORITY : in.DefaultPriority;
        if (priority > MAX_PRIORITY || defaultPriority > MAX_PRIORITY) Throw(ERROR_INVALID_PARAMETER, "priority");

        Transaction tx(Mode::Write);
        // The existence check, the driver lookup and the insert lie in one transaction, so the
        // answers still hold when the row is written.
        if (FindPrinterByName(tx, name)) Throw(ERROR_PRINTER_ALREADY_EXISTS, "printer exists");
        auto driver = FindDriver(tx, in.pDriverName);
        if (!driver) Throw(ERROR_UNKNOWN_PRINTER_DRIVER, "driver not installed");
        auto st = tx.Prepare(
            "INSERT INTO printers(name, fold, share_name, port, driver, driver_fold, comment, location, sep_file, "
            "print_processor, datatype, parameters, attributes, priority, default_priority, start_time, "
            "until_time, status, devmode) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, 0, ?18)");
        // The driver is stored with the spelling of its own row, not the caller's, and its folded
        // name serves the in-use check of DeletePrinterDriverW. A null datatype becomes RAW. The
        // network bit is cleared and the local bit set: attributes 0x18 are stored as 0x48.
        st.Bind(1, Utf8(name))
            .Bind(2, regstore::Fold(name))
            .Bind(3, OptUtf8(in.pShareName))
            .Bind(4, Utf8(in.pPortName))
            .Bind(5, Utf8(driver->name))
            .Bind(6, regstore::Fold(driver->name))
            .Bind(7, OptUtf8(in.pComment))
            .Bind(8, OptUtf8(in.pLocation))
            .Bind(9, OptUtf8(in.pSepFile))
            .Bind(10, Utf8(in.pPrintProcessor))
            .Bind(11, in.pDatatype != nullptr ? OptUtf8(in.pDatatype) : std::optional<std::string>("RAW"))
            .Bind(12, OptUtf8(in.pParameters))
            .Bind(13, static_cast<std::int64_t>((in.Attributes & ~PRINTER_ATTRIBUTE_NETWORK) | PRINTER_ATTRIBUTE_LOCAL))
            .Bind(14, static_cast<std::int64_t>(priority))
            .Bind(15, static_cast<std::int64_t>(defaultPriority))
            .Bind(16, static_cast<std::int64_t>(in.StartTime))
            .Bind(17, static_cast<std::int64_t>(in.UntilTime));
        if (devmode.empty())
            st.Bind(18, std::optional<std::string>());
        else
            st.BindBlob(18, devmode.data(), devmode.size());
        st.Run();
        // Taken before the registry calls below, which may insert rows of their own in the same
        // transaction.
        std::int64_t id = tx.LastInsertId();
        // The printer's key starts empty, even when an earlier printer of the
        // same name left one behind.
        regstore::KeyId key = regstore::CreatePath(tx, regstore::kLocalMachine, PrinterKey(name), nullptr);
        // Empties the key but keeps it, since the next line creates the driver data key below it.
        // DeletePrinter passes true to remove the key as well.
        regstore::DeleteTree(tx, key, false);
        regstore::CreatePath(tx, key, kDriverDataKey, nullptr);
        tx.Commit();
        // Made after the commit, so no handle exists for a printer that was not stored. The
        // creator gets full rights without an access check.
        return NewPrinterHandle(id, true);
    });
}

BOOL WINAPI DeletePrinter(HANDLE hPrinter)
{
    return LastErrorCall("DeletePrinter", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        // Needs a handle opened with full rights. A server handle passes this test, but
        // HandlePrinter turns it away below.
        NeedFull(*handle);
        std::vector<std::int64_t> jobs;
        {
            Transaction tx(Mode::Write);
            PrinterRow printer = HandlePrinter(tx, *handle);
            // The job ids are collected before the rows go, because the spool files are named
            // after them.
            auto list = tx.Prepare("SELECT id FROM jobs WHERE printer = ?1");
            list.Bind(1, printer.id);
            while (list.Step()) jobs.push_back(list.Int(0));
            // Jobs and access rows refer to the printer by id, so they go first and the printer
            // row last.
            for (const char* sql : {"DELETE FROM jobs WHERE printer = ?1", "DELETE FROM printer_access WHERE printer = ?1",
                                    "DELETE FROM printers WHERE id = ?1"}) {
                auto st = tx.Prepare(sql);
                st.Bind(1, printer.id).Run();
            }
            // FindPath gives 0 when there is no such key; the printer can be deleted all the same.
            regstore::KeyId key = regstore::FindPath(tx, regstore::kLocalMachine, PrinterKey(printer.name));
            if (key != 0) regstore::DeleteTree(tx, key, true);
            tx.Commit();
        }
        // Files cannot be rolled back, so they are removed after the commit. The handle stays in
        // the table until ClosePrinter, and later calls on it report a deleted printer.
        RemoveSpoolFiles(jobs);
        return TRUE;
    });
}

BOOL WINAPI EnumPrintersW(DWORD Flags, LPCWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                          LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    return LastErrorCall("EnumPrintersW", FALSE, [&]() -> BOOL {
        size_t structBytes = PrinterStructSize(Level, true);
        if (pcbNeeded == nullptr || pcReturned == nullptr) Throw(ERROR_INVALID_PARAMETER, "no size");
        *pcReturned = 0;
        bool local = (Flags & PRINTER_ENUM_LOCAL) != 0;
        // Enumeration by name is allowed for this computer alone and then gives the same list as
        // PRINTER_ENUM_LOCAL. Flags with neither bit give an empty list and success, not an error.
        if ((Flags & PRINTER_ENUM_NAME) != 0) {
            CheckServer(Name);
            local = true;
        }
        std::vector<PrinterRow> printers;
        if (local) {
            Transaction tx(Mode::Read);
            std::string sql = std::string(kPrinterColumns) + "ORDER BY fold";
            auto st = tx.Prepare(sql.c_str());
            while (st.Step()) printers.push_back(ReadPrinter(st));
        }
        DWORD code = Pack(
            structBytes * printers.size(),
            [&](Packer& p) {
                for (size_t i = 0; i < printers.size(); ++i) FillPrinter(p, i, Level, printers[i]);
            },
            pPrinterEnum, cbBuf, pcbNeeded);
        if (code == ERROR_SUCCESS) *pcReturned = static_cast<DWORD>(printers.size());
        return PackResult(code);
    });
}

BOOL WINAPI OpenPrinterW(LPCWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault)
{
    return LastErrorCall("OpenPrinterW", FALSE, [&]() -> BOOL {
        if (phPrinter == nullptr) Throw(ERROR_INVALID_PARAMETER, "no handle out-parameter");
        *phPrinter = nullptr;
        // No defaults are treated as access 0: the handle can print and read but not change the
        // printer.
        ACCESS_MASK desired = MapPrinterAccess(pDefault != nullptr ? pDefault->DesiredAccess : 0);
        // A null name asks for the server, whereas an empty string is an error; it has to be
        // caught before LocalPrinterName, whose empty result also means the server.
        if (pPrinterName != nullptr && *pPrinterName == 0) Throw(ERROR_INVALID_PRINTER_NAME, "empty printer name");
        std::u16string name = pPrinterName != nullptr ? LocalPrinterName(pPrinterName) : u"";
        if (name.empty()) {
            *phPrinter = NewPrinterHandle(0, true);
            return TRUE;
        }
        std::u16string user = Wide(machine::Setting("user"));
        Transaction tx(Mode::Read);
        auto printer = FindPrinterByName(tx, name);
        if (!printer) Throw(ERROR_INVALID_PRINTER_NAME, "unknown printer");
        bool mayHaveFull = UserHasFullAccess(tx, printer->id, user);
        // Rights are asked for in two ways. An explicit full right fails below if the user may not
        // have it; MAXIMUM_ALLOWED takes what there is and gives a lesser handle instead. A user
        // who may have full access but asks for neither gets a handle without it, and
        // DeletePrinter or SetPrinterDataExW then refuse it.
        bool full = (desired & kFullRights) != 0 || (desired & MAXIMUM_ALLOWED) != 0;
        if ((desired & kFullRights) != 0 && !mayHaveFull) Throw(ERROR_ACCESS_DENIED, "no full access to the printer");
        *phPrinter = NewPrinterHandle(printer->id, full && mayHaveFull);
        return TRUE;
    });
}

BOOL WINAPI ClosePrinter(HANDLE hPrinter)
{
    return LastErrorCall(nullptr, FALSE, [&]() -> BOOL {
        // Declared outside the block and ahead of the docLock guard, so that the handle and its
        // mutex outlive the guard that locks it.
        std::shared_ptr<PrinterHandle> handle;
        {
            PrinterHandleTable& table = PrinterHandles();
            std::lock_guard<std::mutex> guard(table.lock);
            auto it = table.handles.find(reinterpret_cast<ULONG_PTR>(hPrinter));
            if (it == table.handles.end()) Throw(ERROR_INVALID_HANDLE, "unknown printer handle");
            // Taken out of the table first: even if finishing the document fails, the handle is
            // closed. GetHandle is not used because a handle of another machine root must still be
            // closable.
            handle = std::move(it->second);
            table.handles.erase(it);
        }
        // Locked after the table lock is released, so that other handles can be looked up while
        // this one writes its file and job row. A page or write call in progress on this handle is
        // waited for.
        std::lock_guard<std::mutex> guard(handle->docLock);
        // An open document is ended as EndDocPrinter would end it. With another generation the job
        // row belongs to another database, so the file is just closed when the handle goes away.
        if (handle->doc && handle->generation == machinedb::Generation()) FinishDocument(*handle);
        return TRUE;
    });
}

BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded)
{
    return LastErrorCall("GetPrinterW", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        // Levels 8 and 9 are allowed here, unlike in EnumPrintersW. A bad level is reported before
        // a missing size pointer.
        size_t structBytes = PrinterStructSize(Level, false);
        if (pcbNeeded == nullptr) Throw(ERROR_INVALID_PARAMETER, "no size");
        PrinterRow printer;
        {
            Transaction tx(Mode::Read);
            printer = HandlePrinter(tx, *handle);
        }
        return PackResult(Pack(structBytes, [&](Packer& p) { FillPrinter(p, 0, Level, printer); }, pPrinter, cbBuf,
                               pcbNeeded));
    });
}

// ----- Printer data ----------------------------------------------------------------------------

DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                               DWORD nSize, LPDWORD pcbNeeded)
{
    return CodeCall("GetPrinterDataExW", [&]() -> DWORD {
        auto handle = GetHandle(hPrinter);
        if (pKeyName == nullptr || *pKeyName == 0 || pValueName == nullptr || pcbNeeded == nullptr)
            return ERROR_INVALID_PARAMETER;
        std::optional<regstore::Value> value;
        {
            Transaction tx(Mode::Read);
            PrinterRow printer = HandlePrinter(tx, *handle);
            // The key name is appended to the printer's path, so it may itself be a path to a
            // deeper key. FindPath does not create: an unknown key and an unknown value give the
            // same error.
            regstore::KeyId key =
                regstore::FindPath(tx, regstore::kLocalMachine, PrinterKey(printer.name) + u"\\" + pKeyName);
            if (key == 0) return ERROR_FILE_NOT_FOUND;
            value = regstore::GetValue(tx, key, pValueName);
        }
        if (!value) return ERROR_FILE_NOT_FOUND;
        // Type and size are set before the copy, so the caller learns them even when its buffer is
        // too small; the status comes from CopyOut.
        if (pType != nullptr) *pType = value->type;
        *pcbNeeded = static_cast<DWORD>(value->data.size());
        return static_cast<DWORD>(regstore::CopyOut(value->data, pData, nSize));
    });
}

DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, const BYTE* pData,
                               DWORD cbData)
{
    return CodeCall("SetPrinterDataExW", [&]() -> DWORD {
        auto handle = GetHandle(hPrinter);
        if (pKeyName == nullptr || *pKeyName == 0 || pValueName == nullptr || (pData == nullptr && cbData != 0))
            return ERROR_INVALID_PARAMETER;
        // Reading printer data needs no special right, but changing it needs a handle with full
        // rights.
        NeedFull(*handle);
        Transaction tx(Mode::Write);
        PrinterRow printer = HandlePrinter(tx, *handle);
        // CreatePath makes missing keys on the way, so a caller can set a value under a new key
        // name without creating the key first.
        regstore::KeyId key =
            regstore::CreatePath(tx, regstore::kLocalMachine, PrinterKey(printer.name) + u"\\" + pKeyName, nullptr);
        regstore::SetValue(tx, key, pValueName, Type, pData, cbData);
        tx.Commit();
        return ERROR_SUCCESS;
    });
}

DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName)
{
    return CodeCall("DeletePrinterDataExW", [&]() -> DWORD {
        auto handle = GetHandle(hPrinter);
        if (pKeyName == nullptr || *pKeyName == 0 || pValueName == nullptr) return ERROR_INVALID_PARAMETER;
        NeedFull(*handle);
        Transaction tx(Mode::Write);
        PrinterRow printer = HandlePrinter(tx, *handle);
        regstore::KeyId key =
            regstore::FindPath(tx, regstore::kLocalMachine, PrinterKey(printer.name) + u"\\" + pKeyName);
        // The early return leaves without Commit, and nothing has been changed by then. Deleting
        // uses FindPath, so an unknown key name is not created by the attempt.
        if (key == 0 || !regstore::DeleteValue(tx, key, pValueName)) return ERROR_FILE_NOT_FOUND;
        tx.Commit();
        return ERROR_SUCCESS;
    });
}

DWORD WINAPI EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                                LPDWORD pcbEnumValues, LPDWORD pnEnumValues)
{
    return CodeCall("EnumPrinterDataExW", [&]() -> DWORD {
        auto handle = GetHandle(hPrinter);
        if (pKeyName == nullptr || *pKeyName == 0 || pcbEnumValues == nullptr || pnEnumValues == nullptr)
            return ERROR_INVALID_PARAMETER;
        *pnEnumValues = 0;
        std::vector<regstore::Value> values;
        {
            Transaction tx(Mode::Read);
            PrinterRow printer = HandlePrinter(tx, *handle);
            regstore::KeyId key =
                regstore::FindPath(tx, regstore::kLocalMachine, PrinterKey(printer.name) + u"\\" + pKeyName);
            if (key == 0) return ERROR_FILE_NOT_FOUND;
            values = regstore::Values(tx, key);
        }
        // PRINTER_ENUM_VALUESW records come first, then names and data. Data blocks are aligned to
        // eight bytes by Bytes, so the total can be larger than the plain sum of the parts.
        DWORD code = Pack(
            sizeof(PRINTER_ENUM_VALUESW) * values.size(),
            [&](Packer& p) {
                for (size_t i = 0; i < values.size(); ++i) {
                    PRINTER_ENUM_VALUESW entry{};
                    entry.pValueName = p.Str(values[i].name);
                    // Counted in bytes with the closing zero: a value named "Tray" gives (4 + 1) *
                    // 2 = 10.
                    entry.cbValueName = static_cast<DWORD>((values[i].name.size() + 1) * sizeof(WCHAR));
                    entry.dwType = values[i].type;
                    // Empty data gives a null pointer with a size of 0, in place of a pointer to
                    // nothing.
                    entry.pData = values[i].data.empty() ? nullptr : p.Bytes(values[i].data);
                    entry.cbData = static_cast<DWORD>(values[i].data.size());
                    p.Put(i, entry);
                }
            },
            pEnumValues, cbEnumValues, pcbEnumValues);
        // Too small a buffer is ERROR_MORE_DATA in this call, unlike the other enumerations. It is
        // the one failure Pack returns; its other error is thrown.
        if (code != ERROR_SUCCESS) return ERROR_MORE_DATA;
        *pnEnumValues = static_cast<DWORD>(values.size());
        return ERROR_SUCCESS;
    });
}

DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                             LPDWORD pcbNeeded)
{
    // The plain data calls are the extended ones on the fixed key that AddPrinterW creates with
    // the printer. The checks, rights and faults of the extended call apply.
    return GetPrinterDataExW(hPrinter, kDriverDataKey.data(), pValueName, pType, pData, nSize, pcbNeeded);
}

DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData)
{
    return SetPrinterDataExW(hPrinter, kDriverDataKey.data(), pValueName, Type, pData, cbData);
}

DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPCWSTR pValueName)
{
    return DeletePrinterDataExW(hPrinter, kDriverDataKey.data(), pValueName);
}

// ----- Jobs --------------------------------------------------------------------------------------

DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo)
{
    return LastErrorCall("StartDocPrinterW", DWORD{0}, [&]() -> DWORD {
        auto handle = GetHandle(hPrinter);
        if (Level != 1) Throw(ERROR_INVALID_LEVEL, "document level");
        if (pDocInfo == nullptr) Throw(ERROR_INVALID_PARAMETER, "no document information");
        DOC_INFO_1W info{};
        std::memcpy(&info, pDocInfo, sizeof(info));
        // Held until the document is in the handle, so that two threads cannot both find it
        // without one. The order is docLock first and the database transaction second, as in
        // FinishDocument; keep it so.
        std::lock_guard<std::mutex> guard(handle->docLock);
        if (handle->doc) Throw(ERROR_INVALID_PRINTER_STATE, "a document is already open");
        std::error_code ec;
        fs::create_directories(SpoolFolder(), ec);
        if (ec) Throw(ERROR_CANTWRITE, "spool folder cannot be created");

        Transaction tx(Mode::Write);
        PrinterRow printer = HandlePrinter(tx, *handle);
        // The first datatype that is set wins: the document's own, where an empty string counts as
        // none, then the printer's, then RAW.
        std::u16string datatype = info.pDatatype != nullptr && *info.pDatatype != 0 ? info.pDatatype
                                  : printer.datatype                              ? *printer.datatype
                                                                                  : u"RAW";
        // The job starts as spooling with the printer's default priority. Its row is needed first
        // because the id gives the spool file its name.
        std::int64_t id = InsertJob(tx, printer.id, info.pDocName != nullptr ? info.pDocName : u"",
                                    Wide(machine::Setting("user")), datatype, JOB_STATUS_SPOOLING,
                                    printer.defaultPriority);
        Document doc;
        doc.jobId = static_cast<DWORD>(id);
        std::string path = machine::SpoolFilePath(doc.jobId);
        // Opened before the commit: when the file cannot be created, the throw leaves the
        // transaction uncommitted. Mode "wb" also empties a file left under the same number.
        doc.file.reset(std::fopen(path.c_str(), "wb"));
        if (!doc.file) Throw(ERROR_CANTWRITE, "spool file cannot be created");
        // The reverse case: the file exists but the job was not stored. It is closed first and
        // then removed, and the error goes on to LastErrorCall.
        try {
            tx.Commit();
        } catch (...) {
            doc.file.reset();
            fs::remove(path, ec);
            throw;
        }
        // The handle gets the document last, so a failure above leaves it without one and the call
        // can be tried again.
        handle->doc = std::move(doc);
        return static_cast<DWORD>(id);
    });
}

BOOL WINAPI StartPagePrinter(HANDLE hPrinter)
{
    return LastErrorCall("StartPagePrinter", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        std::lock_guard<std::mutex> guard(handle->docLock);
        // Checks for an open document and does nothing else; pages are counted when they end.
        if (!handle->doc) Throw(ERROR_SPL_NO_STARTDOC, "no document");
        return TRUE;
    });
}

BOOL WINAPI EndPagePrinter(HANDLE hPrinter)
{
    return LastErrorCall("EndPagePrinter", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        std::lock_guard<std::mutex> guard(handle->docLock);
        if (!handle->doc) Throw(ERROR_SPL_NO_STARTDOC, "no document");
        // Counted in memory and stored by FinishDocument, so GetJobW shows 0 pages while the
        // document is open. A page that is started but not ended does not count.
        ++handle->doc->pages;
        return TRUE;
    });
}

BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten)
{
    return LastErrorCall("WritePrinter", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        if (pcWritten == nullptr || (pBuf == nullptr && cbBuf != 0)) Throw(ERROR_INVALID_PARAMETER, "no buffer");
        *pcWritten = 0;
        std::lock_guard<std::mutex> guard(handle->docLock);
        if (!handle->doc) Throw(ERROR_SPL_NO_STARTDOC, "no document");
        // A short write is a failure. The size is then not raised and *pcWritten stays 0, even if
        // some of the bytes went into the file.
        if (cbBuf != 0 && std::fwrite(pBuf, 1, cbBuf, handle->doc->file.get()) != cbBuf)
            Throw(ERROR_WRITE_FAULT, "spool file write failed");
        handle->doc->size += cbBuf;
        *pcWritten = cbBuf;
        return TRUE;
    });
}

BOOL WINAPI EndDocPrinter(HANDLE hPrinter)
{
    return LastErrorCall("EndDocPrinter", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        std::lock_guard<std::mutex> guard(handle->docLock);
        if (!handle->doc) Throw(ERROR_SPL_NO_STARTDOC, "no document");
        // Can throw after the document has left the handle, so a second EndDocPrinter finds no
        // document.
        FinishDocument(*handle);
        return TRUE;
    });
}

BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded)
{
    return LastErrorCall("GetJobW", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        if (Level != 1 && Level != 2) Throw(ERROR_INVALID_LEVEL, "job level");
        if (pcbNeeded == nullptr) Throw(ERROR_INVALID_PARAMETER, "no size");
        struct JobRow {
            std::u16string document, user, machineName, datatype;
            DWORD status = 0, priority = 0, position = 0, size = 0, totalPages = 0, pagesPrinted = 0;
            std::int64_t submitted = 0;
        } job;
        PrinterRow printer;
        {
            Transaction tx(Mode::Read);
            printer = HandlePrinter(tx, *handle);
            // The position is not stored but counted: jobs of the same printer with an id up to
            // this one. With ids 3, 7 and 9 on the printer, job 7 is at position 2, and it moves
            // up when job 3 goes. The printer condition keeps a handle from reading jobs of
            // another printer.
            auto st = tx.Prepare(
                "SELECT document, user_name, machine_name, datatype, status, priority, size, total_pages, "
                "pages_printed, submitted, (SELECT count(*) FROM jobs j WHERE j.printer = jobs.printer AND j.id <= "
                "jobs.id) FROM jobs WHERE id = ?1 AND printer = ?2");
            st.Bind(1, static_cast<std::int64_t>(JobId)).Bind(2, printer.id);
            if (!st.Step()) Throw(ERROR_INVALID_PARAMETER, "unknown job");
            job.document = Wide(st.Text(0));
            job.user = Wide(st.Text(1));
            job.machineName = Wide(st.Text(2));
            job.datatype = Wide(st.Text(3));
            job.status = static_cast<DWORD>(st.Int(4));
            job.priority = static_cast<DWORD>(st.Int(5));
            // The stored size has 64 bits and the structure field 32, so a larger file is shown as
            // 0xFFFFFFFF instead of wrapping to a small number.
            job.size = static_cast<DWORD>(std::min<std::int64_t>(st.Int(6), 0xFFFFFFFF));
            job.totalPages = static_cast<DWORD>(st.Int(7));
            job.pagesPrinted = static_cast<DWORD>(st.Int(8));
            job.submitted = st.Int(9);
            job.position = static_cast<DWORD>(st.Int(10));
        }
        SYSTEMTIME submitted{};
        // The submit time is one 64-bit FILETIME count; it is split into its low and high halves
        // as the structure wants them.
        FILETIME ft{static_cast<DWORD>(static_cast<std::uint64_t>(job.submitted) & 0xFFFFFFFFu),
                    static_cast<DWORD>(static_cast<std::uint64_t>(job.submitted) >> 32)};
        FileTimeToSystemTime(&ft, &submitted);
        // Runs twice through Pack, so it just reads what was gathered above. The level was checked
        // at the start, and what is not 1 is level 2.
        auto fill = [&](Packer& p) {
            if (Level == 1) {
                JOB_INFO_1W info{};
                info.JobId = JobId;
                info.pPrinterName = p.Str(printer.name);
                info.pMachineName = p.Str(job.machineName);
                info.pUserName = p.Str(job.user);
                info.pDocument = p.Str(job.document);
                info.pDatatype = p.Str(job.datatype);
                info.Status = job.status;
                info.Priority = job.priority;
                info.Position = job.position;
                info.TotalPages = job.totalPages;
                info.PagesPrinted = job.pagesPrinted;
                info.Submitted = submitted;
                p.Put(0, info);
                return;
            }
            JOB_INFO_2W info{};
            info.JobId = JobId;
            info.pPrinterName = p.Str(printer.name);
            info.pMachineName = p.Str(job.machineName);
            info.pUserName = p.Str(job.user);
            info.pDocument = p.Str(job.document);
            // There is no separate person to notify in the database, so the job's user is given.
            info.pNotifyName = p.Str(job.user);
            info.pDatatype = p.Str(job.datatype);
            info.pPrintProcessor = p.Str(printer.printProcessor);
            info.pParameters = p.Str(printer.parameters);
            info.pDriverName = p.Str(printer.driver);
            info.pDevMode = PackDevmode(p, printer.devmode);
            info.Status = job.status;
            info.Priority = job.priority;
            info.Position = job.position;
            // The time window belongs to the printer and not to the job; the printer row was read
            // in the same transaction.
            info.StartTime = printer.startTime;
            info.UntilTime = printer.untilTime;
            info.TotalPages = job.totalPages;
            info.Size = job.size;
            info.Submitted = submitted;
            info.PagesPrinted = job.pagesPrinted;
            p.Put(0, info);
        };
        // The structure size has to match the branch that fill takes for the level.
        return PackResult(Pack(Level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W), fill, pJob, cbBuf, pcbNeeded));
    });
}

}  // extern "C"

namespace machine {

bool SetPrinterAccess(const std::u16string& printer, const std::u16string& user, bool full)
{
    return LastErrorCall(nullptr, false, [&]() -> bool {
        Transaction tx(Mode::Write);
        auto row = FindPrinterByName(tx, printer);
        if (!row) Throw(ERROR_INVALID_PRINTER_NAME, "unknown printer");
        // Sets or replaces the one row for this printer and user. With full false the row still
        // counts: it makes a printer that had no rows restricted, as UserHasFullAccess reads it.
        auto st = tx.Prepare(
            "INSERT INTO printer_access(printer, user_fold, full) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(printer, user_fold) DO UPDATE SET full = excluded.full");
        st.Bind(1, row->id).Bind(2, regstore::Fold(user)).Bind(3, std::int64_t{full ? 1 : 0}).Run();
        tx.Commit();
        return true;
    });
}

DWORD AddJob(const std::u16string& printer, const std::u16string& document, const std::u16string& user)
{
    return LastErrorCall(nullptr, DWORD{0}, [&]() -> DWORD {
        Transaction tx(Mode::Write);
        auto row = FindPrinterByName(tx, printer);
        if (!row) Throw(ERROR_INVALID_PRINTER_NAME, "unknown printer");
        // Adds a job without a document behind it: status 0 and no spool file, so it takes its
        // place in the queue and in the printer's job count. The caller gets the new id, or 0 with
        // the last error set.
        std::int64_t id = InsertJob(tx, row->id, document, user, row->datatype.value_or(u"RAW"), 0,
                                    row->defaultPriority);
        tx.Commit();
        return static_cast<DWORD>(id);
    });
}

// Job 12 is "/spool/12.spl" below the machine root. SpoolFolder builds the same folder for
// StartDocPrinterW to create, so the two must agree.
std::string SpoolFilePath(DWORD jobId) { return Root() + "/spool/" + std::to_string(jobId) + ".spl"; }

}  // namespace machine
