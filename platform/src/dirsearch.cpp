// Directory searches: FindFirstFileW, FindNextFileW, FindClose.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "filepath.h"
#include "handles.h"
#include "api_call.h"
#include "machine/machine.h"
#include "widetext.h"
#include "win/files.h"
#include "win/nls.h"

namespace {

// A search's results, taken when it starts.
class FindSearch : public platform::HandleObject {
public:
    FindSearch() : HandleObject(platform::HandleKind::FindSearch) {}
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

// Matches `name` against a search pattern without regard to case, with the
// wildcard rules of the real system: '*' matches any run; '*' before a '.'
// matches a run that does not take in the name's last '.'; '?' matches one
// character other than '.', or nothing where the name has a '.' or ends; a
// '.' before '?' or '*' or at the pattern's end matches a '.' or the end of
// the name (so "*.*" and "name.*" also find names without an extension, and
// "*." finds only those).
bool Matches(std::u16string_view pattern, std::u16string_view name)
{
    const size_t lastDot = name.rfind(u'.');
    // reach[n]: the pattern read so far can match the first n characters.
    std::vector<char> reach(name.size() + 1, 0), next(name.size() + 1, 0);
    reach[0] = 1;
    for (size_t p = 0; p < pattern.size(); ++p) {
        const char16_t c = pattern[p];
        const bool last = p + 1 == pattern.size();
        const bool dosStar = c == u'*' && !last && pattern[p + 1] == u'.';
        const bool dosDot = c == u'.' && (last || pattern[p + 1] == u'*' || pattern[p + 1] == u'?');
        std::fill(next.begin(), next.end(), 0);
        for (size_t n = 0; n <= name.size(); ++n) {
            if (!reach[n]) continue;
            const bool atDotOrEnd = n == name.size() || name[n] == u'.';
            if (c == u'*') {
                // Any run; before a '.' only up to the name's last '.'.
                size_t limit = dosStar && lastDot != std::u16string_view::npos && lastDot >= n ? lastDot : name.size();
                for (size_t m = n; m <= limit; ++m) next[m] = 1;
            } else if (c == u'?') {
                if (atDotOrEnd) next[n] = 1;
                else next[n + 1] = 1;
            } else if (dosDot) {
                if (n == name.size()) next[n] = 1;
                else if (name[n] == u'.') next[n + 1] = 1;
            } else if (n < name.size() && platform::FoldCase(c) == platform::FoldCase(name[n])) {
                next[n + 1] = 1;
            }
        }
        reach.swap(next);
    }
    return reach[name.size()] != 0;
}

// One status call per entry, relative to the open folder: the entry's name
// is not walked from the root again, and the creation time comes with the
// rest. `path` is the entry as reached from the folder (its name, or a whole
// host path with AT_FDCWD), `name` the name it is listed under.
bool Fill(int folderFd, const std::string& path, const std::string& name, WIN32_FIND_DATAW& data)
{
    std::u16string wide = machine::FromUtf8(name);
    if (wide.size() >= MAX_PATH) return false;
    struct statx sx {};
    if (::statx(folderFd, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
    const auto time = [](const struct statx_timestamp& t) {
        struct timespec ts {};
        ts.tv_sec = static_cast<time_t>(t.tv_sec);
        ts.tv_nsec = static_cast<long>(t.tv_nsec);
        return platform::ToFileTime(ts);
    };
    struct stat st {};
    st.st_mode = sx.stx_mode;
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = platform::AttributesOf(st);
    data.ftCreationTime = time((sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime : sx.stx_mtime);
    data.ftLastAccessTime = time(sx.stx_atime);
    data.ftLastWriteTime = time(sx.stx_mtime);
    if (!S_ISDIR(st.st_mode)) {
        auto size = static_cast<ULONGLONG>(sx.stx_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    }
    wide.copy(data.cFileName, wide.size());
    return true;
}

// A search name that can match only the entry spelled the same way.
bool IsPlainSearchName(std::u16string_view name)
{
    if (name.empty() || name.back() == u'.' || name.back() == u' ') return false;
    for (char16_t c : name)
        if (c == u'*' || c == u'?' || c == u'<' || c == u'>' || c == u'"') return false;
    return true;
}

}  // namespace

extern "C" {

PLATFORM_API HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData)
{
    return platform::LastErrorCall("FindFirstFileW", INVALID_HANDLE_VALUE, [&]() -> HANDLE {
        if (!lpFileName || !lpFindFileData) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        std::u16string_view whole(lpFileName);
        size_t cut = whole.find_last_of(u"\\/");
        std::u16string folderName(cut == std::u16string_view::npos ? std::u16string_view() : whole.substr(0, cut + 1));
        std::u16string pattern(cut == std::u16string_view::npos ? whole : whole.substr(cut + 1));
        std::string folder;
        if (!folderName.empty()) {
            if (!platform::ToHostPath(folderName.c_str(), folder)) return INVALID_HANDLE_VALUE;
        } else {
            folder = ".";
        }
        // The whole name is checked as a name with wildcards. With a folder
        // already resolved (and kept on its drive), that leaves the pattern's
        // characters: resolving the pattern as a path would list the folder
        // once more for nothing.
        if (folderName.empty()) {
            std::string check;
            if (!platform::ToHostPath(lpFileName, check, true)) return INVALID_HANDLE_VALUE;
        } else if (platform::HasInvalidNameChar(pattern, true)) {
            SetLastError(ERROR_INVALID_NAME);
            return INVALID_HANDLE_VALUE;
        }
        if (pattern.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        if (pattern == u"*.*") pattern = u"*";
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();

        // A name without wildcards (the usual "does this file exist" search)
        // finds at most the entry of that name: when it exists as written,
        // one status call answers without reading the folder, which in a
        // driver's folder holds a hundred entries. A name that differs in
        // case, or that a search treats apart (a final dot, "." and ".."),
        // is looked for in the listing below.
        if (IsPlainSearchName(pattern)) {
            const std::string name = machine::ToUtf8(pattern);
            auto search = std::make_unique<FindSearch>();
            WIN32_FIND_DATAW data;
            if (Fill(AT_FDCWD, folder + "/" + name, name, data)) {
                *lpFindFileData = data;
                search->entries.push_back(data);
                search->next = 1;
                SetLastError(ERROR_SUCCESS);
                return platform::RegisterHandle(std::move(search));
            }
        }

        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                              : platform::ErrorFromErrno(errno, folder));
            return INVALID_HANDLE_VALUE;
        }
        std::string drives = machine::Root() + "/drive_";
        bool driveRoot = folder.compare(0, drives.size(), drives) == 0 && folder.size() == drives.size() + 1;
        auto search = std::make_unique<FindSearch>();
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (driveRoot && (name == "." || name == "..")) continue;
            if (!Matches(pattern, machine::FromUtf8(name))) continue;
            WIN32_FIND_DATAW data;
            if (Fill(::dirfd(dir), name, name, data)) search->entries.push_back(data);
        }
        ::closedir(dir);
        // In the order the real system lists a folder: "." and ".." first, then the names
        // compared after upper-casing.
        auto rank = [](const WIN32_FIND_DATAW& d) {
            std::u16string_view name(d.cFileName);
            return name == u"." ? 0 : name == u".." ? 1 : 2;
        };
        std::sort(search->entries.begin(), search->entries.end(), [&](const auto& a, const auto& b) {
            if (rank(a) != rank(b)) return rank(a) < rank(b);
            int order = CompareStringOrdinal(a.cFileName, -1, b.cFileName, -1, TRUE);
            if (order == CSTR_EQUAL) order = CompareStringOrdinal(a.cFileName, -1, b.cFileName, -1, FALSE);
            return order == CSTR_LESS_THAN;
        });
        if (search->entries.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        *lpFindFileData = search->entries[0];
        search->next = 1;
        SetLastError(ERROR_SUCCESS);
        return platform::RegisterHandle(std::move(search));
    });
}

PLATFORM_API BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData)
{
    auto search = platform::AcquireAs<FindSearch>(hFindFile, platform::HandleKind::FindSearch);
    if (!search) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *lpFindFileData = search->entries[search->next++];
    return TRUE;
}

PLATFORM_API BOOL WINAPI FindClose(HANDLE hFindFile)
{
    if (!platform::LookupHandle(hFindFile, platform::HandleKind::FindSearch) ||
        !platform::CloseRegisteredHandle(hFindFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
