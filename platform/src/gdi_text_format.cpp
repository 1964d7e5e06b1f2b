// Formatted text in a rectangle (DrawTextW): prefixes, tabs, line and word
// breaks, ellipses, alignment, measuring (DT_CALCRECT) and drawing.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "api_call.h"
#include "gdi_text.h"

using namespace platform::gdi;

namespace {

// Lays out a block of text and then either measures it or draws it. DrawTextW checks its arguments
// and passes on to Format, which strips the prefixes, has a Formatter split the text into lines,
// and writes the size back to the rectangle or places each line and hands its outline to the fill
// or the open path. Each line carries its own text and one advance per code unit, and widths are
// summed from those, so both must change together. The underlined position counts in the stripped
// text until MakeLine makes it relative to a line.
constexpr UINT kEllipses = DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS;

// A sum or position kept within the coordinate space.
int Clamped(long long v)
{
    // Callers add and multiply in long long first, so an overflow is still visible here and is
    // pinned, not wrapped.
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

struct Line {
    std::u16string text;
    std::vector<int> advances;
    int underlineAt = -1;  // the "&" prefixed character of the line
    int Width() const
    {
        long long w = 0;
        for (int a : advances) w += a;
        return Clamped(w);
    }
};

// The text without its "&" prefixes ("&&" is one "&") and the position of
// the last prefixed character (-1 when none).
std::u16string StripPrefixes(std::u16string_view text, int& underlineAt)
{
    std::u16string out;
    underlineAt = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        // A lone "&" at the very end is dropped.
        if (i + 1 >= text.size()) break;
        ++i;
        // The index is taken before the character is appended, so it counts in the stripped text:
        // "A&&B&C" gives "A&BC" with position 3.
        if (text[i] != u'&') underlineAt = static_cast<int>(out.size());
        out += text[i];
    }
    return out;
}

class Formatter {
public:
    Formatter(const RealFont& font, UINT format, int width) : font_(font), format_(format), width_(width) {}

    std::vector<Line> Lines(const std::u16string& text, int underlineAt)
    {
        std::vector<Line> lines;
        std::size_t start = 0;
        bool single = (format_ & DT_SINGLELINE) != 0;
        while (true) {
            // With DT_SINGLELINE the break characters stay in the one line. Otherwise empty text
            // still gives one empty line, and a trailing break adds an empty last line.
            std::size_t end = single ? text.size() : text.find_first_of(u"\r\n", start);
            if (end == std::u16string::npos) end = text.size();
            Paragraph(text, start, end, underlineAt, lines);
            if (end >= text.size()) break;
            // "\r\n" is one break.
            start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
        }
        return lines;
    }

private:
    // Each code unit's advance with tabs expanded from the line's start.
    std::vector<int> Measure(std::u16string& text) const
    {
        std::vector<int> advances = Advances(font_, text);
        int tabStop = std::max<LONG>(1, font_.metrics.tmAveCharWidth) * 8;
        int pen = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\t') {
                text[i] = u' ';
                // A tab reaches to the next stop, and one already on a stop takes a full step.
                // With stops every 48 and the pen at 50, it advances 46, to 96.
                advances[i] = (format_ & DT_EXPANDTABS) != 0 ? tabStop - pen % tabStop : font_.Advance(u' ');
            }
            pen += advances[i];
        }
        return advances;
    }

    // Copies from the unmeasured text and measures again, so tabs count from this line's own
    // start.
    Line MakeLine(const std::u16string& text, std::size_t from, std::size_t to, int underlineAt) const
    {
        Line line;
        line.text = text.substr(from, to - from);
        line.advances = Measure(line.text);
        // A position of -1 fails the first test, so the line keeps its default of no underline.
        if (underlineAt >= static_cast<int>(from) && underlineAt < static_cast<int>(to))
            line.underlineAt = underlineAt - static_cast<int>(from);
        if ((format_ & kEllipses) != 0 && line.Width() > width_) Ellipsise(line);
        return line;
    }

    void Ellipsise(Line& line) const
    {
        std::u16string dots = u"...";
        int dotsWidth = 3 * font_.Advance(u'.');
        // The width kept as the characters go, so a long line is cut in one pass.
        long long width = line.Width();
        // With advances of 10, dots of 4 and a width of 50, six characters shrink to three: 30 +
        // 12 fits, 40 + 12 does not. If even the dots are too wide, all the text goes and the dots
        // remain.
        while (!line.text.empty() && width + dotsWidth > width_) {
            line.text.pop_back();
            width -= line.advances.back();
            line.advances.pop_back();
        }
        // Must run before the dots are appended, or an underline whose character was cut would
        // land on a dot.
        if (line.underlineAt >= static_cast<int>(line.text.size())) line.underlineAt = -1;
        line.text += dots;
        for (int i = 0; i < 3; ++i) line.advances.push_back(font_.Advance(u'.'));
    }

    void Paragraph(const std::u16string& text, std::size_t from, std::size_t to, int underlineAt,
                   std::vector<Line>& lines) const
    {
        if ((format_ & DT_WORDBREAK) == 0 || (format_ & DT_SINGLELINE) != 0) {
            lines.push_back(MakeLine(text, from, to, underlineAt));
            return;
        }
        std::u16string piece = text.substr(from, to - from);
        std::vector<int> advances = Measure(piece);
        std::size_t start = 0;
        while (true) {
            long long width = 0;
            std::size_t i = start, breakAt = std::u16string::npos;
            for (; i < piece.size(); ++i) {
                // Measure has turned tabs into spaces in this copy, so a line can break at a tab
                // too.
                if (piece[i] == u' ' && i > start) breakAt = i;
                width += advances[i];
                // Spaces may run past the edge; the next visible character then forces the break.
                // With advances of 10 and a width of 50, "abc defg" overflows at "e" and breaks
                // after "abc".
                if (width > width_ && piece[i] != u' ') break;
            }
            if (i >= piece.size()) {
                lines.push_back(MakeLine(text, from + start, from + piece.size(), underlineAt));
                return;
            }
            std::size_t end;
            if (breakAt != std::u16string::npos) {
                end = breakAt;
            } else if ((format_ & DT_EDITCONTROL) != 0) {
                // When the first character alone is too wide, i equals start; taking one character
                // anyway keeps the loop moving.
                end = std::max(i, start + 1);  // inside the word, at least one character
            } else {
                // A word longer than the line stays whole.
                end = i;
                while (end < piece.size() && piece[end] != u' ') ++end;
            }
            std::size_t last = end;
            while (last > start && piece[last - 1] == u' ') --last;
            lines.push_back(MakeLine(text, from + start, from + last, underlineAt));
            start = end;
            while (start < piece.size() && piece[start] == u' ') ++start;
            // Only spaces were left after the break, so no empty line is added.
            if (start >= piece.size()) return;
        }
    }

    // Held by reference, so the font must outlive the formatter.
    const RealFont& font_;
    UINT format_;
    int width_;
};

int Format(DeviceContext& dc, std::u16string_view source, RECT& rect, UINT format)
{
    auto real = RealiseSelected(dc);
    if (!real) return 0;
    const TEXTMETRICW& tm = real->metrics;
    int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) != 0 ? tm.tmExternalLeading : 0);

    int underlineAt = -1;
    std::u16string text = (format & DT_NOPREFIX) != 0 ? std::u16string(source) : StripPrefixes(source, underlineAt);
    // The prefixes are still removed from the text; only the underline goes.
    if ((format & DT_HIDEPREFIX) != 0) underlineAt = -1;
    // A rectangle with right before left counts as width 0.
    Formatter formatter(*real, format, std::max(0, Clamped(static_cast<long long>(rect.right) - rect.left)));
    std::vector<Line> lines = formatter.Lines(text, underlineAt);

    bool single = (format & DT_SINGLELINE) != 0;
    if ((format & DT_EDITCONTROL) != 0 && (format & DT_CALCRECT) == 0) {
        // No partly visible last line (the first always shows).
        long long room = (static_cast<long long>(rect.bottom) - rect.top) / std::max(1, lineHeight);
        // Whole lines only: a height of 50 with lines of 16 keeps three. Measuring skips this and
        // counts all the lines.
        std::size_t fit = static_cast<std::size_t>(std::max<long long>(1, room));
        if (lines.size() > fit) lines.resize(fit);
    }
    int height = Clamped(static_cast<long long>(lines.size()) * lineHeight);
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.Width());

    // Only right and bottom move, and nothing is drawn.
    if ((format & DT_CALCRECT) != 0) {
        rect.right = Clamped(static_cast<long long>(rect.left) + widest);
        rect.bottom = Clamped(static_cast<long long>(rect.top) + height);
        return height;
    }

    long long top = rect.top;
    // A height of 40 with a line of 16 starts 12 down; a height of 10 starts 3 above the
    // rectangle.
    if (single && (format & DT_VCENTER) != 0) top = rect.top + (static_cast<long long>(rect.bottom) - rect.top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM) != 0) top = static_cast<long long>(rect.bottom) - lineHeight;

    bool recording = dc.pathState == DeviceContext::PathState::Open;
    bool clipped = (format & DT_NOCLIP) == 0 && !recording;
    RECT clip{};
    // The fill compares the clip with pixel rows and columns, so the box is converted to device
    // coordinates first.
    if (clipped) clip = DeviceBox(dc, rect.left, rect.top, rect.right, rect.bottom);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const long long width = line.Width();
        const double x = (format & DT_CENTER) != 0 ? rect.left + (static_cast<long long>(rect.right) - rect.left - width) / 2
                         : (format & DT_RIGHT) != 0 ? static_cast<double>(rect.right - width)
                                                    : rect.left;
        const double y = static_cast<double>(top + static_cast<long long>(i) * lineHeight);
        double baseX, baseY;
        PlaceAlongBaseline(*real, x, y, 0, tm.tmAscent, baseX, baseY);
        // Painted before the line's glyphs, which would otherwise be covered. An open path takes
        // only the glyph outlines.
        if (!recording && dc.state.bkMode == OPAQUE && width > 0) {
            const double right = x + static_cast<double>(width), bottom = y + tm.tmHeight;
            Outline cell = {{PT_MOVETO, x, y}, {PT_LINETO, right, y}, {PT_LINETO, right, bottom}, {PT_LINETO, x, bottom}};
            FillOutline(dc, cell, dc.state.background, clipped ? &clip : nullptr);
        }
        Outline figures = TextOutline(*real, baseX, baseY, line.text, line.advances, line.underlineAt);
        if (recording) RecordOutline(dc, figures);
        else FillOutline(dc, figures, dc.state.text, clipped ? &clip : nullptr, true);
    }
    // Counts from the rectangle's top to the text's bottom: 12 + 16 = 28 for the centred line
    // above.
    if (single && (format & (DT_VCENTER | DT_BOTTOM)) != 0) return Clamped(top - rect.top + height);
    return height;
}

}  // namespace

extern "C" {

int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    return platform::LastErrorCall("DrawTextW", 0, [&]() -> int {
        return OnDc(hdc, 0, [&](DeviceContext& dc) -> int {
            // A count of -1 means the text ends at its null character. A count of 0 is accepted
            // and yields the height of one empty line.
            if (lpchText == nullptr || lprc == nullptr || cchText < -1) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            std::size_t length = cchText == -1 ? std::char_traits<char16_t>::length(lpchText)
                                               : static_cast<std::size_t>(cchText);
            std::u16string_view text(lpchText, length);
            int result = Format(dc, text, *lprc, format);
            // Journalled after Format, so a measuring call logs the rectangle with its new right
            // and bottom.
            JournalText(dc, "DrawTextW", text, {lprc->left, lprc->top}, lprc, format, result);
            return result;
        });
    });
}

}  // extern "C"
