// Combo boxes and list boxes: the user's choice, the child edit of a
// drop-down combo, and the item list both share.
#include "controls_fixture.h"
#include "machine/ui.h"

namespace controlstest {
namespace {

// Makes combos with id 20 and reads back what they reported. The tests rely on each notification
// carrying the combo's text at the moment it was heard.
class ComboTest : public ControlsTest {
protected:
    HWND MakeCombo(DWORD kind)
    {
        HWND combo = Make(WC_COMBOBOXW, kind | WS_TABSTOP, 20);
        for (const WCHAR* text : {u"Alpha", u"Beta", u"Gamma"})
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // Supplies the text that is kept with each notification, which lets a test tell whether a
        // change came before or after the text was updated.
        probe_ = [](HWND control) { return TextOf(control); };
        return combo;
    }
    std::vector<Heard> Choices()
    {
        // Take hands over what was heard so far. Focus notifications are dropped because they
        // depend on where the focus was before and say nothing of the choice.
        std::vector<Heard> heard = Take();
        std::erase_if(heard, [](const Heard& h) { return h.code == CBN_SETFOCUS || h.code == CBN_KILLFOCUS; });
        return heard;
    }
};

TEST_F(ComboTest, InfoNamesTheFieldWindowAndTheButtonByKind)
{
    struct Row {
        DWORD kind;
        bool editField;
        DWORD buttonState;
    };
    // A simple combo shows its list all the time and has no button, so its button state is
    // invisible.
    for (const Row& row : {Row{CBS_DROPDOWN, true, 0u}, Row{CBS_DROPDOWNLIST, false, 0u},
                           Row{CBS_SIMPLE, true, STATE_SYSTEM_INVISIBLE}}) {
        HWND combo = MakeCombo(row.kind);
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(combo, &info)) << row.kind;
        EXPECT_EQ(info.hwndCombo, combo);
        // A drop-down list has no child edit, so the combo itself is named as the field window.
        EXPECT_EQ(info.hwndItem, row.editField ? GetDlgItem(combo, COMBOBOX_EDIT_ID) : combo);
        // Without this, a missing edit would pass the line above as null equal to null.
        EXPECT_NE(info.hwndItem, nullptr);
        EXPECT_EQ(info.stateButton, row.buttonState);
        // The field must end where the button begins. If the button's left and right are both 0
        // there is no button, and the field is held to 200 instead.
        EXPECT_LE(info.rcItem.right, info.rcButton.left == 0 && info.rcButton.right == 0 ? 200 : info.rcButton.left);
        DestroyWindow(combo);
    }
    // The closed state is covered above; this combo is dropped down to see the button reported as
    // pressed.
    HWND combo = MakeCombo(CBS_DROPDOWN);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    EXPECT_EQ(info.stateButton, STATE_SYSTEM_PRESSED);
}

TEST_F(ComboTest, InfoFailsAsTheSystemDoes)
{
    HWND combo = MakeCombo(CBS_DROPDOWN);
    HWND edit = Make(WC_EDITW, 0, 21);
    COMBOBOXINFO info{};
    // One byte short is enough to be refused, because the size must match exactly.
    info.cbSize = sizeof info - 1;
    EXPECT_FALSE(GetComboBoxInfo(combo, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(GetComboBoxInfo(combo, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Put right again, so that the next two failures are due to the window and not to the record.
    info.cbSize = sizeof info;
    EXPECT_FALSE(GetComboBoxInfo(edit, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_COMBOBOX_MESSAGE));
    DestroyWindow(combo);
    EXPECT_FALSE(GetComboBoxInfo(combo, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// Walks through a user's choice and checks the order of the notifications against the text the
// combo shows at each one.
TEST_F(ComboTest, ChoiceDropsSelectsThenShowsTheItemAndCloses)
{
    HWND combo = MakeCombo(CBS_DROPDOWN);
    // This text matches no item, so the old and the new text can be told apart. The Take that
    // follows drops whatever was heard up to here.
    SetWindowTextW(combo, u"typed");
    Take();

    ASSERT_TRUE(machine::ui::SelectItem(combo, 2));

    // The text changes from "typed" to "Gamma" between CBN_SELCHANGE and CBN_SELENDOK. A handler
    // that needs the new choice during CBN_SELCHANGE must therefore ask for the selected item, not
    // for the window text.
    EXPECT_EQ(Choices(), (std::vector<Heard>{Command(20, CBN_DROPDOWN, u"typed"), Command(20, CBN_SELCHANGE, u"typed"),
                                             Command(20, CBN_SELENDOK, u"Gamma"), Command(20, CBN_CLOSEUP, u"Gamma")}))
        << "the edit still shows the old text during CBN_SELCHANGE, and its own change is not reported";
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboTest, TypingInTheChildEditComesOutAsEditNotifications)
{
    HWND combo = MakeCombo(CBS_DROPDOWN);
    HWND edit = GetDlgItem(combo, COMBOBOX_EDIT_ID);
    ASSERT_NE(edit, nullptr);
    // The limit is sent to the combo but has to hold in its child edit: of the four letters typed
    // below only three arrive.
    SendMessageW(combo, CB_LIMITTEXT, 3, 0);

    ASSERT_TRUE(machine::ui::Type(combo, u"abcd"));

    EXPECT_EQ(GetFocus(), edit) << "the combo hands its focus to the edit";
    EXPECT_EQ(TextOf(combo), u"abc") << "the combo's limit is the edit's";
    const std::vector<Heard> heard = Choices();
    // Must be fatal, since the next lines index the first two. Only the first letter's pair is
    // checked: the update comes before the change, and both already see "a".
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0], Command(20, CBN_EDITUPDATE, u"a"));
    EXPECT_EQ(heard[1], Command(20, CBN_EDITCHANGE, u"a"));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "typing selects no item";
}

TEST_F(ComboTest, ProgramSelectionIsQuietAndShowsTheItemText)
{
    HWND combo = MakeCombo(CBS_DROPDOWN);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(TextOf(combo), u"Beta");
    // The list has indexes 0 to 2. An index beyond them does not leave "Beta" selected but clears
    // both the selection and the edit.
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 7, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(TextOf(combo), u"");
    EXPECT_TRUE(Choices().empty());
}

TEST_F(ComboTest, DropDownListShowsItsSelectionAsItsText)
{
    HWND combo = MakeCombo(CBS_DROPDOWNLIST);
    EXPECT_EQ(GetDlgItem(combo, COMBOBOX_EDIT_ID), nullptr);
    // The match ignores case, and the combo then shows the item's own spelling, "Gamma". A text
    // that is not in the list is refused with CB_ERR.
    EXPECT_EQ(SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"gamma")), TRUE)
        << "a text of the list selects its item";
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(TextOf(combo), u"Gamma");
    EXPECT_EQ(SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Delta")), CB_ERR);
}

TEST_F(ComboTest, ResetEmptiesListAndEditAsAnOrdinaryChange)
{
    HWND combo = MakeCombo(CBS_DROPDOWN);
    // Puts "Alpha" in the edit, so that the reset has something to empty. This selection is quiet,
    // and the pair expected below comes from the reset alone.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(TextOf(combo), u"");
    EXPECT_EQ(Choices(), (std::vector<Heard>{Command(20, CBN_EDITUPDATE, u""), Command(20, CBN_EDITCHANGE, u"")}));
}

TEST_F(ComboTest, EditSelectionTakesSixteenBitEnds)
{
    HWND combo = MakeCombo(CBS_DROPDOWN);
    SetWindowTextW(combo, u"abcdef");
    // The start is in the low word and the end in the high word, both for setting and in the
    // answer.
    EXPECT_TRUE(SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(2, 4)));
    EXPECT_EQ(SendMessageW(combo, CB_GETEDITSEL, 0, 0), MAKELONG(2, 4));
    // As a 16-bit end -1 is 0xFFFF, which is read as the end of the text: 6 for "abcdef".
    SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(1, -1));
    EXPECT_EQ(SendMessageW(combo, CB_GETEDITSEL, 0, 0), MAKELONG(1, 6)) << "-1 runs to the end";
}

TEST_F(ComboTest, OwnerDrawnComboMeasuresFieldAndRowsAndKeepsValuesAsData)
{
    std::vector<UINT> measured;
    // Must be set before the combo is made, because the owner is asked during creation. Item -1
    // stands for the field and item 0 for the rows, which share one height.
    onMeasure_ = [&](MEASUREITEMSTRUCT* m) {
        measured.push_back(m->itemID);
        m->itemHeight = m->itemID == static_cast<UINT>(-1) ? 22 : 19;
    };
    HWND combo = Make(WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 21);
    EXPECT_EQ(measured, (std::vector<UINT>{static_cast<UINT>(-1), 0u}));
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 22);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 19);

    EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, 0x55), 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 0, 0), 0x55) << "without CBS_HASSTRINGS the value is the data";
    // With no strings kept, the search compares the value itself and not a text it might point to.
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), 0x55), 0);
    // A row height of 0 is refused, as is a minimum of 0 visible rows below.
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, 0, 0), CB_ERR);
    EXPECT_TRUE(SendMessageW(combo, CB_SETMINVISIBLE, 10, 0));
    EXPECT_FALSE(SendMessageW(combo, CB_SETMINVISIBLE, 0, 0));
}

using ListBoxTest = ControlsTest;

// Sorting gives Apple, melon, pear, at indexes 0 to 2; the searches and the selection below build
// on that order.
TEST_F(ListBoxTest, SortedInsertionFindingAndTheSelectionFollowTheItems)
{
    HWND list = Make(WC_LISTBOXW, LBS_SORT | LBS_NOTIFY, 30);
    for (const WCHAR* text : {u"pear", u"Apple", u"melon"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    WCHAR text[16] = {};
    SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"Apple");
    // Starting at -1 searches from the top. "ME" matches the beginning of melon whatever the case,
    // while the exact search needs the whole text.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"ME")), 1);
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"me")), LB_ERR);
    // The search begins after index 1, finds nothing in pear and comes round to Apple.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, 1, reinterpret_cast<LPARAM>(u"a")), 0) << "the search wraps round";

    SendMessageW(list, LB_SETCURSEL, 1, 0);
    // LB_INSERTSTRING puts the text where it is told, even in a sorted list. Melon moves from 1 to
    // 2 and stays selected until it is deleted.
    SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"first"));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2) << "the selected item moved down";
    SendMessageW(list, LB_DELETESTRING, 2, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR) << "-1 clears and answers LB_ERR";
    EXPECT_TRUE(Take().empty()) << "the program's changes are not reported";
}

TEST_F(ListBoxTest, OnlyANotifyingListReportsTheUsersChoice)
{
    HWND notifying = Make(WC_LISTBOXW, LBS_NOTIFY, 31);
    HWND quiet = Make(WC_LISTBOXW, 0, 32);
    for (HWND list : {notifying, quiet})
        for (const WCHAR* text : {u"a", u"b"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // Drops what making and filling the lists may have reported.
    Take();

    ASSERT_TRUE(machine::ui::DoubleClickItem(notifying, 1));
    ASSERT_TRUE(machine::ui::SelectItem(quiet, 1));

    // A double click counts as a choice first, so LBN_SELCHANGE comes before LBN_DBLCLK. The quiet
    // list changes its selection as well but adds nothing here.
    std::vector<Heard> heard = Take();
    std::erase_if(heard, [](const Heard& h) { return h.code == LBN_SETFOCUS || h.code == LBN_KILLFOCUS; });
    EXPECT_EQ(heard, (std::vector<Heard>{Command(31, LBN_SELCHANGE), Command(31, LBN_DBLCLK)}));
    EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 1);
    EXPECT_FALSE(machine::ui::SelectItem(quiet, 2)) << "no such row";
}

TEST_F(ListBoxTest, RowsAreAsHighAsTheFontsLineUnlessTheOwnerMeasuresThem)
{
    // Measures a font's line by selecting it into a memory DC. The old font goes back in before
    // the DC is deleted, so the measured font is left free.
    const auto lineOf = [](HGDIOBJ font) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        DeleteDC(dc);
        return static_cast<LRESULT>(metrics.tmHeight);
    };
    const LRESULT line = lineOf(GetStockObject(DEFAULT_GUI_FONT));
    ASSERT_GT(line, 0);
    UINT offered = 0;
    // Only notes the height offered and leaves it as it is, so the owner-drawn list ends up with
    // the font's line too.
    onMeasure_ = [&offered](MEASUREITEMSTRUCT* m) { offered = m->itemHeight; };
    HWND plain = Make(WC_LISTBOXW, 0, 34, u"", 100, 100);
    EXPECT_EQ(SendMessageW(plain, LB_GETITEMHEIGHT, 0, 0), line);
    HWND owned = Make(WC_LISTBOXW, LBS_OWNERDRAWFIXED, 35, u"", 100, 100);
    EXPECT_EQ(offered, static_cast<UINT>(line)) << "the owner is offered the font's line";
    EXPECT_EQ(SendMessageW(owned, LB_GETITEMHEIGHT, 0, 0), line);

    // A negative height asks for a character height of 24 pixels, which is not the line height.
    // The check below therefore measures the font rather than expecting 24.
    HFONT big = CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
    ASSERT_NE(big, nullptr);
    SendMessageW(plain, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
    SendMessageW(owned, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
    EXPECT_EQ(SendMessageW(plain, LB_GETITEMHEIGHT, 0, 0), lineOf(big)) << "the rows follow a new font";
    EXPECT_EQ(SendMessageW(owned, LB_GETITEMHEIGHT, 0, 0), line) << "measured rows keep their height";
    // The windows go first, since they were given the font and must not outlive it.
    DestroyWindow(plain);
    DestroyWindow(owned);
    DeleteObject(big);
}

TEST_F(ListBoxTest, RowHeightsAndTheRowsShown)
{
    onMeasure_ = [](MEASUREITEMSTRUCT* m) { m->itemHeight = 25; };
    HWND list = Make(WC_LISTBOXW, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 33, u"", 100, 100);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 25);
    // The list holds no items, so this counts the rows that fit: 100 / 25 = 4, and 100 / 20 = 5
    // after the change.
    EXPECT_EQ(GetListBoxInfo(list), 4u);
    // A row height has to fit in a byte, so 256 is the first value refused.
    EXPECT_EQ(SendMessageW(list, LB_SETITEMHEIGHT, 0, 256), LB_ERR);
    SendMessageW(list, LB_SETITEMHEIGHT, 0, 20);
    EXPECT_EQ(GetListBoxInfo(list), 5u);
}

}  // namespace
}  // namespace controlstest
