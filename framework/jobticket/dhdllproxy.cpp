/*
 * Loads two helper libraries by full path and calls into one of them to fill caller-supplied text
 * buffers. SetPlugInModule has to run first, because both load paths build on the folder it stores
 * and an empty folder makes them fail. Each path gets a bare name, from the device description or
 * a string resource, passes it through IsPlainLibraryName and only then loads. The job-owner
 * library belongs to one CDhDllProxy and goes with it, while the printer library sits in a
 * process-wide holder shared by LoadPrinterDll and PrinterDllModule.
 */
#include "dhdllproxy.h"

#include <cstring>
#include <mutex>

#include "support/convert.h"
#include "support/levellog.h"
#include "win/modules.h"
#include "win/resources.h"

namespace Kvpf {
namespace {

struct PlugInModule {
    std::mutex lock;
    HMODULE resources = nullptr;
    std::u16string folder;
};

PlugInModule& ThePlugInModule()
{
    // Lives as long as the module that compiled it in: a plug-in unloaded
    // takes its folder with it (the printer library loaded through it stays).
    static PlugInModule module;
    return module;
}

// The printer library once loaded with its function stays for the process:
// the holder goes with the module that compiled it in, and leaves the
// library's reference in place when it does.
struct PrinterDll {
    PrinterDll() = default;
    PrinterDll(const PrinterDll&) = delete;
    PrinterDll& operator=(const PrinterDll&) = delete;
    ~PrinterDll() { module.release(); }

    win::ScopedModule module;
    FARPROC function = nullptr;
};

PrinterDll& ThePrinterDll()
{
    static PrinterDll dll;
    return dll;
}

void LogRefusedName(const std::u16string& name)
{
    Kvps::DebugLogPrintf(Kvps::kLogError, "dhdllproxy", __LINE__, nullptr,
                   "Refused to load the library \"%s\": not a plain file name in the driver's folder.",
                   WideToUtf8(name).c_str());
}

template <typename Function>
Function Bind(HMODULE module, const char* name)
{
    // The step through a plain void function pointer keeps compilers from warning about a cast
    // between unlike function types. Nothing checks the signature, so Function must match the
    // export exactly; a missing export gives null.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

void SetPlugInModule(HMODULE resourceModule, const std::u16string& folder)
{
    PlugInModule& m = ThePlugInModule();
    std::lock_guard<std::mutex> guard(m.lock);
    m.resources = resourceModule;
    m.folder = folder;
    // "C:\drv" is stored as "C:\drv\", so callers can append a name directly. An empty folder
    // stays empty, since a lone backslash would get past the empty test in IsPlainLibraryName.
    if (!m.folder.empty() && m.folder.back() != u'\\') m.folder.push_back(u'\\');
}

const std::u16string& PlugInModuleFolder()
{
    return ThePlugInModule().folder;
}

bool IsPlainLibraryName(const std::u16string& folder, const std::u16string& name, std::size_t capacity)
{
    if (folder.empty() || name.empty()) return false;
    if (name.find_first_of(u"\\/:") != std::u16string::npos) return false;
    // Two dots are refused anywhere in the name, so "a..dll" fails as well.
    if (name == u"." || name == u".." || name.find(u"..") != std::u16string::npos) return false;
    // The 1 is the terminator: with a capacity of 260, folder and name may total 259 characters
    // but not 260.
    return folder.size() + name.size() + 1 <= capacity;
}

bool CDhDllProxy::Load()
{
    // Only success is remembered; after a failure the next call goes through all the steps again.
    if (module_) return true;
    if (manager_ == nullptr) return false;
    std::string attribute;
    if (manager_->GetGlobalAttributeString("*DHDLL:", attribute) != S_OK) return false;
    const std::u16string folder = PlugInModuleFolder();
    const std::u16string name = Utf8ToWide(attribute);
    if (!IsPlainLibraryName(folder, name, kDhPathCapacity)) {
        LogRefusedName(name);
        return false;
    }
    const std::u16string path = folder + name;
    // With a full path, this flag makes Windows look for the library's own dependencies in that
    // library's folder instead of the program's.
    module_.reset(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module_) return false;
    const HMODULE m = module_.get();
    // A missing export doesn't fail the load. The pointer stays null, and the methods that call
    // through one test it first.
    isValidJobOwnerStringCodeAndLengthW_ = Bind<DhGenericFunction>(m, "DHIsValidJobOwnerStringCodeAndLengthW");
    jobOwnerFromInputW_ = Bind<DhJobOwnerFromInputW>(m, "DHGetQJCLStringOfJobOwnerFromInputW");
    jobOwnerFromUserHostName_ =
        Bind<DhJobOwnerFromUserHostName>(m, "DHGetQJCLStringOfJobOwnerStringFromUserHostName");
    hostAddress_ = Bind<DhHostAddress>(m, "DHGetQJCLStringOfHostAddress");
    nup_ = Bind<DhGenericFunction>(m, "DHGetQJCLStringOfNup");
    return true;
}

bool CDhDllProxy::GetJobOwnerQjclString(char* output, std::uint16_t capacity)
{
    if (output == nullptr || capacity == 0) return false;
    std::string mode;
    // The user setting counts only when the admin setting can't be read. An admin value that reads
    // well but is neither known mode ends in the last branch, without a look at the user's.
    if (manager_ == nullptr || manager_->GetOptionA("SpecifyJobOwnerName_Admin", mode) != S_OK) {
        mode.clear();
        if (manager_ != nullptr) manager_->GetOptionA("SpecifyJobOwnerName_User", mode);
    }
    // The library receives the address of this copy, so whatever it writes there, capacity still
    // marks the true end of the buffer for the final terminator.
    std::uint16_t size = capacity;
    std::uint16_t work = 0;
    int result = 0;
    if (mode == "LoginName") {
        if (Load() && jobOwnerFromUserHostName_ != nullptr)
            result = jobOwnerFromUserHostName_(5, 1, 0, output, &size, &work);
    } else if (mode == "EnterName") {
        std::u16string name;
        // manager_ can't be null here, because without a manager mode stays empty.
        if (manager_->GetOptionW("JobOwnerName_User", name) == S_OK && Load() && jobOwnerFromInputW_ != nullptr)
            result = jobOwnerFromInputW_(5, name.c_str(), 1, 0, output, &size, &work);
    } else {
        output[0] = 0;
        return false;
    }
    // Whatever the library did, the text ends inside the capacity given.
    output[capacity - 1] = 0;
    // On false after a known mode the buffer may hold leftover content, so callers should use the
    // text only on true.
    return result != 0;
}

bool CDhDllProxy::GetHostAddressQjclString(char* output, std::uint16_t capacity)
{
    if (output == nullptr || capacity == 0) return false;
    if (!Load() || hostAddress_ == nullptr) return false;
    std::uint16_t size = capacity;
    std::uint16_t work = 0;
    const int result = hostAddress_(output, &size, &work);
    output[capacity - 1] = 0;
    return result != 0;
}

void CDhDllProxy::Unload()
{
    module_.reset();
    // The pointers lead into the released library, so they are cleared with it; a later Load binds
    // them afresh.
    isValidJobOwnerStringCodeAndLengthW_ = nullptr;
    jobOwnerFromInputW_ = nullptr;
    jobOwnerFromUserHostName_ = nullptr;
    hostAddress_ = nullptr;
    nup_ = nullptr;
}

bool BuildPrinterDllPath(std::u16string& path, const std::u16string& baseName)
{
    const std::u16string folder = PlugInModuleFolder();
    const std::u16string name = baseName + u".fpl";
    // The check runs on the name with its extension, so ".fpl" counts towards the capacity. On
    // refusal path is left unchanged.
    if (!IsPlainLibraryName(folder, name, kPrinterDllPathCapacity)) {
        LogRefusedName(name);
        return false;
    }
    path = folder + name;
    return true;
}

bool LoadPrinterDll()
{
    PrinterDll& dll = ThePrinterDll();
    if (dll.module && dll.function != nullptr) return true;
    HMODULE resources = nullptr;
    {
        PlugInModule& m = ThePlugInModule();
        std::lock_guard<std::mutex> guard(m.lock);
        resources = m.resources;
    }
    WCHAR baseName[256] = {};
    // Zero means the string is missing or empty; a longer one is cut to 255 characters.
    if (LoadStringW(resources, 2, baseName, 256) <= 0) return false;
    std::u16string path;
    if (!BuildPrinterDllPath(path, baseName)) return false;
    // A library loaded earlier without its function is let go first.
    dll.module.reset();
    dll.function = nullptr;
    win::ScopedModule loaded(LoadLibraryW(path.c_str()));
    if (!loaded) {
        Kvps::DebugLogPrintf(Kvps::kLogError, "coremain", 609, nullptr, "Cannot load the Printer DLL [name = %s, err = %d].",
                       WideToUtf8(path).c_str(), static_cast<int>(GetLastError()));
        return false;
    }
    dll.function = GetProcAddress(loaded.get(), "OupmFunction");
    // The library stays loaded for the process, with or without its function.
    dll.module = std::move(loaded);
    return dll.function != nullptr;
}

// Can be non-null even though LoadPrinterDll returned false, namely when the library loaded but
// lacks the function.
HMODULE PrinterDllModule()
{
    return ThePrinterDll().module.get();
}

}  // namespace Kvpf
