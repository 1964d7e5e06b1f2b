// Owner-drawn combo boxes: the list holds the visible options with the
// current one selected; an item is drawn with the constraint icon of its
// option and in grey when the option is disabled; a choice goes through the
// constraints.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/combobox.h"
#include "machine/gdi.h"
#include "support/canvas.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace controlstest {
namespace {

// Matched exactly against canvas pixels, and looked for only in the columns left of the text, so
// it stands for the warning icon being there.
constexpr COLORREF kComboWarningYellow = RGB(255, 204, 0);

// Each test starts from a live combo box window inside a plain parent window, with the control
// already initialized and refreshed. Tests then send window messages to combo_ to see the list, or
// hand CMsgInfo records straight to the control, with no dialog procedure between them.
class ComboBoxTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        // CBS_HASSTRINGS makes the owner-drawn box keep its strings, without which CB_GETLBTEXT
        // could not return an item's text. The id 1022 has to agree with the layout node below and
        // with the ids in the messages the tests build.
        combo_ = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                                 10, 10, 200, 120, dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1022)),
                                 nullptr, nullptr);
        AddPickOne("InputBin", u"Source",
                   {{"Auto", u"Auto"}, {"Tray1", u"Tray 1"}, {"Tray2", u"Tray 2"}, {"Tray3", u"Tray 3"}}, "Tray3");
        // Tray 1 not allowed (warning), Tray 2 hidden, Tray 3 dimmed.
        dataMgr_.constraints.optionCodes["InputBin"] = {{"Tray1", 5}, {"Tray2", 9}, {"Tray3", 8}};
        dataMgr_.layout["CMB_Bin"] = LayoutNode("InputBin", 9, 1022);
        // The options, codes and layout node are set before the control is built and refreshed, so
        // the first fill of the list already sees them.
        combo = std::make_unique<Kvpf::CComboBox>(owner_.get(), &dataMgr_, dialog_, "CMB_Bin");
        combo->Initialize(nullptr);
        combo->Refresh();
    }
    void TearDown() override
    {
        // The control goes first, while the window it was made for still exists.
        combo.reset();
        DestroyWindow(dialog_);
        ControlsTest::TearDown();
    }
    // Draws list item `item` on a fresh canvas; the context's calls.
    std::vector<machine::DcCall> Draw(testsupport::Canvas& canvas, UINT item, UINT state = 0)
    {
        const RECT all{0, 0, canvas.Width(), canvas.Height()};
        FillRect(canvas.Dc(), &all, GetSysColorBrush(COLOR_WINDOW));
        // Cleared after the background fill, so the journal returned holds the calls of the item's
        // drawing alone.
        machine::ClearDcJournal(canvas.Dc());
        DRAWITEMSTRUCT draw{ODT_COMBOBOX, 1022, item, ODA_DRAWENTIRE, state, combo_, canvas.Dc(),
                            RECT{0, 0, canvas.Width(), canvas.Height()}, 0};
        // WM_DRAWITEM carries the control id in wParam and the address of the structure in lParam.
        // The structure is a local, which is enough because OnDrawItem is called directly and
        // returns before it goes.
        Kvpf::CMsgInfo msg(WM_DRAWITEM, 1022, reinterpret_cast<LPARAM>(&draw), dialog_);
        EXPECT_EQ(combo->OnDrawItem(msg), TRUE);
        return machine::DcJournal(canvas.Dc());
    }
    // Looks for an exact colour in the columns from fromX up to but not including toX, over the
    // full height.
    static bool HasColour(const testsupport::Canvas& canvas, COLORREF colour, int fromX, int toX)
    {
        const std::vector<COLORREF> pixels = canvas.Pixels();
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // Pixels are taken row by row, so the remainder by the width is the column: on a
            // canvas 200 wide, index 405 is column 5 of the third row.
            const int x = static_cast<int>(i % static_cast<std::size_t>(canvas.Width()));
            if (x >= fromX && x < toX && pixels[i] == colour) return true;
        }
        return false;
    }
    // Gives the first call of that name, or null when there is none. The pointer leads into the
    // caller's vector, which must outlive it.
    static const machine::DcCall* Find(const std::vector<machine::DcCall>& calls, const char* name)
    {
        auto found = std::find_if(calls.begin(), calls.end(), [&](const machine::DcCall& c) { return c.call == name; });
        return found == calls.end() ? nullptr : &*found;
    }

    std::unique_ptr<Kvpf::CSystemUIInfo> owner_ = MakeControlsOwner(1, 1);
    HWND dialog_ = nullptr;
    HWND combo_ = nullptr;
    std::unique_ptr<Kvpf::CComboBox> combo;
};

// Four options less the hidden Tray 2 leave three items, so Tray 3, option index 3, stands at list
// position 2.
TEST_F(ComboBoxTest, TheListHoldsTheVisibleOptionsWithTheCurrentSelected)
{
    ASSERT_EQ(SendMessageW(combo_, CB_GETCOUNT, 0, 0), 3);
    WCHAR text[32] = {};
    SendMessageW(combo_, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"Tray 3");
    // The hidden Tray 2 before it does not shift the selection.
    EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(ComboBoxTest, ItemsShowTheirConstraintIconAndDisabledOnesAreGrey)
{
    const int icon = GetSystemMetrics(SM_CXSMICON);
    const int textX = icon + 4;
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    // Items are list positions, not option indexes: 0 is Auto, 1 is Tray 1 with code 5 and 2 is
    // Tray 3 with code 8.
    const struct {
        UINT item;
        bool warning;
        bool greyText;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}};
    for (const auto& c : cases) {
        testsupport::Canvas canvas(200, 18);
        const std::vector<machine::DcCall> calls = Draw(canvas, c.item);
        const machine::DcCall* drawnIcon = Find(calls, "DrawIconEx");
        EXPECT_EQ(drawnIcon != nullptr, c.warning) << c.item;
        if (drawnIcon != nullptr) {
            EXPECT_EQ(drawnIcon->at.x, 1);
        }
        EXPECT_EQ(HasColour(canvas, kComboWarningYellow, 0, textX), c.warning) << c.item;
        const machine::DcCall* drawnText = Find(calls, "DrawTextW");
        ASSERT_NE(drawnText, nullptr) << c.item;
        // The text starts at the same column with or without an icon, so the names stay aligned; a
        // 16-pixel icon puts it at 20.
        EXPECT_EQ(drawnText->rect.left, textX) << c.item;
        EXPECT_EQ(HasColour(canvas, grey, textX, canvas.Width()), c.greyText) << c.item;
    }
}

TEST_F(ComboBoxTest, AChoiceSelectsThroughTheConstraintsAndAsksForOneRefresh)
{
    // CB_SETCURSEL changes the selection without notifying the parent, so the test builds the
    // CBN_SELENDOK command itself.
    SendMessageW(combo_, CB_SETCURSEL, 0, 0);
    Kvpf::CMsgInfo msg(WM_COMMAND, MAKEWPARAM(1022, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo_), dialog_);
    combo->OnCommand(msg);
    ASSERT_EQ(dataMgr_.constrainedChanges.size(), 1u);
    EXPECT_EQ(dataMgr_.constrainedChanges[0], std::make_pair(std::string("InputBin"), std::string("Auto")));
    EXPECT_EQ(msg.updatePosted, 1);
    // The loop empties the dialog's queue and counts the refresh messages, so a second one posted
    // by the same choice would show.
    MSG queued{};
    int refreshes = 0;
    while (PeekMessageW(&queued, dialog_, 0, 0, PM_REMOVE)) refreshes += queued.message == Kvpf::kMsgRefreshAll;
    EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace controlstest
