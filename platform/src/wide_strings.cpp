// Wide-string helpers: length, comparison with and without case, and case
// mapping of the Latin, Greek, Cyrillic and full-width letters (lower case
// is the platform's name folding; upper case its counterpart here).
#include <string_view>

#include "widetext.h"
#include "win/nls.h"

namespace {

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
        char16_t x = ignoreCase ? platform::UpperCase(a[i]) : a[i];
        char16_t y = ignoreCase ? platform::UpperCase(b[i]) : b[i];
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

LPWSTR WINAPI CharUpperW(LPWSTR lpsz) { return MapInPlace<platform::UpperCase>(lpsz); }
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
