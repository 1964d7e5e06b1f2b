// Window contexts: GetDC and BeginPaint of a window draw on one surface kept
// for that window, sized to its client area.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "support/canvas.h"
#include "support/machine_fixture.h"
#include "win/gdi.h"
#include "win/user.h"
#include "window_helpers.h"

namespace {

using testsupport::kWhite;

constexpr COLORREF kWindowRed = RGB(200, 0, 0);

// The device context count is taken before the window exists and compared after the window is
// destroyed. A context a test gets but does not release, or one that outlives its window,
// therefore shows up in TearDown.
class WindowDcTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        dcs_ = machine::GdiObjectCount(machine::GdiObjectKind::DeviceContext);
        window_ = windowtest::MakeWindow(WS_POPUP);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(window_);
        EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::DeviceContext), dcs_);
        MachineTest::TearDown();
    }
    // Fills a rectangle of the window through a context of its own.
    void Fill(const RECT& r, COLORREF colour)
    {
        // Getting and releasing a context on each call means nothing but the window's surface can
        // carry pixels from Fill to PixelAt.
        const HDC dc = GetDC(window_);
        const HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        EXPECT_EQ(ReleaseDC(window_, dc), 1);
    }
    COLORREF PixelAt(int x, int y)
    {
        const HDC dc = GetDC(window_);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window_, dc);
        return c;
    }
    HWND window_ = nullptr;
    std::size_t dcs_ = 0;
};

TEST_F(WindowDcTest, ContextsOfAWindowShareItsSurfaceAndPaintingUsesItToo)
{
    RECT client{};
    GetClientRect(window_, &client);
    Fill({0, 0, 10, 10}, kWindowRed);
    EXPECT_EQ(PixelAt(5, 5), kWindowRed);
    EXPECT_EQ(PixelAt(20, 20), kWhite);
    // The surface is the client area.
    EXPECT_EQ(PixelAt(client.right - 1, client.bottom - 1), kWhite);
    // The client rectangle starts at 0,0 and its right and bottom edges are exclusive, so this
    // point is the first one outside on both axes.
    EXPECT_EQ(PixelAt(client.right, client.bottom), CLR_INVALID);

    PAINTSTRUCT ps{};
    const HDC painting = BeginPaint(window_, &ps);
    ASSERT_NE(painting, nullptr);
    // The red comes from the earlier Fill: BeginPaint must not hand out a blank surface. The pixel
    // set next is read back after EndPaint through a GetDC context, which checks the other
    // direction.
    EXPECT_EQ(GetPixel(painting, 5, 5), kWindowRed);
    SetPixel(painting, 30, 30, kWindowRed);
    EndPaint(window_, &ps);
    EXPECT_EQ(PixelAt(30, 30), kWindowRed);
}

TEST_F(WindowDcTest, ResizedWindowKeepsWhatFitsOfItsPicture)
{
    Fill({0, 0, 100, 50}, kWindowRed);
    // The fill covers 100x50 and the client area becomes 200x20. Pixel (99, 19) is the last corner
    // of the overlap and stays red, (150, 10) is newly gained width and is white, and (10, 30)
    // lies below the new bottom edge.
    ASSERT_TRUE(MoveWindow(window_, 0, 0, 200, 20, FALSE));
    RECT client{};
    GetClientRect(window_, &client);
    ASSERT_EQ(client.right, 200);
    EXPECT_EQ(PixelAt(99, 19), kWindowRed);
    EXPECT_EQ(PixelAt(150, 10), kWhite);
    EXPECT_EQ(PixelAt(10, 30), CLR_INVALID);
}

TEST_F(WindowDcTest, OnlyTheWindowsOwnContextIsReleasedAndGoneWindowsHaveNone)
{
    const HWND other = windowtest::MakeWindow(WS_POPUP);
    const HDC dc = GetDC(window_);
    // A refused release must leave the context usable: the same handle is still good for
    // CreateCompatibleDC below and is released once by its own window. The repeat after that
    // returns 0.
    EXPECT_EQ(ReleaseDC(other, dc), 0);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    const HDC memory = CreateCompatibleDC(dc);
    EXPECT_EQ(ReleaseDC(nullptr, memory), 0);
    // A memory context comes from CreateCompatibleDC, so it is ended by DeleteDC and not by
    // ReleaseDC.
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_EQ(ReleaseDC(window_, dc), 1);
    EXPECT_EQ(ReleaseDC(window_, dc), 0);

    DestroyWindow(other);
    EXPECT_EQ(GetDC(other), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowDcTest, TheDesktopWindowsContextIsTheScreensAndItReleasesIt)
{
    const HWND desktop = GetDesktopWindow();
    const HDC dc = GetDC(desktop);
    ASSERT_NE(dc, nullptr);
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), GetDeviceCaps(screen, LOGPIXELSY));
    RECT onDesktop{0, 0, 0, 0}, onScreen{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and writes the text's extent into the rectangle, so the right
    // edge, starting from 0, is the measured width.
    DrawTextW(dc, u"Versions", -1, &onDesktop, DT_SINGLELINE | DT_CALCRECT);
    DrawTextW(screen, u"Versions", -1, &onScreen, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_GT(onDesktop.right, 0);
    EXPECT_EQ(onDesktop.right, onScreen.right);
    // Released by the window it was got for only.
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    EXPECT_EQ(ReleaseDC(desktop, dc), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(WindowDcTest, TextIsMeasuredOnAWindowContextAsOnTheScreen)
{
    const HDC dc = GetDC(window_);
    const HDC screen = GetDC(nullptr);
    RECT onWindow{0, 0, 0, 0}, onScreen{0, 0, 0, 0};
    DrawTextW(dc, u"Versions", -1, &onWindow, DT_SINGLELINE | DT_CALCRECT);
    DrawTextW(screen, u"Versions", -1, &onScreen, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_GT(onWindow.right, 0);
    EXPECT_EQ(onWindow.right, onScreen.right);
    // HORZRES describes the device behind the context, so a window's context reports the screen's
    // width and not its client width.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(screen, HORZRES));
    ReleaseDC(nullptr, screen);
    ReleaseDC(window_, dc);
}

}  // namespace
