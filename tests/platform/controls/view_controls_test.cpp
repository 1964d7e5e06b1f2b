// List views and tree views: items and their states, the user's choices and
// the notifications they raise.
#include "controls_fixture.h"
#include "machine/ui.h"

namespace controlstest {
namespace {

// The tests fill list views and tree views through their messages, act on them by message or
// simulated input, and check both the resulting state and the order of notifications. MakeReport
// builds a list with known rows and then starts recording state changes in changes_, while Take
// and Codes give all that the parent heard since the last call. The tree fixture wraps insertion,
// label reading and walking so that its tests can work with plain item handles. Entries in
// answers_ let the parent refuse a change before it happens.
class ListViewTest : public ControlsTest {
protected:
    // Builds three columns of width 90 and four rows. Row 2, for example, has the text "row2", the
    // data value 102 and "cell of row2" in column 2; column 1 gets no text. Tests rely on these
    // numbers for hit tests, searches and widths.
    HWND MakeReport(DWORD style = LVS_REPORT | LVS_SINGLESEL)
    {
        HWND list = Make(WC_LISTVIEWW, style, 70, u"", 300, 200);
        for (int column = 0; column < 3; ++column) {
            LVCOLUMNW c{};
            c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
            c.cx = 90;
            std::u16string header = u"Column" + std::u16string(1, static_cast<char16_t>(u'0' + column));
            c.pszText = header.data();
            c.iSubItem = column;
            // The insert message returns the new index, or -1 on failure, so comparing it with the
            // loop counter also checks the order.
            EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&c)), column);
        }
        for (int row = 0; row < 4; ++row) {
            std::u16string text = u"row" + std::u16string(1, static_cast<char16_t>(u'0' + row));
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = row;
            item.pszText = text.data();
            item.lParam = 100 + row;
            EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), row);
            std::u16string cell = u"cell of " + text;
            // The same record is used again for the cell: LVM_SETITEMTEXTW takes the row from
            // wParam and reads just the subitem and the text from the record.
            item.iSubItem = 2;
            item.pszText = cell.data();
            EXPECT_TRUE(SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
        }
        // The handler is installed after the rows are in, so changes_ starts empty. A test that
        // assigns its own onNotify_ replaces it, and changes_ then stays as it was.
        onNotify_ = [this](NMHDR* header) {
            if (static_cast<int>(header->code) == LVN_ITEMCHANGED) {
                auto* record = reinterpret_cast<NMLISTVIEW*>(header);
                changes_.push_back({record->iItem, record->uOldState, record->uNewState});
            }
        };
        // Drops what was heard while the list was being built, so a test begins with an empty
        // record.
        Take();
        return list;
    }
    // One LVN_ITEMCHANGED: the item and its state bits before and after. The defaulted comparison
    // lets whole histories be checked at once.
    struct Change {
        int item;
        UINT before;
        UINT after;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes_;
    // Reduces the record to notification codes, in the order heard. It empties the record like
    // Take, so a second call returns only what came later.
    std::vector<int> Codes()
    {
        std::vector<int> codes;
        for (const Heard& h : Take()) codes.push_back(h.code);
        return codes;
    }
};

TEST_F(ListViewTest, SingleSelectionMovesWithChangingAndChangedForEachItem)
{
    HWND list = MakeReport();
    LVITEMW state{};
    // The mask names the bits to change, so item 1 becomes selected without receiving the focus.
    // That is why its later record shows LVIS_SELECTED alone as the old state.
    state.stateMask = state.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    changes_.clear();
    Take();

    ASSERT_TRUE(machine::ui::SelectItem(list, 3));

    // With LVS_SINGLESEL the old item gives up its selection before the new one takes it. Each of
    // the two changes is a changing and changed pair, and the click is reported after both.
    EXPECT_EQ(changes_, (std::vector<Change>{{1, LVIS_SELECTED, 0}, {3, 0, LVIS_SELECTED | LVIS_FOCUSED}}));
    EXPECT_EQ(Codes(), (std::vector<int>{LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ITEMCHANGING, LVN_ITEMCHANGED, NM_CLICK}));
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

TEST_F(ListViewTest, ParentCanRefuseAStateChange)
{
    HWND list = MakeReport();
    // TRUE as the answer to LVN_ITEMCHANGING refuses the change, so no LVN_ITEMCHANGED follows and
    // the item's selected bit stays clear.
    answers_[LVN_ITEMCHANGING] = TRUE;
    machine::ui::SelectItem(list, 2);
    EXPECT_TRUE(changes_.empty());
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 2, LVIS_SELECTED), 0);
}

TEST_F(ListViewTest, KeysReachTheParentBeforeTheSelectionMoves)
{
    HWND list = MakeReport();
    machine::ui::SelectItem(list, 1);
    // LVM_GETNEXTITEM returns -1 when nothing is selected, so -2 can only mean that the key
    // notification never arrived.
    int selectedWhenHeard = -2;
    onNotify_ = [&](NMHDR* header) {
        if (static_cast<int>(header->code) == LVN_KEYDOWN) {
            EXPECT_EQ(reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey, VK_DOWN);
            // Searching from -1 starts before the first item. At this moment the answer is still
            // 1; the move to 2 happens after the parent has heard the key.
            selectedWhenHeard = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        }
    };
    ASSERT_TRUE(machine::ui::Key(VK_DOWN, list));
    EXPECT_EQ(selectedWhenHeard, 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
}

TEST_F(ListViewTest, HitTestFindsRowsBelowTheHeader)
{
    HWND list = MakeReport();
    struct Case {
        POINT pt;
        int item;
    };
    // Rows are expected from y 24 down, each 17 high. The third point is at y 77 and falls in row
    // 3, while y 92 is just past the four rows. The columns end at x 270, so 280 hits nothing even
    // though y 30 is level with row 0.
    for (const Case& c : {Case{{5, 10}, -1}, Case{{5, 24}, 0}, Case{{100, 24 + 17 * 3 + 2}, 3}, Case{{5, 24 + 17 * 4}, -1},
                          Case{{280, 30}, -1}}) {
        LVHITTESTINFO info{};
        info.pt = c.pt;
        EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), c.item) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(info.iItem, c.item);
        EXPECT_EQ(info.flags == LVHT_NOWHERE, c.item == -1);
    }
    // The first value is the mask and the second the new bits, so equal values switch these on and
    // leave other extended styles alone. The point at x 280 that missed before now belongs to row
    // 0.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0x21, 0x21);
    LVHITTESTINFO info{};
    info.pt = {280, 30};
    EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), 0) << "full-row select";
}

TEST_F(ListViewTest, ItemsAnswerTheirTextsAndDataAndDeleteWithNotifications)
{
    HWND list = MakeReport();
    WCHAR text[32] = {};
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = 2;
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 32;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::u16string(text), u"row2");
    EXPECT_EQ(item.lParam, 102);
    item.iSubItem = 2;
    // The return value is the number of characters copied: "cell of row2" has 12. The call takes
    // the row from wParam and the column from iSubItem, and it writes into the same buffer as the
    // read above.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXTW, 2, reinterpret_cast<LPARAM>(&item)), 12);
    EXPECT_EQ(std::u16string(text), u"cell of row2");

    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = 103;
    // The search starts before the first item and compares the data value. 103 was given to row 3.
    EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 3);

    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
    // The parent is first told about the whole deletion. Since it does not answer TRUE there, one
    // LVN_DELETEITEM follows for each of the four rows.
    EXPECT_EQ(Codes(), (std::vector<int>{LVN_DELETEALLITEMS, LVN_DELETEITEM, LVN_DELETEITEM, LVN_DELETEITEM,
                                         LVN_DELETEITEM}));
}

TEST_F(ListViewTest, AutosizeFitsCellsOrHeaderAndTheLastColumnFillsTheView)
{
    HWND list = MakeReport();
    ASSERT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0)));
    const auto fitted = SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0);
    EXPECT_LT(fitted, 90) << "four short texts need less than the first width";
    EXPECT_GT(fitted, 0);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
    // For the last column the header option takes the width that is left: the view's 300 less the
    // fitted first column and the 90 of the middle one. If the first column fitted to 40, this
    // would be 170.
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0), 300 - fitted - 90);
    // The columns are numbered 0 to 2, so index 3 is refused.
    EXPECT_FALSE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 3, 50));
}

TEST_F(ListViewTest, AutosizeMeasuresTextsInTheFontNotByTheirLength)
{
    // Six wide letters need more room than six narrow ones in a proportional
    // face; a width counted per character would make them equal.
    HWND list = Make(WC_LISTVIEWW, LVS_REPORT, 71, u"", 300, 200);
    LVCOLUMNW c{};
    c.mask = LVCF_WIDTH | LVCF_SUBITEM;
    c.cx = 90;
    ASSERT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&c)), 0);
    // Replaces the list's content with a single item, fits the column and returns the width.
    // Deleting the old item first matters, as the fit would otherwise still allow for the earlier,
    // wider text. The parameter is a copy because pszText needs a writable buffer.
    const auto fittedTo = [list](std::u16string text) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.pszText = text.data();
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0));
        return SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0);
    };
    const auto wide = fittedTo(u"WWWWWW");
    const auto narrow = fittedTo(u"iiiiii");
    // The margin of 20 asks for a clear difference in width, not one that rounding could produce.
    EXPECT_GT(wide, narrow + 20);
    EXPECT_GT(narrow, 0);
}

TEST_F(ListViewTest, ViewDestroysItsImageListsUnlessShared)
{
    // Counted before either view exists, so the final comparison also covers image lists that the
    // views might create for themselves.
    const int before = machine::ui::ImageListCount();
    HWND owning = MakeReport();
    HWND sharing = MakeReport(LVS_REPORT | LVS_SHAREIMAGELISTS);
    HIMAGELIST owned = ImageList_Create(13, 13, ILC_MASK | ILC_COLOR32, 1, 0);
    HIMAGELIST shared = ImageList_Create(13, 13, ILC_MASK | ILC_COLOR32, 1, 0);
    SendMessageW(owning, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(owned));
    SendMessageW(sharing, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(shared));
    DestroyWindow(owning);
    DestroyWindow(sharing);
    // A destroyed handle is no longer known and gives -1. The shared list was never given an
    // image, so 0 means that it is still alive and empty.
    EXPECT_EQ(ImageList_GetImageCount(owned), -1) << "destroyed with its view";
    EXPECT_EQ(ImageList_GetImageCount(shared), 0);
    // Under LVS_SHAREIMAGELISTS the list stays with its creator, so the test has to destroy it to
    // bring the count back to its start.
    EXPECT_TRUE(ImageList_Destroy(shared));
    EXPECT_EQ(machine::ui::ImageListCount(), before);
}

TEST_F(ListViewTest, RowTipComesFromTheViewItselfThroughItsToolTip)
{
    HWND list = MakeReport();
    HWND tip = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(machine::ui::RequestTip(list), u"") << "the view gives no text of its own";

    // As a subclassing owner does: answer the tip's question in place of the view.
    static WNDPROC previous = nullptr;
    // The unary plus turns the lambda into a plain function pointer, which is possible only
    // without captures. The old procedure is therefore kept in a static variable.
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            // lParam is a notification header only for WM_NOTIFY. The message is tested first, so
            // the code is not read through the pointer for other messages.
            if (message == WM_NOTIFY && static_cast<int>(header->code) == TTN_GETDISPINFOW) {
                auto* record = reinterpret_cast<NMTTDISPINFOW*>(lParam);
                std::u16string_view text = u"Row tip & more";
                text.copy(record->szText, text.size());
                return 0;
            }
            // Everything but the tip's question goes on to the view's own procedure, without which
            // the list would stop working.
            return CallWindowProcW(previous, window, message, wParam, lParam);
        })));
    EXPECT_EQ(machine::ui::RequestTip(list), u"Row tip & more") << "TTS_NOPREFIX keeps the ampersand";
}

class TreeViewTest : public ControlsTest {
protected:
    // Returns the new item's handle, or null when the tree refuses the parent. The cast is needed
    // because TVITEMW declares a writable text pointer, though inserting only reads from it.
    HTREEITEM Insert(HWND tree, HTREEITEM parent, const WCHAR* text, HTREEITEM after = TVI_LAST)
    {
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<LPWSTR>(text);
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    static std::u16string Label(HWND tree, HTREEITEM item)
    {
        WCHAR text[32] = {};
        TVITEMW get{};
        get.mask = TVIF_TEXT;
        get.hItem = item;
        get.pszText = text;
        get.cchTextMax = 32;
        return SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)) ? std::u16string(text) : u"<none>";
    }
    // The item may be left out for flags that start from the tree itself, such as TVGN_ROOT and
    // TVGN_CARET.
    static HTREEITEM Next(HWND tree, UINT flag, HTREEITEM item = nullptr)
    {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, flag, reinterpret_cast<LPARAM>(item)));
    }
};

TEST_F(TreeViewTest, ItemsInsertInOrderAndWalkBySiblingsAndVisibleRows)
{
    HWND tree = Make(WC_TREEVIEWW, TVS_HASBUTTONS, 80);
    HTREEITEM b = Insert(tree, TVI_ROOT, u"B");
    // A is inserted after B but placed with TVI_FIRST, so it becomes the root's first child and B
    // its next sibling.
    HTREEITEM a = Insert(tree, TVI_ROOT, u"A", TVI_FIRST);
    HTREEITEM child = Insert(tree, b, u"B1");
    ASSERT_TRUE(a && b && child);
    EXPECT_EQ(Label(tree, Next(tree, TVGN_ROOT)), u"A");
    EXPECT_EQ(Next(tree, TVGN_NEXT, a), b);
    EXPECT_EQ(Next(tree, TVGN_PARENT, child), b);
    EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, b), nullptr) << "a closed branch hides its children";
    EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(b)));
    EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, b), child);
    EXPECT_FALSE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a))) << "nothing to open";
    // The state message takes the item in wParam and the bits of interest in lParam, and returns
    // the state under that mask.
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(b), TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_TRUE(Take().empty()) << "expanding by message is not reported";
}

TEST_F(TreeViewTest, DeletingTheRootEmptiesTheTreeAndRefusesOldHandles)
{
    HWND tree = Make(WC_TREEVIEWW, 0, 81);
    HTREEITEM top = Insert(tree, TVI_ROOT, u"top");
    HTREEITEM child = Insert(tree, top, u"child");
    Insert(tree, TVI_ROOT, u"other");
    Take();
    // TVI_ROOT stands for the whole tree, so all three items go, the nested child included, and
    // the parent hears one deletion for each.
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Take(), (std::vector<Heard>{Notify(81, TVN_DELETEITEMW), Notify(81, TVN_DELETEITEMW),
                                          Notify(81, TVN_DELETEITEMW)}));
    EXPECT_EQ(Label(tree, child), u"<none>");
    // The handles outlive their items in the test's variables. The tree must recognise them as
    // stale for reading, deleting and inserting alike, and the last check shows that the refused
    // insertion left no item behind.
    EXPECT_FALSE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(top)));
    EXPECT_EQ(Insert(tree, top, u"orphan"), nullptr) << "a stale parent is refused";
    EXPECT_EQ(Next(tree, TVGN_ROOT), nullptr);
}

TEST_F(TreeViewTest, SelectionIsNotifiedMayBeRefusedAndShowsTheItem)
{
    HWND tree = Make(WC_TREEVIEWW, 0, 82);
    HTREEITEM top = Insert(tree, TVI_ROOT, u"top");
    HTREEITEM child = Insert(tree, top, u"child");
    Insert(tree, TVI_ROOT, u"second");
    ASSERT_TRUE(machine::ui::SelectItem(tree, 1)) << "row 1 is the second root while top is closed";
    EXPECT_EQ(Label(tree, Next(tree, TVGN_CARET)), u"second");
    // The click is reported before the selection changes, unlike in the list view, where NM_CLICK
    // comes last.
    EXPECT_EQ(Take(), (std::vector<Heard>{Notify(82, NM_CLICK), Notify(82, TVN_SELCHANGINGW), Notify(82, TVN_SELCHANGEDW)}));

    // A TRUE answer to the changing notification makes the select message itself return FALSE. The
    // answers are then cleared, since the same selection is expected to succeed next.
    answers_[TVN_SELCHANGINGW] = TRUE;
    EXPECT_FALSE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child)));
    answers_.clear();
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child)));
    // The child sat in a closed branch. Selecting it opens its parent, and that is visible in the
    // parent's expanded state.
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(top), TVIS_EXPANDED), TVIS_EXPANDED)
        << "a selected item is shown";
    // With this flag the message scrolls the item to the top row instead of moving the selection.
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(child)));
    EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), child);
}

}  // namespace
}  // namespace controlstest
