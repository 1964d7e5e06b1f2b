// Picture controls: a single picture is drawn at the screen's resolution
// (120 dots per inch here) with its magenta pixels showing what the control
// showed before, the control grows to the scaled picture and never shrinks;
// a mixed picture draws only its options in state 7; a click on an option
// picture steps to the next option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/bitmapctrl.h"
#include "machine/machine.h"
#include "machine/ui.h"
#include "ui/fixtures/pictures_fixture.h"
#include "win/user.h"

namespace {

using namespace picturestest;

class BitmapCtrlTest : public PicturesTest {
protected:
    // Shows the control's current picture as the window system would: a
    // control that grows while it paints is painted again at its new size.
    void PaintBitmapCtrl(Kvpf::CBitmapCtrl& control)
    {
        control.Refresh();
        UpdateWindow(control.GetCtrlWindow());
        InvalidateRect(control.GetCtrlWindow(), nullptr, TRUE);
        UpdateWindow(control.GetCtrlWindow());
    }
    SIZE BitmapCtrlSize(HWND window)
    {
        RECT client{};
        GetClientRect(window, &client);
        return SIZE{client.right, client.bottom};
    }
    COLORREF BitmapCtrlPixel(HWND window, int x, int y)
    {
        HDC dc = GetDC(window);
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return colour;
    }
};

TEST_F(BitmapCtrlTest, PictureIsScaledToTheScreenAndMagentaShowsTheBackground)
{
    Kvpf::CBitmapCtrl control(owner_.get(), dataMgr_.get(), dialog_, "BMP_T090_Staple", Kvpf::kTextKindTitle);
    ASSERT_TRUE(control.Initialize(nullptr));
    PaintBitmapCtrl(control);
    HWND window = Item(kPictureItem);
    const SIZE size = BitmapCtrlSize(window);
    EXPECT_EQ(size.cx, 125);
    EXPECT_EQ(size.cy, 63);
    EXPECT_EQ(BitmapCtrlPixel(window, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(BitmapCtrlPixel(window, 12, 8), kBody);
    // The hole is (30, 10) to (69, 39) of the picture: its middle shows the
    // dialog's blue, nowhere magenta or the white the mask makes of it.
    EXPECT_EQ(BitmapCtrlPixel(window, 62, 31), kDialogBlue);
    for (int x = 0; x < size.cx; ++x)
        for (int y = 0; y < size.cy; ++y) {
            const COLORREF pixel = BitmapCtrlPixel(window, x, y);
            ASSERT_NE(pixel, RGB(255, 0, 255)) << x << "," << y;
            ASSERT_NE(pixel, RGB(255, 255, 255)) << x << "," << y;
        }
}

TEST_F(BitmapCtrlTest, ControlNeverShrinksBackForASmallerPicture)
{
    Kvpf::CBitmapCtrl control(owner_.get(), dataMgr_.get(), dialog_, "BMP_T090_Staple", Kvpf::kTextKindTitle);
    ASSERT_TRUE(control.Initialize(nullptr));
    PaintBitmapCtrl(control);
    dataMgr_->SetOptionA("Staple", "One");
    PaintBitmapCtrl(control);
    HWND window = Item(kPictureItem);
    const SIZE size = BitmapCtrlSize(window);
    EXPECT_EQ(size.cx, 125);
    EXPECT_EQ(size.cy, 63);
    // 32 x 32 green drawn 40 x 40; beyond it the first background stays.
    EXPECT_EQ(BitmapCtrlPixel(window, 20, 20), RGB(0, 128, 0));
    EXPECT_EQ(BitmapCtrlPixel(window, 100, 50), kDialogBlue);
}

TEST_F(BitmapCtrlTest, MixedPictureWithoutHiddenOptionsShowsOnlyTheBackground)
{
    Kvpf::CBitmapCtrl control(owner_.get(), dataMgr_.get(), dialog_, "BMP_T090_Mixed", Kvpf::kTextKindTitle);
    ASSERT_TRUE(control.Initialize(nullptr));
    PaintBitmapCtrl(control);
    EXPECT_TRUE(control.IsImageMixed());
    EXPECT_TRUE(control.Layers().empty());
    HWND window = Item(kMixedItem);
    const SIZE before = BitmapCtrlSize(window);
    EXPECT_EQ(BitmapCtrlPixel(window, before.cx / 2, before.cy / 2), kDialogBlue);
    EXPECT_EQ(BitmapCtrlSize(window).cx, before.cx);
}

TEST_F(BitmapCtrlTest, MixedPictureDrawsItsHiddenOptionsAtTheirOffsetsUnscaled)
{
    dataMgr_->constraints.optionCodes["Finishing"] = {{"Staple", Kvpf::kCstActionHide}};
    Kvpf::CBitmapCtrl control(owner_.get(), dataMgr_.get(), dialog_, "BMP_T090_Mixed", Kvpf::kTextKindTitle);
    ASSERT_TRUE(control.Initialize(nullptr));
    PaintBitmapCtrl(control);
    ASSERT_EQ(control.Layers().size(), 1u);
    EXPECT_EQ(control.Layers().front()->id, 501);
    HWND window = Item(kMixedItem);
    // The 32 x 32 green picture at (10, 5), 1:1; around it the background.
    EXPECT_EQ(BitmapCtrlPixel(window, 10, 5), RGB(0, 128, 0));
    EXPECT_EQ(BitmapCtrlPixel(window, 41, 36), RGB(0, 128, 0));
    EXPECT_EQ(BitmapCtrlPixel(window, 42, 37), kDialogBlue);
    EXPECT_EQ(BitmapCtrlPixel(window, 9, 4), kDialogBlue);
}

TEST_F(BitmapCtrlTest, PaintingAndClosingLeaveNoDrawingObjects)
{
    using machine::GdiObjectKind;
    const std::size_t contexts = machine::GdiObjectCount(GdiObjectKind::DeviceContext);
    const std::size_t bitmaps = machine::GdiObjectCount(GdiObjectKind::Bitmap);
    {
        Kvpf::CBitmapCtrl control(owner_.get(), dataMgr_.get(), dialog_, "BMP_T090_Staple", Kvpf::kTextKindTitle);
        ASSERT_TRUE(control.Initialize(nullptr));
        PaintBitmapCtrl(control);
        dataMgr_->SetOptionA("Staple", "One");
        PaintBitmapCtrl(control);
    }
    EXPECT_EQ(machine::GdiObjectCount(GdiObjectKind::DeviceContext), contexts);
    EXPECT_EQ(machine::GdiObjectCount(GdiObjectKind::Bitmap), bitmaps);
    // The window has its own procedure back.
    EXPECT_EQ(GetWindowLongPtrW(Item(kPictureItem), GWLP_USERDATA), 0);
}

struct PictureIdCase {
    std::vector<std::string> bitmap;
    int id;
};

TEST(FittedPictureRect, ThePictureFillsTheAreaWithItsShapeKeptAndCentred)
{
    const struct {
        const char* name;
        int width, height, clientWidth, clientHeight;
        RECT expected;
    } cases[] = {
        // A 4:3 picture in a box of its shape fills it, in a wider box it
        // fills the height and is centred across, in a taller one the width.
        {"same shape", 96, 72, 120, 90, {0, 0, 120, 90}},
        {"wider box", 96, 72, 200, 90, {40, 0, 160, 90}},
        {"taller box", 96, 72, 120, 200, {0, 55, 120, 145}},
        // Rounded to the nearest pixel, never past the box.
        {"rounded", 48, 36, 117, 88, {0, 0, 117, 88}},
        {"smaller than the picture", 96, 72, 48, 48, {0, 6, 48, 42}},
        {"no picture", 0, 72, 120, 90, {0, 0, 0, 0}},
        {"no box", 96, 72, 0, 90, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const RECT r = Kvpf::FittedPictureRect(c.width, c.height, c.clientWidth, c.clientHeight);
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
    }
}

TEST_F(BitmapCtrlTest, PictureIdIsTheSecondOfExactlyTwoValues)
{
    const PictureIdCase cases[] = {
        {{"pics.dll", "500"}, 500},
        {{"pics.dll"}, 0},
        {{"pics.dll", "500", "extra"}, 0},
        {{"pics.dll", "5x"}, 0},
    };
    for (const PictureIdCase& c : cases) {
        model_.optionAttributes[{"Staple", "Off", "*Bitmap:"}] = c.bitmap;
        Kvpf::CBitmapCtrl control(owner_.get(), dataMgr_.get(), dialog_, "BMP_T090_Staple", Kvpf::kTextKindTitle);
        ASSERT_TRUE(control.Initialize(nullptr));
        control.Refresh();
        EXPECT_EQ(control.GetPictureID(), c.id) << c.bitmap.size();
    }
}

TEST_F(BitmapCtrlTest, EachClickOnAnOptionPictureSelectsTheNextOption)
{
    Kvpf::CSelectOptionBitmap control(owner_.get(), dataMgr_.get(), dialog_, "BMP_T090_Staple",
                                      Kvpf::kTextKindTitle);
    ASSERT_TRUE(control.Initialize(nullptr));
    control.EndUpdate();
    HWND window = Item(kPictureItem);
    std::string option;
    ASSERT_TRUE(machine::ui::Click(window));
    dataMgr_->GetOptionA("Staple", option);
    EXPECT_EQ(option, "One");
    control.Refresh();
    // From the last option it wraps to the first.
    ASSERT_TRUE(machine::ui::Click(window));
    dataMgr_->GetOptionA("Staple", option);
    EXPECT_EQ(option, "Off");
}

}  // namespace
