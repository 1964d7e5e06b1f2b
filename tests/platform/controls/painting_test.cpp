// What the controls ask their parents when they paint: the background
// colour of each kind, and the owner's drawing of owner-drawn items; what
// the pictures of the controls show: the arrows of up-downs and date-time
// pickers, and a scroll bar beside the rows of a list that do not all fit.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>

#include "controls_fixture.h"
#include "machine/ui.h"
#include "support/canvas.h"

namespace controlstest {
namespace {

// Parent procedure: records the WM_CTLCOLOR* messages and WM_DRAWITEM
// records it gets, answering a brush for the colour question.
struct Painted {
    std::vector<std::pair<UINT, HWND>> colours;
    // Copies, because the record that lParam points to is only good while the message is being
    // handled.
    std::vector<DRAWITEMSTRUCT> drawn;
};
// Global because a window procedure is a plain function and gets no pointer to the fixture.
Painted painted;

// Takes the place of the parent's earlier procedure and does not call it, so in these tests the
// parent notes only what is listed here.
LRESULT CALLBACK PaintRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        painted.colours.emplace_back(message, reinterpret_cast<HWND>(lParam));
        // A stock brush has no owner to free it, so it can be handed out for each question.
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_DRAWITEM: painted.drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); return TRUE;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

class PaintingTest : public ControlsTest {
protected:
    // The recorder outlives a single test, so it is emptied here before the parent starts to use
    // it.
    void SetUp() override
    {
        ControlsTest::SetUp();
        painted = {};
        SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PaintRecorder));
    }
    void Paint(HWND control)
    {
        // Emptied first, so that a test sees this one repaint and nothing from creating or filling
        // the control. UpdateWindow paints before it returns, so the records are complete when
        // Paint ends.
        painted = {};
        InvalidateRect(control, nullptr, TRUE);
        UpdateWindow(control);
    }
    // Makes a control of each row of a table in each variant (`make`), runs
    // `check(row, variant, control)` on it and destroys it; a failure names
    // the row's `what` and the variant's `suffix`.
    template <class Row, std::size_t N, class Variant, class Make, class Suffix, class Check>
    static void CheckEachControl(const Row (&rows)[N], std::initializer_list<Variant> variants, Make make,
                                 Suffix suffix, Check check)
    {
        for (const Row& row : rows) {
            for (const Variant variant : variants) {
                SCOPED_TRACE(std::string(row.what) + suffix(variant));
                HWND control = make(row, variant);
                // A return inside `check` leaves only that function, so the control is still
                // destroyed and the next variant still runs.
                check(row, variant, control);
                DestroyWindow(control);
            }
        }
    }
    // The control's picture as a person sees it (its children included).
    static std::vector<COLORREF> Picture(HWND control, int& width)
    {
        // The window rectangle takes in the frame, which matters for scroll bars and borders that
        // lie outside the client area.
        RECT box{};
        GetWindowRect(control, &box);
        width = box.right - box.left;
        testsupport::Canvas canvas(machine::ui::Snapshot(control), width, box.bottom - box.top);
        return canvas.Pixels();
    }
    // The pixels of the picture inside x0 <= x < x1, y0 <= y < y1 that match.
    static int Count(const std::vector<COLORREF>& pixels, int width, RECT area, COLORREF colour)
    {
        int n = 0;
        // The height follows from the number of pixels, so width must be the one that Picture gave
        // for the same pixels, and not 0. An area that reaches past the picture is cut to it.
        const int height = static_cast<int>(pixels.size()) / width;
        for (int y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, height); ++y)
            for (int x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, width); ++x)
                n += pixels[static_cast<std::size_t>(y * width + x)] == colour ? 1 : 0;
        return n;
    }
};

TEST_F(PaintingTest, EachKindAsksForItsBackgroundAndAReadOnlyEditAsksAsAStatic)
{
    struct Case {
        const WCHAR* cls;
        DWORD style;
        UINT asked;
    };
    // The message depends on state as well as on class: an edit that cannot be typed in asks as a
    // static, and a check box does too, unlike a push button.
    for (const Case& c : {Case{WC_EDITW, 0, WM_CTLCOLOREDIT}, Case{WC_EDITW, ES_READONLY, WM_CTLCOLORSTATIC},
                          Case{WC_EDITW, WS_DISABLED, WM_CTLCOLORSTATIC}, Case{WC_STATICW, SS_LEFT, WM_CTLCOLORSTATIC},
                          Case{WC_BUTTONW, BS_AUTOCHECKBOX, WM_CTLCOLORSTATIC}, Case{WC_BUTTONW, BS_PUSHBUTTON, WM_CTLCOLORBTN},
                          Case{WC_LISTBOXW, 0, WM_CTLCOLORLISTBOX}}) {
        HWND control = Make(c.cls, c.style, 1);
        Paint(control);
        // Comparing whole lists also demands that each control ask exactly once per paint and name
        // itself.
        EXPECT_EQ(painted.colours, (std::vector<std::pair<UINT, HWND>>{{c.asked, control}}))
            << std::hex << c.style;
        DestroyWindow(control);
    }
}

// Four items go into a list 40 pixels high, so the owner should be asked for the rows on show and
// not for the rest.
TEST_F(PaintingTest, OwnerDrawnListBoxHasItsOwnerDrawEachRowOnShow)
{
    HWND list = Make(WC_LISTBOXW, LBS_OWNERDRAWFIXED, 5, u"", 100, 40);
    for (LPARAM value : {11, 22, 33, 44}) SendMessageW(list, LB_ADDSTRING, 0, value);
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    Paint(list);
    // Must be fatal, since rows 0 and 1 are read below. Row 1 is the selected one.
    ASSERT_GE(painted.drawn.size(), 2u);
    EXPECT_EQ(painted.drawn[0].CtlType, static_cast<UINT>(ODT_LISTBOX));
    EXPECT_EQ(painted.drawn[1].itemID, 1u);
    EXPECT_EQ(painted.drawn[1].itemData, 22u) << "without LBS_HASSTRINGS the value is the data";
    EXPECT_EQ(painted.drawn[1].itemState, ODS_SELECTED);
    // Rows lie directly below one another, so the second begins one row height down.
    EXPECT_EQ(painted.drawn[1].rcItem.top, static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)));
    EXPECT_LE(painted.drawn.size(), 3u) << "only the rows on show";
}

TEST_F(PaintingTest, OwnerDrawnComboDrawsItsFieldAsTheCurrentItem)
{
    HWND combo = Make(WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_DISABLED, 6);
    SendMessageW(combo, CB_ADDSTRING, 0, 7);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    Paint(combo);
    // The list is closed, so the field is the only thing drawn. Its item is the selected one, and
    // its state is marked as the edit part of a combo.
    ASSERT_EQ(painted.drawn.size(), 1u);
    EXPECT_EQ(painted.drawn[0].itemID, 0u);
    EXPECT_EQ(painted.drawn[0].itemState, ODS_COMBOBOXEDIT | ODS_DISABLED);
}

TEST_F(PaintingTest, PictureStaticTakesItsBitmapsSizeAndRefusesAnotherKind)
{
    HWND picture = Make(WC_STATICW, SS_BITMAP, 7, u"", 10, 10);
    HDC screen = GetDC(nullptr);
    HBITMAP logo = CreateCompatibleBitmap(screen, 48, 20);
    ReleaseDC(nullptr, screen);
    // 0 is also the answer when there was no earlier picture, so these two calls look alike. The
    // new size and STM_GETIMAGE below show that the bitmap was taken.
    EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_ICON, 0x10), 0) << "not an icon static";
    EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo)), 0);
    RECT rect{};
    GetClientRect(picture, &rect);
    EXPECT_EQ(rect.right, 48);
    EXPECT_EQ(rect.bottom, 20);
    EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(logo));
    // The static goes before the bitmap it shows, and the test still owns that bitmap.
    DestroyWindow(picture);
    DeleteObject(logo);
}

// Looks for arrows by counting pixels of the text colour, or of the grey text colour when
// disabled, in two parts of each control.
TEST_F(PaintingTest, UpDownsAndDateTimePickersShowTheirArrowsBlackAndGreyWhenDisabled)
{
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    struct Case {
        const char* what;
        const WCHAR* cls;
        DWORD style;
        int width, height;
        RECT first, second;  // two parts that each hold an arrow (or the text, then an arrow)
    };
    // The up-downs are split into two equal buttons: 28 pixels make two halves of 14, one above
    // the other or side by side.
    const Case cases[] = {
        {"up-down", UPDOWN_CLASSW, 0, 16, 28, {0, 0, 16, 14}, {0, 14, 16, 28}},
        {"horizontal up-down", UPDOWN_CLASSW, UDS_HORZ, 28, 16, {0, 0, 14, 16}, {14, 0, 28, 16}},
        // The pickers' parts inside their frame: the text, the arrows.
        {"time picker", DATETIMEPICK_CLASSW, DTS_TIMEFORMAT, 110, 22, {2, 2, 90, 20}, {94, 0, 110, 22}},
        {"date picker", DATETIMEPICK_CLASSW, 0, 110, 22, {2, 2, 88, 20}, {92, 2, 108, 20}},
    };
    CheckEachControl(
        cases, {true, false},
        [this](const Case& c, bool enabled) {
            return Make(c.cls, c.style | (enabled ? 0 : WS_DISABLED), 8, u"", c.width, c.height);
        },
        [](bool enabled) { return enabled ? "" : ", disabled"; },
        [&](const Case& c, bool enabled, HWND control) {
            // Disabling a window does not set the disabled style on its children, so each direct
            // child has to be disabled by itself before the picture is taken.
            if (!enabled)
                for (HWND child = GetWindow(control, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
                    EnableWindow(child, FALSE);
            int width = 0;
            const std::vector<COLORREF> pixels = Picture(control, width);
            for (const RECT& part : {c.first, c.second}) {
                // A few pixels are enough to show that something is drawn, without fixing the
                // arrow's shape. A disabled control must also have no pixel of the normal colour
                // left there.
                EXPECT_GT(Count(pixels, width, part, enabled ? ink : grey), 2) << part.left << "," << part.top;
                if (!enabled) EXPECT_EQ(Count(pixels, width, part, ink), 0) << part.left << "," << part.top;
            }
        });
}

// Takes pictures of three kinds of list with 3 and with 30 rows, and judges the scroll bar by the
// colours found at the right edge.
TEST_F(PaintingTest, ListsWhoseRowsDoNotFitShowAScrollBarWhoseArrowsGreyAtTheEnds)
{
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // Each kind filled with `rows` rows, then scrolled to its last one.
    struct Kind {
        const char* what;
        const WCHAR* cls;
        DWORD style;
        // Each kind has its own messages for adding rows and for scrolling, so both steps are kept
        // with the row of the table.
        std::function<void(HWND, int)> fill;
        std::function<void(HWND, int)> scrollToEnd;
    };
    const Kind kinds[] = {
        {"list box", WC_LISTBOXW, WS_VSCROLL | LBS_HASSTRINGS,
         [](HWND list, int rows) {
             for (int i = 0; i < rows; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Row"));
         },
         [](HWND list, int rows) { SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(rows - 1), 0); }},
        {"list view", WC_LISTVIEWW, LVS_REPORT,
         [](HWND view, int rows) {
             // A report view shows its rows in columns, so a column has to be there before the
             // items.
             LVCOLUMNW column{};
             column.mask = LVCF_WIDTH | LVCF_TEXT;
             column.cx = 120;
             // The field is not const because the same record is used for reading text back;
             // inserting does not write to it.
             column.pszText = const_cast<LPWSTR>(u"Name");
             SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
             for (int i = 0; i < rows; ++i) {
                 LVITEMW item{};
                 item.mask = LVIF_TEXT;
                 item.iItem = i;
                 item.pszText = const_cast<LPWSTR>(u"Row");
                 SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
             }
         },
         [](HWND view, int rows) { SendMessageW(view, LVM_ENSUREVISIBLE, static_cast<WPARAM>(rows - 1), FALSE); }},
        {"tree view", WC_TREEVIEWW, TVS_HASLINES,
         [](HWND tree, int rows) {
             for (int i = 0; i < rows; ++i) {
                 TVINSERTSTRUCTW insert{};
                 // Appends, so the nodes keep their order. The parent stays zero, which makes each
                 // one a root.
                 insert.hInsertAfter = TVI_LAST;
                 insert.item.mask = TVIF_TEXT;
                 insert.item.pszText = const_cast<LPWSTR>(u"Node");
                 SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
             }
         },
         [](HWND tree, int) {
             // A tree has no row numbers, so the last node is found by walking the roots to the
             // end. That is enough because `fill` adds no children.
             HTREEITEM last = nullptr;
             for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item != nullptr;
                  item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
                 last = item;
             SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(last));
         }},
    };
    constexpr int kWidth = 150;
    constexpr int kHeight = 100;
    const RECT strip{kWidth - bar, 0, kWidth, kHeight};
    // The arrow buttons are taken as squares of the bar's width at either end of the strip.
    const RECT upArrow{kWidth - bar, 0, kWidth, bar};
    const RECT downArrow{kWidth - bar, kHeight - bar, kWidth, kHeight};
    CheckEachControl(
        kinds, {3, 30}, [this](const Kind& kind, int) { return Make(kind.cls, kind.style, 9, u"", kWidth, kHeight); },
        [](int rows) { return ", " + std::to_string(rows) + " rows"; },
        [&](const Kind& kind, int rows, HWND list) {
            kind.fill(list, rows);
            int width = 0;
            std::vector<COLORREF> pixels = Picture(list, width);
            if (rows == 3) {
                // The area starts halfway down, clear of the list view's column header, and stops
                // a pixel short of the right and bottom edges. No button colour may be left in it.
                EXPECT_EQ(Count(pixels, width, RECT{kWidth - bar, kHeight / 2, kWidth - 1, kHeight - 1}, face), 0)
                    << "rows that fit take no scroll bar";
                return;
            }
            // The limit grows with the width of the bar: at 17 pixels wide, more than 68 of the
            // strip's 1700 pixels must have the button colour.
            EXPECT_GT(Count(pixels, width, strip, face), bar * 4) << "the scroll bar's buttons";
            EXPECT_GT(Count(pixels, width, downArrow, ink), 2) << "more rows below";
            // An arrow that cannot scroll further is drawn in another colour, so the text colour
            // must be missing from its square altogether.
            EXPECT_EQ(Count(pixels, width, upArrow, ink), 0) << "nothing above the first row";
            // The end of the list swaps the two roles. The picture has to be taken again, since
            // the first one shows the list before it moved.
            kind.scrollToEnd(list, rows);
            pixels = Picture(list, width);
            EXPECT_GT(Count(pixels, width, upArrow, ink), 2) << "rows above";
            EXPECT_EQ(Count(pixels, width, downArrow, ink), 0) << "nothing below the last row";
        });
}

// Counts the rows the owner is asked to draw, with and without LBS_NOINTEGRALHEIGHT.
TEST_F(PaintingTest, IntegralHeightListBoxDrawsWholeRowsOnly)
{
    for (const bool integral : {true, false}) {
        SCOPED_TRACE(integral);
        HWND list = Make(WC_LISTBOXW, LBS_OWNERDRAWFIXED | (integral ? 0 : LBS_NOINTEGRALHEIGHT), 5, u"", 100, 40);
        // 40 pixels hold two rows of 15 with 10 left over. A list of integral height draws 2 rows,
        // while the other also draws the third, cut off. With four items there is always one more
        // than could show.
        SendMessageW(list, LB_SETITEMHEIGHT, 0, 15);
        for (LPARAM value : {1, 2, 3, 4}) SendMessageW(list, LB_ADDSTRING, 0, value);
        Paint(list);
        EXPECT_EQ(painted.drawn.size(), integral ? 2u : 3u) << "40 pixels hold two whole rows of 15";
        DestroyWindow(list);
    }
}

}  // namespace
}  // namespace controlstest
