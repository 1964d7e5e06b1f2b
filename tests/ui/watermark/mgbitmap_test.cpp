// Watermark pictures: .bmp files of every depth and header load to the same
// 24-bit bottom-up DIB, damaged files fail cleanly, and the density, grey
// and shrink steps change the pixels as the painter expects.
#include "watermark/minigdi/mgbitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "machine/gdi.h"
#include "machine/machine.h"
#include "support/canvas.h"
#include "support/machine_fixture.h"

namespace {

using Kvpf::CBitmap;
using watermarktest::BmpShape;
using watermarktest::BuildBmp;
using watermarktest::Le32;
using watermarktest::Palette;

// Keeps a drawing context open for the whole of each test. The canvas, the paint context and the
// graphics object each need the one before, so they are made in that order and released in
// reverse.
class WatermarkBitmap : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        canvas_ = std::make_unique<testsupport::Canvas>(4, 4);
        dc_ = std::make_unique<Kvpf::CPaintDC>(canvas_->Dc(), nullptr);
        graphics_ = std::make_unique<Kvpf::CGraphics>(*dc_);
    }
    void TearDown() override
    {
        graphics_.reset();
        dc_.reset();
        canvas_.reset();
        MachineTest::TearDown();
    }

    // Writes the host file behind the machine's path and returns the machine's path. Each call
    // overwrites the same file, so a bitmap has to be loaded before the next one is written.
    std::u16string Write(const std::string& bytes)
    {
        WriteHostFile(Host(u"C:\\pictures\\wm.bmp"), bytes);
        return u"C:\\pictures\\wm.bmp";
    }

    // The 24-bit pixel (x, y counted from the top) as 0x00RRGGBB.
    static std::uint32_t Pixel(const CBitmap& bitmap, int x, int y)
    {
        const Kvpf::DibRef dib = bitmap.Dib();
        // Rows are padded to four bytes: 5 pixels take 15 bytes and a stride of 16.
        const std::size_t stride = ((static_cast<std::size_t>(bitmap.width) * 3 + 3) / 4) * 4;
        // The rows are stored bottom-up, so the top row (y = 0) is the last in memory, at height -
        // 1.
        const BYTE* p = dib.rows + static_cast<std::size_t>(bitmap.height - 1 - y) * stride +
                        static_cast<std::size_t>(x) * 3;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16);
    }

    std::unique_ptr<testsupport::Canvas> canvas_;
    std::unique_ptr<Kvpf::CPaintDC> dc_;
    std::unique_ptr<Kvpf::CGraphics> graphics_;
};

// Left half red, right half blue, the top row green.
std::uint32_t Stripes(int x, int y, int width) { return y == 0 ? 0x00FF00u : x < width / 2 ? 0xFF0000u : 0x0000FFu; }

TEST_F(WatermarkBitmap, EveryDepthAndHeaderLoadsToTheSame24BitPicture)
{
    // The same 4 x 3 picture in each form. In the 4-bit case the header gives 0 colours used,
    // which stands for the full table of 16; the 8-bit case gives 3 and carries just those.
    const struct Case {
        const char* name;
        BmpShape shape;
        std::string palette;
        std::uint16_t colours;
    } cases[] = {
        {"24 bit", {4, 3, 24}, {}, 0},
        {"32 bit", {4, 3, 32}, {}, 0},
        {"top-down", {4, -3, 24}, {}, 0},
        {"V4 header", {4, 3, 24, 108}, {}, 0},
        {"V5 header", {4, 3, 24, 124}, {}, 0},
        {"8 bit, 3 colours used", {4, 3, 8, 40, 3780, 3}, Palette({0xFF0000, 0x0000FF, 0x00FF00}), 3},
        {"4 bit, full table", {4, 3, 4}, Palette({0xFF0000, 0x0000FF, 0x00FF00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool indexed = !c.palette.empty();
        // For a picture with a colour table the builder wants indexes, so red, blue and green
        // become 0, 1 and 2, the order of both palettes above.
        const std::string file = BuildBmp(c.shape, [&](int x, int y) -> std::uint32_t {
            std::uint32_t colour = Stripes(x, y, 4);
            if (!indexed) return colour;
            return colour == 0xFF0000u ? 0 : colour == 0x0000FFu ? 1 : 2;
        }, c.palette);
        CBitmap bitmap(Write(file));
        ASSERT_TRUE(bitmap.Load());
        ASSERT_TRUE(bitmap.valid);
        EXPECT_EQ(bitmap.width, 4);
        EXPECT_EQ(bitmap.height, 3);
        // The count describes the table of the file that was read, although the loaded picture
        // itself has 24 bits and no table.
        EXPECT_EQ(bitmap.colourCount, c.colours);
        EXPECT_EQ(bitmap.Dib().info->bmiHeader.biBitCount, 24);
        // Three pixels are enough to notice a mistake: the green top row shows a picture turned
        // upside down, and red on the left against blue on the right shows mirrored rows or
        // swapped colour bytes.
        EXPECT_EQ(Pixel(bitmap, 0, 0), 0x00FF00u);
        EXPECT_EQ(Pixel(bitmap, 0, 2), 0xFF0000u);
        EXPECT_EQ(Pixel(bitmap, 3, 2), 0x0000FFu);
    }
}

TEST_F(WatermarkBitmap, AColourTableIsRealizedForTheConversionAndTheContextsPaletteComesBack)
{
    // Counted before any picture is loaded, so that a palette left undeleted by a load shows as a
    // higher count below.
    const std::size_t palettesBefore = machine::GdiObjectCount(machine::GdiObjectKind::Palette);
    const struct Case {
        const char* name;
        BmpShape shape;
        std::string palette;
        std::vector<PALETTEENTRY> selected;  // none: no palette is made
    } cases[] = {
        {"8 bit, 3 colours used", {4, 3, 8, 40, 3780, 3}, Palette({0xFF0000, 0x0000FF, 0x00FF00}),
         {{255, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}}},
        {"24 bit", {4, 3, 24}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool indexed = !c.palette.empty();
        const std::string file = BuildBmp(c.shape, [&](int x, int y) -> std::uint32_t {
            const std::uint32_t colour = Stripes(x, y, 4);
            if (!indexed) return colour;
            return colour == 0xFF0000u ? 0 : colour == 0x0000FFu ? 1 : 2;
        }, c.palette);
        // The canvas is shared by the cases, so the calls of the case before must not be counted
        // in this one.
        machine::ClearDcJournal(canvas_->Dc());
        CBitmap bitmap(Write(file));
        ASSERT_TRUE(bitmap.Load());
        ASSERT_TRUE(bitmap.valid);
        EXPECT_EQ(Pixel(bitmap, 3, 2), 0x0000FFu);

        std::vector<machine::DcCall> palettes;
        // Keeps just the calls with "Palette" in their name; the conversion's other drawing calls
        // are of no interest here.
        for (const auto& call : machine::DcJournal(canvas_->Dc()))
            if (call.call.find("Palette") != std::string::npos) palettes.push_back(call);
        EXPECT_EQ(GetCurrentObject(canvas_->Dc(), OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
        EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Palette), palettesBefore);
        if (c.selected.empty()) {
            EXPECT_TRUE(palettes.empty());
            continue;
        }
        // Selected in the foreground, realised (nothing to map on the
        // true-colour canvas), then the stock palette selected back.
        ASSERT_EQ(palettes.size(), 3u);
        EXPECT_EQ(palettes[0].call, "SelectPalette");
        EXPECT_EQ(palettes[0].flags, 0u);
        ASSERT_EQ(palettes[0].input.size(), c.selected.size() * sizeof(PALETTEENTRY));
        EXPECT_EQ(std::memcmp(palettes[0].input.data(), c.selected.data(), palettes[0].input.size()), 0);
        EXPECT_EQ(palettes[1].call, "RealizePalette");
        EXPECT_EQ(palettes[1].result, 0);
        EXPECT_EQ(palettes[2].call, "SelectPalette");
        // The call that puts the old palette back carries the stock palette's 20 entries, unlike
        // the 3 of the picture's own.
        EXPECT_EQ(palettes[2].input.size(), 20 * sizeof(PALETTEENTRY));
    }
}

TEST_F(WatermarkBitmap, OneBitPictureAndZeroResolution)
{
    // Nine one-bit pixels need a second byte in each row, and pixel 8 is the first bit of it. Odd
    // columns are white and even ones black, so pixels 7 and 8 lie on either side of the byte
    // border.
    BmpShape shape{9, 2, 1, 40, 0};
    CBitmap bitmap(Write(BuildBmp(shape, [](int x, int) -> std::uint32_t { return x % 2; },
                                  Palette({0x000000, 0xFFFFFF}))));
    ASSERT_TRUE(bitmap.Load());
    // A resolution of 0 in the file is replaced by 3780 pixels per metre, about 96 per inch.
    EXPECT_EQ(bitmap.pixelsPerMetreX, 3780);
    EXPECT_EQ(bitmap.pixelsPerMetreY, 3780);
    EXPECT_EQ(bitmap.colourCount, 2);
    EXPECT_EQ(Pixel(bitmap, 0, 1), 0u);
    EXPECT_EQ(Pixel(bitmap, 8, 1), 0u);
    EXPECT_EQ(Pixel(bitmap, 7, 0), 0xFFFFFFu);
}

TEST_F(WatermarkBitmap, DamagedFilesFailWithoutAPicture)
{
    // The damaged files are made from this one by changing single fields. After the 14-byte file
    // header the width is at byte 18, the height at 22 and the bit count at 28.
    const std::string good = BuildBmp({4, 3, 24}, [](int, int) { return 0u; });
    std::string noMagic = good;
    noMagic[0] = 'X';
    std::string hugeWidth = good;
    hugeWidth.replace(18, 4, Le32(70000));
    std::string hugeHeight = good;
    hugeHeight.replace(22, 4, Le32(0x7FFFFFFF));
    std::string tooManyColours = BuildBmp({4, 3, 8, 40, 3780, 300}, [](int, int) { return 0u; }, Palette({0, 0}));
    // The header claims 200 colours, a table of 800 bytes, while the file holds no table at all
    // and ends long before that.
    std::string tableBeyondFile = BuildBmp({2, 1, 8, 40, 3780, 200}, [](int, int) { return 0u; });
    std::string zeroBits = good;
    zeroBits.replace(28, 2, std::string(2, '\0'));
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no BM", noMagic},
        {"short info header", good.substr(0, 30)},
        {"rows cut off", good.substr(0, good.size() - 10)},
        {"row wider than 65,536 pixels", hugeWidth},
        {"height beyond the file", hugeHeight},
        {"more than 256 colours", tooManyColours},
        {"colour table beyond the file", tableBeyondFile},
        {"bit count 0", zeroBits},
    };
    // A failed load must also leave an object that refuses later steps, so that a caller who
    // overlooks the result does not change pixels that are not there.
    for (const auto& c : cases) {
        CBitmap bitmap(Write(c.bytes));
        EXPECT_FALSE(bitmap.Load()) << c.name;
        EXPECT_FALSE(bitmap.valid) << c.name;
        EXPECT_FALSE(bitmap.ApplyDensity(50)) << c.name;
    }
    CBitmap missing(u"C:\\pictures\\none.bmp");
    EXPECT_FALSE(missing.Load());
}

TEST_F(WatermarkBitmap, DensityGreyAndScaleChangeThePixels)
{
    CBitmap bitmap(Write(BuildBmp({5, 3, 24}, [](int x, int) -> std::uint32_t { return x == 0 ? 0x000000u : 0x646464u; })));
    ASSERT_TRUE(bitmap.Load());
    // A density of 100 leaves the pixels as they are, so the next step still starts from 0 and
    // 100.
    ASSERT_TRUE(bitmap.ApplyDensity(100));
    EXPECT_EQ(Pixel(bitmap, 0, 0), 0u);
    ASSERT_TRUE(bitmap.ApplyDensity(50));
    // Each value moves towards white: 255 - (255 - v) x 50 / 100, with the fraction cut off. For 0
    // that is 127.5, so 127; for 100 it is 177.5, so 177.
    EXPECT_EQ(Pixel(bitmap, 0, 0), 0x7F7F7Fu);  // 0 -> 127
    EXPECT_EQ(Pixel(bitmap, 1, 0), 0xB1B1B1u);  // 100 -> 177

    // Only shrinking is done. Other factors report success and leave the size alone.
    for (double ignored : {2.0, 0.0}) {
        ASSERT_TRUE(bitmap.Scale(ignored));
        EXPECT_EQ(bitmap.width, 5);
        EXPECT_EQ(bitmap.height, 3);
    }
    ASSERT_TRUE(bitmap.Scale(0.5));
    // Halves are rounded up: 5 x 0.5 = 2.5 gives 3, and 3 x 0.5 = 1.5 gives 2.
    EXPECT_EQ(bitmap.width, 3);
    EXPECT_EQ(bitmap.height, 2);
    EXPECT_EQ(bitmap.Dib().info->bmiHeader.biWidth, 3);
    // Three pixels take 9 bytes, padded to 12, for each of the two rows.
    EXPECT_EQ(bitmap.Dib().info->bmiHeader.biSizeImage, 2u * 12u);
    EXPECT_EQ(Pixel(bitmap, 0, 1), 0x7F7F7Fu);

    CBitmap red(Write(BuildBmp({1, 1, 24}, [](int, int) { return 0xFF0000u; })));
    ASSERT_TRUE(red.Load());
    ASSERT_TRUE(red.ToGrey());
    // Memory order blue, green, red: 0.3 x 0 + 0.6 x 0 + 0.1 x 255.
    EXPECT_EQ(Pixel(red, 0, 0), 0x191919u);
}

}  // namespace
