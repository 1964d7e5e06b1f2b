// Menus: items by command and position, their states, and popup menus
// chosen by the scenario.
#include <gtest/gtest.h>

#include <string>

#include "machine/ui.h"
#include "support/machine_fixture.h"
#include "win/user.h"
#include "window_helpers.h"

namespace {

using machine::ui::ModalKind;
using windowtest::Filtered;
using windowtest::Log;

// Builds one menu tree for each test. Positions count the separator: Open is 0, the separator 1,
// Print 2 and More 3, while commands are also searched for in the submenu.
class MenuTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        testsupport::MachineTest::SetUp();
        machine::ui::ClearScenario();
        machine::ui::ClearRecords();
        owner_ = windowtest::MakeWindow(WS_OVERLAPPED | WS_VISIBLE);
        // File: Open (10), a separator, Print (11, grayed), More > Keep (20, checked)
        menu_ = CreatePopupMenu();
        more_ = CreatePopupMenu();
        AppendMenuW(menu_, MF_STRING, 10, u"&Open");
        AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu_, MF_STRING | MF_GRAYED, 11, u"&Print\tCtrl+P");
        AppendMenuW(more_, MF_STRING | MF_CHECKED, 20, u"Keep");
        // With MF_POPUP the id parameter carries the submenu's handle. The parent then owns more_,
        // which is why TearDown destroys menu_ alone.
        AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(more_), u"More");
        // Drops what was logged while the window and menus were made, so that a test sees only its
        // own messages.
        Log().clear();
    }
    void TearDown() override
    {
        machine::ui::ClearScenario();
        // A test may have destroyed the menu already, so the handle is checked before it is
        // destroyed here.
        if (IsMenu(menu_)) DestroyMenu(menu_);
        DestroyWindow(owner_);
        testsupport::MachineTest::TearDown();
    }
    HWND owner_ = nullptr;
    HMENU menu_ = nullptr;
    HMENU more_ = nullptr;
};

TEST_F(MenuTest, StatesAreReadAndChangedByCommandOrPosition)
{
    EXPECT_EQ(GetMenuItemCount(menu_), 4);
    EXPECT_EQ(GetMenuState(menu_, 11, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(menu_, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    // For a submenu the flags sit in the low byte and the item count in the next one. More holds
    // one item, hence 1 << 8, or 256, beside MF_POPUP.
    EXPECT_EQ(GetMenuState(menu_, 3, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (1u << 8)));
    EXPECT_EQ(GetMenuState(menu_, 20, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));  // found in the submenu
    EXPECT_EQ(GetMenuState(menu_, 99, MF_BYCOMMAND), static_cast<UINT>(-1));

    // Both CheckMenuItem and EnableMenuItem return the state before the change. Clearing the check
    // of item 20 therefore gives MF_CHECKED, and enabling item 11 gives MF_GRAYED.
    EXPECT_EQ(CheckMenuItem(menu_, 20, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(menu_, 99, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(EnableMenuItem(menu_, 11, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(menu_, 0, MF_BYPOSITION | MF_DISABLED), static_cast<BOOL>(MF_ENABLED));
    EXPECT_EQ(GetMenuItemID(menu_, 3), static_cast<UINT>(-1));  // a submenu has no command
    EXPECT_EQ(GetSubMenu(menu_, 3), more_);

    WCHAR text[32] = {};
    // The length counts the ampersand and the tab but not the terminator: 6 for "&Print", 1 for
    // the tab and 6 for "Ctrl+P" make 13.
    EXPECT_EQ(GetMenuStringW(menu_, 11, text, 32, MF_BYCOMMAND), 13);
    EXPECT_EQ(std::u16string(text), u"&Print\tCtrl+P");
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE;
    info.dwTypeData = text;
    // On input cch is the buffer size with room for the terminator, so 4 leaves three characters.
    // On return it holds the full length, so a caller can detect the cut.
    info.cch = 4;
    ASSERT_TRUE(GetMenuItemInfoW(menu_, 0, TRUE, &info));
    EXPECT_EQ(info.wID, 10u);
    EXPECT_EQ(std::u16string(text), u"&Op");  // cut to the buffer
    EXPECT_EQ(info.cch, 5u);  // the whole length
}

TEST_F(MenuTest, DestroyingAMenuDestroysItsSubmenusAndStaleHandlesAreRefused)
{
    ASSERT_TRUE(DestroyMenu(menu_));
    EXPECT_FALSE(IsMenu(more_));
    SetLastError(0);
    // Failure is -1 because 0 is a valid count for an empty menu.
    EXPECT_EQ(GetMenuItemCount(menu_), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_FALSE(AppendMenuW(menu_, MF_STRING, 1, u"x"));
    EXPECT_FALSE(TrackPopupMenu(menu_, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr));
    // The stale handle must be refused before a popup opens, so no modal record may exist.
    EXPECT_TRUE(machine::ui::ModalRecords().empty());
}

TEST_F(MenuTest, PopupMenuReturnsTheChosenCommandAndRefusesGrayedOnes)
{
    // `accepted` is what Choose reports inside the popup, and `result` is what TrackPopupMenu
    // returns afterwards, with 0 when nothing was chosen.
    struct Case {
        const char* what;
        std::function<bool(HWND)> choose;
        bool accepted;
        UINT result;
    } cases[] = {
        {"an enabled item", [](HWND m) { return machine::ui::Choose(m, 10u); }, true, 10},
        {"a grayed item", [](HWND m) { return machine::ui::Choose(m, 11u); }, false, 0},
        {"in a submenu, by its text", [](HWND m) { return machine::ui::Choose(m, u"Keep"); }, true, 20},
        {"by text without the mnemonic", [](HWND m) { return machine::ui::Choose(m, u"Open"); }, true, 10},
        {"a separator", [](HWND m) { return machine::ui::Choose(m, 0u); }, false, 0},
        {"an item not there", [](HWND m) { return machine::ui::Choose(m, 99u); }, false, 0},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a scenario that is never called fails
        // the check below.
        bool accepted = !c.accepted;
        machine::ui::SetScenario([&](ModalKind kind, HWND menuWindow) {
            EXPECT_EQ(kind, ModalKind::Menu);
            EXPECT_EQ(machine::ui::ClassName(menuWindow), u"#32768");
            accepted = c.choose(menuWindow);
        });
        // TPM_RETURNCMD turns the return value from a success flag into the chosen command.
        EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_RIGHTBUTTON, 5, 5, 0, owner_, nullptr)),
                  c.result)
            << c.what;
        EXPECT_EQ(accepted, c.accepted) << c.what;
        // A refused choice is recorded too, as 0. The row before a refused one may have left 10 or
        // 20 at the end of the list.
        EXPECT_EQ(machine::ui::MenuChoices().back(), c.result) << c.what;
    }
}

TEST_F(MenuTest, WithoutReturnCommandTheChoiceIsPostedToTheOwner)
{
    machine::ui::SetScenario([](ModalKind, HWND menuWindow) { machine::ui::Choose(menuWindow, 10u); });
    // Without TPM_RETURNCMD the result only says that the call succeeded. The two popup notices
    // arrive during the call, whereas WM_COMMAND waits in the queue until Pump delivers it.
    EXPECT_TRUE(TrackPopupMenu(menu_, 0, 5, 5, 0, owner_, nullptr));
    const auto notes = Filtered({WM_INITMENUPOPUP, WM_UNINITMENUPOPUP, WM_COMMAND});
    ASSERT_EQ(notes.size(), 2u);  // the command is posted, not sent
    EXPECT_EQ(notes[0].second, WM_INITMENUPOPUP);
    machine::ui::Pump();
    ASSERT_EQ(Log().back().message, WM_COMMAND);
    EXPECT_EQ(LOWORD(Log().back().wParam), 10);

    machine::ui::ClearScenario();
    // With no scenario nobody chooses an item, so the popup ends unanswered and the call returns
    // FALSE.
    EXPECT_FALSE(TrackPopupMenu(menu_, 0, 5, 5, 0, owner_, nullptr));
    EXPECT_FALSE(machine::ui::ModalRecords().back().answered);
}

}  // namespace
