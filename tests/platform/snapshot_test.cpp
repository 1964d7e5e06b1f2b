// Pictures of dialogs: the standard controls paint their faces (marks
// follow the state, disabled text is grey, hidden controls leave nothing)
// and a snapshot gathers a window's caption and its visible descendants.
#include <gtest/gtest.h>

#include <functional>

#include "machine/ui.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "window_helpers.h"

namespace {

using windowtest::Control;

constexpr int kCheckId = 301;
constexpr int kGreyId = 302;
constexpr int kHiddenId = 303;

// Claims WM_INITDIALOG alone, so the dialog manager handles the remaining messages, painting
// included, in its default way; returning TRUE there also lets it choose the first focus.
INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class SnapshotTest : public windowtest::UserInterfaceTest {
protected:
    void SetUp() override
    {
        UserInterfaceTest::SetUp();
        const DWORD child = WS_CHILD | WS_VISIBLE;
        // The rows do not overlap: they start at y 7, 25 and 45 and are 12, 12 and 14 units high.
        // The pixels read for one control therefore never include another's text.
        bytes_ = windowtest::DialogBytes(
            WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 160, 80, u"Pictured",
            {Control(0x80, kCheckId, u"Check", 7, 7, 80, 12, child | BS_AUTOCHECKBOX),
             Control(0x82, kGreyId, u"WWWW", 7, 25, 80, 12, child | WS_DISABLED),
             Control(0x80, kHiddenId, u"Hidden", 7, 45, 80, 14, WS_CHILD | BS_PUSHBUTTON)});
        dialog_ = CreateDialogIndirectParamW(nullptr, windowtest::AsTemplate(bytes_), nullptr, PlainDialog, 0);
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(dialog_);
        UserInterfaceTest::TearDown();
    }

    // Every pixel of the picture inside the item's window rectangle.
    std::vector<COLORREF> PixelsOf(HBITMAP picture, HWND item) const
    {
        RECT outer{};
        RECT box{};
        GetWindowRect(dialog_, &outer);
        GetWindowRect(item, &box);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, picture);
        std::vector<COLORREF> pixels;
        // Window rectangles are in screen coordinates, while the picture begins at the dialog's
        // own corner. With the dialog at x 100, a control at x 110 is read from column 10. Right
        // and bottom are exclusive.
        for (LONG y = box.top; y < box.bottom; ++y)
            for (LONG x = box.left; x < box.right; ++x) pixels.push_back(GetPixel(dc, x - outer.left, y - outer.top));
        // The bitmap has to leave the DC here, because Snap deletes it next and DeleteObject
        // refuses a bitmap that is still selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        return pixels;
    }
    std::vector<COLORREF> Snap(HWND item)
    {
        HBITMAP picture = machine::ui::Snapshot(dialog_);
        // A fatal ASSERT would not compile in a function that returns a value, hence EXPECT.
        EXPECT_NE(picture, nullptr);
        std::vector<COLORREF> pixels = PixelsOf(picture, item);
        DeleteObject(picture);
        return pixels;
    }

    std::vector<BYTE> bytes_;
    HWND dialog_ = nullptr;
};

std::size_t Count(const std::vector<COLORREF>& pixels, const std::function<bool(COLORREF)>& test)
{
    std::size_t n = 0;
    for (COLORREF pixel : pixels) n += test(pixel) ? 1 : 0;
    return n;
}

TEST_F(SnapshotTest, CheckMarkFollowsTheState)
{
    HWND check = GetDlgItem(dialog_, kCheckId);
    const auto black = [](COLORREF c) { return c == RGB(0, 0, 0); };
    const std::size_t unchecked = Count(Snap(check), black);
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    const std::size_t checked = Count(Snap(check), black);
    EXPECT_GT(unchecked, 0u);  // the box and its caption
    EXPECT_GT(checked, unchecked);
}

TEST_F(SnapshotTest, DisabledTextIsGreyAndHiddenControlsLeaveNothing)
{
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    const std::vector<COLORREF> text = Snap(GetDlgItem(dialog_, kGreyId));
    // The two checks need each other: grey pixels prove that the text was drawn, and the absence
    // of black proves that it was not drawn in the normal colour as well.
    EXPECT_GT(Count(text, [grey](COLORREF c) { return c == grey; }), 0u);
    EXPECT_EQ(Count(text, [](COLORREF c) { return c == RGB(0, 0, 0); }), 0u);

    const std::vector<COLORREF> hidden = Snap(GetDlgItem(dialog_, kHiddenId));
    EXPECT_EQ(Count(hidden, [](COLORREF c) { return c == RGB(0, 0, 0); }), 0u);
}

TEST_F(SnapshotTest, CaptionIsPaintedAboveTheClientArea)
{
    HBITMAP picture = machine::ui::Snapshot(dialog_);
    ASSERT_NE(picture, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    // Point 2, 2 is just inside the window's top left corner, so it falls on the caption bar and
    // not on the client area.
    EXPECT_EQ(GetPixel(dc, 2, 2), GetSysColor(COLOR_HIGHLIGHT));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(picture);
    EXPECT_EQ(machine::ui::Snapshot(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
