// The composed finishing picture on a dialog: parts drawn over the magenta
// background with the background pattern showing through, later parts over
// earlier ones, parts of a missing or 8-bit bitmap skipped and counted, no
// drawing object left behind; a repaint only for a setting the picture
// shows; the icons' tooltips, their rectangles over the moved picture and
// no stale tip after a builder fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "controls/tooltip.h"
#include "machine/machine.h"
#include "machine/ui.h"
#include "pages/finishing/finishingbitmap.h"
#include "pages/finishing/finishingtooltips.h"
#include "ui/fixtures/pictures_fixture.h"
#include "win/commctrl.h"
#include "win/resources.h"
#include "win/user.h"

namespace {

constexpr COLORREF kSheetRed = RGB(200, 40, 40);
constexpr COLORREF kPageBlue = RGB(40, 40, 200);
constexpr COLORREF kIconGreen = RGB(40, 160, 40);
constexpr COLORREF kTileLight = RGB(200, 200, 200);
constexpr COLORREF kTileDark = RGB(100, 100, 100);
constexpr int kFinishingItem = 5013;

constexpr const char* kFinishingLayout = R"(
*Feature: RESDLL
{
    *Option: LayoutRes
    {
        *Name: pics.dll
    }
}
*LayoutHierarchy: DOCPROP
{
    *Tab: TAB_T013_Basic
}
*Tab: TAB_T013_Basic
{
    *Resource: RESDLL.LayoutRes.400
    *Bitmap: BMP_T013_FinishingBitmap
    {
        *Resource: RESDLL.LayoutRes.5013
        *Feature: FinishingPicture
    }
}
)";

// The sheet (20 x 20, a magenta hole from 5 to 14), the page image (10 x 10
// blue) over it, an 8-bit colour part, the 2 x 2 checker tile and one icon,
// the portrait sheet with its images turned (32 x 32 green); the other icons
// are missing.
constexpr const char* kFinishingScript = R"rc(#include "rcdefs.h"
LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US

STRINGTABLE
BEGIN
    20510, "Header/Footer"
    26300, ": "
    26301, "; "
    26302, "On"
END

23301 BITMAP "sheet.bmp"
23303 BITMAP "page.bmp"
23427 BITMAP "colour8.bmp"
24158 BITMAP "rotated.bmp"
24257 BITMAP "tile.bmp"

400 DIALOGEX 0, 0, 300, 200
STYLE DS_SETFONT | WS_POPUP
FONT 8, "MS Shell Dlg"
BEGIN
    CONTROL "", 5013, "Static", SS_BITMAP, 7, 7, 140, 84
END
)rc";

// A bottom-up bitmap file of 24 bits, or of 8 bits with a grey palette.
template <typename Pixel>
std::string FinishingBitmapFile(int width, int height, int bits, Pixel pixel)
{
    const int paletteSize = bits == 8 ? 256 * 4 : 0;
    const int row = ((width * bits / 8) + 3) & ~3;
    const std::size_t offset = 54 + static_cast<std::size_t>(paletteSize);
    std::string bytes(offset + static_cast<std::size_t>(row) * height, '\0');
    auto put32 = [&bytes](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    put32(10, static_cast<std::uint32_t>(offset));
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = static_cast<char>(bits);
    for (int i = 0; i < paletteSize / 4; ++i)
        for (int c = 0; c < 3; ++c) bytes[54 + static_cast<std::size_t>(i) * 4 + c] = static_cast<char>(i);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixel(x, y);
            const std::size_t at = offset + static_cast<std::size_t>(height - 1 - y) * row +
                                   static_cast<std::size_t>(x) * (bits / 8);
            if (bits == 8) {
                bytes[at] = static_cast<char>(GetGValue(c));
                continue;
            }
            bytes[at] = static_cast<char>(GetBValue(c));
            bytes[at + 1] = static_cast<char>(GetGValue(c));
            bytes[at + 2] = static_cast<char>(GetRValue(c));
        }
    return bytes;
}

// The pictures' data manager with the description strings of the library.
class FinishingDataMgr : public picturestest::PicturesDataMgr {
public:
    using PicturesDataMgr::PicturesDataMgr;

    bool LoadDescriptionString(DWORD id, std::u16string& text) override { return LoadString(u"pics.dll", id, text); }
};

INT_PTR CALLBACK FinishingDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class FinishingPictureTest : public displaytest::LayoutTestBase<FinishingDataMgr> {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        const std::u16string& folder = UseFolder(u"Finishing");
        const std::string host = Host(folder);
        testsupport::WriteHostFile(host + "/sheet.bmp", FinishingBitmapFile(20, 20, 24, [](int x, int y) {
            return x >= 5 && x < 15 && y >= 5 && y < 15 ? RGB(255, 0, 255) : kSheetRed;
        }));
        testsupport::WriteHostFile(host + "/page.bmp", FinishingBitmapFile(10, 10, 24, [](int, int) { return kPageBlue; }));
        testsupport::WriteHostFile(host + "/colour8.bmp",
                                   FinishingBitmapFile(8, 8, 8, [](int, int) { return RGB(90, 90, 90); }));
        testsupport::WriteHostFile(host + "/rotated.bmp",
                                   FinishingBitmapFile(32, 32, 24, [](int, int) { return kIconGreen; }));
        testsupport::WriteHostFile(host + "/tile.bmp", FinishingBitmapFile(8, 8, 24, [](int x, int y) {
            return (x / 2 + y / 2) % 2 == 0 ? kTileLight : kTileDark;
        }));
        BuildLayout(u"Finishing", "pics.dll", kFinishingScript, kFinishingLayout,
                    {{"FinishingPicture", "Show"}, {"Orientation", "Portrait"}, {"MultipleUp", "None"},
                     {"Duplex", "None"}, {"ColorMode", "Color"}, {"PageLayout", "None"}, {"ImageRotation", "Off"},
                     {"Collate", "Off"}, {"StapleInMenu", "Off"}, {"PunchHoleInMenu", "None"},
                     {"EnableMixSizePrint", "False"}, {"FoldingType", "Off"}, {"OHPInsertEnabled", "Off"},
                     {"InsertSeparators", "Off"}, {"Copies", "1"}, {"wmName", ""}});
        model_.optionLists[{"FinishingPicture", 0}] = {"Show"};
        dataMgr_->displayNames = {{"Orientation", u"&Orientation"},
                                  {"Collate", u"Collate"},
                                  {"ImageRotation", u"Rotation"},
                                  {"StapleInMenu", u"Staple"},
                                  {"EnableMixSizePrint", u"Mixed Sizes"}};
        HMODULE module = resources_->LoadResource(u"pics.dll", 400, RT_DIALOG);
        ASSERT_NE(module, nullptr);
        dialog_ = CreateDialogParamW(module, MAKEINTRESOURCEW(400), nullptr, &FinishingDialogProc, 0);
        ASSERT_NE(dialog_, nullptr);
        ShowWindow(dialog_, SW_SHOW);
    }
    void TearDown() override
    {
        if (dialog_ != nullptr) DestroyWindow(dialog_);
        machine::ui::ClearScenario();
        MachineTest::TearDown();
    }

    // A refresh as the page makes it, then the window system's paint.
    void RefreshAndPaint(Kvpf::CFinishingBitmap& picture)
    {
        picture.Refresh();
        UpdateWindow(picture.GetCtrlWindow());
    }
    COLORREF PixelAt(int x, int y)
    {
        HWND window = GetDlgItem(dialog_, kFinishingItem);
        HDC dc = GetDC(window);
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return colour;
    }
    RECT ToolRect(const Kvpf::CToolTip& tips, UINT_PTR id, std::u16string& text)
    {
        TOOLINFOW info{};
        info.cbSize = tips.GetToolRecordSize();
        info.hwnd = dialog_;
        info.uId = id;
        char16_t buffer[80] = {};
        info.lpszText = buffer;
        SendMessageW(tips.GetWindow(), TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info));
        text = buffer;
        return info.rect;
    }

    HWND dialog_ = nullptr;
};

TEST_F(FinishingPictureTest, PartsAreComposedOverThePatternAndLeaveNoDrawingObjects)
{
    using machine::GdiObjectKind;
    const std::size_t contexts = machine::GdiObjectCount(GdiObjectKind::DeviceContext);
    const std::size_t bitmaps = machine::GdiObjectCount(GdiObjectKind::Bitmap);
    const std::size_t brushes = machine::GdiObjectCount(GdiObjectKind::Brush);
    {
        Kvpf::CFinishingBitmap picture(owner_.get(), dataMgr_.get(), dialog_, "BMP_T013_FinishingBitmap", 0);
        ASSERT_TRUE(picture.Initialize(nullptr));
        picture.EndUpdate();
        InvalidateRect(picture.GetCtrlWindow(), nullptr, TRUE);
        UpdateWindow(picture.GetCtrlWindow());
        // The sheet at (95, 15): its body red, its hole showing the tile
        // where the page image (97, 17, 10 x 10) does not cover it.
        EXPECT_EQ(PixelAt(95, 15), kSheetRed);
        EXPECT_EQ(PixelAt(108, 28), (108 / 2 + 28 / 2) % 2 == 0 ? kTileLight : kTileDark);
        EXPECT_EQ(PixelAt(107, 27), kTileLight);
        EXPECT_EQ(PixelAt(109, 27), kTileDark);
        // The page image covers the sheet's body and hole alike.
        EXPECT_EQ(PixelAt(98, 18), kPageBlue);
        EXPECT_EQ(PixelAt(104, 24), kPageBlue);
        // Outside every part: the pattern, tiled from the picture's origin.
        EXPECT_EQ(PixelAt(0, 48), kTileLight);
        EXPECT_EQ(PixelAt(2, 48), kTileDark);
        // The 8-bit colour part and the two missing icons were skipped.
        EXPECT_EQ(picture.SkippedParts(), 3);
        // The picture has the sunken client edge.
        EXPECT_TRUE(GetWindowLongPtrW(picture.GetCtrlWindow(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    }
    EXPECT_EQ(machine::GdiObjectCount(GdiObjectKind::DeviceContext), contexts);
    EXPECT_EQ(machine::GdiObjectCount(GdiObjectKind::Bitmap), bitmaps);
    EXPECT_EQ(machine::GdiObjectCount(GdiObjectKind::Brush), brushes);
}

TEST_F(FinishingPictureTest, OnlyASettingThePictureShowsRepaintsIt)
{
    Kvpf::CFinishingBitmap picture(owner_.get(), dataMgr_.get(), dialog_, "BMP_T013_FinishingBitmap", 0);
    ASSERT_TRUE(picture.Initialize(nullptr));
    picture.EndUpdate();
    UpdateWindow(picture.GetCtrlWindow());
    // Every paint skips the three parts it cannot draw: the count tells the
    // paints apart.
    const int painted = picture.SkippedParts();
    ASSERT_GT(painted, 0);
    RefreshAndPaint(picture);
    EXPECT_EQ(picture.SkippedParts(), painted) << "unchanged settings";
    dataMgr_->SetOptionA("Copies", "3");
    RefreshAndPaint(picture);
    EXPECT_EQ(picture.SkippedParts(), painted) << "copies";
    dataMgr_->SetOptionA("Duplex", "DuplexLongEdge");
    RefreshAndPaint(picture);
    EXPECT_GT(picture.SkippedParts(), painted) << "duplex";
}

// The picture shown after settings change and change back is the picture a
// new control paints for the same settings: nothing composed for earlier
// settings is shown again for other ones, and each paint counts the parts
// it skipped.
TEST_F(FinishingPictureTest, APictureShownAgainIsThePictureOfTheSettingsNow)
{
    using Settings = std::map<std::string, std::string>;
    const Settings plain{{"Duplex", "None"}, {"Orientation", "Portrait"}, {"ImageRotation", "Off"}};
    const Settings duplex{{"Duplex", "DuplexLongEdge"}, {"Orientation", "Portrait"}, {"ImageRotation", "Off"}};
    const Settings turned{{"Duplex", "DuplexLongEdge"}, {"Orientation", "Landscape"}, {"ImageRotation", "Off"}};
    const Settings rotated{{"Duplex", "None"}, {"Orientation", "Portrait"}, {"ImageRotation", "Landscape"}};
    auto apply = [this](const Settings& settings) {
        for (const auto& [feature, option] : settings) dataMgr_->SetOptionA(feature, option);
    };
    auto capture = [this] {
        HWND window = GetDlgItem(dialog_, kFinishingItem);
        RECT client{};
        GetClientRect(window, &client);
        HDC dc = GetDC(window);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) pixels.push_back(GetPixel(dc, x, y));
        ReleaseDC(window, dc);
        return pixels;
    };
    // What a new control shows for each set of settings.
    std::map<const Settings*, std::vector<COLORREF>> fresh;
    for (const Settings* settings : {&plain, &duplex, &turned, &rotated}) {
        apply(*settings);
        Kvpf::CFinishingBitmap picture(owner_.get(), dataMgr_.get(), dialog_, "BMP_T013_FinishingBitmap", 0);
        ASSERT_TRUE(picture.Initialize(nullptr));
        picture.EndUpdate();
        InvalidateRect(picture.GetCtrlWindow(), nullptr, TRUE);
        UpdateWindow(picture.GetCtrlWindow());
        fresh[settings] = capture();
    }
    // The back side's parts are missing from the library: two part lists
    // of one picture, and a turned sheet that shows another.
    ASSERT_EQ(fresh[&plain], fresh[&duplex]);
    ASSERT_NE(fresh[&duplex], fresh[&turned]);
    // Turned images change only the orientation icon, which the library
    // has: the sheet and page as in the plain picture, so a wrong kept
    // picture between the two shows.
    ASSERT_NE(fresh[&plain], fresh[&rotated]);
    ASSERT_NE(fresh[&turned], fresh[&rotated]);

    apply(plain);
    Kvpf::CFinishingBitmap picture(owner_.get(), dataMgr_.get(), dialog_, "BMP_T013_FinishingBitmap", 0);
    ASSERT_TRUE(picture.Initialize(nullptr));
    picture.EndUpdate();
    UpdateWindow(picture.GetCtrlWindow());
    for (const Settings* settings : {&duplex, &plain, &turned, &duplex, &plain, &turned, &rotated, &plain, &rotated,
                                     &duplex, &rotated, &turned}) {
        apply(*settings);
        const int skipped = picture.SkippedParts();
        RefreshAndPaint(picture);
        EXPECT_GT(picture.SkippedParts(), skipped);
        EXPECT_TRUE(capture() == fresh[settings]) << "Duplex " << settings->at("Duplex") << ", "
                                                  << settings->at("Orientation") << ", " << settings->at("ImageRotation");
    }
}

TEST_F(FinishingPictureTest, TipsFollowThePictureAndNoStaleTipStays)
{
    Kvpf::CToolTip tips;
    ASSERT_TRUE(tips.Create(dialog_, 0));
    Kvpf::CFinishingBitmap picture(owner_.get(), dataMgr_.get(), dialog_, "BMP_T013_FinishingBitmap", 0);
    ASSERT_TRUE(picture.Initialize(&tips));
    dataMgr_->SetOptionA("Collate", "On");
    dataMgr_->SetOptionA("ImageRotation", "Landscape");
    dataMgr_->SetOptionA("StapleInMenu", "Staple2");
    dataMgr_->SetOptionA("EnableMixSizePrint", "True");
    picture.EndUpdate();
    HWND window = picture.GetCtrlWindow();
    RECT at{};
    GetWindowRect(window, &at);
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&at), 2);
    std::u16string text;
    const RECT orientation = ToolRect(tips, 23300, text);
    EXPECT_EQ(text, u"Orientation: Portrait; Rotation: Landscape");
    EXPECT_EQ(orientation.left, at.left + 2);
    EXPECT_EQ(orientation.top, at.top);
    EXPECT_EQ(orientation.right - orientation.left, 32);
    ToolRect(tips, 23301, text);
    EXPECT_EQ(text, u"Collate: On");
    // Staples with mixed sizes: the staple line and the mixed-size line over
    // the mixed-size icon (column 1, row 0).
    const RECT mixed = ToolRect(tips, 23304, text);
    EXPECT_EQ(text, u"Staple: Staple2; Mixed Sizes: On");
    EXPECT_EQ(mixed.left, at.left + 34 + 2);
    // Nothing for covers or folding: empty rectangles.
    const RECT covers = ToolRect(tips, 23302, text);
    EXPECT_TRUE(covers.left == 0 && covers.right == 0 && covers.top == 0 && covers.bottom == 0);
    EXPECT_TRUE(text.empty());

    // The picture moves: the tools go with it.
    MoveWindow(window, at.left + 40, at.top + 30, at.right - at.left, at.bottom - at.top, TRUE);
    picture.Refresh();
    EXPECT_EQ(ToolRect(tips, 23300, text).left, at.left + 40 + 2);
    EXPECT_EQ(ToolRect(tips, 23304, text).top, at.top + 30);

    // The collation name cannot be read: its builder fails and the later
    // tips (of earlier settings) are cleared, not kept.
    dataMgr_->displayNames.erase("Collate");
    picture.Refresh();
    for (UINT_PTR id : {UINT_PTR{23301}, UINT_PTR{23304}}) {
        const RECT cleared = ToolRect(tips, id, text);
        EXPECT_TRUE(text.empty()) << id;
        EXPECT_EQ(cleared.right - cleared.left, 0) << id;
    }
    EXPECT_EQ(ToolRect(tips, 23300, text).right - ToolRect(tips, 23300, text).left, 32);
}

TEST_F(FinishingPictureTest, WithoutATipWindowThereAreNoTools)
{
    Kvpf::CFinishingBitmap picture(owner_.get(), dataMgr_.get(), dialog_, "BMP_T013_FinishingBitmap", 0);
    ASSERT_TRUE(picture.Initialize(nullptr));
    picture.EndUpdate();
    EXPECT_EQ(picture.ToolTips(), nullptr);
    EXPECT_EQ(picture.DescribeParts(), u"parts: 23301@95,15 23303@97,17 23427@103,23 24157@2,0 24165@2,32");
}

}  // namespace
