// Loading libraries by name: LoadLibraryW/LoadLibraryExW (and LoadLibraryExA),
// GetProcAddress, FreeLibrary, GetModuleHandleW (and GetModuleHandleA),
// GetModuleFileNameW.
//
// What a library name stands for on this machine, in this order:
//  1. A system library ("ws2_32.dll", "Ws2_32", "C:\Windows\System32\ws2_32.dll")
//     that a platform file registered with machine::RegisterSystemModule: its
//     exports are that built-in table. A name without a folder, or one in the
//     system folder, is looked up there; names compare without regard to
//     case, and a name without an extension gets ".dll" as Windows adds it.
//  2. A file path ending in ".so": a real shared library, loaded with dlopen.
//  3. A ".dll" path with a ".so" of the same base name beside it: that shared
//     library (this is how the driver's own helper libraries are installed).
//  4. Compiled resources of the same base name with ".res" beside the named
//     file ("res.dll" -> "res.res" in the same folder; only the last
//     extension is replaced: "printui.dll.mui" -> "printui.dll.res"): a
//     resource-only library. A system library may have them too, in the
//     system folder ("C:\Windows\System32\printui.res" serves "printui.dll");
//     its resources then come with the built-in exports. A name without a
//     folder that is not a registered system library is looked up in the
//     system folder.
// A shared library also gets the resources of a ".res" beside it. The build
// compiles each resource script into its ".res" (see win/resources.h).
//
// With LOAD_LIBRARY_AS_DATAFILE, LOAD_LIBRARY_AS_IMAGE_RESOURCE or
// DONT_RESOLVE_DLL_REFERENCES no code is loaded: only the resources are
// there (GetProcAddress then finds nothing in a shared library). A shared
// library loaded with code gets DllMain(module, DLL_PROCESS_ATTACH, null)
// when it exports one (a FALSE answer fails the load with
// ERROR_DLL_INIT_FAILED) and DLL_PROCESS_DETACH before it is unloaded.
//
// Loading the same library again gives the same handle and counts one more
// reference; FreeLibrary unloads it when the count drops to 0. Handles are
// values of this table (never reused in a process): a stale or made-up one is
// refused with ERROR_MOD_NOT_FOUND instead of being followed.
//
// A ".res" that is not a whole resource file fails the load with
// ERROR_BAD_FORMAT; machine::LastResourceError (machine/machine.h) then names
// the file and the offset of the fault.
#pragma once

#include <initializer_list>
#include <string_view>

#include "win/types.h"

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001u
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u
#define LOAD_IGNORE_CODE_AUTHZ_LEVEL 0x00000010u
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020u
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040u
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100u
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800u
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000u

#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
#define DLL_THREAD_ATTACH 2u
#define DLL_THREAD_DETACH 3u

extern "C" {
PLATFORM_API HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
// hFile must be null (ERROR_INVALID_PARAMETER otherwise), as on Windows.
PLATFORM_API HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
// Export names compare case-sensitively; an ordinal (a value below 0x10000)
// finds nothing here (ERROR_PROC_NOT_FOUND). A null module is the program's
// own, which exports nothing (ERROR_PROC_NOT_FOUND).
PLATFORM_API FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
PLATFORM_API BOOL WINAPI FreeLibrary(HMODULE hLibModule);
// A loaded library by name (file name or full path, without regard to case),
// without counting a reference; null lpModuleName gives the program's own
// module. Null with ERROR_MOD_NOT_FOUND when it is not loaded.
PLATFORM_API HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
// The narrow forms: the name in the ANSI code page, otherwise as the wide
// ones. "KERNEL32" is always loaded, as in every Windows process: its handle
// serves "LoadLibraryExA", "FreeLibrary" and "GetProcAddress".
PLATFORM_API HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
PLATFORM_API HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
// The path the library was loaded from: the name as the loader was first
// given it (with '/' as '\' and doubled separators made single) when it has a
// folder, else the system-folder path of the file. Null module:
// the program's own file. Size protocol as on Windows: the length copied
// without the terminator; when the buffer is too small, nSize - 1 characters
// and a terminator are copied, nSize is returned and the last error is
// ERROR_INSUFFICIENT_BUFFER.
PLATFORM_API DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
}

