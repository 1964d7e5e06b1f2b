/*
 * Stores capability answers under the printer's per-user registry key and in its printer data, and
 * decides whether a stored answer may still be used. A write puts down the data, the count and
 * then a hash of the printer's settings; a read tests the hash first and only then the count and
 * the data's size. The time checks are separate calls that leave results behind: IsEntryValid
 * records the times it saw, and CopyPrinterTimeToUser and WriteUserFormDBTime write those recorded
 * values. While a Request lives, one settings hash serves the calls made on the cache.
 */
#include "devcaps/devcapscache.h"

#include <array>
#include <cstring>
#include <vector>

#include "currentuserregaccess.h"
#include "printerdatastore.h"
#include "spooler/infobuffers.h"
#include "spooler/printerdata.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/spooler.h"
#include "win/sysinfo.h"

namespace Kvpf {

namespace {

constexpr char16_t kCapsCacheKey[] = u"DriverSettings\\Capabilities";
constexpr char16_t kCapsFormsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";
constexpr char16_t kCapsData[] = u"Data";
constexpr char16_t kCapsResult[] = u"Result";
constexpr char16_t kCapsUpdateTime[] = u"UpdateTime";
constexpr char16_t kCapsFormDBTime[] = u"FormDBTime";
constexpr char16_t kCapsSettingsState[] = u"SettingsState";

// The settings' state as its stored 8 bytes, little-endian.
std::array<BYTE, 8> StateBytes(std::uint64_t state)
{
    std::array<BYTE, 8> bytes{};
    // Shifting puts the lowest byte first whatever the machine's byte order: 0x0102030405060708 is
    // stored as 08 07 06 05 04 03 02 01.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(state >> (8 * i));
    return bytes;
}

bool IsZeroFileTime(const FILETIME& time)
{
    return time.dwLowDateTime == 0 && time.dwHighDateTime == 0;
}

bool SameFileTime(const FILETIME& a, const FILETIME& b)
{
    return CompareFileTime(&a, &b) == 0;
}

// A REG_BINARY value of exactly `size` bytes of a per-user key.
bool ReadCapsUserBinary(const std::u16string& path, const std::u16string& name, void* buffer, DWORD size)
{
    CCurrentUserRegAccess key(path);
    // The first call has no buffer and only fetches the stored size, so a value of another size is
    // refused before anything is copied; the later length test catches a value that changed in
    // between. The exact size also keeps a 16-byte SYSTEMTIME stamp from being read as an 8-byte
    // FILETIME.
    DWORD stored = 0;
    if (!key.ReadBinary(name, nullptr, stored) || stored != size) return false;
    DWORD length = size;
    return key.ReadBinary(name, static_cast<BYTE*>(buffer), length) && length == size;
}

// A REG_BINARY printer-data value of exactly `size` bytes (size not 0).
bool ReadCapsPrinterBinary(HANDLE printer, const std::u16string& subkey, const std::u16string& name, void* buffer,
                            DWORD size)
{
    std::vector<BYTE> bytes;
    if (!GetPrinterDataBinary(printer, subkey, name, bytes) || bytes.size() != size || size == 0) return false;
    std::memcpy(buffer, bytes.data(), size);
    return true;
}

// The bytes of a REG_BINARY value of a per-user key; 0 when there is none.
DWORD UserBinarySize(const std::u16string& path, const std::u16string& name)
{
    DWORD stored = 0;
    return CCurrentUserRegAccess(path).ReadBinary(name, nullptr, stored) ? stored : 0;
}

// The size the stored "Data" must have beside a stored count: 0 for an entry
// without data (no size rule, and no buffer to fill). False when the count
// has no size, or a buffer is to be filled without one.
bool DataSizeOf(DWORD count, const void* data, const CapsSizeOfCount& sizeOf, DWORD& size)
{
    size = 0;
    // Without a rule only a read without a buffer passes, with size 0. Under a rule of 2 bytes an
    // entry, a Result of 40 demands exactly 80 bytes of Data, while a Result of 0 gives size 0 and
    // is refused, so an empty answer is a miss there.
    if (!sizeOf) return data == nullptr;
    return sizeOf(count, size) && size != 0;
}

}  // namespace

bool GetFormsKeyTime(FILETIME& time)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCapsFormsKey, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    win::ScopedKey key(opened);
    return RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, &time) == ERROR_SUCCESS;
}

std::uint64_t PrinterSettingsState(HANDLE printer)
{
    std::vector<BYTE> settings;
    // A failed read counts as no bytes, which leaves the start value as the state. The product
    // below wraps at 64 bits; changing a constant or the byte order would make entries already
    // stored miss.
    if (!ReadStoredPrinterSettings(printer, settings)) settings.clear();
    std::uint64_t state = 0xCBF29CE484222325u;
    for (BYTE byte : settings) state = (state ^ byte) * 0x100000001B3u;
    return state;
}

CDevCapsCache::CDevCapsCache(HANDLE printer, bool printerTime) : printer_(printer), printerTime_(printerTime)
{
    // Taken once, so the long-time copies stamped through this object share one UpdateTime however
    // long the refresh takes.
    GetSystemTimeAsFileTime(&creationTime_);
}

CDevCapsCache::Request::Request(CDevCapsCache* cache) : cache_(cache)
{
    // A request within a request keeps the outer one's state.
    if (cache_ == nullptr || cache_->requestState_) return;
    cache_->requestState_ = PrinterSettingsState(cache_->printer_);
    began_ = true;
}

CDevCapsCache::Request::~Request()
{
    // Only the request that read the state drops it; an inner one leaves it to the outer one still
    // running.
    if (began_) cache_->requestState_.reset();
}

std::uint64_t CDevCapsCache::SettingsState() const
{
    return requestState_ ? *requestState_ : PrinterSettingsState(printer_);
}

std::u16string CDevCapsCache::UserCapabilitiesKey(const std::u16string& userRoot)
{
    return userRoot + u"\\" + kCapsCacheKey;
}

std::u16string CDevCapsCache::GetEntryKey(const std::u16string& userRoot, const std::u16string& key)
{
    return UserCapabilitiesKey(userRoot) + u"\\" + key;
}

std::u16string CDevCapsCache::GetPrinterEntryKey(const std::u16string& key)
{
    return std::u16string(kCapsCacheKey) + u"\\" + key;
}

bool CDevCapsCache::GetUserPrinterKey(std::u16string& userRoot)
{
    std::u16string path;
    if (!CCurrentUserRegAccess::GetPrinterKeyPath(printer_, path)) return false;
    // A path alone is not enough: refusing a key that does not exist keeps the writers from
    // creating it. On false, userRoot is left as it was.
    if (!CCurrentUserRegAccess(path).KeyExists()) return false;
    userRoot = std::move(path);
    return true;
}

bool CDevCapsCache::WriteUserEntry(const std::u16string& key, const void* data, DWORD size, DWORD value, bool stamp)
{
    std::u16string root;
    if (!GetUserPrinterKey(root)) return false;
    CCurrentUserRegAccess entry(GetEntryKey(root, key));
    // The state is written after Data and Result, so a new entry cut short by a failed write has
    // none and reads as a miss. Without data, an older Data value stays in place. The outcome of
    // the time stamp does not reach the return value.
    if (data != nullptr && !entry.WriteBinary(kCapsData, data, size)) return false;
    if (!entry.WriteDword(kCapsResult, value)) return false;
    const std::array<BYTE, 8> state = StateBytes(SettingsState());
    if (!entry.WriteBinary(kCapsSettingsState, state.data(), static_cast<DWORD>(state.size()))) return false;
    if (stamp) WriteUserUpdateTime(key);
    return true;
}

bool CDevCapsCache::IsWrittenUnderCurrentSettings(const std::function<bool(void* buffer, DWORD size)>& read)
{
    std::array<BYTE, 8> stored{};
    return read(stored.data(), static_cast<DWORD>(stored.size())) &&
           stored == StateBytes(SettingsState());
}

bool CDevCapsCache::ReadUserEntry(const std::u16string& key, void* data, const CapsSizeOfCount& sizeOf,
                                  DWORD& length, DWORD& value)
{
    length = 0;
    std::u16string root;
    if (!GetUserPrinterKey(root)) return false;
    const std::u16string path = GetEntryKey(root, key);
    // Answers computed under other settings are rejected before Result or Data is read. On a miss
    // length is 0 and value is untouched.
    if (!IsWrittenUnderCurrentSettings(
            [&](void* buffer, DWORD size) { return ReadCapsUserBinary(path, kCapsSettingsState, buffer, size); }))
        return false;
    DWORD result = 0;
    if (!CCurrentUserRegAccess(path).ReadDword(kCapsResult, result)) return false;
    DWORD size = 0;
    if (!DataSizeOf(result, data, sizeOf, size)) return false;
    if (size != 0) {
        // With a buffer the read itself enforces the size; a bare count query only compares the
        // stored size and leaves length 0.
        if (data != nullptr ? !ReadCapsUserBinary(path, kCapsData, data, size)
                            : UserBinarySize(path, kCapsData) != size)
            return false;
        if (data != nullptr) length = size;
    }
    value = result;
    return true;
}

bool CDevCapsCache::WritePrinterEntry(const std::u16string& key, const void* data, DWORD size, DWORD value,
                                      bool stamp)
{
    const std::u16string subkey = GetPrinterEntryKey(key);
    // Same order as in WriteUserEntry, with the state after the answer it vouches for.
    if (data != nullptr && !SetPrinterDataBuffer(printer_, subkey, kCapsData, data, size)) return false;
    if (!SetPrinterDataDword(printer_, subkey, kCapsResult, value)) return false;
    const std::array<BYTE, 8> state = StateBytes(SettingsState());
    if (!SetPrinterDataBuffer(printer_, subkey, kCapsSettingsState, state.data(), static_cast<DWORD>(state.size())))
        return false;
    if (stamp) WritePrinterUpdateTime(key);
    return true;
}

bool CDevCapsCache::ReadPrinterEntry(const std::u16string& key, void* data, const CapsSizeOfCount& sizeOf,
                                     DWORD& length, DWORD& value)
{
    length = 0;
    const std::u16string subkey = GetPrinterEntryKey(key);
    if (!IsWrittenUnderCurrentSettings([&](void* buffer, DWORD size) {
            return ReadCapsPrinterBinary(printer_, subkey, kCapsSettingsState, buffer, size);
        }))
        return false;
    DWORD result = 0;
    if (!GetPrinterDataDword(printer_, subkey, kCapsResult, result)) return false;
    DWORD size = 0;
    if (!DataSizeOf(result, data, sizeOf, size)) return false;
    if (size != 0) {
        if (data != nullptr) {
            if (!ReadCapsPrinterBinary(printer_, subkey, kCapsData, data, size)) return false;
            length = size;
        } else {
            std::vector<BYTE> bytes;
            if (!GetPrinterDataBinary(printer_, subkey, kCapsData, bytes) || bytes.size() != size) return false;
        }
    }
    value = result;
    return true;
}

bool CDevCapsCache::IsUserEntryCurrent(const std::u16string& key)
{
    std::u16string root;
    if (!GetUserPrinterKey(root)) return false;
    SYSTEMTIME stored{};
    if (!ReadCapsUserBinary(GetEntryKey(root, key), kCapsUpdateTime, &stored, sizeof stored)) return false;
    SYSTEMTIME now{};
    GetSystemTime(&now);
    // The hour must match as well, so an entry ends with its hour: written at 10:59:58, it is
    // stale at 11:00:01 although only three seconds old.
    if (stored.wYear != now.wYear || stored.wMonth != now.wMonth || stored.wDay != now.wDay ||
        stored.wHour != now.wHour)
        return false;
    // A stamp later than now gives a negative difference, which is huge as unsigned and fails the
    // limit: 5 seconds ahead becomes 4294967291. An age of exactly ten seconds still passes.
    const unsigned age = static_cast<unsigned>((now.wMinute * 60 + now.wSecond) -
                                               (stored.wMinute * 60 + stored.wSecond));
    return age <= 10;
}

bool CDevCapsCache::IsEntryValid(const std::u16string& userRoot, const std::u16string& key, bool paper)
{
    // Reset first, so that a printer copy without a readable time leaves zero and
    // CopyPrinterTimeToUser writes nothing. The printer's time is kept even when the user's copy
    // does not match it.
    printerUpdateTime_ = FILETIME{};
    FILETIME userTime{}, printerTime{};
    const bool userRead = ReadCapsUserBinary(GetEntryKey(userRoot, key), kCapsUpdateTime, &userTime, sizeof userTime);
    const bool printerRead =
        ReadCapsPrinterBinary(printer_, GetPrinterEntryKey(key), kCapsUpdateTime, &printerTime, sizeof printerTime);
    if (printerRead) printerUpdateTime_ = printerTime;
    const bool ok = userRead && printerRead && SameFileTime(userTime, printerTime);
    if (!paper || !ok) return ok;

    // Reached only for a paper copy whose two stamps agree. The member is filled only when the
    // user's forms time differs from a past forms time; otherwise it stays zero and
    // WriteUserFormDBTime does nothing.
    formsTimeSeen_ = FILETIME{};
    FILETIME userForms{};
    if (!ReadCapsUserBinary(UserCapabilitiesKey(userRoot), kCapsFormDBTime, &userForms, sizeof userForms))
        userForms = FILETIME{};
    FILETIME forms{};
    if (!ReadPastFormsTime(forms)) return false;
    if (SameFileTime(userForms, forms)) return true;
    formsTimeSeen_ = forms;
    return false;
}

bool CDevCapsCache::IsFormDBCurrent()
{
    FILETIME stored{};
    if (!ReadCapsPrinterBinary(printer_, kCapsCacheKey, kCapsFormDBTime, &stored, sizeof stored)) return false;
    FILETIME forms{};
    return ReadPastFormsTime(forms) && SameFileTime(stored, forms);
}

bool CDevCapsCache::ReadPastFormsTime(FILETIME& forms)
{
    // Raised before the key is read, so the flag also stands when the key cannot be read. A forms
    // time equal to now is refused like a later one.
    formsClockAhead_ = true;
    if (!GetFormsKeyTime(forms)) return false;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    if (CompareFileTime(&now, &forms) <= 0) return false;
    formsClockAhead_ = false;
    return true;
}

bool CDevCapsCache::WritePrinterUpdateTime(const std::u16string& key)
{
    // With printerTime_ off nothing is written, and the call still counts as a success.
    if (!printerTime_) return true;
    return SetPrinterDataBuffer(printer_, GetPrinterEntryKey(key), kCapsUpdateTime, &creationTime_, sizeof creationTime_);
}

void CDevCapsCache::CopyPrinterTimeToUser(const std::u16string& key)
{
    std::u16string root;
    // The time comes from the last IsEntryValid call on this object, which must have been for the
    // same key. Copying the printer's value instead of the present time lets the next comparison
    // find the two equal.
    if (IsZeroFileTime(printerUpdateTime_) || !GetUserPrinterKey(root)) return;
    CCurrentUserRegAccess(GetEntryKey(root, key)).WriteBinary(kCapsUpdateTime, &printerUpdateTime_,
                                                              sizeof printerUpdateTime_);
}

bool CDevCapsCache::WritePrinterFormDBTime()
{
    FILETIME forms{};
    if (!GetFormsKeyTime(forms)) return false;
    return SetPrinterDataBuffer(printer_, kCapsCacheKey, kCapsFormDBTime, &forms, sizeof forms);
}

void CDevCapsCache::WriteUserFormDBTime()
{
    std::u16string root;
    if (IsZeroFileTime(formsTimeSeen_) || !GetUserPrinterKey(root)) return;
    CCurrentUserRegAccess(UserCapabilitiesKey(root)).WriteBinary(kCapsFormDBTime, &formsTimeSeen_, sizeof formsTimeSeen_);
}

bool CDevCapsCache::IsLocalPrinter()
{
    CPrinterInfoBuffer info(printer_, 4);
    // A failed query gives the same answer as a printer that is not local.
    if (!info.LoadPrinterInfo()) return false;
    return (reinterpret_cast<const PRINTER_INFO_4W*>(info.Get())->Attributes & PRINTER_ATTRIBUTE_LOCAL) != 0;
}

void CDevCapsCache::WriteUserUpdateTime(const std::u16string& key)
{
    std::u16string root;
    if (!GetUserPrinterKey(root)) return;
    // UTC in a SYSTEMTIME, the form IsUserEntryCurrent reads; a FILETIME would fail its size test.
    SYSTEMTIME now{};
    GetSystemTime(&now);
    CCurrentUserRegAccess(GetEntryKey(root, key)).WriteBinary(kCapsUpdateTime, &now, sizeof now);
}

}  // namespace Kvpf
