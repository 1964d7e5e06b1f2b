// Settings of the current user below HKEY_CURRENT_USER: an accessor of one
// key path, and the per-printer operations that address the key of a
// printer by its identifier below the user driver key, create it with the
// printer's attribute flags as its unnamed marker value, and remove the keys
// of printers that are gone.
//
// Every operation opens and closes its key itself and reports only through
// its result; nothing is thrown.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

// Values of EnumValues longer than this many bytes end the listing.
inline constexpr DWORD kMaxEnumValueBytes = 33160;

class CCurrentUserRegAccess {
public:
    explicit CCurrentUserRegAccess(std::u16string keyPath) : path_(std::move(keyPath)) {}
    // Every operation of the accessor in the kernel transaction (win/ktm.h):
    // its changes are kept by the transaction's commit only.
    CCurrentUserRegAccess(std::u16string keyPath, HANDLE transaction)
        : path_(std::move(keyPath)), transaction_(transaction)
    {
    }
    virtual ~CCurrentUserRegAccess() = default;

    // Writes create the key path when it is missing.
    virtual bool WriteMultiString(const std::u16string& name, const std::vector<std::u16string>& texts);
    virtual bool WriteDword(const std::u16string& name, DWORD value);
    virtual bool WriteBinary(const std::u16string& name, const void* bytes, DWORD length);
    virtual bool WriteString(const std::u16string& name, const std::u16string& text);
    // Empties the list; the texts up to the first empty one.
    virtual bool ReadMultiString(const std::u16string& name, std::vector<std::u16string>& texts);
    // Only a REG_DWORD of exactly 4 bytes; any other value is not there.
    virtual bool ReadDword(const std::u16string& name, DWORD& value);
    // REG_BINARY only. Without a buffer: the stored size in `length`, true.
    // With a buffer, `length` is its capacity: a larger value fails and
    // writes nothing; otherwise the value is read and `length` is its size.
    virtual bool ReadBinary(const std::u16string& name, BYTE* buffer, DWORD& length);
    // REG_SZ only; the text ends at its first zero.
    virtual bool ReadString(const std::u16string& name, std::u16string& text);
    // A sub-key that has sub-keys of its own stays (false).
    virtual bool DeleteKey(const std::u16string& subKey);
    virtual bool DeleteValue(const std::u16string& name);
    virtual bool EnumSubKeys(std::vector<std::u16string>& names);
    // Every value with a name, its data taken as text whatever its type.
    virtual bool EnumValues(std::map<std::u16string, std::u16string>& values);
    virtual bool EnumValueNames(std::vector<std::u16string>& names);
    virtual bool KeyExists();

    const std::u16string& Path() const { return path_; }

    // --- Per printer.
    // The user driver key of the printer's description, "\" and its "PRNID"
    // (made and stored when it has none); false when no id can be had.
    static bool GetPrinterKeyPath(HANDLE printer, std::u16string& path);
    static bool ReadPrinterString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                  std::u16string& text);
    static bool ReadPrinterDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                 DWORD& value);
    static bool ReadPrinterMultiString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                       std::vector<std::u16string>& texts);
    // False also for a value of size 0.
    static bool ReadPrinterBinaryVector(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                        std::vector<BYTE>& bytes);
    static bool WritePrinterString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                   const std::u16string& text);
    static bool WritePrinterDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                  DWORD value);
    static bool WritePrinterMultiString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                        const std::vector<std::u16string>& texts);
    static bool WritePrinterBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                   const void* bytes, DWORD length);
    static bool DeletePrinterValue(HANDLE printer, const std::u16string& subKey, const std::u16string& name);

    // Makes the printer's key when it does not exist: first removes stale
    // printer keys, then creates it with the printer's attribute flags as its
    // unnamed 4-byte REG_BINARY value.
    static bool CreatePrinterKey(HANDLE printer, const std::u16string& path);
    static std::vector<std::u16string> EnumPrinterKeys(HANDLE printer);
    // Removes the keys of local printers that are no longer installed. When
    // the installed printers cannot be listed, nothing is removed.
    static void CleanUpPrinterKeys(HANDLE printer);
    // Removes each named printer key whose marker has the local flag (0x40);
    // false when a readable marker lacks it (that key stays).
    static bool DeleteStaleKey(HANDLE printer, const std::vector<std::u16string>& names);
    // The printer's key and its two "don't show again" values; false when
    // the printer has no stored identifier.
    static bool DeletePrinterSettings(HANDLE printer);

private:
    static std::u16string Join(const std::u16string& base, const std::u16string& subKey)
    {
        return subKey.empty() ? base : base + u"\\" + subKey;
    }
    // The per-printer path of a read; the key of a write after making sure
    // the printer's key exists.
    static bool ReadPath(HANDLE printer, const std::u16string& subKey, std::u16string& path);
    static bool WritePath(HANDLE printer, const std::u16string& subKey, std::u16string& path);

    bool Write(const std::u16string& name, DWORD type, const void* data, DWORD size);

    std::u16string path_;
    HANDLE transaction_ = nullptr;
};

// The same DWORD operations on an explicit key path.
bool WriteCurrentUserDword(const std::u16string& path, const std::u16string& name, DWORD value);
bool ReadCurrentUserDword(const std::u16string& path, const std::u16string& name, DWORD& value);

}  // namespace Kvpf
