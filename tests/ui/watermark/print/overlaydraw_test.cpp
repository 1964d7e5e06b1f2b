// The overlay drawing of the PCL/PLW path on a printer context whose
// renderer records the offset escapes (0x5004) and answers them: texts
// anchored or repeated, with their offsets and frames; pictures tiled at
// their own resolution; the watermark's settings turned into the drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../bmp_builder.h"
#include "../watermark_fixture.h"
#include "machine/gdi.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "support/machine_root.h"
#include "machine/machine.h"
#include "watermark/print/hfinfo.h"
#include "watermark/print/overlaydraw.h"
#include "watermark/print/wmgdi.h"
#include "watermark/watermarkinfo.h"

namespace {

// InstallDriver, AddPrinter and RegisterPrinterDriver all get this one name; that is what ties the
// printer to the recording renderer. TearDown has to register null under the same name to take the
// renderer away again.
constexpr char16_t kOverlayDriver[] = u"overlay renderer";
constexpr char16_t kOverlayPrinter[] = u"Overlay Printer";

// The test and the device share one instance through a shared_ptr. CreateDCW opens the device, so
// the test has no pointer to it and can neither read its record nor steer its answers in any other
// way.
struct Offsets {
    // Holds x and y pairs in the order the escapes arrive. Several tests index it by copy number,
    // so the order matters as much as the values.
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;
    // The return value of the offset escape: 1 accepts the copy, and a test sets 0 to have the
    // drawing refused.
    int answer = 1;
    // The renderer's other answers: the spooler's job id and the page number.
    std::uint32_t jobId = 0;
    // Shows up again as the text "Page 3" and as the page number byte of the collected block, so
    // changing it means changing both expectations.
    std::int32_t pageNumber = 3;
};

class OverlayDevice : public machine::PrinterDevice {
public:
    explicit OverlayDevice(std::shared_ptr<Offsets> offsets) : offsets_(std::move(offsets)) {}
    // A4 at 600 dpi: 210 mm / 25.4 * 600 = 4960.6, rounded to 4961, and 297 mm gives 7015.7,
    // rounded to 7016. The page origin is 0, 0 and the printable size equals the paper size, so no
    // margin shifts the expected coordinates.
    machine::PrinterSurface Surface() const override { return {600, 600, 4961, 7016, 0, 0, 4961, 7016, 1}; }
    bool StartDoc(const std::u16string&, DWORD) override { return true; }
    bool StartPage() override { return true; }
    bool SendPage() override { return true; }
    bool EndDoc(bool) override { return true; }
    // Returns 1 for an answered query, -1 when the output buffer cannot take the four bytes, and 0
    // for a code it does not handle. Offsets return whatever the test has put in Offsets::answer.
    int Escape(DWORD code, const void* input, DWORD size, void* output, DWORD outputSize) override
    {
        const auto answer = [&](std::int32_t value) {
            if (output == nullptr || outputSize < 4) return -1;
            // Copied bytewise because the output is an untyped buffer whose alignment is not
            // known.
            std::memcpy(output, &value, 4);
            return 1;
        };
        if (code == Kvpf::kEscapeJobId) return answer(static_cast<std::int32_t>(offsets_->jobId));
        if (code == Kvpf::kEscapePageNumber) return answer(offsets_->pageNumber);
        // The value passed in with this escape is not kept here; the header and footer test reads
        // it from the DC journal instead.
        if (code == Kvpf::kEscapeOverlayDrawing) return answer(1);
        // An offset is two 32-bit integers, hence 8 bytes. An offset of another size is turned
        // down without entering the record, so a wrong size shows up as a missing entry.
        if (code != Kvpf::kEscapeOverlayOffset || size != 8) return 0;
        std::int32_t xy[2];
        std::memcpy(xy, input, 8);
        // Recorded before the answer is given, so a refused offset is counted too. The refusal
        // check in the tile test relies on finding exactly one entry.
        offsets_->seen.emplace_back(xy[0], xy[1]);
        return offsets_->answer;
    }

private:
    std::shared_ptr<Offsets> offsets_;
};

class OverlayDriver : public machine::PrinterDriver {
public:
    explicit OverlayDriver(std::shared_ptr<Offsets> offsets) : offsets_(std::move(offsets)) {}
    // Ignores its arguments: whichever printer handle, name or DEVMODE is passed, the new device
    // writes to the same Offsets.
    std::unique_ptr<machine::PrinterDevice> Open(HANDLE, const std::u16string&, const DEVMODEW*) override
    {
        return std::make_unique<OverlayDevice>(offsets_);
    }

private:
    std::shared_ptr<Offsets> offsets_;
};

class OverlayDraw : public testsupport::MachineTest {
protected:
    // The DC is created last because it is opened by printer name, which needs the driver, the
    // printer and the renderer in place first.
    void SetUp() override
    {
        MachineTest::SetUp();
        testsupport::InstallDriver(kOverlayDriver, {{u"model.dxd", "x"}});
        printer_ = testsupport::AddPrinter(kOverlayPrinter, kOverlayDriver);
        machine::RegisterPrinterDriver(kOverlayDriver, std::make_shared<OverlayDriver>(offsets_));
        dc_ = CreateDCW(u"WINSPOOL", kOverlayPrinter, nullptr, nullptr);
        // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
        // dc_ for null.
        ASSERT_NE(dc_, nullptr);
        // An A4 page at 600 dpi in both rectangles.
        layout_ = {{0, 0, 0}, {0, 0, 4961, 7016}, {0, 0, 4961, 7016}};
    }
    // Undoes SetUp in reverse: the DC goes while its renderer and printer still exist, and the
    // base fixture is torn down last because the steps before it still work on the machine it
    // provides.
    void TearDown() override
    {
        if (dc_ != nullptr) DeleteDC(dc_);
        machine::RegisterPrinterDriver(kOverlayDriver, nullptr);
        printer_.reset();
        MachineTest::TearDown();
    }

    // Filters the DC's journal by function name and keeps the drawing order, so entry i of one
    // list can be compared with entry i of another, as the frame checks do with polygons and
    // texts.
    std::vector<machine::DcCall> Calls(const char* name) const
    {
        std::vector<machine::DcCall> found;
        for (const machine::DcCall& call : machine::DcJournal(dc_))
            if (call.call == name) found.push_back(call);
        return found;
    }

    // A negative height asks GDI for a character height in device units. The settings test passes
    // a positive 36 instead, which stands for points there and is converted by
    // PrepareWatermarkFont.
    static LOGFONTW Font(int height, bool bold)
    {
        LOGFONTW font{};
        font.lfHeight = height;
        font.lfWeight = bold ? 700 : 400;
        const char16_t face[] = u"DejaVu Sans";
        // sizeof includes the terminating zero: 12 units of 2 bytes, 24 bytes in all, well inside
        // the 32 units of lfFaceName.
        std::memcpy(font.lfFaceName, face, sizeof face);
        return font;
    }

    // GoogleTest builds a new fixture object for each test, so the record starts empty and the
    // answers start at their defaults.
    std::shared_ptr<Offsets> offsets_ = std::make_shared<Offsets>();
    win::ScopedPrinter printer_;
    HDC dc_ = nullptr;
    Kvpf::OverlayLayout layout_{};
};

TEST_F(OverlayDraw, AnAnchoredTextIsDrawnOnceAtItsCorner)
{
    const Kvpf::GdiOverlayContext headerFooter{nullptr, nullptr, 1};
    // The position code has the horizontal place in its high byte (1 left, 2 centre, 3 right) and
    // the vertical place in its low byte (1 top, 2 middle, 3 bottom). 0x0303 is therefore the
    // bottom right corner, and "Bottom" in the header and footer test is 0x0203.
    ASSERT_TRUE(Kvpf::DrawHeaderFooterText(headerFooter, dc_, layout_, 600, 0x0303, Font(-100, true), u"Page 3",
                                           RGB(0, 0, 0), 0, true));
    const auto texts = Calls("TextOutW");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"Page 3");
    EXPECT_EQ(texts[0].fontWeight, 700);
    // The exact point depends on the font's metrics, so only the region is checked: the right half
    // of the page and the last 200 pixels of its height.
    EXPECT_GT(texts[0].at.x, 4961 / 2);
    EXPECT_GT(texts[0].at.y, 7016 - 200);
    EXPECT_TRUE(offsets_->seen.empty());  // positioned: no offset escapes
}

TEST_F(OverlayDraw, ARepeatedFramedTextSendsAnOffsetPerCopy)
{
    const Kvpf::GdiOverlayContext watermark{nullptr, nullptr, 0};
    // The first rectangle is empty and the second is 1000 x 800, so the several copies expected
    // below must be laid out from the second one.
    layout_ = {{0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1000, 800}};
    // Position code 0 means repeated. The argument after the colour is the frame kind, with the
    // same numbers GetWatermarkBorderKind returns: 0 none, 1 square, 2 circle.
    ASSERT_TRUE(Kvpf::DrawHeaderFooterText(watermark, dc_, layout_, 600, 0, Font(-100, false), u"DRAFT",
                                           RGB(255, 0, 0), 1, false));
    const auto texts = Calls("TextOutW");
    // Fatal, since the checks below read the first entry, and a single copy would not show any
    // repeating.
    ASSERT_GT(texts.size(), 1u);
    EXPECT_EQ(offsets_->seen.size(), texts.size());
    // The first copy sends an offset as well, although it does not move; that is why the number of
    // offsets equals the number of texts.
    EXPECT_EQ(offsets_->seen[0], std::make_pair(0, 0));
    // Every copy is drawn at the first copy's point; the renderer moves it.
    for (const auto& t : texts) EXPECT_EQ(t.at.x, texts[0].at.x);
    // A square frame is a four-cornered polygon around each copy, a circle
    // an ellipse; the frame holds the copy's text point.
    const auto squares = Calls("Polygon");
    ASSERT_EQ(squares.size(), texts.size());
    for (std::size_t i = 0; i < squares.size(); ++i) {
        // For a Polygon call the journal's flags hold the number of points.
        EXPECT_EQ(squares[i].flags, 4u);
        EXPECT_LE(squares[i].rect.left, texts[i].at.x);
        EXPECT_GT(squares[i].rect.right, texts[i].at.x);
    }
    EXPECT_TRUE(Calls("Ellipse").empty());
    // Only the journal is cleared, so the counts below cover the circle run alone. The offsets of
    // both runs pile up in seen, which is not read again here.
    machine::ClearDcJournal(dc_);
    ASSERT_TRUE(Kvpf::DrawHeaderFooterText(watermark, dc_, layout_, 600, 0, Font(-100, false), u"DRAFT",
                                           RGB(255, 0, 0), 2, false));
    EXPECT_EQ(Calls("Ellipse").size(), Calls("TextOutW").size());
    EXPECT_TRUE(Calls("Polygon").empty());
}

TEST_F(OverlayDraw, ARepeatedPictureIsTiledAtItsOwnResolution)
{
    // 100 pixels at 2835 per metre at 600 dpi: 833 device pixels.
    const std::string bmp = watermarktest::BuildBmp({100, 100, 24, 40, 2835}, [](int, int) { return 0x000000u; });
    WriteHostFile(Host(u"C:\\tile.bmp"), bmp);
    const Kvpf::GdiOverlayContext watermark{nullptr, nullptr, 0};
    ASSERT_TRUE(Kvpf::DrawBitmapOnPrinterDC(watermark, dc_, layout_, 600, 0, u"C:\\tile.bmp", true, 100, false,
                                            false, 100));
    // ceil(4961 / 833) = 6 columns, ceil(7016 / 833) = 9 rows.
    ASSERT_EQ(offsets_->seen.size(), 54u);
    // Tiles run down a column before moving right. With 9 rows, entry 1 is the second tile of the
    // first column and entry 9 is the top of the second column.
    EXPECT_EQ(offsets_->seen[1], std::make_pair(0, 833));
    EXPECT_EQ(offsets_->seen[9], std::make_pair(833, 0));
    // One picture per tile, 833 device pixels square, copied as it is; over
    // the page (transparent) it is ANDed with what is there.
    for (const bool transparent : {false, true}) {
        // The offsets and the journal are separate records, so both must be emptied before each
        // run for their sizes to be comparable.
        offsets_->seen.clear();
        machine::ClearDcJournal(dc_);
        ASSERT_TRUE(Kvpf::DrawBitmapOnPrinterDC(watermark, dc_, layout_, 600, 0, u"C:\\tile.bmp", transparent, 100,
                                                false, false, 100));
        const auto pictures = Calls("StretchDIBits");
        ASSERT_EQ(pictures.size(), offsets_->seen.size()) << transparent;
        for (const machine::DcCall& call : pictures) {
            EXPECT_EQ(call.rect.right - call.rect.left, 833) << transparent;
            EXPECT_EQ(call.rect.bottom - call.rect.top, 833) << transparent;
            EXPECT_EQ(call.flags, transparent ? static_cast<UINT>(SRCAND) : static_cast<UINT>(SRCCOPY));
        }
    }

    offsets_->seen.clear();
    offsets_->answer = 0;  // the renderer refuses the offset
    EXPECT_FALSE(Kvpf::DrawBitmapOnPrinterDC(watermark, dc_, layout_, 600, 0, u"C:\\tile.bmp", true, 100, false,
                                             false, 100));
    // A refusal ends the drawing at once: one offset was tried and the other 53 tiles were not.
    EXPECT_EQ(offsets_->seen.size(), 1u);
    // The file begins with the "BM" signature but has no usable header behind it, so the signature
    // alone must not be enough for the call to succeed.
    WriteHostFile(Host(u"C:\\bad.bmp"), "BM not a picture");
    EXPECT_FALSE(Kvpf::DrawBitmapOnPrinterDC(watermark, dc_, layout_, 600, 0x0202, u"C:\\bad.bmp", false, 100, true,
                                             false, 100));
}

// A picture so small that the page would take more copies than are drawn
// is still drawn over the whole page: its steps widen, its copies keep its
// size (it drew nothing).
TEST_F(OverlayDraw, ATinyRepeatedPictureIsSpacedOverTheWholePage)
{
    // One pixel at 2835 per metre at 600 dpi: 8 device pixels, 620 x 877 copies.
    WriteHostFile(Host(u"C:\\dot.bmp"), watermarktest::BuildBmp({1, 1, 24, 40, 2835}, [](int, int) { return 0u; }));
    const Kvpf::GdiOverlayContext watermark{nullptr, nullptr, 0};
    ASSERT_TRUE(Kvpf::DrawBitmapOnPrinterDC(watermark, dc_, layout_, 600, 0, u"C:\\dot.bmp", false, 100, false,
                                            false, 100));
    const auto pictures = Calls("StretchDIBits");
    // Fatal because seen[1] is read below to find the step.
    ASSERT_GE(offsets_->seen.size(), 2u) << "the step is read between the first two copies";
    EXPECT_LE(offsets_->seen.size(), static_cast<std::size_t>(Kvpf::kMaxTextCopies));
    EXPECT_EQ(pictures.size(), offsets_->seen.size());
    // Widening the steps must not stretch the picture; each copy stays 8 pixels wide.
    for (const machine::DcCall& call : pictures) EXPECT_EQ(call.rect.right - call.rect.left, 8);
    // The copies reach the far corner of the 4961 x 7016 area, one step apart.
    // The second copy lies one step below the first (the copies of a column
    // come in turn), the steps as wide as they are high.
    const int step = offsets_->seen[1].second;
    // A step larger than the picture's own 8 pixels proves that the copies were spread out and not
    // just cut off at the limit.
    ASSERT_GT(step, 8);
    const std::pair<int, int> last = offsets_->seen.back();
    // The last copy must start inside the page and less than two steps from its edge. One step
    // would be the tightest bound; the second leaves room for rounding.
    EXPECT_GT(last.first, 4961 - 2 * step);
    EXPECT_LT(last.first, 4961);
    EXPECT_GT(last.second, 7016 - 2 * step);
    EXPECT_LT(last.second, 7016);
}

TEST_F(OverlayDraw, TheWatermarkSettingsBecomeTheDrawing)
{
    watermarktest::WatermarkModel model;
    // The defaults go in first so that the options set below override them.
    watermarktest::SetWatermarkDefaults(model);
    model.options["wmName"] = "DRAFT";
    model.options["WatermarkOptions"] = "Transparency";
    model.options["wmBorder"] = "Circle";
    model.options["wmPosition"] = "Center";
    // The model stores the font as the raw bytes of a LOGFONTW, with the height in points.
    LOGFONTW stored = Font(36, true);
    model.bytes["wmLogfont"].assign(reinterpret_cast<const BYTE*>(&stored),
                                    reinterpret_cast<const BYTE*>(&stored) + sizeof stored);
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    // The resolution the drawing scales by; 36 points become 36 * 600 / 72 = 300 pixels.
    devmode.dmPrintQuality = 600;
    const Kvpf::DriverContext context{&model, &devmode, dc_};
    EXPECT_EQ(Kvpf::GetWatermarkPositionCode(context), 0x202);
    EXPECT_EQ(Kvpf::GetWatermarkBorderKind(context), 2);
    LOGFONTW font{};
    EXPECT_TRUE(Kvpf::PrepareWatermarkFont(context, 600, stored, font));
    EXPECT_EQ(font.lfHeight, -300);
    // lfEscapement counts tenths of a degree, so 450 is a text rising at 45 degrees.
    EXPECT_EQ(font.lfEscapement, 450);
    // Each channel keeps the given percentage of its distance from white, with fractions dropped:
    // red 255 - 55 / 2 = 227 (E3), green 127 (7F), blue 177 (B1). A COLORREF has blue in the high
    // byte, which gives B17FE3. At 0 percent nothing but white is left.
    EXPECT_EQ(Kvpf::LightenColour(RGB(200, 0, 100), 50), 0xB17FE3u);
    EXPECT_EQ(Kvpf::LightenColour(RGB(200, 0, 100), 0), 0xFFFFFFu);

    ASSERT_TRUE(Kvpf::CWatermarkInfo::DrawOnDC(context, layout_));
    const auto texts = Calls("TextOutW");
    ASSERT_EQ(texts.size(), 1u);
    // The drawn text is not the "DRAFT" stored in wmName: the name identifies the watermark, and
    // its text is a separate setting.
    EXPECT_EQ(texts[0].text, u"SAMPLE");

    // Keywords are matched with their case, so "center" is unknown. Unknown and empty words give
    // 0, the code for repeating.
    const std::pair<const char*, std::uint16_t> words[] = {{"center", 0}, {"RightBottom", 0x303}, {"", 0}};
    for (const auto& [word, code] : words) {
        model.options["wmPosition"] = word;
        EXPECT_EQ(Kvpf::GetWatermarkPositionCode(context), code) << word;
    }
    // An unknown border word falls back to the square frame, unlike an unknown position; only
    // "Off" gives none here.
    const std::pair<const char*, std::uint16_t> borders[] = {{"Square", 1}, {"Off", 0}, {"Other", 1}};
    for (const auto& [word, kind] : borders) {
        model.options["wmBorder"] = word;
        EXPECT_EQ(Kvpf::GetWatermarkBorderKind(context), kind) << word;
    }
    // Without this option there is no watermark to draw, and DrawOnDC reports false.
    model.options.erase("WatermarkOptions");
    EXPECT_FALSE(Kvpf::CWatermarkInfo::DrawOnDC(context, layout_));
}

// The renderer has no block: it is collected from the spooler's job; the
// user name and the date share "LeftTop", the page number is at "Bottom".
TEST_F(OverlayDraw, TheHeaderFooterIsCollectedFromTheJobAndDrawnBetweenTheOverlayEscapes)
{
    ASSERT_TRUE(machine::SetSetting("user", "name"));
    ASSERT_TRUE(machine::SetSetting("language", "en-GB"));
    // A fixed clock and the en-GB language make the date text predictable: day first, 07/05/2024.
    ASSERT_TRUE(machine::SetSetting("clock", "2024-05-07 10:30:00"));
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"letter.ps";
    const int job = StartDocW(dc_, &doc);
    ASSERT_GT(job, 0);
    // The renderer must hand out the id of the job just started, as the user name is looked up
    // through it.
    offsets_->jobId = static_cast<std::uint32_t>(job);
    watermarktest::WatermarkModel model;
    // Two items at one position are joined into one text with " : " between them. Items that are
    // "Off" get position -1 in the block.
    model.options = {{"HFUserNameToPrint", "On"},    {"HFUserNamePosition", "LeftTop"},
                     {"HFDateToPrint", "On"},        {"HFDatePosition", "LeftTop"},
                     {"HFPageNumberToPrint", "On"},  {"HFPageNumberPosition", "Bottom"},
                     {"HFUserIDToPrint", "Off"},     {"HFDocNameToPrint", "Off"},
                     {"HFTimeToPrint", "Off"},       {"HFFont", "DejaVu Sans"},
                     {"HFFontSize", "10"},           {"HFFontBold", "On"},
                     {"HFFontColor", "Blue"},        {"PageLayout", "Standard"},
                     {"MultipleUp", "None"}};
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    devmode.dmPrintQuality = 600;
    Kvpf::HeaderFooterInfo info(&model, nullptr, &devmode, printer_.get());
    // Drops what StartDocW may have left in the journal, so that the steps below come from
    // GenerateHeaderFooter alone.
    machine::ClearDcJournal(dc_);
    EXPECT_EQ(info.GenerateHeaderFooter(dc_, layout_, 0), 1);

    std::vector<std::string> steps;
    // Escapes and texts go into one list because their order is the point: the overlay must be
    // opened before the first text and closed after the last.
    for (const machine::DcCall& call : machine::DcJournal(dc_)) {
        if (call.call == "ExtEscape" && call.flags == Kvpf::kEscapeOverlayDrawing)
            steps.push_back("overlay " + std::to_string(call.input.empty() ? -1 : call.input[0]));
        if (call.call == "TextOutW") {
            steps.push_back(std::string(call.text.begin(), call.text.end()));
            // 10 points at 600 dpi are 83.3 pixels, which MulDiv rounds to 83.
            EXPECT_EQ(call.fontHeight, -MulDiv(10, 600, 72));
            EXPECT_EQ(call.fontWeight, 700);
        }
    }
    const std::vector<std::string> expected = {"overlay 1", "name : 07/05/2024", "Page 3", "overlay 0"};
    EXPECT_EQ(steps, expected);

    // The block as collected, byte for byte where it is fixed.
    std::array<BYTE, Kvpf::kHeaderFooterBlockSize> block{};
    ASSERT_TRUE(info.CollectHeaderFooterFields(dc_, block.data()));
    std::array<BYTE, Kvpf::kHeaderFooterBlockSize> want{};
    want[0] = 1;
    // Six 16-bit position codes stored from byte 4 on. The two 0x0101 entries are the user name
    // and the date, 0x0203 is the page number, and -1 marks an item that is not printed.
    const std::int16_t positions[6] = {0x0101, -1, -1, 0x0203, 0x0101, -1};
    std::memcpy(want.data() + 4, positions, sizeof positions);
    Kvpf::WriteBlockText(want.data(), Kvpf::kHfUserNameOffset, Kvpf::kHfUserNameUnits, u"name");
    want[Kvpf::kHfPageNumberOffset] = 3;
    Kvpf::WriteBlockText(want.data(), Kvpf::kHfDateOffset, Kvpf::kHfDateUnits, u"07/05/2024");
    // Both arrays start zeroed and are compared whole, so a stray byte between the fields or
    // behind a text fails the test.
    EXPECT_EQ(block, want);
    AbortDoc(dc_);
}

TEST(HeaderFooterFont, AScreenFaceIsTakenAsEnumeratedAnyOtherByName)
{
    testsupport::MachineRoot root;
    // Declared after the root it refers to, so it is destroyed first and does not outlive it.
    testsupport::ScopedRoot use(root);
    // The precision and quality tell which path was taken: 3 and 1 come from the enumerated screen
    // font, 0 and 2 from a font built from the name alone.
    const struct {
        const char* face;
        BYTE outPrecision;
        BYTE quality;
    } cases[] = {
        {"DejaVu Sans", 3, 1},
        // The family matches, the face name does not: taken by name.
        {"dejavu sans", 0, 2},
        {"Nowhere Sans", 0, 2},
    };
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    devmode.dmPrintQuality = 300;
    for (const auto& c : cases) {
        watermarktest::WatermarkModel model;
        model.options = {{"HFFont", c.face}, {"HFFontSize", "12"}, {"HFFontBold", "On"}, {"HFFontItalic", "On"}};
        Kvpf::HeaderFooterInfo info(&model, nullptr, &devmode, nullptr);
        LOGFONTW font{};
        ASSERT_TRUE(info.GetHeaderFooterFont(font));
        const std::string face(c.face);
        // The face keeps the spelling of the option, even where no such font exists.
        EXPECT_EQ(std::u16string(font.lfFaceName), std::u16string(face.begin(), face.end())) << c.face;
        EXPECT_EQ(font.lfOutPrecision, c.outPrecision) << c.face;
        EXPECT_EQ(font.lfQuality, c.quality) << c.face;
        // 12 points at 300 dpi are 50 pixels. Height, width, weight and slant must be the same on
        // both paths, so an enumerated font's own values may not show through.
        EXPECT_EQ(font.lfHeight, -MulDiv(12, 300, 72)) << c.face;
        EXPECT_EQ(font.lfWidth, 0) << c.face;
        EXPECT_EQ(font.lfWeight, 700) << c.face;
        EXPECT_EQ(font.lfItalic, 1) << c.face;
    }
}

TEST(HeaderFooterDate, TheLocaleOrdersTheDate)
{
    testsupport::MachineRoot root;
    testsupport::ScopedRoot use(root);
    // The fields are year, month, day of the week, day: Tuesday 7 May 2024. Day and month are both
    // below 13 and differ, so swapping them gives another valid date that only the text comparison
    // can tell apart.
    const SYSTEMTIME may7{2024, 5, 2, 7, 0, 0, 0, 0};
    const std::pair<const char*, const char16_t*> cases[] = {
        {"en-US", u"05/07/2024"}, {"en-GB", u"07/05/2024"}};
    for (const auto& [language, expected] : cases) {
        ASSERT_TRUE(machine::SetSetting("language", language));
        EXPECT_EQ(Kvpf::FormatHeaderFooterDate(may7), expected) << language;
    }
}

}  // namespace
