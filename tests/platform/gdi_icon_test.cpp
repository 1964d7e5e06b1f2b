// Icons: made from a mask and an image, counted, described and drawn through
// the mask and image, by alpha, stretched, and over a flicker-free brush.
#include <gtest/gtest.h>

#include <vector>

#include "machine/machine.h"
#include "support/canvas.h"
#include "support/machine_fixture.h"
#include "win/gdi.h"

namespace {

using testsupport::Canvas;
using testsupport::kBlack;
using testsupport::kBlue;
using testsupport::kWhite;

constexpr COLORREF kIconRed = RGB(255, 0, 0);
constexpr COLORREF kGrey = RGB(100, 100, 100);
// kGrey XOR kBlue.
constexpr COLORREF kGreyXorBlue = RGB(100, 100, 155);

// A 2x1 icon: the left pixel opaque red (mask 0), the right pixel keeping
// the destination where the image is black and inverting it by blue where
// the image is blue (mask 1).
class TwoPixelIcon {
public:
    explicit TwoPixelIcon(COLORREF rightImage)
    {
        const BYTE maskBits[2] = {0x40, 0};  // 0 1
        mask_ = CreateBitmap(2, 1, 1, 1, maskBits);
        colour_ = CreateBitmap(2, 1, 1, 32, nullptr);
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, colour_);
        SetPixel(dc, 0, 0, kIconRed);
        SetPixel(dc, 1, 0, rightImage);
        SelectObject(dc, old);
        DeleteDC(dc);
        ICONINFO info{TRUE, 0, 0, mask_, colour_};
        icon_ = CreateIconIndirect(&info);
    }
    ~TwoPixelIcon()
    {
        DestroyIcon(icon_);
        DeleteObject(mask_);
        DeleteObject(colour_);
    }
    TwoPixelIcon(const TwoPixelIcon&) = delete;
    TwoPixelIcon& operator=(const TwoPixelIcon&) = delete;
    HICON Handle() const { return icon_; }

private:
    HBITMAP mask_;
    HBITMAP colour_;
    HICON icon_;
};

// An icon made of the bitmaps, which go once it holds its copies.
HICON IconOf(HBITMAP mask, HBITMAP colour)
{
    ICONINFO info{TRUE, 0, 0, mask, colour};
    const HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    if (colour != nullptr) DeleteObject(colour);
    return icon;
}

class IconTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        icons_ = machine::GdiObjectCount(machine::GdiObjectKind::Icon);
        bitmaps_ = machine::GdiObjectCount(machine::GdiObjectKind::Bitmap);
    }
    void TearDown() override
    {
        EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Icon), icons_);
        EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Bitmap), bitmaps_);
        MachineTest::TearDown();
    }
    static void Paint(Canvas& canvas, COLORREF colour)
    {
        std::vector<COLORREF> pixels(static_cast<std::size_t>(canvas.Width() * canvas.Height()), colour);
        canvas.Paint(pixels);
    }
    // The pixels of a 2x1 canvas of the background with the icon drawn on it.
    static std::vector<COLORREF> DrawnOver(HICON icon, COLORREF background, UINT flags)
    {
        Canvas canvas(2, 1);
        Paint(canvas, background);
        EXPECT_TRUE(DrawIconEx(canvas.Dc(), 0, 0, icon, 0, 0, 0, nullptr, flags));
        return canvas.Pixels();
    }
    std::size_t icons_ = 0;
    std::size_t bitmaps_ = 0;
};

TEST_F(IconTest, FlagsChooseMaskImageOrBoth)
{
    struct Case {
        UINT flags;
        COLORREF left;
        COLORREF right;
    };
    const Case cases[] = {
        {DI_MASK, kBlack, kGrey},             // AND: black where opaque, kept elsewhere
        {DI_IMAGE, kIconRed, kBlue},          // the image copied
        {DI_NORMAL, kIconRed, kGreyXorBlue},  // AND, then XOR
    };
    TwoPixelIcon icon(kBlue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(DrawnOver(icon.Handle(), kGrey, c.flags), (std::vector<COLORREF>{c.left, c.right}));
    }
}

TEST_F(IconTest, TransparentPartKeepsTheBackgroundAndStretchRepeatsPixels)
{
    TwoPixelIcon icon(kBlack);
    Canvas canvas(6, 2);
    Paint(canvas, kGrey);
    ASSERT_TRUE(DrawIconEx(canvas.Dc(), 1, 0, icon.Handle(), 4, 2, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(canvas.Pixels(), (std::vector<COLORREF>{kGrey, kIconRed, kIconRed, kGrey, kGrey, kGrey,  //
                                                      kGrey, kIconRed, kIconRed, kGrey, kGrey, kGrey}));
    // A flicker-free brush fills the rectangle first.
    const HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(DrawIconEx(canvas.Dc(), 1, 0, icon.Handle(), 4, 2, 0, white, DI_NORMAL));
    EXPECT_EQ(canvas.Pixels()[3], kWhite);
    EXPECT_EQ(canvas.Pixels()[0], kGrey);
}

TEST_F(IconTest, MonochromeIconTakesItsImageFromTheLowerHalfOfTheMask)
{
    // Rows: AND 0 1 / XOR 1 1: left white, right the destination inverted.
    const BYTE bits[4] = {0x40, 0, 0xc0, 0};
    const HICON icon = IconOf(CreateBitmap(2, 2, 1, 1, bits), nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(DrawnOver(icon, kGrey, DI_NORMAL), (std::vector<COLORREF>{kWhite, RGB(155, 155, 155)}));
    DestroyIcon(icon);
}

TEST_F(IconTest, AlphaOfA32BitImageBlendsInsteadOfTheMask)
{
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP colour = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    const BYTE pixels[8] = {0, 0, 255, 255,   // opaque red
                            255, 0, 0, 128};  // half blue
    std::copy(pixels, pixels + 8, static_cast<BYTE*>(bits));
    const BYTE maskBits[2] = {0xc0, 0};  // all "transparent": alpha decides
    const HICON icon = IconOf(CreateBitmap(2, 1, 1, 1, maskBits), colour);
    EXPECT_EQ(DrawnOver(icon, kWhite, DI_NORMAL), (std::vector<COLORREF>{kIconRed, RGB(127, 127, 255)}));
    DestroyIcon(icon);
}

TEST_F(IconTest, IconAtTheEdgeOfTheCoordinateSpaceDrawsNothing)
{
    TwoPixelIcon icon(kBlue);
    Canvas canvas(2, 1);
    Paint(canvas, kGrey);
    EXPECT_TRUE(DrawIconEx(canvas.Dc(), 0x7ffffffe, 0x7ffffffe, icon.Handle(), 0x7fffffff, 0x7fffffff, 0, nullptr,
                           DI_NORMAL));
    EXPECT_TRUE(DrawIconEx(canvas.Dc(), -0x7fffffff, 0, icon.Handle(), 1, 1, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(canvas.Pixels(), (std::vector<COLORREF>{kGrey, kGrey}));
}

TEST_F(IconTest, IconsAreCountedDescribedAndRefusedOnceDestroyed)
{
    HICON handle = nullptr;
    {
        TwoPixelIcon icon(kBlue);
        handle = icon.Handle();
        EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Icon), icons_ + 1);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon.Handle(), &info));
        EXPECT_TRUE(info.fIcon);
        EXPECT_EQ(info.xHotspot, 1u);
        BITMAP bm{};
        GetObjectW(info.hbmColor, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, 2);
        // The caller's copies.
        EXPECT_TRUE(DeleteObject(info.hbmMask));
        EXPECT_TRUE(DeleteObject(info.hbmColor));
        // An icon is not a GDI object to select or delete.
        const HDC dc = CreateCompatibleDC(nullptr);
        EXPECT_EQ(SelectObject(dc, icon.Handle()), nullptr);
        EXPECT_FALSE(DeleteObject(icon.Handle()));
        DeleteDC(dc);
    }
    EXPECT_FALSE(DestroyIcon(handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
    Canvas canvas(2, 1);
    EXPECT_FALSE(DrawIconEx(canvas.Dc(), 0, 0, handle, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));

    ICONINFO noMask{TRUE, 0, 0, nullptr, nullptr};
    EXPECT_EQ(CreateIconIndirect(&noMask), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
