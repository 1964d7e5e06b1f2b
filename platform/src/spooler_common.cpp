// The spooler's shared parts: the server name check, the driver and printer
// rows of the machine database and the table of printer handles.
#include <unordered_map>
#include <vector>

#include "registry_store.h"
#include "spooler_internal.h"
#include "widetext.h"

namespace platform::spooler {

namespace {

// The column order is a contract with ReadDriver, which reads by position 0 to 9. The closing
// space is needed because FindRow and AllRows append their clause directly.
constexpr const char* kDriverColumns =
    "SELECT name, environment, version, driver_path, data_file, config_file, help_file, dependent_files, "
    "monitor, default_datatype FROM drivers ";

// ReadPrinter takes these by position 0 to 18, so a new column must be added in both places. The
// last one is a subquery that counts the printer's jobs at the moment the row is read.
constexpr const char* kPrinterColumns =
    "SELECT id, name, share_name, port, driver, comment, location, sep_file, print_processor, datatype, "
    "parameters, attributes, priority, default_priority, start_time, until_time, status, devmode, "
    "(SELECT count(*) FROM jobs WHERE jobs.printer = printers.id) FROM printers ";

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
    // A NULL column leaves hasDependentFiles false, while an empty text sets it true with no
    // names.
    if (auto list = st.OptText(7)) {
        d.hasDependentFiles = true;
        size_t start = 0;
        // Splits at line feeds. "a.dll\nb.dll" gives the range 0 to 5, then 6 to 11, and start 12
        // ends the loop. A line feed at the very end adds no empty name, but two in a row do.
        while (start < list->size()) {
            size_t end = list->find('\n', start);
            if (end == std::string::npos) end = list->size();
            d.dependentFiles.push_back(Wide(list->substr(start, end - start)));
            start = end + 1;
        }
    }
    d.monitor = Wide(st.OptText(8));
    d.defaultDatatype = Wide(st.OptText(9));
    return d;
}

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

// The first row of `columns` + `where` with ?1 bound to `key`, if any.
template <class Row, class Key>
std::optional<Row> FindRow(Transaction& tx, const char* columns, const char* where, const Key& key,
                           Row (*read)(const machinedb::Statement&))
{
    // Only the fixed clauses are joined into the statement; the key is bound as a value, so its
    // text needs no quoting. The clause must name its parameter ?1.
    std::string sql = std::string(columns) + where;
    auto st = tx.Prepare(sql.c_str());
    st.Bind(1, key);
    if (!st.Step()) return std::nullopt;
    return read(st);
}

// Every row of `columns` in name order.
template <class Row>
std::vector<Row> AllRows(Transaction& tx, const char* columns, Row (*read)(const machinedb::Statement&))
{
    std::vector<Row> rows;
    // Sorting is by the folded name, the same column the lookups by name compare, not by the name
    // as it was typed.
    std::string sql = std::string(columns) + "ORDER BY fold";
    auto st = tx.Prepare(sql.c_str());
    while (st.Step()) rows.push_back(read(st));
    return rows;
}

// The lock covers the map, the next value and the closed list together. Handles are shared, so a
// call still using one keeps it alive after it was taken out of the map; ChangeNotification holds
// a weak reference and sees the closing once the last owner lets go.
struct PrinterHandleTable {
    std::mutex lock;
    std::unordered_map<ULONG_PTR, std::shared_ptr<PrinterHandle>> handles;
    ULONG_PTR next = 0x40000;
    // Values of closed handles, the last closed at the back.
    std::vector<ULONG_PTR> closed;
};

PrinterHandleTable& PrinterHandles()
{
    static PrinterHandleTable table;
    return table;
}

}  // namespace

// ----- Names ---------------------------------------------------------------

std::u16string ComputerName() { return Wide(machine::Setting("computer")); }

void CheckServer(LPCWSTR server)
{
    // Null and the empty name both mean this machine.
    if (server == nullptr || *server == 0) return;
    std::u16string_view name(server);
    // The two leading backslashes are optional: with the computer named "PC", both "\\PC" and "pc"
    // pass.
    if (name.substr(0, 2) == u"\\\\") name.remove_prefix(2);
    if (!platform::EqualNoCase(name, ComputerName())) Throw(ERROR_INVALID_NAME, "unknown server");
}

// ----- Packing ---------------------------------------------------------------

LPDEVMODEW PackDevmode(Packer& p, const std::vector<BYTE>& devmode)
{
    // No stored bytes become a null pointer in the packed record, rather than a pointer to
    // nothing.
    if (devmode.empty()) return nullptr;
    return reinterpret_cast<LPDEVMODEW>(p.Bytes(devmode));
}

// ----- Rows ------------------------------------------------------------------

std::optional<DriverRow> FindDriver(Transaction& tx, std::u16string_view name)
{
    // The name is folded before the comparison, so the stored fold column must be made by the same
    // function or the row is not found.
    return FindRow(tx, kDriverColumns, "WHERE fold = ?1", regstore::Fold(name), ReadDriver);
}

std::vector<DriverRow> AllDrivers(Transaction& tx) { return AllRows(tx, kDriverColumns, ReadDriver); }

std::optional<PrinterRow> FindPrinterByName(Transaction& tx, std::u16string_view name)
{
    return FindRow(tx, kPrinterColumns, "WHERE fold = ?1", regstore::Fold(name), ReadPrinter);
}

std::optional<PrinterRow> FindPrinterById(Transaction& tx, std::int64_t id)
{
    return FindRow(tx, kPrinterColumns, "WHERE id = ?1", id, ReadPrinter);
}

std::vector<PrinterRow> AllPrinters(Transaction& tx) { return AllRows(tx, kPrinterColumns, ReadPrinter); }

// ----- Printer handles ---------------------------------------------------------

HANDLE NewPrinterHandle(std::int64_t printer, bool full)
{
    // A printer id of 0 makes a server handle, which HandlePrinterRow refuses. The generation ties
    // the handle to the present machine root, and GetHandle compares it on later use.
    auto handle = std::make_shared<PrinterHandle>();
    handle->printer = printer;
    handle->full = full;
    handle->generation = machinedb::Generation();
    // Machine setting "reuse_printer_handles" = "1": a new handle takes the
    // value of the handle closed last, as the real spooler's handles may.
    const bool reuse = machine::Setting("reuse_printer_handles") == "1";
    PrinterHandleTable& table = PrinterHandles();
    std::lock_guard<std::mutex> guard(table.lock);
    ULONG_PTR value = table.next;
    // Reuse takes from the back: after 0x40000 and then 0x40004 were closed, the next handle gets
    // 0x40004 and the one after it 0x40000. The counter moves on by 4 only when no closed value is
    // taken.
    if (reuse && !table.closed.empty()) {
        value = table.closed.back();
        table.closed.pop_back();
    } else {
        table.next += 4;
    }
    table.handles[value] = std::move(handle);
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<PrinterHandle> GetHandle(HANDLE value)
{
    PrinterHandleTable& table = PrinterHandles();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.handles.find(reinterpret_cast<ULONG_PTR>(value));
    if (it == table.handles.end()) Throw(ERROR_INVALID_HANDLE, "unknown printer handle");
    // A handle made under an earlier root stays in the table but is refused here. TakeHandle makes
    // no such check, so it can still be closed.
    if (it->second->generation != machinedb::Generation())
        Throw(ERROR_INVALID_HANDLE, "printer handle of another machine root");
    return it->second;
}

std::shared_ptr<PrinterHandle> TakeHandle(HANDLE value)
{
    PrinterHandleTable& table = PrinterHandles();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.handles.find(reinterpret_cast<ULONG_PTR>(value));
    if (it == table.handles.end()) Throw(ERROR_INVALID_HANDLE, "unknown printer handle");
    // Moved out before the entry is erased, and returned, so the table's share passes to the
    // caller and the handle is not destroyed under the table's lock.
    std::shared_ptr<PrinterHandle> handle = std::move(it->second);
    table.handles.erase(it);
    // Bounded: only the most recent values are offered again.
    constexpr std::size_t kClosedKept = 64;
    // At 64 kept values the oldest, at the front, is dropped before the new one is added at the
    // back.
    if (table.closed.size() >= kClosedKept) table.closed.erase(table.closed.begin());
    table.closed.push_back(reinterpret_cast<ULONG_PTR>(value));
    return handle;
}

// Returns a copy, so a caller may alter its row without touching the one cached in the handle.
PrinterRow HandlePrinter(Transaction& tx, const PrinterHandle& handle) { return *HandlePrinterRow(tx, handle); }

std::shared_ptr<const PrinterRow> HandlePrinterRow(Transaction& tx, const PrinterHandle& handle)
{
    if (handle.printer == 0) Throw(ERROR_INVALID_HANDLE, "a server handle names no printer");
    // The cached row serves reading transactions only. A writing one may see its own uncommitted
    // changes, so it neither trusts the cache nor fills it.
    const bool reading = !tx.Writing();
    machinedb::ChangeStamp stamp;
    if (reading) {
        // The stamp is taken before the row is read. A change falling between the two leaves the
        // row with the older stamp, and the next call reads again; taken afterwards, the stamp
        // could mark an outdated row as current.
        stamp = machinedb::CurrentChangeStamp();
        if (handle.row && handle.rowStamp == stamp) return handle.row;
    }
    auto row = FindPrinterById(tx, handle.printer);
    // The handle outlives its printer: it stays in the table, and calls that need the row get
    // ERROR_PRINTER_DELETED until it is closed.
    if (!row) {
        handle.row.reset();
        Throw(ERROR_PRINTER_DELETED, "printer deleted");
    }
    auto read = std::make_shared<const PrinterRow>(std::move(*row));
    if (reading) {
        handle.row = read;
        handle.rowStamp = stamp;
    } else {
        // Dropped, so that the next reading call fetches the row from the database whatever became
        // of this transaction.
        handle.row.reset();
    }
    return read;
}

void NeedFull(const PrinterHandle& handle)
{
    // The right was settled when NewPrinterHandle made the handle; no database is asked here.
    if (!handle.full) Throw(ERROR_ACCESS_DENIED, "printer handle without administer access");
}

}  // namespace platform::spooler
