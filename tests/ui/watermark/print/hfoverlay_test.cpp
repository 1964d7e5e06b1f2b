// The header/footer's texts and the PCL/PLW overlay's placement and picture
// reading: the positional date formats, the ANSI cut of names, the login
// name's fall-backs, text boxes anchored or repeated over a page area, and
// .bmp files read into a packed DIB (damaged ones refused).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../bmp_builder.h"
#include "devmode_map_model.h"
#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"
#include "watermark/print/dibfile.h"
#include "watermark/print/hftext.h"
#include "watermark/print/overlayplace.h"
#include "win/memory.h"
#include "win/registry.h"

namespace {

using Kvpf::PositionalArg;

// The number in a placeholder picks the argument, so a locale's format can reorder the same three
// arguments; bare ones such as %s and %d take them in turn. Capacity counts the terminator: the
// ten characters of 05/07/2024 need 11. A capacity of 0 sets no limit, as the uncapped rows show.
TEST(PositionalFormat, DatesAndLiteralsAsTheLocaleOrdersThem)
{
    // The year is a number, and the month and day are texts that carry their leading zero, so the
    // kind of each argument must match the placeholder's letter: d for the first, s for the other
    // two.
    const PositionalArg date[] = {std::int32_t{2024}, std::u16string_view(u"05"), std::u16string_view(u"07")};
    struct Case {
        const char16_t* format;
        std::size_t capacity;
        std::vector<PositionalArg> args;
        const char16_t* expected;
    } cases[] = {
        {u"%2s/%3s/%1d", 11, {std::begin(date), std::end(date)}, u"05/07/2024"},
        {u"%3s/%2s/%1d", 11, {std::begin(date), std::end(date)}, u"07/05/2024"},
        {u"%1d/%2s/%3s", 11, {std::begin(date), std::end(date)}, u"2024/05/07"},
        {u"%%%1d", 0, {std::int32_t{7}}, u"%7"},
        {u"%1s", 3, {std::u16string_view(u"abcd")}, u""},
        // A too long item is left out, a later one that fits is kept.
        {u"%1s-%2s", 4, {std::u16string_view(u"abcd"), std::u16string_view(u"xy")}, u"-xy"},
        {u"%s and %d", 0, {std::u16string_view(u"one"), std::int32_t{-2}}, u"one and -2"},
        // Upper-case placeholders take their argument and write nothing; a
        // number beyond the placeholders stays as written.
        {u"%1S%2d %5s", 0, {std::u16string_view(u"hidden"), std::int32_t{4}}, u"4 %5s"},
        {u"100% sure %q", 0, {}, u"100% sure %q"},
        // A text argument where a number is asked writes nothing.
        {u"<%1d>", 0, {std::u16string_view(u"7")}, u"<>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kvpf::FormatPositionalString(c.capacity, c.format, c.args), c.expected)
            << std::string(c.format, c.format + std::char_traits<char16_t>::length(c.format));
}

TEST(PositionalFormat, PlaceholdersStopAtNineteenItems)
{
    std::u16string format;
    std::vector<PositionalArg> args;
    for (int i = 0; i < 12; ++i) format += u"%d,";
    // There are as many arguments as placeholders, so the last two %d stay literal because of the
    // item limit and not for want of a value.
    for (int i = 0; i < 12; ++i) args.emplace_back(std::int32_t{i});
    // 19 items: ten placeholders and nine literals; the rest is literal text.
    EXPECT_EQ(Kvpf::FormatPositionalString(0, format, args), u"0,1,2,3,4,5,6,7,8,9,%d,%d,");
}

TEST(PositionalFormat, ThePageNumberReplacesPercentDOnly)
{
    EXPECT_EQ(Kvpf::FormatPageNumber(u"Page %d", 3), u"Page 3");
    // Page text may hold other percent sequences; %s, %n and %x must come through as written,
    // since no argument stands behind them.
    EXPECT_EQ(Kvpf::FormatPageNumber(u"%s %n %d/%x", 12), u"%s %n 12/%x");
}

class HeaderFooterNames : public testsupport::MachineTest {};

TEST_F(HeaderFooterNames, NamesAreCutToWholeAnsiCharacters)
{
    std::u16string out;
    EXPECT_EQ(Kvpf::CopyTruncatedAnsi(u"J\u00fcrgen M\u00fcller", out, 63), 13u);
    EXPECT_EQ(out, u"J\u00fcrgen M\u00fcller");
    EXPECT_EQ(Kvpf::CopyTruncatedAnsi(u"abcdef", out, 4), 4u);
    EXPECT_EQ(out, u"abcd");
    // A character without an ANSI form becomes "?".
    EXPECT_EQ(Kvpf::CopyTruncatedAnsi(u"\u4e2d\u6587", out, 31), 2u);
    // Each of the two characters is replaced by a single question mark, which is why the count is
    // 2.
    EXPECT_EQ(out, u"??");
}

TEST_F(HeaderFooterNames, TheLoginNameFallsBackToTheRegistryAndThenUnknownUser)
{
    struct Case {
        const char* user;
        const char16_t* registry;  // null: no value
        // The return value tells whether the login name was usable as a source, not whether a real
        // name came out: the blank name gives true together with UnknownUser, while SYSTEM gives
        // false even when the registry supplies Grace.
        bool login;
        const char16_t* expected;
    } cases[] = {
        {"Ada", nullptr, true, u"Ada"},
        // A name of blanks: ideographic ones, as the machine refuses a name
        // that begins or ends with a plain blank (no folder name does).
        {"\xE3\x80\x80\xE3\x80\x80", nullptr, true, u"UnknownUser"},
        {"SYSTEM", u"Grace", false, u"Grace"},
        {"SYSTEM", nullptr, false, u"UnknownUser"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(machine::SetSetting("user", c.user));
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The value from an earlier case has to go first, or the last case would still find Grace.
        // The result is not checked because the value may not exist yet.
        RegDeleteValueW(key, u"DefaultUserName");
        if (c.registry != nullptr) {
            const std::u16string value = c.registry;
            // The size is in bytes and includes the terminator: Grace takes (5 + 1) * 2 = 12.
            RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * 2));
        }
        RegCloseKey(key);
        std::u16string name;
        EXPECT_EQ(Kvpf::GetLoginUserName(name), c.login) << c.user;
        EXPECT_EQ(name, c.expected) << c.user;
    }
}

TEST(OverlayPlacement, AnchoredAndRepeatedBoxes)
{
    const Kvpf::GdiOverlayContext headerFooter{nullptr, nullptr, 1};
    Kvpf::TextPlacement p;
    // With 0x0303 the box is drawn once against the far edges: x = 1000 - 200 and y = 800 - 50.
    EXPECT_EQ(Kvpf::ComputeTextPlacement(headerFooter, 1000, 800, 200, 50, 0, 0, 0x0303, p), 1);
    EXPECT_FLOAT_EQ(p.x, 800);
    EXPECT_FLOAT_EQ(p.y, 750);

    // With an anchor of 0 the box repeats until the area is covered, partial boxes included: 1000
    // / 300 rounds up to 4 columns and 800 / 300 to 3 rows, so 12 copies.
    EXPECT_EQ(Kvpf::ComputeTextPlacement(headerFooter, 1000, 800, 300, 300, 0, 0, 0, p), 12);
    EXPECT_EQ(p.columns, 4);
    EXPECT_EQ(p.rows, 3);
    float x = 0, y = 0;
    // Copies are numbered along the rows: 5 is column 5 % 4 = 1 and row 5 / 4 = 1, hence one step
    // of 300 each way. Counting down the columns would give y = 600.
    ASSERT_EQ(Kvpf::PlaceCopyPoint(p, 0, 0, 5, x, y), 0);
    EXPECT_FLOAT_EQ(x, 300);
    EXPECT_FLOAT_EQ(y, 300);
    // Valid indexes run from 0 to 11, so the copy count itself is the first one refused.
    EXPECT_EQ(Kvpf::PlaceCopyPoint(p, 0, 0, 12, x, y), -1);

    // 135 degrees folds to 45 for the box.
    Kvpf::TextPlacement a, b;
    Kvpf::ComputeTextPlacement(headerFooter, 1000, 800, 200, 50, 135, 0, 0, a);
    Kvpf::ComputeTextPlacement(headerFooter, 1000, 800, 200, 50, 45, 0, 0, b);
    EXPECT_FLOAT_EQ(a.stepX, b.stepX);
    EXPECT_FLOAT_EQ(a.stepY, b.stepY);
}

TEST(OverlayPlacement, EmptyOrTinyBoxesDrawFewCopiesOrNone)
{
    const Kvpf::GdiOverlayContext headerFooter{nullptr, nullptr, 1};
    Kvpf::TextPlacement p;
    // A box without extent has no step to divide the area by; it yields no copies, and the next
    // call shows that one zero side is enough, even when anchored.
    EXPECT_EQ(Kvpf::ComputeTextPlacement(headerFooter, 4961, 7016, 0, 0, 0, 0, 0, p), 0);
    EXPECT_EQ(Kvpf::ComputeTextPlacement(headerFooter, 4961, 7016, 0, 40, 0, 0, 0x0101, p), 0);
    // Boxes of 1 by 1 would need 4961 * 7016, almost 35 million copies, so the count must be
    // capped.
    EXPECT_LE(Kvpf::ComputeTextPlacement(headerFooter, 4961, 7016, 1, 1, 0, 0, 0, p), Kvpf::kMaxTextCopies);
}

// The watermark's offsets: wmHorizontal and wmVertical in tenths of a
// millimetre scaled to the page area; a zero imageable extent gives 0.
TEST(OverlayPlacement, WatermarkOffsetsScaleToThePageArea)
{
    wmprinttest::DevmodeMapModel model;
    model.options = {{"PaperSize", "A4"}, {"Orientation", "Portrait"}, {"wmHorizontal", "100"}, {"wmVertical", "-50"}};
    // The expected values take the width from the third entry and the height from the first. These
    // are thousandths of a millimetre, so 210000 becomes the 2100 tenths that divide the
    // horizontal offset: 100 * 4961 / 2100 is about 236.24.
    model.optionAttributes[{"PaperSize", "A4", "ImageableArea"}] = {"297000", "0", "210000", "0"};
    const Kvpf::GdiOverlayContext watermark{&model, nullptr, 0};
    float dx = 0, dy = 0;
    ASSERT_TRUE(Kvpf::GetWatermarkOffset(watermark, 4961, 7016, dx, dy));
    EXPECT_NEAR(dx, 100 * 4961 / 2100.0, 0.01);
    EXPECT_NEAR(dy, -50 * 7016 / 2970.0, 0.01);
    model.optionAttributes[{"PaperSize", "A4", "ImageableArea"}] = {"0", "0", "0", "0"};
    // Zero extents still count as success, with offsets of 0 instead of a division by zero.
    ASSERT_TRUE(Kvpf::GetWatermarkOffset(watermark, 4961, 7016, dx, dy));
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // A missing option is different from a zero extent: the model's lookup returns E_FAIL and the
    // whole call reports false.
    model.options.erase("wmVertical");
    EXPECT_FALSE(Kvpf::GetWatermarkOffset(watermark, 4961, 7016, dx, dy));
}

class PrintDib : public testsupport::MachineTest {
protected:
    // Writes the bytes as a file on the test machine and reads it back through its Windows path.
    // The caller owns the returned block and must free it; null means the file was refused. The
    // defaults ask for no greying and full density.
    HGLOBAL Load(const std::string& bytes, bool mono = false, int density = 100)
    {
        WriteHostFile(Host(u"C:\\wm.bmp"), bytes);
        return Kvpf::LoadDibFile(u"C:\\wm.bmp", mono, density);
    }
    // Puts the 14-byte file header before the rest: the BM mark, the total size, a reserved zero
    // and the offset of the pixels, which stays 0 unless a case needs it.
    static std::string FileHeader(const std::string& rest, std::uint32_t offset = 0)
    {
        return "BM" + watermarktest::Le32(static_cast<std::uint32_t>(14 + rest.size())) + watermarktest::Le32(0) +
               watermarktest::Le32(offset) + rest;
    }
};

TEST_F(PrintDib, ATwentyFourBitPictureIsLightenedAndGreyedWithinItsRows)
{
    // 3 pixels a row: 3 padding bytes, which stay 0.
    const std::string bmp = watermarktest::BuildBmp({3, 2, 24}, [](int, int) { return 0x00FF0000u; });
    HGLOBAL block = Load(bmp, true, 50);
    ASSERT_NE(block, nullptr);
    BITMAPINFOHEADER header{};
    ASSERT_TRUE(Kvpf::GetDibInfoHeader(block, header));
    // A row is 3 * 3 = 9 bytes padded to 12, and two rows make 24.
    EXPECT_EQ(header.biSizeImage, 24u);
    const BYTE* bits = static_cast<const BYTE*>(GlobalLock(block)) + 40;
    // Red (blue 0, green 0, red 255) lightened to 127 127 255, then grey.
    const BYTE grey = static_cast<BYTE>(((127 + 255) * 85 + 127 * 86) / 256);
    // (382 * 85 + 127 * 86) / 256 = 43392 / 256, cut to 169; the channels of a pixel must all end
    // up equal.
    EXPECT_EQ(bits[0], grey);
    EXPECT_EQ(bits[2], grey);
    // Bytes 9 to 11 are the row's padding. A loop that ran over the whole row would lighten these
    // zeros to 127.
    EXPECT_EQ(bits[9], 0);
    EXPECT_EQ(bits[11], 0);
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST_F(PrintDib, APaletteKeepsItsGreyEntriesWhenGreyed)
{
    const std::string palette = watermarktest::Le32(0x00808080) + watermarktest::Le32(0x000000FF);
    const std::string bmp = watermarktest::BuildBmp({2, 1, 8, 40, 3780, 2}, [](int x, int) { return x; }, palette);
    HGLOBAL block = Load(bmp, true, 100);
    ASSERT_NE(block, nullptr);
    const BYTE* table = static_cast<const BYTE*>(GlobalLock(block)) + 40;
    // The weights 85, 86 and 85 add up to 256, so equal channels come back unchanged: 128 * 256 /
    // 256 = 128.
    EXPECT_EQ(table[0], 0x80);
    EXPECT_EQ(table[2], 0x80);
    // The second entry has only its first byte, blue, set, which gives 21675 / 256 = 84 after the
    // cut.
    EXPECT_EQ(table[4], (0xFF * 85) / 256);
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST_F(PrintDib, DamagedFilesAreRefused)
{
    using watermarktest::Le16;
    using watermarktest::Le32;
    // Builds an info header field by field, 40 bytes in all, so that a case can spoil one value
    // and leave the others plausible.
    auto info = [](std::uint32_t size, std::int32_t w, std::int32_t h, int bits, std::uint32_t colours,
                   std::uint32_t image = 0) {
        std::string s = Le32(size) + Le32(static_cast<std::uint32_t>(w)) + Le32(static_cast<std::uint32_t>(h)) +
                        Le16(1) + Le16(static_cast<std::uint32_t>(bits)) + Le32(0) + Le32(image) + Le32(0) + Le32(0) +
                        Le32(colours) + Le32(0);
        // A larger stated size is really filled up, so the 64-byte header is refused for its size
        // and not for missing bytes.
        s.resize(size >= 40 ? size : 40, '\0');
        return s;
    };
    // Each case breaks one rule. The 300 colours come with all 1200 palette bytes but exceed the
    // 256 that 8 bits can index; the smallest height has no positive counterpart in 32 bits; the
    // 100 x 100 picture needs 30000 bytes and holds 300; the last one has its full 16 bytes but an
    // offset of 4000.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not BM", "XY" + std::string(60, '\0')},
        {"short header", FileHeader(Le32(40) + "abc")},
        {"header of 64 bytes", FileHeader(info(64, 1, 1, 24, 0))},
        {"300 colours", FileHeader(info(40, 2, 2, 8, 300) + std::string(1200, '\0'))},
        {"huge width", FileHeader(info(40, 1 << 30, 1, 24, 0))},
        {"smallest height", FileHeader(info(40, 1, static_cast<std::int32_t>(0x80000000u), 24, 0))},
        {"image above the limit", FileHeader(info(40, 2, 2, 24, 0, 0xFFFFFFF0u))},
        {"palette cut short", FileHeader(info(40, 2, 2, 8, 4) + "abc")},
        // 100 x 100 pixels stated, one row held: no block is made of bytes
        // that were never read, whatever the image size says.
        {"image cut short, its size 0", FileHeader(info(40, 100, 100, 24, 0) + std::string(300, '\x56'), 54)},
        {"image cut short, its size stated", FileHeader(info(40, 100, 100, 24, 0, 30000) + std::string(300, 'V'), 54)},
        {"image past the end of the file", FileHeader(info(40, 2, 2, 24, 0) + std::string(16, 'V'), 4000)},
    };
    for (const auto& c : cases) {
        HGLOBAL block = Load(c.bytes);
        EXPECT_EQ(block, nullptr) << c.name;
        // A block that was wrongly accepted is freed, and the loop goes on to report the remaining
        // cases too.
        if (block != nullptr) GlobalFree(block);
    }
}

}  // namespace
