// The headless window tree.
#include "win/window.h"

#include <gtest/gtest.h>

#include <string>

#include "win/user.h"

namespace {

// The application's frame class, registered once for the process.
HINSTANCE AppInstance()
{
    // A function-local static is initialised once, even with several threads, so the class is
    // registered a single time and later calls just return the handle.
    static const HINSTANCE instance = [] {
        const auto module = reinterpret_cast<HINSTANCE>(0x400000);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = module;
        wc.lpszClassName = u"AppFrame";
        RegisterClassExW(&wc);
        return module;
    }();
    return instance;
}

// Gives each test a fresh top-level window that owns or parents whatever the test creates, so
// destroying it cleans up the rest.
class WindowTreeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Some tests destroy the owner themselves, so it may be gone already.
        if (IsWindow(owner_)) DestroyWindow(owner_);
    }
    // AppInstance() is an argument of this call and is therefore evaluated before the window is
    // created, which guarantees that the class is registered by then.
    HWND owner_ = CreateWindowExW(0, u"AppFrame", u"Application", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                  AppInstance(), nullptr);
};

TEST_F(WindowTreeTest, GetParentAnswersParentOfChildAndOwnerOfPopup)
{
    const HWND sheet =
        CreateWindowExW(0, u"#32770", u"Sheet", WS_POPUP | WS_CAPTION, 0, 0, 10, 10, owner_, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries the control id, which is how GWLP_ID comes to
    // answer 7 below.
    const HWND page = CreateWindowExW(0, u"#32770", u"", WS_CHILD, 0, 0, 10, 10, sheet, reinterpret_cast<HMENU>(7),
                                      nullptr, nullptr);
    const HWND ownedOverlapped =
        CreateWindowExW(0, u"AppFrame", u"", WS_OVERLAPPED, 0, 0, 10, 10, owner_, nullptr, AppInstance(), nullptr);
    ASSERT_TRUE(sheet && page && ownedOverlapped);
    EXPECT_EQ(GetParent(page), sheet);
    EXPECT_EQ(GetParent(sheet), owner_);
    // This window has an owner as well, but GetParent names the owner only for a pop-up; for an
    // overlapped window it answers null.
    EXPECT_EQ(GetParent(ownedOverlapped), nullptr);
    EXPECT_EQ(GetParent(owner_), nullptr);
    EXPECT_EQ(GetWindowLongPtrW(page, GWLP_ID), 7);
    EXPECT_EQ(GetWindowLongPtrW(owner_, GWLP_HINSTANCE), 0x400000);
}

TEST_F(WindowTreeTest, TextIsCutToTheBuffer)
{
    WCHAR text[6] = {};
    EXPECT_EQ(GetWindowTextLengthW(owner_), 11);
    // The size of 6 includes the terminator, so five of the eleven characters fit. The return
    // value counts characters without the terminator.
    EXPECT_EQ(GetWindowTextW(owner_, text, 6), 5);
    EXPECT_EQ(std::u16string(text), u"Appli");
    ASSERT_TRUE(SetWindowTextW(owner_, u"New"));
    EXPECT_EQ(GetWindowTextW(owner_, text, 6), 3);
    // The shorter text brings its own terminator, so nothing of "Appli" shows through.
    EXPECT_EQ(std::u16string(text), u"New");
}

TEST_F(WindowTreeTest, DestroyingAWindowDestroysItsChildrenAndOwnedWindows)
{
    // The sheet is tied to the owner by ownership and the page to the sheet by parentage, so
    // destroying the owner has to follow both kinds of link.
    const HWND sheet = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 1, 1, owner_, nullptr, nullptr, nullptr);
    const HWND page = CreateWindowExW(0, u"#32770", u"", WS_CHILD, 0, 0, 1, 1, sheet, nullptr, nullptr, nullptr);
    ASSERT_TRUE(DestroyWindow(owner_));
    EXPECT_FALSE(IsWindow(sheet));
    EXPECT_FALSE(IsWindow(page));
    SetLastError(0);
    // Null is also the normal answer for a window without a parent; the last error, cleared above,
    // tells the two apart.
    EXPECT_EQ(GetParent(page), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(DestroyWindow(owner_));
}

TEST_F(WindowTreeTest, ChildNeedsAnExistingParent)
{
    // Refused twice: first with no parent at all, then with a handle that belongs to no window.
    // The error is checked for the second.
    EXPECT_EQ(CreateWindowExW(0, u"Edit", u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindowExW(0, u"Edit", u"", WS_CHILD, 0, 0, 1, 1, reinterpret_cast<HWND>(0x1234), nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowTreeTest, UnknownIndexIsRefused)
{
    SetLastError(0);
    // Zero could also be a stored value, so the refusal is recognised by the last error.
    EXPECT_EQ(GetWindowLongPtrW(owner_, 12345), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    // Returns the previous content, which is 0 because nothing had been stored yet.
    EXPECT_EQ(SetWindowLongPtrW(owner_, GWLP_USERDATA, 99), 0);
    EXPECT_EQ(GetWindowLongPtrW(owner_, GWLP_USERDATA), 99);
}

// Three children of a 100 x 100 parent: a hidden one, a disabled one and a
// transparent one over the same corner, and one visible child beside them.
TEST_F(WindowTreeTest, ChildWindowFromPointSkipsWhatTheFlagsAsk)
{
    const HWND parent =
        CreateWindowExW(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, owner_, nullptr, nullptr, nullptr);
    // Makes a 40 x 40 child at the top edge of the parent. At x = 0 it covers (10, 10), at x = 50
    // it covers (60, 10), and (60, 60) lies below all of them.
    const auto child = [&](DWORD style, DWORD exStyle, int x) {
        return CreateWindowExW(exStyle, u"AppFrame", u"", WS_CHILD | style, x, 0, 40, 40, parent, nullptr,
                               AppInstance(), nullptr);
    };
    // Creation order decides the expected results: where the three overlap, the one created first
    // is found first.
    const HWND hidden = child(0, 0, 0);
    const HWND disabled = child(WS_VISIBLE | WS_DISABLED, 0, 0);
    const HWND transparent = child(WS_VISIBLE, WS_EX_TRANSPARENT, 0);
    const HWND beside = child(WS_VISIBLE, 0, 50);

    // Each added flag takes away the current answer at (10, 10) and uncovers the next child, until
    // only the parent remains. A point inside the parent but on no child gives the parent itself;
    // a point outside the parent, to the right or at a negative x, gives null.
    const struct {
        POINT point;
        UINT flags;
        HWND expected;
    } cases[] = {
        {{10, 10}, CWP_ALL, hidden},
        {{10, 10}, CWP_SKIPINVISIBLE, disabled},
        {{10, 10}, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED, transparent},
        {{10, 10}, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT, parent},
        {{60, 10}, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT, beside},
        {{60, 60}, CWP_ALL, parent},
        {{150, 10}, CWP_ALL, nullptr},
        {{-1, 10}, CWP_ALL, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChildWindowFromPointEx(parent, c.point, c.flags), c.expected)
            << "(" << c.point.x << ", " << c.point.y << ") flags " << c.flags;
    // The variant without flags behaves like CWP_ALL and finds even the hidden child.
    EXPECT_EQ(ChildWindowFromPoint(parent, POINT{10, 10}), hidden);

    DestroyWindow(parent);
    SetLastError(0);
    EXPECT_EQ(ChildWindowFromPointEx(parent, POINT{10, 10}, CWP_ALL), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
