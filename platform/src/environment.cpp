// The machine's environment variables and the process's own values.
#include "win/environment.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "api_call.h"
#include "machine/machine.h"
#include "widetext.h"

namespace {

// Answers environment variable queries from two layers: values this process has set, kept in a
// locked map, and behind them a table worked out from the machine's settings. Reads and expansions
// both go through Lookup, which tries the process's map first, while setting a variable changes
// only that map. The map is emptied when the machine root changes, so the table's values show
// again. Names are compared without regard to case in both layers.
struct NoCaseLess {
    // Orders by folded characters, then by length, so "TEMP" sorts before "TEMPX". Spellings such
    // as "Path" and "PATH" are equivalent and share one map entry.
    bool operator()(const std::u16string& a, const std::u16string& b) const
    {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            char16_t x = platform::FoldCase(a[i]), y = platform::FoldCase(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};

// Values set by this process; nullopt marks a removed machine variable.
using Overrides = std::map<std::u16string, std::optional<std::u16string>, NoCaseLess>;

struct ProcessEnvironment {
    // Guards `values`; hold it for every read or change of the map.
    std::mutex lock;
    Overrides values;
};

void ForgetOverrides();

ProcessEnvironment& Process()
{
    // The first call registers the root-change callback. The object is never deleted, so it stays
    // usable while the process exits.
    static ProcessEnvironment* env = [] {
        machine::OnRootChanged(&ForgetOverrides);
        return new ProcessEnvironment;
    }();
    return *env;
}

void ForgetOverrides()
{
    ProcessEnvironment& env = Process();
    std::lock_guard<std::mutex> guard(env.lock);
    env.values.clear();
}

// The table is rebuilt on each call, so it follows the current settings. With user "ann",
// USERPROFILE is C:\Users\ann and HOMEPATH is \Users\ann, which HOMEDRIVE completes to the same
// folder.
std::optional<std::u16string> MachineVariable(const std::u16string& name)
{
    std::u16string user = machine::FromUtf8(machine::Setting("user"));
    std::u16string profile = u"C:\\Users\\" + user;
    const std::pair<const char16_t*, std::u16string> table[] = {
        {u"SystemRoot", u"C:\\Windows"},
        {u"windir", u"C:\\Windows"},
        {u"SystemDrive", u"C:"},
        {u"USERPROFILE", profile},
        {u"HOMEDRIVE", u"C:"},
        {u"HOMEPATH", u"\\Users\\" + user},
        {u"APPDATA", profile + u"\\AppData\\Roaming"},
        {u"LOCALAPPDATA", profile + u"\\AppData\\Local"},
        {u"TEMP", profile + u"\\AppData\\Local\\Temp"},
        {u"TMP", profile + u"\\AppData\\Local\\Temp"},
        {u"ProgramData", u"C:\\ProgramData"},
        {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
        {u"PUBLIC", u"C:\\Users\\Public"},
        {u"ProgramFiles", u"C:\\Program Files"},
        {u"CommonProgramFiles", u"C:\\Program Files\\Common Files"},
        {u"USERNAME", user},
        {u"COMPUTERNAME", machine::FromUtf8(machine::Setting("computer"))},
        {u"OS", u"Windows_NT"},
    };
    for (const auto& [key, value] : table)
        if (platform::EqualNoCase(key, name)) return value;
    return std::nullopt;
}

std::optional<std::u16string> Lookup(const std::u16string& name)
{
    {
        ProcessEnvironment& env = Process();
        std::lock_guard<std::mutex> guard(env.lock);
        auto it = env.values.find(name);
        // An entry holding nullopt is returned too: it hides the machine's value instead of
        // falling through to the table.
        if (it != env.values.end()) return it->second;
    }
    return MachineVariable(name);
}

// "%NAME%" of a known variable is replaced; anything else stays as written.
std::u16string Expand(std::u16string_view source)
{
    std::u16string out;
    size_t i = 0;
    while (i < source.size()) {
        size_t open = source.find(u'%', i);
        if (open == std::u16string_view::npos) {
            out.append(source.substr(i));
            break;
        }
        out.append(source.substr(i, open - i));
        size_t close = source.find(u'%', open + 1);
        if (close == std::u16string_view::npos) {
            out.append(source.substr(open));
            break;
        }
        // The text between the two signs; "%%" gives an empty name, which is not looked up and
        // stays as written.
        std::u16string name(source.substr(open + 1, close - open - 1));
        std::optional<std::u16string> value;
        if (!name.empty()) value = Lookup(name);
        out.append(value ? std::u16string_view(*value) : source.substr(open, close - open + 1));
        // Continues after the closing sign, which never opens another name: with foo unknown,
        // "%foo%TEMP%" comes out unchanged. Inserted values are not scanned again.
        i = close + 1;
    }
    return out;
}

}  // namespace

extern "C" {

PLATFORM_API DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize)
{
    if (!lpName || !*lpName) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    std::optional<std::u16string> value = Lookup(lpName);
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    // Lets a caller tell a variable that is set but empty from a missing one.
    SetLastError(ERROR_SUCCESS);
    return platform::CopyWithSizeProtocol(*value, lpBuffer, nSize);
}

PLATFORM_API BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue)
{
    return platform::LastErrorCall("SetEnvironmentVariableW", FALSE, [&]() -> BOOL {
        if (!lpName || !*lpName || std::u16string_view(lpName).find(u'=') != std::u16string_view::npos) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        ProcessEnvironment& env = Process();
        std::lock_guard<std::mutex> guard(env.lock);
        // A null value is stored as nullopt, not erased, since erasing would bring back the
        // machine's value. An empty string counts as set.
        env.values[lpName] = lpValue ? std::optional<std::u16string>(lpValue) : std::nullopt;
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    });
}

PLATFORM_API DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize)
{
    return platform::LastErrorCall("ExpandEnvironmentStringsW", 0, [&]() -> DWORD {
        if (!lpSrc) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::u16string expanded = Expand(lpSrc);
        // Counts the terminator and is returned whether or not the text was copied: "%OS%" by
        // default gives "Windows_NT" and 11. A short buffer is left untouched.
        auto needed = static_cast<DWORD>(expanded.size() + 1);
        if (lpDst && needed <= nSize) {
            expanded.copy(lpDst, expanded.size());
            lpDst[expanded.size()] = 0;
        }
        SetLastError(ERROR_SUCCESS);
        return needed;
    });
}

// Ignores the user handle and expands with this process's values. Unlike
// ExpandEnvironmentStringsW, it fails when the buffer is too small and reports no needed size.
PLATFORM_API BOOL WINAPI ExpandEnvironmentStringsForUserW(HANDLE, LPCWSTR lpSrc, LPWSTR lpDest, DWORD dwSize)
{
    return platform::LastErrorCall("ExpandEnvironmentStringsForUserW", FALSE, [&]() -> BOOL {
        if (!lpSrc || !lpDest) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::u16string expanded = Expand(lpSrc);
        if (expanded.size() + 1 > dwSize) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        expanded.copy(lpDest, expanded.size());
        lpDest[expanded.size()] = 0;
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    });
}

}  // extern "C"
