// Watermarks printed through the PostScript back-end: each record's body,
// wrapped in a one-page document, runs in Ghostscript without error; the
// ink's box matches the painter's bounds on the page; a striped picture
// keeps its stripes' order and side; the screen back-end records the same
// points the PostScript body draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bmp_builder.h"
#include "watermark/minigdi/xspooler.h"
#include "machine/gdi.h"
#include "machine/machine.h"
#include "support/canvas.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"
#include "watermark/minigdi/xdriver.h"
#include "watermark/wmpainter.h"
#include "win/littleendian.h"

namespace {

constexpr int kPageWidth = 794;   // A4 at 96 dpi
constexpr int kPageHeight = 1123;
constexpr int kPrintDpi = 150;

struct PrintCase {
    const char* name;
    Kvpf::WatermarkRecord record;
    bool hatch = false;
};

Kvpf::WatermarkRecord TextRecord(const std::u16string& text)
{
    Kvpf::WatermarkRecord r{};
    for (std::size_t i = 0; i < text.size(); ++i) r.wmText[i] = text[i];
    r.wmType = Kvpf::kWatermarkText;
    r.wmLogfont.lfHeight = 48;
    r.wmLogfont.lfWeight = 700;
    const char16_t face[] = u"DejaVu Sans";
    for (std::size_t i = 0; i < sizeof face / sizeof face[0]; ++i) r.wmLogfont.lfFaceName[i] = face[i];
    r.wmColor = RGB(0, 0, 255);
    r.wmDensity = 100;
    r.wmScale = 100;
    r.wmPosition = Kvpf::kWatermarkCenter;
    r.wmHorizontal = 150;
    r.wmVertical = -200;
    return r;
}

class WatermarkPrint : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript";
        model_.options["PDLKind"] = "PS";
        devmode_.dmPrintQuality = kPrintDpi;
    }

    // Draws the record through the PostScript back-end; answers the body and
    // the painter's bounds (false when it has none).
    std::string Body(const PrintCase& c, RECT& bounds, bool& hasBounds)
    {
        testsupport::Canvas canvas(4, 4);
        Kvpf::CXSpooler sink;
        {
            Kvpf::CPrintDC dc(canvas.Dc(), &model_, &devmode_);
            dc.output = &sink;
            Kvpf::CGraphics graphics(dc);
            Kvpf::CWatermarkPainter painter(&graphics, canvas.Dc(), kPageWidth, kPageHeight,
                                            {0, 0, kPageWidth, kPageHeight}, {0, 0, 0, 0});
            painter.record = c.record;
            painter.hatch = c.hatch;
            hasBounds = painter.GetBoundsOnPage(&bounds);
            const bool text = c.record.wmType != Kvpf::kWatermarkBitmap;
            EXPECT_TRUE(text ? painter.DrawTextWatermark() : painter.DrawBitmapWatermark()) << c.name;
        }
        return std::string(sink.buffer->bytes.get(), sink.buffer->used);
    }

    // Runs Ghostscript on the body as one A4 page; answers its exit code and
    // what the device printed.
    int Ghostscript(const std::string& body, const std::string& device, std::string& output)
    {
        const std::string doc = Root() + "/page.ps", log = Root() + "/gs.txt";
        std::ofstream(doc, std::ios::binary)
            << "%!PS\r\n<</PageSize [595 842]>> setpagedevice\r\n0 842 translate 72 " << kPrintDpi
            << " div dup neg scale\r\n"
            << body << "showpage\r\n";
        const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -r150 -sDEVICE=" + device +
                                    (device == "bbox" ? "" : " -sOutputFile=" + Root() + "/page.png") + " " + doc +
                                    " > " + log + " 2>&1";
        const int code = std::system(command.c_str());
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        output = text.str();
        return code;
    }

    testsupport::MapDeviceModelMgr model_;
    DEVMODEW devmode_{};
};

TEST_F(WatermarkPrint, BodiesRenderAndTheInkFitsThePaintersBounds)
{
    PrintCase squareText{"text in a square frame at 45 degrees", TextRecord(u"HELLO")};
    squareText.record.wmBorder = Kvpf::kWatermarkBorderSquare;
    squareText.record.wmAngle = 45;
    PrintCase circleText{"text in a circle", TextRecord(u"Ab")};
    circleText.record.wmBorder = Kvpf::kWatermarkBorderCircle;
    PrintCase plainText{"plain text at 0 degrees", TextRecord(u"DRAFT")};
    PrintCase hatched{"hatched text", TextRecord(u"COPY"), true};
    PrintCase repeated{"repeated text", TextRecord(u"R")};
    repeated.record.wmRepeatOnWholePage = 1;
    repeated.record.wmAngle = 30;

    for (const PrintCase& c : {squareText, circleText, plainText, hatched, repeated}) {
        SCOPED_TRACE(c.name);
        RECT bounds{};
        bool hasBounds = false;
        const std::string body = Body(c, bounds, hasBounds);
        // The bounding-box device runs the whole page: an error fails it.
        std::string output;
        ASSERT_EQ(Ghostscript(body, "bbox", output), 0) << output;
        ASSERT_EQ(output.find("Error"), std::string::npos) << output;
        if (!hasBounds || c.hatch) continue;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const auto at = output.find("%%HiResBoundingBox:");
        ASSERT_NE(at, std::string::npos) << output;
        ASSERT_EQ(std::sscanf(output.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
        // Painter pixels (96 dpi, y down) in points (y up).
        const double px = 72.0 / 96.0;
        const bool framed = c.record.wmBorder != Kvpf::kWatermarkBorderOff;
        const double slack = 1.0;
        if (framed) {
            // The frame is the outermost ink: the box is the bounds. The
            // outer figure's top-left corner is truncated toward zero, so
            // its left and top edges may lie up to a pixel further in.
            EXPECT_NEAR(x0, bounds.left * px, slack + px);
            EXPECT_NEAR(x1, bounds.right * px, slack);
            EXPECT_NEAR(y1, 842 - bounds.top * px, slack + px);
            EXPECT_NEAR(y0, 842 - bounds.bottom * px, slack);
        } else {
            // Without a frame the glyphs' ink lies inside the text's box.
            EXPECT_GE(x0, bounds.left * px - slack);
            EXPECT_LE(x1, bounds.right * px + slack);
            EXPECT_LE(y1, 842 - bounds.top * px + slack);
            EXPECT_GE(y0, 842 - bounds.bottom * px - slack);
        }
    }
}

TEST_F(WatermarkPrint, StripedPicturesKeepTheirStripesAtEveryWidth)
{
    for (int width : {3, 4, 7, 1000}) {
        SCOPED_TRACE(width);
        // Left third red, the rest blue.
        const std::string bmp = watermarktest::BuildBmp(
            {width, 30, 24}, [width](int x, int) -> std::uint32_t { return x < (width + 2) / 3 ? 0xFF0000u : 0x0000FFu; });
        WriteHostFile(Host(u"C:\\wm\\stripes.bmp"), bmp);
        // Repeated once, on a narrow picture: every tile carries its data.
        const std::vector<bool> modes = width == 7 ? std::vector<bool>{false, true} : std::vector<bool>{false};
        for (bool repeat : modes) {
            PrintCase c{"stripes", TextRecord(u"")};
            c.record.wmType = Kvpf::kWatermarkBitmap;
            const char16_t path[] = u"C:\\wm\\stripes.bmp";
            for (std::size_t i = 0; i < sizeof path / sizeof path[0]; ++i) c.record.wmBitmap[i] = path[i];
            c.record.wmScale = static_cast<std::int16_t>(width >= 100 ? 30 : repeat ? 2500 : 400);
            c.record.wmRepeatOnWholePage = repeat ? 1 : 0;
            RECT bounds{};
            bool hasBounds = false;
            const std::string body = Body(c, bounds, hasBounds);
            std::string output;
            ASSERT_EQ(Ghostscript(body, "png16m", output), 0) << output;
            if (repeat || !hasBounds) continue;
            machine::PngImage page;
            ASSERT_TRUE(machine::ReadPng(Root() + "/page.png", page));
            // Page pixels at 150 dpi of painter pixels at 96 dpi.
            const double k = 150.0 / 96.0;
            const int y = static_cast<int>((bounds.top + bounds.bottom) / 2 * k);
            const int left = static_cast<int>((bounds.left + 1) * k) + 1;
            const int right = static_cast<int>((bounds.right - 1) * k) - 1;
            EXPECT_EQ(page.pixels[static_cast<std::size_t>(y * page.width + left)], RGB(255, 0, 0));
            EXPECT_EQ(page.pixels[static_cast<std::size_t>(y * page.width + right)], RGB(0, 0, 255));
        }
    }
}

TEST_F(WatermarkPrint, ScreenJournalHoldsThePointsThePostScriptBodyDraws)
{
    PrintCase c{"circle", TextRecord(u"Ab")};
    c.record.wmBorder = Kvpf::kWatermarkBorderCircle;
    devmode_.dmPrintQuality = 96;  // the same units on both back-ends
    RECT bounds{};
    bool hasBounds = false;
    const std::string body = Body(c, bounds, hasBounds);

    testsupport::Canvas canvas(kPageWidth, kPageHeight);
    machine::ClearDcJournal(canvas.Dc());
    {
        Kvpf::CPaintDC dc(canvas.Dc(), nullptr);
        Kvpf::CGraphics graphics(dc);
        Kvpf::CWatermarkPainter painter(&graphics, canvas.Dc(), kPageWidth, kPageHeight,
                                        {0, 0, kPageWidth, kPageHeight}, {0, 0, 0, 0});
        painter.record = c.record;
        ASSERT_TRUE(painter.DrawTextWatermark());
    }
    std::string fromJournal;
    for (const machine::DcCall& call : machine::DcJournal(canvas.Dc())) {
        if (call.call != "FillPath") continue;
        std::vector<Kvpf::PathPoint> points;
        for (std::size_t i = 0; i + 9 <= call.input.size(); i += 9) {
            points.push_back({static_cast<std::int32_t>(win::LoadLe32(call.input, i)),
                              static_cast<std::int32_t>(win::LoadLe32(call.input, i + 4)), call.input[i + 8]});
        }
        fromJournal += Kvpf::CXDriverPS::PathText(points);
    }
    std::string fromBody;
    for (std::size_t at = body.find("newpath"); at != std::string::npos; at = body.find("newpath", at + 1))
        fromBody += body.substr(at, body.find("gsave", at) - at);
    ASSERT_FALSE(fromJournal.empty());
    EXPECT_EQ(fromJournal, fromBody);
}

}  // namespace
