// Push buttons: the caption's suffix by action, the click's command by
// "*Action:", and the window procedure that lets an edit box defer its
// check while the mouse is held on Cancel or Defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/button.h"
#include "controls/msginfo.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace controlstest {
namespace {

// Supplies a parent window with one real push button, and a model with a feature for each kind of
// button tested.
class ButtonTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        // For a child window the menu argument carries the control id. 1044 must match the id in
        // the layout node that Make adds, or the control would not find this window.
        button_ = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 20, dialog_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(1044)), nullptr, nullptr);
        for (const char* feature : {"Cancel", "Defaults", "OpenVersions", "Tray"}) {
            // The display name is the feature's ASCII name widened character by character, so the
            // expected captions can be written as the same text.
            AddPickOne(feature, std::u16string(feature, feature + std::char_traits<char>::length(feature)),
                       {{"None", u"None"}}, "None");
        }
        // This option is the signal that a reset or cancel button is being held down; the release
        // test reads it between press and release.
        AddPickOne("IsDefultCancelBtnDown", u"", {{"False", u"False"}, {"True", u"True"}}, "False");
        // Cancel and Defaults get no action here, which the click test relies on.
        model_.featureAttributes[{"OpenVersions", "*Action:"}] = {"OpenDialog", "DLG_Versions"};
        model_.featureAttributes[{"Tray", "*Action:"}] = {"OpenMenu", "MN_Tray"};
        // String 4 is the caption suffix, so Tray becomes "Tray...".
        dataMgr_.strings[4] = u"...";
    }
    void TearDown() override
    {
        // Destroying the parent destroys its child button as well.
        DestroyWindow(dialog_);
        ControlsTest::TearDown();
    }
    // Returns a button bound to the window with id 1044, with its caption already set by Refresh.
    // Every feature uses that same window, so a test lets one button go before it makes the next.
    std::unique_ptr<Kvpf::CButton> Make(const std::string& feature)
    {
        dataMgr_.layout["BTN_" + feature] = LayoutNode(feature, 14, 1044);
        auto button = std::make_unique<Kvpf::CButton>(owner_.get(), &dataMgr_, dialog_, "BTN_" + feature, "TAB_A");
        button->Initialize(nullptr);
        button->Refresh();
        return button;
    }
    // The WM_COMMAND the dialog has queued, or 0.
    WPARAM QueuedCommand()
    {
        MSG msg{};
        WPARAM command = 0;
        // Removes every message waiting for the dialog, so a call also serves to empty the queue.
        // If several commands wait, the last one is returned.
        while (PeekMessageW(&msg, dialog_, 0, 0, PM_REMOVE))
            if (msg.message == WM_COMMAND) command = msg.wParam;
        return command;
    }

    std::unique_ptr<Kvpf::CSystemUIInfo> owner_ = MakeControlsOwner(1, 1);
    HWND dialog_ = nullptr;
    HWND button_ = nullptr;
};

TEST_F(ButtonTest, OnlyButtonsThatOpenSomethingOtherThanVersionsCarryTheSuffix)
{
    // OpenVersions has an OpenDialog action and still gets no suffix, while Cancel has no action
    // at all.
    const struct {
        const char* feature;
        const char16_t* caption;
    } cases[] = {{"Cancel", u"Cancel"}, {"OpenVersions", u"OpenVersions"}, {"Tray", u"Tray..."}};
    for (const auto& c : cases) {
        auto button = Make(c.feature);
        WCHAR text[64] = {};
        GetWindowTextW(button_, text, 64);
        EXPECT_EQ(std::u16string(text), c.caption) << c.feature;
    }
}

TEST_F(ButtonTest, AReleaseOffTheButtonReplaysTheDeferredFocusLossOnce)
{
    // The button is 80 by 20, so (-5, 4) lies left of it and (4, 200) below it. The replayed
    // command holds the edit box's id 1201 in the low word and the notification code in the high
    // word.
    const struct {
        const char* feature;
        LPARAM release;  // client coordinates of the release
        WPARAM replayed;  // the WM_COMMAND the dialog gets, 0 for none
    } cases[] = {
        {"Cancel", MAKELPARAM(-5, 4), MAKEWPARAM(1201, 0x200)},
        {"Defaults", MAKELPARAM(4, 200), MAKEWPARAM(1201, 0x200)},
        {"Cancel", MAKELPARAM(4, 4), 0},  // released on the button: the click runs unchecked
        {"Tray", MAKELPARAM(-5, 4), 0},   // not a reset or cancel button
    };
    for (const auto& c : cases) {
        auto button = Make(c.feature);
        // Commands queued while the button was set up must not be counted as the replay.
        QueuedCommand();
        // The edit box hands its id over; the button keeps it and answers 1.
        EXPECT_EQ(SendMessageW(button_, Kvpf::kMsgDeferredFocus, 0, 1201), 1) << c.feature;
        EXPECT_EQ(button->GetPendingCtrlID(), 1201);
        SendMessageW(button_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        std::string down;
        dataMgr_.GetOptionA("IsDefultCancelBtnDown", down);
        // Tray takes the id as well, but pressing it leaves the flag at False, so nothing is
        // replayed for it on release.
        EXPECT_EQ(down, std::string(c.feature) == "Tray" ? "False" : "True") << c.feature;
        SendMessageW(button_, WM_LBUTTONUP, 0, c.release);
        dataMgr_.GetOptionA("IsDefultCancelBtnDown", down);
        EXPECT_EQ(down, "False") << c.feature;
        EXPECT_EQ(QueuedCommand(), c.replayed) << c.feature;
        // A replay clears the kept id to 0, so a later release can't send it again. Without a
        // replay the id stays at 1201.
        EXPECT_EQ(button->GetPendingCtrlID(), c.replayed != 0 ? 0 : 1201) << c.feature;
    }
}

TEST_F(ButtonTest, TheButtonGivesItsWindowProcedureBackWhenDestroyed)
{
    const LONG_PTR before = GetWindowLongPtrW(button_, GWLP_WNDPROC);
    {
        auto button = Make("Cancel");
        EXPECT_EQ(GetWindowLongPtrW(button_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Kvpf::CtrlSubclassProc));
        // Subclassing twice would save CtrlSubclassProc as the procedure to restore, and the
        // comparison after the block would fail.
        button->Refresh();  // subclassed once
    }
    EXPECT_EQ(GetWindowLongPtrW(button_, GWLP_WNDPROC), before);
    EXPECT_EQ(GetWindowLongPtrW(button_, GWLP_USERDATA), 0);
}

TEST_F(ButtonTest, AClickWithoutActionAndAnUnknownActionOnlyRefresh)
{
    // Defaults now has an action that names nothing known, while Cancel still has none. Both
    // clicks count as handled, but only the one for Defaults posts an update.
    model_.featureAttributes[{"Defaults", "*Action:"}] = {"Unknown"};
    for (const char* feature : {"Cancel", "Defaults"}) {
        auto button = Make(feature);
        Kvpf::CMsgInfo msg(WM_COMMAND, MAKEWPARAM(1044, BN_CLICKED), reinterpret_cast<LPARAM>(button_), dialog_);
        EXPECT_EQ(button->OnCommand(msg), 1) << feature;
        EXPECT_EQ(msg.updatePosted != 0, std::string(feature) == "Defaults") << feature;
    }
}

}  // namespace
}  // namespace controlstest
