// Automation types of the platform: length-prefixed strings (BSTR), the
// VARIANT and its conversions, and the COM task allocator.
//
// Errors are HRESULTs as the real calls give them. Fault switches (see
// machine/machine.h): "CoTaskMemAlloc" and "SysAllocString" make the
// allocation fail (null), as when memory runs out; "VariantChangeType"
// makes the conversion fail with E_OUTOFMEMORY.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/unknwn.h"

using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
// The characters of a BSTR; the 32-bit byte count (without the terminator)
// sits in the four bytes before them and a NUL follows them.
using BSTR = OLECHAR*;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using SCODE = LONG;
using DATE = double;

#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

// VariantChangeType flags.
#define VARIANT_NOVALUEPROP 0x01u
#define VARIANT_ALPHABOOL 0x02u
#define VARIANT_NOUSEROVERRIDE 0x04u
#define VARIANT_LOCALBOOL 0x10u

#ifndef DISP_E_BADVARTYPE
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008u)
#endif
#ifndef DISP_E_OVERFLOW
#define DISP_E_OVERFLOW ((HRESULT)0x8002000Au)
#endif
#ifndef DISP_E_TYPEMISMATCH
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005u)
#endif
#ifndef DISP_E_BADINDEX
#define DISP_E_BADINDEX ((HRESULT)0x8002000Bu)
#endif

// The real layout: the type and three reserved words, then a union as wide
// as two pointers (16 bytes on 64-bit, 24 bytes in all).
struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IUnknown* pdispVal;  // an IDispatch, used through its IUnknown slots
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        PVOID byref;
        struct {
            PVOID pvRecord;
            PVOID pRecInfo;
        } brecVal;
    };
};
static_assert(sizeof(VARIANT) == 8 + 2 * sizeof(void*));
static_assert(alignof(VARIANT) == alignof(void*));
static_assert(offsetof(VARIANT, vt) == 0);
static_assert(offsetof(VARIANT, lVal) == 8);
static_assert(offsetof(VARIANT, bstrVal) == 8);
static_assert(offsetof(VARIANT, brecVal.pRecInfo) == 8 + sizeof(void*));
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;

extern "C" {

// A new BSTR holding psz up to its terminator; null for a null psz or when
// memory runs out.
PLATFORM_API BSTR WINAPI SysAllocString(const OLECHAR* psz);
// A new BSTR of ui characters copied from strIn (zeros when strIn is null),
// NUL-terminated; null when memory runs out.
PLATFORM_API BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui);
// Frees a BSTR; a null one is ignored.
PLATFORM_API void WINAPI SysFreeString(BSTR bstrString);
// The characters of a BSTR (its prefix), 0 for null.
PLATFORM_API UINT WINAPI SysStringLen(BSTR pbstr);
PLATFORM_API UINT WINAPI SysStringByteLen(BSTR bstr);

// Sets vt to VT_EMPTY (the value is not freed).
PLATFORM_API void WINAPI VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (BSTR, interface reference) and makes it
// VT_EMPTY. DISP_E_BADVARTYPE for a type this platform does not know, the
// variant left unchanged.
PLATFORM_API HRESULT WINAPI VariantClear(VARIANTARG* pvarg);
// Clears the destination and copies the source into it (a BSTR copied, an
// interface with one more reference).
PLATFORM_API HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// Converts between VT_EMPTY (source only), VT_BSTR, VT_I4, VT_UI4, VT_BOOL
// and VT_R8; the destination may be the source. A text that is not a
// number, a VT_NULL or an interface gives DISP_E_TYPEMISMATCH; a value out
// of the target's range DISP_E_OVERFLOW; an unknown type DISP_E_BADVARTYPE.
// On failure the destination is left as it was. Fractions round to even.
// Texts of booleans are "True"/"False" with VARIANT_ALPHABOOL, else "-1"/"0";
// a text converts to a boolean from "True"/"False" (any case) or a number.
PLATFORM_API HRESULT WINAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc,
                                              USHORT wFlags, VARTYPE vt);

// The COM task allocator; CoTaskMemAlloc(0) gives a block of its own.
PLATFORM_API LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
PLATFORM_API void WINAPI CoTaskMemFree(LPVOID pv);

}  // extern "C"
