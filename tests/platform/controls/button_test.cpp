// Buttons: what a click does to each kind and what the parent hears.
#include "controls_fixture.h"
#include "machine/ui.h"

namespace controlstest {
namespace {

using ButtonTest = ControlsTest;

struct ClickCase {
    // Names the case in the test's output through the suite's name lambda below.
    const char* name;
    DWORD style;
    // The length of the list decides how many clicks are made, and entry n is the check state
    // wanted after click n.
    std::vector<UINT> checksAfterEachClick;
};

class ButtonClickTest : public ControlsTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ButtonClickTest, ClickMovesTheCheckBeforeTheParentHearsIt)
{
    const ClickCase& c = GetParam();
    HWND button = Make(WC_BUTTONW, c.style, 100, u"Box");
    // Runs inside the parent's procedure while WM_COMMAND is being handled, so the digit is the
    // state the parent could read at that moment. A button that reported first and moved its check
    // afterwards would give "0" for the first click of the autocheck case instead of "1".
    probe_ = [](HWND control) { return std::u16string(1, static_cast<char16_t>(u'0' + SendMessageW(control, BM_GETCHECK, 0, 0))); };
    for (UINT expected : c.checksAfterEachClick) {
        ASSERT_TRUE(machine::ui::Click(button));
        const std::u16string seen(1, static_cast<char16_t>(u'0' + expected));
        // Take empties the record, so each round sees one click's messages and a second BN_CLICKED
        // would fail the comparison.
        EXPECT_EQ(Take(), std::vector<Heard>{Command(100, BN_CLICKED, seen)});
        EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), static_cast<LRESULT>(expected));
    }
}

// Only the auto kinds move their own check: BS_CHECKBOX reports the click and stays at 0, and
// BS_AUTO3STATE goes 0, 1, 2 and back to 0. The second click on the auto radio button shows that
// it stays at 1 and still reports.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ButtonClickTest,
    ::testing::Values(ClickCase{"push", BS_PUSHBUTTON, {0, 0}}, ClickCase{"check", BS_CHECKBOX, {0, 0}},
                      ClickCase{"autocheck", BS_AUTOCHECKBOX, {1, 0, 1}},
                      ClickCase{"auto3state", BS_AUTO3STATE, {1, 2, 0}},
                      ClickCase{"autoradio", BS_AUTORADIOBUTTON, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, AutoRadioButtonClearsTheOthersOfItsGroupOnly)
{
    // WS_GROUP starts a group that lasts until the next control with that style, so the first
    // three buttons belong together and the fourth begins its own.
    HWND first = Make(WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, 1);
    HWND second = Make(WC_BUTTONW, BS_AUTORADIOBUTTON, 2);
    HWND plain = Make(WC_BUTTONW, BS_RADIOBUTTON, 3);
    HWND nextGroup = Make(WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, 4);
    for (HWND b : {first, plain, nextGroup}) SendMessageW(b, BM_SETCHECK, BST_CHECKED, 0);

    ASSERT_TRUE(machine::ui::Click(second));

    EXPECT_EQ(SendMessageW(first, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(second, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(plain, BM_GETCHECK, 0, 0), BST_CHECKED) << "only auto radio buttons are cleared";
    EXPECT_EQ(SendMessageW(nextGroup, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group is left alone";
    EXPECT_TRUE(GetWindowLongPtrW(second, GWL_STYLE) & WS_TABSTOP) << "the checked radio button is the tab stop";
}

TEST_F(ButtonTest, TwoStateBoxTakesNoIndeterminateAndPushButtonsNoCheck)
{
    HWND box = Make(WC_BUTTONW, BS_AUTOCHECKBOX, 1);
    HWND triple = Make(WC_BUTTONW, BS_3STATE, 2);
    HWND push = Make(WC_BUTTONW, BS_PUSHBUTTON, 3);
    // BST_INDETERMINATE is 2, which a two-state box brings down to 1, while the three-state box
    // below keeps it.
    SendMessageW(box, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessageW(triple, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessageW(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(triple, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    EXPECT_EQ(SendMessageW(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ButtonTest, DisabledButtonAndGroupBoxReportNoClick)
{
    HWND disabled = Make(WC_BUTTONW, BS_AUTOCHECKBOX | WS_DISABLED, 1);
    HWND frame = Make(WC_BUTTONW, BS_GROUPBOX, 2);
    // The message goes straight to the control, so it is the button's own handling that has to
    // ignore the click.
    SendMessageW(disabled, BM_CLICK, 0, 0);
    SendMessageW(frame, BM_CLICK, 0, 0);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(SendMessageW(disabled, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ButtonTest, ImagesAreKeptByTypeAndTheOldOneComesBack)
{
    HWND button = Make(WC_BUTTONW, BS_PUSHBUTTON | BS_ICON, 1);
    // No real icon, just a value to recognise when the button hands it back.
    const LPARAM icon = 0x1234;
    EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, icon), 0);
    // BM_SETIMAGE returns the image it replaces: nothing the first time, the icon now.
    EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, 0), icon);
    EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
}

}  // namespace
}  // namespace controlstest
