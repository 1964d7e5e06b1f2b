// Shell folders of the simulated machine.
#include "win/shell.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "api_call.h"
#include "machine/machine.h"
#include "win/registry.h"
#include "win/scoped.h"

namespace {

// The Windows path of a standard folder, or none for an id we do not know.
std::optional<std::u16string> FolderPath(int csidl)
{
    // The profile folder follows the machine's user setting: a user named tester gets
    // C:\Users\tester, and the per-user cases below append to it. The two common folders do not
    // depend on it.
    const std::u16string profile = u"C:\\Users\\" + machine::FromUtf8(machine::Setting("user"));
    switch (csidl) {
    case CSIDL_COMMON_DOCUMENTS: return u"C:\\Users\\Public\\Documents";
    case CSIDL_PERSONAL: return profile + u"\\Documents";
    case CSIDL_APPDATA: return profile + u"\\AppData\\Roaming";
    case CSIDL_LOCAL_APPDATA: return profile + u"\\AppData\\Local";
    case CSIDL_COMMON_APPDATA: return u"C:\\ProgramData";
    default: return std::nullopt;
    }
}

// Maps a known folder id onto the matching CSIDL, so that both folder calls share FolderPath and
// ResolveFolder. An id added here also needs its case in FolderPath, else ResolveFolder answers
// E_INVALIDARG.
std::optional<int> CsidlOf(REFKNOWNFOLDERID id)
{
    if (id == FOLDERID_PublicDocuments) return CSIDL_COMMON_DOCUMENTS;
    if (id == FOLDERID_Documents) return CSIDL_PERSONAL;
    if (id == FOLDERID_RoamingAppData) return CSIDL_APPDATA;
    if (id == FOLDERID_LocalAppData) return CSIDL_LOCAL_APPDATA;
    if (id == FOLDERID_ProgramData) return CSIDL_COMMON_APPDATA;
    return std::nullopt;
}

// Resolves the folder: S_OK with the path, or the failure as the shell gives it.
HRESULT ResolveFolder(int csidl, std::u16string& path)
{
    // The caller packs flags and folder id into one number. CSIDL_PERSONAL with CSIDL_FLAG_CREATE
    // is 0x8005, which splits into flag 0x8000 and id 5.
    const int flags = csidl & CSIDL_FLAG_MASK;
    const std::optional<std::u16string> folder = FolderPath(csidl & ~CSIDL_FLAG_MASK);
    if (!folder) return E_INVALIDARG;
    // With CSIDL_FLAG_DONT_VERIFY the host is not touched, so a create flag given along with it
    // has no effect.
    if ((flags & CSIDL_FLAG_DONT_VERIFY) == 0) {
        const std::string host = machine::HostPath(*folder);
        std::error_code ec;
        if (!std::filesystem::is_directory(host, ec)) {
            if ((flags & CSIDL_FLAG_CREATE) == 0) return E_FAIL;
            std::filesystem::create_directories(host, ec);
            // Whatever the host's reason for the failure, the caller sees access denied.
            if (ec) return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
        }
    }
    path = *folder;
    return S_OK;
}

}  // namespace

extern "C" PLATFORM_API HRESULT WINAPI SHGetFolderPathW(HWND, int csidl, HANDLE hToken, DWORD dwFlags,
                                                        LPWSTR pszPath)
{
    if (!pszPath) return E_INVALIDARG;
    // Emptied before the other checks, so that a failure from here on leaves an empty string in
    // the buffer.
    pszPath[0] = 0;
    if (hToken != nullptr || (dwFlags != SHGFP_TYPE_CURRENT && dwFlags != SHGFP_TYPE_DEFAULT)) return E_INVALIDARG;
    return platform::HResultCall("SHGetFolderPathW", [&]() -> HRESULT {
        std::u16string path;
        const HRESULT hr = ResolveFolder(csidl, path);
        if (FAILED(hr)) return hr;
        // The caller's buffer is taken to hold MAX_PATH (260) characters with the closing zero, so
        // the longest path that fits has 259.
        if (path.size() + 1 > MAX_PATH) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
        path.copy(pszPath, path.size());
        pszPath[path.size()] = 0;
        return S_OK;
    });
}

extern "C" PLATFORM_API HRESULT WINAPI SHGetKnownFolderPath(REFKNOWNFOLDERID rfid, DWORD dwFlags, HANDLE hToken,
                                                            PWSTR* ppszPath)
{
    if (!ppszPath) return E_INVALIDARG;
    *ppszPath = nullptr;
    if (hToken != nullptr) return E_INVALIDARG;
    const std::optional<int> csidl = CsidlOf(rfid);
    if (!csidl) return E_INVALIDARG;
    return platform::HResultCall("SHGetKnownFolderPath", [&]() -> HRESULT {
        int request = *csidl;
        if (dwFlags & KF_FLAG_CREATE) request |= CSIDL_FLAG_CREATE;
        if (dwFlags & KF_FLAG_DONT_VERIFY) request |= CSIDL_FLAG_DONT_VERIFY;
        std::u16string path;
        HRESULT hr = ResolveFolder(request, path);
        // ResolveFolder reports a missing folder as E_FAIL, which suits SHGetFolderPathW; this
        // call reports it as file not found.
        if (hr == E_FAIL) hr = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        if (FAILED(hr)) return hr;
        // The caller owns this block and gives it back through SHFreeKnownFolderPath, so the
        // allocator here and the free there must stay a pair.
        auto* copy = static_cast<PWSTR>(std::malloc((path.size() + 1) * sizeof(WCHAR)));
        if (!copy) return E_OUTOFMEMORY;
        std::memcpy(copy, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
        *ppszPath = copy;
        return S_OK;
    });
}

extern "C" PLATFORM_API void WINAPI SHFreeKnownFolderPath(PWSTR pszPath)
{
    std::free(pszPath);
}

extern "C" PLATFORM_API DWORD WINAPI SHDeleteKeyW(HKEY hKey, LPCWSTR pszSubKey)
{
    // An empty subkey would open hKey itself, and the tree delete below would then empty the
    // caller's own key.
    if (pszSubKey == nullptr || pszSubKey[0] == 0) return ERROR_INVALID_PARAMETER;
    return platform::CodeCall("SHDeleteKeyW", [&]() -> DWORD {
        // The tree first (values and keys below), then the emptied key itself.
        win::ScopedKey key;
        LONG status = RegOpenKeyExW(hKey, pszSubKey, 0, KEY_ALL_ACCESS, key.out());
        if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
        status = RegDeleteTreeW(key.get(), nullptr);
        // Closed here and not at the end of the scope, so that this function no longer holds the
        // key open when RegDeleteKeyW runs.
        key.reset();
        if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
        return static_cast<DWORD>(RegDeleteKeyW(hKey, pszSubKey));
    });
}
