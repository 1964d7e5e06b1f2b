// Printer data: values kept in registry keys below the printer's key
// (HKLM\SYSTEM\CurrentControlSet\Control\Print\Printers\<printer>\<key>);
// the calls without a key name use "PrinterDriverData".
#include "registry_store.h"
#include "spooler_internal.h"

using namespace platform::spooler;

namespace {

// The path of the printer's data key `key` below HKEY_LOCAL_MACHINE.
std::u16string DataKeyPath(const PrinterRow& printer, LPCWSTR key) { return PrinterKey(printer.name) + u"\\" + key; }

}  // namespace

extern "C" {

// Finds the value under the printer's data key and copies it out once the transaction has ended.
// The result is the error code itself. The key name must not be empty, while the value name only
// must not be null.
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
            const std::shared_ptr<const PrinterRow> printer = HandlePrinterRow(tx, *handle);
            regstore::KeyId key = regstore::FindPath(tx, regstore::kLocalMachine, DataKeyPath(*printer, pKeyName));
            // A missing key and a missing value give the same code, so the caller cannot tell them
            // apart.
            if (key == 0) return ERROR_FILE_NOT_FOUND;
            value = regstore::GetValue(tx, key, pValueName);
        }
        if (!value) return ERROR_FILE_NOT_FOUND;
        // Type and size are set before the copy, so a caller whose buffer is too small still
        // learns both.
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
        // Checked before the write transaction starts, so a handle without full rights never gets
        // as far as the database write.
        NeedFull(*handle);
        Transaction tx(Mode::Write);
        PrinterRow printer = HandlePrinter(tx, *handle);
        // CreatePath is used here where the readers use FindPath, so the first value stored under
        // a new key name does not fail for want of the key.
        regstore::KeyId key =
            regstore::CreatePath(tx, regstore::kLocalMachine, DataKeyPath(printer, pKeyName), nullptr);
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
        regstore::KeyId key = regstore::FindPath(tx, regstore::kLocalMachine, DataKeyPath(printer, pKeyName));
        // Returns before the commit when there is nothing to delete. Only the value goes; a key
        // left without values is not removed here.
        if (key == 0 || !regstore::DeleteValue(tx, key, pValueName)) return ERROR_FILE_NOT_FOUND;
        tx.Commit();
        return ERROR_SUCCESS;
    });
}

// Lists the values of one key as an array of records followed by their names and data. A key
// without values succeeds with a count and size of 0, even with a null buffer.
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
            const std::shared_ptr<const PrinterRow> printer = HandlePrinterRow(tx, *handle);
            regstore::KeyId key = regstore::FindPath(tx, regstore::kLocalMachine, DataKeyPath(*printer, pKeyName));
            if (key == 0) return ERROR_FILE_NOT_FOUND;
            values = regstore::Values(tx, key);
        }
        // Runs once per value while measuring and again while writing, so it must pack the same
        // things both times.
        auto fill = [](Packer& p, size_t i, const regstore::Value& value) {
            PRINTER_ENUM_VALUESW entry{};
            entry.pValueName = p.Str(value.name);
            // The size is in bytes and includes the ending zero: "Color" gives (5 + 1) * 2 = 12.
            entry.cbValueName = static_cast<DWORD>((value.name.size() + 1) * sizeof(WCHAR));
            entry.dwType = value.type;
            // Empty data gets a null pointer; packing it would yield an address with no bytes of
            // its own behind it.
            entry.pData = value.data.empty() ? nullptr : p.Bytes(value.data);
            entry.cbData = static_cast<DWORD>(value.data.size());
            p.Put(i, entry);
        };
        DWORD code = PackList(values, sizeof(PRINTER_ENUM_VALUESW), fill, pEnumValues, cbEnumValues, pcbEnumValues,
                              pnEnumValues);
        // PackList returns only success or ERROR_INSUFFICIENT_BUFFER, and the latter is reported
        // as ERROR_MORE_DATA. *pcbEnumValues is set by then, while the count stays 0.
        return code == ERROR_SUCCESS ? ERROR_SUCCESS : ERROR_MORE_DATA;
    });
}

// data() can serve as a zero-terminated string only because kDriverDataKey views a whole literal;
// a view of part of a string would run on past its end.
DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                             LPDWORD pcbNeeded)
{
    return GetPrinterDataExW(hPrinter, kDriverDataKey.data(), pValueName, pType, pData, nSize, pcbNeeded);
}

// Passes through the same full-rights check as SetPrinterDataExW, and creates the
// "PrinterDriverData" key on first use.
DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData)
{
    return SetPrinterDataExW(hPrinter, kDriverDataKey.data(), pValueName, Type, pData, cbData);
}

// Needs full rights too, and returns ERROR_FILE_NOT_FOUND when the value or the key is missing.
DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPCWSTR pValueName)
{
    return DeletePrinterDataExW(hPrinter, kDriverDataKey.data(), pValueName);
}
}  // extern "C"
