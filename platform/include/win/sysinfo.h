// Identity of the machine and its user, the wall clock and time conversions,
// and UUIDs with their string forms (RPC's lower-case form and COM's braced
// upper-case form).
//
// The clocks follow the machine: local time is UTC plus the setting
// "utc_offset_minutes" (no daylight saving). When the setting "clock" holds
// "YYYY-MM-DD hh:mm:ss", or machine::SetClock was given such a text, the
// clocks report that local time, fixed; an empty text means the real clock.
#pragma once

#include <string>

#include "win/types.h"

#define UNLEN 256
#define MAX_COMPUTERNAME_LENGTH 15

// RPC.
using RPC_STATUS = LONG;
using RPC_WSTR = WCHAR*;
#define RPC_S_OK 0L
#define RPC_S_OUT_OF_MEMORY 14L
#define RPC_S_INVALID_STRING_UUID 1705L
#define RPC_S_UUID_LOCAL_ONLY 1824L
#define RPC_S_UUID_NO_ADDRESS 1739L

// COM strings of GUIDs.
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LPCLSID = CLSID*;
using LPIID = IID*;

extern "C" {

// User and computer names (settings "user" and "computer"). Sizes count
// characters. GetUserNameW: on success *pcbBuffer is the length with the
// terminating zero; a small buffer gives ERROR_INSUFFICIENT_BUFFER and the
// size needed (terminator counted). GetComputerNameW: on success *nSize is the
// length without the terminator; a small buffer gives ERROR_BUFFER_OVERFLOW
// and the size needed (terminator counted). A name another program stored
// that the setting does not take (machine::SettingRefusal) is no name the
// machine goes by: both calls fail with ERROR_INVALID_NAME, the refusal as
// the error's detail.
PLATFORM_API BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer);
PLATFORM_API BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);

// Wall clock and conversions. FILETIME counts 100-ns intervals since
// 1601-01-01 00:00 UTC.
PLATFORM_API void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
PLATFORM_API void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
PLATFORM_API void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
PLATFORM_API BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
PLATFORM_API BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
PLATFORM_API BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
PLATFORM_API BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
PLATFORM_API LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);

// UUIDs: random version-4 values; strings "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"
// in lower case, allocated by UuidToStringW and freed with RpcStringFreeW.
// A null UUID or string stands for the nil UUID.
PLATFORM_API RPC_STATUS WINAPI UuidCreate(UUID* Uuid);
PLATFORM_API RPC_STATUS WINAPI UuidToStringW(const UUID* Uuid, RPC_WSTR* StringUuid);
PLATFORM_API RPC_STATUS WINAPI UuidFromStringW(RPC_WSTR StringUuid, UUID* Uuid);
PLATFORM_API RPC_STATUS WINAPI RpcStringFreeW(RPC_WSTR* String);

// COM's braced form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case).
// StringFromGUID2 returns the characters written with the terminator (39), or
// 0 when the buffer is too small.
PLATFORM_API int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
PLATFORM_API HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
PLATFORM_API HRESULT WINAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid);

}  // extern "C"
