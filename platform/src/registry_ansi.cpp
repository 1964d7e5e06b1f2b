// The narrow entry points of the registry: names and REG_SZ, REG_EXPAND_SZ
// and REG_MULTI_SZ data in the machine's ANSI code page over the wide calls;
// other data goes through as it is. Sizes the narrow calls report are those
// of the narrow forms (bytes of the converted text), so the usual two-step
// size protocol works with them.
#include <algorithm>
#include <string>
#include <vector>

#include "widetext.h"
#include "win/nls.h"
#include "win/registry.h"

namespace {

// These types hold UTF-16 text in the store, so their size changes on conversion. Every other
// type, REG_BINARY or REG_DWORD for instance, must keep its exact bytes and size.
bool RegAnsiIsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Wide text data (an odd trailing byte dropped) as ANSI bytes, the zeros kept.
std::vector<BYTE> RegAnsiNarrowData(const std::vector<BYTE>& wide)
{
    // Seven bytes give three UTF-16 units and the last byte is ignored. Data of zero or one byte
    // returns empty here, because WideCharToMultiByte treats a count of 0 as an error.
    std::vector<BYTE> out;
    const int count = static_cast<int>(wide.size() / sizeof(WCHAR));
    if (count == 0) return out;
    std::u16string text(static_cast<std::size_t>(count), u'\0');
    // Copying into a u16string gives the converter properly aligned units instead of a cast
    // pointer into a byte vector.
    std::copy_n(wide.data(), static_cast<std::size_t>(count) * sizeof(WCHAR), reinterpret_cast<BYTE*>(text.data()));
    // The explicit count, rather than -1, makes the conversion run past embedded zeros.
    // REG_MULTI_SZ relies on this: the five units of "A\0B\0\0" become five bytes, terminators
    // included.
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), count, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return out;
    out.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_ACP, 0, text.data(), count, reinterpret_cast<char*>(out.data()), size, nullptr, nullptr);
    return out;
}

std::string RegAnsiNarrowName(const std::u16string& name)
{
    // The default value has an empty name, and a count of 0 would make the conversion fail.
    if (name.empty()) return {};
    const int count = static_cast<int>(name.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, name.data(), count, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, name.data(), count, out.data(), size, nullptr, nullptr);
    return out;
}

// A narrow name made wide; false when the text does not convert.
bool RegAnsiWideName(LPCSTR name, std::u16string& wide)
{
    wide = platform::AnsiToWide(name);
    // An empty result means failure only when the input had characters. Null and "" both succeed
    // with an empty wide name, which the value calls use for the default value.
    return name == nullptr || *name == 0 || !wide.empty();
}

// Hands the narrow form of a value to the caller with the size protocol of
// RegQueryValueExW.
LONG RegAnsiCopyOut(DWORD type, const std::vector<BYTE>& stored, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    // Conversion comes first because both the reported size and the room check below are in narrow
    // bytes.
    const std::vector<BYTE> data = RegAnsiIsText(type) ? RegAnsiNarrowData(stored) : stored;
    if (lpType != nullptr) *lpType = type;
    if (lpcbData == nullptr) return ERROR_SUCCESS;
    // The capacity has to be saved before the needed size overwrites it. With room 4 and six bytes
    // of data, the caller gets 6 and ERROR_MORE_DATA, and its buffer stays untouched.
    const DWORD room = *lpcbData;
    *lpcbData = static_cast<DWORD>(data.size());
    if (lpData == nullptr) return ERROR_SUCCESS;
    if (data.size() > room) return ERROR_MORE_DATA;
    std::copy(data.begin(), data.end(), lpData);
    return ERROR_SUCCESS;
}

// The value's type and wide data, read through the size protocol.
LONG RegAnsiReadWide(HKEY key, const char16_t* name, DWORD& type, std::vector<BYTE>& data)
{
    // Size and data come from two separate calls, so a value that grows in between starts the loop
    // again with a freshly queried size.
    for (;;) {
        DWORD size = 0;
        LONG error = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
        if (error != ERROR_SUCCESS) return error;
        data.assign(size, 0);
        error = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
        if (error == ERROR_MORE_DATA) continue;  // changed between the two calls
        // The value may also have shrunk since the size query, so the vector is cut to what was
        // really read.
        if (error == ERROR_SUCCESS) data.resize(size);
        return error;
    }
}

// The index-th value's wide name, type and data.
LONG RegAnsiEnumWide(HKEY key, DWORD index, std::u16string& name, DWORD& type, std::vector<BYTE>& data)
{
    DWORD maxName = 0;
    DWORD maxData = 0;
    LONG error = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName,
                                  &maxData, nullptr, nullptr);
    if (error != ERROR_SUCCESS) return error;
    // The reported maximum leaves out the terminator, hence the extra unit: a longest name of 5
    // needs a buffer of 6. On return cch again excludes the terminator, so it is the name's
    // length.
    std::vector<WCHAR> nameBuffer(maxName + 1u, 0);
    DWORD cch = static_cast<DWORD>(nameBuffer.size());
    data.assign(maxData, 0);
    DWORD size = maxData;
    error = RegEnumValueW(key, index, nameBuffer.data(), &cch, nullptr, &type, data.data(), &size);
    if (error != ERROR_SUCCESS) return error;
    name.assign(nameBuffer.data(), cch);
    data.resize(size);
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

PLATFORM_API LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                       PHKEY phkResult)
{
    std::u16string path;
    if (!RegAnsiWideName(lpSubKey, path)) {
        // The wide call is never reached on this path, so the caller's handle is cleared here.
        if (phkResult != nullptr) *phkResult = nullptr;
        return ERROR_NO_UNICODE_TRANSLATION;
    }
    // A null subkey stays null rather than turning into an empty string, leaving the wide call to
    // tell the two apart.
    return RegOpenKeyExW(hKey, lpSubKey != nullptr ? path.c_str() : nullptr, ulOptions, samDesired, phkResult);
}

PLATFORM_API LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                                          LPDWORD lpcbData)
{
    if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
    std::u16string name;
    if (!RegAnsiWideName(lpValueName, name)) return ERROR_NO_UNICODE_TRANSLATION;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    // The whole value is read even when the caller asks only for its size, since the narrow size
    // is known only after conversion.
    const LONG error = RegAnsiReadWide(hKey, name.c_str(), type, data);
    if (error != ERROR_SUCCESS) return error;
    return RegAnsiCopyOut(type, data, lpType, lpData, lpcbData);
}

PLATFORM_API LONG WINAPI RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData)
{
    if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
    // With no subkey this is the caller's own handle, which must stay open. Only a handle opened
    // below is closed, and that happens before any later return.
    HKEY key = hKey;
    const bool sub = lpSubKey != nullptr && *lpSubKey != 0;
    if (sub) {
        const LONG error = RegOpenKeyExA(hKey, lpSubKey, 0, KEY_QUERY_VALUE, &key);
        if (error != ERROR_SUCCESS) return error;
    }
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    LONG error = RegAnsiReadWide(key, u"", type, data);
    if (sub) RegCloseKey(key);
    // A key without a default value reads as an empty text.
    if (error == ERROR_FILE_NOT_FOUND) {
        type = REG_SZ;
        // One zero UTF-16 unit, two bytes wide, narrows to a single zero byte, so the caller sees
        // size 1.
        data.assign(sizeof(WCHAR), 0);
        error = ERROR_SUCCESS;
    }
    if (error != ERROR_SUCCESS) return error;
    // Only text is a key's value here.
    if (type != REG_SZ) return ERROR_INVALID_DATA;
    DWORD size = lpcbData != nullptr ? static_cast<DWORD>(*lpcbData) : 0;
    error = RegAnsiCopyOut(type, data, nullptr, reinterpret_cast<LPBYTE>(lpData), lpcbData != nullptr ? &size : nullptr);
    // Written back on ERROR_MORE_DATA too, so the caller learns how much room to provide.
    if (lpcbData != nullptr) *lpcbData = static_cast<LONG>(size);
    return error;
}

PLATFORM_API LONG WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                          LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                          LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                          LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime)
{
    DWORD values = 0;
    DWORD maxName = 0;
    DWORD maxData = 0;
    // The wide class name goes into this scratch buffer because the caller's buffer is narrow. The
    // caller is always given an empty class.
    WCHAR noClass[1] = {0};
    DWORD classLength = 1;
    LONG error = RegQueryInfoKeyW(hKey, noClass, &classLength, lpReserved, lpcSubKeys, lpcbMaxSubKeyLen,
                                  lpcbMaxClassLen, &values, &maxName, &maxData, lpcbSecurityDescriptor,
                                  lpftLastWriteTime);
    if (error != ERROR_SUCCESS) return error;
    if (lpcchClass != nullptr) {
        if (lpClass != nullptr && *lpcchClass > 0) lpClass[0] = 0;
        *lpcchClass = 0;
    }
    // The maxima of the narrow forms: a name or text may take more bytes in
    // the ANSI code page than characters.
    if (lpcbMaxValueNameLen != nullptr || lpcbMaxValueLen != nullptr) {
        // Finding these maxima means reading and converting each value, so it is done only on
        // request. The text "abc" with its terminator takes 8 bytes wide but 4 in a single-byte
        // code page.
        DWORD narrowName = 0;
        DWORD narrowData = 0;
        for (DWORD i = 0; i < values; ++i) {
            std::u16string name;
            DWORD type = REG_NONE;
            std::vector<BYTE> data;
            error = RegAnsiEnumWide(hKey, i, name, type, data);
            // Values deleted since the count was taken end the walk early without failing the
            // call.
            if (error == ERROR_NO_MORE_ITEMS) break;
            if (error != ERROR_SUCCESS) return error;
            narrowName = std::max(narrowName, static_cast<DWORD>(RegAnsiNarrowName(name).size()));
            narrowData = std::max(narrowData, static_cast<DWORD>(RegAnsiIsText(type) ? RegAnsiNarrowData(data).size()
                                                                                      : data.size()));
        }
        maxName = narrowName;
        maxData = narrowData;
    }
    if (lpcValues != nullptr) *lpcValues = values;
    if (lpcbMaxValueNameLen != nullptr) *lpcbMaxValueNameLen = maxName;
    if (lpcbMaxValueLen != nullptr) *lpcbMaxValueLen = maxData;
    return ERROR_SUCCESS;
}

PLATFORM_API LONG WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                                       LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (lpValueName == nullptr || lpcchValueName == nullptr || (lpData != nullptr && lpcbData == nullptr))
        return ERROR_INVALID_PARAMETER;
    std::u16string wideName;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    LONG error = RegAnsiEnumWide(hKey, dwIndex, wideName, type, data);
    if (error != ERROR_SUCCESS) return error;
    const std::string name = RegAnsiNarrowName(wideName);
    // The capacity passed in counts the terminator while the length handed back does not: "Path"
    // needs 5 and reports 4. A name that does not fit returns before any output is written.
    if (name.size() + 1 > *lpcchValueName) return ERROR_MORE_DATA;
    std::copy(name.begin(), name.end(), lpValueName);
    lpValueName[name.size()] = 0;
    *lpcchValueName = static_cast<DWORD>(name.size());
    // The name and its length are already stored if this reports ERROR_MORE_DATA, so a caller that
    // retries must set the name capacity again.
    return RegAnsiCopyOut(type, data, lpType, lpData, lpcbData);
}

}  // extern "C"
