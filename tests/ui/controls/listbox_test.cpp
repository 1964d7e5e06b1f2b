// The owner-drawn list box: the options in option order, the current one
// selected; choosing a line selects its option and asks for a refresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/listbox.h"
#include "ui/fixtures/pictures_fixture.h"
#include "win/commctrl.h"

namespace {

using namespace picturestest;

// Builds a real list box control over the fixture's dialog item and reads the result back through
// window messages, so no painting is involved.
class ListBoxCtrlTest : public PicturesTest {
protected:
    // Asks for the length first, then copies. The terminator LB_GETTEXT writes falls on the
    // string's own. The index must name an existing line, since LB_ERR (-1) would turn into a huge
    // size.
    std::u16string ListBoxLine(int index)
    {
        HWND list = Item(kListItem);
        std::u16string text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, index, 0)), u'\0');
        SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        return text;
    }
};

struct ListBoxCase {
    const char* hidden;  // an option the constraints hide, or none
    const char* current;
    std::vector<std::u16string> lines;
    int selected;
    int chosen;
    const char* option;
};

TEST_F(ListBoxCtrlTest, ListsTheShownOptionsAndAChosenLineSelectsItsOption)
{
    const ListBoxCase cases[] = {
        {nullptr, "Letter", {u"Half", u"Letter", u"Z"}, 1, 2, "Z"},
        {"Half", "Z", {u"Letter", u"Z"}, 1, 0, "Letter"},
    };
    for (const ListBoxCase& c : cases) {
        // Hiding from one case must not carry over into the next.
        dataMgr_->constraints.optionCodes.clear();
        if (c.hidden != nullptr) dataMgr_->constraints.optionCodes["Fold"] = {{c.hidden, Kvpf::kCstActionHide}};
        dataMgr_->SetOptionA("Fold", c.current);
        Kvpf::CListBox control(owner_.get(), dataMgr_.get(), dialog_, "LST_T090_Fold", Kvpf::kTextKindTitle);
        ASSERT_TRUE(control.Initialize(nullptr));
        control.EndUpdate();
        HWND list = Item(kListItem);
        std::vector<std::u16string> lines;
        for (int i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) lines.push_back(ListBoxLine(i));
        EXPECT_EQ(lines, c.lines) << c.current;
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), c.selected) << c.current;

        // LB_SETCURSEL sends no notification to the parent, so the LBN_SELCHANGE message is built
        // by hand below.
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(c.chosen), 0);
        Kvpf::CMsgInfo msg(WM_COMMAND, MAKEWPARAM(kListItem, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list), dialog_);
        control.OnCommand(msg);
        std::string option;
        dataMgr_->GetOptionA("Fold", option);
        EXPECT_EQ(option, c.option);
        EXPECT_EQ(msg.updatePosted, 1);
    }
}

}  // namespace
