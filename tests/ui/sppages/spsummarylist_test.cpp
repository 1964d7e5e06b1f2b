// The summary list and its move buttons on real windows: rows and marks
// follow each other (mouse and keys), a move rewrites the rows and stores
// the list, and the focus passes to the other move button when the one
// pressed can go no further.
#include <gtest/gtest.h>

#include <memory>

#include "controls/msginfo.h"
#include "machine/ui.h"
#include "sppages/spbuttons.h"
#include "sppages/spsummarylist.h"
#include "sppages_fixture.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace {

using sptest::InsertRecord;
using sptest::SummaryOf;

constexpr int kListId = 4401;
constexpr int kUpId = 4405;
constexpr int kDownId = 4406;

// Fixture with three insert rows: one on page 2 and two on page 5, so that just the last two can
// swap places. The parent is a plain Static window that hands no notifications to the controls, so
// each test builds a CMsgInfo, calls the handler itself and then RefreshAll before it looks at the
// windows.
class SPSummaryListTest : public sptest::SpecialPagesTest {
protected:
    void SetUp() override
    {
        SpecialPagesTest::SetUp();
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        list_ = Child(WC_LISTVIEWW, LVS_REPORT, kListId, 10, 10, 300, 200);
        up_ = Child(u"Button", BS_PUSHBUTTON, kUpId, 320, 10, 40, 30);
        down_ = Child(u"Button", BS_PUSHBUTTON, kDownId, 320, 50, 40, 30);
        model_.options["SpecialPagesSummary"] = "";
        for (const char* feature : {"IncreasePageOrder", "DecreasePageOrder"}) {
            model_.options[feature] = "None";
            model_.featureAttributes[{feature, "*Bitmap:"}] = {"res.dll", "54446"};
        }
        // Each control gets only the dialog and the name of a layout node, so the id in the node
        // has to equal the id of the window made above. The nodes must be in place before the
        // controls are built.
        data_.layout["LST_T010_SpecialPagesSummary"] = controlstest::LayoutNode("SpecialPagesSummary", 11, kListId);
        data_.layout["BTN_T010_IncreasePageOrder"] = controlstest::LayoutNode("IncreasePageOrder", 14, kUpId);
        data_.layout["BTN_T010_DecreasePageOrder"] = controlstest::LayoutNode("DecreasePageOrder", 14, kDownId);
        // After page 2; after page 5 on Plain; after page 5 on Recycled.
        data_.summary = SummaryOf({InsertRecord(2), InsertRecord(5, 0), InsertRecord(5, 1)});
        // The model is reached through a global function and outlives a test, so the elements and
        // marks of the test before are dropped first. Load reads the list from data_, which
        // therefore has to be filled by now.
        Kvpf::SPModel().Reset();
        Kvpf::SPModel().Load(&data_);
        summaryList_ = std::make_unique<Kvpf::CListView_SP_Summary>(owner_.get(), &data_, dialog_,
                                                                    "LST_T010_SpecialPagesSummary");
        summaryList_->Initialize(nullptr);
        upButton_ = std::make_unique<Kvpf::CButton_SP_Move>(owner_.get(), &data_, dialog_,
                                                            "BTN_T010_IncreasePageOrder", "TAB_T010", 0);
        downButton_ = std::make_unique<Kvpf::CButton_SP_Move>(owner_.get(), &data_, dialog_,
                                                              "BTN_T010_DecreasePageOrder", "TAB_T010", 1);
        upButton_->Initialize(nullptr);
        downButton_->Initialize(nullptr);
        RefreshAll();
    }
    void TearDown() override
    {
        // The controls go while their windows still exist; destroying the dialog then takes its
        // child windows with it.
        downButton_.reset();
        upButton_.reset();
        summaryList_.reset();
        DestroyWindow(dialog_);
        SpecialPagesTest::TearDown();
    }

    HWND Child(const char16_t* cls, DWORD style, int id, int x, int y, int w, int h)
    {
        return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, w, h, dialog_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    // The list comes first, because its refresh brings the marks in line with the selected rows,
    // and the buttons are then refreshed against the new marks.
    void RefreshAll()
    {
        summaryList_->Refresh();
        upButton_->Refresh();
        downButton_->Refresh();
    }
    // One entry for each row, so comparing the result with a literal checks the number of rows as
    // well as the selection.
    std::vector<bool> SelectedRows()
    {
        std::vector<bool> rows;
        const auto count = static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
            rows.push_back((SendMessageW(list_, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) &
                            LVIS_SELECTED) != 0);
        return rows;
    }
    std::u16string Cell(int row, int column)
    {
        // The zeroed buffer makes a cell that cannot be read come back as an empty string.
        WCHAR text[256] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return text;
    }
    // Selects the row in the window first, since the message carries no row (its lParam is 0) and
    // the handler can only ask the list. A failed ASSERT leaves this helper alone, not the test
    // that called it.
    void ClickRow(int row)
    {
        ASSERT_TRUE(machine::ui::SelectItem(list_, row));
        Kvpf::CMsgInfo msg(WM_NOTIFY, kListId, 0, dialog_);
        summaryList_->OnClick(msg);
        RefreshAll();
    }

    std::unique_ptr<Kvpf::CSystemUIInfo> owner_ = controlstest::MakeControlsOwner(1, 1);
    HWND dialog_ = nullptr;
    HWND list_ = nullptr;
    HWND up_ = nullptr;
    HWND down_ = nullptr;
    std::unique_ptr<Kvpf::CListView_SP_Summary> summaryList_;
    std::unique_ptr<Kvpf::CButton_SP_Move> upButton_;
    std::unique_ptr<Kvpf::CButton_SP_Move> downButton_;
};

TEST_F(SPSummaryListTest, TheRowsShowTheElementsAndTheFirstIsSelectedOnLoad)
{
    // No row was clicked: the selection comes from loading and refreshing alone.
    EXPECT_EQ(SelectedRows(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Cell(2, 0), u"5");
    EXPECT_EQ(Cell(2, 1), u"Insert");
    EXPECT_EQ(Cell(2, 2), u"Sheets: 1; A4, White, Recycled");
    EXPECT_FALSE(IsWindowEnabled(up_));
    EXPECT_FALSE(IsWindowEnabled(down_)) << "the insert of page 2 has no neighbour of its page";
    // The disabled button shows the picture two after the one its "*Bitmap:" attribute names:
    // 54446 + 2 = 54448. The next test sees 54446 itself on the enabled button.
    EXPECT_EQ(upButton_->LastPicture(), 54448);
}

TEST_F(SPSummaryListTest, MovingUpStoresTheSwapRewritesTheRowsAndHandsTheFocusOver)
{
    ClickRow(2);
    ASSERT_TRUE(IsWindowEnabled(up_));
    EXPECT_EQ(upButton_->LastPicture(), 54446);
    // The focus has to be on the pressed button beforehand, or there would be nothing to hand over
    // once that button is disabled.
    SetFocus(up_);
    Kvpf::CMsgInfo click(WM_COMMAND, MAKEWPARAM(kUpId, BN_CLICKED), reinterpret_cast<LPARAM>(up_), dialog_);
    upButton_->OnCommand(click);
    RefreshAll();
    EXPECT_EQ(Cell(1, 2), u"Sheets: 1; A4, White, Recycled");
    // The selection goes with the moved element, from row 2 to row 1, and does not stay on the old
    // row.
    EXPECT_EQ(SelectedRows(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Kvpf::SPModel().GetLastOperation(), Kvpf::kSPOpMove);
    ASSERT_EQ(data_.summary.size(), Kvpf::kSummarySize);
    // Byte 27 of the list: 4 bytes of element count, the first record of 17 bytes, then byte 6 of
    // the second record, which is 1 for Recycled and 0 for Plain.
    EXPECT_EQ(data_.summary[4 + 17 + 6], 1) << "the Recycled insert is stored second";
    // The element is now the first of the two on page 5. The row above belongs to page 2, so it
    // can go no higher, only down again.
    EXPECT_FALSE(IsWindowEnabled(up_));
    EXPECT_TRUE(IsWindowEnabled(down_));
    EXPECT_EQ(GetFocus(), down_);
}

TEST_F(SPSummaryListTest, ANavigationKeyMovesTheSelectionAndTheMarksFollowAtTheRefresh)
{
    ClickRow(0);
    SetFocus(list_);
    // The key moves the selection in the window itself. The notification built below only tells
    // the control that a key was pressed.
    ASSERT_TRUE(machine::ui::Key(VK_DOWN, list_));
    NMLVKEYDOWN key{};
    key.wVKey = VK_DOWN;
    Kvpf::CMsgInfo down(WM_NOTIFY, kListId, reinterpret_cast<LPARAM>(&key), dialog_);
    summaryList_->OnKeyDown(down);
    RefreshAll();
    const auto& elements = Kvpf::SPModel().Elements();
    EXPECT_EQ(elements[0]->GetMark(), 0);
    EXPECT_EQ(elements[1]->GetMark(), Kvpf::kSPMarked);

    key.wVKey = VK_RIGHT;
    Kvpf::CMsgInfo right(WM_NOTIFY, kListId, reinterpret_cast<LPARAM>(&key), dialog_);
    summaryList_->OnKeyDown(right);
    RefreshAll();
    // The mark must survive a key that is ignored, not just fail to move.
    EXPECT_EQ(elements[1]->GetMark(), Kvpf::kSPMarked) << "Right is no navigation key";
}

TEST_F(SPSummaryListTest, TheRowToolTipSpellsOutTheRow)
{
    EXPECT_EQ(summaryList_->GetRowToolTipText(1), u"Page 5;  Insert;  Sheets: 1; A4, White, Plain");
    // The rows are 0 to 2, so 3 is the first index past the end and yields an empty text.
    EXPECT_EQ(summaryList_->GetRowToolTipText(3), u"");
}

}  // namespace
