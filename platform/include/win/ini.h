// INI files ("private profiles"). A file name without a folder names a file
// in the Windows folder, as on the real system. A file starting with the bytes FF FE is
// read as UTF-16LE, any other as the machine's ANSI code page; a write keeps
// the encoding the file had (a new file is ANSI). Section and key names
// compare without regard to case; surrounding blanks of names and values are
// ignored; a value enclosed in matching quotes is read without them. Lines
// starting with ';' are comments. Writes keep every other line (comments,
// blank lines) and write the file in place under one handle.
//
// A file is parsed once and its parse reused by every later call while the
// file keeps its write time, size and identity (the last files read are
// kept); a write through these functions leaves its own result as the
// parse, and a change by any other writer is seen at the next call.
//
// A profile file holds at most kMaxProfileFileBytes bytes. One larger is
// never read: it reads as an empty file (every key gives its default), and
// a write to it, or one that would make a file larger, fails with
// ERROR_FILE_TOO_LARGE and leaves the file as it was.
#pragma once

#include "win/types.h"

// Profile files hold settings (an exported favorite, a document's settings, a
// driver's configuration): a few kilobytes each. The profile functions read
// and parse a file whole on every change, so one of any size would cost its
// size several times over in memory and time on each call; the 16-bit
// system held 64 KB at most in one. 1 MiB leaves sixteen times that for
// files written by hand or by other programs, and keeps a call within
// milliseconds.
inline constexpr DWORD kMaxProfileFileBytes = 1u << 20;

extern "C" {

// The value of a key, else the default (null: empty). Returns the
// characters copied without the terminator; a value that does not fit is
// cut to nSize - 1 and nSize - 1 is returned. An empty key names no key (the
// default comes back). A null section lists the section names, a null key
// the section's key names (a line without '=', or with nothing before it,
// names none; a missing section, or one without key names, gives the default
// instead), each zero-terminated with a second zero at the end; a list
// that does not fit is cut and nSize - 2 is returned. As on the real system
// a list that exactly fills the buffer (final zero included) also returns
// nSize - 2, though it is whole: only spare room gives back its length.
PLATFORM_API DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName,
                                                   LPCWSTR lpDefault, LPWSTR lpReturnedString,
                                                   DWORD nSize, LPCWSTR lpFileName);
PLATFORM_API DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName,
                                                   LPCSTR lpDefault, LPSTR lpReturnedString,
                                                   DWORD nSize, LPCSTR lpFileName);
// The key's value read as a decimal number with optional sign (leading
// digits count, no digits give 0); the default when the key is missing or
// empty. Negative numbers come back as their UINT bit pattern.
PLATFORM_API UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault,
                                               LPCWSTR lpFileName);
// Every "key=value" line of the section in file order, duplicate keys kept,
// each zero-terminated, with a second zero at the end. Returns the characters
// copied without the last zero; when the buffer is too small (or exactly
// full) the list is cut and nSize - 2 is returned, as above.
PLATFORM_API DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString,
                                                    DWORD nSize, LPCWSTR lpFileName);
// The same in the ANSI code page (names, path and the returned text).
PLATFORM_API DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString,
                                                    DWORD nSize, LPCSTR lpFileName);
// The names of the file's sections (a name given twice once, "[]" left out)
// with the list protocol of GetPrivateProfileStringW.
PLATFORM_API DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize,
                                                         LPCWSTR lpFileName);
// Sets a key (creating the file and section when needed); a null value
// deletes the key, a null key deletes the whole section. A null section
// fails: with ERROR_FILE_NOT_FOUND when a key or value is given, and without
// an error code when all three are null (the cache flush, which always
// answers FALSE). Text that would
// change the file's structure is refused with ERROR_INVALID_PARAMETER: a line
// break in any argument, '=' in the key, ']' in the section name.
PLATFORM_API BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName,
                                                    LPCWSTR lpString, LPCWSTR lpFileName);
PLATFORM_API BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName,
                                                    LPCSTR lpString, LPCSTR lpFileName);
// Replaces the section's lines by the double-zero-terminated "key=value"
// list (a null list deletes the section); entries with line breaks or that
// start a section are refused as above.
PLATFORM_API BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString,
                                                     LPCWSTR lpFileName);
// A block stored as two upper-case hexadecimal digits per byte followed by a
// checksum byte (sum of the bytes modulo 256). Reading fails unless the text
// has exactly uSizeStruct bytes and a matching checksum (ERROR_BAD_LENGTH /
// ERROR_INVALID_DATA), or when the key is missing (ERROR_FILE_NOT_FOUND).
PLATFORM_API BOOL WINAPI GetPrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey,
                                                  LPVOID lpStruct, UINT uSizeStruct,
                                                  LPCWSTR szFile);
PLATFORM_API BOOL WINAPI WritePrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey,
                                                    LPVOID lpStruct, UINT uSizeStruct,
                                                    LPCWSTR szFile);
}
