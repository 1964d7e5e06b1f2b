// The mixed-size preview of the interfaces other than "PLW": the picture
// chosen by the bit key of eight settings, the orientation picture while the
// dialog's check box is clear, and the fallbacks of settings the key table
// does not know or cannot read.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "controls/dlgclasses/bitmaps.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace controlstest {
namespace {

constexpr int kCheckItem = 3120;

class MixBitmapTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        check_ = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 100, 20, dialog_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCheckItem)), nullptr, nullptr);
        dataMgr_.layout["CHK_D010_EnableMixSizePrint"] = LayoutNode("EnableMixSizePrint", 0, kCheckItem);
        Settings("A4", "Off", "None", "Portrait", "Off");
        model_.options["ZFoldHalfSheet"] = "Off";
        model_.options["ZFoldHalfSheetOrientation"] = "LeftBind";
        model_.options["MixPageOrientation"] = "Portrait";
        SendMessageW(check_, BM_SETCHECK, BST_CHECKED, 0);
        picture_.LoadPictureTable();
    }
    void TearDown() override
    {
        DestroyWindow(dialog_);
        ControlsTest::TearDown();
    }
    void Settings(const char* paper, const char* staple, const char* punch, const char* orientation,
                  const char* rotation)
    {
        model_.options["PaperSize"] = paper;
        model_.options["StapleInMenu"] = staple;
        model_.options["PunchHoleInMenu"] = punch;
        model_.options["Orientation"] = orientation;
        model_.options["ImageRotation"] = rotation;
    }

    HWND dialog_ = nullptr;
    HWND check_ = nullptr;
    Kvpf::CBitmapCtrl_MixBitmap picture_{nullptr, &dataMgr_, nullptr, "BMP_D010_MixBitmap", 0};
};

TEST_F(MixBitmapTest, TheMapGivesEveryReachableKeyItsOwnPicture)
{
    const auto& map = picture_.Pictures();
    EXPECT_EQ(map.size(), 770u);
    std::set<int> pictures;
    for (const auto& [key, id] : map) pictures.insert(id);
    EXPECT_EQ(pictures.size(), 770u) << "two keys share a picture";
    EXPECT_EQ(*pictures.begin(), 55800);
    EXPECT_EQ(*pictures.rbegin(), 56569);
}

TEST_F(MixBitmapTest, ThePictureFollowsTheSettings)
{
    const struct {
        const char* paper;
        const char* staple;
        const char* punch;
        const char* orientation;
        const char* rotation;
        const char* zFold;
        const char* zFoldSide;
        int picture;
    } cases[] = {
        {"A4", "Off", "None", "Portrait", "Off", "Off", "LeftBind", 55800},
        {"A3", "Staple1", "4Hole", "Portrait", "Off", "Off", "LeftBind", 56248},
        // The Z-folded sheet without staple or punch orders its pictures by
        // the fold: right binding is the fifth of the small paper's eight.
        {"A4", "Off", "None", "Portrait", "Off", "On", "RightBind", 55812},
        // Four staples are drawn as two.
        {"A4", "Staple4", "None", "Portrait", "Off", "Off", "LeftBind", 56312},
        {"A4", "Staple2", "None", "Portrait", "Off", "Off", "LeftBind", 56312},
        // Rotations rank Off, Landscape, Portrait, All.
        {"A4", "Off", "None", "Portrait", "Landscape", "Off", "LeftBind", 55816},
        {"A4", "Off", "None", "Portrait", "Portrait", "Off", "LeftBind", 55832},
        // A size outside the table is the portrait picture, even in landscape.
        {"Legal", "Off", "None", "Landscape", "Off", "Off", "LeftBind", 56568},
    };
    for (const auto& c : cases) {
        Settings(c.paper, c.staple, c.punch, c.orientation, c.rotation);
        model_.options["ZFoldHalfSheet"] = c.zFold;
        model_.options["ZFoldHalfSheetOrientation"] = c.zFoldSide;
        Kvpf::CBitmapCtrl_MixBitmap picture(nullptr, &dataMgr_, dialog_, "BMP_D010_MixBitmap", 0);
        picture.LoadPictureTable();
        EXPECT_EQ(picture.GetPictureID(), c.picture)
            << c.paper << " " << c.staple << " " << c.punch << " " << c.rotation << " " << c.zFoldSide;
    }
}

TEST_F(MixBitmapTest, AClearCheckBoxOrAnEmptyMapShowsTheOrientation)
{
    Kvpf::CBitmapCtrl_MixBitmap picture(nullptr, &dataMgr_, dialog_, "BMP_D010_MixBitmap", 0);
    model_.options["Orientation"] = "Landscape";
    // No map loaded: the orientation picture even with the box ticked.
    EXPECT_EQ(picture.GetPictureID(), 56569);
    picture.LoadPictureTable();
    SendMessageW(check_, BM_SETCHECK, BST_UNCHECKED, 0);
    model_.options["PaperSize"] = "A3";
    EXPECT_EQ(picture.GetPictureID(), 56569);
    model_.options["Orientation"] = "Portrait";
    EXPECT_EQ(picture.GetPictureID(), 56568);
}

TEST_F(MixBitmapTest, ASettingThatCannotBeReadKeepsTheLastKeywordRead)
{
    Kvpf::CBitmapCtrl_MixBitmap picture(nullptr, &dataMgr_, dialog_, "BMP_D010_MixBitmap", 0);
    picture.LoadPictureTable();
    Settings("A3", "Staple1", "4Hole", "Portrait", "Off");
    EXPECT_EQ(picture.GetPictureID(), 56248);
    model_.options.erase("StapleInMenu");
    model_.options.erase("PaperSize");
    EXPECT_EQ(picture.GetPictureID(), 56248);
    // Before any read the defaults shown stand in: A4, no staple.
    Kvpf::CBitmapCtrl_MixBitmap fresh(nullptr, &dataMgr_, dialog_, "BMP_D010_MixBitmap", 0);
    fresh.LoadPictureTable();
    EXPECT_EQ(fresh.GetPictureID(), 55800 + 128);
}

}  // namespace
}  // namespace controlstest
