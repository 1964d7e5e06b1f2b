// Basic types, result codes and error codes of the Windows subset this driver
// uses. WCHAR is char16_t so that every stored or sent layout keeps its size.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDMETHODCALLTYPE

#if defined(_WIN32)
#error "this layer stands in for the platform; it is not meant for a real Windows build"
#endif

// Everything the platform library declares is exported from it; the plug-ins
// are built with hidden visibility and must still see these as imports.
#define PLATFORM_API __attribute__((visibility("default")))

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using DWORD64 = std::uint64_t;
using ULONGLONG = std::uint64_t;
using LONGLONG = std::int64_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using INT = int;
using UINT = unsigned int;
using BOOL = int;
using BOOLEAN = std::uint8_t;
using CHAR = char;
using UCHAR = unsigned char;
using WCHAR = char16_t;
using HRESULT = std::int32_t;
using LCID = DWORD;
using LANGID = WORD;
using ATOM = WORD;
using SIZE_T = std::size_t;
using SSIZE_T = std::ptrdiff_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using LPARAM = LONG_PTR;
using WPARAM = UINT_PTR;
using LRESULT = LONG_PTR;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using PBYTE = BYTE*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using LPLONG = LONG*;
using PLONG = LONG*;
using LPBOOL = BOOL*;
using LPSTR = char*;
using LPCSTR = const char*;
using PSTR = char*;
using PCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PWSTR = WCHAR*;
using PCWSTR = const WCHAR*;
using LPCCH = const char*;
using LPCWCH = const WCHAR*;

using HANDLE = void*;
using PHANDLE = HANDLE*;
// The tag structs stay incomplete: they exist so that HKEY, HMODULE, HRSRC and HWND are distinct
// pointer types and the compiler rejects one passed for another. HANDLE is void*, so each converts
// to it silently, but the way back needs a cast.
struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
struct HRSRC__;
using HRSRC = HRSRC__*;
struct HWND__;
using HWND = HWND__*;
using FARPROC = std::intptr_t (*)();
using REGSAM = DWORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Counts the terminating zero, so a buffer of this size holds a path of at most 259 characters.
#define MAX_PATH 260
// All bits set, hence not null: a test against nullptr does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))
#define INFINITE 0xFFFFFFFFu

#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
// LOWORD and HIWORD widen to DWORD_PTR first, so they take WPARAM and LPARAM values whole; bits
// above 31 are dropped. For 0x00030102 LOWORD gives 0x0102 and HIWORD 3.
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))
#define MAKEWORD(a, b) (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
// Each half is cut to 16 bits first, so a negative low half cannot spill into the high one:
// MAKELONG(-1, 2) is 0x0002FFFF. The high half becomes a DWORD before the shift because a WORD
// would promote to int and could overflow. The result is negative when b has bit 15 set, so
// widening it to 64 bits needs a cast through DWORD, as MAKELPARAM does.
#define MAKELONG(a, b) (static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))

// Two DWORDs give the struct 4-byte alignment, so build the 64-bit count as (high << 32) | low
// rather than casting the pointer to a 64-bit integer's.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;
using PFILETIME = FILETIME*;
static_assert(sizeof(FILETIME) == 8);

// The day of the week stands between month and day, which matters for positional initialisers:
// {2024, 2, 4, 29} is Thursday, 29 February 2024, with Sunday as 0.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;
using PSYSTEMTIME = SYSTEMTIME*;
static_assert(sizeof(SYSTEMTIME) == 16);

// The fields add up to 4 + 2 + 2 + 8 = 16 bytes without padding. The first three are integers in
// the machine's byte order, so on a little-endian machine their raw bytes run opposite to the
// digits of the string form; Data4 keeps the string's order.
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);
using IID = GUID;
using CLSID = GUID;
using UUID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// Both members share the same eight bytes, and the halves are reached through u. On a
// little-endian machine a QuadPart of 0x100000002 reads as LowPart 2 and HighPart 1; HighPart is
// signed because it carries the sign of the whole.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
static_assert(sizeof(LARGE_INTEGER) == 8);

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// COM result codes.
#define S_OK ((HRESULT)0)
// Also a success: SUCCEEDED accepts it, so a caller that must tell it from S_OK has to compare the
// value itself.
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001u)
#define E_NOINTERFACE ((HRESULT)0x80004002u)
#define E_POINTER ((HRESULT)0x80004003u)
#define E_ABORT ((HRESULT)0x80004004u)
#define E_FAIL ((HRESULT)0x80004005u)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFu)
// From here to E_INVALIDARG the values are system error codes in HRESULT form: the low 16 bits 5,
// 6, 14 and 87 match the ERROR_ constants below.
#define E_ACCESSDENIED ((HRESULT)0x80070005u)
#define E_HANDLE ((HRESULT)0x80070006u)
#define E_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define E_INVALIDARG ((HRESULT)0x80070057u)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110u)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111u)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154u)

// Only the sign decides: the failure codes have bit 31 set and turn negative once cast to the
// 32-bit signed HRESULT.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define FACILITY_WIN32 7
// Zero stays S_OK and a value that is already a failing HRESULT passes through unchanged; a
// positive code keeps its low 16 bits, so 2 becomes 0x80070002. The argument is evaluated twice,
// so pass a stored value rather than a call with side effects.
#define HRESULT_FROM_WIN32(x)                                                                   \
    ((HRESULT)(x) <= 0 ? ((HRESULT)(x))                                                        \
                       : ((HRESULT)(((x)&0x0000FFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u)))
// Drops the facility without checking it, so the result is a system error code only for a
// FACILITY_WIN32 value: 0x80070005 gives 5.
#define HRESULT_CODE(hr) ((hr)&0xFFFF)

// System error codes.
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_DATA 13L
// Distinct from ERROR_NOT_ENOUGH_MEMORY (8). Only this one converts to E_OUTOFMEMORY, so code
// testing for lack of memory may have to check both.
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_OPEN_FAILED 110L
#define ERROR_DISK_FULL 112L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_BUSY 170L
// Can accompany success: CreateEventW and CreateMutexW set it while returning a handle to the
// existing object.
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_MORE_DATA 234L
// The same number as STILL_ACTIVE in win/threads.h, so a thread routine that returns this code
// looks as if it were still running to GetExitCodeThread.
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_MR_MID_NOT_FOUND 317L
#define ERROR_INVALID_ADDRESS 487L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_REGISTRY_CORRUPT 1015L
#define ERROR_KEY_DELETED 1018L
#define ERROR_KEY_HAS_CHILDREN 1020L
#define ERROR_NONE_MAPPED 1332L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_TIMEOUT 1460L
#define ERROR_INVALID_PRINTER_NAME 1801L
#define ERROR_PRINTER_ALREADY_EXISTS 1802L
#define ERROR_INVALID_PRINTER_COMMAND 1803L
#define ERROR_INVALID_DATATYPE 1804L
#define ERROR_UNKNOWN_PRINTER_DRIVER 1797L
#define ERROR_INVALID_LEVEL 124L
#define ERROR_INVALID_FORM_NAME 1902L
#define ERROR_INVALID_FORM_SIZE 1903L
#define ERROR_PRINTER_DRIVER_IN_USE 3001L
#define ERROR_PRINTER_NOT_FOUND 3012L
#define ERROR_INVALID_PRINTER_STATE 1906L
#define ERROR_INVALID_DRIVE 15L
#define ERROR_NOT_READY 21L
#define ERROR_GEN_FAILURE 31L
#define ERROR_DIRECTORY 267L

// A wait on several handles answers this plus the index of the handle. With at most
// MAXIMUM_WAIT_OBJECTS (64) handles the indexes end at 63, below WAIT_ABANDONED (128), whose own
// range ends at 191, below WAIT_TIMEOUT (258).
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// Standard and generic access rights (files, registry keys, printers).
#define DELETE 0x00010000u
#define READ_CONTROL 0x00020000u
#define SYNCHRONIZE 0x00100000u
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
// Covers bits 16 to 19, which include DELETE and READ_CONTROL but not SYNCHRONIZE (bit 20).
#define STANDARD_RIGHTS_REQUIRED 0x000F0000u
#define MAXIMUM_ALLOWED 0x02000000u
// The read, write and execute forms are the same single bit, so testing for one cannot tell which
// kind of access was asked for.
#define STANDARD_RIGHTS_READ READ_CONTROL
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#define STANDARD_RIGHTS_EXECUTE READ_CONTROL

// Further error codes.
#define ERROR_UNSUPPORTED_TYPE 1630L
#define ERROR_DATATYPE_MISMATCH 1629L
#define ERROR_INVALID_ENVIRONMENT 1805L
#define ERROR_PRINTER_DELETED 1905L
#define ERROR_SPL_NO_STARTDOC 3004L
#define ERROR_SPL_NO_ADDJOB 3005L
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3u)
#define NOERROR 0

// Language ids.
#define LANG_ENGLISH 0x09
#define LANG_JAPANESE 0x11
// A LANGID holds the sublanguage above bit 10 and the language below: (0x01 << 10) | 0x09 is
// 0x0409, US English.
#define SUBLANG_ENGLISH_US 0x01

extern "C" {
// Read the code straight after the call that failed, since a later call may replace it.
PLATFORM_API DWORD WINAPI GetLastError();
PLATFORM_API void WINAPI SetLastError(DWORD dwErrCode);
}
#define ERROR_BAD_LENGTH 24L
#define ERROR_FILE_TOO_LARGE 223L
#define ERROR_NOT_LOCKED 158L
// GetComputerNameW reports a small buffer with this code, GetUserNameW with
// ERROR_INSUFFICIENT_BUFFER; a retry loop must test for the right one.
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_NOT_OWNER 288L
#define ERROR_DLL_INIT_FAILED 1114L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_OLD_WIN_VERSION 1150L
