// Machine settings: the "settings" table of the machine database, read
// through a cache that is checked against the database files on each call
// (a look at the files only when the root folder saw a change since the
// last look).
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <cctype>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <vector>
#include <string>
#include <utility>

#include "machine_db.h"
#include "machine/machine.h"
#include "utf8.h"
#include "win/sysinfo.h"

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

// The settings that hold a number and the numbers each takes; an empty
// value is taken only by a setting without a default (it stands for "not
// set": the code page derived, the switch off, no delay).
struct NumberSetting {
    const char* name;
    long long lowest;
    long long highest;
};

constexpr NumberSetting kNumberSettings[] = {
    {"acp", 1, 65535},
    {"oemcp", 1, 65535},
    {"country", 1, 65535},
    {"measure", 0, 1},
    {"utc_offset_minutes", -1440, 1440},
    {"ie_protected_mode", 0, 1},
    {"logpixels", 24, 1200},
    {"component_wait_ms", 0, 999999999},
    {"max_bitmap_pixels", 1, 268435456},
    {"accountprompt_delay_ms", 0, 999999999},
};

const NumberSetting* FindNumberSetting(const std::string& name)
{
    for (const NumberSetting& row : kNumberSettings)
        if (name == row.name) return &row;
    return nullptr;
}

// A whole decimal number: an optional '-', then digits, nothing else.
bool ReadWholeNumber(const std::string& text, long long& value)
{
    const bool negative = !text.empty() && text[0] == '-';
    const char* first = text.data() + (negative ? 1 : 0);
    const char* const last = text.data() + text.size();
    long long magnitude = 0;
    const auto [end, error] = std::from_chars(first, last, magnitude, 10);
    if (first == last || *first == '-' || *first == '+' || error != std::errc() || end != last) return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

// The value as a refusal quotes it.
std::string Quoted(const std::string& value) { return machine::QuotedText(value); }

// Why the text is no user name; empty when it is one. A user name names the
// user's registry hive and is the one folder name of the user's profile
// (C:\Users\NAME): it is valid UTF-8 of 1 to kMaxUserNameBytes bytes, holds
// none of the characters an account name refuses (the path separators among
// them) and no control character, is neither "." nor "..", neither begins
// nor ends with a blank nor ends with a dot (a folder name does not), is no
// device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1 to COM9 and LPT1 to
// LPT9, COM¹ to COM³ and LPT¹ to LPT³ with a superscript digit, in any case,
// with or without an extension) and names none of the profile folders all
// users share (Public, Default, All Users, Default User).
std::string UserNameRefusal(const std::string& value)
{
    std::u16string wide;
    if (platform::DecodeUtf8(reinterpret_cast<const unsigned char*>(value.data()), value.size(), true, wide) !=
        platform::Outcome::Ok)
        return Quoted(value) + " is no user name: it is not valid UTF-8";
    const bool badCharacter = std::any_of(value.begin(), value.end(), [](unsigned char c) {
        return c < 0x20 || c == 0x7F || std::strchr("\\/\"[]:;|=,+*?<>", c) != nullptr;
    });
    if (value.empty() || badCharacter)
        return Quoted(value) + " is no user name (at least one character, none of \\ / \" [ ] : ; | = , + * ? "
               "< > or a control character)";
    if (value.front() == ' ' || value.back() == ' ' || value.back() == '.')
        return Quoted(value) + " is no user name: a user's folder is named after it, and a folder name neither "
               "begins nor ends with a blank nor ends with a dot";
    if (value.size() > machine::kMaxUserNameBytes)
        return Quoted(value) + " is no user name: it has more than " + std::to_string(machine::kMaxUserNameBytes) +
               " bytes";
    // No folder bears a device's name, in any case and whatever follows it
    // after a dot ("nul.txt"); and the profile folders the machine keeps for
    // all its users are no one user's own.
    auto upper = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return text;
    };
    std::string base = upper(value.substr(0, value.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    // The system numbers serial and parallel ports 1 to 9, and reserves the
    // superscript digits one to three (U+00B9, U+00B2, U+00B3) as well.
    const std::string port = base.substr(0, 3);
    const std::string digit = base.size() > 3 ? base.substr(3) : std::string();
    const bool numbered = (port == "COM" || port == "LPT") &&
                          ((digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" ||
                           digit == "\xC2\xB2" || digit == "\xC2\xB3");
    if (numbered || base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
        base == "CONOUT$")
        return Quoted(value) + " is no user name: " + base + " is the name of a device, which no folder can bear";
    for (const char* shared : {"Public", "Default", "All Users", "Default User"})
        if (upper(value) == upper(shared))
            return Quoted(value) + " is no user name: C:\\Users\\" + shared +
                   " is a profile folder the machine keeps for all its users, no one user's own";
    return {};
}

// Why the text is no computer name; empty when it is one. The name the
// system keeps for the computer (GetComputerNameW), which the machine goes
// by on the network and a job's header carries, has 1 to
// MAX_COMPUTERNAME_LENGTH (15) characters, each a letter A to Z in either
// case, a digit or a hyphen, and is not digits alone.
std::string ComputerNameRefusal(const std::string& value)
{
    const auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    const bool allowed = std::all_of(value.begin(), value.end(), [&](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || digit(c) || c == '-';
    });
    if (!value.empty() && value.size() <= MAX_COMPUTERNAME_LENGTH && allowed &&
        !std::all_of(value.begin(), value.end(), digit))
        return {};
    return Quoted(value) + " is no computer name (1 to " + std::to_string(MAX_COMPUTERNAME_LENGTH) +
           " letters A to Z, digits and hyphens, not digits alone)";
}

// Why the text is no separator of numbers ("decimal", "thousand"); empty
// when it is one. The locale keeps a separator in four characters with its
// closing zero: 1 to 3 characters (none for "thousand": the language's
// own), valid UTF-8, none a digit or a control character.
std::string SeparatorRefusal(const std::string& name, const std::string& value)
{
    std::u16string wide;
    const bool utf8 = platform::DecodeUtf8(reinterpret_cast<const unsigned char*>(value.data()), value.size(), true,
                                           wide) == platform::Outcome::Ok;
    const bool allowed = std::none_of(value.begin(), value.end(), [](unsigned char c) {
        return c < 0x20 || c == 0x7F || (c >= '0' && c <= '9');
    });
    const std::size_t least = name == "thousand" ? 0 : 1;
    if (utf8 && allowed && wide.size() >= least && wide.size() <= 3) return {};
    return Quoted(value) + " is no value of " + name + " (" + (least == 0 ? "empty or " : "") +
           "1 to 3 characters, none a digit or a control character)";
}

// Why the text is no version of the system ("os_version"); empty when it is
// one: MAJOR.MINOR or MAJOR.MINOR.BUILD, each a whole number of at most 10
// digits up to 4294967295.
std::string VersionRefusal(const std::string& value)
{
    std::size_t parts = 0;
    bool good = true;
    for (std::size_t start = 0; good && start <= value.size(); ++parts) {
        std::size_t dot = value.find('.', start);
        if (dot == std::string::npos) dot = value.size();
        long long number = 0;
        const std::string part = value.substr(start, dot - start);
        good = !part.empty() && part.size() <= 10 && part.find('-') == std::string::npos &&
               ReadWholeNumber(part, number) && number <= 4294967295LL;
        start = dot + 1;
    }
    if (good && (parts == 2 || parts == 3)) return {};
    return Quoted(value) + " is no value of os_version (MAJOR.MINOR or MAJOR.MINOR.BUILD, whole numbers up to "
           "4294967295, as 10.0.19045)";
}

// Why the text is no list of languages ("language"); empty when it is one:
// empty (the system's own), or language names separated by ";" or ","
// (blanks around them allowed), each of 2 to 84 letters, digits, hyphens
// and underscores (a locale name: en-US, zh-Hans-CN), 255 characters in all
// at most.
std::string LanguageRefusal(const std::string& value)
{
    bool good = value.size() <= 255;
    for (std::size_t start = 0; good && !value.empty() && start <= value.size();) {
        std::size_t end = value.find_first_of(";,", start);
        if (end == std::string::npos) end = value.size();
        std::string name = value.substr(start, end - start);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        good = name.size() >= 2 && name.size() <= 84 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
                   return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_';
               });
        start = end + 1;
    }
    if (good) return {};
    return Quoted(value) + " is no value of language (empty, or locale names as en-US separated by ; or , of 2 to "
           "84 letters, digits, hyphens and underscores each, 255 characters in all at most)";
}

// Why the value is no value of the setting; empty when it is one.
std::string RefusalOf(const std::string& name, const std::string& value)
{
    if (name == "user") return UserNameRefusal(value);
    if (name == "computer") return ComputerNameRefusal(value);
    if (name == "decimal" || name == "thousand") return SeparatorRefusal(name, value);
    if (name == "os_version") return VersionRefusal(value);
    if (name == "language") return LanguageRefusal(value);
    if (name == "clock") {
        if (value.empty() || machine::IsClockText(value)) return {};
        return Quoted(value) + " is no value of clock (a local time \"YYYY-MM-DD hh:mm:ss\" of a day that exists, "
               "or empty for the real clock)";
    }
    const NumberSetting* number = FindNumberSetting(name);
    if (number == nullptr) return {};
    long long parsed = 0;
    if (value.empty() && DefaultSettings().count(name) == 0) return {};
    if (ReadWholeNumber(value, parsed) && parsed >= number->lowest && parsed <= number->highest) return {};
    return Quoted(value) + " is no value of " + name + " (a whole number from " + std::to_string(number->lowest) +
           " to " + std::to_string(number->highest) + ")";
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

// The head of the log's shared index ("machine.db-shm"): the log's header
// as the last commit left it (the count of its frames, its change counter
// and checksums). A commit writes its frames into the log file first and
// becomes visible to readers only when it rewrites this head, through a
// shared memory map that no file notification and no file time reports; a
// stamp without it would take a reader's read between the two for the new
// state. All zeros when there is no index.
constexpr std::size_t kLogIndexHead = 48;
using LogIndexHead = std::array<unsigned char, kLogIndexHead>;

LogIndexHead ReadLogIndexHead(int fd)
{
    LogIndexHead head{};
    if (fd < 0) return head;
    ssize_t got;
    do got = ::pread(fd, head.data(), head.size(), 0);
    while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(head.size())) head.fill(0);
    return head;
}

struct Stamp {
    std::string root;
    FileStamp database;
    FileStamp log;
    FileStamp legacy;
    LogIndexHead logIndex{};
    bool operator==(const Stamp&) const = default;
};

Stamp FileStamps(const std::string& root, int logIndexFd)
{
    Stamp stamp;
    stamp.root = root;
    stamp.database = StampOf(stamp.root + "/machine.db");
    stamp.log = StampOf(stamp.root + "/machine.db-wal");
    stamp.logIndex = ReadLogIndexHead(logIndexFd);
    // The older file counts only while there is no database.
    if (stamp.database.size < 0) stamp.legacy = StampOf(stamp.root + "/machine.ini");
    return stamp;
}

// The settings of this process's root, and what tells whether they still
// hold without looking at the files: a notification queue on the root
// folder, read without waiting. Every write, creation, removal or rename of
// a file of the folder, by any process, queues an event before the call
// that made it returns; an empty queue means the last look still holds.
// Without a queue (none can be made, the folder or its database is missing)
// every call looks at the files, as a queue that reported anything does.
struct SettingsCache {
    std::mutex lock;
    // The queue on the root folder (-1: none) and the process that made it.
    // A forked child never reads its parent's queue (it would take the
    // parent's events): it makes its own.
    int queue = -1;
    pid_t owner = 0;
    // No queue could be made for the root while its database was there (the
    // system is out of queues or watches, the folder cannot be watched): it
    // is not tried again until the root changes, as each try would cost more
    // than the look it saves.
    bool unwatchable = false;
    // The log's shared index, open for reading its head (-1: none); looked
    // up again at each full look, as a new index file is a change of the
    // folder. Inherited by a forked child, which reads it as well.
    int logIndex = -1;
    // The latest look at the root's files (no root: none since the root
    // changed). Current, but for the head of the log's index, while the
    // queue made before it stays quiet.
    Stamp look;
    // The stored settings and the look they were read at.
    bool valid = false;
    Stamp stamp;
    std::map<std::string, std::string> values;
};

void CloseQueue(SettingsCache& cache)
{
    if (cache.queue >= 0) ::close(cache.queue);
    cache.queue = -1;
}

// Closing a descriptor of a file drops every lock this process holds on
// that file, and the database's own connection locks the log's index: the
// index is opened once and kept, closed only once the root changes or its
// name leads to another file (the one held is no longer anyone's index).
void CloseLogIndex(SettingsCache& cache)
{
    if (cache.logIndex >= 0) ::close(cache.logIndex);
    cache.logIndex = -1;
}

// The descriptor of the root's log index, -1 when there is none.
int CurrentLogIndex(SettingsCache& cache, const std::string& root)
{
    const std::string path = root + "/machine.db-shm";
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return -1;
    struct stat held {};
    if (cache.logIndex >= 0 && ::fstat(cache.logIndex, &held) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
        return cache.logIndex;
    CloseLogIndex(cache);
    cache.logIndex = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    return cache.logIndex;
}

void OpenQueue(SettingsCache& cache, const std::string& root)
{
    cache.queue = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (cache.queue < 0) return;
    cache.owner = machinedb::ProcessId();
    constexpr std::uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                       IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    if (::inotify_add_watch(cache.queue, root.c_str(), kChanges) < 0) CloseQueue(cache);
}

// Empties the queue: true when it held nothing. A folder removed or moved,
// or a queue that overflowed or fails, ends the watch (made again at the
// look that follows).
bool Quiet(SettingsCache& cache)
{
    alignas(inotify_event) char buffer[4096];
    bool quiet = true;
    for (;;) {
        const ssize_t n = ::read(cache.queue, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return quiet;
        if (n <= 0) {
            CloseQueue(cache);
            return false;
        }
        quiet = false;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & (IN_IGNORED | IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
                CloseQueue(cache);
                return false;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// The stamps of the root's files now, looked at only when the queue is
// missing or reported a change. Called with the cache's lock held.
Stamp CurrentStampLocked(SettingsCache& cache)
{
    if (cache.queue >= 0 && cache.owner != machinedb::ProcessId()) CloseQueue(cache);
    if (cache.queue >= 0 && Quiet(cache)) {
        cache.look.logIndex = ReadLogIndexHead(cache.logIndex);
        return cache.look;
    }
    // A folder with its database is watched; one without is looked at each
    // time until its database is there. The queue is made before the look,
    // so that no change falls between them.
    const std::string root = machine::Root();
    const bool trying =
        cache.queue < 0 && !cache.unwatchable && (cache.look.root.empty() || cache.look.database.size >= 0);
    if (trying) OpenQueue(cache, root);
    cache.look = FileStamps(root, CurrentLogIndex(cache, root));
    if (trying && cache.queue < 0 && cache.look.database.size >= 0) cache.unwatchable = true;
    return cache.look;
}

std::atomic<std::uint64_t> g_generation{0};

// A new root has its own files: its watch and its look start afresh.
void ForgetRoot();

SettingsCache& Cache()
{
    static SettingsCache cache;
    static const bool listening = [] {
        machine::OnRootChanged(ForgetRoot);
        return true;
    }();
    (void)listening;
    return cache;
}

void ForgetRoot()
{
    g_generation.fetch_add(1, std::memory_order_acq_rel);
    SettingsCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    CloseQueue(cache);
    CloseLogIndex(cache);
    cache.unwatchable = false;
    cache.look = Stamp();
}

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
// database. The values are kept under the stamp taken before they were
// read: a commit that became visible after that stamp changes the head of
// the log's index after it too, so the next look reads again; a stamp taken
// after the read could already show a commit the read did not see. Never holds the cache's lock while reading: that takes the
// database's lock, and a thread inside a transaction may ask for a setting.
template <typename Read>
auto ReadStored(const Read& read)
{
    SettingsCache& cache = Cache();
    Stamp stamp;
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        stamp = CurrentStampLocked(cache);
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
    Cache();  // counts the changes of root from here on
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

bool SettingRange(const std::string& name, long long& lowest, long long& highest)
{
    const NumberSetting* number = FindNumberSetting(name);
    if (number == nullptr) return false;
    lowest = number->lowest;
    highest = number->highest;
    return true;
}

std::string SettingRefusal(const std::string& name, const std::string& value) { return RefusalOf(name, value); }

BOOL SetSetting(const std::string& name, const std::string& value)
{
    if (const std::string refusal = RefusalOf(name, value); !refusal.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        SetErrorDetail(ERROR_INVALID_PARAMETER, refusal);
        return FALSE;
    }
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
    const std::string value = Setting(name);
    if (FindNumberSetting(name) == nullptr) {
        long long parsed = 0;
        return ReadWholeNumber(value, parsed) && parsed >= 0 && parsed <= 0xFFFFFFFFll ? static_cast<DWORD>(parsed) : 0;
    }
    return static_cast<DWORD>(NumberSettingOf(name, value));
}

long long NumberSettingOf(const std::string& name, const std::string& value)
{
    const NumberSetting* number = FindNumberSetting(name);
    if (number == nullptr) return 0;
    long long parsed = 0;
    const bool whole = ReadWholeNumber(value, parsed);
    if (whole && parsed >= number->lowest && parsed <= number->highest) return parsed;
    // Another program stored a value this setting does not take: it is
    // said once for each value, and the default stands in for it.
    const auto fallback = DefaultSettings().find(name);
    const std::string defaultText = fallback != DefaultSettings().end() ? fallback->second : std::string();
    long long defaultNumber = 0;
    if (!ReadWholeNumber(defaultText, defaultNumber)) defaultNumber = 0;
    const bool unset = value.empty() && fallback == DefaultSettings().end();
    if (!unset) {
        static std::mutex reportedLock;
        static std::set<std::string> reported;
        std::lock_guard<std::mutex> guard(reportedLock);
        if (reported.insert(name + "=" + value).second)
            std::fprintf(stderr, "machine setting %s holds %s, which is no whole number from %lld to %lld: %s\n",
                         name.c_str(), Quoted(value).c_str(), number->lowest, number->highest,
                         defaultText.empty() ? "it is read as 0" : ("the default " + defaultText + " is used").c_str());
    }
    return defaultNumber;
}

}  // namespace machine
