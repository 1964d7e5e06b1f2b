// The security-marking product's library: found through the registry,
// loaded through the loader functions of KERNEL32, called entry point by
// entry point.
#include "ddm/glblink.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "win/files.h"
#include "win/handleapi.h"
#include "win/modules.h"
#include "win/msgbox.h"
#include "win/registry.h"

namespace Kvpf {

namespace {

using GlbLoadLibraryExA = HMODULE(WINAPI*)(LPCSTR, HANDLE, DWORD);
using GlbFreeLibrary = BOOL(WINAPI*)(HMODULE);
using GlbGetProcAddress = FARPROC(WINAPI*)(HMODULE, LPCSTR);

// The process-wide loader state: KERNEL32, its three loader functions and
// the product module last loaded, changed together under the lock.
struct GlbLoaderState {
    // Guards the members below. It is not recursive, so a function holding it must not call
    // GlbEntry or GlbFree, which lock it themselves.
    std::mutex lock;
    HMODULE kernel32 = nullptr;
    GlbLoadLibraryExA loadLibrary = nullptr;
    GlbFreeLibrary freeLibrary = nullptr;
    GlbGetProcAddress getProcAddress = nullptr;
    HMODULE productModule = nullptr;
};

// An exported function as its own type (through the plain function type,
// which any function pointer converts to and from).
template <class Proc>
Proc GlbAs(FARPROC address)
{
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(address));
}

GlbLoaderState& GlbLoader()
{
    // Built on the first call, which the language makes thread-safe, and shared by all callers for
    // the rest of the process.
    static GlbLoaderState state;
    return state;
}

// The caller must hold the lock. Binding is all or nothing: either the module and its three
// functions are set, or all four are null and the next call tries again.
bool GlbBindLocked(GlbLoaderState& state)
{
    if (state.kernel32 != nullptr && state.loadLibrary != nullptr && state.freeLibrary != nullptr &&
        state.getProcAddress != nullptr)
        return true;
    // GetModuleHandleA adds no reference to the module, so there is nothing to free later.
    state.kernel32 = GetModuleHandleA("KERNEL32");
    if (state.kernel32 != nullptr) {
        state.loadLibrary = GlbAs<GlbLoadLibraryExA>(GetProcAddress(state.kernel32, "LoadLibraryExA"));
        state.freeLibrary = GlbAs<GlbFreeLibrary>(GetProcAddress(state.kernel32, "FreeLibrary"));
        state.getProcAddress = GlbAs<GlbGetProcAddress>(GetProcAddress(state.kernel32, "GetProcAddress"));
    }
    if (state.kernel32 == nullptr || state.loadLibrary == nullptr || state.freeLibrary == nullptr ||
        state.getProcAddress == nullptr) {
        // Resetting everything keeps a partial set from being used: GlbEntry and GlbFree test just
        // the one pointer they need.
        state.kernel32 = nullptr;
        state.loadLibrary = nullptr;
        state.freeLibrary = nullptr;
        state.getProcAddress = nullptr;
        return false;
    }
    return true;
}

// The entry point of the product's module, or null.
template <class Proc>
Proc GlbEntry(const GlbProduct& product, const char* name)
{
    // An empty product has no entry points, so the GlbLib functions given one fall through to
    // their default result.
    if (product.module == nullptr) return nullptr;
    GlbLoaderState& state = GlbLoader();
    // The lock covers the lookup alone. The function found is called after it is released, so a
    // dialog left open by the product does not block other threads here.
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.getProcAddress == nullptr) return nullptr;
    return GlbAs<Proc>(state.getProcAddress(product.module, name));
}

void GlbFree(HMODULE module)
{
    if (module == nullptr) return;
    GlbLoaderState& state = GlbLoader();
    std::lock_guard<std::mutex> guard(state.lock);
    // Gives back one load. Windows counts loads per module, so the library stays in memory while
    // another product handle still holds it.
    if (state.freeLibrary != nullptr) state.freeLibrary(module);
}

void GlbShowFailure(HWND owner, const GlbFailureMessage& failure)
{
    // Without an owner window the failure is silent, and the caller learns of it from the result
    // alone.
    if (owner == nullptr) return;
    MessageBoxW(owner, failure.text.c_str(), failure.caption.c_str(), MB_ICONEXCLAMATION);
}

// An open key of the product below HKEY_LOCAL_MACHINE, closed with the object.
class GlbKey {
public:
    explicit GlbKey(const char* path)
    {
        // KEY_WOW64_32KEY selects the 32-bit registry view, so 32-bit and 64-bit processes read
        // the same key.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | KEY_WOW64_32KEY, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~GlbKey()
    {
        if (key_ != nullptr) RegCloseKey(key_);
    }
    // Not copyable, because two objects holding one key would both close it.
    GlbKey(const GlbKey&) = delete;
    GlbKey& operator=(const GlbKey&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Text data up to its first zero.
std::string GlbText(const std::vector<BYTE>& data, DWORD size)
{
    // Registry text need not end in a zero, so the length comes from the reported size, limited to
    // the buffer. The five bytes of "AB", a zero and "CD" give "AB".
    std::string text(reinterpret_cast<const char*>(data.data()), std::min<std::size_t>(size, data.size()));
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

bool IsRegistrationName(const std::string& name)
{
    // The size test protects the access to name[5]: "TYPE_1" passes, "TYPE_A" and the bare "TYPE_"
    // do not. The cast is needed because isdigit is undefined for negative char values.
    return name.find("TYPE_") != std::string::npos && name.size() > 5 &&
           std::isdigit(static_cast<unsigned char>(name[5])) != 0;
}

}  // namespace

// Tests by opening the file, which must already exist, and closing it again. The open also fails
// while another process has the file open for writing, since only reading is shared.
bool IsFileReadable(const char* path)
{
    if (path == nullptr) return false;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Finds the name as a complete quoted entry, not as part of a longer one. For AB in "XAB","AB" the
// first hit, at 2, follows an X and is passed over; the second, at 7, has quotes on both sides and
// gives true.
bool IsQuotedNameInValue(const std::string& name, const std::string& data)
{
    // An empty name would otherwise match an empty pair of quotes.
    if (name.empty()) return false;
    for (std::size_t at = data.find(name); at != std::string::npos; at = data.find(name, at + 1)) {
        // The bounds tests come before the accesses, so a hit at the very start or end of the data
        // is turned down without reading outside it.
        const std::size_t after = at + name.size();
        if (at > 0 && data[at - 1] == '"' && after < data.size() && data[after] == '"') return true;
    }
    return false;
}

bool ReadGlbLibraryPath(std::string& path)
{
    // With the clearing here and the final test for emptiness, path is empty whenever the result
    // is false.
    path.clear();
    GlbKey key(kGlbProductKey);
    if (key.get() == nullptr) return false;
    // A value longer than 256 bytes makes the query fail with ERROR_MORE_DATA, which counts as no
    // path; it is never cut short.
    std::vector<BYTE> buffer(256, 0);
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key.get(), "DRVIFInstallPath", nullptr, &type, buffer.data(), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    path = GlbText(buffer, size);
    return !path.empty();
}

bool IsGlbProductInstalled()
{
    std::string path;
    return ReadGlbLibraryPath(path) && IsFileReadable(path.c_str());
}

// Looks through the values of the PRINTERS key for one whose data quotes the driver name and whose
// own name has the registration form. The first match ends the search, and a failed query or
// enumeration leaves the answer false.
bool IsGlbPrinterRegistered(const std::string& driverName)
{
    GlbKey key(kGlbProductKey);
    if (key.get() == nullptr) return false;
    HKEY printers = nullptr;
    if (RegOpenKeyExA(key.get(), "PRINTERS", 0, KEY_READ | KEY_WOW64_32KEY, &printers) != ERROR_SUCCESS) return false;
    DWORD values = 0;
    DWORD maxName = 0;
    DWORD maxData = 0;
    bool registered = false;
    if (RegQueryInfoKeyA(printers, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, &maxName, &maxData,
                         nullptr, nullptr) == ERROR_SUCCESS) {
        // The reported longest name does not count its terminator, so a name of 9 characters needs
        // 10. The extra data byte also keeps the buffer from being empty when the values hold no
        // data.
        std::vector<char> name(maxName + 1u, 0);
        std::vector<BYTE> data(maxData + 1u, 0);
        for (DWORD index = 0; index < values; ++index) {
            // RegEnumValueA overwrites both sizes with the lengths it returned, so they are set to
            // the full capacity again on each pass. Otherwise a short value would make the next
            // longer one fail.
            DWORD nameLength = static_cast<DWORD>(name.size());
            DWORD dataSize = static_cast<DWORD>(data.size());
            DWORD type = REG_NONE;
            if (RegEnumValueA(printers, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize) !=
                ERROR_SUCCESS)
                break;
            if (IsQuotedNameInValue(driverName, GlbText(data, dataSize)) &&
                IsRegistrationName(std::string(name.data(), nameLength))) {
                registered = true;
                break;
            }
        }
    }
    // Closed by hand, so the code between the successful open and this line must not return early.
    RegCloseKey(printers);
    return registered;
}

bool BindKernel32Loader()
{
    GlbLoaderState& state = GlbLoader();
    std::lock_guard<std::mutex> guard(state.lock);
    return GlbBindLocked(state);
}

// Loads the library and opens a handle in it. The result has both module and handle or neither, so
// callers need to test it only once. Each non-empty result holds one load of the library and must
// go to GlbLibReleaseHandle.
GlbProduct GlbLibCreateHandle(const std::string& printer, const std::string& driver, const std::string& pdl,
                              std::int32_t model)
{
    GlbProduct product;
    std::string path;
    // Only the file the product's key names, and only when it can be read.
    if (!ReadGlbLibraryPath(path) || !IsFileReadable(path.c_str())) return product;
    {
        // The inner block ends the lock before GlbEntry below takes it again; held any longer, the
        // thread would wait for itself.
        GlbLoaderState& state = GlbLoader();
        std::lock_guard<std::mutex> guard(state.lock);
        if (!GlbBindLocked(state)) return product;
        // The flag makes Windows search the library's own directory for the modules it depends on,
        // in place of the program's directory.
        state.productModule = state.loadLibrary(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        product.module = state.productModule;
    }
    if (product.module == nullptr) return product;
    using Proc = void* (*)(const char*, const char*, const char*, int);
    if (auto create = GlbEntry<Proc>(product, "KVGLB_CreateHandle"))
        product.handle = create(printer.c_str(), driver.c_str(), pdl.c_str(), model);
    // A missing entry point and a refusal by the product end alike: the load is given back, and
    // clearing module makes the result empty.
    if (product.handle == nullptr) {
        GlbFree(product.module);
        product.module = nullptr;
    }
    return product;
}

std::int32_t GlbLibReleaseHandle(GlbProduct& product)
{
    std::int32_t result = 0;
    using Proc = int (*)(void*);
    // The handle goes first, because the code that releases it lives in the module freed on the
    // next line.
    if (auto release = GlbEntry<Proc>(product, "KVGLB_ReleaseHandle")) result = release(product.handle);
    GlbFree(product.module);
    // Emptying the caller's object makes a second release harmless: it finds no entry point, frees
    // nothing and returns 0.
    product = GlbProduct{};
    return result;
}

std::int32_t GlbLibGetNumOfIDs(const GlbProduct& product)
{
    using Proc = int (*)(void*);
    auto call = GlbEntry<Proc>(product, "KVGLB_GetNumOfIDs");
    // -1 marks a missing entry point and keeps it apart from a product that asks for no items.
    return call != nullptr ? call(product.handle) : -1;
}

// No length is passed along, so records must already have room for the number of items
// GlbLibGetNumOfIDs reported.
std::int32_t GlbLibGetIDList(const GlbProduct& product, GlbDriverSetting* records)
{
    using Proc = int (*)(void*, GlbDriverSetting*);
    auto call = GlbEntry<Proc>(product, "KVGLB_GetIDList");
    return call != nullptr ? call(product.handle, records) : 0;
}

// A missing entry point gives 0, which callers treat like a refusal by the product.
std::int32_t GlbLibSetDriverSettings(const GlbProduct& product, GlbDriverSetting* records)
{
    using Proc = int (*)(void*, GlbDriverSetting*);
    auto call = GlbEntry<Proc>(product, "KVGLB_SetDriverSettings");
    return call != nullptr ? call(product.handle, records) : 0;
}

std::int32_t GlbLibSetGlbSettings(const GlbProduct& product, BYTE* settings, std::int32_t size, BYTE* second,
                                  std::int32_t secondSize)
{
    using Proc = int (*)(void*, BYTE*, int, BYTE*, int);
    auto call = GlbEntry<Proc>(product, "KVGLB_SetGLBSettings");
    // Either block may be null with size 0, as DisplayUI does for the second one.
    return call != nullptr ? call(product.handle, settings, size, second, secondSize) : 0;
}

std::int32_t GlbLibGetSizeOfSettings(const GlbProduct& product)
{
    using Proc = int (*)(void*);
    auto call = GlbEntry<Proc>(product, "KVGLB_GetSizeOfSettings");
    return call != nullptr ? call(product.handle) : -1;
}

std::int32_t GlbLibDisplayUI(const GlbProduct& product, HWND owner, BYTE* buffer, std::int32_t size,
                             std::int32_t* enabled, const GlbFailureMessage& failure)
{
    using Proc = int (*)(void*, HWND, BYTE*, int, int*);
    auto call = GlbEntry<Proc>(product, "KVGLB_DisplayUI");
    const std::int32_t result = call != nullptr ? call(product.handle, owner, buffer, size, enabled) : -1;
    // -1 covers both a missing entry point and the product's own failure, so the user sees the
    // same message for either.
    if (result == -1) GlbShowFailure(owner, failure);
    return result;
}

std::int32_t GlbLibCheckConflict(const GlbProduct& product, GlbDriverSetting* records, BYTE* settings,
                                 std::int32_t size, HWND owner, const GlbFailureMessage& failure)
{
    using Proc = int (*)(void*, GlbDriverSetting*, BYTE*, int, HWND);
    auto call = GlbEntry<Proc>(product, "KVGLB_CheckConflict");
    const std::int32_t result = call != nullptr ? call(product.handle, records, settings, size, owner) : -1;
    // The message appears only for -1; a conflict, reported as 0, is passed back without one from
    // here.
    if (result == -1) GlbShowFailure(owner, failure);
    return result;
}

std::int32_t GlbLibGetNumOfOutputs(const GlbProduct& product)
{
    using Proc = int (*)(void*);
    auto call = GlbEntry<Proc>(product, "KVGLB_GetNumOfOutputs");
    // Callers must test for -1 before they use the result as a count.
    return call != nullptr ? call(product.handle) : -1;
}

}  // namespace Kvpf
