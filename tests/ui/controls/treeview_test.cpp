// The tree built from the layout: folders show their "Name" string and
// features their display name (this node's variant), access keys removed,
// a leaf with its current option; filled again, it holds the same nodes;
// folders left empty, features the model lacks and entries other than
// "*Node:" are left out. A tree has no display info and shows no tip text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/treeview.h"
#include "machine/ui.h"
#include "ui/fixtures/pictures_fixture.h"
#include "win/commctrl.h"

namespace {

using namespace picturestest;

class TreeViewCtrlTest : public PicturesTest {};

TEST_F(TreeViewCtrlTest, TreeShowsKeptNodesWithTheirTexts)
{
    Kvpf::CTreeView control(owner_.get(), dataMgr_.get(), dialog_, "TRE_T090_Options", Kvpf::kTextKindTitle);
    ASSERT_TRUE(control.Initialize(nullptr));
    const std::vector<std::u16string> expected = {u"Options ", u"  Stapling: Off", u"Fold: Half"};
    // The page fills its tree each time it is shown.
    for (int shown = 0; shown < 2; ++shown) {
        EXPECT_EQ(control.EndUpdate(), 1);
        std::vector<std::u16string> lines;
        for (const machine::ui::TreeItemText& item : machine::ui::TreeItems(Item(kTreeItem)))
            lines.push_back(std::u16string(static_cast<std::size_t>(item.depth) * 2, u' ') + item.text);
        EXPECT_EQ(lines, expected) << shown;
    }
    ASSERT_EQ(control.GetChildren().size(), 2u);
    EXPECT_NE(control.GetChildren()[1]->GetTreeItem(), nullptr);
}

TEST_F(TreeViewCtrlTest, TreeWithoutDisplayInfoGivesNoTipText)
{
    Kvpf::CTreeView control(owner_.get(), dataMgr_.get(), dialog_, "TRE_T090_Options", Kvpf::kTextKindTitle);
    ASSERT_TRUE(control.Initialize(nullptr));
    NMTTDISPINFOW info{};
    info.szText[0] = u'x';
    Kvpf::CMsgInfo msg(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info), dialog_);
    EXPECT_EQ(control.OnToolTipText(msg), 0);
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_EQ(info.lpszText[0], u'\0');
}

TEST_F(TreeViewCtrlTest, TreeWithNoKeptNodeIsHiddenAndRefused)
{
    model_.options.erase("Staple");
    model_.options.erase("Fold");
    Kvpf::CTreeView control(owner_.get(), dataMgr_.get(), dialog_, "TRE_T090_Options", Kvpf::kTextKindTitle);
    EXPECT_FALSE(control.Initialize(nullptr));
    EXPECT_FALSE(IsWindowVisible(Item(kTreeItem)));
}

}  // namespace
