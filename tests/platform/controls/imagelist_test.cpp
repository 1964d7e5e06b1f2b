// Image lists: sizes, adds and replacements, icons stretched to the list's
// size, and refused handles.
#include <gtest/gtest.h>

#include <vector>

#include "machine/ui.h"
#include "support/canvas.h"
#include "win/commctrl.h"

namespace {

// Follows the indexes a list hands out while strips are added and an image is removed, and what it
// answers to a null bitmap.
TEST(ImageListTest, BitmapStripIsCutIntoImagesOfTheListsWidth)
{
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32, 1, 0);
    ASSERT_NE(list, nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP strip = CreateCompatibleBitmap(screen, 13, 4);  // three images and a rest
    ReleaseDC(nullptr, screen);
    ASSERT_NE(strip, nullptr);
    // The answer is the index of the first image added, not a count. 13 / 4 gives 3 images and
    // drops the last pixel column, so the first strip takes indexes 0 to 2 and the second starts
    // at 3.
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), 0);
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), 3);
    EXPECT_EQ(ImageList_GetImageCount(list), 6);
    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 5);
    // Index 0 is a real answer, so failure has to be -1.
    EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 4);
    // The list copied the pixels when the strip was added, so the bitmap still belongs to the
    // test.
    DeleteObject(strip);
    EXPECT_TRUE(ImageList_Destroy(list));
}

// Checks the index rules for icons: adding appends, replacing needs an index that exists, and -1
// stands for append.
TEST(ImageListTest, IconsAppendOrReplaceWithinTheList)
{
    // The icon is 16 pixels square and the list 13, so each add or replace also has to resize it.
    HIMAGELIST list = ImageList_Create(13, 13, ILC_MASK | ILC_COLOR32, 1, 0);
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
    ICONINFO info{TRUE, 8, 8, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they can go before the icon is used.
    DeleteObject(colour);
    DeleteObject(mask);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 1, icon), -1) << "no image 1 to replace";
    // Index -1 asks to append, which is allowed, so this failure comes from the null icon alone.
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, nullptr), -1);
    const auto notAnIcon = reinterpret_cast<HICON>(static_cast<ULONG_PTR>(0x9000));
    EXPECT_EQ(ImageList_AddIcon(list, notAnIcon), -1) << "a handle that is no icon";
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(ImageList_GetImageCount(list), 1) << "the list keeps its copy of a destroyed icon";
    // Here -1 means every image, not the last one, hence the count of 0 below.
    EXPECT_TRUE(ImageList_Remove(list, -1));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    ImageList_Destroy(list);
}

// An icon whose left half is red and right half blue, `size` pixels square.
HICON HalvedIcon(int size)
{
    std::vector<DWORD> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    // These DWORDs hold red in the third byte, 0xFF0000, while a COLORREF holds it in the lowest.
    // That is why the reading side compares with RGB(255, 0, 0) and not with the same number.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) pixels[static_cast<std::size_t>(y * size + x)] = x < size / 2 ? 0xFF0000u : 0x0000FFu;
    HBITMAP colour = CreateBitmap(size, size, 1, 32, pixels.data());
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

// The icon's size, and its pixels as it draws at that size.
std::vector<COLORREF> IconColours(HICON icon, int& width, int& height)
{
    // GetIconInfo hands over fresh copies of both bitmaps, so they must be deleted here once the
    // size is read. On failure the result is empty and width and height stay as the caller set
    // them.
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    width = bitmap.bmWidth;
    height = bitmap.bmHeight;
    testsupport::Canvas canvas(width, height);
    // Drawing at the icon's own size keeps DrawIconEx from scaling, so any stretching seen was
    // done by the list.
    DrawIconEx(canvas.Dc(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    return canvas.Pixels();
}

TEST(ImageListTest, IconsOfAnotherSizeAreStretchedToTheListsSize)
{
    struct Case {
        int iconSize;
        int listSize;
    };
    // The pairs cover halving, no change, growing by 2.5 and shrinking by a ratio that is not
    // whole.
    for (const Case c : {Case{32, 16}, Case{16, 16}, Case{8, 20}, Case{48, 13}}) {
        SCOPED_TRACE(testing::Message() << c.iconSize << " into " << c.listSize);
        HIMAGELIST list = ImageList_Create(c.listSize, c.listSize, ILC_MASK | ILC_COLOR32, 1, 0);
        HICON icon = HalvedIcon(c.iconSize);
        ASSERT_NE(icon, nullptr);
        ASSERT_EQ(ImageList_AddIcon(list, icon), 0);
        DestroyIcon(icon);

        // ImageList_GetIcon builds a new icon, which the test must destroy apart from the list.
        HICON stored = ImageList_GetIcon(list, 0, ILD_NORMAL);
        ASSERT_NE(stored, nullptr);
        int width = 0, height = 0;
        const std::vector<COLORREF> pixels = IconColours(stored, width, height);
        DestroyIcon(stored);
        // These must be fatal: the loops below index pixels by width and height, and a failed read
        // leaves both at 0.
        ASSERT_EQ(width, c.listSize);
        ASSERT_EQ(height, c.listSize);
        // The whole picture fills the cell: red up to the middle, blue after,
        // on every row.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Maps the middle of column x back to a source column. For 48 into 13, x = 5 gives
                // 11 * 48 / 26 = 20, left of 24 and so red, while x = 6 gives 13 * 48 / 26 = 24
                // and is blue.
                const bool leftHalf = (2 * x + 1) * c.iconSize / (2 * c.listSize) < c.iconSize / 2;
                ASSERT_EQ(pixels[static_cast<std::size_t>(y * width + x)], leftHalf ? RGB(255, 0, 0) : RGB(0, 0, 255))
                    << x << "," << y;
            }
        EXPECT_EQ(ImageList_GetIcon(list, 1, ILD_NORMAL), nullptr) << "no image 1";
        ImageList_Destroy(list);
    }
}

TEST(ImageListTest, BadSizesAndDestroyedListsAreRefused)
{
    // Cleared first, so that the error read below can only come from the refused call.
    SetLastError(0);
    EXPECT_EQ(ImageList_Create(0, 13, ILC_COLOR32, 1, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Counts are compared with this baseline, so lists left by other tests do not matter.
    const int before = machine::ui::ImageListCount();
    HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR32, 0, 4);
    EXPECT_EQ(machine::ui::ImageListCount(), before + 1);
    EXPECT_TRUE(ImageList_Destroy(list));
    // The handle is stale from here on, and both calls must notice that and answer with their
    // failure values.
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), -1);
    EXPECT_EQ(machine::ui::ImageListCount(), before);
}

TEST(CommonControlsTest, InitChecksTheRecordSize)
{
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), 0xFF};
    EXPECT_TRUE(InitCommonControlsEx(&init));
    // The record is two DWORDs, 8 bytes, so 12 does not match it.
    init.dwSize = 12;
    SetLastError(0);
    EXPECT_FALSE(InitCommonControlsEx(&init));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

}  // namespace
