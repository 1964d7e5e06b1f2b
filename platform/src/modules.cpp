// The module loader: built-in system libraries, shared libraries loaded with
// dlopen and resource-only libraries read from their compiled resources. See
// win/modules.h for how a name finds what it stands for.
#include "win/modules.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>

#include "api_call.h"
#include "filepath.h"
#include "machine/machine.h"
#include "module_table.h"
#include "widetext.h"
#include "win/files.h"

namespace {

namespace fs = std::filesystem;

using DllMainFn = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

// The compiled resources of a library lie beside it under this extension.
constexpr std::u16string_view kResourceExtension = u".res";

// The program's own module: it has no exports and no resources here.
HMODULE const kProgramModule = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x00400000));

struct SystemModule {
    std::u16string fileName;
    std::map<std::string, FARPROC> exports;
};

struct Module {
    HMODULE handle = nullptr;
    std::u16string key;   // identity of the library (lower case)
    std::u16string path;  // Windows path, for GetModuleFileNameW
    const SystemModule* system = nullptr;
    std::string sharedLibrary;  // host path of its ".so", if any
    void* code = nullptr;       // dlopen handle once its code is loaded
    bool attached = false;      // DllMain told of the process attach
    std::shared_ptr<const platform::ResourceTable> resources;
    int references = 0;
};

struct Loader {
    // Recursive: a library's DllMain may load other libraries, as the
    // loader lock allows on Windows.
    std::recursive_mutex lock;
    std::map<std::u16string, SystemModule> system;  // by lower-case file name
    std::map<std::uintptr_t, std::unique_ptr<Module>> modules;
    std::uintptr_t nextHandle = 0x10000000;
};

Loader& TheLoader()
{
    static Loader loader;
    return loader;
}

std::u16string Lower(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out) c = platform::FoldCase(c);
    return out;
}

std::u16string SystemFolder()
{
    WCHAR buffer[MAX_PATH];
    UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::u16string(buffer, n) : std::u16string(u"C:\\Windows\\System32");
}

// The parts of a library name: the path with '\' separators and the ".dll"
// Windows adds to a name without an extension, and its file name.
struct LibraryName {
    std::u16string path;
    std::u16string fileName;
    bool hasFolder = false;
};

LibraryName SplitName(std::u16string_view name)
{
    LibraryName n;
    // '/' counts as '\', and doubled separators as one (the system accepts
    // "C:\Drivers\\res.dll"); a leading "\\" of a network path stays.
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i] == u'/' ? u'\\' : name[i];
        if (c == u'\\' && i > 1 && !n.path.empty() && n.path.back() == u'\\') continue;
        n.path += c;
    }
    size_t slash = n.path.find_last_of(u'\\');
    n.hasFolder = slash != std::u16string::npos;
    std::u16string file = n.hasFolder ? n.path.substr(slash + 1) : n.path;
    if (!file.empty() && file.back() == u'.') {
        n.path.pop_back();  // a trailing dot: no extension, none added
    } else if (file.find(u'.') == std::u16string::npos) {
        n.path += u".dll";
    }
    n.fileName = n.hasFolder ? n.path.substr(slash + 1) : n.path;
    return n;
}

std::u16string FolderOf(const std::u16string& path)
{
    size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

std::u16string WithExtension(const std::u16string& path, std::u16string_view extension)
{
    size_t slash = path.find_last_of(u'\\');
    size_t dot = path.find_last_of(u'.');
    std::u16string base = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)
                              ? path.substr(0, dot)
                              : path;
    return base + std::u16string(extension);
}

bool EndsWithNoCase(const std::u16string& s, std::u16string_view tail)
{
    return s.size() >= tail.size() && Lower(s.substr(s.size() - tail.size())) == Lower(tail);
}

// The identity of a library file: its host path in lower case, which names
// the file whatever the spelling of the name (case, doubled separators). Only
// the folder is looked up on the disk: the name itself is mostly not there (a
// library is its ".so" or its ".res"), and looking for a name that is not
// there lists the whole folder.
std::u16string LibraryKey(const std::u16string& filePath)
{
    const size_t slash = filePath.find_last_of(u'\\');
    const std::u16string file = slash == std::u16string::npos ? std::u16string() : filePath.substr(slash + 1);
    if (file.empty() || file == u"." || file == u"..") return Lower(machine::FromUtf8(machine::HostPath(filePath)));
    std::string folder = machine::HostPath(filePath.substr(0, slash));
    if (folder.empty() || folder.back() != '/') folder += '/';
    return Lower(machine::FromUtf8(folder) + file);
}

bool HostFileExists(const std::string& host)
{
    std::error_code ec;
    return fs::is_regular_file(host, ec);
}

Module* Find(HMODULE handle)
{
    auto& modules = TheLoader().modules;
    auto it = modules.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == modules.end() ? nullptr : it->second.get();
}

// A read-only private view of a resource file, as the system maps a library's
// resources instead of reading them: nothing is copied, and only the pages a
// caller reads are brought in. The view is of the file as it was opened: a
// file replaced by another (written beside it and renamed over it, as an
// install does) leaves it as it was. A file cut shorter in place while the
// view lives cannot be read past its new end (the access faults), as with the
// library's code; its size is checked once the view is made, so a file cut
// while it was being opened fails the load instead.
class ResourceFileView {
public:
    ResourceFileView() = default;
    ResourceFileView(const ResourceFileView&) = delete;
    ResourceFileView& operator=(const ResourceFileView&) = delete;
    ~ResourceFileView()
    {
        if (base_ != nullptr) ::munmap(base_, size_);
    }

    // False when the file cannot be opened or mapped, or changed size while
    // it was.
    bool Open(const std::string& host)
    {
        // Without blocking: a FIFO named as a library fails at the check below.
        const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return false;
        struct stat before {};
        bool ok = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode) && before.st_size >= 0;
        // An empty file has nothing to map; the reader refuses it by its size.
        if (ok && before.st_size > 0) {
            const std::size_t size = static_cast<std::size_t>(before.st_size);
            void* base = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (base == MAP_FAILED) {
                ok = false;
            } else {
                base_ = base;
                size_ = size;
                struct stat after {};
                ok = ::fstat(fd, &after) == 0 && after.st_size == before.st_size;
            }
        }
        ::close(fd);
        return ok;
    }

    std::span<const std::uint8_t> Bytes() const { return {static_cast<const std::uint8_t*>(base_), size_}; }

private:
    void* base_ = nullptr;
    std::size_t size_ = 0;
};

// Reads the library's compiled resources when there are some. False (last
// error set) when the file cannot be read or is not a resource file.
bool LoadResources(Module& module, const std::u16string& resourcePath)
{
    const std::string host = machine::HostPath(resourcePath);
    if (!HostFileExists(host)) return true;
    auto view = std::make_shared<ResourceFileView>();
    if (!view->Open(host)) {
        platform::RecordResourceError(machine::ToUtf8(resourcePath) + ": cannot be read");
        SetLastError(ERROR_BAD_FORMAT);
        return false;
    }
    std::vector<platform::ResourceEntry> entries;
    std::string error;
    if (!platform::ReadResourceFile(view->Bytes(), entries, error)) {
        platform::RecordResourceError(machine::ToUtf8(resourcePath) + ": " + error);
        SetLastError(ERROR_BAD_FORMAT);
        return false;
    }
    module.resources = std::make_shared<const platform::ResourceTable>(std::move(entries), std::move(view));
    return true;
}

// Loads the code of a shared library and tells its DllMain.
bool LoadCode(Module& module)
{
    void* code = ::dlopen(module.sharedLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!code) {
        const char* why = ::dlerror();
        platform::RecordResourceError(machine::ToUtf8(module.path) + ": " + (why ? why : "cannot be loaded"));
        SetLastError(ERROR_MOD_NOT_FOUND);
        return false;
    }
    auto dllMain = reinterpret_cast<DllMainFn>(::dlsym(code, "DllMain"));
    if (dllMain && !dllMain(module.handle, DLL_PROCESS_ATTACH, nullptr)) {
        ::dlclose(code);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return false;
    }
    module.code = code;
    module.attached = dllMain != nullptr;
    return true;
}

void Unload(Module& module)
{
    if (!module.code) return;
    if (module.attached) {
        auto dllMain = reinterpret_cast<DllMainFn>(::dlsym(module.code, "DllMain"));
        if (dllMain) dllMain(module.handle, DLL_PROCESS_DETACH, nullptr);
    }
    ::dlclose(module.code);
    module.code = nullptr;
}

HMODULE Load(LPCWSTR name, DWORD flags)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool codeWanted = (flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
                                      LOAD_LIBRARY_AS_IMAGE_RESOURCE | DONT_RESOLVE_DLL_REFERENCES)) == 0;
    const LibraryName n = SplitName(name);
    const std::u16string systemFolder = SystemFolder();
    const bool inSystemFolder = !n.hasFolder || Lower(FolderOf(n.path)) == Lower(systemFolder);

    Loader& loader = TheLoader();
    std::lock_guard<std::recursive_mutex> guard(loader.lock);

    Module candidate;
    std::u16string filePath = n.hasFolder ? n.path : systemFolder + u"\\" + n.fileName;
    auto system = inSystemFolder ? loader.system.find(Lower(n.fileName)) : loader.system.end();
    if (system != loader.system.end()) {
        candidate.key = u"system:" + Lower(n.fileName);
        candidate.system = &system->second;
        filePath = systemFolder + u"\\" + system->second.fileName;
    } else {
        std::string so = EndsWithNoCase(filePath, u".so") ? machine::HostPath(filePath)
                                                          : machine::HostPath(WithExtension(filePath, u".so"));
        if (HostFileExists(so)) candidate.sharedLibrary = so;
        if (candidate.sharedLibrary.empty() && !HostFileExists(machine::HostPath(WithExtension(filePath, kResourceExtension)))) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        candidate.key = LibraryKey(filePath);
    }

    for (auto& [value, module] : loader.modules) {
        if (module->key != candidate.key) continue;
        if (codeWanted && !module->sharedLibrary.empty() && !module->code && !LoadCode(*module)) return nullptr;
        ++module->references;
        return module->handle;
    }

    auto module = std::make_unique<Module>(std::move(candidate));
    module->path = filePath;
    module->handle = reinterpret_cast<HMODULE>(loader.nextHandle);
    if (!LoadResources(*module, WithExtension(filePath, kResourceExtension))) return nullptr;
    module->references = 1;
    // The library is known before its DllMain runs: as on Windows, its
    // attach may ask for its own file name and resources by its handle.
    const std::uintptr_t value = loader.nextHandle;
    loader.nextHandle += 0x10000;
    Module& added = *module;
    loader.modules[value] = std::move(module);
    if (codeWanted && !added.sharedLibrary.empty() && !LoadCode(added)) {
        loader.modules.erase(value);
        return nullptr;
    }
    return added.handle;
}

std::u16string ProgramPath()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::u16string(u"C:\\program.exe") : machine::WindowsPath(exe.string());
}

}  // namespace

namespace platform {

std::shared_ptr<const ResourceTable> ModuleResources(HMODULE handle)
{
    if (!handle || handle == kProgramModule) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> guard(TheLoader().lock);
    Module* module = Find(handle);
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (!module->resources) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return module->resources;
}

std::shared_ptr<const ResourceTable> ResourcesHolding(const void* entry)
{
    std::lock_guard<std::recursive_mutex> guard(TheLoader().lock);
    for (auto& [value, module] : TheLoader().modules)
        if (module->resources && module->resources->Holds(entry)) return module->resources;
    return nullptr;
}

}  // namespace platform

namespace machine {

void RegisterSystemModule(std::u16string_view name, std::initializer_list<SystemExport> exports)
{
    Loader& loader = TheLoader();
    std::lock_guard<std::recursive_mutex> guard(loader.lock);
    SystemModule& module = loader.system[Lower(name)];
    if (module.fileName.empty()) module.fileName.assign(name.begin(), name.end());
    for (const SystemExport& e : exports)
        if (e.name) module.exports[e.name] = e.address;
}

}  // namespace machine

extern "C" {

PLATFORM_API HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName)
{
    return platform::LastErrorCall("LoadLibraryW", nullptr, [&]() -> HMODULE {
        return Load(lpLibFileName, 0);
    });
}

PLATFORM_API HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags)
{
    return platform::LastErrorCall("LoadLibraryExW", nullptr, [&]() -> HMODULE {
        if (hFile) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return Load(lpLibFileName, dwFlags);
    });
}

PLATFORM_API FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (!lpProcName || (reinterpret_cast<std::uintptr_t>(lpProcName) >> 16) == 0) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> guard(TheLoader().lock);
    if (!hModule || hModule == kProgramModule) {  // null names the program, as on Windows
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    Module* module = Find(hModule);
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (module->system) {
        auto it = module->system->exports.find(lpProcName);
        if (it != module->system->exports.end()) return it->second;
    } else if (module->code) {
        if (void* symbol = ::dlsym(module->code, lpProcName)) return reinterpret_cast<FARPROC>(symbol);
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

PLATFORM_API BOOL WINAPI FreeLibrary(HMODULE hLibModule)
{
    if (hLibModule == kProgramModule) return TRUE;
    std::unique_ptr<Module> released;
    {
        std::lock_guard<std::recursive_mutex> guard(TheLoader().lock);
        auto& modules = TheLoader().modules;
        auto it = modules.find(reinterpret_cast<std::uintptr_t>(hLibModule));
        if (it == modules.end()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        if (--it->second->references > 0) return TRUE;
        released = std::move(it->second);
        modules.erase(it);
        Unload(*released);
    }
    return TRUE;
}

PLATFORM_API HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName)
{
    if (!lpModuleName) return kProgramModule;
    const LibraryName n = SplitName(lpModuleName);
    std::lock_guard<std::recursive_mutex> guard(TheLoader().lock);
    for (auto& [value, module] : TheLoader().modules) {
        const std::u16string& path = module->path;
        std::u16string file = path.substr(path.find_last_of(u'\\') + 1);
        if (n.hasFolder ? Lower(path) == Lower(n.path) : Lower(file) == Lower(n.fileName)) return module->handle;
    }
    // KERNEL32 is in every process from its start: the first question for it
    // loads the built-in library, whose reference is never given back.
    if (!n.hasFolder && Lower(n.fileName) == u"kernel32.dll") return Load(u"kernel32.dll", 0);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

PLATFORM_API DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    std::u16string path;
    if (!hModule || hModule == kProgramModule) {
        path = ProgramPath();
    } else {
        std::lock_guard<std::recursive_mutex> guard(TheLoader().lock);
        Module* module = Find(hModule);
        if (!module) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = module->path;
    }
    if (nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (!lpFilename) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (path.size() < nSize) {
        path.copy(lpFilename, path.size());
        lpFilename[path.size()] = 0;
        return static_cast<DWORD>(path.size());
    }
    path.copy(lpFilename, nSize - 1);
    lpFilename[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

}  // extern "C"
