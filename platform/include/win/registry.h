// The registry: HKEY_LOCAL_MACHINE, HKEY_USERS and the per-user
// HKEY_CURRENT_USER (HKEY_USERS\<machine::Setting("user")>, created on first
// write), HKEY_CLASSES_ROOT (HKEY_LOCAL_MACHINE\SOFTWARE\Classes).
// A user name that is empty or holds a backslash cannot name a hive:
// HKEY_CURRENT_USER then gives ERROR_BADKEY.
//
// The hives live in the machine database "<root>/machine.db" (SQLite, WAL
// mode), shared by every process of the machine; every call is one
// transaction, so a change is visible to other handles and processes as soon
// as the call returns and survives a restart.
//
// Names: key path components and value names compare without regard to case
// (A-Z as a-z, and the Latin-1, Latin Extended-A, Greek, Cyrillic and
// full-width Latin capitals as their small letters, as the file system does;
// every other character exactly) and keep the case they were created with. A component is at most 255 characters; a path may
// not start with '\' nor hold an empty component ("a\\b").
//
// Enumeration order (RegEnumKeyExW, RegEnumValueW): sub-keys and values are
// listed in case-insensitive name order: names compared character by
// character by Unicode code point after folding capitals as above. The order is
// stable while the key is not changed; the default value (empty name) comes
// first.
//
// Access: a handle records the access mask it was opened with. Reading values
// and RegQueryInfoKeyW need KEY_QUERY_VALUE, enumerating sub-keys
// KEY_ENUMERATE_SUB_KEYS, setting and deleting values KEY_SET_VALUE, creating
// sub-keys KEY_CREATE_SUB_KEY, deleting sub-keys (RegDeleteKeyW,
// RegDeleteTreeW) KEY_SET_VALUE, KEY_CREATE_SUB_KEY or DELETE; otherwise the
// call fails with ERROR_ACCESS_DENIED. GENERIC_READ/WRITE/ALL and
// MAXIMUM_ALLOWED map to KEY_READ/KEY_WRITE/KEY_ALL_ACCESS. The predefined keys
// carry KEY_ALL_ACCESS.
//
// Errors are returned (LONG) as by Windows, not set as the last error. A
// machine database that cannot be opened gives ERROR_CANTOPEN, one that is not
// a database or is damaged ERROR_REGISTRY_CORRUPT (the file is left as it is),
// a write the disk or the file's permissions refuse ERROR_CANTWRITE, a lock
// held by another process past the busy timeout ERROR_BUSY. A handle whose key
// was deleted meanwhile gives ERROR_KEY_DELETED; a handle of another machine
// root (after machine::SetRoot) or an unknown value ERROR_INVALID_HANDLE.
//
// Fault switches (machine::SetFault): every call but RegCloseKey has one
// under its own name ("RegOpenKeyExW", "RegQueryValueExW", ...) that fails it
// with the armed error before it does anything.
#pragma once

#include "win/types.h"

// Predefined keys.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u)))

// Value types.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u
#define REG_QWORD_LITTLE_ENDIAN 11u

// Access rights (shared names guarded: other areas define them too).

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_READ 0x00020019u
#define KEY_EXECUTE 0x00020019u
#define KEY_WRITE 0x00020006u
#define KEY_ALL_ACCESS 0x000F003Fu

// RegCreateKeyExW options and dispositions.
#define REG_OPTION_NON_VOLATILE 0x0000u
#define REG_OPTION_VOLATILE 0x0001u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

// RegGetValueW flags: the types accepted, and options.
#define RRF_RT_REG_NONE 0x00000001u
#define RRF_RT_REG_SZ 0x00000002u
#define RRF_RT_REG_EXPAND_SZ 0x00000004u
#define RRF_RT_REG_BINARY 0x00000008u
#define RRF_RT_REG_DWORD 0x00000010u
#define RRF_RT_REG_MULTI_SZ 0x00000020u
#define RRF_RT_REG_QWORD 0x00000040u
#define RRF_RT_DWORD (RRF_RT_REG_BINARY | RRF_RT_REG_DWORD)
#define RRF_RT_QWORD (RRF_RT_REG_BINARY | RRF_RT_REG_QWORD)
#define RRF_RT_ANY 0x0000FFFFu
#define RRF_NOEXPAND 0x10000000u
#define RRF_ZEROONFAILURE 0x20000000u


extern "C" {

// Opens the key at lpSubKey below hKey, creating it and any missing
// intermediate keys (needs KEY_CREATE_SUB_KEY on hKey only when something is
// created). *lpdwDisposition (optional) tells whether the key was created.
// Every key is kept in the database (REG_OPTION_VOLATILE is accepted and not
// honoured); classes and security attributes are ignored.
PLATFORM_API LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass,
                                         DWORD dwOptions, REGSAM samDesired,
                                         const SECURITY_ATTRIBUTES* lpSecurityAttributes,
                                         PHKEY phkResult, LPDWORD lpdwDisposition);
// Opens an existing key (lpSubKey null or empty: a new handle to hKey itself);
// ERROR_FILE_NOT_FOUND when it does not exist.
PLATFORM_API LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                       PHKEY phkResult);
// The same in a kernel transaction (win/ktm.h): the handle, and every
// handle opened or created below it, makes its calls in the transaction, so
// their changes are kept by its commit only; calls on other handles are not
// part of it. A call on such a handle fails with ERROR_INVALID_HANDLE on a
// thread that is not the transaction's and with
// ERROR_TRANSACTION_NOT_ACTIVE once the transaction ended; a null
// transaction is ERROR_INVALID_HANDLE. The last parameter is ignored. Fault
// switches: "RegCreateKeyTransactedW", "RegOpenKeyTransactedW".
PLATFORM_API LONG WINAPI RegCreateKeyTransactedW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass,
                                                 DWORD dwOptions, REGSAM samDesired,
                                                 const SECURITY_ATTRIBUTES* lpSecurityAttributes,
                                                 PHKEY phkResult, LPDWORD lpdwDisposition, HANDLE hTransaction,
                                                 PVOID pExtendedParemeter);
PLATFORM_API LONG WINAPI RegOpenKeyTransactedW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                               PHKEY phkResult, HANDLE hTransaction, PVOID pExtendedParameter);
PLATFORM_API LONG WINAPI RegCloseKey(HKEY hKey);

// Size protocol: lpData null -> *lpcbData := size, ERROR_SUCCESS; buffer too
// small -> ERROR_MORE_DATA with *lpcbData := size (and *lpType set); lpData
// without lpcbData -> ERROR_INVALID_PARAMETER. A missing value (the default
// value when lpValueName is null or empty) gives ERROR_FILE_NOT_FOUND.
PLATFORM_API LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                          LPBYTE lpData, LPDWORD lpcbData);
// Stores cbData bytes as they are (the type is a label; nothing is converted).
PLATFORM_API LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                                        const BYTE* lpData, DWORD cbData);
// Reads a value of an optional sub-key restricted to the RRF_RT_ types in
// dwFlags (else ERROR_UNSUPPORTED_TYPE); REG_SZ, REG_EXPAND_SZ and
// REG_MULTI_SZ data come back with their terminating zero(s) even when stored
// without. Without RRF_NOEXPAND a REG_EXPAND_SZ value is expanded
// (ExpandEnvironmentStringsW) and reported as REG_SZ; asking for
// RRF_RT_REG_EXPAND_SZ then is ERROR_INVALID_PARAMETER, as on Windows.
// With RRF_ZEROONFAILURE any failure clears the *pcbData bytes at pvData.
PLATFORM_API LONG WINAPI RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags,
                                      LPDWORD pdwType, PVOID pvData, LPDWORD pcbData);

// dwIndex-th sub-key in the documented order; *lpcchName is in characters
// with the zero on input and without it on success; too small -> ERROR_MORE_DATA.
// Past the end: ERROR_NO_MORE_ITEMS.
PLATFORM_API LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                                       LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                                       PFILETIME lpftLastWriteTime);
// dwIndex-th value in the documented order; name as RegEnumKeyExW, data as
// RegQueryValueExW (ERROR_MORE_DATA with *lpcbData := size when too small).
PLATFORM_API LONG WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                       LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Counts and maxima of the key (name lengths in characters without the zero,
// data lengths in bytes); every out-parameter is optional.
PLATFORM_API LONG WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                          LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                          LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                          LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                          PFILETIME lpftLastWriteTime);
// The narrow forms: names and the text types' data (REG_SZ, REG_EXPAND_SZ,
// REG_MULTI_SZ) in the ANSI code page, other data as stored; sizes and
// maxima are those of the narrow forms. KEY_WOW64_32KEY and KEY_WOW64_64KEY
// are accepted and name the one registry view of this machine.
// RegQueryValueA reads the default value of lpSubKey (a REG_SZ; a key
// without one reads as ""; another type gives ERROR_INVALID_DATA).
PLATFORM_API LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                       PHKEY phkResult);
PLATFORM_API LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                          LPBYTE lpData, LPDWORD lpcbData);
PLATFORM_API LONG WINAPI RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData);
PLATFORM_API LONG WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                          LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                          LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                          LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                          PFILETIME lpftLastWriteTime);
PLATFORM_API LONG WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                                       LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
PLATFORM_API LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
// Deletes the key at lpSubKey with its values; a key that still has sub-keys
// is refused with ERROR_ACCESS_DENIED (as Windows does), a predefined key too.
PLATFORM_API LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
// Deletes the key at lpSubKey with everything below it; lpSubKey null: the
// values and sub-keys of hKey itself (hKey stays).
PLATFORM_API LONG WINAPI RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);

}  // extern "C"
