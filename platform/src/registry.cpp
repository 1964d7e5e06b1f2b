// The registry calls over the registry store.
#include "win/registry.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "api_call.h"
#include "machine/machine.h"
#include "machine_db.h"
#include "ktm_state.h"
#include "registry_store.h"
#include "widetext.h"
#include "win/environment.h"

namespace {

using machinedb::Error;
using machinedb::Mode;
using machinedb::Transaction;
using regstore::KeyId;

// What a handle stands for: a key of one database generation and the access
// it was opened with.
struct KeyHandle {
    // 0 means no key, as in FindPath's results.
    KeyId key = 0;
    REGSAM access = 0;
    // Key ids belong to one database. Resolve compares this with the current generation, so a
    // handle kept across a change of database cannot reach an unrelated key with the same id.
    std::uint64_t generation = 0;
    HANDLE transaction = nullptr;  // the kernel transaction it was opened in (null: none)
};

// The open handles, guarded by their own mutex. Predefined keys are not entered here.
struct HandleTable {
    std::mutex lock;
    std::unordered_map<ULONG_PTR, KeyHandle> handles;
    // Grows by 4 with each handle and closed values are not reused, so a stale handle is reported
    // as invalid instead of naming a newer key.
    ULONG_PTR next = 0x2000;
};

HandleTable& Handles()
{
    static HandleTable table;
    return table;
}

bool IsPredefined(HKEY key)
{
    ULONG_PTR value = reinterpret_cast<ULONG_PTR>(key);
    // The four values from HKEY_CLASSES_ROOT to HKEY_USERS. Other special keys fall through to the
    // handle table and fail there as unknown.
    return value >= 0x80000000u && value <= 0x80000003u;
}

// Null and empty names mean the same to the registry calls: the key itself for a path, the default
// value for a value name.
std::u16string Text(LPCWSTR text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

// The path of a predefined key below its hive root.
std::u16string PredefinedPath(HKEY key)
{
    if (key == HKEY_CURRENT_USER) {
        std::u16string user = machine::FromUtf8(machine::Setting("user"));
        // The name must be a single path component. An empty one would make the user's key the
        // root of all users, and a backslash would point to a deeper key.
        if (user.empty() || user.find(u'\\') != std::u16string::npos)
            throw Error(ERROR_BADKEY, "the machine's user name cannot name a hive");
        return user;
    }
    // Stands for the machine's classes alone; the user's own classes are not merged in.
    if (key == HKEY_CLASSES_ROOT) return u"SOFTWARE\\Classes";
    return u"";
}

KeyId PredefinedRoot(HKEY key) { return key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT ? regstore::kLocalMachine : regstore::kUsers; }

// HKEY_CURRENT_USER and HKEY_CLASSES_ROOT always exist, as on Windows: they are
// created on first use.
void EnsurePredefined(HKEY key)
{
    // Call this before the body opens its own Transaction, as the callers here do, since it opens
    // and ends transactions itself.
    if (!IsPredefined(key)) return;
    std::u16string path = PredefinedPath(key);
    // HKEY_LOCAL_MACHINE and HKEY_USERS are the roots themselves and have no path to create.
    if (path.empty()) return;
    {
        // Looks with a read transaction first, so a write transaction is needed just when the key
        // is missing. The block ends the reading one before the writing one starts.
        Transaction tx(Mode::Read);
        if (regstore::FindPath(tx, PredefinedRoot(key), path) != 0) return;
    }
    Transaction tx(Mode::Write);
    regstore::CreatePath(tx, PredefinedRoot(key), path, nullptr);
    tx.Commit();
}

// Turns requested access into the specific rights that Need tests. The WOW64 bits are dropped, so
// both views lead to the same key: GENERIC_READ with KEY_WOW64_64KEY becomes KEY_READ.
// MAXIMUM_ALLOWED grants full access.
REGSAM MapAccess(REGSAM sam)
{
    REGSAM mapped = sam & ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY | GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE |
                            GENERIC_ALL | MAXIMUM_ALLOWED);
    if (sam & (GENERIC_READ | GENERIC_EXECUTE)) mapped |= KEY_READ;
    if (sam & GENERIC_WRITE) mapped |= KEY_WRITE;
    if (sam & (GENERIC_ALL | MAXIMUM_ALLOWED)) mapped |= KEY_ALL_ACCESS;
    return mapped;
}

// A handle after Resolve has checked it, meant for use within the one transaction it was resolved
// in.
struct OpenKey {
    KeyId key;
    REGSAM access;
    HANDLE transaction = nullptr;
};

// A call in a kernel transaction: the transaction must be open and the
// calling thread's; the call's changes are then the transaction's.
void JoinTransaction(HANDLE transaction)
{
    if (const DWORD state = platform::TransactionState(transaction); state != ERROR_SUCCESS)
        throw Error(state, "registry handle of a kernel transaction that is over or another thread's");
    // Reached just when the state check passed, so a call that fails it is not marked as part of
    // the kernel transaction.
    machinedb::MarkKernelTransactionCall();
}

// The key behind a handle, checked inside the transaction.
OpenKey Resolve(Transaction& tx, HKEY handle)
{
    if (IsPredefined(handle)) {
        KeyId key = regstore::FindPath(tx, PredefinedRoot(handle), PredefinedPath(handle));
        if (key == 0) throw Error(ERROR_KEY_DELETED, "predefined key missing");
        // Predefined keys carry full rights and no kernel transaction.
        return OpenKey{key, KEY_ALL_ACCESS};
    }
    KeyHandle h;
    {
        HandleTable& table = Handles();
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.handles.find(reinterpret_cast<ULONG_PTR>(handle));
        if (it == table.handles.end()) throw Error(ERROR_INVALID_HANDLE, "unknown registry handle");
        // The entry is copied so that the table's lock is free again before the database is
        // touched.
        h = it->second;
    }
    if (h.generation != machinedb::Generation())
        throw Error(ERROR_INVALID_HANDLE, "registry handle of another machine root");
    // Comes before the check for the key, so a handle whose transaction is over reports that state
    // and not a deleted key.
    if (h.transaction != nullptr) JoinTransaction(h.transaction);
    // Handles do not keep keys alive: a key deleted through one handle makes the others that name
    // it fail here.
    if (!regstore::Exists(tx, h.key)) throw Error(ERROR_KEY_DELETED, "registry key deleted");
    return OpenKey{h.key, h.access, h.transaction};
}

void Need(const OpenKey& key, REGSAM rights)
{
    // One of the given rights is enough. With kDeleteKeyRights a handle that has just
    // KEY_SET_VALUE passes.
    if ((key.access & rights) == 0) throw Error(ERROR_ACCESS_DENIED, "registry handle lacks the access");
}

constexpr REGSAM kDeleteKeyRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE;

HKEY NewHandle(KeyId key, REGSAM access, HANDLE transaction)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.lock);
    ULONG_PTR value = table.next;
    table.next += 4;
    // The generation is taken when the handle is made and is not updated later.
    table.handles[value] = KeyHandle{key, access, machinedb::Generation(), transaction};
    return reinterpret_cast<HKEY>(value);
}

// Runs a registry call: the fault switch first, then the body; every error
// becomes the call's result.
template <class Body>
LONG Call(const char* name, Body&& body)
{
    return platform::CodeCall(name, [&]() -> LONG { return body(); });
}

// Copies a name for the enumeration calls (*cch: characters with the zero in,
// without it out).
LONG CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD cch)
{
    // The zero must fit as well: "Run" needs *cch to be 4 or more and comes back as 3. When it
    // does not fit, buffer and count are left as they were.
    if (name.size() + 1 > *cch) return ERROR_MORE_DATA;
    name.copy(buffer, name.size());
    buffer[name.size()] = 0;
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

void SetFileTime(PFILETIME out, std::int64_t value)
{
    if (out == nullptr) return;
    // Splits the 64-bit time into two halves: 0x100000002 gives low 2 and high 1. The cast to
    // unsigned keeps the shift free of sign bits.
    out->dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFu);
    out->dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(value) >> 32);
}

DWORD RrfBit(DWORD type)
{
    switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    // A type without a flag gives 0, which passes no filter; RegGetValueW returns such a value
    // only when RRF_RT_ANY was asked in full.
    default: return 0;
    }
}

// Appends what a string value lacks of its terminating zero(s).
void Terminate(std::vector<BYTE>& data, DWORD type)
{
    // Evens out the length first, because the tests below look at whole 16-bit characters. The
    // bytes 41 00 42 become 41 00 42 00 and then get a zero character.
    if (data.size() % 2 != 0) data.push_back(0);
    // Tells whether the character that many places from the end is zero; false when the data is
    // too short to have one.
    auto zeroAt = [&](size_t fromEnd) {
        return data.size() >= 2 * fromEnd && data[data.size() - 2 * fromEnd] == 0 &&
               data[data.size() - 2 * fromEnd + 1] == 0;
    };
    if (!zeroAt(1)) data.insert(data.end(), {0, 0});
    // A list needs a second zero after that of its last string. Empty data got one zero above and
    // gets the other here, 4 bytes in all.
    if (type == REG_MULTI_SZ && !(data.size() >= 4 && zeroAt(2))) data.insert(data.end(), {0, 0});
}

std::vector<BYTE> Expand(const std::vector<BYTE>& data)
{
    // An odd last byte is dropped, and the text is then cut at its first zero, as the expansion
    // call would read it.
    std::u16string text(data.size() / 2, u'\0');
    std::memcpy(text.data(), data.data(), text.size() * 2);
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    // The first call asks for the size in characters, with the zero counted; the second fills a
    // buffer of that size.
    DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (needed == 0) throw Error(GetLastError() != 0 ? GetLastError() : ERROR_INVALID_DATA, "expansion failed");
    std::u16string out(needed, u'\0');
    DWORD written = ExpandEnvironmentStringsW(text.c_str(), out.data(), needed);
    // A count above the buffer's size means the text grew between the two calls, so the buffer
    // does not hold the whole result.
    if (written == 0 || written > needed) throw Error(ERROR_INVALID_DATA, "expansion failed");
    // written includes the zero; the result gets exactly one back from the zero-filled bytes
    // below.
    out.resize(written > 0 ? written - 1 : 0);
    std::vector<BYTE> bytes((out.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), out.data(), out.size() * 2);
    return bytes;
}

}  // namespace

extern "C" {

namespace {

// RegCreateKeyExW in the kernel transaction given, or else in the parent
// handle's (none for a plain handle).
LONG CreateKey(const char* name, HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, PHKEY phkResult,
               LPDWORD lpdwDisposition, HANDLE transaction)
{
    return Call(name, [&]() -> LONG {
        if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
        *phkResult = nullptr;
        std::u16string path = Text(lpSubKey);
        // Must come before the write transaction below, because it may need one of its own to
        // create the predefined key.
        EnsurePredefined(hKey);
        Transaction tx(Mode::Write);
        if (transaction != nullptr) JoinTransaction(transaction);
        OpenKey parent = Resolve(tx, hKey);
        // The new handle inherits the parent's kernel transaction, so work through keys opened
        // below it stays in the same one.
        if (transaction == nullptr) transaction = parent.transaction;
        KeyId key = regstore::FindPath(tx, parent.key, path);
        bool created = false;
        if (key == 0) {
            // Creating needs the right on the parent; opening a key that already exists does not.
            Need(parent, KEY_CREATE_SUB_KEY);
            key = regstore::CreatePath(tx, parent.key, path, &created);
        }
        // Commits before the handle is made, so a failed commit leaves the caller with a null
        // handle and no table entry.
        tx.Commit();
        *phkResult = NewHandle(key, MapAccess(samDesired), transaction);
        if (lpdwDisposition != nullptr) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    });
}

// RegOpenKeyExW in the kernel transaction given, or else in the parent
// handle's.
LONG OpenKeyIn(const char* name, HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, PHKEY phkResult,
               HANDLE transaction)
{
    return Call(name, [&]() -> LONG {
        if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
        *phkResult = nullptr;
        EnsurePredefined(hKey);
        Transaction tx(Mode::Read);
        if (transaction != nullptr) JoinTransaction(transaction);
        OpenKey parent = Resolve(tx, hKey);
        if (transaction == nullptr) transaction = parent.transaction;
        KeyId key = regstore::FindPath(tx, parent.key, Text(lpSubKey));
        // Nothing is created here, and the caller's handle is already null at this point.
        if (key == 0) return ERROR_FILE_NOT_FOUND;
        *phkResult = NewHandle(key, MapAccess(samDesired), transaction);
        return ERROR_SUCCESS;
    });
}

}  // namespace

LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                            const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    // Options, class and security attributes are accepted and have no effect; the null stands for
    // no transaction of its own.
    return CreateKey("RegCreateKeyExW", hKey, lpSubKey, samDesired, phkResult, lpdwDisposition, nullptr);
}

LONG WINAPI RegCreateKeyTransactedW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                                    const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition,
                                    HANDLE hTransaction, PVOID)
{
    // Caught here because CreateKey takes a null transaction to mean the parent's, which would
    // turn a bad argument into an ordinary create.
    if (hTransaction == nullptr) {
        if (phkResult != nullptr) *phkResult = nullptr;
        return ERROR_INVALID_HANDLE;
    }
    return CreateKey("RegCreateKeyTransactedW", hKey, lpSubKey, samDesired, phkResult, lpdwDisposition,
                     hTransaction);
}

LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    return OpenKeyIn("RegOpenKeyExW", hKey, lpSubKey, samDesired, phkResult, nullptr);
}

LONG WINAPI RegOpenKeyTransactedW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult,
                                  HANDLE hTransaction, PVOID)
{
    if (hTransaction == nullptr) {
        if (phkResult != nullptr) *phkResult = nullptr;
        // The same guard as in RegCreateKeyTransactedW: past this point null would mean to follow
        // the parent handle.
        return ERROR_INVALID_HANDLE;
    }
    return OpenKeyIn("RegOpenKeyTransactedW", hKey, lpSubKey, samDesired, phkResult, hTransaction);
}

LONG WINAPI RegCloseKey(HKEY hKey)
{
    // Predefined keys can be closed as often as one likes and stay usable.
    if (IsPredefined(hKey)) return ERROR_SUCCESS;
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.lock);
    // A second close of the same handle erases nothing and so reports ERROR_INVALID_HANDLE.
    return table.handles.erase(reinterpret_cast<ULONG_PTR>(hKey)) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData)
{
    return Call("RegQueryValueExW", [&]() -> LONG {
        if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
        EnsurePredefined(hKey);
        Transaction tx(Mode::Read);
        OpenKey key = Resolve(tx, hKey);
        Need(key, KEY_QUERY_VALUE);
        auto value = regstore::GetValue(tx, key.key, Text(lpValueName));
        if (!value) return ERROR_FILE_NOT_FOUND;
        if (lpType != nullptr) *lpType = value->type;
        // Without a size pointer there is no buffer either, as checked above, so the type is all
        // the caller asked for.
        if (lpcbData == nullptr) return ERROR_SUCCESS;
        // The caller's capacity has to be read before the next line replaces it with the value's
        // full size. That size is reported whatever the copy returned, so the caller can retry
        // with a larger buffer.
        LONG result = lpData != nullptr ? regstore::CopyOut(value->data, lpData, *lpcbData) : ERROR_SUCCESS;
        *lpcbData = static_cast<DWORD>(value->data.size());
        return result;
    });
}

LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    return Call("RegSetValueExW", [&]() -> LONG {
        // Null data with a size of 0 is allowed and sets an empty value.
        if (lpData == nullptr && cbData != 0) return ERROR_INVALID_PARAMETER;
        EnsurePredefined(hKey);
        Transaction tx(Mode::Write);
        OpenKey key = Resolve(tx, hKey);
        Need(key, KEY_SET_VALUE);
        // Type and bytes are passed on as given: string data without its zero is not completed
        // here but when RegGetValueW reads it.
        regstore::SetValue(tx, key.key, Text(lpValueName), dwType, lpData, cbData);
        tx.Commit();
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType,
                         PVOID pvData, LPDWORD pcbData)
{
    // RRF_ZEROONFAILURE clears the caller's buffer on any failure, not only
    // when the data does not fit.
    const DWORD capacity = pcbData != nullptr ? *pcbData : 0;
    LONG code = Call("RegGetValueW", [&]() -> LONG {
        const bool noExpand = (dwFlags & RRF_NOEXPAND) != 0;
        if ((dwFlags & RRF_RT_ANY) == 0 || (pvData != nullptr && pcbData == nullptr)) return ERROR_INVALID_PARAMETER;
        // Expansion turns REG_EXPAND_SZ into REG_SZ, so asking for the unexpanded type makes sense
        // just with RRF_NOEXPAND, or when all types are accepted.
        if ((dwFlags & RRF_RT_ANY) != RRF_RT_ANY && (dwFlags & RRF_RT_REG_EXPAND_SZ) != 0 && !noExpand)
            return ERROR_INVALID_PARAMETER;
        // The value is copied out in a block of its own, so the read transaction is over before
        // the expansion and the copying begin.
        std::optional<regstore::Value> value;
        {
            EnsurePredefined(hkey);
            Transaction tx(Mode::Read);
            OpenKey key = Resolve(tx, hkey);
            std::u16string path = Text(lpSubKey);
            KeyId target = regstore::FindPath(tx, key.key, path);
            if (target == 0) return ERROR_FILE_NOT_FOUND;
            // A sub-key is opened afresh for reading (as RegOpenKeyExW would):
            // only reading the handle's own key needs the handle's access.
            if (path.empty()) Need(key, KEY_QUERY_VALUE);
            value = regstore::GetValue(tx, target, Text(lpValue));
        }
        if (!value) return ERROR_FILE_NOT_FOUND;
        DWORD type = value->type;
        std::vector<BYTE>& data = value->data;
        // Runs before the type filter, so a REG_EXPAND_SZ value satisfies a caller that asked for
        // RRF_RT_REG_SZ.
        if (type == REG_EXPAND_SZ && !noExpand) {
            data = Expand(data);
            type = REG_SZ;
        } else if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
            Terminate(data, type);
        }
        DWORD allowed = dwFlags & RRF_RT_ANY;
        if (allowed != RRF_RT_ANY && (RrfBit(type) & allowed) == 0) return ERROR_UNSUPPORTED_TYPE;
        // A number must have its size; RRF_RT_DWORD/RRF_RT_QWORD take a binary
        // value only of that size.
        size_t numberSize = type == REG_DWORD || allowed == RRF_RT_DWORD ? 4
                            : type == REG_QWORD || allowed == RRF_RT_QWORD ? 8
                                                                           : 0;
        // With RRF_RT_DWORD a binary value of 4 bytes passes and one of 3 bytes is refused; a
        // REG_DWORD must have 4 whatever the filter.
        if (numberSize != 0 && data.size() != numberSize) return ERROR_DATATYPE_MISMATCH;
        if (pdwType != nullptr) *pdwType = type;
        if (pcbData == nullptr) return ERROR_SUCCESS;
        // Sizes here are those of the expanded or terminated data, which can be larger than what
        // RegQueryValueExW reports for the same value.
        LONG result = pvData != nullptr ? regstore::CopyOut(data, static_cast<BYTE*>(pvData), *pcbData)
                                        : ERROR_SUCCESS;
        *pcbData = static_cast<DWORD>(data.size());
        return result;
    });
    // Uses the capacity read before the call. By now *pcbData may hold the size the value needs,
    // and clearing that many bytes would run past a buffer that was too small.
    if (code != ERROR_SUCCESS && (dwFlags & RRF_ZEROONFAILURE) != 0 && pvData != nullptr && capacity != 0)
        std::memset(pvData, 0, capacity);
    return code;
}

LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD, LPWSTR lpClass,
                          LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    return Call("RegEnumKeyExW", [&]() -> LONG {
        if (lpName == nullptr || lpcchName == nullptr) return ERROR_INVALID_PARAMETER;
        EnsurePredefined(hKey);
        Transaction tx(Mode::Read);
        OpenKey key = Resolve(tx, hKey);
        Need(key, KEY_ENUMERATE_SUB_KEYS);
        auto sub = regstore::SubKeyAt(tx, key.key, dwIndex);
        // Callers count dwIndex up from 0 until this result ends the walk.
        if (!sub) return ERROR_NO_MORE_ITEMS;
        LONG result = CopyName(sub->name, lpName, lpcchName);
        // When the name does not fit, the class and time outputs stay untouched, so the same index
        // can be asked again with a larger buffer.
        if (result != ERROR_SUCCESS) return result;
        if (lpcchClass != nullptr) {
            // Classes are not kept, so the caller gets an empty string and a length of 0.
            if (lpClass != nullptr && *lpcchClass > 0) lpClass[0] = 0;
            *lpcchClass = 0;
        }
        SetFileTime(lpftLastWriteTime, sub->written);
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                          LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    return Call("RegEnumValueW", [&]() -> LONG {
        if (lpValueName == nullptr || lpcchValueName == nullptr || (lpData != nullptr && lpcbData == nullptr))
            return ERROR_INVALID_PARAMETER;
        EnsurePredefined(hKey);
        Transaction tx(Mode::Read);
        OpenKey key = Resolve(tx, hKey);
        Need(key, KEY_QUERY_VALUE);
        auto value = regstore::ValueAt(tx, key.key, dwIndex);
        if (!value) return ERROR_NO_MORE_ITEMS;
        LONG result = CopyName(value->name, lpValueName, lpcchValueName);
        // A name that does not fit ends the call before type and data are written.
        if (result != ERROR_SUCCESS) return result;
        if (lpType != nullptr) *lpType = value->type;
        if (lpcbData == nullptr) return ERROR_SUCCESS;
        result = lpData != nullptr ? regstore::CopyOut(value->data, lpData, *lpcbData) : ERROR_SUCCESS;
        *lpcbData = static_cast<DWORD>(value->data.size());
        return result;
    });
}

LONG WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                             LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                             LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                             PFILETIME lpftLastWriteTime)
{
    return Call("RegQueryInfoKeyW", [&]() -> LONG {
        EnsurePredefined(hKey);
        Transaction tx(Mode::Read);
        OpenKey key = Resolve(tx, hKey);
        Need(key, KEY_QUERY_VALUE);
        regstore::KeyInfo info = regstore::Info(tx, key.key);
        if (lpcchClass != nullptr) {
            if (lpClass != nullptr && *lpcchClass > 0) lpClass[0] = 0;
            *lpcchClass = 0;
        }
        auto put = [](LPDWORD out, DWORD value) {
            if (out != nullptr) *out = value;
        };
        put(lpcSubKeys, info.subKeys);
        put(lpcbMaxSubKeyLen, info.maxSubKeyLength);
        // No class is kept for sub-keys and no security descriptor for the key, so both lengths
        // are reported as 0.
        put(lpcbMaxClassLen, 0);
        put(lpcValues, info.values);
        put(lpcbMaxValueNameLen, info.maxValueNameLength);
        put(lpcbMaxValueLen, info.maxValueSize);
        put(lpcbSecurityDescriptor, 0);
        SetFileTime(lpftLastWriteTime, info.written);
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    return Call("RegDeleteValueW", [&]() -> LONG {
        EnsurePredefined(hKey);
        Transaction tx(Mode::Write);
        OpenKey key = Resolve(tx, hKey);
        Need(key, KEY_SET_VALUE);
        // Returns without a commit, as nothing was changed.
        if (!regstore::DeleteValue(tx, key.key, Text(lpValueName))) return ERROR_FILE_NOT_FOUND;
        tx.Commit();
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey)
{
    return Call("RegDeleteKeyW", [&]() -> LONG {
        if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
        // An empty path names the handle's own key, and a predefined key cannot be deleted.
        // Checked early, before EnsurePredefined could create it.
        if (*lpSubKey == 0 && IsPredefined(hKey)) return ERROR_ACCESS_DENIED;
        EnsurePredefined(hKey);
        Transaction tx(Mode::Write);
        OpenKey key = Resolve(tx, hKey);
        Need(key, kDeleteKeyRights);
        KeyId target = regstore::FindPath(tx, key.key, lpSubKey);
        if (target == 0) return ERROR_FILE_NOT_FOUND;
        // The two hive roots are what the predefined keys resolve to, so they are refused even
        // when reached through an ordinary handle.
        if (target == regstore::kLocalMachine || target == regstore::kUsers) return ERROR_ACCESS_DENIED;
        // This call deletes a key without sub-keys; a whole branch takes RegDeleteTreeW.
        if (regstore::HasSubKeys(tx, target)) return ERROR_ACCESS_DENIED;
        regstore::DeleteTree(tx, target, true);
        tx.Commit();
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey)
{
    return Call("RegDeleteTreeW", [&]() -> LONG {
        EnsurePredefined(hKey);
        Transaction tx(Mode::Write);
        OpenKey key = Resolve(tx, hKey);
        Need(key, kDeleteKeyRights);
        std::u16string path = Text(lpSubKey);
        if (path.empty()) {
            // With no sub-key named, the key behind the handle stays and what is below it goes, so
            // the handle remains usable. A named sub-key is deleted along with its contents.
            regstore::DeleteTree(tx, key.key, false);
        } else {
            KeyId target = regstore::FindPath(tx, key.key, path);
            if (target == 0) return ERROR_FILE_NOT_FOUND;
            regstore::DeleteTree(tx, target, true);
        }
        tx.Commit();
        return ERROR_SUCCESS;
    });
}

}  // extern "C"
