// Resources of loaded libraries: FindResourceW/FindResourceExW, LoadResource,
// LockResource, SizeofResource, LoadStringW.
//
// A library's resources come from its compiled resource file (see
// win/modules.h for how a library name finds "<name>.res"). The build
// compiles each resource script with the resource compiler; the scripts
// include "rcdefs.h" (platform/rc) for the names of languages, styles and
// control ids, and are read as UTF-8. The file holds the resources in the
// forms Windows keeps them in:
//   RT_STRING     block id/16+1 holds 16 counted UTF-16 strings
//   RT_BITMAP     the bitmap file without its 14-byte file header
//   RT_ICON, RT_GROUP_ICON, RT_CURSOR, RT_GROUP_CURSOR   images and groups
//   RT_DIALOG     extended dialog templates (DLGTEMPLATEEX), as bytes
//   RT_RCDATA, user types, RT_VERSION ...                as written
// Names and type names are kept in upper case and looked up without regard
// to case; "#123" names the integer id 123.
//
// Reading the file checks every size and offset against its bytes; a file
// that does not hold up fails LoadLibrary with ERROR_BAD_FORMAT, the message
// "<file>: offset <n>: <what>" is written to stderr and kept for
// machine::LastResourceError.
#pragma once

#include <string>

#include "win/modules.h"
#include "win/nls.h"
#include "win/types.h"

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_FONTDIR MAKEINTRESOURCEW(7)
#define RT_FONT MAKEINTRESOURCEW(8)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_HTML MAKEINTRESOURCEW(23)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

// Languages of resources (MAKELANGID and LANG_NEUTRAL come from win/nls.h).

extern "C" {
// Language choice of FindResourceW (and LoadStringW), in the order Windows
// searches: a neutral entry, the user's UI language (GetUserDefaultUILanguage;
// exactly, then its primary language), US English, then the first of the
// script. FindResourceExW with a language: that language, else the same
// primary language, else as FindResourceW. Errors: ERROR_MOD_NOT_FOUND for a
// handle that is not loaded, ERROR_RESOURCE_DATA_NOT_FOUND for a library
// without resources, ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND.
PLATFORM_API HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
PLATFORM_API HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage);
// The data stays where it is until the library is freed; LockResource
// returns the same pointer, FreeResource does nothing.
PLATFORM_API HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
PLATFORM_API LPVOID WINAPI LockResource(HGLOBAL hResData);
PLATFORM_API BOOL WINAPI FreeResource(HGLOBAL hResData);
PLATFORM_API DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
// Copies at most cchBufferMax - 1 characters and a terminator; returns the
// count copied. 0 for a missing or empty string (ERROR_RESOURCE_NAME_NOT_FOUND
// or the lookup's error). cchBufferMax 0: *(LPCWSTR*)lpBuffer receives a
// read-only pointer to the string inside the resource (not terminated) and
// its length is returned.
PLATFORM_API int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
// The same text in the machine's ANSI code page: at most cchBufferMax - 1
// bytes and a terminator; the count of bytes copied. A buffer size of 0 is
// refused (ERROR_INVALID_PARAMETER).
PLATFORM_API int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
}

