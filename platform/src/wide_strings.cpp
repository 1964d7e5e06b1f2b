// Wide-string helpers: length, comparison with and without case, and case
// mapping of the Latin, Greek, Cyrillic and full-width letters (lower case
// is the platform's name folding; upper case its counterpart here).
#include <string_view>

#include "widetext.h"
#include "win/nls.h"

namespace {

char16_t UpperChar(char16_t c)
{
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    if (c == 0x131) return u'I';  // dotless i
    if (c == 0xFF) return 0x178;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return static_cast<char16_t>(c & ~1u);  // upper case even, lower case odd
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1u) ? c : static_cast<char16_t>(c - 1);  // upper case odd, lower case even
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? char16_t{0x3A3} : static_cast<char16_t>(c - 32);
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 32);
    return c;
}

std::u16string_view View(LPCWCH s, int count)
{
    if (!s) return {};
    return count < 0 ? std::u16string_view(s) : std::u16string_view(s, static_cast<size_t>(count));
}

// -1, 0 or 1 comparing code units, after upper-casing when asked.
int Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        char16_t x = ignoreCase ? UpperChar(a[i]) : a[i];
        char16_t y = ignoreCase ? UpperChar(b[i]) : b[i];
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// A pointer whose high bits are all zero carries one character, as the real
// CharUpperW/CharLowerW accept it.
template <char16_t (*Map)(char16_t)>
LPWSTR MapInPlace(LPWSTR s)
{
    auto value = reinterpret_cast<UINT_PTR>(s);
    if ((value >> 16) == 0) return reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(Map(static_cast<char16_t>(value))));
    for (LPWSTR p = s; *p; ++p) *p = Map(*p);
    return s;
}

}  // namespace

extern "C" {

int WINAPI lstrlenW(LPCWSTR lpString) { return lpString ? static_cast<int>(std::u16string_view(lpString).size()) : 0; }

int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2)
{
    if (!lpString1 || !lpString2) return lpString1 == lpString2 ? 0 : (lpString1 ? 1 : -1);
    return Compare(lpString1, lpString2, false);
}

int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2)
{
    if (!lpString1 || !lpString2) return lpString1 == lpString2 ? 0 : (lpString1 ? 1 : -1);
    return Compare(lpString1, lpString2, true);
}

LPWSTR WINAPI CharUpperW(LPWSTR lpsz) { return MapInPlace<UpperChar>(lpsz); }
LPWSTR WINAPI CharLowerW(LPWSTR lpsz) { return MapInPlace<platform::FoldCase>(lpsz); }

int WINAPI CompareStringW(LCID, DWORD dwCmpFlags, LPCWCH lpString1, int cchCount1, LPCWCH lpString2,
                          int cchCount2)
{
    if (!lpString1 || !lpString2 || cchCount1 < -1 || cchCount2 < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dwCmpFlags & ~static_cast<DWORD>(NORM_IGNORECASE)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    return CSTR_EQUAL +
           Compare(View(lpString1, cchCount1), View(lpString2, cchCount2), (dwCmpFlags & NORM_IGNORECASE) != 0);
}

int WINAPI CompareStringOrdinal(LPCWCH lpString1, int cchCount1, LPCWCH lpString2, int cchCount2,
                                BOOL bIgnoreCase)
{
    if (!lpString1 || !lpString2 || cchCount1 < -1 || cchCount2 < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CSTR_EQUAL + Compare(View(lpString1, cchCount1), View(lpString2, cchCount2), bIgnoreCase != FALSE);
}

}  // extern "C"
