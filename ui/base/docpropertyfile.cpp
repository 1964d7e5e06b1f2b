/*
 * Creates temporary files and keeps a per-user registry index of them, so that leftovers can be
 * deleted later. Each entry has the file's path as its value name and 16 bytes naming the
 * top-level window and module instance that own it. CreateTempFileName makes the file and its
 * entry together; CleanUp reads the index back through EnumEntries and removes what is both
 * ownerless and old.
 */
#include "base/docpropertyfile.h"

#include <cstring>
#include <vector>

#include "currentuserregaccess.h"
#include "spooler/userregistrypath.h"
#include "win/files.h"
#include "win/scoped.h"
#include "win/sysinfo.h"
#include "win/user.h"
#include "win/window.h"

namespace Kvpf {
namespace {

constexpr DWORD kPathCapacity = 260;
// Files older than this many units of 2^32 x 100 ns (about 4.97 days).
constexpr DWORD kStaleHighUnits = 1000;
constexpr DWORD kEntrySize = 16;

// Folds ASCII letters only, so the result does not depend on the user's locale; other letters must
// match exactly.
char16_t Folded(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

std::u16string FoldedText(std::u16string text)
{
    for (char16_t& c : text) c = Folded(c);
    return text;
}

std::u16string TempFolder()
{
    WCHAR buffer[kPathCapacity] = {};
    const DWORD length = GetTempPathW(kPathCapacity, buffer);
    // GetTempPathW answers 0 on failure and the size it needs when the buffer is too small, so
    // both ends are refused. A good result ends in a backslash, which callers rely on.
    if (length == 0 || length >= kPathCapacity) return {};
    return std::u16string(buffer, length);
}

HWND TopLevelOf(HWND window)
{
    HWND top = window;
    for (HWND parent = GetParent(top); parent != nullptr; parent = GetParent(top)) top = parent;
    return top;
}

bool PropertyFileExists(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool LastWriteTime(const std::u16string& path, FILETIME& time)
{
    WIN32_FIND_DATAW found{};
    // The directory search gives the time without opening the file, and ScopedFind closes the
    // search on either return.
    win::ScopedFind search(FindFirstFileW(path.c_str(), &found));
    if (!search) return false;
    time = found.ftLastWriteTime;
    return true;
}

}  // namespace

bool IsOwnDocPropFile(const std::u16string& path)
{
    const std::u16string folder = TempFolder();
    if (folder.empty() || path.size() <= folder.size()) return false;
    const std::u16string lower = FoldedText(path);
    if (lower.compare(0, folder.size(), FoldedText(folder)) != 0) return false;
    const std::u16string name = lower.substr(folder.size());
    if (name.find_first_of(u"\\/:") != std::u16string::npos) return false;
    // "kv" and ".tmp" take six characters, so at least one more must stand between them:
    // kv1A2B.tmp passes and kv.tmp does not.
    return name.size() > 6 && name.compare(0, 2, u"kv") == 0 && name.compare(name.size() - 4, 4, u".tmp") == 0;
}

CDocPropFile::CDocPropFile(HANDLE printer) : keyPath_(GetUserRegistryPath(printer) + u"\\TempFile") {}

std::u16string& CDocPropFile::CreateTempFileName(std::u16string& path, HWND window)
{
    path.clear();
    const std::u16string folder = TempFolder();
    if (folder.empty()) return path;
    WCHAR name[kPathCapacity] = {};
    // With 0 as the number, GetTempFileNameW picks an unused name and creates the file, so a file
    // exists from here on.
    if (GetTempFileNameW(folder.c_str(), u"kv", 0, name) == 0) return path;
    path = name;
    // A file without an entry would never be found by CleanUp, so it is deleted at once and the
    // caller gets an empty path.
    if (!AddEntry(path, window)) {
        DeleteFileW(path.c_str());
        path.clear();
    }
    return path;
}

bool CDocPropFile::AddEntry(const std::u16string& path, HWND window)
{
    const HWND top = TopLevelOf(window);
    Owner owner;
    owner.window = reinterpret_cast<std::uint64_t>(top);
    owner.instance = static_cast<std::uint64_t>(GetWindowLongPtrW(top, GWLP_HINSTANCE));
    BYTE bytes[kEntrySize];
    for (int i = 0; i < 8; ++i) {
        // Lowest byte first, as EnumEntries reads it: 0x1234 is stored as 34 12 and six zeros.
        bytes[i] = static_cast<BYTE>(owner.window >> (8 * i));
        bytes[8 + i] = static_cast<BYTE>(owner.instance >> (8 * i));
    }
    return CCurrentUserRegAccess(keyPath_).WriteBinary(path, bytes, kEntrySize);
}

bool CDocPropFile::RemoveEntry(const std::u16string& path)
{
    return CCurrentUserRegAccess(keyPath_).DeleteValue(path);
}

bool CDocPropFile::EnumEntries(std::map<std::u16string, Owner>& entries)
{
    entries.clear();
    CCurrentUserRegAccess index(keyPath_);
    std::vector<std::u16string> names;
    if (!index.KeyExists() || !index.EnumValueNames(names)) return false;
    for (const std::u16string& name : names) {
        if (name.size() >= kPathCapacity) continue;
        if (!PropertyFileExists(name)) {
            // Listing also tidies up: an entry whose file is gone is dropped. The names were
            // collected beforehand, so deleting does not disturb the loop.
            RemoveEntry(name);
            continue;
        }
        BYTE bytes[kEntrySize] = {};
        // Set anew for each name, since ReadBinary takes it by reference; a value of another size
        // is skipped but stays in the index.
        DWORD length = kEntrySize;
        if (!index.ReadBinary(name, bytes, length) || length != kEntrySize) continue;
        Owner owner;
        for (int i = 0; i < 8; ++i) {
            // Widened to 64 bits before the shift, because shifting a plain int by up to 56 would
            // be undefined.
            owner.window |= std::uint64_t{bytes[i]} << (8 * i);
            owner.instance |= std::uint64_t{bytes[8 + i]} << (8 * i);
        }
        entries[name] = owner;
    }
    return true;
}

void CDocPropFile::CleanUp()
{
    std::map<std::u16string, Owner> entries;
    if (!EnumEntries(entries)) return;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    for (const auto& [path, owner] : entries) {
        const HWND window = reinterpret_cast<HWND>(owner.window);
        // Windows reuses window handles, so a live window counts as the owner only if its instance
        // matches too.
        const bool gone = !IsWindow(window) ||
                          static_cast<std::uint64_t>(GetWindowLongPtrW(window, GWLP_HINSTANCE)) != owner.instance;
        if (!gone) continue;
        FILETIME written{};
        if (!LastWriteTime(path, written)) continue;
        // A file dated in the future is kept, and testing that first keeps the unsigned
        // subtraction from wrapping. A difference of 1000 units still stays; 1001 goes.
        if (now.dwHighDateTime < written.dwHighDateTime ||
            now.dwHighDateTime - written.dwHighDateTime <= kStaleHighUnits)
            continue;
        // The index is outside input: only the plug-in's own temporary
        // files are ever deleted.
        if (IsOwnDocPropFile(path)) DeleteFileW(path.c_str());
        // An entry that names a foreign file is dropped as well, while that file is left alone.
        RemoveEntry(path);
    }
}

}  // namespace Kvpf
