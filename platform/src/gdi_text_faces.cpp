// Outline faces: the machine's font families, each pinned to one regular and
// one bold face file, opened once through the font engine; fonts realised on
// them with their scale, metrics and glyph outlines in font units.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>

#include "gdi_text.h"
#include "machine/machine.h"

namespace platform::gdi {

namespace {

constexpr const char* kSystemFontFolder = "/usr/share/fonts/truetype/dejavu";
// Upper limit in logical units, applied separately to the em and to an asked average width. A
// height of -100000 is realised as an em of 16384.
constexpr double kLargestEm = 16384;

// One row of the table below. Each family needs one row under FW_SEMIBOLD and one at or above it,
// because Realise uses the row it finds without testing for null. Families() must spell the family
// names the same way.
struct FaceFile {
    const char16_t* family;
    LONG weight;
    const char* file;
};
// One face per family and weight.
constexpr FaceFile kFaceFiles[] = {
    {u"DejaVu Sans", FW_NORMAL, "DejaVuSans.ttf"},
    {u"DejaVu Sans", FW_BOLD, "DejaVuSans-Bold.ttf"},
    {u"DejaVu Serif", FW_NORMAL, "DejaVuSerif.ttf"},
    {u"DejaVu Serif", FW_BOLD, "DejaVuSerif-Bold.ttf"},
    {u"DejaVu Sans Mono", FW_NORMAL, "DejaVuSansMono.ttf"},
    {u"DejaVu Sans Mono", FW_BOLD, "DejaVuSansMono-Bold.ttf"},
};

// The font engine's library, freed after the last face made with it.
struct Library {
    Library()
    {
        // A failed start leaves the handle null, which OpenFace tests for and reports as a face
        // that cannot be opened.
        if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
    }
    ~Library()
    {
        if (handle != nullptr) FT_Done_FreeType(handle);
    }
    // A copy would free the same library handle twice.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    FT_Library handle = nullptr;
};

std::shared_ptr<Library> SharedLibrary()
{
    // The static holds one reference and each Face holds another, so a face that outlives this
    // static at program exit still has its library.
    static std::shared_ptr<Library> library = std::make_shared<Library>();
    return library;
}

struct FaceCache {
    std::string folder;  // empty: the system's
    // Keyed by the full path including the folder. Only faces that opened are stored.
    std::map<std::string, std::shared_ptr<Face>> faces;
};

FaceCache& Cache()
{
    static FaceCache cache;
    return cache;
}

// Ignores case for A to Z only. It is used to find the asked family in the table.
bool SameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// One opened face file and the glyphs read from it so far.
struct Face {
    // Kept in font units, so one cached glyph serves every size, width and slant of the face.
    struct Glyph {
        long advance = 0;  // font units
        Outline outline;   // font units, y up
    };

    ~Face()
    {
        // The destructor body runs before the members are destroyed, so `library` is still alive
        // when the face is released.
        if (handle != nullptr) FT_Done_Face(handle);
    }

    // Reads a glyph on first use and keeps it. The returned reference survives later calls,
    // because inserting into a std::map does not move its existing entries.
    const Glyph& GlyphOf(char32_t ch)
    {
        auto it = glyphs.find(ch);
        if (it != glyphs.end()) return it->second;
        Glyph glyph;
        // A character the face lacks gives index 0, which loads the face's own missing-character
        // glyph.
        FT_UInt index = FT_Get_Char_Index(handle, ch);
        // Without scaling, the engine needs no size set on the face and reports font units. If
        // loading fails, an empty glyph with no advance is cached and the load is not tried again.
        if (FT_Load_Glyph(handle, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0) {
            glyph.advance = handle->glyph->advance.x;
            // The engine reuses its glyph slot for the next load, so the outline is copied out at
            // once.
            Decompose(handle->glyph->outline, glyph.outline);
        }
        return glyphs.emplace(ch, std::move(glyph)).first->second;
    }

    std::shared_ptr<Library> library;  // outlives the face
    FT_Face handle = nullptr;
    std::map<char32_t, Glyph> glyphs;

private:
    // The current point has to be tracked here, because the engine's curve callbacks do not pass
    // the start of the curve.
    struct Walk {
        Outline* out;
        double x = 0, y = 0;
    };
    static void Decompose(FT_Outline& outline, Outline& out)
    {
        // Zeroed so that the engine's shift and delta are 0 and the coordinates arrive unchanged.
        // The callbacks capture nothing, since they must convert to plain function pointers; their
        // state travels through `user`. Returning 0 continues the walk.
        FT_Outline_Funcs funcs{};
        funcs.move_to = [](const FT_Vector* to, void* user) -> int {
            auto* w = static_cast<Walk*>(user);
            w->x = static_cast<double>(to->x);
            w->y = static_cast<double>(to->y);
            w->out->push_back({PT_MOVETO, w->x, w->y});
            return 0;
        };
        funcs.line_to = [](const FT_Vector* to, void* user) -> int {
            auto* w = static_cast<Walk*>(user);
            w->x = static_cast<double>(to->x);
            w->y = static_cast<double>(to->y);
            w->out->push_back({PT_LINETO, w->x, w->y});
            return 0;
        };
        // A quadratic curve is the cubic with its control point two thirds
        // of the way from each end.
        funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) -> int {
            auto* w = static_cast<Walk*>(user);
            double cx = static_cast<double>(control->x), cy = static_cast<double>(control->y);
            double tx = static_cast<double>(to->x), ty = static_cast<double>(to->y);
            // From (0,0) with control (30,60) to (60,0), the cubic's controls are (20,40) and
            // (40,40). The stored point must still be the curve's start here, so it is moved to
            // the end only after all three nodes are pushed.
            w->out->push_back({PT_BEZIERTO, w->x + 2.0 / 3.0 * (cx - w->x), w->y + 2.0 / 3.0 * (cy - w->y)});
            w->out->push_back({PT_BEZIERTO, tx + 2.0 / 3.0 * (cx - tx), ty + 2.0 / 3.0 * (cy - ty)});
            w->out->push_back({PT_BEZIERTO, tx, ty});
            w->x = tx;
            w->y = ty;
            return 0;
        };
        funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) -> int {
            auto* w = static_cast<Walk*>(user);
            w->out->push_back({PT_BEZIERTO, static_cast<double>(c1->x), static_cast<double>(c1->y)});
            w->out->push_back({PT_BEZIERTO, static_cast<double>(c2->x), static_cast<double>(c2->y)});
            w->x = static_cast<double>(to->x);
            w->y = static_cast<double>(to->y);
            w->out->push_back({PT_BEZIERTO, w->x, w->y});
            return 0;
        };
        Walk walk{&out};
        FT_Outline_Decompose(&outline, &funcs, &walk);
    }
};

namespace {

std::string Folder() { return Cache().folder.empty() ? std::string(kSystemFontFolder) : Cache().folder; }

// The face file of a family and weight, opened once; null with the last
// error and its detail when it cannot be opened.
std::shared_ptr<Face> OpenFace(const FaceFile& file)
{
    std::string path = Folder() + "/" + file.file;
    auto& faces = Cache().faces;
    if (auto it = faces.find(path); it != faces.end()) return it->second;
    auto face = std::make_shared<Face>();
    // Set before the face is opened, so that the library is held for as long as the face handle
    // exists.
    face->library = SharedLibrary();
    if (face->library->handle == nullptr ||
        FT_New_Face(face->library->handle, path.c_str(), 0, &face->handle) != 0 || face->handle == nullptr ||
        !FT_IS_SCALABLE(face->handle)) {
        face->handle = nullptr;
        machine::SetErrorDetail(ERROR_FILE_NOT_FOUND,
                                "font face " + path + " cannot be opened (the fonts-dejavu-core package installs it)");
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // Failures return before this point and are not cached, so a later call tries the file again.
    faces.emplace(path, face);
    return face;
}

// The family a logical font gets: its own when the machine has it, else by
// its pitch and family.
std::u16string FamilyFor(const LOGFONTW& lf)
{
    // Relies on the terminator that NewFont and CopyName ensure.
    std::u16string_view asked(lf.lfFaceName, std::char_traits<char16_t>::length(lf.lfFaceName));
    // A matching name wins over pitch and family. The table's spelling is returned rather than the
    // caller's, because Realise compares it case by case.
    for (const FaceFile& f : kFaceFiles)
        if (SameName(asked, f.family)) return f.family;
    // The low two bits hold the pitch and the high four the family. The fixed test comes first, so
    // 0x11 (fixed, roman) gets the mono family, while 0x12 (variable, roman) gets the serif one.
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xf0) == FF_MODERN)
        return u"DejaVu Sans Mono";
    if ((lf.lfPitchAndFamily & 0xf0) == FF_ROMAN) return u"DejaVu Serif";
    return u"DejaVu Sans";
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
long Rounded(double v) { return std::lround(v); }

}  // namespace

int RealFont::Advance(char32_t ch) const
{
    // Zero marks the second unit of a surrogate pair, which must add no width. Looking it up would
    // give it a glyph's advance.
    if (ch == 0) return 0;
    // An advance of 1024 units at an em of 13 on 2048 units is 6.5, which rounds to 7.
    return static_cast<int>(Rounded(static_cast<double>(face->GlyphOf(ch).advance) * scaleX));
}

std::size_t RealFont::GlyphNodes(char32_t ch) const { return ch == 0 ? 0 : face->GlyphOf(ch).outline.size(); }

void RealFont::AppendGlyph(char32_t ch, double penX, Outline& out) const
{
    if (ch == 0) return;
    // The slant uses the height above the baseline, so it is applied before y is negated to point
    // down. With slant 0.2679492, both scales 0.01 and penX 50, the point (100, 1000) lands at
    // about (53.68, -10).
    for (const OutlineNode& n : face->GlyphOf(ch).outline)
        out.push_back({n.type, penX + (n.x + slant * n.y) * scaleX, -n.y * scaleY});
}

std::shared_ptr<const RealFont> Realise(Font& font)
{
    // Later changes to logFont or to the font folder do not affect a font that has already been
    // realised.
    if (font.real) return font.real;
    const LOGFONTW& lf = font.logFont;
    std::u16string family = FamilyFor(lf);
    // Weights are split at 600: 500 gets the regular file and 600 the bold one. tmWeight below
    // reports the face's weight, not the asked one.
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    const FaceFile* file = nullptr;
    for (const FaceFile& f : kFaceFiles)
        if (family == f.family && (f.weight >= FW_SEMIBOLD) == bold) file = &f;
    // `file` is set by now, since FamilyFor returns only names from the table and the table has
    // both weights for each.
    auto face = OpenFace(*file);
    if (!face) return nullptr;

    FT_Face ft = face->handle;
    // Either table can be absent from a face and is then null, so each use below has a fallback.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
    double unitsPerEm = ft->units_per_EM;
    double winAscent = os2 != nullptr ? os2->usWinAscent : ft->ascender;
    // The engine's descender is negative below the baseline, while usWinDescent is positive, hence
    // the sign change.
    double winDescent = os2 != nullptr ? os2->usWinDescent : -ft->descender;
    // Must stay above zero, because scaleX divides by it.
    double avgWidth = os2 != nullptr && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : unitsPerEm / 2;

    auto real = std::make_shared<RealFont>();
    real->face = face;
    real->faceName = family;
    real->logFont = lf;
    real->unitsPerEm = ft->units_per_EM;
    // The em in logical units: a negative height asks for the character
    // height, a positive one for the cell (ascent + descent).
    double em = lf.lfHeight < 0 ? -static_cast<double>(lf.lfHeight)
                : lf.lfHeight > 0 ? lf.lfHeight * unitsPerEm / (winAscent + winDescent)
                                  : 16.0;
    // Sizes beyond the largest a face is realised at are realised at it, so
    // that metrics and sums of advances stay within their integer types.
    em = std::min(em, kLargestEm);
    // With 2048 units per em and a win cell of 2560 units, a height of 20 gives an em of 20 * 2048
    // / 2560 = 16, the same as a height of -16. The scale is then 16 / 2048.
    real->scaleY = em / unitsPerEm;
    // lfWidth asks for an average character width and its sign is ignored: 10 on an average of
    // 1000 units gives 0.01. Zero keeps the face's own proportions.
    real->scaleX = lf.lfWidth != 0 ? std::min(std::abs(static_cast<double>(lf.lfWidth)), kLargestEm) / avgWidth
                                   : real->scaleY;
    real->slant = lf.lfItalic != 0 ? 0.2679492 : 0.0;
    // The escapement is in tenths of a degree, so 900 is 90 degrees, about 1.5708 radians.
    real->angle = lf.lfEscapement / 10.0 * 3.14159265358979323846 / 180.0;

    TEXTMETRICW& tm = real->metrics;
    // Rounded up so that the cell covers the whole ascent. The small subtraction keeps
    // floating-point noise from adding a unit: 12.0000000001 stays 12 instead of becoming 13.
    tm.tmAscent = static_cast<LONG>(std::ceil(winAscent * real->scaleY - 1e-9));
    tm.tmDescent = static_cast<LONG>(std::ceil(winDescent * real->scaleY - 1e-9));
    // Summed from the rounded parts so that the three always agree. An ascent of 10.4 and a
    // descent of 3.2 give 11 + 4 = 15, more than the exact 13.6.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = tm.tmHeight - static_cast<LONG>(Rounded(em));
    if (tm.tmInternalLeading < 0) tm.tmInternalLeading = 0;
    double lineGap = hhea != nullptr ? hhea->Line_Gap : 0;
    // The line gap, less the amount by which the win cell is already taller than the hhea one. A
    // gap of 200 with cells of 2400 and 2300 leaves 100; a negative rest counts as no leading.
    double extra = hhea != nullptr ? lineGap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender)) : 0;
    tm.tmExternalLeading = extra > 0 ? static_cast<LONG>(Rounded(extra * real->scaleY)) : 0;
    tm.tmAveCharWidth = static_cast<LONG>(Rounded(avgWidth * real->scaleX));
    tm.tmMaxCharWidth = static_cast<LONG>(Rounded(ft->max_advance_width * real->scaleX));
    tm.tmWeight = bold ? FW_BOLD : FW_NORMAL;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xfffc;
    tm.tmDefaultChar = 0x1f;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic != 0 ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline != 0 ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut != 0 ? 1 : 0;
    bool fixed = FT_IS_FIXED_WIDTH(ft);
    BYTE familyBits = family == u"DejaVu Sans Mono" ? FF_MODERN : family == u"DejaVu Serif" ? FF_ROMAN : FF_SWISS;
    // TMPF_FIXED_PITCH has the opposite sense to its name: it is set for variable-width faces, so
    // a fixed face leaves it out.
    tm.tmPitchAndFamily = static_cast<BYTE>(familyBits | TMPF_VECTOR | TMPF_TRUETYPE | (fixed ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;

    // At least one unit, so that the bars of small text do not vanish.
    auto thick = [&](double units) { return std::max<int>(1, static_cast<int>(Rounded(units * real->scaleY))); };
    real->underlineThickness = thick(ft->underline_thickness);
    // The engine gives a negative position below the baseline. It is negated here and kept at 1 or
    // more, so the bar does not move onto or above the baseline.
    real->underlinePosition = std::max<int>(1, static_cast<int>(Rounded(-ft->underline_position * real->scaleY)));
    real->strikeoutThickness = thick(os2 != nullptr ? os2->yStrikeoutSize : ft->underline_thickness);
    real->strikeoutPosition =
        static_cast<int>(Rounded((os2 != nullptr ? os2->yStrikeoutPosition : unitsPerEm / 4) * real->scaleY));
    // Stored only once complete. A font whose face failed to open keeps a null `real` and is tried
    // again on its next use.
    font.real = real;
    return real;
}

std::shared_ptr<const RealFont> RealiseSelected(DeviceContext& dc)
{
    if (!dc.state.font) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return Realise(*dc.state.font);
}

const std::vector<Family>& Families()
{
    // Each name must also be in kFaceFiles. Otherwise the enumeration's probe would fall back to
    // another family and report its metrics under this name.
    static const std::vector<Family> families = {
        {u"DejaVu Sans", VARIABLE_PITCH | FF_SWISS, {{u"Regular", FW_NORMAL}, {u"Bold", FW_BOLD}}},
        {u"DejaVu Sans Mono", FIXED_PITCH | FF_MODERN, {{u"Regular", FW_NORMAL}, {u"Bold", FW_BOLD}}},
        {u"DejaVu Serif", VARIABLE_PITCH | FF_ROMAN, {{u"Regular", FW_NORMAL}, {u"Bold", FW_BOLD}}},
    };
    return families;
}

}  // namespace platform::gdi

namespace machine {

void SetFontFolder(const std::string& hostFolder)
{
    std::lock_guard lock(platform::gdi::Lock());
    platform::gdi::Cache().folder = hostFolder;
    // Drops the cache's references only. Fonts already realised hold their face themselves and go
    // on using it, while fonts realised from now on open files in the new folder.
    platform::gdi::Cache().faces.clear();
}

std::string FontFolder()
{
    std::lock_guard lock(platform::gdi::Lock());
    return platform::gdi::Folder();
}

}  // namespace machine
