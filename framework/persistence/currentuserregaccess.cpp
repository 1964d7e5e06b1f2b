/*
 * Reads, writes, lists and deletes values below HKEY_CURRENT_USER, and keeps one key of settings
 * per printer there. An instance works on one path, and its calls open the key anew, in its
 * transaction when it has one. The static printer functions first turn a printer handle into a
 * path from the printer's identifier, then hand over to a short-lived instance. Writing for a
 * printer first makes sure its key exists with a marker of the printer's attributes; creating that
 * key also clears out keys of printers that are gone, and the removal relies on the marker to
 * decide what may go.
 */
#include "currentuserregaccess.h"

#include <algorithm>
#include <cstring>

#include "spooler/infobuffers.h"
#include "spooler/printerdata.h"
#include "spooler/printerid.h"
#include "spooler/spoolerblock.h"
#include "spooler/userregistrypath.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/shell.h"
#include "win/spooler.h"

namespace Kvpf {

namespace {

// Longest names the listings take, counted without the closing zero; the buffers are one unit
// longer to hold it.
constexpr DWORD kMaxKeyName = 254;
constexpr DWORD kMaxValueName = 259;

// Opens the key, in the kernel transaction when one is given.
bool Open(const std::u16string& path, REGSAM access, win::ScopedKey& key, HANDLE transaction = nullptr)
{
    if (transaction != nullptr)
        return RegOpenKeyTransactedW(HKEY_CURRENT_USER, path.c_str(), 0, access, key.out(), transaction, nullptr) ==
               ERROR_SUCCESS;
    return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, key.out()) == ERROR_SUCCESS;
}

// The value's type and bytes; false when the key or value is missing.
bool Query(const std::u16string& path, const std::u16string& name, DWORD& type, std::vector<BYTE>& data,
           HANDLE transaction)
{
    win::ScopedKey key;
    if (!Open(path, KEY_READ, key, transaction)) return false;
    // The registry answers a question without a buffer with success and the
    // size: that is the first answer "too small" of the protocol.
    const SpoolerBlock value = ReadSpoolerValue([&](BYTE* buffer, DWORD capacity, DWORD* needed) -> DWORD {
        // The registry call uses one variable for both the capacity going in and the size coming
        // out, so a copy is passed and then handed back as the needed size.
        DWORD size = capacity;
        const LONG status = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, buffer, &size);
        *needed = size;
        // A value of zero bytes keeps its success at the first question, since there is nothing
        // left to fetch.
        if (status == ERROR_SUCCESS && buffer == nullptr && size != 0) return ERROR_MORE_DATA;
        return static_cast<DWORD>(status);
    });
    if (!value) return false;
    data.assign(value.data.get(), value.data.get() + value.size);
    return true;
}

// Picks the registry call ListNames makes; everything else in the listing is the same for both
// kinds.
enum class NameKind { SubKeys, Values };

// Empties the list, then appends the names of the key's sub-keys or values
// in the registry's order; a name longer than maxLength ends the listing.
// False only when the key cannot be opened.
bool ListNames(const std::u16string& path, NameKind kind, DWORD maxLength, std::vector<std::u16string>& names,
               HANDLE transaction = nullptr)
{
    names.clear();
    win::ScopedKey key;
    if (!Open(path, KEY_READ, key, transaction)) return false;
    std::vector<WCHAR> name(maxLength + 1);
    for (DWORD index = 0;; ++index) {
        // Has to be reset on each turn: the call replaces the capacity with the length of the name
        // found, and a short name would otherwise leave too little room for the next.
        DWORD length = maxLength + 1;
        const LONG status =
            kind == NameKind::SubKeys
                ? RegEnumKeyExW(key.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr)
                : RegEnumValueW(key.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        // Running out of entries is the usual end. Another failure ends the loop in the same way,
        // and the names gathered so far are kept.
        if (status != ERROR_SUCCESS) break;
        names.emplace_back(name.data(), length);
    }
    return true;
}

// Turns raw registry bytes into text up to the first zero. Registry text may lack its closing
// zero, so the length comes from the byte count: 7 bytes give 3 units, and the odd byte is
// dropped.
std::u16string TextOf(const std::vector<BYTE>& data)
{
    std::u16string text(data.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
    auto end = text.find(u'\0');
    if (end != std::u16string::npos) text.resize(end);
    return text;
}

}  // namespace

// All the typed writers of the class end here. The key is created when it is missing, with any
// missing parents, so a writer needs no earlier step. In a transaction the key is opened through
// the transacted call, and the value set through that handle takes effect with the commit.
bool CCurrentUserRegAccess::Write(const std::u16string& name, DWORD type, const void* data, DWORD size)
{
    win::ScopedKey key;
    const LONG opened = transaction_ != nullptr
                            ? RegCreateKeyTransactedW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                      nullptr, key.out(), nullptr, transaction_, nullptr)
                            : RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                              nullptr, key.out(), nullptr);
    if (opened != ERROR_SUCCESS) return false;
    return RegSetValueExW(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

bool CCurrentUserRegAccess::WriteString(const std::u16string& name, const std::u16string& text)
{
    // The size is in bytes and includes the closing zero: "ab" is stored as 6 bytes.
    return Write(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

bool CCurrentUserRegAccess::WriteMultiString(const std::u16string& name, const std::vector<std::u16string>& texts)
{
    std::u16string block;
    for (const auto& text : texts) {
        block += text;
        block.push_back(u'\0');
    }
    // The second zero closes the list: "a" and "bc" become a, 0, b, c, 0, 0, which is 6 units or
    // 12 bytes. An empty list is stored as a single zero unit.
    block.push_back(u'\0');
    if (texts.empty()) block.resize(1);
    return Write(name, REG_MULTI_SZ, block.data(), static_cast<DWORD>(block.size() * sizeof(char16_t)));
}

bool CCurrentUserRegAccess::WriteDword(const std::u16string& name, DWORD value)
{
    return Write(name, REG_DWORD, &value, sizeof value);
}

bool CCurrentUserRegAccess::WriteBinary(const std::u16string& name, const void* bytes, DWORD length)
{
    // A null pointer is accepted only together with length 0, which stores an empty value.
    if (!bytes && length != 0) return false;
    return Write(name, REG_BINARY, bytes, length);
}

bool CCurrentUserRegAccess::ReadString(const std::u16string& name, std::u16string& text)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    // Only REG_SZ counts as a string, so a REG_EXPAND_SZ value is refused. On failure the caller's
    // text stays as it was.
    if (!Query(path_, name, type, data, transaction_) || type != REG_SZ) return false;
    text = TextOf(data);
    return true;
}

bool CCurrentUserRegAccess::ReadMultiString(const std::u16string& name, std::vector<std::u16string>& texts)
{
    // Cleared before anything can fail, so unlike ReadString a failed read leaves the caller with
    // an empty list.
    texts.clear();
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!Query(path_, name, type, data, transaction_) || type != REG_MULTI_SZ || data.empty()) return false;
    std::u16string all(data.size() / 2, u'\0');
    if (!all.empty()) std::memcpy(all.data(), data.data(), all.size() * 2);
    std::size_t at = 0;
    while (at < all.size()) {
        std::size_t end = all.find(u'\0', at);
        // A last text without its closing zero is taken up to the end of the data.
        if (end == std::u16string::npos) end = all.size();
        // An empty text marks the end of the list. For a, 0, b, c, 0, 0 the loop takes "a" at 0
        // and "bc" at 2, then stops at 5.
        if (end == at) break;
        texts.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

bool CCurrentUserRegAccess::ReadDword(const std::u16string& name, DWORD& value)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    // Only a REG_DWORD of four bytes is a number; an empty value or one of
    // another type is not there.
    if (!Query(path_, name, type, data, transaction_) || type != REG_DWORD || data.size() != sizeof(DWORD))
        return false;
    DWORD v = 0;
    std::memcpy(&v, data.data(), sizeof v);
    value = v;
    return true;
}

bool CCurrentUserRegAccess::ReadBinary(const std::u16string& name, BYTE* buffer, DWORD& length)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!Query(path_, name, type, data, transaction_) || type != REG_BINARY) return false;
    // A null buffer asks for the size alone. With a buffer, length must hold its capacity on entry
    // and becomes the number of bytes copied.
    if (!buffer) {
        length = static_cast<DWORD>(data.size());
        return true;
    }
    // A buffer that is too small gets nothing, not a part, and length is left unchanged.
    if (data.size() > length) return false;
    std::copy(data.begin(), data.end(), buffer);
    length = static_cast<DWORD>(data.size());
    return true;
}

bool CCurrentUserRegAccess::DeleteKey(const std::u16string& subKey)
{
    win::ScopedKey key;
    if (!Open(path_, KEY_ALL_ACCESS, key, transaction_)) return false;
    // RegDeleteKeyW takes only a key without sub-keys; one that still has some makes this return
    // false.
    return RegDeleteKeyW(key.get(), subKey.c_str()) == ERROR_SUCCESS;
}

bool CCurrentUserRegAccess::DeleteValue(const std::u16string& name)
{
    win::ScopedKey key;
    if (!Open(path_, KEY_ALL_ACCESS, key, transaction_)) return false;
    return RegDeleteValueW(key.get(), name.c_str()) == ERROR_SUCCESS;
}

bool CCurrentUserRegAccess::EnumSubKeys(std::vector<std::u16string>& names)
{
    return ListNames(path_, NameKind::SubKeys, kMaxKeyName, names, transaction_);
}

bool CCurrentUserRegAccess::EnumValueNames(std::vector<std::u16string>& names)
{
    return ListNames(path_, NameKind::Values, kMaxValueName, names, transaction_);
}

bool CCurrentUserRegAccess::EnumValues(std::map<std::u16string, std::u16string>& values)
{
    values.clear();
    win::ScopedKey key;
    if (!Open(path_, KEY_READ, key, transaction_)) return false;
    // One buffer serves all the values; size tells how much of it belongs to the current one.
    std::vector<BYTE> data(kMaxEnumValueBytes);
    for (DWORD index = 0;; ++index) {
        WCHAR name[kMaxValueName + 1];
        // Both length and size are capacities going in and actual sizes coming out, so they are
        // set again for each value.
        DWORD length = kMaxValueName + 1;
        DWORD size = kMaxEnumValueBytes;
        DWORD type = 0;
        if (RegEnumValueW(key.get(), index, name, &length, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            break;
        // CreatePrinterKey keeps its binary marker in the unnamed value, which is not a setting to
        // list.
        if (length == 0) continue;  // the unnamed value
        values[std::u16string(name, length)] = TextOf(std::vector<BYTE>(data.begin(), data.begin() + size));
    }
    return true;
}

bool CCurrentUserRegAccess::KeyExists()
{
    // Existence is tested by opening for reading, so a key the user may not read counts as absent.
    win::ScopedKey key;
    return Open(path_, KEY_READ, key, transaction_);
}

bool WriteCurrentUserDword(const std::u16string& path, const std::u16string& name, DWORD value)
{
    return CCurrentUserRegAccess(path).WriteDword(name, value);
}

bool ReadCurrentUserDword(const std::u16string& path, const std::u16string& name, DWORD& value)
{
    return CCurrentUserRegAccess(path).ReadDword(name, value);
}

// --- Per printer.

bool CCurrentUserRegAccess::GetPrinterKeyPath(HANDLE printer, std::u16string& path)
{
    std::u16string id;
    // An empty identifier is refused because the path would then point at the parent shared by the
    // keys of all printers.
    if (!EnsurePrinterId(printer, &id) || id.empty()) return false;
    path = GetUserRegistryPath(printer) + u"\\" + id;
    return true;
}

// Builds the path without creating the printer's key, so reading or deleting a value leaves no new
// key behind.
bool CCurrentUserRegAccess::ReadPath(HANDLE printer, const std::u16string& subKey, std::u16string& path)
{
    std::u16string base;
    if (!GetPrinterKeyPath(printer, base)) return false;
    path = Join(base, subKey);
    return true;
}

bool CCurrentUserRegAccess::WritePath(HANDLE printer, const std::u16string& subKey, std::u16string& path)
{
    std::u16string base;
    // The printer's key must be made here, before the value is written. Write would create it
    // silently as a parent of the sub-key, but without the marker, and DeleteStaleKey passes over
    // keys that have none.
    if (!GetPrinterKeyPath(printer, base) || !CreatePrinterKey(printer, base)) return false;
    path = Join(base, subKey);
    return true;
}

bool CCurrentUserRegAccess::ReadPrinterString(HANDLE printer, const std::u16string& subKey,
                                              const std::u16string& name, std::u16string& text)
{
    std::u16string path;
    return ReadPath(printer, subKey, path) && CCurrentUserRegAccess(path).ReadString(name, text);
}

bool CCurrentUserRegAccess::ReadPrinterDword(HANDLE printer, const std::u16string& subKey,
                                             const std::u16string& name, DWORD& value)
{
    std::u16string path;
    return ReadPath(printer, subKey, path) && CCurrentUserRegAccess(path).ReadDword(name, value);
}

bool CCurrentUserRegAccess::ReadPrinterMultiString(HANDLE printer, const std::u16string& subKey,
                                                   const std::u16string& name, std::vector<std::u16string>& texts)
{
    std::u16string path;
    return ReadPath(printer, subKey, path) && CCurrentUserRegAccess(path).ReadMultiString(name, texts);
}

bool CCurrentUserRegAccess::ReadPrinterBinaryVector(HANDLE printer, const std::u16string& subKey,
                                                    const std::u16string& name, std::vector<BYTE>& bytes)
{
    std::u16string path;
    if (!ReadPath(printer, subKey, path)) return false;
    CCurrentUserRegAccess access(path);
    DWORD size = 0;
    // The first call gets the size and the second the bytes. An empty value is reported as
    // missing.
    if (!access.ReadBinary(name, nullptr, size) || size == 0) return false;
    std::vector<BYTE> data(size);
    if (!access.ReadBinary(name, data.data(), size)) return false;
    // The value may have changed between the two calls: if it shrank, the surplus is cut off here;
    // if it grew, the second read has already failed.
    data.resize(size);
    // The result is handed over only after both reads succeeded, so a failure leaves the caller's
    // bytes untouched.
    bytes = std::move(data);
    return true;
}

bool CCurrentUserRegAccess::WritePrinterString(HANDLE printer, const std::u16string& subKey,
                                               const std::u16string& name, const std::u16string& text)
{
    std::u16string path;
    return WritePath(printer, subKey, path) && CCurrentUserRegAccess(path).WriteString(name, text);
}

bool CCurrentUserRegAccess::WritePrinterDword(HANDLE printer, const std::u16string& subKey,
                                              const std::u16string& name, DWORD value)
{
    std::u16string path;
    return WritePath(printer, subKey, path) && CCurrentUserRegAccess(path).WriteDword(name, value);
}

bool CCurrentUserRegAccess::WritePrinterMultiString(HANDLE printer, const std::u16string& subKey,
                                                    const std::u16string& name,
                                                    const std::vector<std::u16string>& texts)
{
    std::u16string path;
    return WritePath(printer, subKey, path) && CCurrentUserRegAccess(path).WriteMultiString(name, texts);
}

bool CCurrentUserRegAccess::WritePrinterBinary(HANDLE printer, const std::u16string& subKey,
                                               const std::u16string& name, const void* bytes, DWORD length)
{
    std::u16string path;
    return WritePath(printer, subKey, path) && CCurrentUserRegAccess(path).WriteBinary(name, bytes, length);
}

bool CCurrentUserRegAccess::DeletePrinterValue(HANDLE printer, const std::u16string& subKey,
                                               const std::u16string& name)
{
    std::u16string path;
    // Goes through ReadPath, so deleting from a printer without a key fails and does not create
    // one.
    return ReadPath(printer, subKey, path) && CCurrentUserRegAccess(path).DeleteValue(name);
}

bool CCurrentUserRegAccess::CreatePrinterKey(HANDLE printer, const std::u16string& path)
{
    {
        win::ScopedKey existing;
        // The usual way out: a key that can be opened for writing is taken as it is, and neither
        // the cleanup nor the marker is repeated.
        if (Open(path, KEY_WRITE, existing)) return true;
    }
    // Cleanup opens every local printer, so it is tied to the making of a new key and not to each
    // write. It runs before the creation, when the new key is not yet among the candidates.
    CleanUpPrinterKeys(printer);
    win::ScopedKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(),
                        nullptr) != ERROR_SUCCESS)
        return false;
    CPrinterInfoBuffer info(printer);
    if (!info.LoadPrinterInfo()) return false;
    const DWORD attributes = reinterpret_cast<const PRINTER_INFO_5W*>(info.Get())->Attributes;
    // Stores the attributes as four bytes in the key's unnamed value. DeleteStaleKey reads them
    // later, when the printer itself may no longer be there to ask.
    return RegSetValueExW(key.get(), u"", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&attributes),
                          sizeof attributes) == ERROR_SUCCESS;
}

std::vector<std::u16string> CCurrentUserRegAccess::EnumPrinterKeys(HANDLE printer)
{
    std::vector<std::u16string> names;
    // The result of the listing is not passed on: a root that cannot be opened gives an empty
    // list, and the cleanup then has nothing to remove.
    ListNames(GetUserRegistryPath(printer), NameKind::SubKeys, kMaxValueName, names);
    return names;
}

void CCurrentUserRegAccess::CleanUpPrinterKeys(HANDLE printer)
{
    // A listing that fails is not an empty listing: then nothing is removed.
    DWORD returned = 0;
    const SpoolerBlock listing = ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer, capacity, needed, &returned);
    });
    if (!listing) return;
    // Without data there is no array behind the pointer, so the count is forced to zero before the
    // loop.
    if (listing.size == 0) returned = 0;
    // Only keys of printers known to be gone are removed: a listed printer
    // that cannot be opened, or whose identifier cannot be read, may own
    // any of the keys, and then none is removed.
    std::vector<std::u16string> ids;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(listing.data.get());
    for (DWORD i = 0; i < returned; ++i) {
        win::ScopedPrinter listed;
        if (!OpenPrinterW(printers[i].pPrinterName, listed.out(), nullptr)) return;
        DWORD type = 0, size = 0;
        // Called without a buffer just for its status: file not found is the one answer that
        // proves there is no identifier. Other failures are left to the full read below, which
        // gives up the cleanup.
        const DWORD status = GetPrinterDataExW(listed.get(), u"PrinterDriverData", u"PRNID", &type, nullptr, 0, &size);
        // A printer without an identifier has no key of its own.
        if (status == ERROR_FILE_NOT_FOUND) continue;
        std::u16string id;
        if (!GetPrinterDataString(listed.get(), u"", u"PRNID", id)) return;
        ids.push_back(id);
    }
    std::vector<std::u16string> names = EnumPrinterKeys(printer);
    // Drops the names that belong to a listed printer. With keys A, B and C and printers A and C,
    // only B stays as a candidate.
    std::erase_if(names, [&](const std::u16string& name) {
        return std::find(ids.begin(), ids.end(), name) != ids.end();
    });
    if (!names.empty()) DeleteStaleKey(printer, names);
}

// Deletes those of the named keys whose marker says the printer was local. The result turns false
// when a marker without the local bit is met; keys that cannot be opened or have no proper marker
// are skipped and do not affect it.
bool CCurrentUserRegAccess::DeleteStaleKey(HANDLE printer, const std::vector<std::u16string>& names)
{
    win::ScopedKey root;
    // Without a root key there is nothing to delete, which counts as success.
    if (!Open(GetUserRegistryPath(printer), KEY_ALL_ACCESS, root)) return true;
    bool result = true;
    for (const auto& name : names) {
        DWORD marker = 0;
        {
            // The inner block closes this handle before the key is deleted below.
            win::ScopedKey key;
            if (RegOpenKeyExW(root.get(), name.c_str(), 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS) continue;
            DWORD size = sizeof marker;
            // The marker must be exactly four bytes; a value of another size is not taken for
            // attributes.
            if (RegQueryValueExW(key.get(), u"", nullptr, nullptr, reinterpret_cast<BYTE*>(&marker), &size) !=
                    ERROR_SUCCESS ||
                size != sizeof marker)
                continue;
        }
        // The cleanup lists local printers only, so a connected printer's key missing from that
        // list does not prove the printer gone, and the key is kept.
        if (marker & PRINTER_ATTRIBUTE_LOCAL) {
            SHDeleteKeyW(root.get(), name.c_str());
        } else {
            result = false;
        }
    }
    return result;
}

bool CCurrentUserRegAccess::DeletePrinterSettings(HANDLE printer)
{
    std::u16string id;
    // Only reads the identifier: a printer that has none has no settings to delete, and the call
    // returns false.
    if (!GetPrinterDataString(printer, u"", u"PRNID", id) || id.empty()) return false;
    // When the key's marker is not local, its settings stay and the values below are left alone
    // too, though the function still returns true.
    if (DeleteStaleKey(printer, {id})) {
        std::u16string ensured;
        if (EnsurePrinterId(printer, &ensured) && !ensured.empty()) {
            CCurrentUserRegAccess dontShow(kDontShowAgainKeyPath);
            // Each printer can have two values under this key, one named by the identifier alone
            // and one with the suffix "IsInitialized".
            for (const std::u16string& name : {ensured, ensured + u"IsInitialized"}) {
                std::u16string text;
                // The read serves as a test that the value is there as a string; its text is not
                // used.
                if (dontShow.ReadString(name, text)) dontShow.DeleteValue(name);
            }
        }
    }
    return true;
}

}  // namespace Kvpf
