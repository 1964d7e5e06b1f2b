// The two libraries that the job ticket binds at run time by name: the
// job-owner helper library, which turns the job owner and the host address
// into attribute texts of the device's job-control dialect, and the printer
// library, a ".fpl" file that the account prompt reads one string resource
// from.
//
// Both are ours and are loaded only from the plug-in's own folder, which the
// plug-in (or the program playing one) gives with SetPlugInModule. A name
// from the device description or a resource that carries a folder, a drive,
// ".." or does not fit the path buffer is refused and logged; nothing is
// loaded from anywhere else.
//
// Error style: Booleans; nothing is shown to the user.
#pragma once

#include <cstdint>
#include <string>

#include "idevicemodelmgr.h"
#include "win/scoped.h"
#include "win/types.h"

namespace Kvpf {

// The plug-in's own module (whose string resources name the printer library)
// and its folder, ending in a backslash. Process-wide; an empty folder means
// that no helper library can be loaded.
void SetPlugInModule(HMODULE resourceModule, const std::u16string& folder);
const std::u16string& PlugInModuleFolder();

// Functions of the job-owner helper library. Texts are zero-terminated; the
// size words hold the output capacity in bytes; 0 is failure.
using DhJobOwnerFromInputW = int (*)(std::uint16_t kind, const WCHAR* name, std::uint16_t flag, int reserved,
                                     char* output, std::uint16_t* size, std::uint16_t* work);
using DhJobOwnerFromUserHostName = int (*)(std::uint16_t kind, std::uint16_t flag, int reserved, char* output,
                                           std::uint16_t* size, std::uint16_t* work);
using DhHostAddress = int (*)(char* output, std::uint16_t* size, std::uint16_t* work);
using DhGenericFunction = void (*)();

// The longest path of the helper library, terminator included.
inline constexpr std::size_t kDhPathCapacity = 260;
// The longest path of the printer library, terminator included.
inline constexpr std::size_t kPrinterDllPathCapacity = 264;

// True when `name` is a plain file name that, appended to `folder`, fits a
// path buffer of `capacity` characters with its terminator.
bool IsPlainLibraryName(const std::u16string& folder, const std::u16string& name, std::size_t capacity);

class CDhDllProxy {
public:
    explicit CDhDllProxy(IDeviceModelMgr* manager) : manager_(manager) {}
    ~CDhDllProxy() { Unload(); }
    CDhDllProxy(const CDhDllProxy&) = delete;
    CDhDllProxy& operator=(const CDhDllProxy&) = delete;

    // Loads the library named by the description's "*DHDLL:" from the
    // plug-in's folder and takes its functions; true at once when loaded.
    bool Load();
    // The job owner's attribute text by "SpecifyJobOwnerName_Admin" (else
    // "_User"): "LoginName" asks the library for the logged-on user,
    // "EnterName" for the name in "JobOwnerName_User". False (and an empty
    // buffer for any other mode) when no text was made.
    bool GetJobOwnerQjclString(char* output, std::uint16_t capacity);
    // The host-address attribute text; false without the library or the
    // function, or when the function fails.
    bool GetHostAddressQjclString(char* output, std::uint16_t capacity);
    void Unload();

    bool IsLoaded() const { return static_cast<bool>(module_); }

private:
    IDeviceModelMgr* manager_;
    win::ScopedModule module_;
    DhGenericFunction isValidJobOwnerStringCodeAndLengthW_ = nullptr;
    DhJobOwnerFromInputW jobOwnerFromInputW_ = nullptr;
    DhJobOwnerFromUserHostName jobOwnerFromUserHostName_ = nullptr;
    DhHostAddress hostAddress_ = nullptr;
    DhGenericFunction nup_ = nullptr;
};

// The printer library: loaded once per process with its "OupmFunction".
bool LoadPrinterDll();
// The plug-in's folder, the base name and ".fpl"; false when the name is not
// a plain file name or the path does not fit.
bool BuildPrinterDllPath(std::u16string& path, const std::u16string& baseName);
// The printer library's module; null until LoadPrinterDll loaded it.
HMODULE PrinterDllModule();

}  // namespace Kvpf
