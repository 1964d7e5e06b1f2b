// Text inside the drawing layer: fonts realised on outline faces, glyph
// advances and outlines, and the figures a run of text makes. Everything
// here runs under the drawing table's lock (gdi_objects.h), which also
// serialises the use of the font engine.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gdi_objects.h"

namespace platform::gdi {

struct Face;

// One node of a figure list: PT_MOVETO starts a figure (each figure is
// closed), PT_LINETO and PT_BEZIERTO (in threes) continue it.
struct OutlineNode {
    BYTE type;
    double x;
    double y;
};
using Outline = std::vector<OutlineNode>;

// A logical font bound to a face, with its scale in logical units.
struct RealFont {
    std::shared_ptr<Face> face;
    std::u16string faceName;   // the family name the face reports
    LOGFONTW logFont{};
    double scaleX = 1;         // logical units per font unit
    double scaleY = 1;
    double slant = 0;          // x shift per unit of height (italics)
    double angle = 0;          // baseline direction, radians counter-clockwise
    TEXTMETRICW metrics{};
    int underlinePosition = 0; // below the baseline, logical units
    int underlineThickness = 1;
    int strikeoutPosition = 0; // above the baseline
    int strikeoutThickness = 1;
    UINT unitsPerEm = 2048;

    // A character's advance in whole logical units.
    int Advance(char32_t ch) const;
    // Appends the character's outline with its origin on the baseline at
    // (penX, 0) of the text's own frame (x along the baseline, y down).
    void AppendGlyph(char32_t ch, double penX, Outline& out) const;
    // How many nodes AppendGlyph appends for the character.
    std::size_t GlyphNodes(char32_t ch) const;
};

// The font's realisation (made once and kept with the font); null with the
// last error ERROR_FILE_NOT_FOUND (and the missing file in the error
// detail) when the face cannot be opened.
std::shared_ptr<const RealFont> Realise(Font& font);
// The font selected into the context, realised.
std::shared_ptr<const RealFont> RealiseSelected(DeviceContext& dc);

// The families the machine has, in enumeration order, and their faces.
struct FamilyFace {
    std::u16string style;       // "Regular", "Bold"
    LONG weight;
};
struct Family {
    std::u16string name;
    BYTE pitchAndFamily;
    std::vector<FamilyFace> faces;
};
const std::vector<Family>& Families();

// UTF-16 text as code points, one per code unit (the second unit of a pair
// becomes 0, which has no advance), so that per-unit widths line up.
std::u32string CodePoints(std::u16string_view text);

// Per code unit advances of the text.
std::vector<int> Advances(const RealFont& font, std::u16string_view text);

// The figures of a run of text. (x, y) is the reference point in logical
// units, on the baseline at the left end of the run; `advances` hold each
// code unit's advance. Underline and strike-out come as bars, and
// `underlineAt` (when >= 0) underlines that one code unit (a "&" prefix).
Outline TextOutline(const RealFont& font, double x, double y, std::u16string_view text,
                    const std::vector<int>& advances, int underlineAt = -1);

// A figure list turned along the font's baseline: (along, across) offsets
// from (x, y) in logical units.
void PlaceAlongBaseline(const RealFont& font, double x, double y, double along, double across, double& outX,
                        double& outY);

// Fills the figures (non-zero winding, logical units through the context's
// transforms) in the colour, kept inside `clip` (device pixels) when given.
// A pixel is filled when its centre is inside. With `keepThinStrokes` (glyphs)
// a stretch of a figure thinner than a pixel, across or along the rows, that
// holds no pixel centre still fills the pixel its middle lies in, so that a
// hyphen or a hairline stem of small text does not vanish.
void FillOutline(DeviceContext& dc, const Outline& outline, COLORREF colour, const RECT* clip,
                 bool keepThinStrokes = false);
// Records the figures into the context's open path (logical units).
void RecordOutline(DeviceContext& dc, const Outline& outline);

// The journal entry of a text call, with the font's face and size.
void JournalText(DeviceContext& dc, const char* call, std::u16string_view text, POINT at, const RECT* rect,
                 UINT flags, int result);

}  // namespace platform::gdi
