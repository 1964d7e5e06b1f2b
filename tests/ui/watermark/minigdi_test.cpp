// The mini-GDI and its back-ends: the start token, path recording and
// reversal, transforms, the exact PostScript and PCL XL texts of a drawing,
// the ASCII85 picture rows, and the screen back-end drawing the same points
// on a memory context.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "watermark/minigdi/xspooler.h"
#include "machine/gdi.h"
#include "support/canvas.h"
#include "support/map_settings_model.h"
#include "watermark/minigdi/minigdi.h"
#include "watermark/minigdi/xdriver.h"

namespace {

using Kvpf::BrushInfo;
using Kvpf::CGraphics;
using Kvpf::CPaintDC;
using Kvpf::CPath;
using Kvpf::CPrintDC;
using Kvpf::CXDriverPCL;
using Kvpf::CXDriverPS;
using Kvpf::CXSpooler;
using Kvpf::PathPoint;
using Kvpf::PenInfo;

std::vector<PathPoint> Square()
{
    // The figure is closed by the flag on its last point; the starting point is not repeated.
    return {{0, 0, PT_MOVETO}, {100, 0, PT_LINETO}, {100, 100, PT_LINETO}, {0, 100, PT_LINETO | PT_CLOSEFIGURE}};
}

// Takes the length from the sink, because PCL XL output holds zero bytes at which a C string would
// end.
std::string SinkText(const CXSpooler& sink) { return std::string(sink.buffer->bytes.get(), sink.buffer->used); }

TEST(MiniGdiToken, ObjectsExistOnlyWhileADrawingContextIsAlive)
{
    // No drawing context has been opened yet, so the constructor itself throws.
    EXPECT_THROW(CPath(), Kvpf::MiniGdiNotStarted);
    testsupport::Canvas canvas(10, 10);
    {
        // The inner block ends the context; the attempt after it must fail just as the one before
        // it did.
        CPaintDC dc(canvas.Dc(), nullptr);
        CGraphics graphics(dc);
        EXPECT_NO_THROW(CPath());
    }
    // Caught by hand, because EXPECT_THROW would check the type but not the message.
    try {
        CPath path;
        FAIL() << "a path was made after the drawing ended";
    } catch (const Kvpf::MiniGdiNotStarted& e) {
        EXPECT_STREQ(e.what(), "Mini-GDI module is not started!");
    }
}

// Records a polyline (closed when asked) on the context and reads it into a path.
void RecordPolyline(HDC dc, CPath& path, const std::vector<POINT>& points, bool close)
{
    // The calls between BeginPath and EndPath are collected as the context's path and not drawn.
    // ReadPath needs the path to be ended first. The list must hold at least one point, since the
    // first is used without a test.
    BeginPath(dc);
    MoveToEx(dc, points[0].x, points[0].y, nullptr);
    for (std::size_t i = 1; i < points.size(); ++i) LineTo(dc, points[i].x, points[i].y);
    if (close) CloseFigure(dc);
    EndPath(dc);
    ASSERT_TRUE(path.ReadPath());
}

TEST(MiniGdiPath, ReverseRunsTheFigureBackwards)
{
    testsupport::Canvas canvas(10, 10);
    CPaintDC dc(canvas.Dc(), nullptr);
    CGraphics graphics(dc);

    CPath triangle;
    RecordPolyline(canvas.Dc(), triangle, {{0, 0}, {10, 0}, {10, 10}}, true);
    ASSERT_EQ(triangle.Points(),
              (std::vector<PathPoint>{{0, 0, PT_MOVETO}, {10, 0, PT_LINETO}, {10, 10, PT_LINETO | PT_CLOSEFIGURE}}));
    // The points change order, but the types are given out anew: the last point becomes the start
    // and the old start a line. The closing flag is not carried over, so the reversed figure ends
    // at (0, 0) without closing.
    triangle.Reverse();
    EXPECT_EQ(triangle.Points(),
              (std::vector<PathPoint>{{10, 10, PT_MOVETO}, {10, 0, PT_LINETO}, {0, 0, PT_LINETO}}));

    // A path reads nothing when the context has no closed path.
    AbortPath(canvas.Dc());
    CPath empty;
    EXPECT_FALSE(empty.ReadPath());
    empty.Reverse();
    EXPECT_TRUE(empty.Points().empty());
}

TEST(MiniGdiTransform, ScaleRefusesZeroAndStepsApplyAfterThePresentTransform)
{
    testsupport::Canvas canvas(10, 10);
    CPaintDC dc(canvas.Dc(), nullptr);
    CGraphics graphics(dc);
    // A zero factor would make a transform that cannot be undone. It is refused and the present
    // transform stays the identity, which the next line checks.
    EXPECT_FALSE(graphics.ScaleTransform(0, 1));
    EXPECT_FLOAT_EQ(graphics.world.eM11, 1);
    ASSERT_TRUE(graphics.TranslateTransform(10, 20));
    ASSERT_TRUE(graphics.ScaleTransform(2, 3));
    // (1, 1) moves to (11, 21), then scales to (22, 63).
    EXPECT_FLOAT_EQ(graphics.world.eDx, 20);
    EXPECT_FLOAT_EQ(graphics.world.eDy, 60);
    EXPECT_FLOAT_EQ(graphics.world.eM11, 2);
    EXPECT_FLOAT_EQ(graphics.world.eM22, 3);
}

TEST(PostScriptBackEnd, StrokedSquareIsWrittenOperatorByOperator)
{
    CXSpooler sink;
    CXDriverPS ps;
    ps.AttachOutput(&sink);
    const std::vector<PathPoint> square = Square();
    // A solid brush: style 0 with no hatch, which is -1. The pen below is 3 wide.
    BrushInfo red{0, RGB(255, 0, 0), -1};
    PenInfo pen{0, 3};
    BYTE reserved[16]{};
    // The device context may be null, because this back-end writes text to the sink and draws
    // nothing on the context.
    ASSERT_TRUE(ps.StrokePath(nullptr, reserved, &square, &red, &pen));
    // The order is part of the check: join, colour and line width come before the path, and
    // "stroke" comes last. The colour parts are written as divisions by 255, so no rounding is
    // needed.
    EXPECT_EQ(SinkText(sink),
              "1 setlinejoin\r\n\r\n[/DeviceRGB] setcolorspace\r\n255 255 div 0 255 div 0 255 div setcolor\r\n"
              "3 setlinewidth\r\nnewpath\r\n0 0 moveto 100 0 lineto 100 100 lineto 0 100 lineto closepath\r\n"
              "stroke\r\n");
}

TEST(PostScriptBackEnd, PathTextBreaksAfterEveryTwelfthStep)
{
    std::vector<PathPoint> points{{0, 0, PT_MOVETO}};
    // With the moveto this makes 14 steps. The break follows the twelfth, "11 0 lineto", after
    // that step's own space, and the remaining two steps end without a break.
    for (int i = 1; i <= 13; ++i) points.push_back({i, 0, PT_LINETO});
    const std::string text = CXDriverPS::PathText(points);
    const std::string twelve = "newpath\r\n0 0 moveto 1 0 lineto 2 0 lineto 3 0 lineto 4 0 lineto 5 0 lineto 6 0 "
                               "lineto 7 0 lineto 8 0 lineto 9 0 lineto 10 0 lineto 11 0 lineto \r\n";
    EXPECT_EQ(text, twelve + "12 0 lineto 13 0 lineto ");
    // A Bezier is one step, written with its three points.
    EXPECT_EQ(CXDriverPS::PathText({{0, 0, PT_MOVETO}, {1, 2, PT_BEZIERTO}, {3, 4, PT_BEZIERTO},
                                    {5, 6, PT_BEZIERTO | PT_CLOSEFIGURE}}),
              "newpath\r\n0 0 moveto 1 2 3 4 5 6 curveto closepath\r\n");
}

TEST(PostScriptBackEnd, HatchedFillsDefineTheMaskOfTheirIndex)
{
    // The brush's hatch index alone picks the mask; the same colour is used for every case, so the
    // colour line below must not change.
    const struct {
        int hatch;
        const char* mask;
    } cases[] = {{0, "11 88 11 88 11 88 11 88"},
                 {1, "AA 55 AA 55 AA 55 AA 55"},
                 {2, "EE 77 EE 77 EE 77 EE 77"},
                 {5, "FF FF FF FF FF FF FF FF"}};
    for (const auto& c : cases) {
        const std::string text = CXDriverPS::ColourText({1, RGB(1, 2, 3), c.hatch});
        EXPECT_NE(text.find(std::string("{< ") + c.mask + " >} imagemask"), std::string::npos) << c.hatch;
        EXPECT_NE(text.find("1 255 div 2 255 div 3 255 div specialpattern setcolor\r\n"), std::string::npos);
    }
    // A brush style the back-end does not know gives no text at all.
    EXPECT_EQ(CXDriverPS::ColourText({7, 0, -1}), "");
}

TEST(PostScriptBackEnd, FillWritesPathThenColourInTheDefaultMatrix)
{
    CXSpooler sink;
    CXDriverPS ps;
    ps.AttachOutput(&sink);
    const std::vector<PathPoint> square = Square();
    BrushInfo blue{0, RGB(0, 0, 255), -1};
    BYTE reserved[16]{};
    // The path is written before the matrix is reset. PostScript fixes a path's points as they are
    // added, so "initmatrix" moves only the pattern of the fill and not the figure, and "grestore"
    // then brings back the old matrix and colour.
    ASSERT_TRUE(ps.FillPath(nullptr, reserved, &square, &blue));
    EXPECT_EQ(SinkText(sink), CXDriverPS::PathText(square) + "gsave\r\ninitmatrix\r\n" +
                                  CXDriverPS::ColourText(blue) + "fill\r\ngrestore\r\n");
    // An empty path is refused and writes nothing; attaching empties the sink.
    const std::vector<PathPoint> none;
    // Emptied once more, so that the zero length checked below can only mean that the refused
    // calls wrote nothing.
    ps.AttachOutput(&sink);
    EXPECT_FALSE(ps.FillPath(nullptr, reserved, &none, &blue));
    EXPECT_FALSE(ps.StrokePath(nullptr, reserved, nullptr, &blue, nullptr));
    EXPECT_EQ(sink.buffer->used, 0u);
}

// ASCII85 decoding of one row or string, for checking what the encoder wrote.
std::string Decode85(const std::string& text)
{
    std::string out;
    std::uint32_t value = 0;
    int n = 0;
    for (char ch : text) {
        if (ch == '~') break;
        if (ch == '\r' || ch == '\n' || ch == ' ') continue;
        // A "z" stands for four zero bytes and is valid only between groups; inside a group it
        // would not be a digit.
        if (ch == 'z' && n == 0) {
            out.append(4, '\0');
            continue;
        }
        // The digits run from "!" (33) for 0 up to "u" (117) for 84, most significant first.
        value = value * 85 + static_cast<std::uint32_t>(ch - 33);
        if (++n == 5) {
            for (int k = 3; k >= 0; --k) out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
            value = 0;
            n = 0;
        }
    }
    // A short last group of n digits stands for n - 1 bytes. It is filled up with the highest
    // digit, 84, and only the leading bytes are taken: four digits give the bytes at k = 3, 2 and
    // 1.
    if (n > 0) {
        for (int k = n; k < 5; ++k) value = value * 85 + 84;
        for (int k = 3; k >= 5 - n; --k) out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
    }
    return out;
}

TEST(PostScriptBackEnd, PictureRowsAreAscii85OfTheirPixelsRightToLeft)
{
    // One pixel is three bytes, a short group written with four digits.
    EXPECT_EQ(CXDriverPS::EncodeRow(reinterpret_cast<const BYTE*>("\xFF\xFF\xFF"), 1), "s8W*~>");
    // Three zero bytes are not a whole group, so they are written as four "!" and not as "z". The
    // twelve zeros below are three whole groups.
    EXPECT_EQ(CXDriverPS::EncodeRow(reinterpret_cast<const BYTE*>("\0\0\0"), 1), "!!!!~>");
    const BYTE zeros[12]{};
    EXPECT_EQ(CXDriverPS::EncodeRow(zeros, 4), "zzz~>");
    // The widths cover both endings: 3 and 7 pixels are 9 and 21 bytes and leave one byte over,
    // while 4 and 1000 pixels are 12 and 3000 bytes and fill their groups.
    for (int width : {3, 4, 7, 1000}) {
        // Pixels of blue i, green i+1, red i+2 in memory order.
        std::vector<BYTE> row(static_cast<std::size_t>(width) * 3 + 3, 0xEE);
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k) row[static_cast<std::size_t>(x * 3 + k)] = static_cast<BYTE>(x + k);
        const std::string decoded = Decode85(CXDriverPS::EncodeRow(row.data(), width));
        ASSERT_EQ(decoded.size(), static_cast<std::size_t>(width) * 3) << width;
        for (int i = 0; i < width; ++i) {
            const int x = width - 1 - i;  // right to left, each red, green, blue
            // The compared values are cut to a byte as the row's were, since x runs beyond 255 in
            // the widest row.
            EXPECT_EQ(static_cast<BYTE>(decoded[static_cast<std::size_t>(i) * 3]), static_cast<BYTE>(x + 2));
            EXPECT_EQ(static_cast<BYTE>(decoded[static_cast<std::size_t>(i) * 3 + 2]), static_cast<BYTE>(x));
        }
    }
}

// The picture's literal strings ("<~...~>" between "/wmstrarray [" and
// "] def"), each decoded.
std::vector<std::string> PictureStrings(const std::string& text)
{
    std::vector<std::string> strings;
    // The search stops where the array is closed, so that nothing later in the body is taken for a
    // picture string.
    const std::size_t end = text.find("] def");
    for (std::size_t at = text.find("<~"); at != std::string::npos && at < end; at = text.find("<~", at + 2))
        strings.push_back(Decode85(text.substr(at + 2, text.find("~>", at) - at - 2)));
    return strings;
}

TEST(PostScriptBackEnd, DrawsOnly24BitPicturesTopRowFirst)
{
    CXSpooler sink;
    CXDriverPS ps;
    ps.AttachOutput(&sink);
    // 1 x 2: bottom row white, top row black (rows bottom-up, 4-byte stride).
    std::vector<BYTE> block(44 + 8, 0);
    // The rows start at byte 44: the 40-byte header and the one 4-byte colour entry that
    // BITMAPINFO includes.
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    // Begins as an 8-bit picture, which must be refused; the bit count is corrected after that.
    info->bmiHeader = {40, 1, 2, 1, 8, 0, 0, 0, 0, 0, 0};
    BYTE reserved[16]{};
    const BYTE* rows = block.data() + 44;
    EXPECT_FALSE(ps.DrawImage(nullptr, reserved, {0, 0, 10, 20}, {info, rows}, nullptr, SRCCOPY));
    info->bmiHeader.biBitCount = 24;
    // The first row in memory is the bottom one, so this makes the bottom pixel white and leaves
    // the top one black.
    block[44] = block[45] = block[46] = 0xFF;
    ASSERT_TRUE(ps.DrawImage(nullptr, reserved, {5, 7, 15, 27}, {info, rows}, nullptr, SRCCOPY));
    // Closes the dictionary that the picture opened. Without it the text would lack the final "end
    // grestore" that is checked last.
    ASSERT_TRUE(ps.EndDraw());
    const std::string text = SinkText(sink);
    // The pixels are in the body itself, which reads nothing from the job
    // after it: the body can be a procedure that every page calls.
    EXPECT_EQ(text.rfind("%DrawWatermark\r\ngsave\r\n12 dict begin\r\n/wmstrarray [\r\n", 0), 0u);
    EXPECT_EQ(text.find("currentfile"), std::string::npos);
    // Six bytes for two pixels: the black top row first, then the white one, without the padding
    // of the stored rows.
    EXPECT_EQ(PictureStrings(text), std::vector<std::string>{std::string("\0\0\0\xFF\xFF\xFF", 6)});
    EXPECT_NE(text.find("/imagedata { line 1 lt "), std::string::npos);
    EXPECT_NE(text.find("/imageHeight 2 def\r\n/imageWidth 1 def"), std::string::npos);
    EXPECT_NE(text.find("/wmtile { /line 0 def /DeviceRGB setcolorspace WMBmpDict image } bind def\r\n"),
              std::string::npos);
    // The rectangle is 10 wide and 20 high. Since the pixels run right to left, the origin is its
    // right edge, 15, and the width is negative, which turns the picture the right way round
    // again.
    const std::string drawn = "gsave\r\n15 7 translate -10 20 scale wmtile\r\ngrestore\r\n";
    EXPECT_NE(text.find(drawn), std::string::npos);
    // The closing line is 14 characters long, so it is the last thing in the text.
    EXPECT_EQ(text.size() - text.rfind("end grestore\r\n"), 14u);
}

// A picture drawn many times (a watermark repeated over the page) is written
// once: each further drawing is one short call, and the dictionary opened
// for it is closed once at the end, or before another picture.
TEST(PostScriptBackEnd, APictureDrawnAgainIsWrittenOnceAndCalledByReference)
{
    constexpr std::int32_t kSide = 64;
    const std::size_t stride = ((24 * static_cast<std::size_t>(kSide) + 31) / 32) * 4;
    std::vector<BYTE> block(44 + stride * kSide, 0x5A);
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    info->bmiHeader = {40, kSide, kSide, 1, 24, 0, 0, 0, 0, 0, 0};
    const BYTE* rows = block.data() + 44;
    BYTE reserved[16]{};
    // Gives the whole text for a number of copies, each one unit further right and down. The
    // output is read after EndDraw, so the closing line is included.
    const auto draw = [&](int copies) {
        CXSpooler sink;
        CXDriverPS ps;
        ps.AttachOutput(&sink);
        for (int i = 0; i < copies; ++i)
            EXPECT_TRUE(ps.DrawImage(nullptr, reserved, {i, i, i + 16, i + 16}, {info, rows}, nullptr, SRCCOPY));
        ps.EndDraw();
        return SinkText(sink);
    };
    const std::string once = draw(1);
    const std::string many = draw(1000);
    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(many, "/wmstrarray ["), 1u);
    EXPECT_EQ(count(many, " wmtile\r\n"), 1000u);
    EXPECT_EQ(count(many, "end grestore\r\n"), 1u);
    // Each further copy costs a line, not the picture's 12 KB.
    EXPECT_LT(many.size() - once.size(), 999u * 64);

    // Another picture closes the first one's dictionary before its own.
    std::vector<BYTE> other(block);
    CXSpooler sink;
    CXDriverPS ps;
    ps.AttachOutput(&sink);
    ps.DrawImage(nullptr, reserved, {0, 0, 16, 16}, {info, rows}, nullptr, SRCCOPY);
    ps.DrawImage(nullptr, reserved, {0, 0, 16, 16}, {reinterpret_cast<BITMAPINFO*>(other.data()), other.data() + 44},
                 nullptr, SRCCOPY);
    ps.EndDraw();
    const std::string two = SinkText(sink);
    EXPECT_EQ(count(two, "/wmstrarray ["), 2u);
    EXPECT_EQ(count(two, "end grestore\r\n"), 2u);
    // The first dictionary's end must come before the start of the second picture, or the two
    // would be nested.
    EXPECT_LT(two.find("end grestore\r\n"), two.rfind("/wmstrarray ["));
}

// A picture row longer than the longest string an interpreter takes is cut
// into strings it takes, and their bytes are the rows top first, each right
// to left; no line of the body is longer than a structured job's line.
TEST(PostScriptBackEnd, WidePicturesAreCutIntoStringsAnInterpreterTakes)
{
    // A row of 21845 pixels is 65535 bytes, just what one string may hold; 30000 pixels are 90000
    // bytes and have to be cut.
    for (const std::int32_t width : {21845, 30000}) {
        const std::int32_t height = 3;
        const std::size_t stride = ((24 * static_cast<std::size_t>(width) + 31) / 32) * 4;
        std::vector<BYTE> block(44 + stride * height, 0);
        auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
        info->bmiHeader = {40, width, height, 1, 24, 0, 0, 0, 0, 0, 0};
        BYTE* rows = block.data() + 44;
        std::string expected;  // top row first, each pixel red, green, blue, right to left
        for (std::int32_t y = height - 1; y >= 0; --y)
            for (std::int32_t x = width - 1; x >= 0; --x) {
                BYTE* pixel = rows + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
                // The column is spread over two bytes and the row is in the third, so each pixel
                // differs from all the others and a lost, doubled or misplaced piece changes the
                // joined text.
                pixel[0] = static_cast<BYTE>(x);      // blue
                pixel[1] = static_cast<BYTE>(y);      // green
                pixel[2] = static_cast<BYTE>(x >> 8);  // red
                expected += {static_cast<char>(pixel[2]), static_cast<char>(pixel[1]), static_cast<char>(pixel[0])};
            }
        CXSpooler sink;
        CXDriverPS ps;
        ps.AttachOutput(&sink);
        BYTE reserved[16]{};
        ASSERT_TRUE(ps.DrawImage(nullptr, reserved, {0, 0, 100, 10}, {info, rows}, nullptr, SRCCOPY));
        const std::string text = SinkText(sink);
        const std::vector<std::string> strings = PictureStrings(text);
        std::string joined;
        for (const std::string& piece : strings) {
            EXPECT_LE(piece.size(), 65535u) << width;
            joined += piece;
        }
        EXPECT_EQ(joined, expected) << width;
        // The drawing procedure counts strings and not rows, so its limit has to be the number of
        // strings actually written.
        EXPECT_NE(text.find("/imagedata { line " + std::to_string(strings.size()) + " lt "), std::string::npos);
        std::size_t longest = 0;
        for (std::size_t at = 0; at < text.size();) {
            // On the last line nothing is found, and the minimum turns that into the end of the
            // text; the step of 2 then ends the loop.
            const std::size_t end = std::min(text.find("\r\n", at), text.size());
            longest = std::max(longest, end - at);
            at = end + 2;
        }
        EXPECT_LE(longest, 255u) << width;
    }
}

TEST(PclBackEnd, SquareOutlineIsWrittenAsPclXlTags)
{
    CXSpooler sink;
    CXDriverPCL pcl;
    pcl.AttachOutput(&sink);
    const std::vector<PathPoint> square = Square();
    BrushInfo red{0, RGB(255, 0, 0), -1};
    PenInfo pen{0, 3};
    BYTE reserved[16]{};
    // The outline answers what its writing answered.
    ASSERT_TRUE(pcl.StrokePath(nullptr, reserved, &square, &red, &pen));
    // The pieces are built with explicit lengths because they contain zero bytes, at which a plain
    // literal would be cut short.
    const std::string expected =
        std::string("\xC0\x02\xF8\x03\x6A", 5) + std::string("\xC1\x03\x00\xF8\x4B\x7A", 6) +
        std::string("\xC8\xC0\x03\xFF\x00\x00\xF8\x0B\x79", 9) + std::string("\xC0\x00\xF8\x04\x63", 5) + "\x85" +
        std::string("\xD3\x00\x00\x00\x00\xF8\x4C\x6B", 8) + std::string("\xD3\x64\x00\x00\x00\xF8\x45\x9B", 8) +
        std::string("\xD3\x64\x00\x64\x00\xF8\x45\x9B", 8) + std::string("\xD3\x00\x00\x64\x00\xF8\x45\x9B", 8) +
        "\x84\x86";
    EXPECT_EQ(SinkText(sink), expected);
    // This back-end draws no pictures and says so by its result, even before it has a picture to
    // look at.
    EXPECT_FALSE(pcl.DrawImage(nullptr, reserved, {0, 0, 1, 1}, {}, nullptr, SRCCOPY));
}

TEST(PrinterContext, PdlKindChoosesTheBackEndAndItsResolution)
{
    testsupport::Canvas canvas(4, 4);
    testsupport::MapDeviceModelMgr model;
    DEVMODEW devmode{};
    devmode.dmPrintQuality = 600;
    const std::vector<PathPoint> square = Square();
    for (const char* kind : {"PS", "PLW"}) {
        model.options["PDLKind"] = kind;
        CXSpooler sink;
        CPrintDC dc(canvas.Dc(), &model, &devmode);
        // The sink is attached to the context before the graphics object is made on it.
        dc.output = &sink;
        {
            CGraphics graphics(dc);
            EXPECT_EQ(graphics.Resolution()[0], 600);
            CPath path;
            path.AddRectangle({0, 0, 10, 10});
            Kvpf::CSolidBrush brush(RGB(0, 0, 0));
            ASSERT_TRUE(graphics.FillPath(brush, path));
        }
        const std::string text = SinkText(sink);
        // The first bytes are enough to tell the two languages apart: the PostScript path operator
        // or the opening PCL XL bytes of the outline test above.
        if (std::string(kind) == "PS")
            EXPECT_EQ(text.rfind("newpath\r\n", 0), 0u);
        else
            EXPECT_EQ(text.rfind(std::string("\xC0\x02\xF8\x03\x6A", 5), 0), 0u);
    }
    // Without the option there is no language to choose. The graphics object can still be made,
    // but it has no driver.
    model.options.erase("PDLKind");
    CPrintDC unknown(canvas.Dc(), &model, &devmode);
    CGraphics graphics(unknown);
    EXPECT_FALSE(graphics.HasDriver());
}

// A model whose job devmode holds options of its own, other than the
// current ones: the core driver's current colour mode is its own defaults'.
class JobDevmodeModel : public testsupport::MapDeviceModelMgr {
public:
    // Kept apart from the options of the base class, so that a test can make the two disagree and
    // see which one is used.
    std::map<std::string, std::string> inDevmode;
    // The pointer handed out belongs to the map's own string, so it holds only while that entry is
    // unchanged. A feature that is absent fails and leaves the caller's pointer untouched.
    HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, const char* feature, const char** option) override
    {
        const auto found = inDevmode.find(feature);
        if (found == inDevmode.end()) return E_FAIL;
        *option = found->second.c_str();
        return S_OK;
    }
};

// A job prints in black and white by the plug-in's colour mode or by the
// core's, as its devmode holds them, whatever the current options say; the
// printer's context then draws its fills grey.
TEST(PrinterContext, TheJobsDevmodeSaysWhetherItPrintsInGrey)
{
    using Options = std::map<std::string, std::string>;
    // Grey takes an exact "Mono" in ColorMode or an exact "Gray" in OutputColor, read from the
    // devmode. Either one is enough, and when neither can be read the job counts as colour, even
    // if the current options say otherwise.
    const struct {
        const char* name;
        Options inDevmode, current;
        bool grey;
    } rows[] = {
        {"the core's black and white", {{"ColorMode", "Color"}, {"OutputColor", "Gray"}},
         {{"ColorMode", "Color"}, {"OutputColor", "Color"}}, true},
        {"the plug-in's black and white", {{"ColorMode", "Mono"}, {"OutputColor", "Auto"}}, {}, true},
        {"the core's colour mode alone", {{"OutputColor", "Gray"}}, {}, true},
        {"colour in the devmode, grey only in the current options", {{"ColorMode", "Color"}, {"OutputColor", "Auto"}},
         {{"ColorMode", "Mono"}, {"OutputColor", "Gray"}}, false},
        {"options that only begin with the grey ones", {{"ColorMode", "Monochrome"}, {"OutputColor", "Grayscale"}},
         {}, false},
        {"nothing readable", {}, {{"ColorMode", "Mono"}}, false},
    };
    testsupport::Canvas canvas(4, 4);
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    devmode.dmPrintQuality = 600;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        JobDevmodeModel model;
        model.inDevmode = row.inDevmode;
        model.options = row.current;
        // Set after the options are replaced as a whole, or it would be lost with the old ones.
        model.options["PDLKind"] = "PS";
        EXPECT_EQ(Kvpf::PrintsInGrey(&model, &devmode), row.grey);
        CXSpooler sink;
        CPrintDC dc(canvas.Dc(), &model, &devmode);
        dc.output = &sink;
        {
            CGraphics graphics(dc);
            CPath path;
            path.AddRectangle({0, 0, 10, 10});
            // Red, so that a fill written in grey can be told from one written in colour.
            Kvpf::CSolidBrush brush(RGB(255, 0, 0));
            ASSERT_TRUE(graphics.FillPath(brush, path));
        }
        const std::string text = SinkText(sink);
        // Both lines compare with the row's answer, so each text must name exactly one of the two
        // colour spaces.
        EXPECT_EQ(text.find("DeviceRGB") == std::string::npos, row.grey) << text;
        EXPECT_EQ(text.find("DeviceGray") != std::string::npos, row.grey) << text;
    }
}

// Copies of figures that differ only by where they are: PostScript gets the
// figures once and each copy as a call at its offset in device units; PCL
// XL, which has no such call, gets each copy's figures as FillPath writes
// them, in the same order.
TEST(PrinterContext, CopiesOfFiguresAreWrittenOnceAndPlacedByTheirOffsets)
{
    testsupport::Canvas canvas(4, 4);
    testsupport::MapDeviceModelMgr model;
    DEVMODEW devmode{};
    devmode.dmPrintQuality = 600;
    // The first placement is the one the figures are written at, and the others become offsets
    // from it: 105 - 5 = 100 and 205 - 5 = 200. The last checks the rounding to whole units: -50.4
    // gives -50 and 0.6 gives 1.
    const std::vector<XFORM> placements = {
        {1, 0, 0, 1, 5, 5}, {1, 0, 0, 1, 105, 5}, {1, 0, 0, 1, 5, 205}, {1, 0, 0, 1, -45.4f, 5.6f}};
    const auto draw = [&](const char* kind, bool copies) {
        model.options["PDLKind"] = kind;
        CXSpooler sink;
        CPrintDC dc(canvas.Dc(), &model, &devmode);
        dc.output = &sink;
        {
            CGraphics graphics(dc);
            // The empty path stands between the two real ones. It must be skipped without making
            // the whole call fail.
            CPath frame, empty, text;
            frame.AddRectangle({0, 0, 10, 10});
            text.AddEllipse({2, 2, 8, 8});
            Kvpf::CSolidBrush brush(RGB(255, 0, 0));
            if (copies) {
                EXPECT_TRUE(graphics.FillCopies(brush, {&frame, &empty, &text}, placements));
                // The graphics object is left with the last placement, as the loop in the other
                // branch leaves it.
                EXPECT_EQ(graphics.world.eDx, placements.back().eDx);
            } else {
                for (const XFORM& placement : placements) {
                    graphics.world = placement;
                    EXPECT_TRUE(graphics.FillPath(brush, frame));
                    EXPECT_TRUE(graphics.FillPath(brush, text));
                }
            }
        }
        return SinkText(sink);
    };
    const std::string ps = draw("PS", true);
    const std::string each = draw("PS", false);
    // Each copy holds two figures, so the third "newpath" begins the second copy. The text up to
    // there is the first copy alone, which is what the procedure's body must hold.
    const std::size_t second = each.find("newpath", each.find("newpath") + 1);
    const std::size_t third = each.find("newpath", second + 1);
    ASSERT_NE(third, std::string::npos);
    EXPECT_EQ(ps, "gsave\r\n4 dict begin\r\n/wmfigure {\r\n" + each.substr(0, third) +
                      "} bind def\r\n/wmcopy { gsave translate wmfigure grestore } bind def\r\n"
                      "0 0 wmcopy\r\n100 0 wmcopy\r\n0 200 wmcopy\r\n-50 1 wmcopy\r\nend grestore\r\n");
    // For PCL XL the two ways must give the same bytes, since each copy is written out in full.
    EXPECT_EQ(draw("PLW", true), draw("PLW", false));
}

TEST(ScreenBackEnd, FillsTheMappedPathAndJournalsItsPoints)
{
    testsupport::Canvas canvas(40, 40);
    CPaintDC dc(canvas.Dc(), nullptr);
    machine::ClearDcJournal(canvas.Dc());
    {
        CGraphics graphics(dc);
        // The rectangle from 0 to 20 now covers 10 to 30 on the canvas, so (20, 20) lies inside it
        // while (5, 5) and (35, 35) lie outside.
        graphics.TranslateTransform(10, 10);
        CPath path;
        ASSERT_TRUE(path.AddRectangle({0, 0, 20, 20}));
        Kvpf::CSolidBrush brush(RGB(255, 0, 0));
        ASSERT_TRUE(graphics.FillPath(brush, path));
    }
    // The background is read and not assumed; it only has to differ from the brush and be the same
    // on both sides of the figure.
    const COLORREF outside = GetPixel(canvas.Dc(), 5, 5);
    EXPECT_NE(outside, RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(canvas.Dc(), 20, 20), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(canvas.Dc(), 35, 35), outside);
    std::vector<machine::DcCall> journal = machine::DcJournal(canvas.Dc());
    ASSERT_FALSE(journal.empty());
    const machine::DcCall& fill = journal.back();
    EXPECT_EQ(fill.call, "FillPath");
    // The recorded rectangle starts at 10 and not at 0, so the points were already transformed
    // when they reached the context.
    EXPECT_EQ(fill.rect.left, 10);
    EXPECT_EQ(fill.rect.top, 10);
    EXPECT_EQ(fill.flags, 4u);
}

}  // namespace
