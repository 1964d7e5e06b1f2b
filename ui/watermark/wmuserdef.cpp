/*
 * Keeps the user's own watermarks in the registry, one subkey per watermark, and moves them to and
 * from the current settings. One table of rows drives reading, writing, applying and comparing,
 * with a UserValue as the carrier between the data manager and the registry. Saving and loading
 * both collect a full set of values before they change anything, so an unreadable value leaves the
 * target as it was. The path set by Build is the root of every entry, and a number called Order in
 * each subkey gives the listing its sequence.
 */
#include "watermark/wmuserdef.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "currentuserregaccess.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "spooler/userregistrypath.h"
#include "support/convert.h"
#include "watermark/watermarkrecord.h"

namespace Kvpf {

namespace {

// Picks the storage form: kOption and kWide are both registry strings read through GetOptionA, and
// differ in being set through SetOptionA or SetOptionW; kFont is binary and kNumber a DWORD.
enum class UserValueKind { kOption, kWide, kFont, kNumber };

struct UserValueRow {
    // Serves both as the data manager's setting name and as the registry value name, so a changed
    // string no longer finds the values already stored.
    const char* setting;
    UserValueKind kind;
};

// The values of an entry after "Order", in the order they are written.
constexpr UserValueRow kUserValueRows[] = {
    {"wmType", UserValueKind::kOption},
    {"wmText", UserValueKind::kWide},
    {"wmBitmap", UserValueKind::kWide},
    {"wmTimeFormat", UserValueKind::kOption},
    {"wmLogfont", UserValueKind::kFont},
    {"wmColor", UserValueKind::kNumber},
    {"wmAngle", UserValueKind::kNumber},
    {"wmDensity", UserValueKind::kNumber},
    {"wmScale", UserValueKind::kNumber},
    {"wmPosition", UserValueKind::kOption},
    {"wmHorizontal", UserValueKind::kNumber},
    {"wmVertical", UserValueKind::kNumber},
    {"wmRepeatOnWholePage", UserValueKind::kOption},
    {"wmBorder", UserValueKind::kOption},
};

// One value of a watermark, read from the settings or from an entry.
struct UserValue {
    std::u16string text;
    // Filled for kFont only: kWatermarkLogfontSize bytes when read from the settings, the stored
    // length when read from an entry.
    std::vector<BYTE> bytes;
    DWORD number = 0;
};

std::u16string UserValueName(const char* setting) { return Utf8ToWide(setting); }

// A setting's value as its row stores it; nothing when it cannot be read.
std::optional<UserValue> ReadSettingValue(IDataMgr& dataMgr, const UserValueRow& row)
{
    UserValue value;
    switch (row.kind) {
    case UserValueKind::kOption:
    case UserValueKind::kWide: {
        // An empty text is a value too (the wide read refuses it).
        std::string text;
        if (dataMgr.GetOptionA(row.setting, text) != S_OK) return std::nullopt;
        value.text = Utf8ToWide(text);
        break;
    }
    case UserValueKind::kFont: {
        value.bytes.assign(kWatermarkLogfontSize, 0);
        DWORD size = kWatermarkLogfontSize;
        if (dataMgr.GetOptionString(row.setting, value.bytes.data(), &size) != S_OK) return std::nullopt;
        break;
    }
    case UserValueKind::kNumber: {
        std::int32_t number = 0;
        if (dataMgr.GetOptionInt(row.setting, number) != S_OK) return std::nullopt;
        // The cast keeps the 32 bits and ApplySettingValue casts them back: -45 is stored as
        // 0xFFFFFFD3 and returns as -45.
        value.number = static_cast<DWORD>(number);
        break;
    }
    }
    return value;
}

// An entry's stored value; nothing when missing, of the wrong type or (the
// font) longer than a LOGFONTW.
std::optional<UserValue> ReadStoredValue(CCurrentUserRegAccess& entry, const UserValueRow& row)
{
    UserValue value;
    const std::u16string name = UserValueName(row.setting);
    switch (row.kind) {
    case UserValueKind::kOption:
    case UserValueKind::kWide:
        if (!entry.ReadString(name, value.text)) return std::nullopt;
        break;
    case UserValueKind::kFont: {
        value.bytes.assign(kWatermarkLogfontSize, 0);
        DWORD length = kWatermarkLogfontSize;
        if (!entry.ReadBinary(name, value.bytes.data(), length)) return std::nullopt;
        // Cutting to the length read lets SameUserValue compare just the stored bytes and
        // ApplySettingValue zero the remainder.
        value.bytes.resize(length);
        break;
    }
    case UserValueKind::kNumber:
        if (!entry.ReadDword(name, value.number)) return std::nullopt;
        break;
    }
    return value;
}

bool WriteStoredValue(CCurrentUserRegAccess& entry, const UserValueRow& row, const UserValue& value)
{
    const std::u16string name = UserValueName(row.setting);
    switch (row.kind) {
    case UserValueKind::kOption:
    case UserValueKind::kWide: return entry.WriteString(name, value.text);
    case UserValueKind::kFont:
        return entry.WriteBinary(name, value.bytes.data(), static_cast<DWORD>(value.bytes.size()));
    case UserValueKind::kNumber: return entry.WriteDword(name, value.number);
    }
    return false;
}

void ApplySettingValue(IDataMgr& dataMgr, const UserValueRow& row, const UserValue& value)
{
    switch (row.kind) {
    case UserValueKind::kOption: dataMgr.SetOptionA(row.setting, WideToUtf8(value.text)); break;
    case UserValueKind::kWide: dataMgr.SetOptionW(row.setting, value.text); break;
    case UserValueKind::kFont: {
        // A shorter stored font keeps zeros in the members it lacks.
        BYTE font[kWatermarkLogfontSize] = {};
        std::memcpy(font, value.bytes.data(), std::min<std::size_t>(value.bytes.size(), sizeof(font)));
        dataMgr.SetOptionString(row.setting, font, kWatermarkLogfontSize);
        break;
    }
    case UserValueKind::kNumber: dataMgr.SetOptionInt(row.setting, static_cast<std::int32_t>(value.number)); break;
    }
}

// The two values are not interchangeable: a stored font matches when it is a prefix of the current
// one, so 60 stored bytes equal to the first 60 count as the same, while a stored font longer than
// the current one differs.
bool SameUserValue(const UserValueRow& row, const UserValue& current, const UserValue& stored)
{
    switch (row.kind) {
    case UserValueKind::kOption:
    case UserValueKind::kWide: return current.text == stored.text;
    case UserValueKind::kFont:
        // As many bytes as are stored.
        return stored.bytes.size() <= current.bytes.size() &&
               std::equal(stored.bytes.begin(), stored.bytes.end(), current.bytes.begin());
    case UserValueKind::kNumber: return current.number == stored.number;
    }
    return false;
}

bool ReadWideSetting(IDataMgr& dataMgr, const char* setting, std::u16string& text)
{
    std::string narrow;
    if (dataMgr.GetOptionA(setting, narrow) != S_OK) return false;
    text = Utf8ToWide(narrow);
    return true;
}

}  // namespace

CWaterMarkUserDef::CWaterMarkUserDef(IDataMgr* dataMgr, const std::u16string& keyName) { Build(dataMgr, keyName); }

// Joins the user path and keyName with a backslash; DeleteAll later splits the path at its last
// backslash to reach the parent key.
void CWaterMarkUserDef::Build(IDataMgr* dataMgr, const std::u16string& keyName)
{
    HANDLE printer = dataMgr != nullptr ? dataMgr->GetPrinterHandle() : nullptr;
    if (printer != nullptr) {
        keyPath_ = GetUserRegistryPath(printer) + u"\\" + keyName;
        return;
    }
    // Without a printer the key is the data manager's own description's
    // (the undefined one without either), never the description another
    // printer of the process left in the description cache.
    IDeviceModelMgr* manager = dataMgr != nullptr ? dataMgr->GetDeviceModelMgr() : nullptr;
    keyPath_ = GetUserRegistryPath(manager != nullptr ? manager->GetDeviceDescription() : nullptr) + u"\\" + keyName;
}

// Names are escaped here and in Delete and unescaped in EnumKeys, so these places must keep to the
// same encoding or entries are no longer found.
std::u16string CWaterMarkUserDef::EntryPath(const std::u16string& name) const
{
    return keyPath_ + u"\\" + EscapeToHex4(name);
}

// Lists the names by their Order, using it as an index into as many slots as there are keys. A
// number that is too large or already taken sends the name to the end instead of losing it: keys
// A, B and C with orders 0, 2 and 2 put A in slot 0, B in slot 2 and C in the tail, giving A, B,
// C. A store that does not exist yet is an empty list, not an error.
HRESULT CWaterMarkUserDef::EnumKeys(std::vector<std::u16string>& names)
{
    names.clear();
    CCurrentUserRegAccess store(keyPath_);
    if (!store.KeyExists()) return S_OK;
    std::vector<std::u16string> keys;
    if (!store.EnumSubKeys(keys)) return E_FAIL;
    const std::size_t count = keys.size();
    std::vector<std::optional<std::u16string>> slots(count);
    std::vector<std::u16string> unplaced;
    for (const std::u16string& key : keys) {
        DWORD order = 0;
        // An entry without a readable Order competes for slot 0, and joins the tail when another
        // entry holds it.
        if (!CCurrentUserRegAccess(keyPath_ + u"\\" + key).ReadDword(u"Order", order)) order = 0;
        std::u16string name = UnescapeFromHex4(key);
        if (order < count && !slots[order]) {
            slots[order] = std::move(name);
        } else {
            unplaced.push_back(std::move(name));
        }
    }
    // Slots can stay empty when the numbers have gaps or duplicates; they are skipped, so the list
    // has no blank names.
    for (auto& slot : slots)
        if (slot) names.push_back(std::move(*slot));
    names.insert(names.end(), unplaced.begin(), unplaced.end());
    return S_OK;
}

// A listing that fails counts as not found, which makes ReadEntry refuse the name.
bool CWaterMarkUserDef::Exists(const std::u16string& name)
{
    std::vector<std::u16string> names;
    if (EnumKeys(names) != S_OK) return false;
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Counts the subkeys without reading them; 0 stands for a missing store as well as for one that
// cannot be enumerated.
DWORD CWaterMarkUserDef::GetCount()
{
    CCurrentUserRegAccess store(keyPath_);
    std::vector<std::u16string> keys;
    if (!store.KeyExists() || !store.EnumSubKeys(keys)) return 0;
    return static_cast<DWORD>(keys.size());
}

// One less than the number of "Watermark" options, so 11 options allow 10 entries. A result of 0
// makes Save refuse new entries, while existing ones can still be overwritten.
DWORD CWaterMarkUserDef::GetMaxCount(IDataMgr* dataMgr)
{
    std::vector<std::string> options;
    if (dataMgr == nullptr || dataMgr->EnumOptionsToVector("Watermark", options, 0) != S_OK || options.empty())
        return 0;
    return static_cast<DWORD>(options.size() - 1);
}

// Overwrites an entry of the same name or adds a new one. The limit applies to new entries only,
// and an overwritten entry keeps its Order and thus its place in the list.
HRESULT CWaterMarkUserDef::Save(IDataMgr* dataMgr, const std::u16string& name)
{
    if (dataMgr == nullptr || name.empty()) return E_FAIL;
    std::vector<UserValue> values;
    for (const UserValueRow& row : kUserValueRows) {
        std::optional<UserValue> value = ReadSettingValue(*dataMgr, row);
        if (!value) return E_FAIL;
        values.push_back(std::move(*value));
    }
    CCurrentUserRegAccess entry(EntryPath(name));
    const bool isNew = !Exists(name);
    // The count doubles as the new entry's Order: with three entries numbered 0 to 2 the new one
    // gets 3 and is listed last.
    const DWORD count = isNew ? GetCount() : 0;
    if (isNew && count >= GetMaxCount(dataMgr)) return E_FAIL;
    bool written = !isNew || entry.WriteDword(u"Order", count);
    for (std::size_t i = 0; written && i < std::size(kUserValueRows); ++i)
        written = WriteStoredValue(entry, kUserValueRows[i], values[i]);
    if (written) return S_OK;
    // A new entry that could not be written whole goes again: left behind,
    // it would be listed under the name while it cannot be read back.
    if (isNew) Delete(name);
    return E_FAIL;
}

// Loads an entry into the settings; the first setting changes only after every row has been read,
// so an incomplete entry fails without a half-applied watermark.
HRESULT CWaterMarkUserDef::ReadEntry(IDataMgr* dataMgr, const std::u16string& name)
{
    if (dataMgr == nullptr || name.empty() || !Exists(name)) return E_FAIL;
    CCurrentUserRegAccess entry(EntryPath(name));
    std::vector<UserValue> values;
    for (const UserValueRow& row : kUserValueRows) {
        std::optional<UserValue> value = ReadStoredValue(entry, row);
        if (!value) return E_FAIL;
        values.push_back(std::move(*value));
    }
    // Must be read before the loop below overwrites "wmType", since the PostScript rule depends on
    // the type having changed.
    std::string oldType;
    dataMgr->GetOptionA("wmType", oldType);
    // The name is not a table row; IsModified and SaveOrReloadCurrent use this setting to find the
    // entry again.
    dataMgr->SetOptionW("wmName", name);
    for (std::size_t i = 0; i < std::size(kUserValueRows); ++i) ApplySettingValue(*dataMgr, kUserValueRows[i], values[i]);
    // A bitmap cannot be printed transparently on PostScript printers.
    std::string pdl;
    std::string options;
    std::string newType;
    // Applies only when loading switched the type to "Bitmap"; if it was "Bitmap" before, a chosen
    // "Transparency" stays.
    if (dataMgr->GetOptionA("PDLKind", pdl) == S_OK && pdl == "PS" &&
        dataMgr->GetOptionA("WatermarkOptions", options) == S_OK && options == "Transparency" &&
        dataMgr->GetOptionA("wmType", newType) == S_OK && newType != oldType && newType == "Bitmap")
        dataMgr->SetOptionA("WatermarkOptions", "Background");
    return S_OK;
}

// Stops at the first row that differs or cannot be read on either side, so a name without a stored
// entry counts as modified. Without a data manager or a readable name the answer is false.
bool CWaterMarkUserDef::IsModified(IDataMgr* dataMgr)
{
    std::u16string name;
    if (dataMgr == nullptr || !ReadWideSetting(*dataMgr, "wmName", name)) return false;
    CCurrentUserRegAccess entry(EntryPath(name));
    for (const UserValueRow& row : kUserValueRows) {
        const std::optional<UserValue> current = ReadSettingValue(*dataMgr, row);
        const std::optional<UserValue> stored = ReadStoredValue(entry, row);
        if (!current || !stored || !SameUserValue(row, *current, *stored)) return true;
    }
    return false;
}

// With reload the stored entry replaces the current settings; otherwise the settings are written
// to the entry named in "wmName".
HRESULT CWaterMarkUserDef::SaveOrReloadCurrent(IDataMgr* dataMgr, bool reload)
{
    std::u16string name;
    if (dataMgr == nullptr || !ReadWideSetting(*dataMgr, "wmName", name)) return E_FAIL;
    return reload ? ReadEntry(dataMgr, name) : Save(dataMgr, name);
}

// Deletes an entry and closes the gap in the numbering: removing order 1 from 0, 1, 2, 3 turns 2
// into 1 and 3 into 2. Save relies on this when it takes the count as the next number.
HRESULT CWaterMarkUserDef::Remove(const std::u16string& name)
{
    std::vector<std::u16string> names;
    if (EnumKeys(names) != S_OK) return E_FAIL;
    const auto found = std::find(names.begin(), names.end(), name);
    if (name.empty() || found == names.end()) return E_FAIL;
    std::map<std::u16string, DWORD> renumbered;
    for (auto later = found + 1; later != names.end(); ++later) {
        CCurrentUserRegAccess entry(EntryPath(*later));
        DWORD order = 0;
        // Order 0 is left alone because subtracting 1 would wrap the DWORD to 0xFFFFFFFF.
        if (!entry.ReadDword(u"Order", order) || order == 0) continue;
        // Remembers the old number of each entry actually rewritten, so that a failed deletion can
        // restore exactly those.
        if (entry.WriteDword(u"Order", order - 1)) renumbered.emplace(*later, order);
    }
    const HRESULT deleted = Delete(name);
    if (deleted != S_OK)
        for (const auto& [later, order] : renumbered) CCurrentUserRegAccess(EntryPath(later)).WriteDword(u"Order", order);
    return deleted;
}

// Removes the key without renumbering the others. Save can use it directly to take back a new
// entry, whose number is the last; elsewhere Remove closes the gap.
HRESULT CWaterMarkUserDef::Delete(const std::u16string& name)
{
    CCurrentUserRegAccess store(keyPath_);
    if (!store.KeyExists()) return E_FAIL;
    return store.DeleteKey(EscapeToHex4(name)) ? S_OK : E_FAIL;
}

HRESULT CWaterMarkUserDef::DeleteAll()
{
    CCurrentUserRegAccess store(keyPath_);
    std::vector<std::u16string> keys;
    if (!store.KeyExists()) return S_OK;
    if (!store.EnumSubKeys(keys)) return E_FAIL;
    bool deleted = true;
    // The keys come from the enumeration already escaped and are passed on unchanged. DeleteKey
    // stands before the && so that one failure does not stop the remaining deletions.
    for (const std::u16string& key : keys) deleted = store.DeleteKey(key) && deleted;
    if (!deleted) return E_FAIL;
    // The store's own key is deleted through its parent, and only once all entries are gone: a
    // path "A\B" opens "A" and deletes "B".
    const std::size_t slash = keyPath_.rfind(u'\\');
    if (slash == std::u16string::npos) return E_FAIL;
    CCurrentUserRegAccess parent(keyPath_.substr(0, slash));
    return parent.DeleteKey(keyPath_.substr(slash + 1)) ? S_OK : E_FAIL;
}

}  // namespace Kvpf
