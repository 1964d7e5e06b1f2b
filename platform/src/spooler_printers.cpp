// Printers: adding, opening (with the user's access), reading, listing,
// closing and deleting printers, and restricting a printer's full access.
#include <cstddef>
#include <cstring>

#include "registry_store.h"
#include "spooler_internal.h"
#include "widetext.h"
#include "win/registry.h"

using namespace platform::spooler;

namespace {

// Implements the printer calls of the spooler over rows in a database and keys in a registry store
// that share one transaction. The exported functions check their arguments first, then open a
// Transaction, find the row by name or through the handle, and commit once the changes are
// complete. Errors are thrown inside a LastErrorCall wrapper, which also carries the value to
// return on failure. Access is decided in OpenPrinterW and kept in the handle, so later calls look
// at the handle instead of the access table. Reads go through FillPrinter, which turns a row into
// the record of the wanted level.
constexpr size_t kMaxPrinterName = 220;

// The local printer name of "P" or "\\COMPUTER\P"; empty for the server itself.
std::u16string LocalPrinterName(std::u16string_view name)
{
    // A name without the two leading backslashes is taken as it is, even if it holds a backslash
    // later on.
    if (name.substr(0, 2) != u"\\\\") return std::u16string(name);
    name.remove_prefix(2);
    size_t slash = name.find(u'\\');
    // For "\\PC\Laser" the text is now "PC\Laser", slash is 2, server is "PC" and the rest is
    // "Laser". For "\\PC" there is no slash, so the whole text is the server and the result is
    // empty. "\\PC\" is refused, because a slash promises a printer name.
    std::u16string_view server = name.substr(0, slash);
    if (!platform::EqualNoCase(server, ComputerName())) Throw(ERROR_INVALID_PRINTER_NAME, "unknown server");
    if (slash == std::u16string_view::npos) return u"";
    std::u16string_view rest = name.substr(slash + 1);
    if (rest.empty()) Throw(ERROR_INVALID_PRINTER_NAME, "empty printer name");
    return std::u16string(rest);
}

// The PRINTER_INFO_<level> record of a printer.
void FillPrinter(Packer& p, size_t index, DWORD level, const PrinterRow& r)
{
    // The levels handled here must match those PrinterStructSize accepts: it gives the size of the
    // record that is put here.
    switch (level) {
    case 1: {
        PRINTER_INFO_1W info{};
        info.Flags = PRINTER_ENUM_ICON8;
        // The commas stay when there is no location: printer "Laser" with driver "PCL" gives
        // "Laser,PCL,".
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
        // The two timeouts are the same for every printer; the row holds no such setting.
        info.DeviceNotSelectedTimeout = 15000;
        info.TransmissionRetryTimeout = 45000;
        p.Put(index, info);
        return;
    }
    case 8:
    // Levels 8 and 9 share one layout and differ only in whose devmode the row carries.
    // GetPrinterW puts the user's devmode into the row before it asks for level 9.
    case 9: {
        PRINTER_INFO_8W info{};
        info.pDevMode = PackDevmode(p, r.devmode);
        p.Put(index, info);
        return;
    }
    default:
        Throw(ERROR_INVALID_LEVEL, "printer information level");
    }
}

// Gives the fixed part of a record and doubles as the check of the level, so callers run it before
// any work on the database. Levels 8 and 9 exist for a single printer only; when enumerating they
// fall through to the error.
size_t PrinterStructSize(DWORD level, bool enumerating)
{
    switch (level) {
    case 1: return sizeof(PRINTER_INFO_1W);
    case 2: return sizeof(PRINTER_INFO_2W);
    case 4: return sizeof(PRINTER_INFO_4W);
    case 5: return sizeof(PRINTER_INFO_5W);
    case 8:
    case 9:
        if (!enumerating) return sizeof(PRINTER_INFO_8W);
        [[fallthrough]];
    default: Throw(ERROR_INVALID_LEVEL, "printer information level");
    }
}

// A devmode block given by a caller: dmSize + dmDriverExtra bytes.
std::vector<BYTE> CopyDevmode(const DEVMODEW* devmode)
{
    // No devmode gives an empty vector. Callers take that as "none": AddPrinterW stores NULL and
    // SetPrinterW clears what was stored.
    if (devmode == nullptr) return {};
    WORD size = 0;
    WORD extra = 0;
    // The two sizes are read as bytes at their offsets, as the block may be shorter than a whole
    // DEVMODEW and need not be aligned.
    std::memcpy(&size, reinterpret_cast<const BYTE*>(devmode) + offsetof(DEVMODEW, dmSize), sizeof(size));
    std::memcpy(&extra, reinterpret_cast<const BYTE*>(devmode) + offsetof(DEVMODEW, dmDriverExtra), sizeof(extra));
    // The public part must reach at least through dmFields and may not exceed the structure known
    // here. The driver's part that follows has no limit but its 16-bit size: dmSize 220 with
    // dmDriverExtra 100 copies 320 bytes, all of which the caller must have provided.
    if (size < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || size > sizeof(DEVMODEW))
        Throw(ERROR_INVALID_PARAMETER, "devmode size");
    const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
    return std::vector<BYTE>(bytes, bytes + size + extra);
}

// The user's own devmodes of printers, where the user's profile keeps them.
std::u16string UserDevmodesPath()
{
    const std::u16string user = machine::FromUtf8(machine::Setting("user"));
    // The user name becomes the first part of a registry path, so a backslash in it would make two
    // parts and lead to another key.
    if (user.empty() || user.find(u'\\') != std::u16string::npos)
        Throw(ERROR_BADKEY, "the machine's user name cannot name a hive");
    return user + u"\\Printers\\DevModePerUser";
}

// Returns the user's own devmode for the printer, stored as a value named after it. A missing key,
// a missing value and a value that is not binary all count as having none, so the result is empty
// and not an error.
std::vector<BYTE> UserDevmode(Transaction& tx, const std::u16string& printer)
{
    const regstore::KeyId key = regstore::FindPath(tx, regstore::kUsers, UserDevmodesPath());
    if (key == 0) return {};
    std::optional<regstore::Value> value = regstore::GetValue(tx, key, printer);
    if (!value || value->type != REG_BINARY) return {};
    return value->data;
}

// A printer without rows in printer_access is open to all users. The first row for any user turns
// the table into a list of grants: if only user A has a row with full = 1, user B no longer has
// full access. A row with full = 0 denies just like a missing one, but also makes the printer
// restricted.
bool UserHasFullAccess(Transaction& tx, std::int64_t printer, const std::u16string& user)
{
    auto restricted = tx.Prepare("SELECT 1 FROM printer_access WHERE printer = ?1 LIMIT 1");
    restricted.Bind(1, printer);
    if (!restricted.Step()) return true;
    auto grant = tx.Prepare("SELECT full FROM printer_access WHERE printer = ?1 AND user_fold = ?2");
    grant.Bind(1, printer).Bind(2, regstore::Fold(user));
    // Int is read only after Step has found a row; no row for this user means no full access.
    return grant.Step() && grant.Int(0) != 0;
}

// Replaces the generic rights with the printer rights they stand for and keeps the other bits.
// This has to happen before the test against kFullRights, which knows only specific rights:
// GENERIC_ALL asks for administering only once it is mapped.
ACCESS_MASK MapPrinterAccess(ACCESS_MASK desired)
{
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

}  // namespace

extern "C" {

// Checks the whole record before opening the write transaction, then creates the row, the registry
// key and the forms key in that one transaction, so a failure on the way leaves no half-made
// printer. The creator gets a handle with full access.
HANDLE WINAPI AddPrinterW(LPCWSTR pName, DWORD Level, LPBYTE pPrinter)
{
    return LastErrorCall("AddPrinterW", HANDLE{nullptr}, [&]() -> HANDLE {
        CheckServer(pName);
        if (Level != 2) Throw(ERROR_INVALID_LEVEL, "printer level");
        if (pPrinter == nullptr) Throw(ERROR_INVALID_PARAMETER, "no printer information");
        PRINTER_INFO_2W in{};
        // The record is copied out because the caller passes a plain byte pointer, which need not
        // be aligned for the structure.
        std::memcpy(&in, pPrinter, sizeof(in));
        if (in.pPrinterName == nullptr) Throw(ERROR_INVALID_PRINTER_NAME, "no printer name");
        std::u16string name = in.pPrinterName;
        // Backslash and comma are separators elsewhere: the first in server names and registry
        // paths, the second in the level 1 description.
        if (name.empty() || name.size() > kMaxPrinterName || name.find_first_of(u"\\,") != std::u16string::npos)
            Throw(ERROR_INVALID_PRINTER_NAME, "invalid printer name");
        for (char16_t c : name)
            if (c < 0x20) Throw(ERROR_INVALID_PRINTER_NAME, "invalid printer name");
        if (in.pPortName == nullptr || *in.pPortName == 0 || in.pDriverName == nullptr || *in.pDriverName == 0 ||
            in.pPrintProcessor == nullptr || *in.pPrintProcessor == 0)
            Throw(ERROR_INVALID_PARAMETER, "port, driver and print processor are required");
        std::vector<BYTE> devmode = CopyDevmode(in.pDevMode);
        // Zero means "not given" and becomes the default, so only the upper limit is left to
        // check.
        DWORD priority = in.Priority == 0 ? DEF_PRIORITY : in.Priority;
        DWORD defaultPriority = in.DefaultPriority == 0 ? DEF_PRIORITY : in.DefaultPriority;
        if (priority > MAX_PRIORITY || defaultPriority > MAX_PRIORITY) Throw(ERROR_INVALID_PARAMETER, "priority");

        Transaction tx(Mode::Write);
        // The search for the name and the insert share the transaction, so the answer still holds
        // when the row is written.
        if (FindPrinterByName(tx, name)) Throw(ERROR_PRINTER_ALREADY_EXISTS, "printer exists");
        auto driver = FindDriver(tx, in.pDriverName);
        if (!driver) Throw(ERROR_UNKNOWN_PRINTER_DRIVER, "driver not installed");
        auto st = tx.Prepare(
            "INSERT INTO printers(name, fold, share_name, port, driver, driver_fold, comment, location, sep_file, "
            "print_processor, datatype, parameters, attributes, priority, default_priority, start_time, "
            "until_time, status, devmode) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, 0, ?18)");
        // The driver is stored under the name FindDriver returned, not as the caller spelled it. A
        // null datatype becomes "RAW". The attributes lose the network bit and gain the local one
        // whatever the caller asked for, as SetPrinterConnection is the way to change these.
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
        // Read directly after the insert, before the registry calls below write through the same
        // transaction.
        std::int64_t id = tx.LastInsertId();
        // The printer's key starts empty, even when an earlier printer of the
        // same name left one behind.
        regstore::KeyId key = regstore::CreatePath(tx, regstore::kLocalMachine, PrinterKey(name), nullptr);
        // The false keeps the key itself and removes what is under it; the next line still needs
        // the key as parent.
        regstore::DeleteTree(tx, key, false);
        regstore::CreatePath(tx, key, kDriverDataKey, nullptr);
        // The spooler that holds a printer has its forms key, whose
        // last-write time drivers compare with the forms they stored.
        EnsureFormsKey(tx);
        NotePrinterChange(PrinterChange::Added);
        tx.Commit();
        NotePrinterChange(PrinterChange::Added);
        return NewPrinterHandle(id, true);
    });
}

// Deletes in the order jobs, access rows, printer row, registry key. The registry key is found by
// name, so the printer's row is read first and kept in a local copy.
BOOL WINAPI DeletePrinter(HANDLE hPrinter)
{
    return LastErrorCall("DeletePrinter", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        NeedFull(*handle);
        {
            Transaction tx(Mode::Write);
            PrinterRow printer = HandlePrinter(tx, *handle);
            std::vector<std::int64_t> jobs;
            auto list = tx.Prepare("SELECT id FROM jobs WHERE printer = ?1");
            list.Bind(1, printer.id);
            while (list.Step()) jobs.push_back(list.Int(0));
            // Each job goes with its spool file. A file that cannot be
            // removed keeps its job, and the job its printer: the jobs whose
            // files are gone are deleted, and the call fails naming the
            // files left.
            DWORD kept = 0;
            std::string left;
            std::size_t stay = 0;
            // The ids were collected beforehand, so the deletions in this loop do not change a
            // query that is still being stepped.
            for (const std::int64_t job : jobs) {
                if (const DWORD error = SpoolFileRemovalError(job); error != 0) {
                    // With several failures the last error is the one returned, while the text
                    // lists each file left.
                    kept = error;
                    left += (left.empty() ? "" : ", ") + machine::SpoolFilePath(static_cast<DWORD>(job));
                    ++stay;
                    continue;
                }
                tx.Prepare("DELETE FROM jobs WHERE id = ?1").Bind(1, job).Run();
            }
            if (kept != 0) {
                // Committed although the call fails: the files of the deleted jobs are gone, and a
                // rollback would bring back rows without files. The printer and its access rows
                // are untouched at this point.
                tx.Commit();
                machine::SetErrorDetail(kept, stay == 1 ? "the spool file " + left +
                                                              " cannot be removed: its job stays, and the printer"
                                                        : "the spool files " + left +
                                                              " cannot be removed: their jobs stay, and the printer");
                Throw(kept, "spool files cannot be removed");
            }
            for (const char* sql :
                 {"DELETE FROM printer_access WHERE printer = ?1", "DELETE FROM printers WHERE id = ?1"}) {
                auto st = tx.Prepare(sql);
                st.Bind(1, printer.id).Run();
            }
            // The key may be missing, which FindPath reports as 0; the printer is deleted all the
            // same. The true removes the key itself too.
            regstore::KeyId key = regstore::FindPath(tx, regstore::kLocalMachine, PrinterKey(printer.name));
            if (key != 0) regstore::DeleteTree(tx, key, true);
            NotePrinterChange(PrinterChange::Deleted);
            tx.Commit();
        }
        NotePrinterChange(PrinterChange::Deleted);
        return TRUE;
    });
}

BOOL WINAPI EnumPrintersW(DWORD Flags, LPCWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                          LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    return LastErrorCall("EnumPrintersW", FALSE, [&]() -> BOOL {
        // The level is checked before the size pointers, so a bad level is the error reported when
        // both are wrong.
        size_t structBytes = PrinterStructSize(Level, true);
        if (pcbNeeded == nullptr || pcReturned == nullptr) Throw(ERROR_INVALID_PARAMETER, "no size");
        *pcReturned = 0;
        // Only the local and the name flag select printers. Any other flags alone give an empty
        // list and no error. With the name flag, Name must pass CheckServer and the list is the
        // same local one.
        bool local = (Flags & PRINTER_ENUM_LOCAL) != 0;
        if ((Flags & PRINTER_ENUM_NAME) != 0) {
            CheckServer(Name);
            local = true;
        }
        std::vector<PrinterRow> printers;
        // The rows are copied out and the transaction ends before anything is packed into the
        // caller's buffer.
        if (local) {
            Transaction tx(Mode::Read);
            printers = AllPrinters(tx);
        }
        auto fill = [&](Packer& p, size_t i, const PrinterRow& printer) { FillPrinter(p, i, Level, printer); };
        return PackResult(PackList(printers, structBytes, fill, pPrinterEnum, cbBuf, pcbNeeded, pcReturned));
    });
}

BOOL WINAPI OpenPrinterW(LPCWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault)
{
    return LastErrorCall("OpenPrinterW", FALSE, [&]() -> BOOL {
        if (phPrinter == nullptr) Throw(ERROR_INVALID_PARAMETER, "no handle out-parameter");
        *phPrinter = nullptr;
        // Without defaults the wanted access is 0, which opens the printer without full access
        // even for a user who could have it.
        ACCESS_MASK desired = MapPrinterAccess(pDefault != nullptr ? pDefault->DesiredAccess : 0);
        if (pPrinterName != nullptr && *pPrinterName == 0) Throw(ERROR_INVALID_PRINTER_NAME, "empty printer name");
        std::u16string name = pPrinterName != nullptr ? LocalPrinterName(pPrinterName) : u"";
        // A null name and the bare name of this computer both mean the server itself. Its handle
        // carries the id 0 instead of a printer's, and is made without looking at the wanted
        // access.
        if (name.empty()) {
            *phPrinter = NewPrinterHandle(0, true);
            return TRUE;
        }
        std::u16string user = Wide(machine::Setting("user"));
        Transaction tx(Mode::Read);
        auto printer = FindPrinterByName(tx, name);
        if (!printer) Throw(ERROR_INVALID_PRINTER_NAME, "unknown printer");
        bool mayHaveFull = UserHasFullAccess(tx, printer->id, user);
        // Asking for a full right by name fails when the user lacks it. MAXIMUM_ALLOWED asks for
        // whatever is possible, so the same user then gets a handle without full access and no
        // error.
        bool full = (desired & kFullRights) != 0 || (desired & MAXIMUM_ALLOWED) != 0;
        if ((desired & kFullRights) != 0 && !mayHaveFull) Throw(ERROR_ACCESS_DENIED, "no full access to the printer");
        *phPrinter = NewPrinterHandle(printer->id, full && mayHaveFull);
        return TRUE;
    });
}

BOOL WINAPI ClosePrinter(HANDLE hPrinter)
{
    return LastErrorCall(nullptr, FALSE, [&]() -> BOOL {
        {
            // TakeHandle gives a shared pointer that is declared before the guard on purpose:
            // locals are destroyed in reverse order, so the mutex inside the handle is unlocked
            // before this reference to the handle goes.
            std::shared_ptr<PrinterHandle> handle = TakeHandle(hPrinter);
            std::lock_guard<std::mutex> guard(handle->docLock);
            // An unfinished document is finished on closing, but only if the handle comes from the
            // current generation of the machine's database; a document of an earlier one has
            // nothing to finish in this one.
            if (handle->doc && handle->generation == machinedb::Generation()) FinishDocument(*handle);
        }
        // The handle's change notifications see it closed once it is gone.
        AnnounceToWaiters();
        return TRUE;
    });
}

BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded)
{
    return LastErrorCall("GetPrinterW", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        size_t structBytes = PrinterStructSize(Level, false);
        if (pcbNeeded == nullptr) Throw(ERROR_INVALID_PARAMETER, "no size");
        PrinterRow printer;
        {
            Transaction tx(Mode::Read);
            printer = HandlePrinter(tx, *handle);
            // Level 9 reports the user's own devmode in place of the printer's. If the user has
            // none, the field becomes empty and does not fall back to the printer's default.
            if (Level == 9) printer.devmode = UserDevmode(tx, printer.name);
        }
        return PackResult(Pack(structBytes, [&](Packer& p) { FillPrinter(p, 0, Level, printer); }, pPrinter, cbBuf,
                               pcbNeeded));
    });
}

// Sets or clears one devmode: the printer's default for level 8, the current user's own for level
// 9. A null devmode pointer inside the record clears it, whereas a null record is an error.
BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command)
{
    return LastErrorCall("SetPrinterW", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        if (Level != 8 && Level != 9) Throw(ERROR_INVALID_LEVEL, "printer information level");
        if (Command != 0 || pPrinter == nullptr) Throw(ERROR_INVALID_PARAMETER, "command or record");
        // Only level 8 changes what other users see, so only it needs a handle with full access.
        if (Level == 8) NeedFull(*handle);
        LPDEVMODEW given = nullptr;
        std::memcpy(&given, pPrinter, sizeof given);  // both levels hold one devmode pointer
        const std::vector<BYTE> devmode = CopyDevmode(given);
        Transaction tx(Mode::Write);
        const PrinterRow printer = HandlePrinter(tx, *handle);
        if (Level == 8) {
            // The id is numbered ?2 in both statements, so its binding below is the same whether
            // or not there is a blob for ?1.
            auto st = tx.Prepare(devmode.empty() ? "UPDATE printers SET devmode = NULL WHERE id = ?2"
                                                 : "UPDATE printers SET devmode = ?1 WHERE id = ?2");
            if (!devmode.empty()) st.BindBlob(1, devmode.data(), devmode.size());
            st.Bind(2, printer.id).Run();
        } else if (devmode.empty()) {
            // Clearing only looks for the key and does not create it; where it is missing there is
            // nothing to delete.
            if (const regstore::KeyId key = regstore::FindPath(tx, regstore::kUsers, UserDevmodesPath()); key != 0)
                regstore::DeleteValue(tx, key, printer.name);
        } else {
            const regstore::KeyId key = regstore::CreatePath(tx, regstore::kUsers, UserDevmodesPath(), nullptr);
            regstore::SetValue(tx, key, printer.name, REG_BINARY, devmode.data(), devmode.size());
        }
        // The printer's own default devmode is a setting of the printer; a
        // user's own devmode is not.
        if (Level == 8) NotePrinterChange(PrinterChange::Set);
        tx.Commit();
        if (Level == 8) NotePrinterChange(PrinterChange::Set);
        return TRUE;
    });
}

}  // extern "C"

namespace machine {

// Grants or denies a user full access to a printer. Even a denial for one user restricts the
// printer for all users without a row, as UserHasFullAccess shows. Handles already open keep the
// access they were opened with, because it is decided in OpenPrinterW.
bool SetPrinterAccess(const std::u16string& printer, const std::u16string& user, bool full)
{
    return LastErrorCall(nullptr, false, [&]() -> bool {
        Transaction tx(Mode::Write);
        auto row = FindPrinterByName(tx, printer);
        if (!row) Throw(ERROR_INVALID_PRINTER_NAME, "unknown printer");
        // There is one row for each printer and folded user name, so a second call for the same
        // user replaces the earlier answer.
        auto st = tx.Prepare(
            "INSERT INTO printer_access(printer, user_fold, full) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(printer, user_fold) DO UPDATE SET full = excluded.full");
        st.Bind(1, row->id).Bind(2, regstore::Fold(user)).Bind(3, std::int64_t{full ? 1 : 0}).Run();
        tx.Commit();
        return true;
    });
}

// Switches a printer between looking local and looking like a shared network printer. No
// connection is made; just the attribute bits change.
bool SetPrinterConnection(const std::u16string& printer, bool sharedNetwork)
{
    return LastErrorCall(nullptr, false, [&]() -> bool {
        Transaction tx(Mode::Write);
        auto row = FindPrinterByName(tx, printer);
        if (!row) Throw(ERROR_INVALID_PRINTER_NAME, "unknown printer");
        constexpr std::int64_t kShared = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
        // One set of bits is cleared and the other set in a single update, so a printer never
        // carries both, and its other attributes stay. With local 0x40 and shared plus network
        // 0x18, attributes 0x40 become 0x18 and switch back to 0x40. Both statements use the same
        // three parameters, so one chain of bindings serves either.
        auto st = tx.Prepare(sharedNetwork
                                 ? "UPDATE printers SET attributes = (attributes & ~?2) | ?3 WHERE id = ?1"
                                 : "UPDATE printers SET attributes = (attributes & ~?3) | ?2 WHERE id = ?1");
        st.Bind(1, row->id).Bind(2, static_cast<std::int64_t>(PRINTER_ATTRIBUTE_LOCAL)).Bind(3, kShared).Run();
        NotePrinterChange(PrinterChange::Set);
        tx.Commit();
        NotePrinterChange(PrinterChange::Set);
        return true;
    });
}

}  // namespace machine
