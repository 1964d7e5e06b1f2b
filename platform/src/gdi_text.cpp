// Font objects and measuring: creating fonts, their metrics and advances,
// the text alignment, and the enumeration of the machine's font families.
#include "gdi_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "api_call.h"

using namespace platform::gdi;

namespace platform::gdi {

std::shared_ptr<Font> NewFont(const LOGFONTW& logFont)
{
    auto font = std::make_shared<Font>(logFont);
    // A caller's face name may fill all LF_FACESIZE units with no terminator. FamilyFor and
    // JournalText read the name up to its zero, so the last unit is forced to zero and a longer
    // name is cut to LF_FACESIZE - 1 units.
    font->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    return font;
}

std::u32string CodePoints(std::u16string_view text)
{
    std::u32string out(text.size(), U'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        // The bound on i + 1 is tested before the next unit is read. A surrogate without its
        // partner fails this test and is kept below as its own value.
        if (unit >= 0xd800 && unit < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000) {
            // For the pair D83D DE00: 0x3D shifted left by 10 is 0xF400, plus 0x10000 is 0x1F400,
            // plus 0x200 gives U+1F600.
            out[i] = 0x10000 + ((static_cast<char32_t>(unit) - 0xd800) << 10) + (text[i + 1] - 0xdc00);
            // The index also moves past the second unit here, so the loop does not handle it again
            // as a lone surrogate.
            out[++i] = 0;
        } else {
            out[i] = unit;
        }
    }
    return out;
}

std::vector<int> Advances(const RealFont& font, std::u16string_view text)
{
    std::u32string points = CodePoints(text);
    std::vector<int> advances(points.size());
    // Each advance is rounded on its own, so a run's width is the sum of whole numbers and agrees
    // with what GetCharWidth32W gives per character. A pair's full width sits on its first unit.
    for (std::size_t i = 0; i < points.size(); ++i) advances[i] = font.Advance(points[i]);
    return advances;
}

void JournalText(DeviceContext& dc, const char* call, std::u16string_view text, POINT at, const RECT* rect,
                 UINT flags, int result)
{
    machine::DcCall entry;
    entry.call = call;
    // The entry outlives this call, so it takes a copy of the text rather than the view into the
    // caller's buffer.
    entry.text = std::u16string(text);
    entry.at = at;
    if (rect != nullptr) entry.rect = *rect;
    entry.flags = flags;
    if (dc.state.font) {
        const LOGFONTW& lf = dc.state.font->logFont;
        // Journalling does not realise the font. The resolved family is recorded once some call
        // has measured or drawn with it; until then the asked name stands in for it.
        entry.face = dc.state.font->real ? dc.state.font->real->faceName : std::u16string(lf.lfFaceName);
        entry.askedFace = lf.lfFaceName;
        entry.fontHeight = lf.lfHeight;
        entry.fontWeight = lf.lfWeight;
        entry.fontItalic = lf.lfItalic != 0;
    }
    entry.textColor = dc.state.text;
    entry.inPath = dc.pathState == DeviceContext::PathState::Open;
    entry.result = result;
    dc.journal.push_back(std::move(entry));
}

}  // namespace platform::gdi

namespace {

void CopyName(WCHAR* to, std::size_t capacity, std::u16string_view name)
{
    // The capacity counts the terminator and must be at least 1, since 0 - 1 would wrap to a huge
    // size. With capacity 4, "Serif" becomes "Ser" and a zero. Units after the zero are left
    // untouched.
    std::size_t n = std::min(name.size(), capacity - 1);
    std::copy_n(name.data(), n, to);
    to[n] = 0;
}

// One answer of the enumeration, gathered under the lock and handed to the
// callback after it is released (the callback may draw).
struct Enumerated {
    ENUMLOGFONTEXW font{};
    NEWTEXTMETRICW metrics{};
    DWORD type = 0;
};

// Appends the matching fonts to `out`, outline families first and then printer fonts. An empty
// family means all of them. False means a face file could not be opened; the last error is then
// set by Realise, and `out` may hold part of the list.
bool Enumerate(DeviceContext& dc, std::u16string_view family, std::vector<Enumerated>& out)
{
    auto sameName = [](std::u16string_view a, std::u16string_view b) {
        // The size test must come first, because std::equal is given no end for the second name.
        // Only A to Z are folded; other letters must match exactly.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
                   auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
                   return lower(x) == lower(y);
               });
    };
    for (const Family& f : Families()) {
        if (!family.empty() && !sameName(family, f.name)) continue;
        for (const FamilyFace& face : f.faces) {
            LOGFONTW lf{};
            // A negative height asks for an em of 12 units, just to have a size at which the
            // probe's metrics can be computed.
            lf.lfHeight = -12;
            lf.lfWeight = face.weight;
            lf.lfCharSet = ANSI_CHARSET;
            lf.lfOutPrecision = 3;   // OUT_STROKE_PRECIS, as outline fonts enumerate
            lf.lfClipPrecision = 2;  // CLIP_STROKE_PRECIS
            lf.lfQuality = 1;        // DRAFT_QUALITY
            lf.lfPitchAndFamily = f.pitchAndFamily;
            CopyName(lf.lfFaceName, LF_FACESIZE, f.name);
            // The probe lives for one pass only. Its realisation stays alive through `real`, and
            // the opened face stays in the face cache, so enumerating again does not reopen the
            // file.
            Font probe(lf);
            auto real = Realise(probe);
            if (!real) return false;
            Enumerated e;
            // The probe has been realised by now, so these changes affect only what is reported:
            // the positive cell height and average width replace the asked -12 and 0.
            lf.lfHeight = real->metrics.tmHeight;
            lf.lfWidth = real->metrics.tmAveCharWidth;
            e.font.elfLogFont = lf;
            // The bold face of "DejaVu Sans" gets the full name "DejaVu Sans Bold", while
            // lfFaceName keeps the bare family name.
            std::u16string full = f.name + (face.weight >= FW_SEMIBOLD ? u" Bold" : u"");
            CopyName(e.font.elfFullName, LF_FULLFACESIZE, full);
            CopyName(e.font.elfStyle, LF_FACESIZE, face.style);
            CopyName(e.font.elfScript, LF_FACESIZE, u"Western");
            // Only the TEXTMETRICW part is assigned here; the ntm fields are filled one by one
            // afterwards.
            static_cast<TEXTMETRICW&>(e.metrics) = real->metrics;
            e.metrics.ntmFlags = face.weight >= FW_SEMIBOLD ? NTM_BOLD : NTM_REGULAR;
            e.metrics.ntmSizeEM = real->unitsPerEm;
            e.metrics.ntmCellHeight = static_cast<UINT>(real->metrics.tmHeight);
            e.metrics.ntmAvgWidth = static_cast<UINT>(real->metrics.tmAveCharWidth);
            e.type = TRUETYPE_FONTTYPE;
            out.push_back(e);
            // Without a family asked for, one answer per family.
            if (family.empty()) break;
        }
    }
    // Printer fonts have no outline face to realise, so they are reported with fixed figures and
    // only their name and flags come from the printer.
    for (const machine::PrinterDeviceFont& font : PrinterDeviceFonts(dc)) {
        const std::u16string& name = font.name;
        if (!family.empty() && !sameName(family, name)) continue;
        Enumerated e;
        LOGFONTW& lf = e.font.elfLogFont;
        lf.lfHeight = 12;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
        CopyName(lf.lfFaceName, LF_FACESIZE, name);
        CopyName(e.font.elfFullName, LF_FULLFACESIZE, name);
        CopyName(e.font.elfStyle, LF_FACESIZE, u"Regular");
        CopyName(e.font.elfScript, LF_FACESIZE, u"Western");
        e.metrics.tmHeight = 12;
        e.metrics.tmWeight = FW_NORMAL;
        // TMPF_FIXED_PITCH set means variable pitch in this interface, which agrees with
        // VARIABLE_PITCH above.
        e.metrics.tmPitchAndFamily = TMPF_DEVICE | TMPF_FIXED_PITCH;
        e.metrics.ntmFlags = font.metricFlags;
        e.type = DEVICE_FONTTYPE;
        out.push_back(e);
    }
    return true;
}

int EnumerateFor(HDC hdc, std::u16string_view family, FONTENUMPROCW proc, LPARAM lParam, const char* fault)
{
    return platform::LastErrorCall(fault, 0, [&]() -> int {
        std::vector<Enumerated> found;
        {
            // The lock covers only the lookup and the gathering. The block ends before the first
            // callback, which can then make drawing calls that need the lock.
            std::lock_guard lock(Lock());
            auto dc = FindDc(hdc);
            if (!dc || proc == nullptr) {
                // A bad context is reported ahead of a missing callback when both are wrong.
                SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
                return 0;
            }
            if (!Enumerate(*dc, family, found)) return 0;
        }
        // This stays the result when nothing matched, so an unknown family returns 1. Zero means
        // either a failure or a callback that stopped the enumeration.
        int answer = 1;
        for (const Enumerated& e : found) {
            // The LOGFONTW is the first member of ENUMLOGFONTEXW, so a callback may cast the
            // pointer back to reach the full name, style and script. The pointers refer to `found`
            // and are valid only during the enumeration.
            answer = proc(&e.font.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&e.metrics), e.type, lParam);
            if (answer == 0) break;
        }
        return answer;
    });
}

}  // namespace

extern "C" {

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf)
{
    return platform::LastErrorCall("CreateFontIndirectW", static_cast<HFONT>(nullptr), [&]() -> HFONT {
        if (lplf == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::lock_guard lock(Lock());
        // No face file is opened here. An unknown family or a missing file shows up only when the
        // font is first realised.
        return static_cast<HFONT>(Add(NewFont(*lplf)));
    });
}

HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                         DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName)
{
    // Zeroed so that a null face name leaves an empty one, and FamilyFor then chooses by pitch and
    // family.
    LOGFONTW lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    // Compared with zero before narrowing, because a plain cast to BYTE would turn a flag value of
    // 0x100 into 0.
    lf.lfItalic = static_cast<BYTE>(bItalic != 0);
    lf.lfUnderline = static_cast<BYTE>(bUnderline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    if (pszFaceName != nullptr)
        CopyName(lf.lfFaceName, LF_FACESIZE,
                 std::u16string_view(pszFaceName, std::char_traits<char16_t>::length(pszFaceName)));
    // Failures from here on are reported under the name CreateFontIndirectW.
    return CreateFontIndirectW(&lf);
}

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm)
{
    return platform::LastErrorCall("GetTextMetricsW", FALSE, [&]() -> BOOL {
        return OnDc(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
            if (lptm == nullptr) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            auto real = RealiseSelected(dc);
            if (!real) return FALSE;
            *lptm = real->metrics;
            return TRUE;
        });
    });
}

int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName)
{
    return platform::LastErrorCall("GetTextFaceW", 0, [&]() -> int {
        return OnDc(hdc, 0, [&](DeviceContext& dc) -> int {
            // The name returned is that of the family the font was realised on, which differs from
            // the asked name when a substitute was chosen.
            auto real = RealiseSelected(dc);
            if (!real) return 0;
            // Counts the terminator: "DejaVu Sans" has 11 units and needs 12. A null buffer asks
            // for just this number, whatever `c` is.
            int needed = static_cast<int>(real->faceName.size()) + 1;
            if (lpName == nullptr) return needed;
            if (c <= 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            CopyName(lpName, static_cast<std::size_t>(c), real->faceName);
            // The count includes the terminator. With c = 5 the buffer receives "Deja" and a zero,
            // and 5 is returned.
            return std::min(c, needed);
        });
    });
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl)
{
    return platform::LastErrorCall("GetTextExtentPoint32W", FALSE, [&]() -> BOOL {
        return OnDc(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
            // A null string is accepted with a count of zero; the result is then width 0 and the
            // font's full height.
            if (c < 0 || psizl == nullptr || (c > 0 && lpString == nullptr)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            auto real = RealiseSelected(dc);
            if (!real) return FALSE;
            // Summed in 64 bits and capped at the largest LONG below, so a very long run cannot
            // wrap to a negative width.
            long long width = 0;
            for (int a : Advances(*real, std::u16string_view(lpString, static_cast<std::size_t>(c)))) width += a;
            *psizl = {static_cast<LONG>(std::min<long long>(width, 0x7fffffff)), real->metrics.tmHeight};
            return TRUE;
        });
    });
}

BOOL WINAPI GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer)
{
    return platform::LastErrorCall("GetCharWidth32W", FALSE, [&]() -> BOOL {
        return OnDc(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
            // The upper limit also makes the loop below end: with iLast at the largest UINT, `ch
            // <= iLast` would hold forever. The buffer must have room for iLast - iFirst + 1
            // values, so 65 to 70 needs 6.
            if (iLast < iFirst || lpBuffer == nullptr || iLast > 0x10ffff) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            auto real = RealiseSelected(dc);
            if (!real) return FALSE;
            for (UINT ch = iFirst; ch <= iLast; ++ch) lpBuffer[ch - iFirst] = real->Advance(ch);
            return TRUE;
        });
    });
}

BOOL WINAPI GetCharWidthW(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer)
{
    return GetCharWidth32W(hdc, iFirst, iLast, lpBuffer);
}

UINT WINAPI SetTextAlign(HDC hdc, UINT align)
{
    // The flags are stored as given, and the previous value is returned so that a caller can
    // restore it.
    return OnDc(hdc, GDI_ERROR_ALIGN, [&](DeviceContext& dc) { return std::exchange(dc.state.textAlign, align); });
}

UINT WINAPI GetTextAlign(HDC hdc)
{
    return OnDc(hdc, GDI_ERROR_ALIGN, [](DeviceContext& dc) { return dc.state.textAlign; });
}

int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam)
{
    // A null pointer and an empty string both give an empty view, which lists one face per family.
    std::u16string_view family = lpLogfont != nullptr ? std::u16string_view(lpLogfont) : std::u16string_view();
    return EnumerateFor(hdc, family, lpProc, lParam, "EnumFontFamiliesW");
}

int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam, DWORD)
{
    if (lpLogfont == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The machine's fonts are all of the Western set.
    if (lpLogfont->lfCharSet != DEFAULT_CHARSET && lpLogfont->lfCharSet != ANSI_CHARSET) return 1;
    // Copied so that the name can be terminated without writing to the caller's structure. The
    // view passed on points into this copy, which lives until EnumerateFor returns.
    LOGFONTW asked = *lpLogfont;
    asked.lfFaceName[LF_FACESIZE - 1] = 0;
    return EnumerateFor(hdc, std::u16string_view(asked.lfFaceName), lpProc, lParam, "EnumFontFamiliesExW");
}

}  // extern "C"
