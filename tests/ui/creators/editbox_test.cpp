// The edit boxes in a real dialog: the display builds them through the
// factory from a small layout, the user types, leaves the box, steps the
// arrows and confirms, and the settings model and the message boxes shown
// tell what the boxes did.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/editbox.h"
#include "display/dspdlg.h"
#include "base/systemuiinfo.h"
#include "machine/ui.h"
#include "ui/fixtures/display_fixture.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace displaytest {
namespace {

using Kvpf::CDspDlg;

// The 200-range numbers are control ids in the script below, so the two texts must change
// together. A SpinEditBox names its edit field as Resource and its arrows as SubResource. Count is
// a plain EditBox with no arrows, and only the width has a Title.
constexpr const char* kEditBoxLayout = R"(
*Feature: RESDLL
{
    *Option: LayoutRes
    {
        *Name: edit.dll
    }
}
*Dialog: DLG_D034_SpecifyPaperSize
{
    *Resource: RESDLL.LayoutRes.201
    *rcNameID: RESDLL.LayoutRes.301
    *SpinEditBox: SPN_D034_CustomPageWidth
    {
        *Resource: RESDLL.LayoutRes.210
        *SubResource: RESDLL.LayoutRes.211
        *Title: RESDLL.LayoutRes.212
        *Feature: CustomPageWidth
    }
    *SpinEditBox: SPN_D034_Copies
    {
        *Resource: RESDLL.LayoutRes.220
        *SubResource: RESDLL.LayoutRes.221
        *Feature: Copies
    }
    *EditBox: EDT_D034_Count
    {
        *Resource: RESDLL.LayoutRes.230
        *Feature: Count
    }
}
)";

// UDS_AUTOBUDDY ties an up-down control to the control just before it, so each arrows line has to
// stay directly behind its EDITTEXT. UDS_SETBUDDYINT is not set, so the common control writes no
// number into the field by itself; new text after a step has to come from the dialog's own code.
constexpr const char* kEditBoxScript = R"(#include "rcdefs.h"
LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US

STRINGTABLE
BEGIN
    301, "Paper Size"
END

201 DIALOGEX 0, 0, 220, 100
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION
FONT 8, "MS Shell Dlg"
BEGIN
    EDITTEXT 210, 60, 7, 60, 14, ES_AUTOHSCROLL
    CONTROL "", 211, "msctls_updown32", UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 120, 7, 10, 14
    LTEXT "Width", 212, 7, 9, 50, 10
    EDITTEXT 220, 60, 25, 60, 14, ES_AUTOHSCROLL
    CONTROL "", 221, "msctls_updown32", UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 120, 25, 10, 14
    EDITTEXT 230, 60, 43, 60, 14, ES_AUTOHSCROLL
    PUSHBUTTON "Defaults", 3110, 30, 80, 50, 14
    DEFPUSHBUTTON "OK", 1, 90, 80, 50, 14
    PUSHBUTTON "Cancel", 2, 145, 80, 50, 14
END
)";

constexpr int kWidthBox = 210;
constexpr int kWidthArrows = 211;
constexpr int kCopiesBox = 220;
constexpr int kCopiesArrows = 221;
constexpr int kCountBox = 230;

// The dialog of the layout above over a model of its features; each test
// drives it with a scenario and reads the model and the boxes shown.
class EditBoxDialogTest : public DisplayTest {
protected:
    // Builds everything a dialog needs in dependency order: the resource library and the compiled
    // description come first, then the layout over them, then the data manager over model, layout
    // and resources. The later objects are handed raw pointers to the earlier ones, which the
    // fixture keeps for the whole test.
    void SetUp() override
    {
        MachineTest::SetUp();
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Each test writes into a folder of its own. For a parameterised test name() holds the
        // test name, a slash and the case name, so the cases do not share files either. Widening
        // character by character is enough because test names are plain ASCII.
        const std::u16string folder = u"C:\\EditBox\\" + std::u16string(test.begin(), test.end()) + u"\\";
        WriteResourceLibrary(Host(folder) + "/edit.rc", kEditBoxScript);
        description_ = testsupport::CompileDescription(folder + u"layout.dxd", kEditBoxLayout);
        // Lengths are kept in tenths of a millimetre whatever unit is shown: 2100 is 210,0 mm. The
        // decimal separator is a comma here, which is why the tests type 250,5 and expect 250.5 to
        // be refused.
        model_.options = {{"CustomPageWidth", "2100"}, {"Copies", "1"},         {"Count", "5"},
                          {"Units", "Millimeter"},     {"DecimalComma", ","},   {"IsDeltaPosActive", "True"},
                          {"IsDefultCancelBtnDown", "False"}};
        // The limits use the same scale as the stored values, so the width may run from 98,2 mm
        // (982) to 320,0 mm (3200). The tests further down step and type right up to these numbers
        // and just past them.
        model_.featureAttributes = {
            {{"CustomPageWidth", "*MaxValue:"}, {"3200"}}, {{"CustomPageWidth", "*MinValue:"}, {"982"}},
            {{"Copies", "*MaxValue:"}, {"999"}},           {{"Copies", "*MinValue:"}, {"1"}},
            {{"Count", "*MaxValue:"}, {"5000"}},             {{"Count", "*MinValue:"}, {"1"}},
            {{"Count", "*InputType:"}, {"Integer"}},
        };
        layout_.Initialize(description_.get(), &model_);
        // The resource handler gets the folder without its closing backslash, while the files
        // above were written with it.
        resources_ = std::make_unique<Kvpf::CResourceHandler>(folder.substr(0, folder.size() - 1));
        dataMgr_ = std::make_unique<LayoutDataMgr>(&model_, &layout_, resources_.get());
        owner_ = std::make_unique<Kvpf::CSystemUIInfo>(nullptr, nullptr, nullptr, 1);
        owner_->SetPermission(1);
    }

    // Opens the dialog, runs the steps on it, then ends it with the given
    // command unless the steps did; message boxes are answered OK and
    // counted. The dialog's result.
    INT_PTR RunDialog(const std::function<void(HWND)>& steps, bool ok = false)
    {
        CDspDlg dialog(owner_.get(), dataMgr_.get(), "DLG_D034_SpecifyPaperSize", 1);
        // The scenario is called for each modal window, so a message box raised while the steps
        // are still running comes back into this same lambda. It is answered at once; otherwise
        // the step that caused it would wait on an open box.
        machine::ui::SetScenario([&](machine::ui::ModalKind kind, HWND window) {
            if (kind == machine::ui::ModalKind::MessageBox) {
                ++messages_;
                machine::ui::Click(machine::ui::Item(window, IDOK));
                return;
            }
            if (kind != machine::ui::ModalKind::Dialog) return;
            // Must be set before the steps run, because Item and TextOf look their controls up
            // through window_.
            window_ = window;
            machine::ui::Pump();
            steps(window);
            machine::ui::Pump();
            // A step may already have ended the dialog, and then there is no window left to press
            // a button on.
            if (!IsWindow(window)) return;
            // Cancel is the default ending, so a value found in the model after a plain RunDialog
            // was stored while the dialog was open and not by a confirmation.
            ok ? machine::ui::Ok(window) : machine::ui::Cancel(window);
        });
        return dialog.Open();
    }

    HWND Item(int id) const { return machine::ui::Item(window_, id); }
    std::u16string TextOf(int id) const { return machine::ui::Text(Item(id)); }

    // Replaces the box's text as a user does: the focus in the box, all
    // selected, then the keys (a backspace for no text).
    void Retype(int box, const std::u16string& text)
    {
        machine::ui::Focus(Item(box));
        machine::ui::Pump();
        SendMessageW(Item(box), EM_SETSEL, 0, -1);
        // Typing an empty string would send no key and leave the old text standing. One backspace
        // deletes the selection made above and so really empties the box.
        if (text.empty())
            SendMessageW(Item(box), WM_CHAR, 0x08, 1);
        else
            machine::ui::Type(Item(box), text);
    }

    // Types into the box and moves the focus on, as a user leaving it.
    void TypeAndLeave(int box, const std::u16string& text, int next)
    {
        Retype(box, text);
        // Losing the focus is what makes a box check its entry. The pump then lets queued messages
        // finish before the caller reads the text, the focus or the model.
        machine::ui::Focus(Item(next));
        machine::ui::Pump();
    }

    HWND window_ = nullptr;
    // RunDialog only adds to this count, so a test that opens several dialogs and wants a count
    // for each sets it back to zero itself.
    int messages_ = 0;
};

// One typed entry and its outcome. The stored text is in tenths of a millimetre for every unit,
// and for a refused entry it is the starting value 2100.
struct DecimalEntryCase {
    const char* name;
    const char* units;
    std::u16string typed;
    bool accepted;
    const char* stored;
};

class DecimalEntryTest : public EditBoxDialogTest, public ::testing::WithParamInterface<DecimalEntryCase> {};

TEST_P(DecimalEntryTest, AcceptedEntryIsStoredInTenthsOfMillimetresOrRefusedWithMessage01)
{
    const DecimalEntryCase& c = GetParam();
    model_.options["Units"] = c.units;
    std::u16string shownBefore, shownAfter;
    bool focusInBox = false;
    RunDialog([&](HWND) {
        shownBefore = TextOf(kWidthBox);
        TypeAndLeave(kWidthBox, c.typed, kCountBox);
        shownAfter = TextOf(kWidthBox);
        // The focus and the text have to be read inside the steps, since the dialog is gone once
        // RunDialog returns.
        focusInBox = GetFocus() == Item(kWidthBox);
    });
    EXPECT_EQ(model_.options["CustomPageWidth"], c.stored);
    EXPECT_EQ(messages_, c.accepted ? 0 : 1);
    if (!c.accepted) {
        EXPECT_EQ(shownAfter, shownBefore) << "the stored value is shown again";
        EXPECT_TRUE(focusInBox) << "the focus returns to the box";
        // The fixture starts this setting as True, so False here can only come from the refusal.
        EXPECT_EQ(model_.options["IsDeltaPosActive"], "False");
    }
}

// 10,5 inches is 10.5 x 254 = 2667, and 720 points is 720 / 72 x 254 = 2540. 99,55 mm would lie
// within the limits, so that row is refused for its second decimal alone, while 12,5 mm is 125 and
// falls below 982.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalEntryTest,
    ::testing::Values(DecimalEntryCase{"CommaMillimetres", "Millimeter", u"250,5", true, "2505"},
                      DecimalEntryCase{"SeparatorLast", "Millimeter", u"250,", true, "2500"},
                      DecimalEntryCase{"TooManyDigits", "Millimeter", u"99,55", false, "2100"},
                      DecimalEntryCase{"BelowTheMinimum", "Millimeter", u"12,5", false, "2100"},
                      DecimalEntryCase{"DotIsNotTheSeparator", "Millimeter", u"250.5", false, "2100"},
                      DecimalEntryCase{"Empty", "Millimeter", u"", false, "2100"},
                      DecimalEntryCase{"Inches", "Inches", u"10,00", true, "2540"},
                      DecimalEntryCase{"InchesOneDigit", "Inches", u"10,5", true, "2667"},
                      DecimalEntryCase{"Points", "Point", u"720", true, "2540"}),
    [](const ::testing::TestParamInfo<DecimalEntryCase>& info) { return std::string(info.param.name); });

TEST_F(EditBoxDialogTest, DecimalBoxShowsTheStoredValueInTheUnit)
{
    // The stored 2100 is shown rounded to the unit's own precision: 2100 / 254 = 8.268 gives 8,27
    // inches, and 2100 x 72 / 254 = 595.3 gives 595 points.
    for (const auto& [units, shown] : {std::pair{"Millimeter", u"210,0"}, {"Inches", u"8,27"}, {"Point", u"595"}}) {
        model_.options["Units"] = units;
        std::u16string text;
        RunDialog([&](HWND) { text = TextOf(kWidthBox); });
        EXPECT_EQ(text, shown) << units;
    }
}

TEST_F(EditBoxDialogTest, WholeNumberDropsLeadingZerosAndRefusesMinusZero)
{
    std::u16string shown;
    RunDialog([&](HWND) {
        TypeAndLeave(kCountBox, u"0012", kCopiesBox);
        shown = TextOf(kCountBox);
    });
    EXPECT_EQ(model_.options["Count"], "12");
    EXPECT_EQ(shown, u"12");
    EXPECT_EQ(messages_, 0);

    // 5001 and 0 lie just outside the limits 1 to 5000; the others are not whole numbers the box
    // takes. Setting Count and the message count anew in each pass keeps one entry's outcome from
    // hiding in the next.
    for (const char16_t* refused : {u"-0", u"-", u"", u"5001", u"1x", u"0"}) {
        model_.options["Count"] = "5";
        messages_ = 0;
        RunDialog([&](HWND) {
            TypeAndLeave(kCountBox, refused, kCopiesBox);
            shown = TextOf(kCountBox);
        });
        EXPECT_EQ(model_.options["Count"], "5");
        EXPECT_EQ(messages_, 1);
        EXPECT_EQ(shown, u"5");
    }
}

TEST_F(EditBoxDialogTest, FocusMovingToAPressedCancelDefersTheCheck)
{
    // While the mouse is held on Cancel (or the cancel-like items), the box
    // leaves its refused entry unchecked; Cancel then ends the dialog.
    for (int cancelItem : {IDCANCEL, Kvpf::kCancelLikeItem1}) {
        model_.options["IsDefultCancelBtnDown"] = "True";
        messages_ = 0;
        const INT_PTR result = RunDialog([&](HWND window) {
            // Two separators make this an entry the box would refuse, so a count of zero messages
            // shows that the check did not run, not that the text passed.
            Retype(kWidthBox, u"1,23,4");
            machine::ui::Focus(machine::ui::Item(window, cancelItem));
            machine::ui::Pump();
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(messages_, 0) << cancelItem;
        EXPECT_EQ(model_.options["CustomPageWidth"], "2100");
    }
    // Without the press the same focus change is checked.
    model_.options["IsDefultCancelBtnDown"] = "False";
    messages_ = 0;
    RunDialog([&](HWND window) {
        Retype(kWidthBox, u"1,23,4");
        machine::ui::Focus(machine::ui::Item(window, Kvpf::kCancelLikeItem1));
        machine::ui::Pump();
    });
    // The same entry and the same target as above now give exactly one message, which proves that
    // the pressed state made the difference and not the control that took the focus.
    EXPECT_EQ(messages_, 1);
}

// One step changes the last digit shown, so its stored size depends on the unit. In millimetres
// 210,0 becomes 210,1, one tenth. In inches 10,00 becomes 10,01, which is 2542.54 and is stored as
// 2543. In points 720 becomes 721, about 2543.5, and 2543 is expected.
TEST_F(EditBoxDialogTest, ArrowsStepOneShownDigitAndStopAtTheLimits)
{
    struct Row {
        const char* units;
        const char* start;
        int steps;
        const char* stored;
    };
    // The second and third rows ask for more steps than there is room for: 3199 reaches 3200 after
    // one step and 983 reaches 982 after one, and the remaining steps must change nothing.
    const Row rows[] = {
        {"Millimeter", "2100", 3, "2103"}, {"Millimeter", "3199", 5, "3200"}, {"Millimeter", "983", -4, "982"},
        {"Inches", "2540", 1, "2543"},     {"Point", "2540", 1, "2543"},
    };
    for (const Row& row : rows) {
        model_.options["Units"] = row.units;
        model_.options["CustomPageWidth"] = row.start;
        RunDialog([&](HWND) {
            for (int i = 0; i < std::abs(row.steps); ++i) {
                machine::ui::Spin(Item(kWidthArrows), row.steps > 0 ? 1 : -1);
                // Pumping after each click lets one step finish before the next begins, as with
                // separate clicks of a user.
                machine::ui::Pump();
            }
        });
        EXPECT_EQ(model_.options["CustomPageWidth"], row.stored) << row.units << " from " << row.start;
    }
}

TEST_F(EditBoxDialogTest, WholeNumberArrowsStepFromTheStoredValueWhenTheTextIsRefused)
{
    model_.options["Copies"] = "998";
    RunDialog([&](HWND) {
        machine::ui::Spin(Item(kCopiesArrows), 1);
        machine::ui::Pump();
        // The first click takes 998 to 999; this second one has no room left and must keep 999.
        machine::ui::Spin(Item(kCopiesArrows), 1);
        machine::ui::Pump();
    });
    EXPECT_EQ(model_.options["Copies"], "999") << "the step stops at the maximum";

    model_.options["Copies"] = "7";
    std::u16string shown;
    RunDialog([&](HWND) {
        // A comma typed disappears at once; deleting every digit is undone.
        machine::ui::Type(Item(kCopiesBox), u",");
        shown = TextOf(kCopiesBox);
        // Puts a known single digit back, so that the selection from 0 to 1 below covers the whole
        // text and the backspace tries to empty the box.
        SetWindowTextW(Item(kCopiesBox), u"7");
        machine::ui::Focus(Item(kCopiesBox));
        SendMessageW(Item(kCopiesBox), EM_SETSEL, 0, 1);
        SendMessageW(Item(kCopiesBox), WM_CHAR, 0x08, 0);
        // The expected 6 is 7 - 1. A box that had taken the emptied text as zero could not arrive
        // there.
        machine::ui::Spin(Item(kCopiesArrows), -1);
        machine::ui::Pump();
    });
    EXPECT_EQ(shown, u"7");
    EXPECT_EQ(model_.options["Copies"], "6");
}

TEST_F(EditBoxDialogTest, StepAfterARefusedEntryIsDroppedOnce)
{
    RunDialog([&](HWND) {
        TypeAndLeave(kWidthBox, u"x", kCountBox);
        machine::ui::Spin(Item(kWidthArrows), 1);  // the click that took the focus
        machine::ui::Pump();
        // Only the first click after the refusal is swallowed. This one counts, so the width ends
        // at 2101 and not at 2102 or 2100.
        machine::ui::Spin(Item(kWidthArrows), 1);
        machine::ui::Pump();
    });
    EXPECT_EQ(messages_, 1);
    EXPECT_EQ(model_.options["CustomPageWidth"], "2101");
}

TEST_F(EditBoxDialogTest, OkWithARefusedEntryShowsMessage01AndKeepsTheDialogOpen)
{
    bool openAfterOk = false;
    RunDialog([&](HWND window) {
        // Typed without leaving the box: only the confirmation checks it.
        Retype(kWidthBox, u"99999");
        machine::ui::Ok(window);
        machine::ui::Pump();
        // Asked before the steps end, because RunDialog itself cancels the dialog right
        // afterwards.
        openAfterOk = IsWindow(window) != FALSE;
    });
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(messages_, 1);
    EXPECT_EQ(model_.options["CustomPageWidth"], "2100");

    messages_ = 0;
    // The focus never leaves the box here, so the confirmation alone has to check 300,0 and store
    // it as 3000 before the dialog closes.
    const INT_PTR result = RunDialog([&](HWND) { Retype(kWidthBox, u"300,0"); }, true);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(messages_, 0);
    EXPECT_EQ(model_.options["CustomPageWidth"], "3000");
}

// The last argument is a size that counts the closing NUL. Where fewer inserts are given than
// there are %s, the surplus ones become empty text.
TEST(EditBoxInserts, OnlyPercentSIsReplacedAndTheResultIsBounded)
{
    using Kvpf::ReplaceTextInserts;
    EXPECT_EQ(ReplaceTextInserts(u"(%s to %s %s)", {u"98,2", u"320,0", u"mm"}, 128), u"(98,2 to 320,0 mm)");
    // Other conversions stay as they are: nothing is read for them.
    EXPECT_EQ(ReplaceTextInserts(u"%d%n%x %s %s", {u"a"}, 128), u"%d%n%x a ");
    // The full text would be 6 + 300 = 306 characters; a bound of 256 leaves 255 and the NUL.
    EXPECT_EQ(ReplaceTextInserts(u"Width %s", {std::u16string(300, u'9')}, 256).size(), 255u);
    // A percent sign at the very end has no letter behind it and must be copied without reading
    // past the text.
    EXPECT_EQ(ReplaceTextInserts(u"%", {u"a"}, 8), u"%");
}

}  // namespace
}  // namespace displaytest
