// INI files: reading and writing sections and keys of a text file.
#include "win/ini.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "api_call.h"
#include "machine/machine.h"
#include "widetext.h"
#include "win/files.h"
#include "win/littleendian.h"
#include "win/nls.h"

namespace {

enum class Encoding { Ansi, Utf16, Utf8 };

// A parsed file: its lines and an index of its sections, so that a lookup
// does not walk the whole file.
struct IniText {
    Encoding encoding = Encoding::Ansi;
    std::vector<std::u16string> lines;
    // Folded section name -> line of the first header of that name.
    std::unordered_map<std::u16string, size_t> firstHeader;
    // Header line -> first line after the section.
    std::unordered_map<size_t, size_t> sectionEnd;
};

// The profile functions of a process run one at a time, as on the real system.
std::mutex& IniLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::u16string_view Trim(std::u16string_view s)
{
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// "[name]" (the closing bracket may be missing) → the trimmed name.
bool SectionName(std::u16string_view line, std::u16string_view& name)
{
    line = Trim(line);
    if (line.empty() || line[0] != u'[') return false;
    line.remove_prefix(1);
    size_t close = line.find(u']');
    name = Trim(close == std::u16string_view::npos ? line : line.substr(0, close));
    return true;
}

// An entry line: "key=value" or a bare word; comments and blank lines are none.
struct Entry {
    std::u16string_view key;
    std::optional<std::u16string_view> value;
};
std::optional<Entry> EntryOf(std::u16string_view line)
{
    line = Trim(line);
    if (line.empty() || line[0] == u';') return std::nullopt;
    size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos) return Entry{line, std::nullopt};
    return Entry{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

std::u16string Folded(std::u16string_view text)
{
    std::u16string folded(text);
    for (char16_t& c : folded) c = platform::FoldCase(c);
    return folded;
}

// Builds the section index of the lines (after a parse or a change).
void IndexSections(IniText& ini)
{
    ini.firstHeader.clear();
    ini.sectionEnd.clear();
    size_t open = std::u16string::npos;
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        std::u16string_view name;
        if (!SectionName(ini.lines[i], name)) continue;
        if (open != std::u16string::npos) ini.sectionEnd[open] = i;
        open = i;
        ini.firstHeader.emplace(Folded(name), i);
    }
    if (open != std::u16string::npos) ini.sectionEnd[open] = ini.lines.size();
}

// Index of the header of the first section of that name, or npos.
size_t FindSection(const IniText& ini, std::u16string_view section)
{
    auto found = ini.firstHeader.find(Folded(section));
    return found == ini.firstHeader.end() ? std::u16string::npos : found->second;
}

// First line after the section's lines.
size_t SectionEnd(const IniText& ini, size_t header)
{
    auto found = ini.sectionEnd.find(header);
    if (found != ini.sectionEnd.end()) return found->second;
    size_t i = header + 1;
    std::u16string_view name;
    while (i < ini.lines.size() && !SectionName(ini.lines[i], name)) ++i;
    return i;
}

size_t FindKey(const IniText& ini, size_t header, std::u16string_view key)
{
    size_t end = SectionEnd(ini, header);
    for (size_t i = header + 1; i < end; ++i) {
        auto entry = EntryOf(ini.lines[i]);
        if (entry && entry->value && platform::EqualNoCase(entry->key, key)) return i;
    }
    return std::u16string::npos;
}

std::u16string Decode(const std::string& bytes, Encoding& encoding)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        encoding = Encoding::Utf16;
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(win::LoadLe16(std::span<const char>(bytes), i));
        return text;
    }
    UINT codePage = CP_ACP;
    std::string_view body(bytes);
    encoding = Encoding::Ansi;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") {
        encoding = Encoding::Utf8;
        codePage = CP_UTF8;
        body.remove_prefix(3);
    }
    if (body.empty()) return {};
    int size = MultiByteToWideChar(codePage, 0, body.data(), static_cast<int>(body.size()), nullptr, 0);
    std::u16string text(static_cast<size_t>(size > 0 ? size : 0), u'\0');
    if (size > 0) MultiByteToWideChar(codePage, 0, body.data(), static_cast<int>(body.size()), text.data(), size);
    return text;
}

std::string Encode(const std::u16string& text, Encoding encoding)
{
    std::string bytes;
    if (encoding == Encoding::Utf16) {
        bytes = "\xFF\xFE";
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return bytes;
    }
    UINT codePage = encoding == Encoding::Utf8 ? CP_UTF8 : CP_ACP;
    if (encoding == Encoding::Utf8) bytes = "\xEF\xBB\xBF";
    if (text.empty()) return bytes;
    int size = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string body(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), body.data(), size, nullptr, nullptr);
    return bytes + body;
}

// Lines end in CR LF, LF or a lone CR.
void SplitLines(const std::u16string& text, IniText& ini)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find_first_of(u"\r\n", start);
        if (nl == std::u16string::npos) nl = text.size();
        ini.lines.push_back(text.substr(start, nl - start));
        start = nl + (text.compare(nl, 2, u"\r\n") == 0 ? 2 : 1);
    }
}

// Reads the whole file behind an open handle from its start; a file larger
// than a profile file may be is refused by its size, unread.
bool ReadAll(HANDLE h, std::string& bytes)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size)) return false;
    if (size.QuadPart > kMaxProfileFileBytes) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return false;
    }
    bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
    LARGE_INTEGER zero{};
    SetFilePointerEx(h, zero, nullptr, FILE_BEGIN);
    DWORD got = 0;
    if (!bytes.empty() && !ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) return false;
    bytes.resize(got);
    return true;
}

// A name without a folder names a file in the Windows folder.
std::u16string IniPath(LPCWSTR file)
{
    std::u16string path(file);
    if (path.find_first_of(u"\\/") == std::u16string::npos &&
        !(path.size() >= 2 && path[1] == u':'))
        path = u"C:\\Windows\\" + path;
    return path;
}

// What tells one state of a file from another: its write time, its size
// and which file it is (a file replaced by another of the same size).
struct FileStamp {
    FILETIME written{};
    DWORD sizeHigh = 0;
    DWORD sizeLow = 0;
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;

    bool operator==(const FileStamp& other) const
    {
        return written.dwLowDateTime == other.written.dwLowDateTime &&
               written.dwHighDateTime == other.written.dwHighDateTime && sizeHigh == other.sizeHigh &&
               sizeLow == other.sizeLow && volume == other.volume && indexHigh == other.indexHigh &&
               indexLow == other.indexLow;
    }
};

bool StampOf(HANDLE h, FileStamp& stamp)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return false;
    stamp = {info.ftLastWriteTime,      info.nFileSizeHigh, info.nFileSizeLow,
             info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

// The parses of the files read last, by host path: a file is parsed once
// and its parse reused while its stamp is unchanged, so a reader that asks
// for each of many sections does not parse the file each time. Writes
// through these functions put the written text in place. Used under
// IniLock.
struct CachedIni {
    FileStamp stamp;
    std::shared_ptr<const IniText> text;
    unsigned long long used = 0;
};
constexpr size_t kCachedFiles = 16;

void ForgetIniCache();

std::map<std::string, CachedIni>& IniCache()
{
    static auto* cache = [] {
        // Another machine root holds other files under the same paths.
        machine::OnRootChanged(&ForgetIniCache);
        return new std::map<std::string, CachedIni>;
    }();
    return *cache;
}

void ForgetIniCache()
{
    std::lock_guard<std::mutex> guard(IniLock());
    IniCache().clear();
}

void Remember(const std::u16string& path, const FileStamp& stamp, std::shared_ptr<const IniText> text)
{
    static unsigned long long clock = 0;
    auto& cache = IniCache();
    if (cache.size() >= kCachedFiles && cache.find(machine::HostPath(path)) == cache.end()) {
        auto oldest = cache.begin();
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->second.used < oldest->second.used) oldest = it;
        cache.erase(oldest);
    }
    cache[machine::HostPath(path)] = CachedIni{stamp, std::move(text), ++clock};
}

void Forget(const std::u16string& path) { IniCache().erase(machine::HostPath(path)); }

// Loads the file for reading; a missing or unreadable file reads as empty.
std::shared_ptr<const IniText> Load(LPCWSTR file)
{
    static const auto* empty = new std::shared_ptr<const IniText>(std::make_shared<IniText>());
    std::u16string path = IniPath(file);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return *empty;
    FileStamp stamp;
    const bool stamped = StampOf(h, stamp);
    if (stamped) {
        auto found = IniCache().find(machine::HostPath(path));
        if (found != IniCache().end() && found->second.stamp == stamp) {
            CloseHandle(h);
            return found->second.text;
        }
    }
    auto ini = std::make_shared<IniText>();
    std::string bytes;
    const bool read = ReadAll(h, bytes);
    if (read) SplitLines(Decode(bytes, ini->encoding), *ini);
    CloseHandle(h);
    IndexSections(*ini);
    if (read && stamped)
        Remember(path, stamp, ini);
    else
        Forget(path);
    return ini;
}

// Read-modify-write under one handle. `change` edits the lines and returns
// false when nothing needs to be written. A missing file is created only
// when `create` (and left alone otherwise).
template <class Change>
BOOL Modify(LPCWSTR file, bool create, Change change)
{
    std::u16string path = IniPath(file);
    HANDLE h = INVALID_HANDLE_VALUE;
    // Another writer (this or another process) holds the file only briefly.
    for (int attempt = 0; attempt < 200; ++attempt) {
        h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (h == INVALID_HANDLE_VALUE) {
        if (!create && GetLastError() == ERROR_FILE_NOT_FOUND) {
            SetLastError(ERROR_SUCCESS);
            return TRUE;
        }
        return FALSE;
    }
    auto ini = std::make_shared<IniText>();
    std::string bytes;
    BOOL ok = ReadAll(h, bytes);
    bool remember = false;
    if (ok) {
        // The file is read again here, under the write handle: another
        // process may have changed it since it was cached.
        SplitLines(Decode(bytes, ini->encoding), *ini);
        IndexSections(*ini);
        remember = true;
        if (change(*ini)) {
            std::u16string text;
            for (const auto& line : ini->lines) text += line + u"\r\n";
            std::string out = Encode(text, ini->encoding);
            LARGE_INTEGER zero{};
            DWORD put = 0;
            if (out.size() > kMaxProfileFileBytes) {
                // Written, the file could not be read back.
                SetLastError(ERROR_FILE_TOO_LARGE);
                ok = FALSE;
            } else {
                ok = SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) &&
                     WriteFile(h, out.data(), static_cast<DWORD>(out.size()), &put, nullptr) &&
                     put == out.size() && SetEndOfFile(h);
            }
            IndexSections(*ini);
            remember = ok;
        }
    }
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    FileStamp stamp;
    if (remember && StampOf(h, stamp))
        Remember(path, stamp, ini);
    else
        Forget(path);
    CloseHandle(h);
    SetLastError(error);
    return ok;
}

// Copies a zero-separated list with its final zero; a list that does not fit
// is cut, ends in two zeros and counts nSize - 2. As on the real system a
// list that fills the buffer exactly also counts nSize - 2 (its text is
// whole): only a buffer with room to spare answers the list's length.
template <class Char>
DWORD CopyList(const std::basic_string<Char>& list, Char* out, DWORD nSize)
{
    if (!out || nSize == 0) return 0;
    if (list.size() + 1 < nSize || list.empty()) {
        list.copy(out, list.size());
        out[list.size()] = 0;
        if (list.empty() && nSize > 1) out[1] = 0;
        return static_cast<DWORD>(list.size());
    }
    if (nSize < 2) {
        out[0] = 0;
        return 0;
    }
    list.copy(out, nSize - 2);
    out[nSize - 2] = 0;
    out[nSize - 1] = 0;
    SetLastError(ERROR_MORE_DATA);
    return nSize - 2;
}

std::u16string SectionNames(const IniText& ini)
{
    std::u16string list;
    std::unordered_set<std::u16string> seen;
    for (const auto& line : ini.lines) {
        std::u16string_view name;
        // "[]" names no section that can be asked for; an empty name would
        // also end the zero-separated list early.
        if (!SectionName(line, name) || name.empty()) continue;
        if (!seen.insert(Folded(name)).second) continue;
        list.append(name);
        list += u'\0';
    }
    return list;
}

// Every entry of the section in file order: "key=value" (or the bare word).
// The list of key names leaves out the bare words and "=value" lines, which
// name no key that can be asked for (an empty name would also end the list).
std::u16string SectionLines(const IniText& ini, std::u16string_view section, bool keysOnly)
{
    std::u16string list;
    size_t header = FindSection(ini, section);
    if (header == std::u16string::npos) return list;
    size_t end = SectionEnd(ini, header);
    for (size_t i = header + 1; i < end; ++i) {
        auto entry = EntryOf(ini.lines[i]);
        if (!entry || (keysOnly && (!entry->value || entry->key.empty()))) continue;
        list.append(entry->key);
        if (!keysOnly && entry->value) {
            list += u'=';
            list.append(*entry->value);
        }
        list += u'\0';
    }
    return list;
}

// The value of a key (without matching quotes around it); an empty key names
// none, even where a line starts with '='.
std::optional<std::u16string> ValueOf(const IniText& ini, std::u16string_view section, std::u16string_view key)
{
    if (key.empty()) return std::nullopt;
    size_t header = FindSection(ini, section);
    if (header == std::u16string::npos) return std::nullopt;
    size_t line = FindKey(ini, header, key);
    if (line == std::u16string::npos) return std::nullopt;
    std::u16string_view value = *EntryOf(ini.lines[line])->value;
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::u16string(value);
}

std::u16string Wide(LPCSTR text) { return platform::AnsiToWide(text); }

std::string Narrow(const std::u16string& text)
{
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// Names and values that would change the file's structure when written: a
// line break anywhere, '=' in a key, ']' in a section name.
bool Writable(std::u16string_view text, std::u16string_view forbidden)
{
    return text.find_first_of(u"\r\n") == std::u16string_view::npos &&
           text.find_first_of(forbidden) == std::u16string_view::npos;
}

// The full answer of GetPrivateProfileString before the size protocol: a list
// (names) or a single value.
struct ProfileAnswer {
    std::u16string text;
    bool isList = false;
    bool found = false;
};

ProfileAnswer Answer(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPCWSTR file)
{
    const std::shared_ptr<const IniText> parsed = Load(file);
    const IniText& ini = *parsed;
    ProfileAnswer answer;
    if (!section) {
        answer = {SectionNames(ini), true, true};
    } else if (!key && !(answer.text = SectionLines(ini, section, true)).empty()) {
        answer.isList = answer.found = true;
    } else if (auto value = key ? ValueOf(ini, section, key) : std::nullopt) {
        answer = {*value, false, true};
    } else {
        // A missing key, or a section without key names, gives the default
        // (as a single value); it loses its trailing blanks, as on the real
        // system.
        std::u16string_view d = defaultValue ? std::u16string_view(defaultValue) : std::u16string_view();
        while (!d.empty() && d.back() == u' ') d.remove_suffix(1);
        answer = {std::u16string(d), false, false};
    }
    return answer;
}

template <class Char>
DWORD CopyValue(const std::basic_string<Char>& value, Char* out, DWORD nSize)
{
    if (!out || nSize == 0) return 0;
    size_t n = value.size() < nSize ? value.size() : nSize - 1;
    value.copy(out, n);
    out[n] = 0;
    if (n + 1 < nSize) out[n + 1] = 0;  // also ends a list for callers that asked for one
    if (n < value.size()) SetLastError(ERROR_MORE_DATA);
    return static_cast<DWORD>(n);
}

std::u16string HexOf(const BYTE* data, UINT size)
{
    std::u16string text;
    unsigned sum = 0;
    char digits[3];
    for (UINT i = 0; i <= size; ++i) {
        BYTE b = i < size ? data[i] : static_cast<BYTE>(sum & 0xFF);
        sum += b;
        std::snprintf(digits, sizeof digits, "%02X", b);
        text += static_cast<char16_t>(digits[0]);
        text += static_cast<char16_t>(digits[1]);
    }
    return text;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

}  // namespace

extern "C" {

PLATFORM_API DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                                   LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName)
{
    return platform::LastErrorCall("GetPrivateProfileStringW", 0, [&]() -> DWORD {
        if (!lpFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::lock_guard<std::mutex> guard(IniLock());
        ProfileAnswer answer = Answer(lpAppName, lpKeyName, lpDefault, lpFileName);
        SetLastError(answer.found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        return answer.isList ? CopyList(answer.text, lpReturnedString, nSize)
                             : CopyValue(answer.text, lpReturnedString, nSize);
    });
}

PLATFORM_API DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                                   LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName)
{
    return platform::LastErrorCall("GetPrivateProfileStringA", 0, [&]() -> DWORD {
        if (!lpFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::u16string app = Wide(lpAppName), key = Wide(lpKeyName), def = Wide(lpDefault), file = Wide(lpFileName);
        std::lock_guard<std::mutex> guard(IniLock());
        ProfileAnswer answer = Answer(lpAppName ? app.c_str() : nullptr, lpKeyName ? key.c_str() : nullptr,
                                      lpDefault ? def.c_str() : nullptr, file.c_str());
        SetLastError(answer.found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        std::string narrow = Narrow(answer.text);
        return answer.isList ? CopyList(narrow, lpReturnedString, nSize) : CopyValue(narrow, lpReturnedString, nSize);
    });
}

PLATFORM_API UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName)
{
    return platform::LastErrorCall("GetPrivateProfileIntW", static_cast<UINT>(nDefault), [&]() -> UINT {
        if (!lpAppName || !lpKeyName || !lpFileName) return static_cast<UINT>(nDefault);
        std::optional<std::u16string> value;
        {
            std::lock_guard<std::mutex> guard(IniLock());
            value = ValueOf(*Load(lpFileName), lpAppName, lpKeyName);
        }
        if (!value || value->empty()) return static_cast<UINT>(nDefault);
        size_t i = 0;
        bool negative = false;
        if (i < value->size() && ((*value)[i] == u'-' || (*value)[i] == u'+')) negative = (*value)[i++] == u'-';
        UINT number = 0;
        for (; i < value->size() && (*value)[i] >= u'0' && (*value)[i] <= u'9'; ++i)
            number = number * 10 + static_cast<UINT>((*value)[i] - u'0');
        return negative ? 0u - number : number;
    });
}

PLATFORM_API DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                                    LPCWSTR lpFileName)
{
    return platform::LastErrorCall("GetPrivateProfileSectionW", 0, [&]() -> DWORD {
        if (!lpAppName || !lpFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::lock_guard<std::mutex> guard(IniLock());
        SetLastError(ERROR_SUCCESS);
        return CopyList(SectionLines(*Load(lpFileName), lpAppName, false), lpReturnedString, nSize);
    });
}

PLATFORM_API DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize,
                                                    LPCSTR lpFileName)
{
    return platform::LastErrorCall("GetPrivateProfileSectionA", 0, [&]() -> DWORD {
        if (!lpAppName || !lpFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::u16string app = Wide(lpAppName), file = Wide(lpFileName);
        std::lock_guard<std::mutex> guard(IniLock());
        SetLastError(ERROR_SUCCESS);
        return CopyList(Narrow(SectionLines(*Load(file.c_str()), app, false)), lpReturnedString, nSize);
    });
}

PLATFORM_API DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName)
{
    return platform::LastErrorCall("GetPrivateProfileSectionNamesW", 0, [&]() -> DWORD {
        if (!lpFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::lock_guard<std::mutex> guard(IniLock());
        SetLastError(ERROR_SUCCESS);
        return CopyList(SectionNames(*Load(lpFileName)), lpszReturnBuffer, nSize);
    });
}

PLATFORM_API BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                                    LPCWSTR lpFileName)
{
    return platform::LastErrorCall("WritePrivateProfileStringW", FALSE, [&]() -> BOOL {
        if (!lpFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (!lpAppName) {
            // All null asks to flush the cache (there is none here); that call
            // always answers FALSE. A key or value without a section names nothing.
            if (lpKeyName || lpString) SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        if (!Writable(lpAppName, u"]") || (lpKeyName && !Writable(lpKeyName, u"=")) ||
            (lpString && !Writable(lpString, u""))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::u16string section = std::u16string(Trim(lpAppName));
        std::lock_guard<std::mutex> guard(IniLock());
        if (!lpKeyName) {
            return Modify(lpFileName, false, [&](IniText& ini) {
                size_t header = FindSection(ini, section);
                if (header == std::u16string::npos) return false;
                ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(header),
                                ini.lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(ini, header)));
                return true;
            });
        }
        std::u16string key = std::u16string(Trim(lpKeyName));
        if (!lpString) {
            return Modify(lpFileName, false, [&](IniText& ini) {
                size_t header = FindSection(ini, section);
                if (header == std::u16string::npos) return false;
                size_t line = FindKey(ini, header, key);
                if (line == std::u16string::npos) return false;
                ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(line));
                return true;
            });
        }
        std::u16string value(lpString);
        return Modify(lpFileName, true, [&](IniText& ini) {
            size_t header = FindSection(ini, section);
            if (header == std::u16string::npos) {
                ini.lines.push_back(u"[" + section + u"]");
                ini.lines.push_back(key + u"=" + value);
                return true;
            }
            size_t line = FindKey(ini, header, key);
            if (line != std::u16string::npos) {
                std::u16string updated = std::u16string(EntryOf(ini.lines[line])->key) + u"=" + value;
                if (updated == ini.lines[line]) return false;
                ini.lines[line] = updated;
                return true;
            }
            // After the section's last non-blank line.
            size_t at = SectionEnd(ini, header);
            while (at > header + 1 && Trim(ini.lines[at - 1]).empty()) --at;
            ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(at), key + u"=" + value);
            return true;
        });
    });
}

PLATFORM_API BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                                    LPCSTR lpFileName)
{
    std::u16string app = Wide(lpAppName), key = Wide(lpKeyName), value = Wide(lpString), file = Wide(lpFileName);
    return WritePrivateProfileStringW(lpAppName ? app.c_str() : nullptr, lpKeyName ? key.c_str() : nullptr,
                                      lpString ? value.c_str() : nullptr, lpFileName ? file.c_str() : nullptr);
}

PLATFORM_API BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName)
{
    return platform::LastErrorCall("WritePrivateProfileSectionW", FALSE, [&]() -> BOOL {
        if (!lpAppName || !lpFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (!lpString) return WritePrivateProfileStringW(lpAppName, nullptr, nullptr, lpFileName);
        std::vector<std::u16string> entries;
        for (LPCWSTR p = lpString; *p; p += platform::WideLength(p) + 1) entries.emplace_back(p);
        bool safe = Writable(lpAppName, u"]");
        for (const auto& entry : entries) safe = safe && Writable(entry, u"") && Trim(entry).substr(0, 1) != u"[";
        if (!safe) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::u16string section = std::u16string(Trim(lpAppName));
        std::lock_guard<std::mutex> guard(IniLock());
        return Modify(lpFileName, true, [&](IniText& ini) {
            size_t header = FindSection(ini, section);
            if (header == std::u16string::npos) {
                ini.lines.push_back(u"[" + section + u"]");
                ini.lines.insert(ini.lines.end(), entries.begin(), entries.end());
                return true;
            }
            auto first = ini.lines.begin() + static_cast<std::ptrdiff_t>(header + 1);
            ini.lines.erase(first, ini.lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(ini, header)));
            ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(header + 1), entries.begin(), entries.end());
            return true;
        });
    });
}

PLATFORM_API BOOL WINAPI GetPrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct,
                                                  UINT uSizeStruct, LPCWSTR szFile)
{
    return platform::LastErrorCall("GetPrivateProfileStructW", FALSE, [&]() -> BOOL {
        if (!lpszSection || !lpszKey || !lpStruct || !szFile) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::optional<std::u16string> text;
        {
            std::lock_guard<std::mutex> guard(IniLock());
            text = ValueOf(*Load(szFile), lpszSection, lpszKey);
        }
        if (!text) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        if (text->size() != (static_cast<size_t>(uSizeStruct) + 1) * 2) {
            SetLastError(ERROR_BAD_LENGTH);
            return FALSE;
        }
        std::vector<BYTE> bytes(uSizeStruct + 1u);
        unsigned sum = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            int high = HexDigit((*text)[2 * i]), low = HexDigit((*text)[2 * i + 1]);
            if (high < 0 || low < 0) {
                SetLastError(ERROR_INVALID_DATA);
                return FALSE;
            }
            bytes[i] = static_cast<BYTE>(high * 16 + low);
            if (i < uSizeStruct) sum += bytes[i];
        }
        if (static_cast<BYTE>(sum & 0xFF) != bytes[uSizeStruct]) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        std::copy(bytes.begin(), bytes.begin() + uSizeStruct, static_cast<BYTE*>(lpStruct));
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    });
}

PLATFORM_API BOOL WINAPI WritePrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct,
                                                    UINT uSizeStruct, LPCWSTR szFile)
{
    if (!lpStruct) return WritePrivateProfileStringW(lpszSection, lpszKey, nullptr, szFile);
    std::u16string text = HexOf(static_cast<const BYTE*>(lpStruct), uSizeStruct);
    return WritePrivateProfileStringW(lpszSection, lpszKey, text.c_str(), szFile);
}

}  // extern "C"
