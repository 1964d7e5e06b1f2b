// Machine root, path mapping, error details and fault switches.
#include "machine/machine.h"

#include "utf8.h"

#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace {

thread_local DWORD g_lastError = 0;

// The detail of the thread's last failure, for the code it explains. Fresh
// until the SetLastError that reports it.
struct ErrorDetailText {
    DWORD error = 0;
    std::string text;
    bool fresh = false;
};
thread_local ErrorDetailText g_errorDetail;

std::mutex& StateLock()
{
    static std::mutex lock;
    return lock;
}

std::string& RootOverride()
{
    static std::string root;
    return root;
}

std::vector<machine::RootChangedFn>& RootListeners()
{
    static std::vector<machine::RootChangedFn> listeners;
    return listeners;
}

// A fault or short write armed for a call: its error or byte limit, and how
// many more calls it strikes (negative: every call).
struct Armed {
    DWORD value;
    int count;
};
using ArmedCalls = std::map<std::string, Armed>;

ArmedCalls& Faults()
{
    static ArmedCalls faults;
    return faults;
}

ArmedCalls& ShortWrites()
{
    static ArmedCalls writes;
    return writes;
}

// How many faults and short writes are armed; kept with the tables under the
// state lock so that FaultsArmed can answer without taking it.
std::atomic<std::size_t> g_armedCount{0};

void CountArmed() { g_armedCount.store(Faults().size() + ShortWrites().size(), std::memory_order_release); }

void Arm(ArmedCalls& table, const std::string& call, DWORD value, int count)
{
    std::lock_guard<std::mutex> guard(StateLock());
    table[call] = Armed{value, count};
    CountArmed();
}

// The value armed for the call when `strikes` accepts it, one count used up.
template <typename Strikes>
bool TakeArmed(ArmedCalls& table, const char* call, DWORD& value, Strikes strikes)
{
    if (!machine::FaultsArmed()) return false;
    std::lock_guard<std::mutex> guard(StateLock());
    auto it = table.find(call);
    if (it == table.end() || !strikes(it->second.value)) return false;
    value = it->second.value;
    if (it->second.count > 0 && --it->second.count == 0) {
        table.erase(it);
        CountArmed();
    }
    return true;
}

std::string RootLocked()
{
    if (!RootOverride().empty()) return RootOverride();
    if (const char* env = std::getenv(machine::kRootVariable); env && *env) {
        std::string r = env;
        while (r.size() > 1 && r.back() == '/') r.pop_back();
        return r;
    }
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = "/tmp";
    return base + "/kvpf-machine";
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x < 0x80 && y < 0x80) {
            if (std::tolower(x) != std::tolower(y)) return false;
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

// Status calls of the path resolution, straight to the host (every file
// call of the machine resolves its path).
bool Exists(const std::string& hostPath)
{
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0;
}

bool IsFolder(const std::string& hostPath)
{
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Appends components to a host folder, taking an existing entry that differs
// only in case when the exact name does not exist.
// ".." stops at the drive's root, as it does on Windows, so no path leaves the
// machine root.
std::string ResolveComponents(std::string base, const std::vector<std::string>& parts)
{
    // Most paths name entries that exist with the exact case given: when the
    // whole path, or its folder, exists as written, every folder on the way
    // does too, and one status call replaces one per component.
    bool plain = !base.empty();
    std::size_t last = parts.size();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == "." || parts[i] == "..") plain = false;
        if (!parts[i].empty()) last = i;
    }
    if (plain && last < parts.size()) {
        std::string folder = base;
        for (std::size_t i = 0; i < last; ++i)
            if (!parts[i].empty()) folder += "/" + parts[i];
        std::error_code ec;
        const std::string exact = folder + "/" + parts[last];
        if (Exists(exact)) return exact;
        if (IsFolder(folder)) {
            for (const auto& entry : fs::directory_iterator(folder, ec))
                if (std::string name = entry.path().filename().string(); EqualNoCase(name, parts[last]))
                    return folder + "/" + name;
            return exact;
        }
    }
    const size_t driveRoot = base.size();
    for (const std::string& part : parts) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            size_t slash = base.find_last_of('/');
            if (slash != std::string::npos && slash >= driveRoot) base.erase(slash);
            continue;
        }
        std::string exact = base.empty() ? part : base + "/" + part;
        std::error_code ec;
        if (!Exists(exact) && !base.empty()) {
            for (const auto& entry : fs::directory_iterator(base, ec)) {
                std::string name = entry.path().filename().string();
                if (EqualNoCase(name, part)) {
                    exact = base + "/" + name;
                    break;
                }
            }
        }
        base = exact;
    }
    return base;
}

}  // namespace

extern "C" {
DWORD WINAPI GetLastError() { return g_lastError; }
void WINAPI SetLastError(DWORD dwErrCode)
{
    g_lastError = dwErrCode;
    if (!g_errorDetail.fresh || g_errorDetail.error != dwErrCode) g_errorDetail.text.clear();
    g_errorDetail.fresh = false;
}
}

namespace machine {

std::string Root()
{
    std::lock_guard<std::mutex> guard(StateLock());
    return RootLocked();
}

void CreateStandardFolders()
{
    std::string root = Root();
    std::string user = Setting("user");
    const std::string folders[] = {
        "/drive_c/Windows/System32/spool/drivers/x64/3",
        "/drive_c/Windows/Temp",
        "/drive_c/ProgramData",
        "/drive_c/Users/Public/Documents",
        "/drive_c/Users/" + user + "/Documents",
        "/drive_c/Users/" + user + "/AppData/Roaming",
        "/drive_c/Users/" + user + "/AppData/Local/Temp",
    };
    std::error_code ec;
    for (const std::string& folder : folders) fs::create_directories(root + folder, ec);
}

void SetRoot(const std::string& hostFolder, bool makeStandardFolders)
{
    std::vector<RootChangedFn> listeners;
    {
        std::lock_guard<std::mutex> guard(StateLock());
        std::string r = hostFolder;
        while (r.size() > 1 && r.back() == '/') r.pop_back();
        RootOverride() = r;
        listeners = RootListeners();
    }
    for (RootChangedFn fn : listeners) fn();
    if (makeStandardFolders) CreateStandardFolders();
}

void OnRootChanged(RootChangedFn fn)
{
    std::lock_guard<std::mutex> guard(StateLock());
    for (RootChangedFn f : RootListeners())
        if (f == fn) return;
    RootListeners().push_back(fn);
}

std::string HostPath(std::u16string_view windowsPath)
{
    std::string path = ToUtf8(windowsPath);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.rfind("//?/", 0) == 0) path.erase(0, 4);
    bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                    ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    std::string base;
    std::string rest;
    if (hasDrive) {
        char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
        base = Root() + "/drive_" + drive;
        rest = path.substr(2);
    } else if (!path.empty() && path[0] == '/') {
        // A rooted path without a drive names the system drive, as on Windows.
        base = Root() + "/drive_c";
        rest = path;
    } else {
        base = "";
        rest = path;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t slash = rest.find('/', start);
        if (slash == std::string::npos) slash = rest.size();
        parts.push_back(rest.substr(start, slash - start));
        start = slash + 1;
    }
    if (base.empty()) {
        // Relative path: keep it relative to the host's current folder.
        std::string out;
        for (const std::string& p : parts) {
            if (p.empty()) continue;
            if (!out.empty()) out += "/";
            out += p;
        }
        return out;
    }
    std::string resolved = ResolveComponents(base, parts);
    if (!rest.empty() && rest.back() == '/' && resolved.back() != '/') resolved += "/";
    return resolved;
}

std::u16string WindowsPath(const std::string& hostPath)
{
    std::string root = Root();
    std::string prefix = root + "/drive_";
    std::string out;
    if (hostPath.rfind(prefix, 0) == 0 && hostPath.size() > prefix.size()) {
        char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(hostPath[prefix.size()])));
        std::string rest = hostPath.substr(prefix.size() + 1);
        out = std::string(1, drive) + ":";
        out += rest.empty() ? "\\" : rest;
    } else {
        out = hostPath;
    }
    for (char& c : out)
        if (c == '/') c = '\\';
    return FromUtf8(out);
}

void SetErrorDetail(DWORD error, const std::string& text)
{
    g_errorDetail.error = error;
    g_errorDetail.text = text;
    g_errorDetail.fresh = true;
}

std::string ErrorDetail(DWORD error)
{
    return g_errorDetail.error == error ? g_errorDetail.text : std::string();
}

void SetFault(const std::string& call, DWORD error, int count) { Arm(Faults(), call, error, count); }

void ClearFaults()
{
    std::lock_guard<std::mutex> guard(StateLock());
    Faults().clear();
    ShortWrites().clear();
    CountArmed();
}

void SetShortWrite(const std::string& call, DWORD limit, int count) { Arm(ShortWrites(), call, limit, count); }

bool TakeShortWrite(const char* call, DWORD requested, DWORD& limit)
{
    return TakeArmed(ShortWrites(), call, limit, [requested](DWORD armed) { return requested > armed; });
}

DWORD TakeFault(const char* call)
{
    DWORD error = 0;
    return TakeArmed(Faults(), call, error, [](DWORD) { return true; }) ? error : 0;
}

bool FaultsArmed() { return g_armedCount.load(std::memory_order_acquire) != 0; }

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    platform::EncodeUtf8(text.data(), text.size(), false, out);
    return out;
}

std::u16string FromUtf8(std::string_view text)
{
    std::u16string out;
    platform::DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), false, out);
    return out;
}

namespace {

// The length of the whole, shortest and valid UTF-8 sequence at `at` (a
// surrogate or a value above U+10FFFF is none) and its value; 0 when the
// byte there begins none.
std::size_t CharacterAt(std::string_view text, std::size_t at, char32_t& value)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        value = lead;
        return 1;
    }
    const std::size_t follow = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 0;
    if (follow == 0 || text.size() - at <= follow) return 0;
    constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    value = lead & (0x3F >> follow);
    for (std::size_t k = 1; k <= follow; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < kLeast[follow] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return follow + 1;
}

}  // namespace

std::string QuotedText(std::string_view text, std::size_t most)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    std::size_t at = 0;
    for (std::size_t characters = 0; at < text.size() && characters < most; ++characters) {
        char32_t value = 0;
        const std::size_t length = CharacterAt(text, at, value);
        if (length == 0 || value < 0x20 || value == 0x7F) {
            const auto byte = static_cast<unsigned char>(text[at]);
            if (byte == '\n') quoted += "\\n";
            else if (byte == '\r') quoted += "\\r";
            else if (byte == '\t') quoted += "\\t";
            else quoted.append("\\x").append(1, kDigits[byte >> 4]).append(1, kDigits[byte & 0xF]);
            ++at;
            continue;
        }
        if (value >= 0x80 && value <= 0x9F)
            quoted.append("\\u00").append(1, kDigits[value >> 4]).append(1, kDigits[value & 0xF]);
        else
            quoted.append(text, at, length);
        at += length;
    }
    quoted += '"';
    if (at < text.size())
        quoted.insert(quoted.size() - 1, "...").append(" (").append(std::to_string(text.size())).append(" bytes)");
    return quoted;
}

}  // namespace machine
