// Code pages, locale information and the wide-string helpers of the Windows
// subset: conversions between narrow text in a code page and UTF-16, the
// machine's ANSI and OEM code pages, lead-byte tests, and the user's regional
// settings (country, measure, separators, language) taken from the machine
// settings "acp", "country", "measure", "decimal" and "language", and the
// optional ones "oemcp" (else derived from "acp") and "thousand" (else the
// language's own separator).
#pragma once

#include "win/types.h"

// Code pages. CP_ACP and CP_THREAD_ACP name the machine's ANSI code page
// (setting "acp"), CP_OEMCP its OEM code page.
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

// MultiByteToWideChar flags.
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008

// WideCharToMultiByte flags. A character with no exact counterpart in the
// code page always becomes the default character and is reported through
// lpUsedDefaultChar; WC_NO_BEST_FIT_CHARS is accepted for that reason.
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

#define MAX_LEADBYTES 12
#define MAX_DEFAULTCHAR 2

struct CPINFO {
    UINT MaxCharSize;                  // bytes of the longest character
    BYTE DefaultChar[MAX_DEFAULTCHAR];  // what unmapped characters become
    BYTE LeadByte[MAX_LEADBYTES];      // pairs of lead-byte ranges, ending with 0,0
};
using LPCPINFO = CPINFO*;
static_assert(sizeof(CPINFO) == 20);

// Locale identifiers.
#define LANG_NEUTRAL 0x00
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
#define SORT_DEFAULT 0x0
#define MAKELANGID(p, s) (static_cast<WORD>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))
#define PRIMARYLANGID(lgid) (static_cast<WORD>(lgid) & 0x3ff)
#define SUBLANGID(lgid) (static_cast<WORD>(lgid) >> 10)
#define MAKELCID(lgid, srtid) \
    (static_cast<DWORD>((static_cast<DWORD>(static_cast<WORD>(srtid)) << 16) | static_cast<DWORD>(static_cast<WORD>(lgid))))
#define LANGIDFROMLCID(lcid) (static_cast<WORD>(lcid))

#define LOCALE_NEUTRAL 0x0000
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_CUSTOM_DEFAULT 0x0C00
#define LOCALE_INVARIANT 0x007F

#define LOCALE_NAME_MAX_LENGTH 85
#define LOCALE_NAME_USER_DEFAULT nullptr
#define LOCALE_NAME_INVARIANT u""
#define LOCALE_NAME_SYSTEM_DEFAULT u"!x-sys-default-locale"

// Locale information types (LCTYPE) and their modifiers.
using LCTYPE = DWORD;
#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_USE_CP_ACP 0x40000000u
#define LOCALE_RETURN_NUMBER 0x20000000u

#define LOCALE_ILANGUAGE 0x00000001              // LANGID, four hexadecimal digits
#define LOCALE_ICOUNTRY 0x00000005               // country code, decimal
#define LOCALE_IDEFAULTCODEPAGE 0x0000000B       // OEM code page
#define LOCALE_IMEASURE 0x0000000D               // 0 metric, 1 US
#define LOCALE_SDECIMAL 0x0000000E               // decimal separator
#define LOCALE_STHOUSAND 0x0000000F              // thousands separator
#define LOCALE_IDATE 0x00000021                  // short date order: 0 M-D-Y, 1 D-M-Y, 2 Y-M-D
#define LOCALE_SISO639LANGNAME 0x00000059        // "en"
#define LOCALE_SISO3166CTRYNAME 0x0000005A       // "US"
#define LOCALE_SNAME 0x0000005C                  // "en-US"
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004   // ANSI code page

// CompareStringW flags and results.
#define NORM_IGNORECASE 0x00000001
#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3

extern "C" {

// Conversions. cbMultiByte / cchWideChar of -1 take the input up to and
// including its terminating zero (the result then counts it too); an output
// size of 0 asks for the size needed. Failures return 0 with the last error:
// ERROR_INVALID_PARAMETER (bad arguments, unknown code page, default-character
// arguments with CP_UTF8), ERROR_INVALID_FLAGS, ERROR_INSUFFICIENT_BUFFER,
// ERROR_NO_UNICODE_TRANSLATION (invalid input under MB_ERR_INVALID_CHARS or
// WC_ERR_INVALID_CHARS).
PLATFORM_API int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                                            LPWSTR lpWideCharStr, int cchWideChar);
PLATFORM_API int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                                            LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                                            LPBOOL lpUsedDefaultChar);

PLATFORM_API UINT WINAPI GetACP();
PLATFORM_API UINT WINAPI GetOEMCP();
PLATFORM_API BOOL WINAPI IsValidCodePage(UINT CodePage);
PLATFORM_API BOOL WINAPI GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo);
PLATFORM_API BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
PLATFORM_API BOOL WINAPI IsDBCSLeadByte(BYTE TestChar);

// Locale information. Size protocol: cchData 0 returns the size needed in
// characters (the terminating zero counted; 2 for LOCALE_RETURN_NUMBER, whose
// answer is a DWORD written into the buffer).
PLATFORM_API int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData);
PLATFORM_API int WINAPI GetLocaleInfoEx(LPCWSTR lpLocaleName, LCTYPE LCType, LPWSTR lpLCData, int cchData);
PLATFORM_API LCID WINAPI GetUserDefaultLCID();
PLATFORM_API LCID WINAPI GetSystemDefaultLCID();
PLATFORM_API LANGID WINAPI GetUserDefaultLangID();
PLATFORM_API LANGID WINAPI GetSystemDefaultLangID();
PLATFORM_API LANGID WINAPI GetUserDefaultUILanguage();
PLATFORM_API LANGID WINAPI GetSystemDefaultUILanguage();
PLATFORM_API int WINAPI GetUserDefaultLocaleName(LPWSTR lpLocaleName, int cchLocaleName);

// Wide-string helpers. Case-insensitive operations map the letters of the
// Latin, Greek, Cyrillic and full-width ranges; comparisons are ordinal after
// that mapping.
PLATFORM_API int WINAPI lstrlenW(LPCWSTR lpString);
PLATFORM_API int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
PLATFORM_API int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);
PLATFORM_API LPWSTR WINAPI CharUpperW(LPWSTR lpsz);
PLATFORM_API LPWSTR WINAPI CharLowerW(LPWSTR lpsz);
PLATFORM_API int WINAPI CompareStringW(LCID Locale, DWORD dwCmpFlags, LPCWCH lpString1, int cchCount1,
                                       LPCWCH lpString2, int cchCount2);
PLATFORM_API int WINAPI CompareStringOrdinal(LPCWCH lpString1, int cchCount1, LPCWCH lpString2, int cchCount2,
                                             BOOL bIgnoreCase);

}  // extern "C"
