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
#include "watermark/print/overlaydraw.h"
#include "watermark/print/wmgdi.h"
#include "watermark/watermarkinfo.h"

namespace {

constexpr char16_t kOverlayDriver[] = u"overlay renderer";
constexpr char16_t kOverlayPrinter[] = u"Overlay Printer";

struct Offsets {
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;
    int answer = 1;
};

class OverlayDevice : public machine::PrinterDevice {
public:
    explicit OverlayDevice(std::shared_ptr<Offsets> offsets) : offsets_(std::move(offsets)) {}
    machine::PrinterSurface Surface() const override { return {600, 600, 4961, 7016, 0, 0, 4961, 7016, 1}; }
    bool StartDoc(const std::u16string&, DWORD) override { return true; }
    bool StartPage() override { return true; }
    bool SendPage() override { return true; }
    bool EndDoc(bool) override { return true; }
    int Escape(DWORD code, const void* input, DWORD size, void*, DWORD) override
    {
        if (code != Kvpf::kEscapeOverlayOffset || size != 8) return 0;
        std::int32_t xy[2];
        std::memcpy(xy, input, 8);
        offsets_->seen.emplace_back(xy[0], xy[1]);
        return offsets_->answer;
    }

private:
    std::shared_ptr<Offsets> offsets_;
};

class OverlayDriver : public machine::PrinterDriver {
public:
    explicit OverlayDriver(std::shared_ptr<Offsets> offsets) : offsets_(std::move(offsets)) {}
    std::unique_ptr<machine::PrinterDevice> Open(HANDLE, const std::u16string&, const DEVMODEW*) override
    {
        return std::make_unique<OverlayDevice>(offsets_);
    }

private:
    std::shared_ptr<Offsets> offsets_;
};

class OverlayDraw : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        testsupport::InstallDriver(kOverlayDriver, {{u"model.dxd", "x"}});
        printer_ = testsupport::AddPrinter(kOverlayPrinter, kOverlayDriver);
        machine::RegisterPrinterDriver(kOverlayDriver, std::make_shared<OverlayDriver>(offsets_));
        dc_ = CreateDCW(u"WINSPOOL", kOverlayPrinter, nullptr, nullptr);
        ASSERT_NE(dc_, nullptr);
        // An A4 page at 600 dpi in both rectangles.
        layout_ = {{0, 0, 0}, {0, 0, 4961, 7016}, {0, 0, 4961, 7016}};
    }
    void TearDown() override
    {
        if (dc_ != nullptr) DeleteDC(dc_);
        machine::RegisterPrinterDriver(kOverlayDriver, nullptr);
        printer_.reset();
        MachineTest::TearDown();
    }

    std::vector<machine::DcCall> Calls(const char* name) const
    {
        std::vector<machine::DcCall> found;
        for (const machine::DcCall& call : machine::DcJournal(dc_))
            if (call.call == name) found.push_back(call);
        return found;
    }

    static LOGFONTW Font(int height, bool bold)
    {
        LOGFONTW font{};
        font.lfHeight = height;
        font.lfWeight = bold ? 700 : 400;
        const char16_t face[] = u"DejaVu Sans";
        std::memcpy(font.lfFaceName, face, sizeof face);
        return font;
    }

    std::shared_ptr<Offsets> offsets_ = std::make_shared<Offsets>();
    win::ScopedPrinter printer_;
    HDC dc_ = nullptr;
    Kvpf::OverlayLayout layout_{};
};

TEST_F(OverlayDraw, AnAnchoredTextIsDrawnOnceAtItsCorner)
{
    const Kvpf::GdiOverlayContext headerFooter{nullptr, nullptr, 1};
    ASSERT_TRUE(Kvpf::DrawHeaderFooterText(headerFooter, dc_, layout_, 600, 0x0303, Font(-100, true), u"Page 3",
                                           RGB(0, 0, 0), 0, true));
    const auto texts = Calls("TextOutW");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"Page 3");
    EXPECT_EQ(texts[0].fontWeight, 700);
    EXPECT_GT(texts[0].at.x, 4961 / 2);
    EXPECT_GT(texts[0].at.y, 7016 - 200);
    EXPECT_TRUE(offsets_->seen.empty());  // positioned: no offset escapes
}

TEST_F(OverlayDraw, ARepeatedFramedTextSendsAnOffsetPerCopy)
{
    const Kvpf::GdiOverlayContext watermark{nullptr, nullptr, 0};
    layout_ = {{0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1000, 800}};
    ASSERT_TRUE(Kvpf::DrawHeaderFooterText(watermark, dc_, layout_, 600, 0, Font(-100, false), u"DRAFT",
                                           RGB(255, 0, 0), 1, false));
    const auto texts = Calls("TextOutW");
    ASSERT_GT(texts.size(), 1u);
    EXPECT_EQ(offsets_->seen.size(), texts.size());
    EXPECT_EQ(offsets_->seen[0], std::make_pair(0, 0));
    // Every copy is drawn at the first copy's point; the renderer moves it.
    for (const auto& t : texts) EXPECT_EQ(t.at.x, texts[0].at.x);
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
    EXPECT_EQ(offsets_->seen[1], std::make_pair(0, 833));
    EXPECT_EQ(offsets_->seen[9], std::make_pair(833, 0));

    offsets_->seen.clear();
    offsets_->answer = 0;  // the renderer refuses the offset
    EXPECT_FALSE(Kvpf::DrawBitmapOnPrinterDC(watermark, dc_, layout_, 600, 0, u"C:\\tile.bmp", true, 100, false,
                                             false, 100));
    EXPECT_EQ(offsets_->seen.size(), 1u);
    WriteHostFile(Host(u"C:\\bad.bmp"), "BM not a picture");
    EXPECT_FALSE(Kvpf::DrawBitmapOnPrinterDC(watermark, dc_, layout_, 600, 0x0202, u"C:\\bad.bmp", false, 100, true,
                                             false, 100));
}

TEST_F(OverlayDraw, TheWatermarkSettingsBecomeTheDrawing)
{
    watermarktest::WatermarkModel model;
    watermarktest::SetWatermarkDefaults(model);
    model.options["wmName"] = "DRAFT";
    model.options["WatermarkOptions"] = "Transparency";
    model.options["wmBorder"] = "Circle";
    model.options["wmPosition"] = "Center";
    LOGFONTW stored = Font(36, true);
    model.bytes["wmLogfont"].assign(reinterpret_cast<const BYTE*>(&stored),
                                    reinterpret_cast<const BYTE*>(&stored) + sizeof stored);
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    devmode.dmPrintQuality = 600;
    const Kvpf::DriverContext context{&model, &devmode, dc_};
    EXPECT_EQ(Kvpf::GetWatermarkPositionCode(context), 0x202);
    EXPECT_EQ(Kvpf::GetWatermarkBorderKind(context), 2);
    LOGFONTW font{};
    EXPECT_TRUE(Kvpf::PrepareWatermarkFont(context, 600, stored, font));
    EXPECT_EQ(font.lfHeight, -300);
    EXPECT_EQ(font.lfEscapement, 450);
    EXPECT_EQ(Kvpf::LightenColour(RGB(200, 0, 100), 50), 0xB17FE3u);
    EXPECT_EQ(Kvpf::LightenColour(RGB(200, 0, 100), 0), 0xFFFFFFu);

    ASSERT_TRUE(Kvpf::CWatermarkInfo::DrawOnDC(context, layout_));
    const auto texts = Calls("TextOutW");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"SAMPLE");

    const std::pair<const char*, std::uint16_t> words[] = {{"center", 0}, {"RightBottom", 0x303}, {"", 0}};
    for (const auto& [word, code] : words) {
        model.options["wmPosition"] = word;
        EXPECT_EQ(Kvpf::GetWatermarkPositionCode(context), code) << word;
    }
    const std::pair<const char*, std::uint16_t> borders[] = {{"Square", 1}, {"Off", 0}, {"Other", 1}};
    for (const auto& [word, kind] : borders) {
        model.options["wmBorder"] = word;
        EXPECT_EQ(Kvpf::GetWatermarkBorderKind(context), kind) << word;
    }
    model.options.erase("WatermarkOptions");
    EXPECT_FALSE(Kvpf::CWatermarkInfo::DrawOnDC(context, layout_));
}

}  // namespace
