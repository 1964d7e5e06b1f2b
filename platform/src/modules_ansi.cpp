// The narrow entry points of the module loader and KERNEL32's own exports of
// it, which libraries that bind the loader at run time look up by name.
#include "machine/machine.h"
#include "widetext.h"
#include "win/modules.h"

extern "C" {

PLATFORM_API HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags)
{
    if (!lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::u16string name = platform::AnsiToWide(lpLibFileName);
    if (name.empty() && *lpLibFileName) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return nullptr;
    }
    return LoadLibraryExW(name.c_str(), hFile, dwFlags);
}

PLATFORM_API HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    if (!lpModuleName) return GetModuleHandleW(nullptr);
    const std::u16string name = platform::AnsiToWide(lpModuleName);
    return GetModuleHandleW(name.c_str());
}

}  // extern "C"

namespace {

const machine::SystemModuleRegistration kKernel32Loader{
    u"kernel32.dll",
    {
        {"LoadLibraryExA", machine::ExportOf(&LoadLibraryExA)},
        {"FreeLibrary", machine::ExportOf(&FreeLibrary)},
        {"GetProcAddress", machine::ExportOf(&GetProcAddress)},
    }};

}  // namespace
