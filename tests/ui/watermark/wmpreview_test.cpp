// The watermark preview in a dialog of its own: the page picture's place in
// the control, the tenth-size page when the screen cannot hold the whole
// one, a paint that cannot prepare its page, a paper of no size, and a
// control too narrow to drag in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "machine/machine.h"
#include "machine/ui.h"
#include "ui/fixtures/pictures_fixture.h"
#include "watermark/wmpreview.h"
#include "win/resources.h"
#include "win/user.h"

namespace {

constexpr const char* kWmPreviewLayout = R"(
*Feature: RESDLL
{
    *Option: LayoutRes
    {
        *Name: pics.dll
    }
}
*LayoutHierarchy: DOCPROP
{
    *Tab: TAB_T091_Preview
}
*Tab: TAB_T091_Preview
{
    *Resource: RESDLL.LayoutRes.400
    *Bitmap: BMP_D026_wmPreviewBitmap
    {
        *Resource: RESDLL.LayoutRes.41014
    }
}
)";

constexpr const char* kWmPreviewScript = R"rc(#include "rcdefs.h"
LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US

400 DIALOGEX 0, 0, 300, 240
STYLE DS_SETFONT | WS_POPUP
FONT 8, "MS Shell Dlg"
BEGIN
    CONTROL "", 41014, "Static", SS_BITMAP, 0, 0, 100, 100
    EDITTEXT 41038, 220, 0, 40, 14
    EDITTEXT 41040, 220, 20, 40, 14
END
)rc";

constexpr int kWmPreviewItem = 41014;
constexpr COLORREF kWmPreviewWhite = RGB(255, 255, 255);

INT_PTR CALLBACK WmPreviewDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class WatermarkPreviewTest : public displaytest::LayoutTestBase<picturestest::PicturesDataMgr> {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        BuildLayout(u"WmPreview", "pics.dll", kWmPreviewScript, kWmPreviewLayout,
                    {{"wmPreviewPaperSize", "A4"},
                     {"wmPreviewOrientation", "Portrait"},
                     {"wmPreviewInColor", "Off"},
                     {"wmName", ""},
                     {"wmRepeatOnWholePage", "Off"},
                     {"wmPosition", "Center"},
                     {"PDLKind", "PS"},
                     {"SpecifyMargins", "Off"},
                     {"Units", "Millimeter"}});
        SetPaper("210000", "297000");
        HMODULE module = resources_->LoadResource(u"pics.dll", 400, RT_DIALOG);
        ASSERT_NE(module, nullptr);
        dialog_ = CreateDialogParamW(module, MAKEINTRESOURCEW(400), nullptr, &WmPreviewDialogProc, 0);
        ASSERT_NE(dialog_, nullptr);
        ShowWindow(dialog_, SW_SHOW);
        owner_->SetPermission(1);
    }
    void TearDown() override
    {
        preview_.reset();
        if (dialog_ != nullptr) DestroyWindow(dialog_);
        MachineTest::TearDown();
    }
    void SetPaper(const char* width, const char* length)
    {
        model_.optionAttributes[{"PaperSize", "A4", "PaperDimension"}] = {width, length};
        model_.optionAttributes[{"PaperSize", "A4", "ImageableArea"}] = {"293000", "4000", "206000", "4000"};
    }
    // The preview made as the display makes its controls, in a control of
    // width x height pixels, painted once.
    void MakePreview(int width, int height)
    {
        HWND item = GetDlgItem(dialog_, kWmPreviewItem);
        SetWindowPos(item, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
        preview_ = std::make_unique<Kvpf::CBitmapCtrl_WatermarkPreview>(owner_.get(), dataMgr_.get(), dialog_,
                                                                         "BMP_D026_wmPreviewBitmap", 0);
        ASSERT_TRUE(preview_->Initialize(nullptr));
        preview_->EndUpdate();
        preview_->Refresh();
        UpdateWindow(item);
    }
    COLORREF PreviewPixel(int x, int y)
    {
        HWND item = GetDlgItem(dialog_, kWmPreviewItem);
        HDC dc = GetDC(item);
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(item, dc);
        return colour;
    }
    // The pixels of the control in the shadow's colour: how many, and
    // their bounds.
    struct Rect {
        int count = 0, left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    };
    Rect ShadowPixels(int width, int height)
    {
        const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
        HWND item = GetDlgItem(dialog_, kWmPreviewItem);
        HDC dc = GetDC(item);
        Rect r;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (GetPixel(dc, x, y) != shadow) continue;
                ++r.count;
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x);
                r.bottom = std::max(r.bottom, y);
            }
        ReleaseDC(item, dc);
        return r;
    }

    HWND dialog_ = nullptr;
    std::unique_ptr<Kvpf::CBitmapCtrl_WatermarkPreview> preview_;
};

// A4 portrait at 96 dpi in a 300 x 300 control: the page picture is
// 205 x 290 at (47, 5), its shadow 5 pixels down and right, both whole
// whether the page bitmap has the full size or, when the screen holds less,
// a tenth of it.
TEST_F(WatermarkPreviewTest, A4PortraitFillsTheControlsHeightAtFullAndTenthSize)
{
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    // The full page (794 x 1123) needs 891,662 pixels, the drag canvas
    // 615 x 870 = 535,050: a machine between the two takes the tenth.
    for (const char* limit : {"268435456", "600000"}) {
        ASSERT_TRUE(machine::SetSetting("max_bitmap_pixels", limit));
        MakePreview(300, 300);
        // The control shows the white page over the white background it
        // found, so the page shows by its shadow: an L of 5 pixels right of
        // and below the page (the rest is under the page).
        const Rect shadowBox = ShadowPixels(300, 300);
        EXPECT_EQ(shadowBox.count, 5 * 290 + 5 * 205 - 25) << limit;
        EXPECT_EQ(shadowBox.left, 52) << limit;
        EXPECT_EQ(shadowBox.top, 10) << limit;
        EXPECT_EQ(shadowBox.right, 256) << limit;
        EXPECT_EQ(shadowBox.bottom, 299) << limit;
        EXPECT_EQ(PreviewPixel(251, 294), kWmPreviewWhite) << limit;  // the page's last pixel
        EXPECT_EQ(PreviewPixel(252, 295), shadow) << limit;
        preview_.reset();
    }
}

// A screen that cannot hold even the tenth-size page's drag canvas, or a
// preview paper of no size: nothing is painted (no page, no division by 0).
TEST_F(WatermarkPreviewTest, APageThatCannotBeShownPaintsNothing)
{
    struct Case {
        const char* what;
        const char* limit;
        const char* width;
        const char* length;
    };
    const Case cases[] = {
        {"no room for the drag canvas", "100000", "210000", "297000"},
        {"a paper of no size", "268435456", "0", "0"},
        {"a paper of no width", "268435456", "0", "297000"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(machine::SetSetting("max_bitmap_pixels", c.limit));
        SetPaper(c.width, c.length);
        MakePreview(300, 300);
        EXPECT_EQ(ShadowPixels(300, 300).count, 0) << c.what;
        preview_.reset();
    }
}

// Every paint validates the control, whether it showed the page or could
// not prepare it: a control left marked would be asked to paint again at
// once, for ever.
TEST_F(WatermarkPreviewTest, EveryPaintValidatesTheControl)
{
    struct Case {
        const char* what;
        const char* limit;
        bool readablePaper;
        bool pageShown;
    };
    // The control keeps what it showed: the shown page comes last.
    const Case cases[] = {
        {"no room for the drag canvas", "100000", true, false},
        {"a paper dimension that cannot be read", "268435456", false, false},
        {"the page shown", "268435456", true, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(machine::SetSetting("max_bitmap_pixels", c.limit));
        SetPaper("210000", "297000");
        if (!c.readablePaper) model_.optionAttributes.erase({"PaperSize", "A4", "PaperDimension"});
        MakePreview(300, 300);
        EXPECT_EQ(ShadowPixels(300, 300).count > 0, c.pageShown) << c.what;
        HWND item = GetDlgItem(dialog_, kWmPreviewItem);
        InvalidateRect(item, nullptr, FALSE);
        ASSERT_TRUE(GetUpdateRect(item, nullptr, FALSE)) << c.what;
        SendMessageW(item, WM_PAINT, 0, 0);
        RECT left{1, 1, 1, 1};
        EXPECT_FALSE(GetUpdateRect(item, &left, FALSE)) << c.what;
        EXPECT_TRUE(IsRectEmpty(&left)) << c.what;
        preview_.reset();
    }
}

// A press and a move with the button down in the middle of the page drag a
// centred watermark to offset 0 and show it; in a control narrower than 11
// pixels the same press writes and shows nothing.
TEST_F(WatermarkPreviewTest, AControlNarrowerThanElevenPixelsIgnoresTheDrag)
{
    model_.options["wmName"] = "Ab";
    for (const int width : {300, 10}) {
        model_.options.erase("wmHorizontal");
        model_.options.erase("wmVertical");
        SetDlgItemTextW(dialog_, 41038, u"untouched");
        MakePreview(width, 300);
        HWND item = GetDlgItem(dialog_, kWmPreviewItem);
        RECT window{};
        GetWindowRect(item, &window);
        // The middle of the page picture (47 + 205 / 2, 5 + 290 / 2) in the
        // wide control; the middle of the narrow one.
        const POINT at = width == 300 ? POINT{window.left + 149, window.top + 150}
                                      : POINT{window.left + width / 2, window.top + 150};
        machine::ui::SetCursorPosition(at);
        machine::ui::SetKey(VK_LBUTTON, true);
        SendMessageW(item, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x - window.left, at.y - window.top));
        SendMessageW(item, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x - window.left, at.y - window.top));
        machine::ui::SetKey(VK_LBUTTON, false);
        SendMessageW(item, WM_LBUTTONUP, 0, MAKELPARAM(at.x - window.left, at.y - window.top));
        WCHAR shown[16] = {};
        GetDlgItemTextW(dialog_, 41038, shown, 16);
        if (width == 300) {
            EXPECT_EQ(model_.options["wmHorizontal"], "0");
            EXPECT_EQ(model_.options["wmVertical"], "0");
            EXPECT_EQ(std::u16string(shown), u"0");
        } else {
            EXPECT_EQ(model_.options.count("wmHorizontal"), 0u);
            EXPECT_EQ(std::u16string(shown), u"untouched");
        }
        EXPECT_EQ(GetCapture(), nullptr) << width;
        preview_.reset();
    }
    machine::ui::ReleaseKeys();
}

}  // namespace
