// text: lays a text out as the drivers' dialogs and watermarks do (the
// screen's resolution, a font in points) and writes it as a PNG picture,
// reporting the face the font was realised on, its metrics and the measured
// box.
#include <algorithm>
#include <string>

#include "host/commands.h"
#include "host/host_error.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "support/wholenumber.h"
#include "win/gdi.h"
#include "win/scoped.h"

namespace host {

namespace {

struct TextOptions {
    std::string text;
    std::string picture;
    std::string face = "DejaVu Sans";
    int points = 12;
    int width = 0;  // 0: one line
    bool bold = false;
};

TextOptions Parse(const Arguments& args)
{
    TextOptions o;
    // Each option falls back to the default already held in o, so the defaults are written only in
    // TextOptions.
    o.face = args.fontFace.value_or(o.face);
    o.points = args.fontPoints.value_or(o.points);
    o.width = args.lineWidth.value_or(o.width);
    o.bold = args.bold;
    o.text = args[0];
    o.picture = args[1];
    // A GDI face name has room for 32 characters with the terminating null. The size counts UTF-8
    // bytes, which are never fewer than the UTF-16 units of the same name, so a name that passes
    // fits.
    if (o.face.size() > 31) throw UsageError("the face name is longer than 31 characters");
    return o;
}

}  // namespace

int WholeNumber(const std::string& value, const char* what, int low, int high)
{
    long number = 0;
    if (Kvpf::ParseWholeNumber(value, low, high, number)) return static_cast<int>(number);
    throw UsageError(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not " + ShownText(value));
}

int RunText(const Arguments& args, std::ostream& out)
{
    const TextOptions o = Parse(args);
    // Checked before any drawing, so an unusable output name is refused before the work is done.
    RequireOutputFile(o.picture, "the picture");
    const std::u16string text = machine::FromUtf8(o.text);
    const std::u16string face = machine::FromUtf8(o.face);

    win::ScopedDc dc(CreateCompatibleDC(nullptr));
    if (!dc) throw HostError("no drawing context: " + WinErrorText(GetLastError()));
    const int dpi = GetDeviceCaps(dc.get(), LOGPIXELSY);
    // A negative height asks for the character height without internal leading, which is what a
    // point size means: 12 points at 96 dpi give -16.
    const HFONT font = CreateFontW(-MulDiv(o.points, dpi, 72), 0, 0, 0, o.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                                   FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str());
    // Declared after dc and so destroyed before it. GDI does not delete a font that is still
    // selected, which is why each way out from here puts oldFont back first.
    win::ScopedGdiObject fontHolder(font);
    const HGDIOBJ oldFont = SelectObject(dc.get(), font);
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(dc.get(), &tm)) {
        // Kept at once, because the SelectObject call that follows may change the last error.
        const DWORD error = GetLastError();
        SelectObject(dc.get(), oldFont);
        throw HostError("the font cannot be realised: " + WinErrorText(error));
    }
    // The font mapper may choose another face than the one asked for; this is the one in use.
    WCHAR realised[LF_FACESIZE] = {};
    GetTextFaceW(dc.get(), LF_FACESIZE, realised);

    // DT_NOPREFIX keeps "&" as a character instead of underlining the next one.
    const UINT format = o.width > 0 ? DT_WORDBREAK | DT_NOPREFIX : DT_SINGLELINE | DT_NOPREFIX;
    RECT box{0, 0, o.width, 0};
    // DT_CALCRECT only measures: a single line sets box.right from the text, wrapped text grows
    // box.bottom within the given width.
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &box, format | DT_CALCRECT);
    const int margin = 4;
    // The margin lies on both sides: a line measured at 100 x 15 gives a picture of 108 x 23 when
    // the font is no higher than 15. The font height also keeps an empty text from giving a
    // picture of margins only.
    const int width = std::max<LONG>(box.right, o.width) + 2 * margin;
    const int height = std::max<LONG>(box.bottom, tm.tmHeight) + 2 * margin;

    win::ScopedGdiObject bitmap(CreateBitmap(width, height, 1, 32, nullptr));
    if (!bitmap) {
        SelectObject(dc.get(), oldFont);
        throw HostError("no picture of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels: " + WinErrorText(GetLastError()));
    }
    const HGDIOBJ oldBitmap = SelectObject(dc.get(), bitmap.get());
    RECT all{0, 0, width, height};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc.get(), TRANSPARENT);
    // Has the width used for measuring, moved in by the margin, so wrapped text breaks at the same
    // words as before.
    RECT drawn{margin, margin, margin + (o.width > 0 ? o.width : box.right), margin + box.bottom};
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &drawn, format);
    // Both objects leave the context before the picture is written and before their holders delete
    // them.
    SelectObject(dc.get(), oldBitmap);
    SelectObject(dc.get(), oldFont);
    WritePngOutputFile(static_cast<HBITMAP>(bitmap.get()), o.picture, "the picture");

    out << "Face: " << machine::ToUtf8(realised) << (o.bold ? " (bold)" : "") << "\n"
        << "Size: " << o.points << " points at " << dpi << " dpi\n"
        << "Metrics: height " << tm.tmHeight << ", ascent " << tm.tmAscent << ", descent " << tm.tmDescent
        << ", average width " << tm.tmAveCharWidth << "\n"
        << "Text box: " << box.right << " x " << box.bottom << "\n"
        << "Picture: " << ShownPath(o.picture) << " (" << width << " x " << height << ")\n";
    return kExitOk;
}

// Keeps the part before the first line break, so "Tray\nmore" gives "Tray". Without a line break
// find returns npos and the whole name is kept.
std::string ShownName(const std::string& name) { return name.substr(0, name.find('\n')); }

}  // namespace host
