// The print position: the summary in the description's default unit, the
// unit controls hidden while no shift applies, and the tab-margin-shift
// templates with the dimmed value unless the shift is "Custom".
#include <gtest/gtest.h>

#include <string>

#include "pages/dialogs/printpos.h"
#include "pages/dialogs/tabshift.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace controlstest {
namespace {

// Checks the texts, constraint codes and settings that the print position and tab shift controls
// produce. The first fixture only needs settings and names, since its summary is built as a text.
// The second creates real windows, because a choice in its combo box is read back from the list
// and travels on to the settings, and from there to the unit buttons. Summaries are narrowed
// character by character for comparison, which is exact only for plain ASCII texts such as these.
std::string ShiftNarrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class PrintPositionTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        model_.options = {{"PrintPosition", "Adjust"}, {"LeftRightShift", "25"}, {"UpDownShift", "-40"},
                          {"Units", "Inches"}};
        // The "&" marks the keyboard shortcut in the dialog; the expected summaries show the name
        // without it.
        dataMgr_.featureNames["PrintPositionTitle"] = u"&Print Position";
        dataMgr_.featureNames["AdjustPrintPosition"] = u"Shift";
        dataMgr_.optionNames[{"PrintPosition", "Adjust"}] = u"Adjust";
        dataMgr_.optionNames[{"PrintPosition", "NotAdjust"}] = u"Do Not Adjust";
    }
    std::unique_ptr<Kvpf::CSystemUIInfo> owner_ = MakeControlsOwner(1, 1);
};

// Shifts are stored in tenths of a millimetre: 25 reads as 2.5mm, or 25 / 254 = 0.098, shown as
// 0.10 inches, and -40 as -4.0mm or -0.16. Without a default unit the summary falls back to
// millimetres.
TEST_F(PrintPositionTest, TheSummaryFollowsTheDescriptionsDefaultUnit)
{
    const struct {
        const char* defaultUnit;  // null: no "DefaultOption"
        const char* adjust;       // null: no print position set
        const char* expected;
    } cases[] = {
        {"Millimeter", "Adjust", "Print Position: Adjust\r\nShift: X:2.5mm, Y:-4.0mm"},
        // The current "Units" is "Inches" throughout: only the default counts.
        {"Inches", "Adjust", "Print Position: Adjust\r\nShift: X:0.10\", Y:-0.16\""},
        {nullptr, "Adjust", "Print Position: Adjust\r\nShift: X:2.5mm, Y:-4.0mm"},
        // The summary names what the dialog shows, and ends where that ends.
        {"Millimeter", "NotAdjust", "Print Position: Do Not Adjust"},
        {"Millimeter", nullptr, ""},
    };
    Kvpf::CEditBox_ImageShiftSummary summary(owner_.get(), &dataMgr_, nullptr, "EDT_T005_ImageShiftSummary", 1);
    for (const auto& c : cases) {
        if (c.defaultUnit) model_.featureAttributes[{"Units", "DefaultOption"}] = {c.defaultUnit};
        else model_.featureAttributes.erase({"Units", "DefaultOption"});
        if (c.adjust) model_.options["PrintPosition"] = c.adjust;
        else model_.options.erase("PrintPosition");
        EXPECT_EQ(ShiftNarrow(summary.BuildSummary()), c.expected) << (c.defaultUnit ? c.defaultUnit : "-");
    }
}

TEST_F(PrintPositionTest, TheUnitControlsHideWhileNoShiftApplies)
{
    Kvpf::CCstHandler_PrintPositionUnits handler(&dataMgr_.constraints, &dataMgr_);
    dataMgr_.constraints.featureCodes["Units"] = 8;
    // While a shift applies, the description's own code comes through. With "NotAdjust" the
    // handler answers 9, hidden, whatever feature it is asked about.
    EXPECT_EQ(handler.GetFeatureConstraint("Units"), 8);
    model_.options["PrintPosition"] = "NotAdjust";
    EXPECT_EQ(handler.GetFeatureConstraint("Units"), 9);
    EXPECT_EQ(handler.GetFeatureConstraint("LeftRightShift"), 9);
}

class TabShiftTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        AddPickOne("TabMarginShift", u"Shift",
                   {{"LetterTemplate", u"Letter"}, {"A4Template", u"A4"}, {"NoShift", u"None"}, {"Custom", u"Custom"}},
                   "Custom");
        AddPickOne("Units", u"Units", {{"Millimeter", u"mm"}, {"Inches", u"in"}}, "Inches");
        model_.options["TabMarginShiftValue"] = "55";
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        // The id 1046 ties three things together: this child window, the layout entry below and
        // the command message sent by Choose. They have to change together.
        CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 10, 10, 200,
                        120, dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1046)), nullptr, nullptr);
        dataMgr_.layout["CMB_D046_TabMarginShift"] = LayoutNode("TabMarginShift", 9, 1046);
        dataMgr_.layout["RBN_D046_Units"] = LayoutNode("Units", 3);
    }
    void TearDown() override
    {
        // Destroying the parent also destroys the combo box inside it.
        DestroyWindow(dialog_);
        ControlsTest::TearDown();
    }
    // Picks list row `row` in the combo box as the user does.
    void Choose(Kvpf::CComboBox_TabMarginShift& combo, int row)
    {
        // CB_SETCURSEL does not notify the parent, so the selection message is built and handed
        // over by hand. The row must be set first, because the message carries only the id and the
        // notification code.
        SendMessageW(GetDlgItem(dialog_, 1046), CB_SETCURSEL, static_cast<WPARAM>(row), 0);
        Kvpf::CMsgInfo msg(WM_COMMAND, MAKEWPARAM(1046, CBN_SELCHANGE), 0, dialog_);
        combo.OnSelChange(msg);
    }
    std::unique_ptr<Kvpf::CSystemUIInfo> owner_ = MakeControlsOwner(1, 1);
    HWND dialog_ = nullptr;
};

TEST_F(TabShiftTest, ATemplateSetsTheValueAndForcesItsUnitOnTheNextRefresh)
{
    // "Custom" is hidden: the rows after it keep their own options.
    dataMgr_.constraints.optionCodes["TabMarginShift"] = {{"LetterTemplate", 9}};
    Kvpf::CComboBox_TabMarginShift combo(owner_.get(), &dataMgr_, dialog_, "CMB_D046_TabMarginShift");
    combo.Initialize(nullptr);
    combo.Refresh();
    Kvpf::CRadioButtons_TabMarginShiftUnits units(owner_.get(), &dataMgr_, dialog_, "RBN_D046_Units", 3);
    units.Initialize(nullptr);
    const struct {
        int row;
        const char* shift;
        const char* value;
        const char* unit;
    } cases[] = {
        {0, "A4Template", "127", "Millimeter"},  // row 0 is A4: Letter is hidden
        {1, "NoShift", "0", "Inches"},           // no unit forced
        {2, "Custom", "0", "Inches"},
    };
    for (const auto& c : cases) {
        // Back to inches before each choice, so that "Millimeter" can only come from the template
        // just picked and not from an earlier case.
        model_.options["Units"] = "Inches";
        Choose(combo, c.row);
        EXPECT_EQ(model_.options["TabMarginShift"], c.shift);
        EXPECT_EQ(model_.options["TabMarginShiftValue"], c.value) << c.shift;
        // Called for its effect, not its result: the unit forced by a template reaches the "Units"
        // setting only when the unit buttons are refreshed.
        units.GetDisplayState();
        EXPECT_EQ(model_.options["Units"], c.unit) << c.shift;
    }
    // Choosing the current template again writes its value again.
    Choose(combo, 0);
    // Changes the value behind the template's back. The shift is still "A4Template", so 127
    // returns only if picking the current option again is not skipped as no change.
    model_.options["TabMarginShiftValue"] = "3";
    Choose(combo, 0);
    EXPECT_EQ(model_.options["TabMarginShiftValue"], "127");
}

TEST_F(TabShiftTest, TheValueAndUnitsAreDimmedUnlessTheShiftIsCustom)
{
    Kvpf::CCstHandler_TabMarginShift handler(&dataMgr_.constraints, &dataMgr_);
    const struct {
        const char* shift;  // null: unreadable
        std::int32_t expected;
    } cases[] = {{"Custom", 0}, {"NoShift", 8}, {"A4Template", 8}, {nullptr, 8}};
    // Only "Custom" leaves the value and its units usable. A shift that cannot be read dims them
    // with 8, just as a template does.
    for (const auto& c : cases) {
        if (c.shift) model_.options["TabMarginShift"] = c.shift;
        else model_.options.erase("TabMarginShift");
        EXPECT_EQ(handler.GetFeatureConstraint("TabMarginShiftValue"), c.expected) << (c.shift ? c.shift : "-");
        EXPECT_EQ(handler.GetFeatureConstraint("Units"), c.expected);
    }
}

}  // namespace
}  // namespace controlstest
