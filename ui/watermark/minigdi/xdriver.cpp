/*
 * Turns figures and pictures, given in device units, into GDI calls on a screen context,
 * PostScript text or PCL XL bytes. The two printer back-ends build their output in a string and
 * append it through the shared base to the attached sink's buffer, so a sink has to be attached
 * before anything drawn can be kept. Path points are walked the same way in all three: the type
 * picks the operator, a Bezier takes three points at once, and the close bit is read from the last
 * point taken. The PostScript back-end also keeps state between calls: the first DrawImage of a
 * picture leaves a dictionary and a gsave open for its repeats, and EndDraw must follow the last
 * one to close them.
 */
#include "watermark/minigdi/xdriver.h"

#include <cstdio>

#include "watermark/minigdi/xspooler.h"
#include "win/littleendian.h"
#include "win/scoped.h"

namespace Kvpf {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr int kStepsPerLine = 12;

// The close bit is masked off before the type is compared: type 3 is a line-to (2) that also
// closes its figure (1).
BYTE PointKind(BYTE type) { return static_cast<BYTE>(type & ~PT_CLOSEFIGURE); }
bool ClosesFigure(BYTE type) { return (type & PT_CLOSEFIGURE) != 0; }

// printf into a fixed line buffer: longer text is cut at the buffer's size.
template <std::size_t N, class... Args>
std::string Format(const char* format, Args... args)
{
    char line[N];
    // snprintf answers the length the whole text would have had, so the count is limited to what
    // the buffer holds: with N = 64, a text of 70 characters comes back as its first 63. A
    // negative answer is a formatting error and gives an empty string.
    int n = std::snprintf(line, N, format, args...);
    if (n < 0) return {};
    return std::string(line, std::min<std::size_t>(static_cast<std::size_t>(n), N - 1));
}

// Eight hex bytes, one for each row of an 8 by 8 cell, pasted into the pattern's imagemask by
// ColourText; set bits are painted. A hatch outside 0 to 2 gets all bits set, which paints the
// whole cell.
const char* HatchMask(std::int32_t hatch)
{
    switch (hatch) {
    case 0: return "11 88 11 88 11 88 11 88";
    case 1: return "AA 55 AA 55 AA 55 AA 55";
    case 2: return "EE 77 EE 77 EE 77 EE 77";
    default: return "FF FF FF FF FF FF FF FF";
    }
}

bool HasPoints(const std::vector<PathPoint>* points) { return points != nullptr && !points->empty(); }

// PCL XL byte writers.
void PutPair(std::string& out, const PathPoint& p)
{
    // Coordinates go out as 16 bits, low byte first, and higher bits are dropped: -1 becomes FF
    // FF, and 70000 would become 4464.
    out.push_back('\xD3');
    win::AppendLe16(out, static_cast<std::uint16_t>(p.x));
    win::AppendLe16(out, static_cast<std::uint16_t>(p.y));
}
void PutRgb(std::string& out, COLORREF colour)
{
    out += "\xC8\xC0\x03";
    // COLORREF keeps red in its low byte, so the parts are taken out one by one: 0x00336699 is
    // written as 99 66 33.
    out.push_back(static_cast<char>(GetRValue(colour)));
    out.push_back(static_cast<char>(GetGValue(colour)));
    out.push_back(static_cast<char>(GetBValue(colour)));
}

}  // namespace

// ----- Output --------------------------------------------------------------

void CXDriver::AttachOutput(CXSpooler* sink)
{
    // Attaching empties the buffer, so text from an earlier use of the sink is gone afterwards. A
    // null sink detaches: later writes are dropped.
    if (sink != nullptr && sink->buffer) {
        sink->buffer->used = 0;
        sink->buffer->bytes[0] = 0;
    }
    sink_ = sink;
}

bool CXDriver::WriteBytes(const BYTE* bytes, std::uint32_t length)
{
    // With no sink or no buffer the bytes are dropped and the answer is still true, so a true from
    // a printer drawing call does not prove that anything was stored.
    if (bytes != nullptr && length != 0 && sink_ != nullptr && sink_->buffer)
        AppendCharBuffer(sink_->buffer, reinterpret_cast<const char*>(bytes), length);
    return true;
}

bool CXDriver::WriteString(const std::string& text)
{
    if (!text.empty() && sink_ != nullptr && sink_->buffer)
        AppendCharBuffer(sink_->buffer, text.data(), static_cast<std::uint32_t>(text.size()));
    return true;
}

// ----- Screen --------------------------------------------------------------

bool CXDriverDisp::GetResolution(const DriverContext*, std::int32_t* resolution)
{
    if (resolution == nullptr) return false;
    GDIInfo info;
    resolution[0] = info.dpiX;
    resolution[1] = info.dpiY;
    return true;
}

// Records the points as a path in the device context, then paints it by mode. `fill` is not read
// for kStroke, nor `line` and `pen` for kFill, so the callers pass null for those.
bool CXDriverDisp::Draw(Mode mode, const DriverContext& context, const std::vector<PathPoint>& points,
                        const BrushInfo* line, const PenInfo* pen, const BrushInfo* fill)
{
    HDC dc = context.hdc;
    if (!BeginPath(dc)) return false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The last point this round takes. For a Bezier at index 4 it becomes 6: the close bit is
        // then read from the curve's end point, and the loop goes on at 7.
        std::size_t last = i;
        switch (PointKind(points[i].type)) {
        case PT_MOVETO: MoveToEx(dc, points[i].x, points[i].y, nullptr); break;
        case PT_LINETO: LineTo(dc, points[i].x, points[i].y); break;
        case PT_BEZIERTO:
            // A Bezier needs its two following points. With 5 points, one at index 3 fails the
            // test (3 + 2 < 5) and adds no curve, which keeps the reads inside the vector.
            if (i + 2 < points.size()) {
                POINT bezier[3] = {{points[i].x, points[i].y},
                                   {points[i + 1].x, points[i + 1].y},
                                   {points[i + 2].x, points[i + 2].y}};
                PolyBezierTo(dc, bezier, 3);
                last = i + 2;
            }
            break;
        default: break;
        }
        if (ClosesFigure(points[last].type)) CloseFigure(dc);
        i = last;
    }
    // The path must be ended before it can be painted; the stroke and fill calls below work on a
    // finished path and use it up.
    EndPath(dc);

    // Declared ahead of the painting so that the pen is deleted on return, after the old pen has
    // been selected back; GDI does not delete a pen that is still selected.
    win::ScopedGdiObject newPen;
    HGDIOBJ oldPen = nullptr;
    HGDIOBJ oldBrush = nullptr;
    if (mode != kFill) {
        newPen.reset(CreatePen(PS_SOLID, pen->width, line->colour));
        oldPen = SelectObject(dc, newPen.get());
    }
    if (mode != kStroke) {
        // The stock DC brush takes its colour from the context, so no brush has to be created or
        // deleted. Only the brush's colour counts here; its kind and hatch are not read.
        oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
        SetDCBrushColor(dc, fill->colour);
    }
    // The leading :: reaches the GDI functions, which the class's own methods of the same names
    // would otherwise hide.
    BOOL done = mode == kStroke ? ::StrokePath(dc) : mode == kFill ? ::FillPath(dc) : ::StrokeAndFillPath(dc);
    if (oldBrush != nullptr) SelectObject(dc, oldBrush);
    if (oldPen != nullptr) SelectObject(dc, oldPen);
    return done != FALSE;
}

bool CXDriverDisp::StrokePath(const DriverContext* context, void* reserved, const std::vector<PathPoint>* points,
                              const BrushInfo* line, const PenInfo* pen)
{
    // `reserved` is only checked for null and goes no further, but a caller must still pass a
    // pointer or nothing is drawn.
    if (context == nullptr || reserved == nullptr || points == nullptr || line == nullptr || pen == nullptr)
        return false;
    return Draw(kStroke, *context, *points, line, pen, nullptr);
}

bool CXDriverDisp::StrokeAndFillPath(const DriverContext* context, void* reserved,
                                     const std::vector<PathPoint>* points, const BrushInfo* line, const PenInfo* pen,
                                     const BrushInfo* fill)
{
    if (context == nullptr || reserved == nullptr || points == nullptr || line == nullptr || pen == nullptr ||
        fill == nullptr)
        return false;
    return Draw(kStrokeAndFill, *context, *points, line, pen, fill);
}

bool CXDriverDisp::FillPath(const DriverContext* context, void* reserved, const std::vector<PathPoint>* points,
                            const BrushInfo* fill)
{
    if (context == nullptr || reserved == nullptr || points == nullptr || fill == nullptr) return false;
    return Draw(kFill, *context, *points, nullptr, nullptr, fill);
}

bool CXDriverDisp::DrawImage(const DriverContext* context, void*, const RECT& rect, const DibRef& image,
                             const void*, DWORD rop)
{
    if (context == nullptr || image.info == nullptr || image.rows == nullptr) return false;
    const BITMAPINFOHEADER& h = image.info->bmiHeader;
    // The whole bitmap is the source and is stretched to the rectangle, so its proportions are the
    // caller's concern.
    int lines = StretchDIBits(context->hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0,
                              h.biWidth, h.biHeight, image.rows, image.info, DIB_RGB_COLORS, rop);
    return static_cast<DWORD>(lines) != GDI_ERROR;
}

// ----- PostScript ----------------------------------------------------------

bool CXDriverPS::GetResolution(const DriverContext* context, std::int32_t* resolution)
{
    if (context == nullptr || context->devmode == nullptr || resolution == nullptr) return false;
    // One devmode value serves both axes. A context without a devmode, as on a screen, was refused
    // above.
    resolution[0] = resolution[1] = static_cast<std::int16_t>(context->devmode->dmPrintQuality);
    return true;
}

std::string CXDriverPS::ColourText(const BrushInfo& brush, bool grey)
{
    // Parts are written as integers with a division left to the interpreter, so no decimal point
    // is printed: 0x000080FF gives "255 255 div 128 255 div 0 255 div". In grey one part is
    // enough, as GreyOf makes all three equal.
    const int r = GetRValue(brush.colour), g = GetGValue(brush.colour), b = GetBValue(brush.colour);
    const std::string space = grey ? "DeviceGray" : "DeviceRGB";
    const std::string components = grey ? Format<64>("%d 255 div", GetRValue(GreyOf(brush.colour)))
                                        : Format<260>("%d 255 div %d 255 div %d 255 div", r, g, b);
    if (brush.kind == 0)
        return std::string(kLineEnd) + "[/" + space + "] setcolorspace\r\n" + components + " setcolor\r\n";
    // The hatch is an uncoloured pattern (PaintType 2): the cell holds only the shape, and
    // setcolor takes the colour's parts followed by the pattern. The colour space therefore names
    // both Pattern and the space of those parts, which must agree in number with `components`.
    if (brush.kind == 1)
        return Format<512>("/specialpattern {<</PatternType 1/PaintType 2/TilingType 3/BBox [0 0 8 8] /XStep 8/YStep "
                           "8 /PaintProc{ pop 8 8 true [ 1 0 0 1 0 0] {< %s >} imagemask}\r\n>>matrix makepattern} "
                           "def\r\n[/Pattern /%s] setcolorspace\r\n",
                           HatchMask(brush.hatch), space.c_str()) +
               components + " specialpattern setcolor\r\n";
    // Any other kind writes nothing, so the colour already set in the output stays in force.
    return {};
}

// Begins with newpath, so points left from an earlier path cannot join this one. The painting
// operator is left to the caller.
std::string CXDriverPS::PathText(const std::vector<PathPoint>& points)
{
    std::string text = std::string("newpath") + kLineEnd;
    int steps = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        std::size_t last = i;
        const PathPoint& p = points[i];
        switch (PointKind(p.type)) {
        case PT_MOVETO: text += Format<260>("%d %d %s ", p.x, p.y, "moveto"); break;
        case PT_LINETO: text += Format<260>("%d %d %s ", p.x, p.y, "lineto"); break;
        case PT_BEZIERTO:
            if (i + 2 < points.size()) {
                const PathPoint& q = points[i + 1];
                const PathPoint& r = points[i + 2];
                text += Format<260>("%d %d %d %d %d %d %s ", p.x, p.y, q.x, q.y, r.x, r.y, "curveto");
                last = i + 2;
            }
            break;
        default: break;
        }
        if (ClosesFigure(points[last].type)) text += std::string("closepath") + kLineEnd;
        i = last;
        // Counts rounds of the loop, not points, so a curve is one step: 30 line-to points get a
        // line end after the 12th and the 24th.
        if (++steps % kStepsPerLine == 0) text += kLineEnd;
    }
    return text;
}

bool CXDriverPS::StrokePath(const DriverContext*, void*, const std::vector<PathPoint>* points, const BrushInfo* line,
                            const PenInfo* pen)
{
    // An empty path is refused before any text is written. There is no gsave here, so the line
    // join, colour and width set below stay in force for what follows.
    if (!HasPoints(points)) return false;
    std::string text = "1 setlinejoin\r\n";
    if (line != nullptr) text += ColourText(*line, grey_);
    if (pen != nullptr) text += Format<260>("%d %s", pen->width, "setlinewidth") + kLineEnd;
    text += PathText(*points);
    WriteString(text);
    WriteString("stroke");
    return WriteString(kLineEnd);
}

std::string CXDriverPS::FillText(const std::vector<PathPoint>& points, const BrushInfo* fill, bool grey)
{
    // The path comes before initmatrix because PostScript fixes its points as they are added: they
    // keep the matrix they were built under, while a hatch cell is then measured in the device's
    // default units. gsave and grestore keep the matrix and colour change from reaching later
    // output.
    std::string text = PathText(points) + "gsave\r\ninitmatrix\r\n";
    if (fill != nullptr) text += ColourText(*fill, grey);
    return text + "fill\r\ngrestore\r\n";
}

bool CXDriverPS::StrokeAndFillPath(const DriverContext*, void*, const std::vector<PathPoint>* points,
                                   const BrushInfo*, const PenInfo*, const BrushInfo* fill)
{
    if (!HasPoints(points)) return false;
    return WriteString(FillText(*points, fill, grey_));
}

bool CXDriverPS::FillPath(const DriverContext* context, void* reserved, const std::vector<PathPoint>* points,
                          const BrushInfo* fill)
{
    // Null is fine for the line brush and pen, as the method called does not read them.
    return StrokeAndFillPath(context, reserved, points, nullptr, nullptr, fill);
}

// Writes all figures once as a procedure, then one short call for each offset, so the output grows
// by a line a copy. The translate runs before the procedure builds its paths: a point at (100,
// 200) with the offset (50, 0) lands at (150, 200).
bool CXDriverPS::FillCopies(const DriverContext*, void*, const std::vector<std::vector<PathPoint>>& figures,
                            const BrushInfo& fill, const std::vector<POINT>& offsets)
{
    std::string definition;
    for (const std::vector<PathPoint>& figure : figures) {
        if (figure.empty()) continue;
        definition += FillText(figure, &fill, grey_);
    }
    // Tested before anything is written, so false leaves the output as it was, with an open
    // picture still open.
    if (definition.empty() || offsets.empty()) return false;
    // An open picture's dictionary and gsave are closed first so that the two blocks do not nest.
    // A later DrawImage has to write its picture's definition again.
    EndDraw();
    // The names live in a dictionary of their own, as a picture's do: the
    // body may run before the page, whose document may use the same names.
    std::string text = "gsave\r\n4 dict begin\r\n/wmfigure {\r\n" + definition +
                       "} bind def\r\n/wmcopy { gsave translate wmfigure grestore } bind def\r\n";
    for (const POINT& offset : offsets)
        text += Format<64>("%ld %ld wmcopy\r\n", static_cast<long>(offset.x), static_cast<long>(offset.y));
    // grestore does not touch the dictionary stack, so the dictionary needs its own end.
    text += "end grestore\r\n";
    return WriteString(text);
}

namespace {

// A row of 24-bit pixels read backwards from its last pixel byte: pixels
// right to left, each red, green, blue.
void AppendReversedRow(std::string& out, const BYTE* row, std::int32_t width)
{
    // Takes only the pixel bytes, not the row's padding. Two pixels stored as B1 G1 R1 B2 G2 R2
    // come out as R2 G2 B2 R1 G1 B1.
    const std::size_t count = static_cast<std::size_t>(width) * 3;
    for (std::size_t k = 0; k < count; ++k) out.push_back(static_cast<char>(row[count - 1 - k]));
}

// The same row as one grey byte a pixel, right to left.
void AppendReversedGreyRow(std::string& out, const BYTE* row, std::int32_t width)
{
    for (std::int32_t x = width - 1; x >= 0; --x) {
        const BYTE* pixel = row + static_cast<std::size_t>(x) * 3;  // blue, green, red
        out.push_back(static_cast<char>(GetRValue(GreyOf(RGB(pixel[2], pixel[1], pixel[0])))));
    }
}

// ASCII85 of the bytes, ended by "~>"; a line end after every `lineChars`
// characters when it is not 0.
void AppendAscii85(std::string& out, const std::string& bytes, std::size_t lineChars)
{
    out.reserve(out.size() + bytes.size() * 5 / 4 + bytes.size() / 64 * 2 + 8);
    std::size_t onLine = 0;
    const auto put = [&](const char* chars, std::size_t n) {
        out.append(chars, n);
        onLine += n;
        // Tested after a whole group, so a group is never split. At 75, full groups of five end a
        // line exactly after 15; a "z" among them can let it run to 79.
        if (lineChars != 0 && onLine >= lineChars) {
            out += kLineEnd;
            onLine = 0;
        }
    };
    for (std::size_t k = 0; k < bytes.size(); k += 4) {
        const std::size_t n = std::min<std::size_t>(4, bytes.size() - k);
        std::uint32_t value = 0;
        // The first byte is the highest. A short last group is filled up with zero bytes for the
        // sum alone; they are not written out.
        for (std::size_t j = 0; j < 4; ++j)
            value = (value << 8) | (j < n ? static_cast<unsigned char>(bytes[k + j]) : 0u);
        // The "z" short form stands for four zero bytes, so a shorter group of zeros must be spelt
        // out in digits.
        if (n == 4 && value == 0) {
            put("z", 1);
            continue;
        }
        char digits[5];
        // Base 85 digits come out lowest first, so the array is filled from its end; adding 33
        // moves them to printable characters. The value 1 gives four "!" and a double quote.
        for (int d = 4; d >= 0; --d) {
            digits[d] = static_cast<char>(value % 85 + 33);
            value /= 85;
        }
        // n bytes need n + 1 characters, which also tells the decoder how many bytes the last
        // group had: a lone FF is written as "rr".
        put(digits, n + 1);
    }
    out += "~>";
}

// The picture's bytes go into strings of at most this many bytes (the
// longest string a PostScript interpreter need take), a whole number of
// ASCII85 groups.
constexpr std::size_t kPictureStringBytes = 65532;
constexpr std::size_t kPictureLineChars = 75;

}  // namespace

std::string CXDriverPS::EncodeRow(const BYTE* row, std::int32_t width)
{
    std::string bytes;
    AppendReversedRow(bytes, row, width);
    std::string text;
    AppendAscii85(text, bytes, 0);
    return text;
}

// The definition holds pixels right to left and top row first, so the unit square is set at the
// rectangle's right top corner and scaled by a negative width, which puts the picture the right
// way round. A rectangle with left 100, top 200, right 300 and bottom 250 gives "300 200 translate
// -200 50 scale".
bool CXDriverPS::DrawImage(const DriverContext*, void*, const RECT& rect, const DibRef& image, const void*, DWORD)
{
    if (image.info == nullptr || image.rows == nullptr || image.info->bmiHeader.biBitCount != 24) return false;
    const std::int32_t w = image.info->bmiHeader.biWidth;
    const std::int32_t h = image.info->bmiHeader.biHeight;
    // This also refuses a negative height, the mark of a DIB stored top row first;
    // PictureDefinition counts on the bottom row coming first.
    if (w <= 0 || h <= 0) return false;
    // A picture is known by the address of its rows and its size, not by its contents. The rows
    // must stay in place and unchanged while it is open, or the old strings are drawn again.
    if (image.rows != pictureRows_ || w != pictureWidth_ || h != pictureHeight_) {
        EndDraw();
        WriteString(PictureDefinition(image, grey_));
        pictureRows_ = image.rows;
        pictureWidth_ = w;
        pictureHeight_ = h;
    }
    // Each copy of the picture (a repeated watermark draws hundreds) refers
    // to the strings written once above.
    return WriteString(Format<260>("gsave\r\n%d %d translate -%d %d scale wmtile\r\ngrestore\r\n",
                                   static_cast<int>(rect.right), static_cast<int>(rect.top),
                                   static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top)));
}

bool CXDriverPS::EndDraw()
{
    // A non-null pictureRows_ means that a definition is open in the output. Without one nothing
    // is written, so calling this twice, or with no picture drawn, adds no stray "end".
    if (pictureRows_ == nullptr) return true;
    pictureRows_ = nullptr;
    pictureWidth_ = pictureHeight_ = 0;
    return WriteString("end grestore\r\n");
}

void CXDriverPS::AttachOutput(CXSpooler* sink)
{
    // Forgets an open picture without writing its end, since the new sink starts empty and holds
    // no definition. For output that is to be kept, EndDraw belongs before the change of sink.
    pictureRows_ = nullptr;
    pictureWidth_ = pictureHeight_ = 0;
    CXDriver::AttachOutput(sink);
}

std::string CXDriverPS::PictureDefinition(const DibRef& image, bool grey)
{
    const std::int32_t w = image.info->bmiHeader.biWidth;
    const std::int32_t h = image.info->bmiHeader.biHeight;
    // DIB rows are padded to whole 32-bit words: 5 pixels take 15 bytes, and (120 + 31) / 32 * 4
    // gives 16.
    const std::size_t stride = ((24 * static_cast<std::size_t>(w) + 31) / 32) * 4;
    // The body's names live in a dictionary of its own, left by EndDraw: a
    // background body runs before the page, whose document may use the same
    // names. The pixels are literal strings, not data read from the job
    // after the body, so that the body can be a procedure the job defines
    // once and every page calls.
    std::string text = "%DrawWatermark\r\ngsave\r\n12 dict begin\r\n/wmstrarray [\r\n";
    std::string piece;
    std::size_t pieces = 0;
    // Writes strings until at most `keep` bytes are left, and counts them in `pieces`, which
    // imagedata needs to know where to stop.
    const auto flush = [&](std::size_t keep) {
        while (piece.size() > keep) {
            const std::size_t n = std::min(piece.size(), kPictureStringBytes);
            text += "<~";
            AppendAscii85(text, piece.substr(0, n), kPictureLineChars);
            text += kLineEnd;
            piece.erase(0, n);
            ++pieces;
        }
    };
    // The DIB's last stored row is the top of the picture, so counting down writes the top row
    // first.
    for (std::int32_t row = h - 1; row >= 0; --row) {
        const BYTE* pixels = image.rows + static_cast<std::size_t>(row) * stride;
        // One byte a pixel in grey, three in colour; the Decode array and the colour space below
        // must be chosen by the same flag, or the image operator would misread the data.
        if (grey)
            AppendReversedGreyRow(piece, pixels, w);
        else
            AppendReversedRow(piece, pixels, w);
        // Keeps back anything short of a full string, so strings may break in the middle of a row.
        // Colour rows of 3000 pixels are 9000 bytes: the eighth brings 72000, of which 65532 are
        // written and 6468 wait.
        flush(kPictureStringBytes - 1);
    }
    flush(0);
    // The image operator calls imagedata for one string after another, and an empty string ends
    // the data. wmtile sets `line` back to 0 first, which lets the same strings be drawn again for
    // each copy. Format cuts the text at 1023 characters, so additions here must stay within that.
    text += Format<1024>(
        "] def\r\n/line 0 def /imagedata { line %zu lt { wmstrarray line get line 1 add /line exch def } { () } "
        "ifelse } bind def\r\n/imageHeight %d def\r\n/imageWidth %d def\r\n/WMBmpDict 12 dict def\r\n"
        "WMBmpDict begin\r\n/ImageType 1 def\r\n/Height imageHeight def\r\n/Width imageWidth def\r\n"
        "/ImageMatrix [Width 0 0 Height 0 0] def\r\n/MultipleDataSources false def\r\n"
        "/DataSource { imagedata } cvx def\r\n/BitsPerComponent 8 def\r\n/Decode [%s] def\r\n"
        "/Interpolate false def\r\nend\r\n"
        "/wmtile { /line 0 def /%s setcolorspace WMBmpDict image } bind def\r\n",
        pieces, h, w, grey ? "0 1" : "0 1 0 1 0 1", grey ? "DeviceGray" : "DeviceRGB");
    return text;
}

// ----- PCL XL ---------------------------------------------------------------

bool CXDriverPCL::StrokeAndFillPath(const DriverContext*, void*, const std::vector<PathPoint>* points,
                                    const BrushInfo* line, const PenInfo* pen, const BrushInfo* fill)
{
    if (!HasPoints(points)) return false;
    std::string out("\xC0\x02\xF8\x03\x6A", 5);
    out += '\xC1';
    // Without a pen the width is 2.
    win::AppendLe16(out, static_cast<std::uint16_t>(pen != nullptr ? pen->width : 2));
    out += "\xF8\x4B\x7A";
    // With no line brush the outline takes the fill's colour; only when both are null is the
    // colourless form written.
    const BrushInfo* penSource = line != nullptr ? line : fill;
    if (penSource != nullptr) {
        PutRgb(out, grey_ ? GreyOf(penSource->colour) : penSource->colour);
        out += "\xF8\x0B\x79";
    } else {
        // The length is given because the text holds a zero byte, at which a plain C string would
        // end.
        out += std::string("\xC0\x00\xF8\x05\x79", 5);
    }
    if (fill != nullptr) {
        PutRgb(out, grey_ ? GreyOf(fill->colour) : fill->colour);
        out += "\xF8\x0B\x63";
    } else {
        out += std::string("\xC0\x00\xF8\x04\x63", 5);
    }
    out += '\x85';
    const auto& pts = *points;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        std::size_t last = i;
        switch (PointKind(pts[i].type)) {
        case PT_MOVETO:
            PutPair(out, pts[i]);
            out += "\xF8\x4C\x6B";
            break;
        case PT_LINETO:
            PutPair(out, pts[i]);
            out += "\xF8\x45\x9B";
            break;
        case PT_BEZIERTO:
            // A curve's three points are each written with their own tag, and one operator follows
            // the last. As in the other back-ends, a Bezier without its two followers adds
            // nothing.
            if (i + 2 < pts.size()) {
                PutPair(out, pts[i]);
                out += "\xF8\x51";
                PutPair(out, pts[i + 1]);
                out += "\xF8\x52";
                PutPair(out, pts[i + 2]);
                out += "\xF8\x45\x93";
                last = i + 2;
            }
            break;
        default: break;
        }
        if (ClosesFigure(pts[last].type)) out += '\x84';
        i = last;
    }
    out += '\x86';
    // The figure goes out in one write, with its length taken from the string because coordinates
    // and colours may hold zero bytes.
    return WriteBytes(reinterpret_cast<const BYTE*>(out.data()), static_cast<std::uint32_t>(out.size()));
}

bool CXDriverPCL::StrokePath(const DriverContext* context, void* reserved, const std::vector<PathPoint>* points,
                             const BrushInfo* line, const PenInfo* pen)
{
    // The outline with no fill; the answer is what the writing answered.
    return StrokeAndFillPath(context, reserved, points, line, pen, nullptr);
}

bool CXDriverPCL::DrawImage(const DriverContext*, void*, const RECT&, const DibRef&, const void*, DWORD)
{
    return false;
}

}  // namespace Kvpf
