// Summary boxes: the focus passes on at once and the box opens its menu;
// the edit control's own context menu never opens; the subclass leaves the
// window whole when the box goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/msginfo.h"
#include "controls/summaryeditbox.h"
#include "machine/ui.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace controlstest {
namespace {

// A summary of the paper source that opens the source menu.
class SourceSummary : public Kvpf::CEditBox_Summary {
public:
    using CEditBox_Summary::CEditBox_Summary;
    // Answers from a public field so that a test can take the menu name away between two messages.
    std::string GetSummaryMenuName() override { return menuName; }
    std::string menuName = "MN_Source";
};

// Sets up a read-only summary box, a button as the dialog's other tab stop, and a layout in which
// box and menu entry share the feature "InputBin". A choice in the menu therefore changes the very
// setting the box sums up.
class SummaryEditBoxTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        box_ = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_READONLY, 10, 10, 200, 20,
                               dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1180)), nullptr, nullptr);
        next_ = CreateWindowExW(0, u"Button", u"Next", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 40, 60, 20, dialog_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(1181)), nullptr, nullptr);
        AddPickOne("InputBin", u"Source", {{"Auto", u"Auto"}, {"Tray1", u"Tray 1"}}, "Auto");
        dataMgr_.layout["EDT_Summary"] = LayoutNode("InputBin", 12, 1180);
        dataMgr_.layout["MN_Source"] = LayoutNode({}, 24);
        // The menu is found by name in steps: the summary gives "MN_Source", its child is
        // "MI_Source", and that node is bound to "InputBin", whose options become the choices.
        dataMgr_.layout["MN_Source"].children = {"MI_Source"};
        dataMgr_.layout["MI_Source"] = LayoutNode("InputBin", 25);
        // The windows and layout nodes above must exist by now, because the control is bound to
        // them through its layout name.
        summary_ = std::make_unique<SourceSummary>(owner_.get(), &dataMgr_, dialog_, "EDT_Summary");
        summary_->Initialize(nullptr);
        summary_->BeginUpdate();
        summary_->EndUpdate();
    }
    void TearDown() override
    {
        machine::ui::ClearScenario();
        // The control goes before its window, while the box it has subclassed still exists, and
        // before the base fixture is torn down.
        summary_.reset();
        DestroyWindow(dialog_);
        ControlsTest::TearDown();
    }

    // Declared ahead of summary_, which is built with its raw pointer, so it is also destroyed
    // later.
    std::unique_ptr<Kvpf::CSystemUIInfo> owner_ = MakeControlsOwner(1, 1);
    HWND dialog_ = nullptr;
    HWND box_ = nullptr;
    HWND next_ = nullptr;
    std::unique_ptr<SourceSummary> summary_;
};

TEST_F(SummaryEditBoxTest, TheFocusPassesOnAndTheBoxOpensItsMenu)
{
    int menus = 0;
    machine::ui::SetScenario([&](machine::ui::ModalKind kind, HWND window) {
        if (kind != machine::ui::ModalKind::Menu) return;
        ++menus;
        EXPECT_TRUE(machine::ui::Choose(window, u"Tray 1"));
    });
    // The notification is built by hand and given to OnCommand, so the focus found on the button
    // afterwards was put there by the handler.
    Kvpf::CMsgInfo setFocus(WM_COMMAND, MAKEWPARAM(1180, EN_SETFOCUS), reinterpret_cast<LPARAM>(box_), dialog_);
    summary_->OnCommand(setFocus);
    EXPECT_EQ(GetFocus(), next_);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(model_.options["InputBin"], "Tray1");
    EXPECT_NE(setFocus.updatePosted, 0);

    // Without a menu name nothing opens and nothing is refreshed.
    summary_->menuName.clear();
    // A fresh message is needed, as updatePosted in the first one is already set.
    Kvpf::CMsgInfo again(WM_COMMAND, MAKEWPARAM(1180, EN_SETFOCUS), reinterpret_cast<LPARAM>(box_), dialog_);
    summary_->OnCommand(again);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(again.updatePosted, 0);
}

TEST_F(SummaryEditBoxTest, TheRightButtonNeverReachesTheEditControl)
{
    // An answer of 1 comes from the subclass, which takes the message before the edit control can
    // act on it.
    for (UINT message : {WM_CONTEXTMENU, WM_RBUTTONDOWN, WM_RBUTTONUP})
        EXPECT_EQ(SendMessageW(box_, message, reinterpret_cast<WPARAM>(box_), 0), 1) << message;
    // When the box goes, the window keeps working as a plain edit control.
    summary_.reset();
    SetWindowTextW(box_, u"after");
    WCHAR text[16] = {};
    GetWindowTextW(box_, text, 16);
    EXPECT_EQ(std::u16string(text), u"after");
    // The property must be gone as well, or the window would keep a record of a control that no
    // longer exists.
    EXPECT_EQ(GetPropW(box_, u"KvpfSubClassInfo"), nullptr);
}

TEST(SummaryTextTest, LineFeedsBecomeCarriageReturnAndLineFeed)
{
    // Each line feed gains a carriage return, the last one too: 13 characters become 15.
    EXPECT_EQ(Kvpf::CEditBox_Summary::ConvertLineBreaks(u"Staple\nPunch\n"), u"Staple\r\nPunch\r\n");
    EXPECT_EQ(Kvpf::CEditBox_Summary::ConvertLineBreaks(u""), u"");
}

}  // namespace
}  // namespace controlstest
