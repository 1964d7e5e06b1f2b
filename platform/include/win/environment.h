// Environment variables. The machine's variables are derived from its
// settings (user and computer name): SystemRoot, windir, SystemDrive, TEMP,
// TMP, USERPROFILE, APPDATA, LOCALAPPDATA, ProgramData, ALLUSERSPROFILE,
// PUBLIC, ProgramFiles, USERNAME, COMPUTERNAME, OS. Values set with
// SetEnvironmentVariableW belong to the calling process (until the machine
// root changes). Names compare without regard to case.
#pragma once

#include "win/types.h"

extern "C" {

// Size protocol: the length without terminator when it fits; else the size
// needed including the terminator. 0 and ERROR_ENVVAR_NOT_FOUND when unset.
PLATFORM_API DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
// A null value removes the variable from the process.
PLATFORM_API BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);
// Replaces every "%NAME%" of a known variable; unknown ones stay as written.
// Returns the size of the expansion in characters including the terminator
// (copied only when nSize holds it); 0 on failure.
PLATFORM_API DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize);
// The same expansion for a user given by token (null: the current user).
// FALSE with ERROR_INSUFFICIENT_BUFFER when dwSize is too small.
PLATFORM_API BOOL WINAPI ExpandEnvironmentStringsForUserW(HANDLE hToken, LPCWSTR lpSrc,
                                                          LPWSTR lpDest, DWORD dwSize);

// The process's command line, built once from the host process's arguments:
// the program's path in quotes, then each argument (quoted when it is empty
// or holds blanks or quotes, so that CommandLineToArgvW gives it back). The
// text belongs to the process; callers do not free it.
PLATFORM_API LPWSTR WINAPI GetCommandLineW();
}
