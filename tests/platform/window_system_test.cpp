// The window system's walks and answers about itself: the descendants of a
// window, the owner of a pop-up given a child window, the class styles of a
// window's class and the non-client metrics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_helpers.h"

namespace windowtest {
namespace {

// Checks tree walks, ownership, class-wide styles and system metrics on windows built by
// MakeWindow. There is no list of windows to clean up here: each test destroys the ones without a
// parent, and children and owned pop-ups go with them.
class WindowSystemTest : public UserInterfaceTest {};

BOOL CALLBACK CollectChild(HWND window, LPARAM lParam)
{
    auto* seen = reinterpret_cast<std::vector<HWND>*>(lParam);
    seen->push_back(window);
    // Stops the walk at the window with id 99, but only once three windows have been collected. In
    // the test below that is the fourth one, b1.
    return seen->size() < 3 || GetDlgCtrlID(window) != 99;
}

TEST_F(WindowSystemTest, EnumChildWindowsWalksDepthFirstInCreationOrderUntilFalse)
{
    HWND root = MakeWindow(WS_OVERLAPPED);
    HWND a = MakeWindow(WS_CHILD, root, 1);
    HWND a1 = MakeWindow(WS_CHILD, a, 11);
    HWND b = MakeWindow(WS_CHILD, root, 2);
    HWND b1 = MakeWindow(WS_CHILD, b, 99);
    HWND b2 = MakeWindow(WS_CHILD, b, 22);
    std::vector<HWND> seen;
    // TRUE although the callback ended the walk early; FALSE is the answer to a bad window handle,
    // as the second call shows. b2 would have come after b1 and is missing from the list.
    EXPECT_TRUE(EnumChildWindows(root, &CollectChild, reinterpret_cast<LPARAM>(&seen)));
    EXPECT_EQ(seen, (std::vector<HWND>{a, a1, b, b1}));
    static_cast<void>(b2);
    SetLastError(0);
    EXPECT_FALSE(EnumChildWindows(reinterpret_cast<HWND>(0x1234), &CollectChild, reinterpret_cast<LPARAM>(&seen)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    DestroyWindow(root);
}

TEST_F(WindowSystemTest, APopupGivenAChildIsOwnedByItsTopLevelWindowAndGoesWithIt)
{
    HWND frame = MakeWindow(WS_OVERLAPPED);
    HWND page = MakeWindow(WS_CHILD, frame, 1);
    HWND popup = MakeWindow(WS_POPUP, page);
    // The pop-up was given `page`, a child, but its owner became the top-level window above it.
    EXPECT_EQ(GetParent(popup), frame);
    DestroyWindow(frame);
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(WindowSystemTest, ClassStylesAreSharedByTheClassesWindows)
{
    HWND first = MakeWindow(WS_OVERLAPPED);
    HWND second = MakeWindow(WS_OVERLAPPED);
    const ULONG_PTR style = GetClassLongPtrW(first, GCL_STYLE);
    // The return value is the style before the change.
    EXPECT_EQ(SetClassLongPtrW(first, GCL_STYLE, static_cast<LONG_PTR>(style | CS_DBLCLKS)), style);
    EXPECT_EQ(GetClassLongPtrW(second, GCL_STYLE), style | CS_DBLCLKS);
    // Written through the other window this time, so sharing is checked in both directions.
    SetClassLongPtrW(second, GCL_STYLE, static_cast<LONG_PTR>(style & ~static_cast<ULONG_PTR>(CS_DBLCLKS)));
    EXPECT_EQ(GetClassLongPtrW(first, GCL_STYLE) & CS_DBLCLKS, 0u);
    SetLastError(0);
    EXPECT_EQ(GetClassLongPtrW(first, -12), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    // The class outlives these two windows, so its original style is put back for whoever uses it
    // next.
    SetClassLongPtrW(first, GCL_STYLE, static_cast<LONG_PTR>(style));
    DestroyWindow(first);
    DestroyWindow(second);
}

TEST_F(WindowSystemTest, NonClientMetricsNeedTheRecordsSizeAndGiveTheDialogFace)
{
    NONCLIENTMETRICSW metrics{};
    // A record four bytes too short must be refused, not filled in part.
    metrics.cbSize = sizeof(metrics) - 4;
    SetLastError(0);
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    EXPECT_EQ(std::u16string(metrics.lfMenuFont.lfFaceName), u"MS Shell Dlg");
    // A negative height asks for a character height instead of a cell height.
    EXPECT_LT(metrics.lfMenuFont.lfHeight, 0);
    EXPECT_EQ(metrics.lfCaptionFont.lfWeight, FW_BOLD);
    EXPECT_GT(GetSystemMetrics(SM_CXMENUCHECK), 0);
    EXPECT_FALSE(SystemParametersInfoW(0x1234, 0, &metrics, 0));
}

}  // namespace
}  // namespace windowtest
