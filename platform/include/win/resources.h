// Resources of loaded libraries: FindResourceW/FindResourceExW, LoadResource,
// LockResource, SizeofResource, LoadStringW.
//
// A library's resources come from its resource script (see win/modules.h for
// how a library name finds "<name>.rc"). The script is written in the usual
// resource-script syntax, UTF-8 (a byte-order mark is skipped; a UTF-16LE
// script with its mark is read too):
//   #define NAME value, #undef, #include "ids.h" (relative to the including
//   file), #if/#ifdef/#ifndef/#elif/#else/#endif, // and /* */ comments;
//   #include <windows.h> and the other system headers are skipped, and the
//   usual LANG_*/SUBLANG_* names are known without them;
//   LANGUAGE lang, sublang (default 0x0409 until the first one);
//   STRINGTABLE [LANGUAGE l, s] BEGIN id [,] "text" ... END
//   id BITMAP "file.bmp"       (data: the file without its 14-byte file header)
//   id ICON "file.ico"         (RT_ICON images numbered from 1 + RT_GROUP_ICON)
//   id CURSOR "file.cur"       (RT_CURSOR images + RT_GROUP_CURSOR)
//   id RCDATA "file" | BEGIN items END
//   id TYPENAME "file" | BEGIN items END   (user type; a number gives a numeric type)
//   items: numbers (16-bit; with an L suffix 32-bit), "narrow" text (UTF-8
//   bytes), L"wide" text (UTF-16LE); no terminator is added.
// Ids and types may be integer expressions (+ - * / | & ~ and parentheses)
// of numbers and defined names. An identifier that is not defined names the
// resource by text; names and type names are kept in upper case and looked up
// without regard to case. Files the script names (#include, BITMAP ...) are
// relative to it and must lie in its folder or below: a drive, a rooted path
// or a ".." step is a fault, so a script reads nothing but its own files.
// Strings accept the escapes \n \t \r \a \\ \" \0..\377 (octal) and \x with up
// to 2 hexadecimal digits (a byte; up to 4 in L"..." text, a UTF-16 unit),
// "" for a quote, and a backslash at a line end to continue on the next line.
// Adjacent strings of a STRINGTABLE entry are joined.
// String tables are stored as Windows stores them: block id/16+1 of RT_STRING
// holds 16 counted strings.
// DIALOG, DIALOGEX, MENU, MENUEX, ACCELERATORS, VERSIONINFO, TOOLBAR and
// DLGINIT statements are read past (kept unparsed for their own compiler);
// they are not resources yet.
//
// A script that does not parse fails LoadLibrary with ERROR_BAD_FORMAT; the
// message "<file>(<line>): <what>" is written to stderr and kept for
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

