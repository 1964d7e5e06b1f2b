// The device-communication library binding: see adclibrary.h.
#include "devinfo/adclibrary.h"

#include <map>
#include <mutex>

#include "win/modules.h"

namespace Kvpf {
namespace {

using LoadLibraryExAFn = HMODULE(WINAPI*)(LPCSTR, HANDLE, DWORD);
using FreeLibraryFn = BOOL(WINAPI*)(HMODULE);
using GetProcAddressFn = FARPROC(WINAPI*)(HMODULE, LPCSTR);

using OpenDeviceFn = void* (*)(const char*, const char*, std::int32_t);
using CloseDeviceFn = std::int32_t (*)(void*);
using SelectDeviceFn = std::int32_t (*)(void*, HWND, const char*, const char*, const char*);
using SetAttributeFn = std::int32_t (*)(void*, const char*, const void*);
using GetValueBooleanFn = std::int32_t (*)(void*, const char*, std::uint16_t, std::uint16_t*);
using GetValueIntegerFn = std::int32_t (*)(void*, const char*, std::uint16_t, std::int32_t*);
using GetValueStringFn = std::int32_t (*)(void*, const char*, std::uint16_t, char*);
using GetTrayCountFn = std::int32_t (*)(void*, std::int16_t*);
using GetTrayInfoFn = std::int32_t (*)(void*, std::uint16_t, void*);

// The process-wide state of the binding. The user-interface thread is the
// only caller in the driver, but a process may hold several printers'
// sheets, so the state is guarded all the same.
struct AdcBinding {
    // Guards every other member. It is not recursive, so a function that holds it must not call
    // another one here that locks, and the exports of the library are called after it is released.
    std::mutex lock;
    bool hasPath = false;
    std::string path;
    // These three are either all set or all null: BindLocked clears a partial set, and a full set
    // is never cleared again.
    LoadLibraryExAFn loadLibrary = nullptr;
    FreeLibraryFn freeLibrary = nullptr;
    GetProcAddressFn getProcAddress = nullptr;
    // Each open device with the library that made it.
    std::map<AdcHandle, HMODULE> devices;
};

// The function-local static is built on the first call, and the language makes that first call
// thread-safe.
AdcBinding& Binding()
{
    static AdcBinding binding;
    return binding;
}

// A null address stays null through both casts, so callers can test the result for a missing
// export.
template <class F>
F AsFunction(FARPROC proc)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
}

// The caller must already hold the lock. Once the three functions are bound, later calls return at
// the first test.
bool BindLocked(AdcBinding& b)
{
    if (b.loadLibrary && b.freeLibrary && b.getProcAddress) return true;
    // GetModuleHandleA takes no reference on the module, so there is nothing to release
    // afterwards.
    HMODULE kernel = GetModuleHandleA("KERNEL32");
    if (kernel) {
        b.loadLibrary = AsFunction<LoadLibraryExAFn>(GetProcAddress(kernel, "LoadLibraryExA"));
        b.freeLibrary = AsFunction<FreeLibraryFn>(GetProcAddress(kernel, "FreeLibrary"));
        b.getProcAddress = AsFunction<GetProcAddressFn>(GetProcAddress(kernel, "GetProcAddress"));
    }
    if (kernel && b.loadLibrary && b.freeLibrary && b.getProcAddress) return true;
    b.loadLibrary = nullptr;
    b.freeLibrary = nullptr;
    b.getProcAddress = nullptr;
    return false;
}

// The export of the library that opened the device; null for a device this
// binding does not hold or a missing export.
template <class F>
F DeviceExport(AdcHandle device, const char* name)
{
    // The lock covers the lookup alone and is gone before the caller runs the export. A slow
    // device call therefore does not hold up other threads that use the binding.
    AdcBinding& b = Binding();
    std::lock_guard<std::mutex> guard(b.lock);
    auto it = b.devices.find(device);
    if (!device || it == b.devices.end() || !b.getProcAddress) return nullptr;
    return AsFunction<F>(b.getProcAddress(it->second, name));
}

}  // namespace

bool IsPlainLibraryName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    // A drive without a separator, as in "C:adc.dll", is caught by the colon. Two dots are refused
    // anywhere, so "a..b.dll" fails while "a.b.dll" passes.
    return name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

bool AdcSetLibraryPath(const char* path)
{
    if (!path || !*path) return false;
    AdcBinding& b = Binding();
    std::lock_guard<std::mutex> guard(b.lock);
    if (!b.hasPath) {
        b.path = path;
        b.hasPath = true;
        return true;
    }
    return b.path == path;
}

bool AdcBindKernelFunctions()
{
    AdcBinding& b = Binding();
    std::lock_guard<std::mutex> guard(b.lock);
    return BindLocked(b);
}

AdcHandle AdcOpenDevice(const char* addResoDll, const char* deviceDll, std::int32_t reserved)
{
    AdcBinding& b = Binding();
    HMODULE library = nullptr;
    OpenDeviceFn open = nullptr;
    {
        // The lock is held while the library is loaded and its export found, then dropped, so the
        // open itself runs unlocked.
        std::lock_guard<std::mutex> guard(b.lock);
        if (!b.hasPath || !BindLocked(b)) return nullptr;
        // Each open takes its own reference on the module. With two devices open, closing one
        // gives back one reference and the library stays loaded for the other.
        library = b.loadLibrary(b.path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!library) return nullptr;
        open = AsFunction<OpenDeviceFn>(b.getProcAddress(library, "VADAVO_OpenDevice"));
    }
    // A missing export is treated like a failed open: the device stays null and the branch below
    // gives the library back.
    AdcHandle device = open ? open(addResoDll, deviceDll, reserved) : nullptr;
    std::lock_guard<std::mutex> guard(b.lock);
    // A handle that is already in the map keeps its first entry and that entry's reference; just
    // the reference taken by this call is released.
    if (!device || b.devices.count(device)) {
        b.freeLibrary(library);
        return nullptr;
    }
    b.devices.emplace(device, library);
    return device;
}

std::int32_t AdcCloseDevice(AdcHandle device)
{
    AdcBinding& b = Binding();
    HMODULE library = nullptr;
    CloseDeviceFn close = nullptr;
    {
        std::lock_guard<std::mutex> guard(b.lock);
        auto it = b.devices.find(device);
        if (!device || it == b.devices.end()) return kAdcFailure;
        library = it->second;
        // The entry goes before the device is closed, so a second close or a later lookup of the
        // same handle gets kAdcFailure and does not reach the library.
        b.devices.erase(it);
        close = AsFunction<CloseDeviceFn>(b.getProcAddress(library, "VADAVO_CloseDevice"));
    }
    // Without the close export the result is kAdcFailure, but the library is still released below.
    // Reading freeLibrary outside the lock works because a complete binding is never reset.
    const std::int32_t code = close ? close(device) : kAdcFailure;
    // The library goes only after the device it made is closed.
    b.freeLibrary(library);
    return code;
}

std::int32_t AdcSelectDevice(AdcHandle device, HWND owner, const char* portName, const char* driverName,
                             const char* sysObjectId)
{
    auto select = DeviceExport<SelectDeviceFn>(device, "VADAVO_SelectDevice");
    return select ? select(device, owner, portName, driverName, sysObjectId) : kAdcFailure;
}

std::int32_t AdcSetAttribute(AdcHandle device, const char* name, const std::uint16_t* value)
{
    auto set = DeviceExport<SetAttributeFn>(device, "VADAVO_SetAttribute");
    return set ? set(device, name, value) : kAdcFailure;
}

// Both overloads end in the same export, which receives an untyped pointer. The attribute name
// must therefore fit the type of the value passed.
std::int32_t AdcSetAttribute(AdcHandle device, const char* name, const char* value)
{
    auto set = DeviceExport<SetAttributeFn>(device, "VADAVO_SetAttribute");
    return set ? set(device, name, value) : kAdcFailure;
}

std::int32_t AdcGetValueBoolean(AdcHandle device, const char* name, std::uint16_t index, std::uint16_t* flag)
{
    auto get = DeviceExport<GetValueBooleanFn>(device, "VADAVO_GetValueBoolean");
    return get ? get(device, name, index, flag) : kAdcFailure;
}

std::int32_t AdcGetValueInteger(AdcHandle device, const char* name, std::uint16_t index, std::int32_t* value)
{
    auto get = DeviceExport<GetValueIntegerFn>(device, "VADAVO_GetValueInteger");
    return get ? get(device, name, index, value) : kAdcFailure;
}

std::int32_t AdcGetValueString(AdcHandle device, const char* name, std::uint16_t index, std::size_t size,
                               std::string& text)
{
    // Cleared first, so that a failure before the call leaves an empty text and not an older
    // answer.
    text.clear();
    auto get = DeviceExport<GetValueStringFn>(device, "VADAVO_GetValueString");
    // A size of 0 is refused because the terminator is written at size - 1.
    if (!get || size == 0) return kAdcFailure;
    // The buffer starts zeroed, so a call that writes nothing gives an empty text.
    std::string buffer(size, '\0');
    const std::int32_t code = get(device, name, index, buffer.data());
    // The library is given no length: whatever it wrote is cut at the end
    // of the buffer.
    buffer[size - 1] = '\0';
    // Assigning from c_str() stops at the first NUL and drops the padding. This happens for
    // failure codes too, so callers must check the code before they use the text.
    text.assign(buffer.c_str());
    return code;
}

std::int32_t AdcGetNumberOfInputTrayInfo(AdcHandle device, std::int16_t* count)
{
    auto get = DeviceExport<GetTrayCountFn>(device, "VADAVO_GetNumberOfInputTrayInfo");
    return get ? get(device, count) : kAdcFailure;
}

std::int32_t AdcGetInputTrayInfo(AdcHandle device, std::uint16_t index, TrayInfoRecord* record)
{
    auto get = DeviceExport<GetTrayInfoFn>(device, "VADAVO_GetInputTrayInfo");
    // The record is tested before its bytes are taken; a null record gives kAdcFailure without a
    // call.
    return get && record ? get(device, index, record->bytes) : kAdcFailure;
}

}  // namespace Kvpf
