// Drawing objects and contexts: counting, selection, description, DIB bits,
// saved states and capabilities.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/gdi.h"
#include "win/gdimodes.h"

namespace {

using machine::GdiObjectCount;
using machine::GdiObjectKind;

// Fixture that shows a leaked object as a failed count. SetUp takes a snapshot of the live objects
// per kind, and a test calls ExpectNothingLeft once it has deleted what it made. Comparing with a
// snapshot and not with zero keeps objects that existed earlier out of the result.
class GdiObjectsTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        for (auto kind : kKinds) before_.push_back(GdiObjectCount(kind));
    }
    // Not run by TearDown: a test has to call it itself, after its own deletions, or a leak goes
    // unnoticed.
    void ExpectNothingLeft()
    {
        for (std::size_t i = 0; i < kKinds.size(); ++i)
            EXPECT_EQ(GdiObjectCount(kKinds[i]), before_[i]) << "kind " << static_cast<int>(kKinds[i]);
    }
    // The order is relied on. SetUp fills before_ in step with it, and the tests use fixed
    // positions: 0 contexts, 1 bitmaps, 2 brushes, 3 pens. Put a new kind at the end, or those
    // indexes compare the wrong kinds.
    static inline const std::vector<GdiObjectKind> kKinds = {GdiObjectKind::DeviceContext, GdiObjectKind::Bitmap,
                                                             GdiObjectKind::Brush, GdiObjectKind::Pen};
    std::vector<std::size_t> before_;
};

TEST_F(GdiObjectsTest, CountsFollowEveryKindBackToWhereTheyWere)
{
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 10, 10);
    const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const HPEN pen = CreatePen(PS_SOLID, 2, RGB(4, 5, 6));
    ASSERT_TRUE(screen && memory && bitmap && brush && pen);
    // Two more, because the context from GetDC counts as well as the memory one.
    EXPECT_EQ(GdiObjectCount(GdiObjectKind::DeviceContext), before_[0] + 2);
    EXPECT_EQ(GdiObjectCount(GdiObjectKind::Bitmap), before_[1] + 1);
    EXPECT_EQ(GdiObjectCount(GdiObjectKind::Brush), before_[2] + 1);
    EXPECT_EQ(GdiObjectCount(GdiObjectKind::Pen), before_[3] + 1);

    // The bitmap the context started with is kept, since putting it back is what later frees the
    // new bitmap for deletion.
    const HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    SelectObject(memory, brush);
    // A selected bitmap cannot go; a selected brush goes once released.
    EXPECT_FALSE(DeleteObject(bitmap));
    // Deletion reports success while the context still holds the brush. The handle is dead at
    // once, so its type reads 0, but the object stays in the count.
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GdiObjectCount(GdiObjectKind::Brush), before_[2] + 1);
    EXPECT_EQ(GetObjectType(brush), 0u);
    // Replacing the selection lets go of the deleted brush, and only now does the count fall back.
    SelectObject(memory, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GdiObjectCount(GdiObjectKind::Brush), before_[2]);

    // Without this step the next DeleteObject would be refused, as it was above while the bitmap
    // was selected.
    SelectObject(memory, oldBitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    ExpectNothingLeft();
    // Deleted handles are refused afterwards; stock objects never go.
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(DeleteDC(memory));
    // Deleting a stock object reports success and does nothing; the type check that follows proves
    // the pen is still there.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
}

TEST_F(GdiObjectsTest, DeletingAContextReleasesWhatItAndItsSavedStatesHold)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    SelectObject(dc, pen);
    // The pen is now held twice, by the current state and by the saved one.
    SaveDC(dc);
    DeleteObject(pen);
    // The deleted pen still counts, because both states hold it.
    EXPECT_EQ(GdiObjectCount(GdiObjectKind::Pen), before_[3] + 1);
    // No RestoreDC comes first, so deleting the context has to let go of the saved state's hold as
    // well as the current one.
    DeleteDC(dc);
    ExpectNothingLeft();
}

TEST_F(GdiObjectsTest, ABitmapLivesInOneMemoryContextOnly)
{
    const HDC first = CreateCompatibleDC(nullptr);
    const HDC second = CreateCompatibleDC(nullptr);
    const HDC screen = GetDC(nullptr);
    const HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    const HGDIOBJ old = SelectObject(first, bitmap);
    EXPECT_NE(old, nullptr);
    // Refused with null while the first context holds the bitmap; the first context's selection is
    // not disturbed, as its next SelectObject shows by returning this bitmap.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    EXPECT_EQ(SelectObject(screen, bitmap), nullptr);
    EXPECT_EQ(SelectObject(first, old), bitmap);
    // The same call that failed before succeeds once the first context has given the bitmap up.
    EXPECT_NE(SelectObject(second, bitmap), nullptr);
    // The contexts go before the bitmap, because a bitmap that is still selected cannot be
    // deleted.
    DeleteDC(second);
    DeleteDC(first);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    ExpectNothingLeft();
}

TEST_F(GdiObjectsTest, GetObjectDescribesEachKind)
{
    const HBITMAP mono = CreateBitmap(10, 3, 1, 1, nullptr);
    BITMAP bm{};
    // A null buffer asks for the size needed, so a caller can allocate before the real call.
    EXPECT_EQ(GetObjectW(mono, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    ASSERT_EQ(GetObjectW(mono, sizeof bm, &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 10);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // Rows of such a bitmap are padded to 16 bits: 10 pixels of 1 bit take 10 bits, which round up
    // to 2 bytes.
    EXPECT_EQ(bm.bmWidthBytes, 2);
    // Only a DIB section exposes its pixels; here the pointer stays null.
    EXPECT_EQ(bm.bmBits, nullptr);

    BITMAPINFO info{};
    // The negative height asks for rows stored from the top down. GetObjectW must hand the sign
    // back in dsBmih.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bits, nullptr);
    DIBSECTION ds{};
    // The larger DIBSECTION buffer asks for the header as well as the BITMAP part.
    ASSERT_EQ(GetObjectW(dib, sizeof ds, &ds), static_cast<int>(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);  // 9 bytes padded to 32 bits
    EXPECT_EQ(ds.dsBmih.biHeight, -2);

    const HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
    LOGPEN lp{};
    ASSERT_EQ(GetObjectW(pen, sizeof lp, &lp), static_cast<int>(sizeof(LOGPEN)));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    const HBRUSH brush = CreateSolidBrush(RGB(7, 8, 9));
    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectW(brush, 2, &lb), 0);  // too small
    ASSERT_EQ(GetObjectW(brush, sizeof lb, &lb), static_cast<int>(sizeof(LOGBRUSH)));
    EXPECT_EQ(lb.lbColor, RGB(7, 8, 9));

    for (HGDIOBJ h : {static_cast<HGDIOBJ>(mono), static_cast<HGDIOBJ>(dib), static_cast<HGDIOBJ>(pen),
                      static_cast<HGDIOBJ>(brush)})
        EXPECT_TRUE(DeleteObject(h));
    // The pen was deleted in the loop above, so its handle no longer describes anything and no
    // bytes are written.
    EXPECT_EQ(GetObjectW(pen, sizeof lp, &lp), 0);
    ExpectNothingLeft();
}

TEST_F(GdiObjectsTest, DibBitsComeBackAsWritten)
{
    // A DIB section written directly, read by a blit and by GetDIBits.
    BITMAPINFO info{};
    // A positive height stores the rows from the bottom up, which decides where each value of the
    // pixels array appears.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    // Bottom-up: the first row in memory is the bottom one. Bytes B G R X.
    const std::uint32_t pixels[4] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0x00101010};
    // The pixels go straight into the section's memory before it is selected anywhere; the reads
    // through the context below must still see them.
    std::memcpy(bits, pixels, sizeof pixels);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, dib);
    // pixels[0] is 0x00ff0000, red in the third byte, and it lies first in memory, so it shows at
    // the left of the bottom row, y = 1.
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
    // pixels[2] starts the second row in memory, which is the top one. Its lowest byte is blue.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));

    const HBITMAP copy = CreateBitmap(2, 2, 1, 32, nullptr);
    BITMAPINFO asked{};
    asked.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Two pixels of 24 bits take 6 bytes, padded to 8 a row, so two rows need 16.
    std::vector<BYTE> rows(16);
    EXPECT_EQ(SetDIBits(dc, copy, 0, 2, pixels, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(GetDIBits(dc, copy, 0, 2, rows.data(), &asked, DIB_RGB_COLORS), 2);
    // Bottom row first, each pixel as blue, green, red: red, green and two bytes of padding, then
    // blue, grey and two more.
    const std::vector<BYTE> expected = {0, 0, 0xff, 0, 0xff, 0, 0, 0, 0xff, 0, 0, 0x10, 0x10, 0x10, 0, 0};
    EXPECT_EQ(rows, expected);

    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With no buffer and a zero bit count the call only fills in the header. It then returns 1 for
    // success and not a number of rows.
    EXPECT_EQ(GetDIBits(dc, copy, 0, 2, nullptr, &header, DIB_RGB_COLORS), 1);
    EXPECT_EQ(header.bmiHeader.biWidth, 2);
    EXPECT_EQ(header.bmiHeader.biBitCount, 32);

    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    DeleteObject(copy);
    ExpectNothingLeft();
}

TEST_F(GdiObjectsTest, RestoreDcBringsBackSelectionsColoursAndModes)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
    SetTextColor(dc, RGB(10, 0, 0));
    // Level 1 holds text colour 10 and the defaults for the rest: white brush, opaque background,
    // R2_COPYPEN.
    const int first = SaveDC(dc);
    SelectObject(dc, brush);
    SetTextColor(dc, RGB(20, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    // The setter returns the mode it replaces, which here is the default of a new context.
    EXPECT_EQ(SetROP2(dc, R2_NOTXORPEN), R2_COPYPEN);
    // Level 2 holds text colour 20, TRANSPARENT and R2_NOTXORPEN. The two changes after it are
    // there to be undone.
    const int second = SaveDC(dc);
    SetROP2(dc, R2_BLACK);
    SetTextColor(dc, RGB(30, 0, 0));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    // A negative number counts back from the newest state, so -1 restores level 2 and removes it
    // from the stack.
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetTextColor(dc), RGB(20, 0, 0));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(GetROP2(dc), R2_NOTXORPEN);
    EXPECT_FALSE(RestoreDC(dc, 2));  // dropped with the restore
    // A positive number names a level directly, as SaveDC returned it.
    EXPECT_TRUE(RestoreDC(dc, first));
    EXPECT_EQ(GetTextColor(dc), RGB(10, 0, 0));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    // The brush was selected after the first save, so the restore puts the default back. That also
    // releases the brush for the DeleteObject below.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(RestoreDC(dc, -1));
    // Cleared first, so the error read afterwards must come from the refused SetROP2.
    SetLastError(0);
    EXPECT_EQ(SetROP2(dc, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    DeleteObject(brush);
    DeleteDC(dc);
    EXPECT_EQ(GetROP2(dc), 0) << "a deleted context has no mix mode";
    ExpectNothingLeft();
}

TEST_F(GdiObjectsTest, ScreenResolutionIsTheMachineSetting)
{
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    // Changed while the screen context is open: the next query has to give 144, so the resolution
    // is not fixed when the context is obtained.
    ASSERT_TRUE(machine::SetSetting("logpixels", "144"));
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 144);
    const HDC memory = CreateCompatibleDC(screen);
    EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSX), 144);
    EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 1);  // its first bitmap is monochrome
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // A released context answers 0 with an invalid handle error, even for a value it reported
    // earlier.
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(CreateDCW(u"WINSPOOL", u"Printer", nullptr, nullptr), nullptr);
    ExpectNothingLeft();
}

TEST_F(GdiObjectsTest, FaultSwitchFailsCreationWithItsError)
{
    // The fault is set before the call, and the error code passed here is what GetLastError must
    // then return.
    machine::SetFault("CreateCompatibleDC", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    ExpectNothingLeft();
}

// The machine's bitmap memory bounds compatible bitmaps: one pixel more than
// "max_bitmap_pixels" fails as for want of memory and leaves nothing made.
TEST_F(GdiObjectsTest, CompatibleBitmapsStopAtTheMachinesBitmapMemory)
{
    const HDC screen = GetDC(nullptr);
    ASSERT_TRUE(machine::SetSetting("max_bitmap_pixels", "20000"));
    struct Case {
        int cx, cy;
        DWORD error;  // 0: made
    };
    // The limit applies to the area. 100 x 200 and 200 x 100 are exactly 20000 and are made; 100 x
    // 201 is 20100 and 20001 x 1 is one over, so both fail. A negative width is a bad argument and
    // not a lack of memory.
    const Case cases[] = {{100, 200, 0}, {200, 100, 0}, {100, 201, ERROR_NOT_ENOUGH_MEMORY},
                          {20001, 1, ERROR_NOT_ENOUGH_MEMORY}, {-1, 10, ERROR_INVALID_PARAMETER}};
    for (const Case& c : cases) {
        // Cleared for each case, so an error left by the one before cannot pass for this one's.
        SetLastError(0);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, c.cx, c.cy);
        EXPECT_EQ(bitmap == nullptr, c.error != 0) << c.cx << "x" << c.cy;
        if (c.error != 0) {
            EXPECT_EQ(GetLastError(), c.error) << c.cx << "x" << c.cy;
        }
        if (bitmap != nullptr) DeleteObject(bitmap);
    }
    ReleaseDC(nullptr, screen);
    ExpectNothingLeft();
}

}  // namespace
