/*
 * Checks how LoadImageW, LoadBitmapW and LoadIconW turn bitmap and icon bytes, from loose files or
 * from a resource library, into GDI objects. Helper functions build the file bytes in memory; the
 * fixture writes them to the machine's C:\Pics folder, can build a library from a resource script
 * there, and reads pixels back through GetDIBits. A picture that a script names has to be written
 * before the library is built. Good input is judged by its exact pixels, bad input by a null
 * handle and the last error. Several tests also compare GDI object counts before and after, so
 * objects they load must be deleted first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/case_name.h"
#include "support/le_text.h"
#include "support/machine_fixture.h"
#include "win/gdi.h"
#include "win/images.h"
#include "win/resources.h"
#include "win/scoped.h"

namespace {

using testsupport::Le16;
using testsupport::Le32;

// Builds the 40-byte header in field order: size, width, height, one plane, bit depth,
// compression, image size, two resolutions, colours used, important colours. A negative height
// passes through the unsigned cast as its two's complement, which marks a top-down bitmap.
std::string InfoHeader(int width, int height, int bpp, unsigned coloursUsed = 0, unsigned compression = 0)
{
    return Le32(40) + Le32(static_cast<unsigned>(width)) + Le32(static_cast<unsigned>(height)) + Le16(1) +
           Le16(static_cast<unsigned>(bpp)) + Le32(compression) + Le32(0) + Le32(0) + Le32(0) + Le32(coloursUsed) +
           Le32(0);
}

// A 2x2 24-bit bitmap file, bottom-up: the bottom row red, green; the top row
// blue, white.
std::string BitmapFile()
{
    // Pixels are stored blue, green, red. Two of them take 6 bytes and rows must end on a 4-byte
    // boundary, hence 2 bytes of padding. The explicit lengths are needed because the literals
    // contain zero bytes, which would otherwise end the string.
    const std::string rows = std::string("\x00\x00\xFF\x00\xFF\x00", 6) + std::string(2, '\0') +
                             std::string("\xFF\x00\x00\xFF\xFF\xFF", 6) + std::string(2, '\0');
    const std::string dib = InfoHeader(2, 2, 24) + rows;
    // Pixels start at 54, after the 14-byte file header and the 40-byte info header. With two
    // 8-byte rows the whole file is 70 bytes.
    return "BM" + Le32(static_cast<unsigned>(14 + dib.size())) + Le32(0) + Le32(54) + dib;
}

// An icon image of size x size, 32 bits, every pixel `colour`, the top-left
// pixel transparent in the AND mask.
std::string IconImage(int size, unsigned colour)
{
    std::string pixels;
    // The value is laid down as blue, green, red and a spare byte, so 0x00FF0000 is red here
    // although the same number as a COLORREF is blue. One colour throughout makes the row order
    // irrelevant.
    for (int k = 0; k < size * size; ++k) pixels += Le32(colour);
    // Mask rows hold one bit per pixel, rounded up to 32 bits: both size 16 and size 32 give 4
    // bytes a row.
    const int maskStride = ((size + 31) / 32) * 4;
    std::string mask(static_cast<size_t>(maskStride * size), '\0');
    // The high bit of a byte is its leftmost pixel. For size 16 this is byte 4 * 15 = 60 of the
    // mask.
    mask[static_cast<size_t>(maskStride * (size - 1))] = static_cast<char>(0x80);  // bottom-up: last row is the top
    // An icon's header gives twice the picture's height because it counts the colour rows and the
    // mask rows together.
    return InfoHeader(size, size * 2, 32) + pixels + mask;
}

// An icon file with the images in order.
std::string IconFile(const std::vector<std::pair<int, std::string>>& images)
{
    std::string out = Le16(0) + Le16(1) + Le16(static_cast<unsigned>(images.size()));
    // Image data follows a 6-byte header and 16 bytes for each entry. With two images the first
    // starts at 38; if that is a 16x16 one of 40 + 1024 + 64 = 1128 bytes, the second starts at
    // 1166.
    size_t offset = 6 + 16 * images.size();
    std::string data;
    for (const auto& [size, image] : images) {
        // Width and height are single bytes in a directory entry. The braces build the string from
        // a list of characters, so its zero bytes are kept.
        out += std::string{static_cast<char>(size), static_cast<char>(size), 0, 0} + Le16(1) + Le16(32) +
               Le32(static_cast<unsigned>(image.size())) + Le32(static_cast<unsigned>(offset));
        offset += image.size();
        data += image;
    }
    return out + data;
}

// Fixture for the loading tests, with the picture folder, a library slot and the pixel reader.
class ImageLoading : public testsupport::MachineTest {
protected:
    void WriteFile(const std::string& name, const std::string& bytes) { WriteHostFile(Host(u"C:\\Pics\\") + "/" + name, bytes); }

    // The returned handle stays owned by library_, so callers must not free it. A second call in
    // one test replaces the first library. The result is null when loading fails, and callers
    // assert on that before using it.
    HMODULE LoadLibraryOf(const std::string& script)
    {
        WriteResourceLibrary(Host(u"C:\\Pics\\") + "/pics.rc", script);
        library_.reset(LoadLibraryExW(u"C:\\Pics\\pics.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
        return library_.get();
    }

    // The bitmap's pixels from the top, as COLORREF values.
    static std::vector<COLORREF> Pixels(HBITMAP bitmap)
    {
        // Any failure here returns an empty vector, which no expected picture equals, so callers
        // need no separate error check.
        BITMAP info{};
        if (GetObjectW(bitmap, sizeof info, &info) == 0) return {};
        BITMAPINFO request{};
        request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        request.bmiHeader.biWidth = info.bmWidth;
        // A negative height asks GetDIBits for rows from the top down, whatever order the bitmap
        // itself uses.
        request.bmiHeader.biHeight = -info.bmHeight;
        request.bmiHeader.biPlanes = 1;
        request.bmiHeader.biBitCount = 32;
        // At 32 bits a row is always a multiple of 4 bytes, so the buffer needs no padding between
        // rows.
        std::vector<std::uint32_t> bits(static_cast<size_t>(info.bmWidth * info.bmHeight));
        HDC screen = GetDC(nullptr);
        const int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight), bits.data(), &request, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        if (lines != info.bmHeight) return {};
        std::vector<COLORREF> out;
        // The DIB value holds red in bits 16 to 23, while COLORREF holds it in the low byte, so
        // the channels are taken apart and rebuilt. 0x00FF0000 becomes RGB(255, 0, 0).
        for (std::uint32_t v : bits) out.push_back(RGB(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF));
        return out;
    }

    win::ScopedModule library_;
};

// The picture of BitmapFile() read from the top: blue, white, then red, green. The file stores
// these two rows the other way round, so a loader that forgets to flip them fails the comparison.
const std::vector<COLORREF> kBitmapPixels = {RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0)};

TEST_F(ImageLoading, BitmapsComeFromResourcesAndFilesWithTheirPixels)
{
    WriteFile("two.bmp", BitmapFile());
    ASSERT_NE(LoadLibraryOf("7 BITMAP \"two.bmp\"\n"), nullptr) << machine::LastResourceError();
    // Counted after the library is loaded, so the final comparison covers only the bitmaps made
    // below.
    const size_t before = machine::GdiObjectCount(machine::GdiObjectKind::Bitmap);

    struct Case {
        const char* what;
        HINSTANCE module;
        LPCWSTR name;
        UINT flags;
        int bitsPerPixel;
    };
    // Source and flag are crossed. A DIB section keeps the file's 24 bits, while a device bitmap
    // takes the screen's 32; the pixels must agree in all four cases.
    const Case cases[] = {
        {"resource, device bitmap", library_.get(), MAKEINTRESOURCEW(7), LR_DEFAULTCOLOR, 32},
        {"resource, DIB section", library_.get(), MAKEINTRESOURCEW(7), LR_CREATEDIBSECTION, 24},
        {"file, DIB section", nullptr, u"C:\\Pics\\two.bmp", LR_LOADFROMFILE | LR_CREATEDIBSECTION, 24},
        {"file, device bitmap", nullptr, u"C:\\Pics\\two.bmp", LR_LOADFROMFILE, 32},
    };
    for (const Case& c : cases) {
        HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(c.module, c.name, IMAGE_BITMAP, 0, 0, c.flags));
        ASSERT_NE(bitmap, nullptr) << c.what << ": " << GetLastError();
        BITMAP info{};
        ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0) << c.what;
        EXPECT_EQ(info.bmWidth, 2) << c.what;
        EXPECT_EQ(info.bmHeight, 2) << c.what;
        EXPECT_EQ(info.bmBitsPixel, c.bitsPerPixel) << c.what;
        EXPECT_EQ(Pixels(bitmap), kBitmapPixels) << c.what;
        EXPECT_TRUE(DeleteObject(bitmap)) << c.what;
    }
    HBITMAP loaded = LoadBitmapW(library_.get(), MAKEINTRESOURCEW(7));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Pixels(loaded), kBitmapPixels);
    DeleteObject(loaded);
    EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Bitmap), before);
}

// The 2x2 picture of BitmapFile() (two colours only at 1 bit: blue, white
// over white, blue) in another header form and depth, bottom-up unless
// `topDown`. Colour tables are four-byte entries, three-byte ones under the
// 12-byte core header; 32-bit bit fields follow a 40-byte header and sit
// inside a larger one.
std::string FormFile(unsigned headerSize, int bpp, bool topDown = false, unsigned compression = 0)
{
    // The core header has 16-bit width and height and no compression field, so topDown and
    // compression have no effect on the header in this form.
    const bool core = headerSize == 12;
    std::string header;
    if (core) {
        header = Le32(12) + Le16(2) + Le16(2) + Le16(1) + Le16(static_cast<unsigned>(bpp));
    } else {
        header = InfoHeader(2, topDown ? -2 : 2, bpp, 0, compression);
        // The larger headers begin with the same fields as the 40-byte one, so only the size field
        // is rewritten and the extra bytes are appended below.
        header.replace(0, 4, Le32(headerSize));
        // Compression 3 means bit fields: masks for red, green and blue in that order, 12 bytes in
        // all.
        std::string masks = compression == 3 ? Le32(0x00FF0000) + Le32(0x0000FF00) + Le32(0x000000FF) : "";
        if (headerSize > 40) {
            // Fills the header up to its stated size. For 124 bytes with masks that is 12 + 72
            // after the first 40; for 108 without masks it is 68 zero bytes.
            std::string rest = masks + std::string(headerSize - 40 - masks.size(), '\0');
            header += rest;
        } else {
            header += masks;
        }
    }
    // Palette indices of the top and bottom rows, and the table.
    const bool mono = bpp == 1;
    const int top[2] = {0, 1};
    // With one bit only indices 0 and 1 exist, so the bottom row reuses the top row's colours
    // swapped. At other depths it uses entries 2 and 3, red and green.
    const int bottom[2] = {mono ? 1 : 2, mono ? 0 : 3};
    const COLORREF colours[4] = {RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0)};
    std::string table;
    // The table is written in full, as a colours-used field of 0 means 2 to the power of the
    // depth. Entries past the fourth are black padding; at 8 bits the table takes 1024 bytes, or
    // 768 under the core header.
    if (bpp <= 8)
        for (int i = 0; i < (1 << bpp); ++i) {
            const COLORREF c = i < 4 ? colours[i] : 0;
            table += std::string{static_cast<char>(GetBValue(c)), static_cast<char>(GetGValue(c)),
                                 static_cast<char>(GetRValue(c))};
            if (!core) table += '\0';
        }
    // Packs two pixels with the left one in the high bits. The 1-bit top row {0, 1} becomes 0x40
    // and the 4-bit bottom row {2, 3} becomes 0x23; depths of 24 and 32 write the colours
    // themselves.
    auto row = [&](const int (&index)[2]) {
        std::string bytes;
        if (bpp == 1) bytes += static_cast<char>(index[0] << 7 | index[1] << 6);
        if (bpp == 4) bytes += static_cast<char>(index[0] << 4 | index[1]);
        if (bpp == 8) bytes += std::string{static_cast<char>(index[0]), static_cast<char>(index[1])};
        for (int k = 0; bpp >= 24 && k < 2; ++k) {
            const COLORREF c = colours[index[k]];
            bytes += std::string{static_cast<char>(GetBValue(c)), static_cast<char>(GetGValue(c)),
                                 static_cast<char>(GetRValue(c))};
            if (bpp == 32) bytes += '\0';
        }
        // Rounds the row up to 4 bytes: 1 or 2 bytes become 4, 6 become 8, and 8 stay 8.
        bytes.resize((bytes.size() + 3) & ~std::size_t{3}, '\0');
        return bytes;
    };
    const std::string rows = topDown ? row(top) + row(bottom) : row(bottom) + row(top);
    const std::string dib = header + table + rows;
    // The pixel offset follows the real header and table lengths. An 8-bit core file has its
    // pixels at 14 + 12 + 768 = 794, a 40-byte header with bit fields at 14 + 52 = 66.
    return "BM" + Le32(static_cast<unsigned>(14 + dib.size())) + Le32(0) +
           Le32(static_cast<unsigned>(14 + header.size() + table.size())) + dib;
}

TEST_F(ImageLoading, EveryHeaderFormAndDepthGivesThePicturesPixels)
{
    struct Case {
        const char* what;
        unsigned headerSize;
        int bpp;
        bool topDown;
        unsigned compression;
    };
    const Case cases[] = {
        {"core header, 1 bit", 12, 1, false, 0},    {"core header, 4 bits", 12, 4, false, 0},
        {"core header, 8 bits", 12, 8, false, 0},   {"core header, 24 bits", 12, 24, false, 0},
        {"info header, 1 bit", 40, 1, false, 0},    {"info header, 4 bits", 40, 4, false, 0},
        {"info header, 8 bits", 40, 8, false, 0},   {"info header, 32 bits", 40, 32, false, 0},
        {"info header, bit fields", 40, 32, false, 3},
        {"version 4 header, 8 bits", 108, 8, false, 0}, {"version 4 header, 24 bits top-down", 108, 24, true, 0},
        {"version 5 header, 4 bits top-down", 124, 4, true, 0}, {"version 5 header, bit fields", 124, 32, false, 3},
    };
    // The one-bit form cannot hold four colours, so it has its own expected picture: blue, white
    // over white, blue.
    const std::vector<COLORREF> mono = {RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 255)};
    for (const Case& c : cases) {
        WriteFile("form.bmp", FormFile(c.headerSize, c.bpp, c.topDown, c.compression));
        // Each form is loaded both as a DIB section and as a device bitmap, since the two end in
        // different pixel formats but must show the same picture.
        for (UINT flags : {LR_LOADFROMFILE | LR_CREATEDIBSECTION, LR_LOADFROMFILE}) {
            HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, u"C:\\Pics\\form.bmp", IMAGE_BITMAP, 0, 0, flags));
            ASSERT_NE(bitmap, nullptr) << c.what << ": " << GetLastError();
            EXPECT_EQ(Pixels(bitmap), c.bpp == 1 ? mono : kBitmapPixels) << c.what << " flags " << flags;
            DeleteObject(bitmap);
        }
    }
    // Bit fields other than the plain layout, and core headers of 32 bits,
    // are refused as data the reader does not take.
    std::string swapped = FormFile(40, 32, false, 3);
    // The masks begin at 14 + 40 = 54, with red at 54, green at 58 and blue at 62. Writing the
    // blue value at 54 and the red one at 62 swaps the two channels.
    swapped.replace(54, 4, Le32(0x000000FF));
    swapped.replace(62, 4, Le32(0x00FF0000));
    // The third file combines bit fields with 24 bits per pixel, which is refused as well.
    for (const std::string& file : {swapped, FormFile(12, 32), FormFile(40, 24, false, 3)}) {
        WriteFile("odd.bmp", file);
        // Clearing the error first makes sure the code checked below was set by this call and is
        // not left over from the previous file.
        SetLastError(0);
        EXPECT_EQ(LoadImageW(nullptr, u"C:\\Pics\\odd.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
}

TEST_F(ImageLoading, MissingPicturesGiveTheLookupsError)
{
    // The library holds id 7 only as raw data. Asking for 7 as a bitmap or icon therefore fails on
    // the type, before any name is compared.
    ASSERT_NE(LoadLibraryOf("7 RCDATA { 1 }\n"), nullptr) << machine::LastResourceError();
    struct Case {
        const char* what;
        HINSTANCE module;
        LPCWSTR name;
        UINT type;
        UINT flags;
        DWORD error;
    };
    // Each row expects the error of the step that fails: the resource type, the file, the image
    // kind or the module. The last row's handle is a made-up value that no load returned.
    const Case cases[] = {
        {"no such bitmap type", library_.get(), MAKEINTRESOURCEW(7), IMAGE_BITMAP, 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"no such icon type", library_.get(), MAKEINTRESOURCEW(7), IMAGE_ICON, 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"no such file", nullptr, u"C:\\Pics\\none.bmp", IMAGE_BITMAP, LR_LOADFROMFILE, ERROR_FILE_NOT_FOUND},
        {"cursor", library_.get(), MAKEINTRESOURCEW(7), IMAGE_CURSOR, 0, ERROR_INVALID_PARAMETER},
        {"freed library", reinterpret_cast<HINSTANCE>(0x7F000000), MAKEINTRESOURCEW(7), IMAGE_BITMAP, 0,
         ERROR_MOD_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadImageW(c.module, c.name, c.type, 0, 0, c.flags), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

struct BadBitmap {
    const char* name;
    std::string file;
};

// Adds a parameter to the existing fixture, so the parameterised test can still use WriteFile and
// the machine set up by ImageLoading.
class MalformedBitmap : public ImageLoading, public ::testing::WithParamInterface<BadBitmap> {};

TEST_P(MalformedBitmap, IsRefusedAsInvalidDataAndLeavesNoObject)
{
    WriteFile("bad.bmp", GetParam().file);
    // Counted just before the load, so a bitmap created and then abandoned when the data proves
    // bad would raise the number.
    const size_t before = machine::GdiObjectCount(machine::GdiObjectKind::Bitmap);
    SetLastError(0);
    EXPECT_EQ(LoadImageW(nullptr, u"C:\\Pics\\bad.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Bitmap), before);
}

// Puts a 14-byte file header before the given bytes. The default offset of 54 fits a 40-byte
// header with no colour table; cases about the offset pass their own.
std::string WithDib(const std::string& dib, unsigned offset = 54) { return "BM" + Le32(0) + Le32(0) + Le32(offset) + dib; }

// Most cases spoil one property of a small bitmap. RowsCutOff keeps 69 of 70 bytes, and
// HeaderCutOff leaves 26 bytes of the 40-byte header. ColourTablePastTheEnd needs 256 entries,
// 1024 bytes, but has 8. In HugeDimensions the row size alone, 0x7FFFFFFF * 4, overflows 32 bits,
// so sizes must be checked in wider arithmetic or before multiplying.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedBitmap,
    ::testing::Values(
        BadBitmap{"Empty", ""},
        BadBitmap{"NotABitmap", "PK" + BitmapFile().substr(2)},
        BadBitmap{"RowsCutOff", BitmapFile().substr(0, BitmapFile().size() - 1)},
        BadBitmap{"HeaderCutOff", BitmapFile().substr(0, 40)},
        BadBitmap{"PixelOffsetPastTheEnd", WithDib(InfoHeader(2, 2, 24) + std::string(16, '\0'), 4000)},
        BadBitmap{"PixelOffsetInsideTheHeader", WithDib(InfoHeader(2, 2, 24) + std::string(16, '\0'), 20)},
        BadBitmap{"ColourTablePastTheEnd", WithDib(InfoHeader(2, 2, 8) + std::string(8, '\0'), 0)},
        BadBitmap{"ZeroWidth", WithDib(InfoHeader(0, 2, 24) + std::string(16, '\0'))},
        BadBitmap{"Compressed", WithDib(InfoHeader(2, 2, 8, 0, 1) + std::string(1024 + 8, '\0'))},
        BadBitmap{"OddBitCount", WithDib(InfoHeader(2, 2, 7) + std::string(1024, '\0'))},
        BadBitmap{"HugeDimensions", WithDib(InfoHeader(0x7FFFFFFF, 0x7FFFFFFF, 32) + std::string(16, '\0'))},
        BadBitmap{"HeaderSizeLargerThanTheFile", "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(0x10000) +
                                                    InfoHeader(2, 2, 24).substr(4) + std::string(16, '\0')}),
    testsupport::CaseName());

TEST_F(ImageLoading, IconGroupsGiveTheImageNearestTheAskedSize)
{
    // The two sizes have different colours, red for 16 and blue for 32, so a pixel shows which
    // image was picked as well as its width.
    WriteFile("app.ico", IconFile({{16, IconImage(16, 0x00FF0000)}, {32, IconImage(32, 0x000000FF)}}));
    ASSERT_NE(LoadLibraryOf("20503 ICON \"app.ico\"\n"), nullptr) << machine::LastResourceError();
    const size_t before = machine::GdiObjectCount(machine::GdiObjectKind::Icon);

    struct Case {
        const char* what;
        int cx;
        UINT flags;
        LONG width;
        COLORREF colour;
    };
    // LR_DEFAULTSIZE turns a size of 0 into the system icon size, 32 here. A request for 20 is 4
    // away from 16 and 12 away from 32, so it gets the 16 image. Size 0 without the flag takes the
    // group's first image.
    const Case cases[] = {
        {"default size", 0, LR_DEFAULTSIZE, 32, RGB(0, 0, 255)},
        {"small", 16, 0, 16, RGB(255, 0, 0)},
        {"nearest to 20", 20, 0, 16, RGB(255, 0, 0)},
        {"the first without a size", 0, 0, 16, RGB(255, 0, 0)},
    };
    for (const Case& c : cases) {
        HICON icon = static_cast<HICON>(LoadImageW(library_.get(), MAKEINTRESOURCEW(20503), IMAGE_ICON, c.cx, c.cx, c.flags));
        ASSERT_NE(icon, nullptr) << c.what << ": " << GetLastError();
        ICONINFO info{};
        // GetIconInfo makes new bitmaps for the colour and the mask, and the caller must delete
        // both. They are deleted before the assertions that could leave the loop body early.
        ASSERT_TRUE(GetIconInfo(icon, &info)) << c.what;
        const std::vector<COLORREF> pixels = Pixels(info.hbmColor);
        const std::vector<COLORREF> maskPixels = Pixels(info.hbmMask);
        EXPECT_TRUE(DeleteObject(info.hbmColor));
        EXPECT_TRUE(DeleteObject(info.hbmMask));
        ASSERT_EQ(pixels.size(), static_cast<size_t>(c.width * c.width)) << c.what;
        // Index 1 is the second pixel of the top row, the first one the mask leaves opaque.
        EXPECT_EQ(pixels[1], c.colour) << c.what;
        // The mask bitmap of a colour icon has the picture's own height; the doubled height exists
        // only in the stored header.
        ASSERT_EQ(maskPixels.size(), pixels.size()) << c.what;
        EXPECT_EQ(maskPixels[0], RGB(255, 255, 255)) << c.what << ": the top-left pixel is transparent";
        EXPECT_EQ(maskPixels[1], RGB(0, 0, 0)) << c.what;
        EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Icon), before + 1) << c.what;
        EXPECT_TRUE(DestroyIcon(icon)) << c.what;
        EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Icon), before) << c.what;
        SetLastError(0);
        // An icon loaded without LR_SHARED belongs to the caller and ends at the first
        // DestroyIcon, so the handle is invalid the second time.
        EXPECT_FALSE(DestroyIcon(icon)) << c.what << ": destroyed twice";
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE)) << c.what;
    }
}

TEST_F(ImageLoading, SharedIconsAreOneHandlePerResourceAndOutliveDestroyIcon)
{
    WriteFile("app.ico", IconFile({{32, IconImage(32, 0x0000FF00)}}));
    // Both resources use the same file, so the differing handles below show that sharing goes by
    // resource and not by picture content.
    ASSERT_NE(LoadLibraryOf("1 ICON \"app.ico\"\nNAMED ICON \"app.ico\"\n"), nullptr) << machine::LastResourceError();
    const size_t before = machine::GdiObjectCount(machine::GdiObjectKind::Icon);
    HICON first = LoadIconW(library_.get(), MAKEINTRESOURCEW(1));
    ASSERT_NE(first, nullptr) << GetLastError();
    EXPECT_EQ(LoadIconW(library_.get(), MAKEINTRESOURCEW(1)), first);
    // LoadImageW with LR_SHARED and LoadIconW must find the same shared handle. The file has just
    // one image, so the size of 0 cannot select another.
    EXPECT_EQ(static_cast<HICON>(LoadImageW(library_.get(), MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_SHARED)), first);
    // The script spells the name in capitals and the lookup in small letters: resource names match
    // without regard to case.
    HICON named = LoadIconW(library_.get(), u"named");
    ASSERT_NE(named, nullptr);
    EXPECT_NE(named, first);
    // DestroyIcon reports success on a shared icon but leaves it alive, as the GetIconInfo call
    // after it shows.
    EXPECT_TRUE(DestroyIcon(first));
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(first, &info)) << "a shared icon stays with its library";
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // Two shared icons are loaded at this point and the count is still the starting one, so shared
    // icons are not included in it.
    EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Icon), before);
}

// A loaded icon is an icon of the drawing layer: DrawIconEx puts its image
// through its AND mask (where the mask keeps the background, the image is
// XORed over it), and a shared one still draws after DestroyIcon.
TEST_F(ImageLoading, LoadedIconsDrawThroughTheirMask)
{
    WriteFile("app.ico", IconFile({{16, IconImage(16, 0x00FF0000)}}));
    ASSERT_NE(LoadLibraryOf("1 ICON \"app.ico\"\n"), nullptr) << machine::LastResourceError();
    struct Case {
        const char* what;
        HICON icon;
        bool shared;
    };
    // All three icons are loaded before the loop begins. The shared one has its own handle, so
    // destroying the first case's icon does not affect it.
    const Case cases[] = {
        {"from the library", static_cast<HICON>(LoadImageW(library_.get(), MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, 0)),
         false},
        {"from the file", static_cast<HICON>(LoadImageW(nullptr, u"C:\\Pics\\app.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE)),
         false},
        {"shared, after DestroyIcon", LoadIconW(library_.get(), MAKEINTRESOURCEW(1)), true},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.icon, nullptr) << c.what << ": " << GetLastError();
        if (c.shared) {
            ASSERT_TRUE(DestroyIcon(c.icon)) << c.what;
        }
        HDC dc = CreateCompatibleDC(nullptr);
        // The surface is given 32 bits outright, so the exact colours checked below do not depend
        // on the depth of the memory context.
        HBITMAP surface = CreateBitmap(20, 20, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(dc, surface);
        HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        RECT all{0, 0, 20, 20};
        FillRect(dc, &all, green);
        // Width and height of 0 without DI_DEFAULTSIZE mean the icon's own size. A 16-pixel icon
        // at (2, 2) covers 2 to 17 on both axes, which is why 17 is checked as inside and 18 as
        // outside.
        EXPECT_TRUE(DrawIconEx(dc, 2, 2, c.icon, 0, 0, 0, nullptr, DI_NORMAL)) << c.what;
        EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 255, 0)) << c.what << ": the transparent corner, green XOR red";
        EXPECT_EQ(GetPixel(dc, 3, 2), RGB(255, 0, 0)) << c.what;
        EXPECT_EQ(GetPixel(dc, 17, 17), RGB(255, 0, 0)) << c.what;
        EXPECT_EQ(GetPixel(dc, 18, 18), RGB(0, 255, 0)) << c.what << ": outside the icon";
        // A bitmap cannot be deleted while it is selected into a context, so the old one is put
        // back first.
        SelectObject(dc, old);
        DeleteObject(green);
        DeleteObject(surface);
        DeleteDC(dc);
        // A shared icon is not the caller's to end, so only the other two are destroyed here.
        if (!c.shared) {
            EXPECT_TRUE(DestroyIcon(c.icon)) << c.what;
        }
    }
}

TEST_F(ImageLoading, IconFilesAreCheckedAgainstTheirDirectory)
{
    const std::string good = IconFile({{16, IconImage(16, 0x00FF0000)}});
    struct Case {
        const char* what;
        std::string file;
        bool loads;
    };
    std::string offsetPastEnd = good;
    // The entry's offset field starts at 6 + 12 = 18, and its low byte changes from 22 to 0xF0,
    // 240. That start is still inside the 1150-byte file, but the 1128-byte image would end at
    // 1368.
    offsetPastEnd[18] = static_cast<char>(0xF0);
    std::string countTooLarge = good;
    // The count becomes 65535 while the file has room for one entry and its image, so the
    // directory itself would run past the end.
    countTooLarge[4] = countTooLarge[5] = static_cast<char>(0xFF);
    // Keeps the 40-byte header and the 1024 bytes of colour and drops the 64 mask bytes. IconFile
    // writes the shortened length into the entry, so the directory is consistent and only the
    // image is too short for its header.
    std::string maskMissing = IconFile({{16, IconImage(16, 0x00FF0000).substr(0, 40 + 16 * 16 * 4)}});
    // The cursor file is the good icon with type 2 in place of 1 in its header; nothing else
    // differs.
    const Case cases[] = {
        {"whole", good, true},
        {"image offset past the end", offsetPastEnd, false},
        {"more entries than the directory holds", countTooLarge, false},
        {"image without its mask", maskMissing, false},
        {"a cursor file", Le16(0) + Le16(2) + good.substr(4), false},
    };
    for (const Case& c : cases) {
        WriteFile("file.ico", c.file);
        SetLastError(0);
        HICON icon = static_cast<HICON>(LoadImageW(nullptr, u"C:\\Pics\\file.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
        EXPECT_EQ(icon != nullptr, c.loads) << c.what;
        if (icon) {
            EXPECT_TRUE(DestroyIcon(icon));
        } else {
            // Every damaged file must give the same invalid-data error, whether the directory or
            // the image inside it is at fault.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << c.what;
        }
    }
}

}  // namespace
