// The owner-drawn list box: the options in option order, the current one
// selected; choosing a line selects its option and asks for a refresh.
#include <gtest/gtest.h>

#include <string>

#include "controls/listbox.h"
#include "pictures_fixture.h"
#include "win/commctrl.h"

namespace {

using namespace picturestest;

class ListBoxCtrlTest : public PicturesTest {
protected:
    std::u16string ListBoxLine(int index)
    {
        HWND list = Item(kListItem);
        std::u16string text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, index, 0)), u'\0');
        SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        return text;
    }
};

TEST_F(ListBoxCtrlTest, ListsTheOptionsAndAChoiceSelectsItsOption)
{
    dataMgr_->SetOptionA("Fold", "Letter");
    Kvpf::CListBox control(owner_.get(), dataMgr_.get(), dialog_, "LST_T090_Fold", Kvpf::kTextKindTitle);
    ASSERT_TRUE(control.Initialize(nullptr));
    control.EndUpdate();
    HWND list = Item(kListItem);
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(ListBoxLine(0), u"Half");
    EXPECT_EQ(ListBoxLine(2), u"Z");
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);

    SendMessageW(list, LB_SETCURSEL, 2, 0);
    Kvpf::CMsgInfo msg(WM_COMMAND, MAKEWPARAM(kListItem, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list), dialog_);
    control.OnCommand(msg);
    std::string option;
    dataMgr_->GetOptionA("Fold", option);
    EXPECT_EQ(option, "Z");
    EXPECT_EQ(msg.updatePosted, 1);
}

TEST_F(ListBoxCtrlTest, HiddenOptionsLeaveTheListAndLinesMapToTheOthers)
{
    dataMgr_->constraints.optionCodes["Fold"] = {{"Half", Kvpf::kCstActionHide}};
    dataMgr_->SetOptionA("Fold", "Z");
    Kvpf::CListBox control(owner_.get(), dataMgr_.get(), dialog_, "LST_T090_Fold", Kvpf::kTextKindTitle);
    ASSERT_TRUE(control.Initialize(nullptr));
    control.EndUpdate();
    HWND list = Item(kListItem);
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(ListBoxLine(0), u"Letter");
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);

    SendMessageW(list, LB_SETCURSEL, 0, 0);
    Kvpf::CMsgInfo msg(WM_COMMAND, MAKEWPARAM(kListItem, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list), dialog_);
    control.OnCommand(msg);
    std::string option;
    dataMgr_->GetOptionA("Fold", option);
    EXPECT_EQ(option, "Letter");
}

}  // namespace
