// The result cache of the device-capability answers: short-term entries in
// the per-user registry (valid ten seconds, they bridge an application's
// count query and its buffer query) and long-time copies in the printer data
// (for every user) and in the per-user registry, checked by time stamps and
// by the last-write time of the spooler's forms key.
//
// Stored layout, KEY a capability's key name ("DC_PAPERS", ...), alone for a
// short-term entry or followed by "_LONGTIME" for a long-time copy:
//   HKCU <user root>\DriverSettings\Capabilities\KEY: "Data" (REG_BINARY, the
//     answer's buffer), "Result" (REG_DWORD), "UpdateTime" (REG_BINARY: a
//     16-byte SYSTEMTIME in a short-term entry, an 8-byte FILETIME copied from
//     the printer copy in a long-time copy);
//   HKCU <user root>\DriverSettings\Capabilities: "FormDBTime" (FILETIME);
//   PrinterDriverData\DriverSettings\Capabilities\KEY_LONGTIME: "Data",
//     "Result", "UpdateTime" (FILETIME of the writing cache's creation);
//   PrinterDriverData\DriverSettings\Capabilities: "FormDBTime" (FILETIME).
// Every entry also holds "SettingsState" (REG_BINARY, 8 bytes,
// little-endian): the state of the printer's stored settings it was written
// under (PrinterSettingsState). An answer is computed from the installed
// options and the printer's other settings; an entry whose state is not the
// printer's settings now is a miss, whichever road changed them (the sheet,
// a command, the device data model) and whether or not a refresh followed.
// The user root is the printer's per-user key; the cache never creates it.
//
// A stored "Data" is handed out only when its size is exactly the size the
// stored "Result" promises (the caller's size-of-count rule); any other entry
// is a miss, so no stored value can write past the buffer an application
// sized from the count.
//
// Error style: Booleans; every registry or printer-data failure is a miss or
// a write that did not happen. Every time read goes through the machine clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "win/types.h"

namespace Kvpf {

// Bytes of a capability's output buffer for a result count; false when the
// count has no representable size.
using CapsSizeOfCount = std::function<bool(DWORD count, DWORD& size)>;

class CDevCapsCache {
public:
    CDevCapsCache(HANDLE printer, bool printerTime);
    CDevCapsCache(const CDevCapsCache&) = delete;
    CDevCapsCache& operator=(const CDevCapsCache&) = delete;
    virtual ~CDevCapsCache() = default;

    // "Data" (when data is given, size bytes), "Result" and the settings'
    // state; with the stamp flag also "UpdateTime" as now. True when
    // "Result" and the state were written.
    virtual bool WriteUserEntry(const std::u16string& key, const void* data, DWORD size, DWORD value, bool stamp);
    // "Result", then with a size rule "Data" of exactly sizeOf(Result) bytes,
    // copied to data when given (length receives the bytes copied). A count
    // read without a buffer still checks the stored "Data" against it, so
    // that the count handed out is the one the buffer read will find; no
    // size rule: the entry has no "Data" and "Result" alone answers. True
    // when the whole entry was read, agrees with itself and was written under
    // the printer's settings as they are now.
    virtual bool ReadUserEntry(const std::u16string& key, void* data, const CapsSizeOfCount& sizeOf, DWORD& length,
                               DWORD& value);
    virtual bool WritePrinterEntry(const std::u16string& key, const void* data, DWORD size, DWORD value,
                                   bool stamp);
    virtual bool ReadPrinterEntry(const std::u16string& key, void* data, const CapsSizeOfCount& sizeOf,
                                  DWORD& length, DWORD& value);
    // The short-term rule: written at most ten seconds ago within the same
    // hour of the same day.
    virtual bool IsUserEntryCurrent(const std::u16string& key);
    // The long-time rule of a per-user copy: its "UpdateTime" equals the
    // printer copy's; a paper copy also needs the user's "FormDBTime" to be
    // the forms key's last-write time.
    virtual bool IsEntryValid(const std::u16string& userRoot, const std::u16string& key, bool paper);
    // The printer's "FormDBTime" is the forms key's last-write time.
    virtual bool IsFormDBCurrent();
    virtual std::u16string GetEntryKey(const std::u16string& userRoot, const std::u16string& key);
    virtual std::u16string GetPrinterEntryKey(const std::u16string& key);
    virtual bool WritePrinterUpdateTime(const std::u16string& key);
    virtual void CopyPrinterTimeToUser(const std::u16string& key);
    virtual bool WritePrinterFormDBTime();
    virtual void WriteUserFormDBTime();
    virtual bool IsLocalPrinter();
    virtual bool IsFormsClockAhead() { return formsClockAhead_; }
    // The per-user root of the printer; true when that key exists.
    virtual bool GetUserPrinterKey(std::u16string& userRoot);
    virtual void WriteUserUpdateTime(const std::u16string& key);

    HANDLE Printer() const { return printer_; }

    // For the length of one request (a capability asked, a refresh), the
    // printer's settings' state is read once, when the request begins, and
    // every entry read or written compares or stamps that; it is not kept
    // for the next request. A null cache is no request.
    class Request {
    public:
        explicit Request(CDevCapsCache* cache);
        Request(const Request&) = delete;
        Request& operator=(const Request&) = delete;
        ~Request();

    private:
        CDevCapsCache* cache_;
        bool began_ = false;
    };

private:
    // The printer's settings' state: the request's, else read now.
    std::uint64_t SettingsState() const;
    // Whether the entry's "SettingsState" is the printer's settings' state
    // now; `read` reads its 8 bytes.
    bool IsWrittenUnderCurrentSettings(const std::function<bool(void* buffer, DWORD size)>& read);
    // ROOT\DriverSettings\Capabilities.
    static std::u16string UserCapabilitiesKey(const std::u16string& userRoot);
    // The forms key's last-write time when it lies in the past. The
    // forms-clock flag is set first and cleared only then.
    bool ReadPastFormsTime(FILETIME& forms);

    HANDLE printer_;
    bool formsClockAhead_ = false;
    bool printerTime_;
    FILETIME printerUpdateTime_{};
    FILETIME formsTimeSeen_{};
    FILETIME creationTime_{};
    std::optional<std::uint64_t> requestState_;
};

// The last-write time of the spooler's forms key; false when the key cannot
// be opened or queried.
bool GetFormsKeyTime(FILETIME& time);

// The state of the printer's stored settings: a 64-bit FNV-1a of what the
// printer's data keeps of them (ReadStoredPrinterSettings), the hash of no
// bytes when none are stored. It changes whenever a printer setting saved
// changes.
std::uint64_t PrinterSettingsState(HANDLE printer);

}  // namespace Kvpf
