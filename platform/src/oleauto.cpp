// BSTR, VARIANT and the COM task allocator.
#include "win/oleauto.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "api_call.h"
#include "machine/machine.h"
#include "widetext.h"

namespace {

// Implements length-prefixed strings, tagged variants and task memory on top of malloc and free.
// AllocBstr makes the strings and puts their byte count just before the characters; SysFreeString
// and the length functions step back over that prefix, so they must be given only such strings or
// null. VariantChangeType checks the types, lets Convert fill a fresh variant, with NumberOf as
// the common numeric step, and only then clears the destination.
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

// Length alone decides what is copied, so zeros inside the text are kept. A length of 3 takes 4 +
// 6 + 2 = 12 bytes and stores a count of 6. A null text gives that many zeroed characters for the
// caller to fill.
BSTR AllocBstr(const OLECHAR* text, UINT length)
{
    if (machine::TakeFault("SysAllocString")) return nullptr;
    // The byte count must fit the 32-bit prefix.
    if (length > (std::numeric_limits<std::uint32_t>::max() - kPrefix - 2) / 2) return nullptr;
    // At most 2147483644 characters get this far, so the whole block, prefix and terminator
    // included, still fits in 32 bits.
    std::size_t bytes = std::size_t{length} * 2;
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + 2));
    if (!block) return nullptr;
    auto count = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &count, kPrefix);
    auto* chars = reinterpret_cast<OLECHAR*>(block + kPrefix);
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

std::u16string Trimmed(const OLECHAR* s, UINT n)
{
    UINT b = 0, e = n;
    while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
    return std::u16string(s + b, e - b);
}

// A number written in the text, or false when it is none. Overflow shows
// as an infinite value.
bool ParseNumber(BSTR text, double& value)
{
    // A null BSTR has length 0, so it ends as an empty text and is no number.
    std::u16string t = Trimmed(text, SysStringLen(text));
    if (t.empty()) return false;
    std::string narrow;
    for (char16_t c : t) {
        // Tested before the cast, which would cut U+0131 down to 0x31, the digit 1.
        if (c > 0x7F) return false;
        narrow.push_back(static_cast<char>(c));
    }
    // Decimal numbers only: no hexadecimal, infinity or NaN spellings.
    for (char c : narrow)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' ||
              c == 'e' || c == 'E'))
            return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(narrow.c_str(), &end);
    // The whole text must be used up: "1e5" passes, while "1e" and "1-2" leave characters over.
    if (end != narrow.c_str() + narrow.size()) return false;
    if (errno == ERANGE && std::isinf(value)) return true;
    return true;
}

// The variant's value as a double, for the numeric conversions.
HRESULT NumberOf(const VARIANT& v, double& out)
{
    switch (v.vt) {
    case VT_EMPTY: out = 0; return S_OK;
    case VT_I4: out = v.lVal; return S_OK;
    case VT_UI4: out = v.ulVal; return S_OK;
    // True counts as -1, so turning it into VT_UI4 ends in an overflow.
    case VT_BOOL: out = v.boolVal ? -1 : 0; return S_OK;
    case VT_R8: out = v.dblVal; return S_OK;
    case VT_BSTR:
        if (!ParseNumber(v.bstrVal, out)) return DISP_E_TYPEMISMATCH;
        // A text such as "1e999" is a number, only too large, hence overflow and not a type
        // mismatch.
        if (std::isinf(out)) return DISP_E_OVERFLOW;
        return S_OK;
    case VT_NULL:
    case VT_UNKNOWN:
    case VT_DISPATCH: return DISP_E_TYPEMISMATCH;
    default: return DISP_E_BADVARTYPE;
    }
}

// Compares whole values, so a type with VT_BYREF set is not known; VariantClear and VariantCopy
// therefore test that flag first.
bool KnownType(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY:
    case VT_DATE: case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_UNKNOWN:
    case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT:
    case VT_UINT:
        return true;
    default: return false;
    }
}

bool Supported(VARTYPE vt)
{
    return vt == VT_BSTR || vt == VT_I4 || vt == VT_UI4 || vt == VT_BOOL || vt == VT_R8;
}

BSTR BstrOf(const std::string& ascii)
{
    std::u16string wide(ascii.begin(), ascii.end());
    return AllocBstr(wide.data(), static_cast<UINT>(wide.size()));
}

std::string TextOfDouble(double d)
{
    // Fifteen significant digits, as the real conversion writes them.
    char buf[64];
    // 0.1 + 0.2 is written as "0.3", and 1e15 switches to the exponent form "1E+15".
    std::snprintf(buf, sizeof buf, "%.15G", d);
    return buf;
}

// Converts src (already known and supported) into out, which is fresh.
HRESULT Convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& out)
{
    // The caller drops out without clearing it when this fails, so no failing path may leave a
    // string in it.
    out.vt = vt;
    if (vt == VT_BSTR) {
        std::string text;
        switch (src.vt) {
        case VT_EMPTY: break;
        case VT_I4: text = std::to_string(src.lVal); break;
        case VT_UI4: text = std::to_string(src.ulVal); break;
        case VT_R8: text = TextOfDouble(src.dblVal); break;
        case VT_BOOL:
            if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
                text = src.boolVal ? "True" : "False";
            else
                text = src.boolVal ? "-1" : "0";
            break;
        default: return DISP_E_TYPEMISMATCH;
        }
        out.bstrVal = BstrOf(text);
        return out.bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    // The two words are tried first; other texts go through NumberOf, so "2" becomes true and
    // "yes" is a type mismatch.
    if (vt == VT_BOOL && src.vt == VT_BSTR) {
        std::u16string t = Trimmed(src.bstrVal, SysStringLen(src.bstrVal));
        if (platform::EqualNoCase(t, u"True")) {
            out.boolVal = VARIANT_TRUE;
            return S_OK;
        }
        if (platform::EqualNoCase(t, u"False")) {
            out.boolVal = VARIANT_FALSE;
            return S_OK;
        }
    }
    double d = 0;
    if (HRESULT hr = NumberOf(src, d); FAILED(hr)) return hr;
    switch (vt) {
    case VT_R8: out.dblVal = d; return S_OK;
    case VT_BOOL: out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE; return S_OK;
    case VT_I4: {
        double r = std::nearbyint(d);  // the default rounding mode: halves to even
        // The range is tested after rounding and before the cast: 2147483647.4 still fits, while
        // 2147483647.5 rounds to 2147483648 and overflows.
        if (std::isnan(r) || r < -2147483648.0 || r > 2147483647.0) return DISP_E_OVERFLOW;
        out.lVal = static_cast<LONG>(r);
        return S_OK;
    }
    case VT_UI4: {
        double r = std::nearbyint(d);
        // -0.5 rounds to negative zero, which is not below 0, and gives 0.
        if (std::isnan(r) || r < 0 || r > 4294967295.0) return DISP_E_OVERFLOW;
        out.ulVal = static_cast<ULONG>(r);
        return S_OK;
    }
    default: return DISP_E_BADVARTYPE;
    }
}

}  // namespace

extern "C" {

BSTR WINAPI SysAllocString(const OLECHAR* psz)
{
    if (!psz) return nullptr;
    std::size_t n = platform::WideLength(psz);
    // A longer text would have its length cut by the cast to UINT.
    if (n > std::numeric_limits<UINT>::max()) return nullptr;
    return AllocBstr(psz, static_cast<UINT>(n));
}

BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui) { return AllocBstr(strIn, ui); }

void WINAPI SysFreeString(BSTR bstrString)
{
    if (bstrString) std::free(reinterpret_cast<unsigned char*>(bstrString) - kPrefix);
}

UINT WINAPI SysStringByteLen(BSTR bstr)
{
    if (!bstr) return 0;
    std::uint32_t count;
    std::memcpy(&count, reinterpret_cast<unsigned char*>(bstr) - kPrefix, kPrefix);
    return count;
}

UINT WINAPI SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / 2; }

// Releases nothing, so it suits a variant that holds no value yet; the value union keeps its old
// bytes.
void WINAPI VariantInit(VARIANTARG* pvarg)
{
    if (!pvarg) return;
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
}

HRESULT WINAPI VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg) return E_INVALIDARG;
    // A by-reference variant does not own what it points to: its type equals none of the owning
    // types below, so it is only reset.
    if (!(pvarg->vt & VT_BYREF) && !KnownType(pvarg->vt)) return DISP_E_BADVARTYPE;
    if (pvarg->vt == VT_BSTR)
        SysFreeString(pvarg->bstrVal);
    else if ((pvarg->vt == VT_UNKNOWN || pvarg->vt == VT_DISPATCH) && pvarg->punkVal)
        pvarg->punkVal->Release();
    pvarg->vt = VT_EMPTY;
    pvarg->llVal = 0;
    return S_OK;
}

HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc)
{
    if (!pvargDest || !pvargSrc) return E_INVALIDARG;
    if (pvargDest == pvargSrc) return S_OK;
    if (!(pvargSrc->vt & VT_BYREF) && !KnownType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
    // The copy is finished in a local first, so a failed allocation leaves the destination as it
    // was.
    VARIANT copy = *pvargSrc;
    if (copy.vt == VT_BSTR && copy.bstrVal) {
        copy.bstrVal = AllocBstr(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((copy.vt == VT_UNKNOWN || copy.vt == VT_DISPATCH) && copy.punkVal) {
        // Taken before the destination is cleared, since that may hold the last other reference to
        // the same object.
        copy.punkVal->AddRef();
    }
    if (HRESULT hr = VariantClear(pvargDest); FAILED(hr)) {
        // Gives back the string or reference just taken, as the destination refused to be cleared.
        VariantClear(&copy);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

HRESULT WINAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags,
                                 VARTYPE vt)
{
    if (!pvargDest || !pvarSrc) return E_INVALIDARG;
    return platform::HResultCall(nullptr, [&]() -> HRESULT {
        if (machine::TakeFault("VariantChangeType")) return E_OUTOFMEMORY;
        if (!KnownType(pvarSrc->vt) || !KnownType(vt)) return DISP_E_BADVARTYPE;
        // Handled before the Supported test, so a VT_DATE can be copied to VT_DATE though nothing
        // converts to it.
        if (pvarSrc->vt == vt) return VariantCopy(pvargDest, pvarSrc);
        if (vt == VT_EMPTY) {
            return VariantClear(pvargDest);
        }
        if (!Supported(vt)) return DISP_E_TYPEMISMATCH;
        VARIANT result;
        VariantInit(&result);
        // VariantInit leaves the union alone and Convert sets one member, so the rest would
        // otherwise carry stray bytes into the destination.
        result.llVal = 0;
        if (HRESULT hr = Convert(*pvarSrc, wFlags, vt, result); FAILED(hr)) return hr;
        // The source is read in full before the destination (maybe the
        // same variant) is cleared.
        VariantClear(pvargDest);
        *pvargDest = result;
        return S_OK;
    });
}

LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb)
{
    if (machine::TakeFault("CoTaskMemAlloc")) return nullptr;
    // malloc(0) may return null, which the caller would take for a failure.
    return std::malloc(cb ? cb : 1);
}

void WINAPI CoTaskMemFree(LPVOID pv) { std::free(pv); }

}  // extern "C"
