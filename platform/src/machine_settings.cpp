// Machine settings: the "settings" table of the machine database, read
// through a cache that is checked against the database files on each call.
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>
#include <string>
#include <utility>

#include "machine_db.h"
#include "machine/machine.h"

namespace {

const std::map<std::string, std::string>& DefaultSettings()
{
    static const std::map<std::string, std::string> defaults = {
        {"user", "User"},
        {"computer", "PRINTSERVER"},
        {"acp", "1252"},
        {"country", "1"},
        {"measure", "1"},
        {"decimal", "."},
        {"os_version", "10.0.19045"},
        {"language", "en-US"},
        {"clock", ""},
        {"utc_offset_minutes", "0"},
        {"print_host_image", "splwow64"},
        {"logpixels", "96"},
        {"max_bitmap_pixels", "268435456"},
        {"component_wait_ms", "60000"},
    };
    return defaults;
}

// Size and modification time of a file, -1 when it is missing. Any commit by
// any process changes those of the database or of its log.
struct FileStamp {
    std::int64_t time = -1;
    std::int64_t size = -1;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_size)};
}

struct Stamp {
    std::string root;
    FileStamp database;
    FileStamp log;
    FileStamp legacy;
    bool operator==(const Stamp&) const = default;
};

Stamp CurrentStamp()
{
    Stamp stamp;
    stamp.root = machine::Root();
    stamp.database = StampOf(stamp.root + "/machine.db");
    stamp.log = StampOf(stamp.root + "/machine.db-wal");
    // The older file counts only while there is no database.
    if (stamp.database.size < 0) stamp.legacy = StampOf(stamp.root + "/machine.ini");
    return stamp;
}

struct SettingsCache {
    std::mutex lock;
    bool valid = false;
    Stamp stamp;
    std::map<std::string, std::string> values;
};

SettingsCache& Cache()
{
    static SettingsCache cache;
    return cache;
}

std::atomic<std::uint64_t> g_generation{0};

void CountRootChange() { g_generation.fetch_add(1, std::memory_order_acq_rel); }

// Reads every stored setting. A root without a database keeps the settings
// of its older machine.ini; the database is not made just to read.
std::map<std::string, std::string> ReadSettings(const Stamp& stamp)
{
    if (stamp.database.size < 0) return machinedb::LegacySettings(stamp.root);
    std::map<std::string, std::string> values;
    machinedb::Transaction tx(machinedb::Mode::Read);
    machinedb::Statement st = tx.Prepare("SELECT name, value FROM settings");
    while (st.Step()) values[st.Text(0)] = st.Text(1);
    return values;
}

// Answers `read` over the stored settings, all read from one look at the
// database. Never holds the cache's lock while reading: that takes the
// database's lock, and a thread inside a transaction may ask for a setting.
template <typename Read>
auto ReadStored(const Read& read)
{
    SettingsCache& cache = Cache();
    const Stamp stamp = CurrentStamp();
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        if (cache.valid && cache.stamp == stamp) return read(cache.values);
    }
    std::map<std::string, std::string> values;
    try {
        values = ReadSettings(stamp);
    } catch (const std::exception&) {
        // An unreadable database answers with what was read last; the
        // failure itself is reported by the calls that need the database.
        std::lock_guard<std::mutex> guard(cache.lock);
        if (cache.valid && cache.stamp.root == stamp.root) return read(cache.values);
        return read(std::map<std::string, std::string>());
    }
    std::lock_guard<std::mutex> guard(cache.lock);
    cache.valid = true;
    cache.stamp = stamp;
    cache.values = std::move(values);
    return read(cache.values);
}

// The stored value of the setting, else its default, else empty.
std::string ValueOrDefault(const std::map<std::string, std::string>& values, const std::string& name)
{
    auto stored = values.find(name);
    if (stored != values.end()) return stored->second;
    auto def = DefaultSettings().find(name);
    return def != DefaultSettings().end() ? def->second : std::string();
}

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

namespace machinedb {

std::map<std::string, std::string> LegacySettings(const std::string& root)
{
    std::map<std::string, std::string> values;
    std::ifstream in(root + "/machine.ini");
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos || line.empty() || line[0] == '#') continue;
        values[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    return values;
}

std::uint64_t SettingsGeneration()
{
    static const bool listening = [] {
        machine::OnRootChanged(CountRootChange);
        return true;
    }();
    (void)listening;
    return g_generation.load(std::memory_order_acquire);
}

}  // namespace machinedb

namespace machine {

std::vector<std::string> Settings(std::initializer_list<std::string> names)
{
    return ReadStored([&](const std::map<std::string, std::string>& values) {
        std::vector<std::string> found;
        found.reserve(names.size());
        for (const std::string& name : names) found.push_back(ValueOrDefault(values, name));
        return found;
    });
}

std::string Setting(const std::string& name)
{
    return ReadStored([&](const std::map<std::string, std::string>& values) { return ValueOrDefault(values, name); });
}

BOOL SetSetting(const std::string& name, const std::string& value)
{
    try {
        machinedb::Transaction tx(machinedb::Mode::Write);
        tx.Prepare("INSERT INTO settings(name, value) VALUES(?1, ?2) ON CONFLICT(name) DO UPDATE SET value = ?2")
            .Bind(1, name)
            .Bind(2, value)
            .Run();
        tx.Commit();
    } catch (const std::exception& e) {
        SetLastError(machinedb::CodeOf(e));
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(Cache().lock);
        Cache().valid = false;
    }
    g_generation.fetch_add(1, std::memory_order_acq_rel);
    return TRUE;
}

DWORD SettingNumber(const std::string& name)
{
    std::string v = Setting(name);
    return static_cast<DWORD>(std::strtoul(v.c_str(), nullptr, 10));
}

}  // namespace machine
