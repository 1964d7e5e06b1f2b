// Up-down controls, trackbars and date-time pickers: positions in a range
// and the steps the user takes.
#include "controls_fixture.h"
#include "machine/ui.h"

namespace controlstest {
namespace {

// The tests drive up-down, trackbar and date-time picker controls with window messages and with
// the simulated input of machine::ui, then compare the state left behind with what the parent
// heard. Each fixture first builds its control under parent_ and puts it into a known position. A
// test may then install onNotify_ to look at a notification while it is being delivered, or fill
// answers_ to choose the parent's reply to a code. Take empties the record, so a test calls it
// before the action whose notifications it wants to compare.
class UpDownTest : public ControlsTest {
protected:
    // A number edit with its up-down, the up-down's buddy.
    void MakePair(DWORD extra = 0)
    {
        edit_ = Make(WC_EDITW, 0, 40, u"0", 60, 20);
        // The edit has to exist before this call: UDS_AUTOBUDDY picks the window just before the
        // up-down in z-order, and UDS_SETBUDDYINT then writes each position into it.
        upDown_ = Make(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_AUTOBUDDY | extra, 41, u"", 16, 20);
        // The probe adds the edit's text to what is heard, which is how an expected record can
        // name a text such as 1,200.
        probe_ = [this](HWND) { return TextOf(edit_); };
    }
    // Writing a position changes the edit's text, and the edit reports that to the parent through
    // WM_COMMAND. Dropping those records leaves a list that compares against up-down notifications
    // alone. The call also empties the record, since it goes through Take.
    std::vector<Heard> Steps()
    {
        std::vector<Heard> heard = Take();
        std::erase_if(heard, [](const Heard& h) { return h.message == WM_COMMAND; });  // the edit's own
        return heard;
    }
    HWND edit_ = nullptr;
    HWND upDown_ = nullptr;
};

TEST_F(UpDownTest, DefaultRangeRunsBackwardsSoTheUpperArrowCountsDown)
{
    MakePair();
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(upDown_, UDM_GETBUDDY, 0, 0)), edit_);
    // UDM_GETRANGE gives the maximum in the low word and the minimum in the high word, so the
    // default is minimum 100 and maximum 0. A step of +1 heads for the maximum, which takes 50 to
    // 49.
    EXPECT_EQ(SendMessageW(upDown_, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
    SendMessageW(upDown_, UDM_SETPOS32, 0, 50);
    ASSERT_TRUE(machine::ui::Spin(upDown_, 1));
    EXPECT_EQ(SendMessageW(upDown_, UDM_GETPOS32, 0, 0), 49);
    EXPECT_EQ(TextOf(edit_), u"49");
}

TEST_F(UpDownTest, SpinOnAWindowThatIsNoUpDownDoesNothingAndSaysSo)
{
    MakePair();
    SendMessageW(upDown_, UDM_SETPOS32, 0, 50);
    const auto before = TextOf(edit_);
    // Setting the position may already have been heard, so the record is emptied to let the last
    // check cover the refused spin alone.
    Take();
    EXPECT_FALSE(machine::ui::Spin(edit_, 1));
    EXPECT_EQ(TextOf(edit_), before);
    EXPECT_EQ(SendMessageW(upDown_, UDM_GETPOS32, 0, 0), 50);
    EXPECT_TRUE(Steps().empty());
}

TEST_F(UpDownTest, ParentSeesTheStepFirstAndMayCancelIt)
{
    MakePair();
    SendMessageW(upDown_, UDM_SETRANGE32, 0, 2000);
    SetWindowTextW(edit_, u"1,199");  // the control reads its buddy before it steps
    std::vector<std::pair<int, int>> seen;
    // The edit reports by WM_COMMAND, so the record can be read as NMUPDOWN here. iPos is the
    // position before the step and iDelta the proposed change: 1199 and 1, giving 1200.
    onNotify_ = [&](NMHDR* header) {
        auto* record = reinterpret_cast<NMUPDOWN*>(header);
        seen.emplace_back(record->iPos, record->iDelta);
    };
    ASSERT_TRUE(machine::ui::Spin(upDown_, 1));
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1199, 1}}));
    EXPECT_EQ(TextOf(edit_), u"1,200") << "thousands are separated unless UDS_NOTHOUSANDS";

    // A nonzero answer to UDN_DELTAPOS cancels the step. The parent still hears the question while
    // the edit reads 1,200, and the position stays at 1200 instead of going to 1199.
    answers_[UDN_DELTAPOS] = 1;
    Take();
    machine::ui::Spin(upDown_, -1);
    EXPECT_EQ(Steps(), (std::vector<Heard>{Notify(41, UDN_DELTAPOS, u"1,200")}));
    EXPECT_EQ(SendMessageW(upDown_, UDM_GETPOS32, 0, 0), 1200);
}

TEST_F(UpDownTest, StepTakesThePositionTheParentSetDuringTheNotification)
{
    MakePair(UDS_NOTHOUSANDS);
    SendMessageW(upDown_, UDM_SETRANGE32, 0, 10);
    SendMessageW(upDown_, UDM_SETPOS32, 0, 3);
    // The step is added to the position in force after the notification returns. From 3 the parent
    // moves it to 7, so the result is 8; a position remembered from before the question would give
    // 4.
    onNotify_ = [&](NMHDR*) { SendMessageW(upDown_, UDM_SETPOS32, 0, 7); };
    machine::ui::Spin(upDown_, 1);
    EXPECT_EQ(SendMessageW(upDown_, UDM_GETPOS32, 0, 0), 8);
}

TEST_F(UpDownTest, AnArrowClickPutsTheCaretIntoTheEditBuddyBeforeTheStep)
{
    MakePair();
    SendMessageW(upDown_, UDM_SETRANGE32, 0, 10);
    HWND other = Make(WC_EDITW, 0, 42, u"", 60, 20);
    // Focus starts in an unrelated edit, so finding it in the buddy can only come from the arrow
    // click. The handler samples it during the notification, which proves the order and not just
    // the final state.
    SetFocus(other);
    HWND focusAtStep = nullptr;
    onNotify_ = [&](NMHDR*) { focusAtStep = GetFocus(); };
    ASSERT_TRUE(machine::ui::Spin(upDown_, 1));
    EXPECT_EQ(focusAtStep, edit_) << "the step is heard with the caret in the buddy";
    EXPECT_EQ(GetFocus(), edit_);
}

TEST_F(UpDownTest, ArrowKeysInTheBuddyStepOnlyWithTheArrowKeysStyle)
{
    const struct {
        DWORD style;
        int key;
        int expected;
    } cases[] = {{UDS_ARROWKEYS, VK_UP, 6}, {UDS_ARROWKEYS, VK_DOWN, 4}, {0, VK_UP, 5}};
    // Each case builds its own pair and destroys it at the end, so the next up-down finds the
    // fresh edit as its buddy and the control ids 40 and 41 are free again.
    for (const auto& c : cases) {
        MakePair(c.style | UDS_NOTHOUSANDS);
        SendMessageW(upDown_, UDM_SETRANGE32, 0, 10);
        SendMessageW(upDown_, UDM_SETPOS32, 0, 5);
        SetFocus(edit_);
        machine::ui::Key(c.key, edit_);
        EXPECT_EQ(SendMessageW(upDown_, UDM_GETPOS32, 0, 0), c.expected) << c.style << " " << c.key;
        // The expected text is built as one digit, so a new case must expect a position from 0 to
        // 9: 6 becomes the character '6'.
        EXPECT_EQ(TextOf(edit_), std::u16string(1, static_cast<char16_t>(u'0' + c.expected)));
        DestroyWindow(upDown_);
        DestroyWindow(edit_);
    }
}

// One row of the edge table: start lies within the range 1 to 5, and steps is signed, with
// positive values going towards the maximum. The name becomes part of the test's name, so it must
// be unique and made of letters and digits.
struct EdgeCase {
    const char* name;
    DWORD style;
    int start;
    int steps;
    int expected;
};

class UpDownEdgeTest : public UpDownTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(UpDownEdgeTest, EndsClampOrWrap)
{
    const EdgeCase& c = GetParam();
    MakePair(c.style);
    // With the range 1 to 5, one step up from 5 stays at 5 or, under UDS_WRAP, goes round to 1.
    // Two steps down from 1 stay at 1 when clamped, and one step down wraps to 5.
    SendMessageW(upDown_, UDM_SETRANGE32, 1, 5);
    SendMessageW(upDown_, UDM_SETPOS32, 0, c.start);
    machine::ui::Spin(upDown_, c.steps);
    EXPECT_EQ(SendMessageW(upDown_, UDM_GETPOS32, 0, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Ends, UpDownEdgeTest,
                         ::testing::Values(EdgeCase{"clampTop", 0, 5, 1, 5}, EdgeCase{"clampBottom", 0, 1, -2, 1},
                                           EdgeCase{"wrapTop", UDS_WRAP, 5, 1, 1},
                                           EdgeCase{"wrapBottom", UDS_WRAP, 1, -1, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpDownTest, BuddyWithoutANumberLeavesThePositionAndReportsIt)
{
    MakePair();
    SendMessageW(upDown_, UDM_SETRANGE32, 0, 10);
    SendMessageW(upDown_, UDM_SETPOS32, 0, 4);
    SetWindowTextW(edit_, u"four");
    BOOL failed = FALSE;
    // The text "four" cannot be read as a number, so the control falls back to its last position,
    // 4. UDM_GETPOS32 reports the failure through the flag behind lParam, UDM_GETPOS through a
    // nonzero high word.
    EXPECT_EQ(SendMessageW(upDown_, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)), 4);
    EXPECT_TRUE(failed);
    EXPECT_NE(HIWORD(SendMessageW(upDown_, UDM_GETPOS, 0, 0)), 0);
}

class TrackbarTest : public ControlsTest {
protected:
    HWND MakeSlider(int minimum, int maximum, int page, int position)
    {
        HWND slider = Make(TRACKBAR_CLASSW, 0, 50, u"", 200, 30);
        SendMessageW(slider, TBM_SETRANGEMIN, TRUE, minimum);
        SendMessageW(slider, TBM_SETRANGEMAX, TRUE, maximum);
        SendMessageW(slider, TBM_SETPAGESIZE, 0, page);
        // The position comes last because the trackbar pulls it into whatever range is in force at
        // that moment.
        SendMessageW(slider, TBM_SETPOS, TRUE, position);
        return slider;
    }
};

// The parent's WM_HSCROLL codes, each with the position it found.
std::vector<std::pair<int, int>> scrolls;

// The low word of wParam holds the scroll code and lParam the trackbar's handle, so the position
// is asked for while the message is being handled. A window procedure cannot capture locals, hence
// the file-wide vector.
LRESULT CALLBACK ScrollRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL) {
        scrolls.emplace_back(LOWORD(wParam), static_cast<int>(SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0)));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(TrackbarTest, PagesStopAtTheEndsAndEveryMoveEndsWithEndTrack)
{
    HWND slider = MakeSlider(0, 100, 10, 5);
    SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ScrollRecorder));
    // The vector outlives a single test, so it is emptied before the first key.
    scrolls.clear();
    // The first page up goes from 5 towards -5 and stops at 0. The second has nowhere to go and
    // yields the end code alone. The scroll of 3 then makes three separate line steps, each closed
    // by its own TB_ENDTRACK.
    ASSERT_TRUE(machine::ui::Key(VK_PRIOR, slider));
    ASSERT_TRUE(machine::ui::Key(VK_PRIOR, slider));
    ASSERT_TRUE(machine::ui::Scroll(slider, 3));
    EXPECT_EQ(scrolls, (std::vector<std::pair<int, int>>{{TB_PAGEUP, 0},
                                                         {TB_ENDTRACK, 0},
                                                         {TB_ENDTRACK, 0},  // already at the minimum
                                                         {TB_LINEDOWN, 1},
                                                         {TB_ENDTRACK, 1},
                                                         {TB_LINEDOWN, 2},
                                                         {TB_ENDTRACK, 2},
                                                         {TB_LINEDOWN, 3},
                                                         {TB_ENDTRACK, 3}}));
}

TEST_F(TrackbarTest, RangeChangesPullThePositionIn)
{
    HWND slider = MakeSlider(0, 100, 20, 95);
    // Lowering the maximum below the position 95 moves the position to the new end, 50. Setting -4
    // afterwards is pulled up to the minimum, 0.
    SendMessageW(slider, TBM_SETRANGEMAX, TRUE, 50);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 50);
    SendMessageW(slider, TBM_SETPOS, TRUE, -4);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(SendMessageW(slider, TBM_SETPAGESIZE, 0, 7), 20) << "the previous page size comes back";
}

class DateTimeTest : public ControlsTest {
protected:
    HWND MakePicker()
    {
        HWND picker = Make(DATETIMEPICK_CLASSW, DTS_TIMEFORMAT, 60, u"", 120, 22);
        SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(u"' 'HH' : 'mm"));
        // The fields run year, month, day of week, day, hour, minute. The day of week is given as
        // 0, Sunday, although 29 February 2024 is a Thursday, so a later reading of 4 shows that
        // the picker works it out itself.
        SYSTEMTIME time{2024, 2, 0, 29, 9, 5, 0, 0};
        EXPECT_TRUE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time)));
        return picker;
    }
};

TEST_F(DateTimeTest, FormatShowsQuotedLiteralsAndPaddedFields)
{
    HWND picker = MakePicker();
    EXPECT_EQ(TextOf(picker), u" 09 : 05");
    // Inside a quoted literal two quotes stand for one, so 'o''clock' shows as o'clock. A single d
    // or h is not padded, while mm keeps the zero in 05.
    SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(u"dddd d MMM yyyy h:mm tt 'o''clock'"));
    EXPECT_EQ(TextOf(picker), u"Thursday 29 Feb 2024 9:05 AM o'clock");
}

TEST_F(DateTimeTest, InvalidTimesAreRefusedAndNoneNeedsItsStyle)
{
    HWND picker = MakePicker();
    // 2023 is no leap year, so 29 February does not exist. GDT_NONE is refused as well, because
    // the picker was made without DTS_SHOWNONE. The hour read back is still 9, so neither attempt
    // touched the stored time.
    SYSTEMTIME bad{2023, 2, 0, 29, 0, 0, 0, 0};
    EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
    EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    SYSTEMTIME now{};
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&now)), GDT_VALID);
    EXPECT_EQ(now.wHour, 9);
    EXPECT_EQ(now.wDayOfWeek, 4) << "the day of the week is filled in";
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, 0), GDT_ERROR);
}

TEST_F(DateTimeTest, UserStepsTheSelectedFieldWithoutCarryAndTheParentHears)
{
    HWND picker = MakePicker();
    std::vector<std::pair<int, int>> changes;
    onNotify_ = [&](NMHDR* header) {
        if (static_cast<int>(header->code) != DTN_DATETIMECHANGE) return;
        auto* record = reinterpret_cast<NMDATETIMECHANGE*>(header);
        changes.emplace_back(record->st.wHour, record->st.wMinute);
    };
    ASSERT_TRUE(machine::ui::Key(VK_DOWN, picker));  // the hours: 9 -> 8
    ASSERT_TRUE(machine::ui::Key(VK_RIGHT, picker));
    // DTS_TIMEFORMAT includes the up-down style, which is why the picker has this child to spin.
    HWND upDown = GetWindow(picker, GW_CHILD);
    ASSERT_NE(upDown, nullptr) << "a time picker holds an up-down";
    ASSERT_TRUE(machine::ui::Spin(upDown, -6));  // the minutes: 5 -> 59, no carry into the hours
    EXPECT_EQ(changes.front(), std::make_pair(8, 5));
    EXPECT_EQ(changes.back(), std::make_pair(8, 59));
    // One change comes from the hour key and six from the minute steps 4, 3, 2, 1, 0, 59. VK_RIGHT
    // only moves to the next field and adds none.
    EXPECT_EQ(changes.size(), 7u);
    EXPECT_EQ(TextOf(picker), u" 08 : 59");
}

}  // namespace
}  // namespace controlstest
