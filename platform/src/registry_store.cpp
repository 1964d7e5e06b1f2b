// Registry keys and values as rows of the machine database.
#include "registry_store.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "machine/machine.h"
#include "widetext.h"

namespace regstore {
namespace {

using machinedb::Error;
using machinedb::Transaction;

std::string Utf8(std::u16string_view text) { return machine::ToUtf8(text); }

DWORD Length16(const std::string& utf8) { return static_cast<DWORD>(machine::FromUtf8(utf8).size()); }

KeyId FindFoldedChild(Transaction& tx, KeyId parent, const std::string& folded)
{
    auto st = tx.Prepare("SELECT id FROM reg_keys WHERE parent = ?1 AND fold = ?2");
    st.Bind(1, parent).Bind(2, folded);
    return st.Step() ? st.Int(0) : 0;
}

// The keys found along paths, by (start key, folded path): a path is looked
// up one component at a time, a query each, and the same few printer paths
// are looked up over and over during a job. An entry of 0 says the path does
// not exist.
//
// The cache is used only inside a transaction, under the database's process
// lock. It is checked against the database's change stamp once per
// transaction (a transaction sees one snapshot): a commit of another process
// or thread's connection, a new root or a reopened connection empties it.
// Keys this process creates or deletes empty it at once; what was cached
// after that, in the same transaction, is dropped when the transaction ends,
// committed or rolled back.
struct RegPathCache {
    machinedb::ChangeStamp stamp;
    std::uint64_t checkedIn = 0;  // the transaction that compared the stamp
    std::uint64_t changedIn = 0;  // the transaction that created or deleted keys
    std::unordered_map<std::string, KeyId> ids;
};

constexpr std::size_t kRegPathCacheLimit = 4096;

RegPathCache& PathCache()
{
    static RegPathCache cache;
    return cache;
}

// The cache, current for the caller's transaction.
RegPathCache& CurrentPathCache()
{
    RegPathCache& cache = PathCache();
    const std::uint64_t transaction = machinedb::CurrentTransaction();
    if (cache.changedIn != 0 && cache.changedIn != transaction) {
        cache.ids.clear();
        cache.changedIn = 0;
        cache.checkedIn = 0;
    }
    if (cache.checkedIn != transaction) {
        const machinedb::ChangeStamp stamp = machinedb::CurrentChangeStamp();
        // This process's own commits are not compared: its key changes went
        // through KeysChanged, and a commit of values leaves the paths be.
        if (stamp.generation != cache.stamp.generation || stamp.connection != cache.stamp.connection ||
            stamp.dataVersion != cache.stamp.dataVersion)
            cache.ids.clear();
        cache.stamp = stamp;
        cache.checkedIn = transaction;
    }
    if (cache.ids.size() >= kRegPathCacheLimit) cache.ids.clear();
    return cache;
}

// Keys were created or deleted in the caller's transaction.
void KeysChanged()
{
    RegPathCache& cache = PathCache();
    cache.ids.clear();
    cache.changedIn = machinedb::CurrentTransaction();
}

std::string RegPathCacheKey(KeyId from) { return std::to_string(from) + ':'; }

// Walks the path from `from` as far as it exists: the deepest key found and
// how many components lead to it (all of them when the path exists).
KeyId WalkPath(Transaction& tx, KeyId from, const std::vector<std::u16string>& parts, std::size_t* matched)
{
    RegPathCache& cache = CurrentPathCache();
    std::string prefix = RegPathCacheKey(from);
    KeyId key = from;
    *matched = 0;
    for (const std::u16string& part : parts) {
        const std::string folded = Fold(part);
        if (*matched != 0) prefix += '\\';
        prefix += folded;
        KeyId child = 0;
        if (auto it = cache.ids.find(prefix); it != cache.ids.end()) {
            child = it->second;
        } else {
            child = FindFoldedChild(tx, key, folded);
            cache.ids.emplace(prefix, child);
        }
        if (child == 0) break;
        key = child;
        ++*matched;
    }
    return key;
}

void Touch(Transaction& tx, KeyId key)
{
    auto st = tx.Prepare("UPDATE reg_keys SET written = ?2 WHERE id = ?1");
    st.Bind(1, key).Bind(2, machinedb::NowFileTime()).Run();
}

}  // namespace

std::string Fold(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& c : folded) c = platform::FoldCase(c);
    return Utf8(folded);
}

std::vector<std::u16string> SplitPath(std::u16string_view path)
{
    std::vector<std::u16string> parts;
    if (path.empty()) return parts;
    if (path.front() == u'\\') throw Error(ERROR_BAD_PATHNAME, "registry path starts with a backslash");
    if (path.back() == u'\\') path.remove_suffix(1);
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) end = path.size();
        std::u16string_view part = path.substr(start, end - start);
        if (part.empty()) throw Error(ERROR_BAD_PATHNAME, "registry path with an empty component");
        if (part.size() > kMaxKeyNameLength) throw Error(ERROR_INVALID_PARAMETER, "registry key name too long");
        parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

bool Exists(Transaction& tx, KeyId key)
{
    auto st = tx.Prepare("SELECT 1 FROM reg_keys WHERE id = ?1");
    st.Bind(1, key);
    return st.Step();
}

KeyId FindPath(Transaction& tx, KeyId from, std::u16string_view path)
{
    const std::vector<std::u16string> parts = SplitPath(path);
    std::size_t matched = 0;
    const KeyId key = WalkPath(tx, from, parts, &matched);
    return matched == parts.size() ? key : 0;
}

KeyId CreatePath(Transaction& tx, KeyId from, std::u16string_view path, bool* created)
{
    const std::vector<std::u16string> parts = SplitPath(path);
    std::size_t matched = 0;
    KeyId key = WalkPath(tx, from, parts, &matched);
    if (matched < parts.size()) KeysChanged();
    for (std::size_t i = matched; i < parts.size(); ++i) {
        const std::u16string& part = parts[i];
        std::int64_t now = machinedb::NowFileTime();
        auto st = tx.Prepare("INSERT INTO reg_keys(parent, name, fold, written) VALUES(?1, ?2, ?3, ?4)");
        st.Bind(1, key).Bind(2, Utf8(part)).Bind(3, Fold(part)).Bind(4, now).Run();
        const KeyId child = tx.LastInsertId();
        Touch(tx, key);
        key = child;
    }
    if (created != nullptr) *created = matched < parts.size();
    return key;
}

std::optional<Value> GetValue(Transaction& tx, KeyId key, std::u16string_view name)
{
    auto st = tx.Prepare("SELECT name, type, data FROM reg_values WHERE key = ?1 AND fold = ?2");
    st.Bind(1, key).Bind(2, Fold(name));
    if (!st.Step()) return std::nullopt;
    return Value{machine::FromUtf8(st.Text(0)), static_cast<DWORD>(st.Int(1)), st.Blob(2)};
}

void SetValue(Transaction& tx, KeyId key, std::u16string_view name, DWORD type, const BYTE* data, size_t size)
{
    if (name.size() > kMaxValueNameLength) throw Error(ERROR_INVALID_PARAMETER, "registry value name too long");
    // A value keeps the name it was created with; only type and data change.
    auto st = tx.Prepare(
        "INSERT INTO reg_values(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    st.Bind(1, key).Bind(2, Utf8(name)).Bind(3, Fold(name)).Bind(4, static_cast<std::int64_t>(type));
    st.BindBlob(5, data, size).Run();
    Touch(tx, key);
}

bool DeleteValue(Transaction& tx, KeyId key, std::u16string_view name)
{
    auto st = tx.Prepare("DELETE FROM reg_values WHERE key = ?1 AND fold = ?2");
    st.Bind(1, key).Bind(2, Fold(name)).Run();
    if (tx.Changes() == 0) return false;
    Touch(tx, key);
    return true;
}

std::vector<Value> Values(Transaction& tx, KeyId key)
{
    std::vector<Value> values;
    auto st = tx.Prepare("SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY fold");
    st.Bind(1, key);
    while (st.Step()) values.push_back(Value{machine::FromUtf8(st.Text(0)), static_cast<DWORD>(st.Int(1)), st.Blob(2)});
    return values;
}

std::optional<Value> ValueAt(Transaction& tx, KeyId key, DWORD index)
{
    auto st = tx.Prepare("SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY fold LIMIT 1 OFFSET ?2");
    st.Bind(1, key).Bind(2, static_cast<std::int64_t>(index));
    if (!st.Step()) return std::nullopt;
    return Value{machine::FromUtf8(st.Text(0)), static_cast<DWORD>(st.Int(1)), st.Blob(2)};
}

std::optional<SubKey> SubKeyAt(Transaction& tx, KeyId key, DWORD index)
{
    auto st = tx.Prepare("SELECT name, written FROM reg_keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2");
    st.Bind(1, key).Bind(2, static_cast<std::int64_t>(index));
    if (!st.Step()) return std::nullopt;
    return SubKey{machine::FromUtf8(st.Text(0)), st.Int(1)};
}

KeyInfo Info(Transaction& tx, KeyId key)
{
    KeyInfo info;
    {
        auto st = tx.Prepare("SELECT name FROM reg_keys WHERE parent = ?1");
        st.Bind(1, key);
        while (st.Step()) {
            ++info.subKeys;
            info.maxSubKeyLength = std::max(info.maxSubKeyLength, Length16(st.Text(0)));
        }
    }
    {
        auto st = tx.Prepare("SELECT name, length(data) FROM reg_values WHERE key = ?1");
        st.Bind(1, key);
        while (st.Step()) {
            ++info.values;
            info.maxValueNameLength = std::max(info.maxValueNameLength, Length16(st.Text(0)));
            info.maxValueSize = std::max(info.maxValueSize, static_cast<DWORD>(st.Int(1)));
        }
    }
    auto st = tx.Prepare("SELECT written FROM reg_keys WHERE id = ?1");
    st.Bind(1, key);
    if (st.Step()) info.written = st.Int(0);
    return info;
}

bool HasSubKeys(Transaction& tx, KeyId key)
{
    auto st = tx.Prepare("SELECT 1 FROM reg_keys WHERE parent = ?1 LIMIT 1");
    st.Bind(1, key);
    return st.Step();
}

void DeleteTree(Transaction& tx, KeyId key, bool includeSelf)
{
    // The sub-tree is walked by the database (a recursive query), not by
    // recursion here; values go first, while the keys still link the tree.
    KeyId parent = 0;
    {
        auto st = tx.Prepare("SELECT parent FROM reg_keys WHERE id = ?1");
        st.Bind(1, key);
        if (st.Step()) parent = st.Int(0);
    }
    auto values = tx.Prepare(
        "DELETE FROM reg_values WHERE key IN (WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
        "SELECT k.id FROM reg_keys k JOIN tree t ON k.parent = t.id) SELECT id FROM tree)");
    values.Bind(1, key).Run();
    auto keys = tx.Prepare(
        "DELETE FROM reg_keys WHERE id IN (WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
        "SELECT k.id FROM reg_keys k JOIN tree t ON k.parent = t.id) SELECT id FROM tree) AND id <> ?2");
    KeysChanged();
    keys.Bind(1, key).Bind(2, includeSelf ? KeyId{0} : key).Run();
    Touch(tx, includeSelf ? parent : key);
}

LONG CopyOut(const std::vector<BYTE>& data, BYTE* buffer, DWORD capacity)
{
    if (data.size() > capacity || (buffer == nullptr && !data.empty())) return ERROR_MORE_DATA;
    if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
    return ERROR_SUCCESS;
}

}  // namespace regstore
