// A quick pair of clicks: the second press is a double click only for a
// window whose class has CS_DBLCLKS; a class without it (or one whose style
// was changed since) sees two plain clicks.
#include <gtest/gtest.h>

#include <vector>

#include "controls_fixture.h"
#include "machine/ui.h"
#include "win/window.h"

namespace controlstest {
namespace {

std::vector<UINT>* g_mouse = nullptr;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_mouse != nullptr && message >= WM_LBUTTONDOWN && message <= WM_LBUTTONDBLCLK) g_mouse->push_back(message);
    return DefWindowProcW(window, message, wParam, lParam);
}

class DoubleClickTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        g_mouse = &mouse_;
    }
    void TearDown() override
    {
        g_mouse = nullptr;
        ControlsTest::TearDown();
    }
    // A child window of a class of the test's own with the class style.
    HWND MakeOwn(const char16_t* name, UINT style)
    {
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof cls;
        cls.style = style;
        cls.lpfnWndProc = RecordingProc;
        cls.lpszClassName = name;
        EXPECT_NE(RegisterClassExW(&cls), 0);
        return CreateWindowExW(0, name, u"", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, parent_, nullptr, nullptr, nullptr);
    }

    std::vector<UINT> mouse_;
};

TEST_F(DoubleClickTest, TheSecondPressIsADoubleClickOnlyForAClassWithTheStyle)
{
    const struct {
        const char16_t* cls;
        UINT style;
        bool styleRemoved;  // the style taken off the class before the pair
        UINT secondPress;
    } cases[] = {
        {u"PairWithStyle", CS_DBLCLKS, false, WM_LBUTTONDBLCLK},
        {u"PairWithoutStyle", 0, false, WM_LBUTTONDOWN},
        {u"PairStyleRemoved", CS_DBLCLKS, true, WM_LBUTTONDOWN},
    };
    for (const auto& c : cases) {
        HWND window = MakeOwn(c.cls, c.style);
        ASSERT_NE(window, nullptr) << std::string(c.cls, c.cls + 4);
        if (c.styleRemoved) SetClassLongPtrW(window, GCL_STYLE, static_cast<LONG_PTR>(c.style & ~CS_DBLCLKS));
        mouse_.clear();
        ASSERT_TRUE(machine::ui::DoubleClick(window));
        const std::vector<UINT> expected = {WM_LBUTTONDOWN, WM_LBUTTONUP, c.secondPress, WM_LBUTTONUP};
        EXPECT_EQ(mouse_, expected) << c.styleRemoved;
        DestroyWindow(window);
    }
}

TEST_F(DoubleClickTest, ANotifyingStaticReportsAClickThenADoubleClick)
{
    HWND picture = Make(WC_STATICW, SS_NOTIFY, 31);
    Take();
    ASSERT_TRUE(machine::ui::DoubleClick(picture));
    EXPECT_EQ(Take(), (std::vector<Heard>{Command(31, STN_CLICKED), Command(31, STN_DBLCLK)}));
    // A hidden window takes no clicks.
    ShowWindow(picture, SW_HIDE);
    EXPECT_FALSE(machine::ui::DoubleClick(picture));
}

}  // namespace
}  // namespace controlstest
