// What the controls ask their parents when they paint: the background
// colour of each kind, and the owner's drawing of owner-drawn items.
#include "controls_fixture.h"
#include "machine/ui.h"

namespace controlstest {
namespace {

// Parent procedure: records the WM_CTLCOLOR* messages and WM_DRAWITEM
// records it gets, answering a brush for the colour question.
struct Painted {
    std::vector<std::pair<UINT, HWND>> colours;
    std::vector<DRAWITEMSTRUCT> drawn;
};
Painted painted;

LRESULT CALLBACK PaintRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        painted.colours.emplace_back(message, reinterpret_cast<HWND>(lParam));
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_DRAWITEM: painted.drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); return TRUE;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

class PaintingTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        painted = {};
        SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PaintRecorder));
    }
    void Paint(HWND control)
    {
        painted = {};
        InvalidateRect(control, nullptr, TRUE);
        UpdateWindow(control);
    }
};

TEST_F(PaintingTest, EachKindAsksForItsBackgroundAndAReadOnlyEditAsksAsAStatic)
{
    struct Case {
        const WCHAR* cls;
        DWORD style;
        UINT asked;
    };
    for (const Case& c : {Case{WC_EDITW, 0, WM_CTLCOLOREDIT}, Case{WC_EDITW, ES_READONLY, WM_CTLCOLORSTATIC},
                          Case{WC_EDITW, WS_DISABLED, WM_CTLCOLORSTATIC}, Case{WC_STATICW, SS_LEFT, WM_CTLCOLORSTATIC},
                          Case{WC_BUTTONW, BS_AUTOCHECKBOX, WM_CTLCOLORSTATIC}, Case{WC_BUTTONW, BS_PUSHBUTTON, WM_CTLCOLORBTN},
                          Case{WC_LISTBOXW, 0, WM_CTLCOLORLISTBOX}}) {
        HWND control = Make(c.cls, c.style, 1);
        Paint(control);
        EXPECT_EQ(painted.colours, (std::vector<std::pair<UINT, HWND>>{{c.asked, control}}))
            << std::hex << c.style;
        DestroyWindow(control);
    }
}

TEST_F(PaintingTest, OwnerDrawnListBoxHasItsOwnerDrawEachRowOnShow)
{
    HWND list = Make(WC_LISTBOXW, LBS_OWNERDRAWFIXED, 5, u"", 100, 40);
    for (LPARAM value : {11, 22, 33, 44}) SendMessageW(list, LB_ADDSTRING, 0, value);
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    Paint(list);
    ASSERT_GE(painted.drawn.size(), 2u);
    EXPECT_EQ(painted.drawn[0].CtlType, static_cast<UINT>(ODT_LISTBOX));
    EXPECT_EQ(painted.drawn[1].itemID, 1u);
    EXPECT_EQ(painted.drawn[1].itemData, 22u) << "without LBS_HASSTRINGS the value is the data";
    EXPECT_EQ(painted.drawn[1].itemState, ODS_SELECTED);
    EXPECT_EQ(painted.drawn[1].rcItem.top, static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)));
    EXPECT_LE(painted.drawn.size(), 3u) << "only the rows on show";
}

TEST_F(PaintingTest, OwnerDrawnComboDrawsItsFieldAsTheCurrentItem)
{
    HWND combo = Make(WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_DISABLED, 6);
    SendMessageW(combo, CB_ADDSTRING, 0, 7);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    Paint(combo);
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
    EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_ICON, 0x10), 0) << "not an icon static";
    EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo)), 0);
    RECT rect{};
    GetClientRect(picture, &rect);
    EXPECT_EQ(rect.right, 48);
    EXPECT_EQ(rect.bottom, 20);
    EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(logo));
    DestroyWindow(picture);
    DeleteObject(logo);
}

}  // namespace
}  // namespace controlstest
