// Version and processor information of the machine and the user's preferred
// interface languages.
//   - The Windows version comes from the machine setting "os_version"
//     ("major.minor.build", e.g. "10.0.19045"); no service pack; platform
//     VER_PLATFORM_WIN32_NT, product type VER_NT_WORKSTATION.
//   - The preferred interface languages come from the machine setting
//     "language": one locale name or several separated by ';' or ','.
//   - The machine is a 64-bit AMD64 machine; processes are native 64-bit.
// These functions are also exports of the built-in "kernel32.dll".
#pragma once

#include "win/types.h"

using DWORDLONG = ULONGLONG;
using PULONG = ULONG*;
using PZZWSTR = WCHAR*;

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;
static_assert(sizeof(OSVERSIONINFOW) == 276);

struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
using LPOSVERSIONINFOEXW = OSVERSIONINFOEXW*;
static_assert(sizeof(OSVERSIONINFOEXW) == 284);
static_assert(offsetof(OSVERSIONINFOEXW, wServicePackMajor) == 276);

#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003
#define VER_SUITE_SINGLEUSERTS 0x00000100

// Type bits of VerifyVersionInfoW / VerSetConditionMask.
#define VER_MINORVERSION 0x0000001
#define VER_MAJORVERSION 0x0000002
#define VER_BUILDNUMBER 0x0000004
#define VER_PLATFORMID 0x0000008
#define VER_SERVICEPACKMINOR 0x0000010
#define VER_SERVICEPACKMAJOR 0x0000020
#define VER_SUITENAME 0x0000040
#define VER_PRODUCT_TYPE 0x0000080

// Conditions.
#define VER_EQUAL 1
#define VER_GREATER 2
#define VER_GREATER_EQUAL 3
#define VER_LESS 4
#define VER_LESS_EQUAL 5
#define VER_AND 6
#define VER_OR 7

// GetUserPreferredUILanguages flags.
#define MUI_LANGUAGE_ID 0x4
#define MUI_LANGUAGE_NAME 0x8

struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;
static_assert(sizeof(SYSTEM_INFO) == 48);

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xFFFF
#define PROCESSOR_AMD_X8664 8664

extern "C" {

// dwOSVersionInfoSize must be the size of OSVERSIONINFOW or OSVERSIONINFOEXW
// (ERROR_INSUFFICIENT_BUFFER otherwise); the extended fields are filled only
// for the latter.
PLATFORM_API BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);

// Compares the machine's version with the wanted one for the fields of
// dwTypeMask, each under its condition in dwlConditionMask. Major version,
// minor version, service-pack major and minor are compared as one ordered
// value under the condition of the highest of them that is tested (so 10.0
// is greater than 6.3). TRUE when every test holds; FALSE with
// ERROR_OLD_WIN_VERSION when one fails; FALSE with ERROR_INVALID_PARAMETER
// for a null structure, an empty type mask or a tested field without a
// condition.
PLATFORM_API BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask,
                                            DWORDLONG dwlConditionMask);
// Adds the condition for one type bit (the highest-priority bit given, as
// Windows takes only one per call) to the mask.
PLATFORM_API ULONGLONG WINAPI VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition);

// The user's preferred interface languages as a list of zero-terminated
// strings with a second zero at the end: locale names (MUI_LANGUAGE_NAME, the
// default) or four-digit hexadecimal language ids (MUI_LANGUAGE_ID). With a
// null buffer and *pcchLanguagesBuffer 0 the size needed (in characters, the
// final zero counted) is returned there; a buffer that is too small gives
// ERROR_INSUFFICIENT_BUFFER and the size needed.
PLATFORM_API BOOL WINAPI GetUserPreferredUILanguages(DWORD dwFlags, PULONG pulNumLanguages,
                                                     PZZWSTR pwszLanguagesBuffer, PULONG pcchLanguagesBuffer);

PLATFORM_API void WINAPI GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);
PLATFORM_API void WINAPI GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo);
// *Wow64Process is FALSE: processes of this machine run natively.
PLATFORM_API BOOL WINAPI IsWow64Process(HANDLE hProcess, LPBOOL Wow64Process);

}  // extern "C"
