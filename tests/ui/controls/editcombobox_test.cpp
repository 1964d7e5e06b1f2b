// The editable combo box: its list holds the visible options, its edit field
// the feature's text with the caret after it; the edit field's keys reach
// the hot-key handler first; a focus loss to Cancel is not checked; the
// factory makes it for "*EditComboBox:". The favorite-name box checks the
// typed text again when its list closes without a choice and refreshes
// after a completed one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/editcombobox.h"
#include "controls/editcombobox_favorite.h"
#include "controls/factory/ctrcreator.h"
#include "controls/msginfo.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace controlstest {
namespace {

class EditComboBoxTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        combo_ = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_HASSTRINGS, 10, 10,
                                 200, 120, dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1170)), nullptr,
                                 nullptr);
        cancel_ = CreateWindowExW(0, u"Button", u"Cancel", WS_CHILD | WS_VISIBLE, 10, 150, 60, 20, dialog_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), nullptr, nullptr);
        // A feature of options and free text: the text is the user's own.
        AddPickOne("MediaName", u"Media", {{"Plain", u"Plain"}, {"Hidden", u"Hidden"}, {"Bond", u"Bond"}},
                   "My paper");
        model_.featureAttributes[{"MediaName", "*MaxLength:"}] = {"31"};
        dataMgr_.constraints.optionCodes["MediaName"] = {{"Hidden", 9}};
        dataMgr_.layout["ECB_Media"] = LayoutNode("MediaName", 13, 1170);
        Kvpf::CCtrCreator creator(owner_.get(), &dataMgr_);
        box_.reset(dynamic_cast<Kvpf::CEditComboBox*>(creator.CreateControl("ECB_Media", dialog_, "TAB", nullptr)));
        ASSERT_NE(box_, nullptr);
        box_->Initialize(nullptr);
        box_->Refresh();
    }
    void TearDown() override
    {
        box_.reset();
        DestroyWindow(dialog_);
        ControlsTest::TearDown();
    }

    std::unique_ptr<Kvpf::CSystemUIInfo> owner_ = MakeControlsOwner(1, 1);
    HWND dialog_ = nullptr;
    HWND combo_ = nullptr;
    HWND cancel_ = nullptr;
    std::unique_ptr<Kvpf::CEditComboBox> box_;
};

TEST_F(EditComboBoxTest, ListsTheVisibleOptionsAndShowsTheTextWithTheCaretAfterIt)
{
    ASSERT_EQ(SendMessageW(combo_, CB_GETCOUNT, 0, 0), 2);
    WCHAR item[32] = {};
    SendMessageW(combo_, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(std::u16string(item), u"Bond");
    std::u16string text;
    box_->GetEditText(text);
    EXPECT_EQ(text, u"My paper");
    // The user's own text selects no option.
    EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), CB_ERR);
    DWORD start = 0, end = 0;
    SendMessageW(combo_, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 8u);
    EXPECT_EQ(end, 8u);

    model_.options["MediaName"] = "Bond";
    box_->Refresh();
    EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(EditComboBoxTest, TheEditFieldsKeysReachTheHotKeyHandlerFirst)
{
    ASSERT_NE(box_->GetEditWindow(), nullptr);
    EXPECT_EQ(GetParent(box_->GetEditWindow()), combo_);
    SendMessageW(box_->GetEditWindow(), WM_KEYDOWN, VK_F1, 0);
    EXPECT_EQ(model_.options["IsHelpHotKeyDown"], "True");
}

TEST_F(EditComboBoxTest, AFocusLossToCancelOrDuringAnUpdateIsNotChecked)
{
    Kvpf::CMsgInfo killFocus(WM_COMMAND, MAKEWPARAM(1170, CBN_KILLFOCUS), reinterpret_cast<LPARAM>(combo_), dialog_);
    EXPECT_FALSE(box_->CanValidate(nullptr));
    SetFocus(box_->GetEditWindow());
    EXPECT_TRUE(box_->CanValidate(&killFocus));
    box_->BeginUpdate();
    EXPECT_FALSE(box_->CanValidate(&killFocus));
    box_->EndUpdate();
    EXPECT_TRUE(box_->CanValidate(&killFocus));
    SetFocus(cancel_);
    EXPECT_FALSE(box_->CanValidate(&killFocus));
}

// A favorite-name box that counts the checks of its typed text and its
// refreshes.
class CountingFavoriteBox : public Kvpf::CEditComboBox_Favorite {
public:
    using Kvpf::CEditComboBox_Favorite::CEditComboBox_Favorite;
    DWORD GetMaxLength() override { return 31; }
    DWORD GetMinLength() override { return 1; }
    LRESULT OnEditUpdate(Kvpf::CMsgInfo&) override
    {
        ++editChecks;
        return 1;
    }
    int Refresh() override
    {
        ++refreshes;
        return CEditComboBox_Favorite::Refresh();
    }
    int editChecks = 0;
    int refreshes = 0;
};

TEST_F(EditComboBoxTest, TheFavoriteBoxChecksTheTextWhenItsListClosesWithoutAChoice)
{
    const struct {
        std::vector<WORD> before;  // the list's notifications before it closes
        int editChecks;            // at the close
        int refreshes;
    } cases[] = {
        {{CBN_SELENDOK}, 0, 1},
        {{CBN_SELENDCANCEL}, 1, 0},
        {{}, 1, 0},
        // A completed choice counts only up to the list's next notification.
        {{CBN_SELENDOK, CBN_EDITUPDATE}, 1, 0},
        {{CBN_SELENDOK, CBN_SELENDCANCEL}, 1, 0},
    };
    for (const auto& c : cases) {
        CountingFavoriteBox box(owner_.get(), &dataMgr_, dialog_, "ECB_Media");
        box.Initialize(nullptr);
        for (WORD code : c.before) {
            Kvpf::CMsgInfo msg(WM_COMMAND, MAKEWPARAM(1170, code), reinterpret_cast<LPARAM>(combo_), dialog_);
            box.OnCommand(msg);
        }
        const int checks = box.editChecks;
        const int refreshes = box.refreshes;
        Kvpf::CMsgInfo closeUp(WM_COMMAND, MAKEWPARAM(1170, CBN_CLOSEUP), reinterpret_cast<LPARAM>(combo_), dialog_);
        box.OnCommand(closeUp);
        EXPECT_EQ(box.editChecks - checks, c.editChecks) << c.before.size();
        EXPECT_EQ(box.refreshes - refreshes, c.refreshes) << c.before.size();
    }
}

}  // namespace
}  // namespace controlstest
