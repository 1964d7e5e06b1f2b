// What a person sees of the controls: the pixels each paints on its own
// surface from the state it keeps (a list view's rows and selection, a
// tree's open and closed branches, check boxes and scroll bars, a track
// bar's thumb, an owner-drawn combo's frame, a static's font, line breaks,
// a repaint that clears what was there, a picture button without its
// caption).
#include <functional>

#include "controls_fixture.h"
#include "win/gdi.h"

namespace controlstest {
namespace {

bool IsInk(COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; }

class FacesTest : public ControlsTest {
protected:
    // Paints the control afresh on its surface.
    void Paint(HWND control)
    {
        InvalidateRect(control, nullptr, TRUE);
        UpdateWindow(control);
    }
    // The number of pixels in the box of the control's surface that pass.
    int Count(HWND control, const RECT& box, const std::function<bool(COLORREF)>& test)
    {
        HDC dc = GetDC(control);
        int n = 0;
        for (LONG y = box.top; y < box.bottom; ++y)
            for (LONG x = box.left; x < box.right; ++x) n += test(GetPixel(dc, x, y)) ? 1 : 0;
        ReleaseDC(control, dc);
        return n;
    }
    int Ink(HWND control, const RECT& box) { return Count(control, box, IsInk); }
    int OfColour(HWND control, const RECT& box, COLORREF colour)
    {
        return Count(control, box, [colour](COLORREF c) { return c == colour; });
    }
    RECT Client(HWND control)
    {
        RECT client{};
        GetClientRect(control, &client);
        return client;
    }
};

// ----- List view ------------------------------------------------------------------

TEST_F(FacesTest, ListViewShowsItsHeaderCellsAndTheSelectedRow)
{
    HWND view = Make(WC_LISTVIEWW, LVS_REPORT | LVS_SHOWSELALWAYS, 1, u"", 240, 120);
    const std::u16string titles[] = {u"Name", u"Size"};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 100;
        column.pszText = const_cast<LPWSTR>(titles[c].c_str());
        SendMessageW(view, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    const std::u16string cells[3][2] = {{u"Letter", u"WWW"}, {u"A4", u"WWW"}, {u"", u""}};
    for (int r = 0; r < 3; ++r) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = r;
        item.pszText = const_cast<LPWSTR>(cells[r][0].c_str());
        SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        item.iSubItem = 1;
        item.pszText = const_cast<LPWSTR>(cells[r][1].c_str());
        SendMessageW(view, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
    }
    LVITEMW select{};
    select.state = select.stateMask = LVIS_SELECTED;
    SendMessageW(view, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select));
    Paint(view);

    auto rowOf = [&](int r) {
        RECT row{};
        row.left = LVIR_BOUNDS;
        SendMessageW(view, LVM_GETITEMRECT, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&row));
        return row;
    };
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const RECT header{0, 0, 200, rowOf(0).top};
    EXPECT_GT(Ink(view, RECT{0, 0, 100, header.bottom}), 0) << "the first column's title";
    EXPECT_GT(Ink(view, RECT{100, 0, 200, header.bottom}), 0) << "the second column's title";
    const RECT first = rowOf(0);
    EXPECT_GT(Ink(view, RECT{0, first.top, 100, first.bottom}), 0) << "the first row's label";
    EXPECT_GT(Ink(view, RECT{100, first.top, 200, first.bottom}), 0) << "the first row's sub-item";
    EXPECT_EQ(OfColour(view, first, highlight), 0) << "the first row is not selected";
    const RECT second = rowOf(1);
    EXPECT_GT(OfColour(view, RECT{0, second.top, 100, second.bottom}, highlight), 0) << "the selected label";
    EXPECT_EQ(Ink(view, rowOf(2)), 0) << "an empty row shows nothing";
}

// ----- Tree view ------------------------------------------------------------------

HTREEITEM AddNode(HWND tree, HTREEITEM parent, const WCHAR* text, UINT state = 0)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_STATE;
    insert.item.pszText = const_cast<LPWSTR>(text);
    insert.item.state = state;
    insert.item.stateMask = 0xF000u;  // the state image: 1 an empty check box, 2 a checked one
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

RECT RowRect(HWND tree, HTREEITEM item)
{
    RECT row{};
    *reinterpret_cast<HTREEITEM*>(&row) = item;
    return SendMessageW(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row)) ? row : RECT{};
}

TEST_F(FacesTest, TreeViewDrawsAnOpenBranchWithMinusAndAClosedOneWithPlusAndHidesItsChildren)
{
    HWND tree = Make(WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 2, u"", 200, 120);
    HTREEITEM open = AddNode(tree, TVI_ROOT, u"Open");
    AddNode(tree, open, u"Inside");
    HTREEITEM closed = AddNode(tree, TVI_ROOT, u"Closed");
    AddNode(tree, closed, u"Hidden");
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(open));
    Paint(tree);

    // The box sits in the roots' line column; its middle column has ink
    // above and below the bar only when it is a plus.
    struct Case {
        HTREEITEM item;
        bool plus;
    };
    for (const Case& c : {Case{open, false}, Case{closed, true}}) {
        const RECT row = RowRect(tree, c.item);
        ASSERT_LT(row.top, row.bottom);
        const int middle = (row.top + row.bottom) / 2;
        const int cx = 19 / 2;
        EXPECT_GT(Ink(tree, RECT{cx - 2, middle, cx + 3, middle + 1}), 0) << "the bar of the box";
        EXPECT_EQ(Ink(tree, RECT{cx, middle - 2, cx + 1, middle}) > 0, c.plus) << (c.plus ? "plus" : "minus");
        EXPECT_GT(Ink(tree, RECT{19, row.top, 120, row.bottom}), 0) << "the label";
    }
    const RECT last = RowRect(tree, closed);
    EXPECT_EQ(Ink(tree, RECT{0, last.bottom, 200, 120}), 0) << "nothing under the closed branch";
}

TEST_F(FacesTest, TreeViewCheckBoxShowsItsTickOnlyWhenChecked)
{
    HWND tree = Make(WC_TREEVIEWW, TVS_CHECKBOXES, 3, u"", 200, 60);
    HTREEITEM ticked = AddNode(tree, TVI_ROOT, u"", 2u << 12);
    HTREEITEM empty = AddNode(tree, TVI_ROOT, u"", 1u << 12);
    Paint(tree);
    const RECT on = RowRect(tree, ticked);
    const RECT off = RowRect(tree, empty);
    const int onMiddle = (on.top + on.bottom) / 2;
    const int offMiddle = (off.top + off.bottom) / 2;
    // Inside the box's frame.
    EXPECT_GT(Ink(tree, RECT{3, onMiddle - 4, 12, onMiddle + 5}), 0);
    EXPECT_EQ(Ink(tree, RECT{3, offMiddle - 4, 12, offMiddle + 5}), 0);
}

// A tree shows a scroll bar across its bottom when a row is wider than the
// view, and one at its side when its rows are taller; the scroll messages
// move the rows no further than the last part's coming into view.
TEST_F(FacesTest, ATreeWiderOrTallerThanItsViewScrollsBesideItsScrollBars)
{
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
    struct Case {
        const WCHAR* label;
        int rows;
        bool across;
        bool down;
    };
    const Case cases[] = {{u"Short", 2, false, false},
                          {u"Tray Configuration: Tray 1 to 4 with High Capacity Feeder", 2, true, false},
                          {u"Short", 12, false, true},
                          {u"Tray Configuration: Tray 1 to 4 with High Capacity Feeder", 12, true, true}};
    int id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + (c.across ? " wide" : " narrow"));
        HWND tree = Make(WC_TREEVIEWW, 0, id++, u"", 150, 100);
        HTREEITEM first = AddNode(tree, TVI_ROOT, c.label);
        for (int i = 1; i < c.rows; ++i) AddNode(tree, TVI_ROOT, u"Row");
        Paint(tree);
        const RECT client = Client(tree);
        // The arrow buttons at the bar's ends: one that scrolls is dark,
        // one that cannot grey, only its frame ink.
        const RECT left{0, client.bottom - barHeight, barHeight, client.bottom};
        const RECT right{client.right - (c.down ? bar : 0) - barHeight, client.bottom - barHeight,
                         client.right - (c.down ? bar : 0), client.bottom};
        const RECT up{client.right - bar, 0, client.right, bar};
        const int leftAtStart = Ink(tree, left);
        const int rightAtStart = Ink(tree, right);
        const int upAtStart = Ink(tree, up);
        EXPECT_EQ(OfColour(tree, RECT{0, client.bottom - 2, client.right - bar, client.bottom},
                           GetSysColor(COLOR_WINDOW)) == 0,
                  c.across)
            << "a bar along the bottom";
        EXPECT_EQ(OfColour(tree, RECT{client.right - 2, 0, client.right, client.bottom - barHeight},
                           GetSysColor(COLOR_WINDOW)) == 0,
                  c.down)
            << "a bar at the side";
        if (c.across) EXPECT_GT(rightAtStart, leftAtStart) << "more to the right, nothing to the left";

        SendMessageW(tree, WM_HSCROLL, SB_RIGHT, 0);
        SendMessageW(tree, WM_VSCROLL, SB_BOTTOM, 0);
        Paint(tree);
        if (c.across) {
            EXPECT_GT(Ink(tree, left), leftAtStart) << "more to the left";
            EXPECT_LT(Ink(tree, right), rightAtStart) << "nothing to the right";
        }
        const auto top = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
        const int shown = (client.bottom - (c.across ? barHeight : 0)) / 17;
        if (c.down) {
            EXPECT_GT(Ink(tree, up), upAtStart) << "more above";
            // The last row is the last one shown.
            int below = 0;
            for (HTREEITEM item = top; item != nullptr;
                 item = reinterpret_cast<HTREEITEM>(
                     SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item))))
                ++below;
            EXPECT_EQ(below, shown);
            SendMessageW(tree, WM_VSCROLL, SB_LINEUP, 0);
            SendMessageW(tree, WM_VSCROLL, SB_TOP, 0);
        }
        EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)), first);
        DestroyWindow(tree);
    }
}

// ----- Track bar ------------------------------------------------------------------

TEST_F(FacesTest, TrackBarThumbStandsAtItsPosition)
{
    HWND slider = Make(TRACKBAR_CLASSW, TBS_AUTOTICKS, 4, u"", 210, 30);
    SendMessageW(slider, TBM_SETRANGEMIN, FALSE, 0);
    SendMessageW(slider, TBM_SETRANGEMAX, FALSE, 10);
    const COLORREF thumb = GetSysColor(COLOR_HIGHLIGHT);
    struct Case {
        LONG position;
        int fromX;  // the thumb's centre lies in [fromX, toX)
        int toX;
    };
    for (const Case& c : {Case{0, 0, 20}, Case{5, 95, 115}, Case{10, 190, 210}}) {
        SendMessageW(slider, TBM_SETPOS, TRUE, c.position);
        Paint(slider);
        int sum = 0;
        int n = 0;
        for (int x = 0; x < 210; ++x) {
            const int here = OfColour(slider, RECT{x, 0, x + 1, 30}, thumb);
            sum += here * x;
            n += here;
        }
        ASSERT_GT(n, 0) << "a thumb at " << c.position;
        EXPECT_GE(sum / n, c.fromX) << c.position;
        EXPECT_LT(sum / n, c.toX) << c.position;
    }
    // The track runs between the ends.
    EXPECT_GT(Ink(slider, RECT{30, 0, 90, 30}), 0);
}

// ----- Owner-drawn combo box -----------------------------------------------------

RECT drawnItem{};

LRESULT CALLBACK DrawItemRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM) {
        drawnItem = reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->rcItem;
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(FacesTest, OwnerDrawnComboDrawsItsFrameAndArrowAndHasTheOwnerDrawInside)
{
    SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DrawItemRecorder));
    HWND combo = Make(WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 5, u"", 160, 120);
    SendMessageW(combo, CB_ADDSTRING, 0, 7);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    drawnItem = RECT{};
    Paint(combo);
    const RECT client = Client(combo);
    EXPECT_LT(client.bottom, 120) << "the combo is as tall as its field, not its list";
    EXPECT_GT(Ink(combo, RECT{0, 0, 1, client.bottom}), client.bottom / 2) << "the frame's left side";
    EXPECT_GT(drawnItem.left, client.left);
    EXPECT_GT(drawnItem.top, client.top);
    EXPECT_LT(drawnItem.bottom, client.bottom);
    EXPECT_LE(drawnItem.right, client.right - GetSystemMetrics(SM_CXVSCROLL)) << "left of the arrow";
    EXPECT_GT(Ink(combo, RECT{drawnItem.right, 0, client.right, client.bottom}), 0) << "the arrow";
}

// ----- Texts --------------------------------------------------------------------------

TEST_F(FacesTest, StaticTextIsDrawnInTheFontItWasGiven)
{
    HWND label = Make(WC_STATICW, SS_LEFT, 6, u"Model", 200, 60);
    Paint(label);
    const int plain = Ink(label, Client(label));
    LOGFONTW large{};
    large.lfHeight = -24;
    large.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectW(&large);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(SendMessageW(label, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    Paint(label);
    EXPECT_GT(Ink(label, Client(label)), plain * 2) << "a larger, bolder text";
    DestroyWindow(label);
    DeleteObject(font);
}

TEST_F(FacesTest, LineBreaksStartANewLineInMultiLineEditsAndStatics)
{
    struct Case {
        const WCHAR* cls;
        DWORD style;
    };
    for (const Case& c : {Case{WC_EDITW, ES_MULTILINE | ES_READONLY}, Case{WC_STATICW, SS_LEFT}}) {
        HWND control = Make(c.cls, c.style, 7, u"Top\r\nBottom", 200, 80);
        Paint(control);
        TEXTMETRICW metrics{};
        HDC dc = GetDC(control);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        // Ink on the second line, none where the two boxes of CR LF would
        // follow "Top" on the first.
        const int line = metrics.tmHeight;
        EXPECT_GT(Ink(control, RECT{2, line + 2, 190, 2 * line + 2}), 0) << "the second line";
        EXPECT_EQ(Ink(control, RECT{40, 2, 190, line}), 0) << "the first line ends after its text";
        DestroyWindow(control);
    }
}

// A multi-line edit with a scroll bar shows its lines from the first
// visible one: the bar's arrows tell which way more lines lie, and the
// scroll messages move it no further than the last line's coming into view.
TEST_F(FacesTest, AMultiLineEditScrollsItsLinesBesideItsScrollBar)
{
    HWND probe = Make(WC_EDITW, ES_MULTILINE | ES_READONLY, 8, u"I");
    HDC dc = GetDC(probe);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(probe, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE one{}, four{};  // "I" and "WWWW"
    GetTextExtentPoint32W(dc, u"I", 1, &one);
    GetTextExtentPoint32W(dc, u"WWWW", 4, &four);
    SelectObject(dc, old);
    ReleaseDC(probe, dc);
    DestroyWindow(probe);
    const int line = metrics.tmHeight;
    ASSERT_GT(four.cx, one.cx + 4);

    // Six lines, three shown.
    HWND edit = Make(WC_EDITW, ES_MULTILINE | ES_READONLY | WS_VSCROLL, 7, u"I\r\nTwo\r\nThree\r\nWWWW\r\nFive\r\nSix",
                     200, 3 * line + 2);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const RECT client = Client(edit);
    const RECT up{client.right - bar, 0, client.right, bar};
    const RECT down{client.right - bar, client.bottom - bar, client.right, client.bottom};
    // Where "WWWW" reaches past "I" on the first line shown.
    const RECT pastOne{3 + one.cx + 2, 2, 3 + four.cx, line};
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 6);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // An arrow that scrolls is drawn dark, one that cannot is grey: only
    // its button's frame is ink.
    Paint(edit);
    const int upAtTop = Ink(edit, up);
    const int downAtTop = Ink(edit, down);
    EXPECT_GT(downAtTop, upAtTop) << "more below, nothing above";
    EXPECT_EQ(Ink(edit, pastOne), 0);

    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT first;
    } steps[] = {
        {EM_LINESCROLL, 0, 2, 2},        {EM_LINESCROLL, 0, 10, 3},      {WM_VSCROLL, SB_LINEUP, 0, 2},
        {WM_VSCROLL, SB_TOP, 0, 0},      {WM_VSCROLL, SB_PAGEDOWN, 0, 3}, {WM_VSCROLL, SB_PAGEUP, 0, 0},
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1), 0, 1}, {WM_VSCROLL, SB_BOTTOM, 0, 3},
    };
    for (const auto& step : steps) {
        SendMessageW(edit, step.message, step.wParam, step.lParam);
        EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), step.first)
            << step.message << " " << step.wParam << " " << step.lParam;
    }
    // At the bottom: "WWWW" is the first line shown, nothing lies below.
    Paint(edit);
    EXPECT_GT(Ink(edit, up), upAtTop) << "more above";
    EXPECT_LT(Ink(edit, down), downAtTop) << "nothing below";
    EXPECT_GT(Ink(edit, pastOne), 0) << "\"WWWW\" on the first line";

    // A text set by the program shows from its top.
    SetWindowTextW(edit, u"A\r\nB\r\nC\r\nD");
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    DestroyWindow(edit);

    // Lines wrapped at the edit's width count as lines; a single-line edit
    // does not scroll down.
    HWND narrow = Make(WC_EDITW, ES_MULTILINE | WS_VSCROLL, 9, u"alpha beta gamma delta", bar + 5 + four.cx * 2, 80);
    EXPECT_GT(SendMessageW(narrow, EM_GETLINECOUNT, 0, 0), 1);
    DestroyWindow(narrow);
    HWND single = Make(WC_EDITW, ES_AUTOHSCROLL, 10, u"One");
    EXPECT_EQ(SendMessageW(single, EM_LINESCROLL, 0, 1), FALSE);
    EXPECT_EQ(SendMessageW(single, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    DestroyWindow(single);
}

TEST_F(FacesTest, ARepaintClearsTheTextShownBefore)
{
    struct Case {
        const WCHAR* cls;
        DWORD style;
        UINT add;
        UINT reset;
        UINT select;  // 0: the row stays unselected (a selected row's text is white)
    };
    for (const Case& c : {Case{WC_COMBOBOXW, CBS_DROPDOWNLIST, CB_ADDSTRING, CB_RESETCONTENT, CB_SETCURSEL},
                          Case{WC_LISTBOXW, 0, LB_ADDSTRING, LB_RESETCONTENT, 0}}) {
        HWND control = Make(c.cls, c.style, 8, u"", 200, 60);
        SendMessageW(control, c.add, 0, reinterpret_cast<LPARAM>(u"WWWWWWWWWWWW"));
        if (c.select) SendMessageW(control, c.select, 0, 0);
        Paint(control);
        const RECT line{40, 2, 150, 18};
        ASSERT_GT(Ink(control, line), 0);
        // The first row now holds a short text.
        SendMessageW(control, c.reset, 0, 0);
        SendMessageW(control, c.add, 0, reinterpret_cast<LPARAM>(u"A"));
        if (c.select) SendMessageW(control, c.select, 0, 0);
        Paint(control);
        EXPECT_EQ(Ink(control, line), 0) << "nothing left of the long text";
        DestroyWindow(control);
    }
}

// ----- Picture buttons ------------------------------------------------------------

TEST_F(FacesTest, APictureButtonShowsItsPictureAndAPlainButtonItsText)
{
    HDC screen = GetDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    const RECT whole{0, 0, 16, 16};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &whole, red);
    DeleteObject(red);
    SelectObject(dc, old);
    DeleteDC(dc);

    struct Case {
        DWORD style;
        bool showsPicture;
    };
    for (const Case& c : {Case{BS_PUSHBUTTON | BS_BITMAP, true}, Case{BS_PUSHBUTTON, false}}) {
        HWND button = Make(WC_BUTTONW, c.style, 9, u"Move Down", 100, 40);
        SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
        Paint(button);
        const RECT inside{2, 2, 98, 38};
        EXPECT_EQ(OfColour(button, inside, RGB(255, 0, 0)) > 0, c.showsPicture) << std::hex << c.style;
        EXPECT_EQ(Ink(button, inside) > 0, !c.showsPicture) << "the caption, " << std::hex << c.style;
        DestroyWindow(button);
    }
    DeleteObject(picture);
}

}  // namespace
}  // namespace controlstest
