// Image lists: sizes, adds and replacements, and refused handles.
#include <gtest/gtest.h>

#include "machine/ui.h"
#include "win/commctrl.h"

namespace {

TEST(ImageListTest, BitmapStripIsCutIntoImagesOfTheListsWidth)
{
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32, 1, 0);
    ASSERT_NE(list, nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP strip = CreateCompatibleBitmap(screen, 13, 4);  // three images and a rest
    ReleaseDC(nullptr, screen);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), 0);
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), 3);
    EXPECT_EQ(ImageList_GetImageCount(list), 6);
    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 5);
    EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 4);
    DeleteObject(strip);
    EXPECT_TRUE(ImageList_Destroy(list));
}

TEST(ImageListTest, IconsAppendOrReplaceWithinTheList)
{
    HIMAGELIST list = ImageList_Create(13, 13, ILC_MASK | ILC_COLOR32, 1, 0);
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
    ICONINFO info{TRUE, 8, 8, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 1, icon), -1) << "no image 1 to replace";
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, nullptr), -1);
    const auto notAnIcon = reinterpret_cast<HICON>(static_cast<ULONG_PTR>(0x9000));
    EXPECT_EQ(ImageList_AddIcon(list, notAnIcon), -1) << "a handle that is no icon";
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(ImageList_GetImageCount(list), 1) << "the list keeps its copy of a destroyed icon";
    EXPECT_TRUE(ImageList_Remove(list, -1));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    ImageList_Destroy(list);
}

TEST(ImageListTest, BadSizesAndDestroyedListsAreRefused)
{
    SetLastError(0);
    EXPECT_EQ(ImageList_Create(0, 13, ILC_COLOR32, 1, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    const int before = machine::ui::ImageListCount();
    HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR32, 0, 4);
    EXPECT_EQ(machine::ui::ImageListCount(), before + 1);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), -1);
    EXPECT_EQ(machine::ui::ImageListCount(), before);
}

TEST(CommonControlsTest, InitChecksTheRecordSize)
{
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), 0xFF};
    EXPECT_TRUE(InitCommonControlsEx(&init));
    init.dwSize = 12;
    SetLastError(0);
    EXPECT_FALSE(InitCommonControlsEx(&init));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

}  // namespace
