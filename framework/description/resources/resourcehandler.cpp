#include "resources/resourcehandler.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "resources/resourcedllname.h"
#include "win/modules.h"
#include "win/resources.h"

namespace Kvpf {

namespace {

constexpr int kStringBufferChars = 8192;

// The lock that guards the access object's creation, its directory and its
// table; and the object itself, freed at process exit.
struct ResourceProcessState {
    std::mutex lock;
    std::unique_ptr<CResourceAccess> access;

    ~ResourceProcessState()
    {
        std::lock_guard<std::mutex> guard(lock);
        access.reset();
    }
};

ResourceProcessState& ProcessState()
{
    static ResourceProcessState state;
    return state;
}

// Pieces between commas, each trimmed of blanks; an empty list gives one
// empty name.
std::vector<std::u16string> SplitLibraryNames(const std::u16string& list)
{
    std::vector<std::u16string> names;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = list.find(u',', start);
        std::u16string name = list.substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start);
        TrimSpaces(name);
        names.push_back(std::move(name));
        if (comma == std::u16string::npos) return names;
        start = comma + 1;
    }
}

}  // namespace

CResourceAccess::~CResourceAccess()
{
    // Runs with the process lock held (see ResourceProcessState): the
    // libraries are freed here, not after the lock is gone.
    libraries_.clear();
}

CResourceAccess& CResourceAccess::Instance()
{
    ResourceProcessState& state = ProcessState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.access) state.access = std::make_unique<CResourceAccess>();
    return *state.access;
}

HMODULE CResourceAccess::Lookup(const std::u16string& directory, const std::u16string& name)
{
    if (!IsPlainLibraryFileName(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(ProcessState().lock);
    const std::u16string path = directory + u"\\" + name;
    auto found = libraries_.find(path);
    if (found != libraries_.end()) return found->second.get();
    // Only the resources are read: the library's code is neither run nor
    // linked.
    win::ScopedModule module(
        LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH | DONT_RESOLVE_DLL_REFERENCES));
    return libraries_.emplace(path, std::move(module)).first->second.get();
}

CResourceHandler::CResourceHandler(const std::u16string& directory)
    : access_(&CResourceAccess::Instance()), directory_(directory)
{
}

HMODULE CResourceHandler::LoadResource(const std::u16string& libraryNames, DWORD id, LPCWSTR type)
{
    for (const std::u16string& name : SplitLibraryNames(libraryNames)) {
        HMODULE module = access_->Lookup(directory_, name);
        if (!module) continue;
        if (id == 0 || FindResourceW(module, MAKEINTRESOURCEW(id), type)) return module;
    }
    return nullptr;
}

void CResourceHandler::SetResourceDirectory(const std::u16string& directory)
{
    directory_ = directory;
}

bool CResourceHandler::LookupDxdString(CDeviceDescription_PlugIn* description, DWORD id, std::u16string& text)
{
    if (stringLibraryNames_.empty() && !GetResourceDllName(description, "String", stringLibraryNames_)) return false;
    return LoadString(stringLibraryNames_, id, text);
}

bool CResourceHandler::LoadString(const std::u16string& libraryNames, DWORD id, std::u16string& text)
{
    for (const std::u16string& name : SplitLibraryNames(libraryNames)) {
        HMODULE module = LoadResource(name, 0, nullptr);
        if (!module) continue;
        // The text where the library holds it (a size of 0 asks for that),
        // copied as far as a buffer of kStringBufferChars would take it:
        // strings are looked up many times a run, and a buffer of that size
        // would be new memory each time.
        const WCHAR* resource = nullptr;
        const int n = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&resource), 0);
        if (n > 0 && resource != nullptr) {
            text.assign(resource, std::min<std::size_t>(static_cast<std::size_t>(n), kStringBufferChars - 1));
            return true;
        }
    }
    return false;
}

}  // namespace Kvpf
