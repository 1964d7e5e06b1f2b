// What the parts of the print spooler share: failure reporting, the server
// name check, packing results into the caller's buffer, the driver and
// printer rows of the machine database, printer handles and their documents.
// The calls themselves live in spooler_drivers.cpp, spooler_printers.cpp,
// spooler_printerdata.cpp and spooler_jobs.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"
#include "api_call.h"
#include "machine_db.h"
#include "win/spooler.h"

namespace platform::spooler {

using machinedb::Error;
using machinedb::Mode;
using machinedb::Transaction;

constexpr std::u16string_view kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";
constexpr std::u16string_view kDriverDataKey = u"PrinterDriverData";
constexpr DWORD kDriverVersion = 3;

inline std::string Utf8(std::u16string_view text) { return machine::ToUtf8(text); }
inline std::u16string Wide(const std::string& text) { return machine::FromUtf8(text); }
inline std::optional<std::u16string> Wide(const std::optional<std::string>& text)
{
    if (!text) return std::nullopt;
    return Wide(*text);
}
inline std::optional<std::string> OptUtf8(LPCWSTR text)
{
    if (text == nullptr) return std::nullopt;
    return Utf8(text);
}

// ----- Failure reporting -------------------------------------------------

// Every call runs through platform::LastErrorCall (BOOL, handle or number
// results, last error set) or platform::CodeCall (error code results), see
// api_call.h.
using platform::CodeCall;
using platform::LastErrorCall;

[[noreturn]] inline void Throw(DWORD code, const char* what) { throw Error(code, what); }

// ----- Names ---------------------------------------------------------------

std::u16string ComputerName();

// The server argument of the driver and printer calls: none or this computer.
void CheckServer(LPCWSTR server);

// The printer's key below HKEY_LOCAL_MACHINE.
inline std::u16string PrinterKey(const std::u16string& printer) { return std::u16string(kPrintersKey) + printer; }

// ----- Packing into the caller's buffer -----------------------------------

// Lays out structures followed by the strings and blocks they point to. A
// packer without a buffer only measures; the same fill code runs twice.
class Packer {
public:
    Packer(BYTE* buffer, size_t structBytes) : base_(buffer), cursor_(structBytes) {}

    LPWSTR Str(const std::optional<std::u16string>& text)
    {
        if (!text) return nullptr;
        return Str(*text);
    }
    // The text and its ending zero, copied straight from the text: a string
    // packed is measured and then written, and the spooler packs many.
    LPWSTR Str(const std::u16string& text) { return Place(text.data(), text.size(), true); }
    // Characters as given (a multi-string carries its own zeros).
    LPWSTR Chars(const std::u16string& chars) { return Place(chars.data(), chars.size(), false); }
    BYTE* Bytes(const std::vector<BYTE>& bytes)
    {
        cursor_ = (cursor_ + 7) & ~size_t{7};
        BYTE* at = Reserve(bytes.size());
        if (at != nullptr && !bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
        return at;
    }
    // Narrow text as given, without alignment (as the "A" records pack it,
    // never larger than the wide record).
    LPSTR Text(const std::vector<BYTE>& bytes)
    {
        BYTE* at = Reserve(bytes.size());
        if (at != nullptr && !bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
        return reinterpret_cast<LPSTR>(at);
    }
    template <class T>
    void Put(size_t index, const T& record)
    {
        if (base_ != nullptr) std::memcpy(base_ + index * sizeof(T), &record, sizeof(T));
    }
    size_t Size() const { return cursor_; }

private:
    LPWSTR Place(const char16_t* chars, size_t count, bool endingZero)
    {
        cursor_ = (cursor_ + 1) & ~size_t{1};
        BYTE* at = Reserve((count + (endingZero ? 1 : 0)) * sizeof(char16_t));
        if (at != nullptr) {
            if (count != 0) std::memcpy(at, chars, count * sizeof(char16_t));
            if (endingZero) std::memset(at + count * sizeof(char16_t), 0, sizeof(char16_t));
        }
        return reinterpret_cast<LPWSTR>(at);
    }
    BYTE* Reserve(size_t size)
    {
        BYTE* at = base_ != nullptr ? base_ + cursor_ : nullptr;
        cursor_ += size;
        return at;
    }

    BYTE* base_;
    size_t cursor_;
};

// Measures, then fills when the buffer is large enough. Returns
// ERROR_SUCCESS or ERROR_INSUFFICIENT_BUFFER; *needed is set either way.
template <class Fill>
DWORD Pack(size_t structBytes, Fill&& fill, BYTE* buffer, DWORD size, LPDWORD needed)
{
    Packer measure(nullptr, structBytes);
    fill(measure);
    if (measure.Size() > 0xFFFFFFFFu) Throw(ERROR_NOT_ENOUGH_MEMORY, "result too large");
    *needed = static_cast<DWORD>(measure.Size());
    if (measure.Size() == 0) return ERROR_SUCCESS;  // an empty list
    if (buffer == nullptr || size < measure.Size()) return ERROR_INSUFFICIENT_BUFFER;
    Packer write(buffer, structBytes);
    fill(write);
    return ERROR_SUCCESS;
}

// Packs the items as an array of `structBytes` records, each filled by
// fill(packer, index, item), followed by what they point to; *returned
// becomes the number of items once they fit. Returns what Pack returns.
template <class Item, class Fill>
DWORD PackList(const std::vector<Item>& items, size_t structBytes, Fill&& fill, BYTE* buffer, DWORD size,
               LPDWORD needed, LPDWORD returned)
{
    DWORD code = Pack(
        structBytes * items.size(),
        [&](Packer& p) {
            for (size_t i = 0; i < items.size(); ++i) fill(p, i, items[i]);
        },
        buffer, size, needed);
    if (code == ERROR_SUCCESS) *returned = static_cast<DWORD>(items.size());
    return code;
}

// The result of a BOOL call from a Pack code.
inline BOOL PackResult(DWORD code)
{
    if (code == ERROR_SUCCESS) return TRUE;
    SetLastError(code);
    return FALSE;
}

// A devmode block after the structures; null when there is none.
LPDEVMODEW PackDevmode(Packer& p, const std::vector<BYTE>& devmode);

// ----- Rows ------------------------------------------------------------------

struct DriverRow {
    std::u16string name;
    std::u16string environment;
    DWORD version = kDriverVersion;
    std::optional<std::u16string> driverPath, dataFile, configFile, helpFile, monitor, defaultDatatype;
    std::vector<std::u16string> dependentFiles;
    bool hasDependentFiles = false;
};

std::optional<DriverRow> FindDriver(Transaction& tx, std::u16string_view name);
// Every installed driver, in name order.
std::vector<DriverRow> AllDrivers(Transaction& tx);

struct PrinterRow {
    std::int64_t id = 0;
    std::u16string name;
    std::optional<std::u16string> shareName, comment, location, sepFile, datatype, parameters;
    std::u16string port, driver, printProcessor;
    DWORD attributes = 0, priority = 0, defaultPriority = 0, startTime = 0, untilTime = 0, status = 0;
    std::vector<BYTE> devmode;
    DWORD jobs = 0;
};

std::optional<PrinterRow> FindPrinterByName(Transaction& tx, std::u16string_view name);
std::optional<PrinterRow> FindPrinterById(Transaction& tx, std::int64_t id);
// Every printer, in name order.
std::vector<PrinterRow> AllPrinters(Transaction& tx);

// ----- Printer handles ---------------------------------------------------------

struct SpoolFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The document open on a handle between StartDocPrinterW and EndDocPrinter.
struct Document {
    DWORD jobId = 0;
    std::unique_ptr<std::FILE, SpoolFileCloser> file;
    std::uint64_t size = 0;
    DWORD pages = 0;
};

struct PrinterHandle {
    std::int64_t printer = 0;  // 0: the server
    bool full = false;         // administer rights granted
    std::uint64_t generation = 0;
    std::mutex docLock;
    std::optional<Document> doc;
    // The printer's row as a read transaction last found it, and the
    // database's change stamp then; used only under the database's lock.
    mutable std::shared_ptr<const PrinterRow> row;
    mutable machinedb::ChangeStamp rowStamp;
};

HANDLE NewPrinterHandle(std::int64_t printer, bool full);
// The handle's object; ERROR_INVALID_HANDLE for an unknown handle or one of
// another machine root.
std::shared_ptr<PrinterHandle> GetHandle(HANDLE value);
// Removes the handle from the table and returns its object (of any root);
// ERROR_INVALID_HANDLE for an unknown handle.
std::shared_ptr<PrinterHandle> TakeHandle(HANDLE value);

// The printer behind a handle, read inside the transaction.
PrinterRow HandlePrinter(Transaction& tx, const PrinterHandle& handle);
// The same without a copy. A read transaction takes the row the handle kept
// while the database's change stamp is the one it was read under, so a
// rename or deletion by any handle, thread or process is seen; a writing
// transaction always reads it afresh (its own changes are not in the stamp).
std::shared_ptr<const PrinterRow> HandlePrinterRow(Transaction& tx, const PrinterHandle& handle);

void NeedFull(const PrinterHandle& handle);

// ----- Printer changes (spooler_changes.cpp) ----------------------------------

// What a write did to the machine's printers, in the order of the counters.
enum class PrinterChange { Added = 0, Set = 1, Deleted = 2 };

// Counts a change for every change notification of every process on the
// root. A writer calls it inside its transaction before the commit and again
// after it (see spooler_changes.cpp); it never throws a failure of the
// counter file (notifications cannot be made then).
void NotePrinterChange(PrinterChange change);
// Wakes this process's waiters to look at their notifications again (a
// printer handle was closed).
void AnnounceToWaiters();

// ----- Documents (spooler_jobs.cpp) -------------------------------------------

// Ends the handle's open document (the caller holds docLock).
void FinishDocument(PrinterHandle& handle);

// Removes the job's spool file (one already gone is fine): 0, else the
// system's error. Fault switch "RemoveSpoolFile".
DWORD SpoolFileRemovalError(std::int64_t job);
// As SpoolFileRemovalError, raising the error with a detail that names the
// file.
void RemoveSpoolFile(std::int64_t job);

// Creates the spooler's forms key when it is missing (its last-write time
// then starts now); an existing key is left as it is.
void EnsureFormsKey(Transaction& tx);

}  // namespace platform::spooler
