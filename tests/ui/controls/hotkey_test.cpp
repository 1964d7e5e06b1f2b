// Hot keys of the subclassed boxes: F1, Alt+D, Alt+H and Alt with another
// control's access key, through the pseudo-settings they set.
#include <gtest/gtest.h>

#include "controls/hotkey.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/user.h"

namespace controlstest {
namespace {

// A box whose entry is valid or not, recording the help it was asked for.
class HotKeyBox : public Kvpf::CCtrlBase {
public:
    using CCtrlBase::CCtrlBase;
    // The test decides the outcome through the valid flag, so no window or text is needed.
    bool Validate() override { return valid; }
    LRESULT OnHelp(Kvpf::CMsgInfo&) override
    {
        ++helpCalls;
        return 0;
    }
    bool valid = true;
    int helpCalls = 0;
};

class HotKeyTest : public ControlsTest {
protected:
    // Handles one key with a fresh event object and returns its result: 1 when the key was taken,
    // 0 when it is left to others. The focus window is the one that gets the focus back.
    int Press(UINT message, WPARAM key, HWND focus = nullptr)
    {
        Kvpf::CMsgInfo msg(message, key, 0, nullptr);
        return Kvpf::CHotKeyEvent(&msg, &dataMgr_, &box_, focus, nullptr).HandleKey();
    }
    HotKeyBox box_{nullptr, &dataMgr_, nullptr, "EDT_Box", 0};
};

TEST_F(HotKeyTest, TheAccessKeyTableMapsDigitsAndLettersButDAndH)
{
    // Runs through all 256 byte values, including those that are negative where char is signed.
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        WORD expected = 0;
        if (ch >= '0' && ch <= '9') expected = static_cast<WORD>(ch);
        // Clearing bit 0x20 turns a lower-case ASCII letter into its capital: 'k' 0x6B becomes 'K'
        // 0x4B.
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))
            expected = static_cast<WORD>(ch & ~0x20);
        // Alt+D and Alt+H have meanings of their own, so neither letter can serve as an access
        // key.
        if (expected == 'D' || expected == 'H') expected = 0;
        EXPECT_EQ(Kvpf::AccessKeyCode(ch), expected) << c;
    }
}

TEST_F(HotKeyTest, HelpKeyAsksForHelpOnlyForAnAcceptedEntry)
{
    EXPECT_EQ(Press(WM_KEYDOWN, VK_F1), 1);
    EXPECT_EQ(model_.options["IsHelpHotKeyDown"], "True");
    EXPECT_EQ(box_.helpCalls, 1);
    box_.valid = false;
    // The key is still taken for a refused entry, but the help count stays at 1.
    EXPECT_EQ(Press(WM_KEYDOWN, VK_F1), 1);
    EXPECT_EQ(box_.helpCalls, 1);
    EXPECT_EQ(Press(WM_KEYDOWN, 'A'), 0);
}

TEST_F(HotKeyTest, AltKeysSetTheFlagsAndKeepTheFocusInAnInvalidBox)
{
    EXPECT_EQ(Press(WM_SYSKEYDOWN, 'D'), 1);
    EXPECT_EQ(model_.options["IsDefultCancelBtnDown"], "True");
    // Releasing D lowers the flag that pressing it raised; releasing another letter is not
    // handled.
    EXPECT_EQ(Press(WM_SYSKEYUP, 'D'), 1);
    EXPECT_EQ(model_.options["IsDefultCancelBtnDown"], "False");
    EXPECT_EQ(Press(WM_SYSKEYUP, 'K'), 0);

    EXPECT_EQ(Press(WM_SYSKEYDOWN, 'H'), 1);
    // Looks the name up with count, because operator[] would create the entry. For a valid box
    // Alt+H is taken without raising the flag.
    EXPECT_EQ(model_.options.count("IsHelpHotKeyDown"), 0u);
    box_.valid = false;
    EXPECT_EQ(Press(WM_SYSKEYDOWN, 'H'), 1);
    EXPECT_EQ(model_.options["IsHelpHotKeyDown"], "True");

    HWND box = CreateWindowExW(0, u"Edit", u"", WS_VISIBLE, 0, 0, 50, 10, nullptr, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, u"Edit", u"", WS_VISIBLE, 0, 20, 50, 10, nullptr, nullptr, nullptr, nullptr);
    // The table lists access keys of other controls. The lower-case k must match the key code 'K',
    // while Q is not listed and leaves the focus where it is, though the key is still taken.
    model_.options["HotKeyTable"] = "2k";
    struct Case {
        WPARAM key;
        bool focusBack;
    } cases[] = {{'2', true}, {'K', true}, {'Q', false}};
    for (const Case& c : cases) {
        // Moves the focus away before each key, so finding it in the box again is the handler's
        // doing. The box is still invalid from above.
        SetFocus(other);
        EXPECT_EQ(Press(WM_SYSKEYDOWN, c.key, box), 1);
        EXPECT_EQ(GetFocus() == box, c.focusBack) << static_cast<char>(c.key);
    }
    // Alt+F4 and Alt with an arrow are not the box's keys.
    EXPECT_EQ(Press(WM_SYSKEYDOWN, 0x73, box), 0);
    EXPECT_EQ(Press(WM_SYSKEYDOWN, VK_LEFT, box), 0);
    DestroyWindow(box);
    DestroyWindow(other);
}

TEST_F(HotKeyTest, DeleteActionKeepsTheFocusOnAltDInsteadOfRaisingTheFlag)
{
    HWND box = CreateWindowExW(0, u"Edit", u"", WS_VISIBLE, 0, 0, 50, 10, nullptr, nullptr, nullptr, nullptr);
    box_.valid = false;
    Kvpf::CMsgInfo msg(WM_SYSKEYDOWN, 'D', 0, nullptr);
    // The key is taken as in the base class, but the invalid box gets the focus and the cancel
    // flag is never created.
    EXPECT_EQ(Kvpf::CHotKeyEvent_DeleteAction(&msg, &dataMgr_, &box_, box, nullptr).HandleKey(), 1);
    EXPECT_EQ(GetFocus(), box);
    EXPECT_EQ(model_.options.count("IsDefultCancelBtnDown"), 0u);
    DestroyWindow(box);
}

}  // namespace
}  // namespace controlstest
