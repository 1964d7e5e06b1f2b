// Code-page conversions. UTF-8 is coded here (with the replacement rules of
// the real system); the other code pages go through iconv, one descriptor per
// code page and direction cached per thread because an iconv descriptor must
// not be shared between threads.
#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "api_call.h"
#include "machine/machine.h"
#include "machine_db.h"
#include "win/nls.h"

#include "utf8.h"

static_assert(std::endian::native == std::endian::little, "wide text is handed to iconv as UTF-16LE");

using platform::DecodeUtf8;
using platform::EncodeUtf8;
using platform::Outcome;

namespace {

struct CodePageInfo {
    UINT codePage;
    const char* iconvName;  // nullptr: UTF-8, coded here
    UINT maxCharSize;
    BYTE leadBytes[MAX_LEADBYTES];  // ranges as in CPINFO, ending with 0,0
    char16_t unicodeDefault;        // what an undefined byte sequence becomes
};

const CodePageInfo kCodePages[] = {
    {437, "CP437", 1, {}, u'?'},
    {850, "CP850", 1, {}, u'?'},
    {852, "CP852", 1, {}, u'?'},
    {866, "CP866", 1, {}, u'?'},
    {874, "CP874", 1, {}, u'?'},
    {932, "CP932", 2, {0x81, 0x9F, 0xE0, 0xFC}, u'\u30FB'},
    {936, "CP936", 2, {0x81, 0xFE}, u'?'},
    {949, "CP949", 2, {0x81, 0xFE}, u'?'},
    {950, "CP950", 2, {0x81, 0xFE}, u'?'},
    {1250, "CP1250", 1, {}, u'?'},
    {1251, "CP1251", 1, {}, u'?'},
    {1252, "CP1252", 1, {}, u'?'},
    {1253, "CP1253", 1, {}, u'?'},
    {1254, "CP1254", 1, {}, u'?'},
    {1255, "CP1255", 1, {}, u'?'},
    {1256, "CP1256", 1, {}, u'?'},
    {1257, "CP1257", 1, {}, u'?'},
    {1258, "CP1258", 1, {}, u'?'},
    {10000, "MACINTOSH", 1, {}, u'?'},
    {28591, "ISO-8859-1", 1, {}, u'?'},
    {CP_UTF8, nullptr, 4, {}, u'\uFFFD'},
};

const CodePageInfo* FindCodePage(UINT codePage)
{
    for (const CodePageInfo& info : kCodePages)
        if (info.codePage == codePage) return &info;
    return nullptr;
}

bool IsLead(const CodePageInfo& info, BYTE b)
{
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.leadBytes[i] != 0; i += 2)
        if (b >= info.leadBytes[i] && b <= info.leadBytes[i + 1]) return true;
    return false;
}

// The Windows 125x tables give the bytes 0x80-0x9F that have no character of
// their own the C1 control of the same number, both ways; iconv leaves them
// out, so they are added back here.
bool HasC1Identity(const CodePageInfo& info, char32_t c)
{
    return info.codePage >= 1250 && info.codePage <= 1258 && c >= 0x80 && c <= 0x9F;
}

// iconv descriptors of the calling thread, closed when the thread ends.
class ThreadIconvCache {
public:
    ThreadIconvCache() = default;
    ThreadIconvCache(const ThreadIconvCache&) = delete;
    ThreadIconvCache& operator=(const ThreadIconvCache&) = delete;
    ~ThreadIconvCache()
    {
        for (auto& entry : descriptors_)
            if (entry.second != Invalid()) iconv_close(entry.second);
    }

    // The descriptor from the code page to UTF-16LE (toWide) or back, reset
    // to its initial state; Invalid() when iconv does not know the code page.
    iconv_t Get(const CodePageInfo& info, bool toWide)
    {
        auto key = std::make_pair(info.codePage, toWide);
        auto it = descriptors_.find(key);
        if (it == descriptors_.end()) {
            iconv_t cd = toWide ? iconv_open("UTF-16LE", info.iconvName) : iconv_open(info.iconvName, "UTF-16LE");
            it = descriptors_.emplace(key, cd).first;
        }
        if (it->second != Invalid()) iconv(it->second, nullptr, nullptr, nullptr, nullptr);
        return it->second;
    }

    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

private:
    std::map<std::pair<UINT, bool>, iconv_t> descriptors_;
};

thread_local ThreadIconvCache t_iconv;

UINT ResolveCodePage(UINT codePage)
{
    switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP:
        return GetACP();
    case CP_OEMCP:
        return GetOEMCP();
    case CP_MACCP:
        return 10000;
    default:
        return codePage;
    }
}

// The code page a call names, when this machine can convert it.
const CodePageInfo* UsableCodePage(UINT codePage)
{
    const CodePageInfo* info = FindCodePage(ResolveCodePage(codePage));
    if (!info) return nullptr;
    if (info->iconvName && t_iconv.Get(*info, true) == ThreadIconvCache::Invalid()) return nullptr;
    return info;
}

// A code page's bytes to UTF-16 through iconv. A byte sequence without a
// character becomes the code page's default character (or fails when strict);
// a lead byte followed by a byte that cannot trail it is taken alone.
Outcome DecodeLegacy(const CodePageInfo& info, const char* s, size_t len, bool strict, std::u16string& out)
{
    iconv_t cd = t_iconv.Get(info, true);
    char* in = const_cast<char*>(s);
    size_t inLeft = len;
    char16_t chunk[256];
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(chunk);
        size_t outLeft = sizeof(chunk);
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        int err = errno;
        out.append(chunk, static_cast<size_t>(reinterpret_cast<char16_t*>(outPtr) - chunk));
        if (r != static_cast<size_t>(-1)) break;
        if (err == E2BIG) continue;
        if (err != EILSEQ && err != EINVAL) return Outcome::Invalid;
        BYTE b = static_cast<BYTE>(*in);
        size_t used = 1;
        if (HasC1Identity(info, b)) {
            out += static_cast<char16_t>(b);
        } else {
            if (strict) return Outcome::Invalid;
            out += info.unicodeDefault;
            if (IsLead(info, b) && inLeft >= 2 && static_cast<BYTE>(in[1]) >= 0x40) used = 2;
        }
        in += used;
        inLeft -= used;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return Outcome::Ok;
}

// Whether iconv gives the single byte a character of the code page.
bool IconvDecodesByte(const CodePageInfo& info, BYTE b)
{
    char byte = static_cast<char>(b);
    char* in = &byte;
    size_t inLeft = 1;
    char16_t wide[2];
    char* outPtr = reinterpret_cast<char*>(wide);
    size_t outLeft = sizeof(wide);
    return iconv(t_iconv.Get(info, true), &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
}

// One character (one or two UTF-16 units) to the code page, only when it
// maps exactly: the bytes iconv gives must decode back to the same character.
// No best-fit mapping is ever made, so that no look-alike character (such as a
// full-width backslash) turns into a meaningful one.
bool EncodeExact(const CodePageInfo& info, const char16_t* c, size_t units, std::string& bytes)
{
    char buffer[8];
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(c));
    size_t inLeft = units * 2;
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    iconv_t to = t_iconv.Get(info, false);
    if (iconv(to, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
    bytes.assign(buffer, static_cast<size_t>(outPtr - buffer));
    if (bytes.empty()) return false;
    std::u16string back;
    if (DecodeLegacy(info, bytes.data(), bytes.size(), true, back) != Outcome::Ok) return false;
    return back.size() == units && std::memcmp(back.data(), c, units * 2) == 0;
}

// UTF-16 to a code page; unmapped characters (and lone surrogates) become the
// default character and set usedDefault.
void EncodeLegacy(const CodePageInfo& info, const char16_t* s, size_t len, std::string_view defaultChar,
                  bool& usedDefault, std::string& out)
{
    std::string bytes;
    for (size_t i = 0; i < len;) {
        char16_t c = s[i];
        size_t units = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < len && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) units = 2;
        if (c < 0x80) {
            out += static_cast<char>(c);  // every code page here keeps ASCII
        } else if (EncodeExact(info, s + i, units, bytes)) {
            out += bytes;
        } else if (units == 1 && HasC1Identity(info, c) && !IconvDecodesByte(info, static_cast<BYTE>(c))) {
            out += static_cast<char>(c);
        } else {
            out += defaultChar;
            usedDefault = true;
        }
        i += units;
    }
}

// Copies a result into the caller's buffer with the size protocol: size 0
// asks for the size; a buffer too small is filled and the call fails with
// ERROR_INSUFFICIENT_BUFFER.
template <class Char>
int Deliver(const std::basic_string<Char>& result, Char* out, int outSize)
{
    if (result.size() > static_cast<size_t>(INT_MAX)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    int needed = static_cast<int>(result.size());
    if (outSize == 0) return needed;
    if (needed > outSize) {
        std::memcpy(out, result.data(), static_cast<size_t>(outSize) * sizeof(Char));
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, result.data(), result.size() * sizeof(Char));
    return needed;
}

int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

}  // namespace

extern "C" {

// The real system fixes the ANSI code page when it starts, and every
// conversion asks for it, so it is read from the settings once per thread
// and kept until this process changes a setting or the machine root. What
// is kept has no destructor: a call from a static object's destructor,
// after the thread's own objects are gone, still finds it.
UINT WINAPI GetACP()
{
    struct Kept {
        bool valid;
        std::uint64_t generation;
        UINT acp;
    };
    thread_local Kept kept{false, 0, 1252};
    const std::uint64_t generation = machinedb::SettingsGeneration();
    if (kept.valid && kept.generation == generation) return kept.acp;
    const UINT acp = static_cast<UINT>(machine::SettingNumber("acp"));
    kept = {true, generation, FindCodePage(acp) ? acp : 1252u};
    return kept.acp;
}

// The OEM code page: the setting "oemcp" when it names a known code page,
// else the one that goes with the ANSI code page.
UINT WINAPI GetOEMCP()
{
    UINT oem = static_cast<UINT>(machine::SettingNumber("oemcp"));
    if (oem != CP_UTF8 && FindCodePage(oem)) return oem;
    switch (UINT acp = GetACP()) {
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
        return acp;
    case 1250:
        return 852;
    case 1251:
        return 866;
    default:
        return 437;
    }
}

BOOL WINAPI IsValidCodePage(UINT CodePage)
{
    if (CodePage == CP_ACP || CodePage == CP_OEMCP || CodePage == CP_MACCP || CodePage == CP_THREAD_ACP)
        return FALSE;
    return UsableCodePage(CodePage) ? TRUE : FALSE;
}

BOOL WINAPI GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo)
{
    const CodePageInfo* info = UsableCodePage(CodePage);
    if (!info || !lpCPInfo) return Fail(ERROR_INVALID_PARAMETER);
    lpCPInfo->MaxCharSize = info->maxCharSize;
    lpCPInfo->DefaultChar[0] = '?';
    lpCPInfo->DefaultChar[1] = 0;
    std::memcpy(lpCPInfo->LeadByte, info->leadBytes, MAX_LEADBYTES);
    return TRUE;
}

BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar)
{
    const CodePageInfo* info = FindCodePage(ResolveCodePage(CodePage));
    if (!info) return Fail(ERROR_INVALID_PARAMETER);
    return IsLead(*info, TestChar) ? TRUE : FALSE;
}

BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) { return IsDBCSLeadByteEx(CP_ACP, TestChar); }

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar)
{
    return platform::LastErrorCall("MultiByteToWideChar", 0, [&]() -> int {
        if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
            (cchWideChar > 0 && !lpWideCharStr) ||
            static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr))
            return Fail(ERROR_INVALID_PARAMETER);
        const CodePageInfo* info = UsableCodePage(CodePage);
        if (!info) return Fail(ERROR_INVALID_PARAMETER);
        DWORD allowed = info->iconvName ? (MB_PRECOMPOSED | MB_ERR_INVALID_CHARS) : MB_ERR_INVALID_CHARS;
        if (dwFlags & ~allowed) return Fail(ERROR_INVALID_FLAGS);

        size_t len = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
        bool strict = (dwFlags & MB_ERR_INVALID_CHARS) != 0;
        std::u16string wide;
        Outcome outcome = info->iconvName
                              ? DecodeLegacy(*info, lpMultiByteStr, len, strict, wide)
                              : DecodeUtf8(reinterpret_cast<const unsigned char*>(lpMultiByteStr), len, strict, wide);
        if (outcome != Outcome::Ok) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        return Deliver(wide, lpWideCharStr, cchWideChar);
    });
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                               LPBOOL lpUsedDefaultChar)
{
    return platform::LastErrorCall("WideCharToMultiByte", 0, [&]() -> int {
        if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
            (cbMultiByte > 0 && !lpMultiByteStr) ||
            static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr))
            return Fail(ERROR_INVALID_PARAMETER);
        const CodePageInfo* info = UsableCodePage(CodePage);
        if (!info) return Fail(ERROR_INVALID_PARAMETER);
        if (!info->iconvName && (lpDefaultChar || lpUsedDefaultChar)) return Fail(ERROR_INVALID_PARAMETER);
        DWORD allowed = info->iconvName ? WC_NO_BEST_FIT_CHARS : WC_ERR_INVALID_CHARS;
        if (dwFlags & ~allowed) return Fail(ERROR_INVALID_FLAGS);

        size_t len = cchWideChar == -1 ? std::char_traits<char16_t>::length(lpWideCharStr) + 1
                                       : static_cast<size_t>(cchWideChar);
        std::string narrow;
        if (!info->iconvName) {
            if (EncodeUtf8(lpWideCharStr, len, (dwFlags & WC_ERR_INVALID_CHARS) != 0, narrow) != Outcome::Ok)
                return Fail(ERROR_NO_UNICODE_TRANSLATION);
            return Deliver(narrow, lpMultiByteStr, cbMultiByte);
        }

        // The default character is the first character of lpDefaultChar (two
        // bytes when it starts with a lead byte), else the code page's '?'.
        // Held in a fixed pair of bytes: the character is one or two bytes.
        char defaultBytes[2] = {'?', '\0'};
        size_t defaultSize = 1;
        if (lpDefaultChar && lpDefaultChar[0] != '\0') {
            defaultBytes[0] = lpDefaultChar[0];
            if (IsLead(*info, static_cast<BYTE>(lpDefaultChar[0])) && lpDefaultChar[1] != '\0') {
                defaultBytes[1] = lpDefaultChar[1];
                defaultSize = 2;
            }
        }
        bool usedDefault = false;
        EncodeLegacy(*info, lpWideCharStr, len, std::string_view(defaultBytes, defaultSize), usedDefault, narrow);
        if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
        return Deliver(narrow, lpMultiByteStr, cbMultiByte);
    });
}

}  // extern "C"
