// The image-quality pictures: the image-type preview picks its sample from
// the colour, type and quality settings under the page-description language;
// the adjustment sample's palette follows lightness, contrast and saturation
// per area in fixed point, turns grey for monochrome output, and a resource
// shorter than its header says gives no picture instead of a read past it.
#include "pages/qualitypictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/gdi.h"
#include "machine/machine.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/gdi.h"

namespace {

using Kvpf::PaletteEntryBgr;

// Exercises the image-quality pictures from the choice of a resource number down to the pixels
// drawn. The preview tests write settings into the fixture's model, fill the control's two maps
// and compare the picture number it loads. The palette tests change colour tables in place, first
// one range with given amounts, then a whole table with amounts read from settings. The bitmap
// tests feed a hand-built 8-bit resource through the same range adjustment and look at the
// resulting pixels, the palette calls on the device context, and the answer for damaged data.
class ImageTypePreviewTest : public controlstest::ControlsTest {
protected:
    unsigned PictureFor(const std::map<std::string, std::string>& settings)
    {
        // The assignment replaces every setting, so a case that leaves out "PDLKind" really runs
        // without a language and cannot inherit the one before it.
        model_.options = settings;
        Kvpf::CBitmapCtrl_ImageTypePreview preview(nullptr, &dataMgr_, nullptr, "BMP_T009_ImageTypePreview",
                                                    Kvpf::kTextKindTitle);
        // Both maps are filled after the settings are in place, because the picture map depends on
        // the language at this moment. A new control per call keeps one case's map from reaching
        // the next.
        preview.InitPictureMap();
        preview.InitOptionCodeMap();
        return preview.LoadNamedBitmap();
    }
};

TEST_F(ImageTypePreviewTest, PictureFollowsLanguageColourTypeAndQuality)
{
    const struct {
        std::map<std::string, std::string> settings;
        unsigned picture;
    } cases[] = {
        // Expert saturation at the highest quality: key 203.
        {{{"PDLKind", "PS"}, {"OutputColor", "Auto"}, {"GraphicsMode", "Expert"},
          {"RGBColorCorrection", "Saturation"}, {"ImageQuality", "HighQuality"}},
         59049},
        // Colour chosen outright shows the colour sample, as "Auto" does;
        // black and white the grey one.
        {{{"PDLKind", "PS"}, {"OutputColor", "Color"}, {"ImageType", "Photo"}, {"ImageQuality", "HighResolution"}},
         59033},
        {{{"PDLKind", "PS"}, {"OutputColor", "Gray"}, {"ImageType", "Photo"}, {"ImageQuality", "HighResolution"}},
         59030},
        {{{"PDLKind", "PS"}, {"OutputColor", "Auto"}, {"ImageType", "Photo"}, {"ImageQuality", "HighResolution"}},
         59033},
        // A rendering intent without a code: the "Perceptual" pictures.
        {{{"PDLKind", "PS"}, {"OutputColor", "Auto"}, {"GraphicsMode", "Expert"}, {"RGBColorCorrection", "Vivid"},
          {"ImageQuality", "HalfSpeed"}},
         59040},
        // The maker's own language and PCL take the PCL key and pictures.
        {{{"PDLKind", "PLW"}, {"OutputColor", "Auto"}, {"ImageType", "CAD"}, {"ImageQuality", "HighQuality"}}, 59076},
        {{{"PDLKind", "PCL"}, {"OutputColor", "Auto"}, {"ImageAdjustmentMode", "CMSAdjustment"},
          {"ImageQuality", "HighSpeed"}},
         59053},
        {{{"PDLKind", "PCL"}, {"OutputColor", "Auto"}, {"ImageAdjustmentMode", "ComplementaryColorConversion"},
          {"ImageQuality", "HighQuality"}},
         59055},
        // Any other language, or none, shows no picture.
        {{{"PDLKind", "VANTA"}, {"OutputColor", "Auto"}, {"ImageType", "Photo"}}, 0},
        {{{"OutputColor", "Auto"}, {"ImageType", "Photo"}}, 0},
    };
    // The message prints the value of the alphabetically first setting, for example "Expert" for
    // the first case, where "GraphicsMode" sorts before the other names.
    for (const auto& c : cases) EXPECT_EQ(PictureFor(c.settings), c.picture) << c.settings.begin()->second;
}

TEST_F(ImageTypePreviewTest, PicturesChosenWhenMadeStayWhileTheKeyFollowsTheLanguage)
{
    model_.options = {{"PDLKind", "PS"}, {"OutputColor", "Auto"}, {"ImageType", "Standard"}, {"ImageQuality", "Standard"}};
    Kvpf::CBitmapCtrl_ImageTypePreview preview(nullptr, &dataMgr_, nullptr, "BMP_T009_ImageTypePreview",
                                                Kvpf::kTextKindTitle);
    // The map is filled while the language is PostScript, and it is not filled again in this test.
    preview.InitPictureMap();
    preview.InitOptionCodeMap();
    EXPECT_EQ(preview.LoadNamedBitmap(), 59026u);
    // Only the model changes here. The same control must answer 59054 instead of 59026, so the key
    // is worked out from the current settings at each load and not remembered from the first.
    model_.options["PDLKind"] = "PCL";
    model_.options["ImageAdjustmentMode"] = "ICMAdjustment";
    EXPECT_EQ(preview.LoadNamedBitmap(), 59054u);
    model_.options["ImageAdjustmentMode"] = "Recommended";
    // The PostScript pictures of the map, under the PCL key.
    EXPECT_EQ(preview.LoadNamedBitmap(), 59026u);
}

// One row of the matrix test: the three amounts, the output kind, and one colour entry before and
// after. The entries are written blue, green, red and reserved, so {0, 100, 200, 0} is an orange
// with red 200.
struct PaletteCase {
    const char* name;
    int lightness, contrast, saturation;
    bool monochrome;
    PaletteEntryBgr before;  // blue, green, red
    PaletteEntryBgr after;
};

// The reserved byte is compared too. The "unchanged" case carries a 7 there, which has to survive
// the adjustment.
bool SameEntry(const PaletteEntryBgr& a, const PaletteEntryBgr& b)
{
    return a.blue == b.blue && a.green == b.green && a.red == b.red && a.reserved == b.reserved;
}

// Lightness 100 adds 50, so blue 100 becomes 150 while green gives 99.1 + 50, cut to 149.
// Saturation -100 moves each channel half the way to the grey: blue 0 ends at 59, so the grey is
// about 118 and green 100 ends at 109. Results outside 0 to 255 stop at the nearer end, as green
// 240 does at 255.
TEST(PaletteAdjustmentTest, EntriesFollowTheFixedPointMatrix)
{
    const PaletteCase cases[] = {
        {"unchanged", 0, 0, 0, false, {10, 20, 30, 7}, {10, 20, 30, 7}},
        // Offset 50; green's own coefficient is 0.991.
        {"lightness", 100, 0, 0, false, {100, 100, 100, 0}, {150, 149, 150, 0}},
        {"lightness clamps", 100, 0, 0, false, {10, 240, 250, 0}, {60, 255, 255, 0}},
        {"beyond the limit acts as the limit", 250, 0, 0, false, {100, 100, 100, 0}, {150, 149, 150, 0}},
        // c = 1.3, offset -76.5 of which the upper bits give -77.
        {"contrast", 0, 100, 0, false, {128, 128, 128, 0}, {90, 88, 90, 0}},
        {"contrast clamps below one to zero", 0, 100, 0, false, {20, 50, 200, 0}, {0, 0, 151, 0}},
        // s = 0.5: halfway to the grey.
        {"saturation down", 0, 0, -100, false, {0, 100, 200, 0}, {59, 109, 160, 0}},
        {"saturation up", 0, 0, 100, false, {0, 100, 200, 0}, {0, 79, 255, 0}},
        {"darker and flatter", -100, -100, 0, false, {30, 20, 10, 0}, {50, 40, 30, 0}},
        // Monochrome ignores saturation and ends grey.
        {"monochrome", 0, 0, 100, true, {0, 100, 200, 0}, {(200 * 85 + 100 * 86) / 256, 0, 0, 0}},
    };
    for (const PaletteCase& c : cases) {
        // A fresh table of zeros per case. AdjustPaletteRange works in place, so a reused table
        // would carry the last result into the next case.
        PaletteEntryBgr table[256] = {};
        table[5] = c.before;
        // First and last index are both inclusive: 5 to 5 changes exactly one entry.
        Kvpf::AdjustPaletteRange(table, 5, 5, c.lightness, c.contrast, c.saturation, c.monochrome);
        PaletteEntryBgr expected = c.after;
        // The monochrome row gives its grey in blue alone, (200 * 85 + 100 * 86) / 256 = 100, and
        // it is copied to the other channels here. The weights 85, 86 and 85 add up to 256, so
        // white stays white.
        if (c.monochrome) expected.green = expected.red = expected.blue;
        EXPECT_TRUE(SameEntry(table[5], expected))
            << c.name << ": " << int(table[5].blue) << "," << int(table[5].green) << "," << int(table[5].red);
        // The neighbour must still be zero. In the lightness cases a range starting one entry too
        // early would turn it into 50.
        EXPECT_TRUE(SameEntry(table[4], PaletteEntryBgr{})) << c.name << ": outside the range";
    }
}

// The borders are checked from both sides: entries 2 to 97 take the image settings, 98 to 113 the
// text settings, and 114 starts the graphics settings. "LightnessAll" is 100 as well, so entry 114
// staying at 100 shows that "Each" ignores it.
TEST(PaletteAdjustmentTest, EachAreaFollowsItsOwnSettingsAndTheFirstTwoEntriesNever)
{
    testsupport::MapDeviceModelMgr model;
    testsupport::MapDataMgr data(&model);
    model.options = {{"ElementSettingsMode", "Each"}, {"LightnessImage", "100"}, {"LightnessText", "-100"},
                     {"LightnessGraph", "0"},         {"LightnessAll", "100"}};
    PaletteEntryBgr table[256];
    for (auto& entry : table) entry = {100, 100, 100, 0};
    Kvpf::AdjustPalette(data, table);
    EXPECT_EQ(table[0].red, 100);
    EXPECT_EQ(table[1].red, 100);
    EXPECT_EQ(table[2].red, 150);
    EXPECT_EQ(table[97].red, 150);
    // Text lightness -100 takes 50 away: 100 becomes 50, right after the last image entry at 150.
    EXPECT_EQ(table[98].red, 50);
    EXPECT_EQ(table[113].red, 50);
    EXPECT_EQ(table[114].red, 100);
    EXPECT_EQ(table[128].red, 100);

    model.options["ElementSettingsMode"] = "All";
    model.options["OutputColor"] = "Gray";
    model.options["SaturationAll"] = "100";
    // The table was changed in place above, so it is filled again before the second run.
    // "LightnessAll" is still 100 from the first setup.
    for (auto& entry : table) entry = {0, 100, 200, 0};
    Kvpf::AdjustPalette(data, table);
    // Lightness acts first, turning blue 0, green 100 and red 200 into 50, 149 and 250. The grey
    // is then (300 * 85 + 149 * 86) / 256 = 38314 / 256, cut to 149. "SaturationAll" is 100 but
    // must not show in monochrome output.
    const std::uint8_t grey = static_cast<std::uint8_t>(((50 + 250) * 85 + 149 * 86) / 256);
    EXPECT_TRUE(SameEntry(table[2], PaletteEntryBgr{grey, grey, grey, 0}))
        << int(table[2].blue) << "," << int(table[2].green) << "," << int(table[2].red);
    EXPECT_TRUE(SameEntry(table[1], PaletteEntryBgr{0, 100, 200, 0}));
}

// A packed 8-bit bitmap: header, 256-entry table, rows of 4 x 2 pixels using
// entries 2 and 3.
std::vector<BYTE> PaletteResource(DWORD headerSize = 40, WORD bits = 8, DWORD coloursUsed = 0)
{
    // 1024 bytes hold 256 entries of 4 bytes, and 8 bytes hold two rows of four pixels. Rows of a
    // bitmap are padded to 4 bytes, which a width of 4 already meets. With the default header the
    // whole is 40 + 1024 + 8 = 1072 bytes.
    std::vector<BYTE> out(headerSize + 1024 + 8);
    BITMAPINFOHEADER header{};
    header.biSize = headerSize;
    header.biWidth = 4;
    header.biHeight = 2;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biCompression = BI_RGB;
    // Zero means the full table for the depth, which is 256 entries at 8 bits.
    header.biClrUsed = coloursUsed;
    // All 40 bytes are copied even when headerSize is 12. The two entries then land on bytes 20 to
    // 27, over the image size and the horizontal resolution, so width, height and depth stay
    // readable.
    std::memcpy(out.data(), &header, sizeof header);
    BYTE* table = out.data() + headerSize;
    const BYTE entry2[4] = {100, 100, 100, 0};
    const BYTE entry3[4] = {0, 0, 200, 0};
    // Entry 2 starts at 2 * 4 = 8 and entry 3 at 12. The bytes run blue, green, red, reserved,
    // which makes entry 3 a red of 200.
    std::memcpy(table + 8, entry2, 4);
    std::memcpy(table + 12, entry3, 4);
    const BYTE rows[8] = {2, 2, 3, 3, 3, 3, 2, 2};
    std::memcpy(out.data() + headerSize + 1024, rows, sizeof rows);
    return out;
}

class PaletteBitmapTest : public testsupport::MachineTest {};

TEST_F(PaletteBitmapTest, RecolouredPictureShowsTheComputedColours)
{
    // A header larger than 40 bytes: the table starts at the header's size.
    const std::vector<BYTE> resource = PaletteResource(52, 8, 256);
    // The callback receives the colour table before the picture is made. Adding 50 turns entry 2
    // into red 150, green 149, blue 150, and entry 3 into red 250, green 50, blue 50.
    HBITMAP bitmap = Kvpf::BuildRecolouredBitmap(nullptr, resource.data(), resource.size(), [](PaletteEntryBgr* t) {
        Kvpf::AdjustPaletteRange(t, 2, 127, 100, 0, 0, false);
    });
    ASSERT_NE(bitmap, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Bottom-up rows: the first stored row is the picture's lower one.
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(150, 149, 150));
    // The lower row is stored as 2, 2, 3, 3, so column 2 shows entry 3. The upper row is 3, 3, 2,
    // 2, the other way round.
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(250, 50, 50));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(250, 50, 50));
    EXPECT_EQ(GetPixel(dc, 3, 0), RGB(150, 149, 150));
    // The bitmap leaves the device context before either is deleted, since GDI objects must not be
    // deleted while selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST_F(PaletteBitmapTest, TheRecolouredPaletteIsSelectedRealizedAndPutBackWhileTheRowsAreSet)
{
    // Counted before the build, so that a palette left behind shows up in the comparison further
    // down.
    const std::size_t palettesBefore = machine::GdiObjectCount(machine::GdiObjectKind::Palette);
    const std::vector<BYTE> resource = PaletteResource();
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Clears the journal so that it holds just the calls made by the build below.
    machine::ClearDcJournal(memory);
    HBITMAP bitmap = Kvpf::BuildRecolouredBitmapOn(memory, screen, resource.data(), resource.size(),
                                                   [](PaletteEntryBgr* t) {
                                                       Kvpf::AdjustPaletteRange(t, 2, 127, 100, 0, 0, false);
                                                   });
    ASSERT_NE(bitmap, nullptr);
    const auto journal = machine::DcJournal(memory);
    std::vector<std::string> calls;
    for (const auto& call : journal) calls.push_back(call.call);
    // The order matters: the palette is realized while it is selected, and the second
    // SelectPalette puts the former one back, after which the temporary palette can be deleted.
    ASSERT_EQ(calls, (std::vector<std::string>{"SelectPalette", "RealizePalette", "SelectPalette"}));
    // Foreground, all 256 entries, the recoloured ones in red, green, blue
    // order; entries 0 and 1 as stored.
    EXPECT_EQ(journal[0].flags, 0u);
    // A PALETTEENTRY runs red, green, blue, flags, while the bitmap's table runs blue, green, red.
    // A build that copied the bytes straight across would swap red and blue, which entry 3 reveals
    // with 250, 50, 50.
    ASSERT_EQ(journal[0].input.size(), 256 * sizeof(PALETTEENTRY));
    PALETTEENTRY entries[4]{};
    std::memcpy(entries, journal[0].input.data(), sizeof entries);
    EXPECT_EQ((std::vector<int>{entries[0].peRed, entries[0].peGreen, entries[0].peBlue}),
              (std::vector<int>{0, 0, 0}));
    EXPECT_EQ((std::vector<int>{entries[2].peRed, entries[2].peGreen, entries[2].peBlue}),
              (std::vector<int>{150, 149, 150}));
    EXPECT_EQ((std::vector<int>{entries[3].peRed, entries[3].peGreen, entries[3].peBlue}),
              (std::vector<int>{250, 50, 50}));
    // Nothing to map on a true-colour display; the stock palette comes back.
    EXPECT_EQ(journal[1].result, 0);
    // The default palette has 20 entries, so this size tells it apart from the 256-entry palette
    // of the first call.
    EXPECT_EQ(journal[2].input.size(), 20 * sizeof(PALETTEENTRY));
    EXPECT_EQ(GetCurrentObject(memory, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Palette), palettesBefore);

    // The picture is the reference's kind and shows the recoloured table.
    BITMAP shape{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof shape, &shape), static_cast<int>(sizeof shape));
    // The result takes the depth of the screen's device context and not the 8 bits of the
    // resource.
    EXPECT_EQ(shape.bmBitsPixel, 32);
    HGDIOBJ old = SelectObject(memory, bitmap);
    EXPECT_EQ(GetPixel(memory, 2, 1), RGB(250, 50, 50));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

TEST_F(PaletteBitmapTest, ShortOrOtherDepthResourcesGiveNoPicture)
{
    // The complete resource is 1072 bytes. The cases cut it to 1071, where the last pixel is
    // missing, to 1040, where the table should reach 1064, and to 39, one byte short of the
    // header.
    const std::vector<BYTE> whole = PaletteResource();
    std::vector<BYTE> wrongDepth = PaletteResource(40, 24, 256);
    std::vector<BYTE> smallHeader = PaletteResource(12);
    const struct {
        const char* name;
        const BYTE* data;
        std::size_t size;
        Kvpf::PaletteBitmapKind kind;
    } cases[] = {
        {"whole", whole.data(), whole.size(), Kvpf::PaletteBitmapKind::Palette},
        {"no room for the rows", whole.data(), whole.size() - 1, Kvpf::PaletteBitmapKind::Broken},
        {"table cut short", whole.data(), 40 + 1000, Kvpf::PaletteBitmapKind::Broken},
        {"header cut short", whole.data(), 39, Kvpf::PaletteBitmapKind::Broken},
        {"256 colours claimed at 24 bits", wrongDepth.data(), wrongDepth.size(), Kvpf::PaletteBitmapKind::Broken},
        {"header below 40 bytes", smallHeader.data(), smallHeader.size(), Kvpf::PaletteBitmapKind::Broken},
    };
    for (const auto& c : cases) {
        // A copy of exactly the given size, so a read past it is caught.
        std::vector<BYTE> copy(c.data, c.data + c.size);
        EXPECT_EQ(Kvpf::ClassifyPaletteBitmap(copy.data(), copy.size()), c.kind) << c.name;
        // A null callback is accepted: the whole resource still gives a bitmap, with its table as
        // stored.
        HBITMAP bitmap = Kvpf::BuildRecolouredBitmap(nullptr, copy.data(), copy.size(), nullptr);
        EXPECT_EQ(bitmap != nullptr, c.kind == Kvpf::PaletteBitmapKind::Palette) << c.name;
        if (bitmap != nullptr) DeleteObject(bitmap);
    }
    // With no colours claimed, 24 bits is an ordinary picture without a palette. The same depth
    // claiming 256 colours counts as broken above.
    std::vector<BYTE> trueColour = PaletteResource(40, 24, 0);
    EXPECT_EQ(Kvpf::ClassifyPaletteBitmap(trueColour.data(), trueColour.size()), Kvpf::PaletteBitmapKind::NotPalette);
}

}  // namespace
