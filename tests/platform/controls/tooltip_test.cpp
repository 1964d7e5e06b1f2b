// Tool tips: tools registered with their texts, the callback question and
// the answers it takes.
#include "controls_fixture.h"
#include "machine/ui.h"

namespace controlstest {
namespace {

// The tests register tools with a tool tip window and ask machine::ui::RequestTip which text a
// window would show. SetUp creates the tip and a button, and AddButton ties the two together. The
// text comes either from the tool itself or, for LPSTR_TEXTCALLBACKW, from the parent's answer in
// onNotify_. Later tests add rectangle tools on the parent and move them, to see which tool
// answers for a given window.
class ToolTipTest : public ControlsTest {
protected:
    // The base SetUp runs first because the tip needs parent_ as its owner. extraStyle_ is read
    // once, at creation, so a derived fixture must set it before calling this.
    void SetUp() override
    {
        ControlsTest::SetUp();
        tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | extraStyle_,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent_, nullptr, nullptr,
                               nullptr);
        ASSERT_NE(tip_, nullptr);
        button_ = Make(WC_BUTTONW, BS_PUSHBUTTON, 90, u"Button", 80, 24);
    }
    // Registers the button as a window tool with the text (or the callback).
    BOOL AddButton(LPWSTR text, UINT size = TTTOOLINFOW_V2_SIZE)
    {
        TOOLINFOW info{};
        info.cbSize = size;
        // TTF_IDISHWND makes uId a window handle, so the tool covers the whole button. hwnd names
        // the parent, the window that is asked when the text is a callback.
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.hwnd = parent_;
        info.uId = reinterpret_cast<UINT_PTR>(button_);
        info.lpszText = text;
        return static_cast<BOOL>(SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
    }
    DWORD extraStyle_ = TTS_NOPREFIX;
    HWND tip_ = nullptr;
    HWND button_ = nullptr;
};

TEST_F(ToolTipTest, RecordSizeMustBeAKnownVersion)
{
    std::u16string text = u"Print";
    // Four bytes short of the first version and eight past the third are both refused. The count
    // of 1 afterwards shows that the refused calls registered nothing.
    EXPECT_FALSE(AddButton(text.data(), TTTOOLINFOW_V1_SIZE - 4));
    EXPECT_FALSE(AddButton(text.data(), TTTOOLINFOW_V3_SIZE + 8));
    EXPECT_TRUE(AddButton(text.data(), TTTOOLINFOW_V3_SIZE));
    EXPECT_EQ(SendMessageW(tip_, TTM_GETTOOLCOUNT, 0, 0), 1);
    text = u"changed";  // the tool keeps its own copy
    EXPECT_EQ(machine::ui::RequestTip(button_), u"Print");
}

TEST_F(ToolTipTest, CallbackAsksTheToolsOwnerWithTheToolAsIdFrom)
{
    ASSERT_TRUE(AddButton(LPSTR_TEXTCALLBACKW));
    UINT_PTR asked = 0;
    onNotify_ = [&](NMHDR* header) {
        if (static_cast<int>(header->code) != TTN_GETDISPINFOW) return;
        asked = header->idFrom;
        auto* record = reinterpret_cast<NMTTDISPINFOW*>(header);
        // The record receives only a pointer, which is read after the handler has returned. A
        // static string keeps the text alive until then.
        static std::u16string answer = u"From the owner";
        record->lpszText = answer.data();
    };
    EXPECT_EQ(machine::ui::RequestTip(button_), u"From the owner");
    EXPECT_EQ(asked, reinterpret_cast<UINT_PTR>(button_));

    // This answer goes into the record's own buffer instead, and TTF_DI_SETITEM asks the tip to
    // store it. With the handler removed afterwards, a repeated "Kept" can only come from the
    // tool.
    onNotify_ = [](NMHDR* header) {
        auto* record = reinterpret_cast<NMTTDISPINFOW*>(header);
        std::u16string_view text = u"Kept";
        text.copy(record->szText, text.size());
        record->uFlags |= TTF_DI_SETITEM;
    };
    EXPECT_EQ(machine::ui::RequestTip(button_), u"Kept");
    onNotify_ = nullptr;
    EXPECT_EQ(machine::ui::RequestTip(button_), u"Kept") << "TTF_DI_SETITEM keeps the answer as the tool's text";
}

TEST_F(ToolTipTest, UpdatedTextAndRectangleToolsAnswer)
{
    std::u16string first = u"First";
    ASSERT_TRUE(AddButton(first.data()));
    TOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = TTF_IDISHWND;
    info.hwnd = parent_;
    info.uId = reinterpret_cast<UINT_PTR>(button_);
    std::u16string second = u"Second";
    info.lpszText = second.data();
    // The tool is found by hwnd and uId, so both must match the values used when it was added; the
    // text is what changes.
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(machine::ui::RequestTip(button_), u"Second");

    // The message returns the previous width, and -1 means that no maximum was set.
    EXPECT_EQ(SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 256), -1);
    EXPECT_EQ(SendMessageW(tip_, TTM_GETMAXTIPWIDTH, 0, 0), 256);
    EXPECT_EQ(machine::ui::RequestTip(parent_), u"") << "no tool for the parent's centre yet";
    TOOLINFOW area{};
    area.cbSize = TTTOOLINFOW_V2_SIZE;
    area.uFlags = TTF_SUBCLASS;
    area.hwnd = parent_;
    // Without TTF_IDISHWND the id is a plain number chosen by the caller, and rect, in the
    // parent's client coordinates, says where the tool applies.
    area.uId = 7;
    area.rect = RECT{0, 0, 1, 1};
    std::u16string text = u"Area";
    area.lpszText = text.data();
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(machine::ui::RequestTip(parent_), u"") << "the rectangle is elsewhere";
    RECT client{};
    GetClientRect(parent_, &client);
    area.rect = client;
    // The tool is looked up by hwnd and uId again and takes the new rectangle. It now covers the
    // whole client area, including the centre that the one-pixel corner missed.
    SendMessageW(tip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(machine::ui::RequestTip(parent_), u"Area");
}

// A disabled button gets no mouse input: its own window tool stays silent,
// and only a rectangle tool of the parent that covers it shows a tip.
TEST_F(ToolTipTest, ADisabledChildShowsTheParentsRectangleToolCoveringIt)
{
    std::u16string own = u"Own";
    ASSERT_TRUE(AddButton(own.data()));
    EnableWindow(button_, FALSE);
    EXPECT_EQ(machine::ui::RequestTip(button_), u"") << "a window tool of a disabled child";

    RECT covered{};
    GetWindowRect(button_, &covered);
    // A null source window stands for screen coordinates. The count is 2 because a RECT is
    // converted as its two corner points.
    MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&covered), 2);
    const struct {
        const char* name;
        RECT rect;
        const char16_t* shown;
    } cases[] = {
        {"elsewhere on the parent", RECT{0, 0, 1, 1}, u""},
        {"over the button", covered, u"Why not"},
    };
    std::u16string why = u"Why not";
    TOOLINFOW area{};
    area.cbSize = TTTOOLINFOW_V2_SIZE;
    area.uFlags = TTF_SUBCLASS;
    area.hwnd = parent_;
    area.uId = 9;
    area.lpszText = why.data();
    // The tool is added with an empty rectangle, and the loop then moves this same tool for each
    // case.
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&area));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        area.rect = c.rect;
        SendMessageW(tip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&area));
        EXPECT_EQ(machine::ui::RequestTip(button_), c.shown);
    }
    EnableWindow(button_, TRUE);
    EXPECT_EQ(machine::ui::RequestTip(button_), u"Own") << "an enabled child takes the move itself";
}

// The style is cleared before the base SetUp creates the tip; a later change to the member would
// not reach the window.
class PrefixToolTipTest : public ToolTipTest {
protected:
    void SetUp() override
    {
        extraStyle_ = 0;
        ToolTipTest::SetUp();
    }
};

TEST_F(PrefixToolTipTest, WithoutNoPrefixAnAmpersandIsNotShown)
{
    // A single ampersand marks a prefix and is dropped, while a doubled one shows as one, which
    // gives "Save & close".
    std::u16string text = u"&Save && close";
    ASSERT_TRUE(AddButton(text.data()));
    EXPECT_EQ(machine::ui::RequestTip(button_), u"Save & close");
}

}  // namespace
}  // namespace controlstest
