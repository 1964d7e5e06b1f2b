// Display infos: the kind a feature calls for, the states of the feature and
// of its options under the constraints, the choice of an option through the
// constraint engine, and the limits of numbers and texts.
#include <gtest/gtest.h>

#include "controls/dspinfo.h"
#include "ui/fixtures/controls_fixture.h"

namespace controlstest {
namespace {

using Kvpf::CDspInfo;

// Supplies an info bound to a feature and a four-option Duplex feature that most of the tests
// share.
class DspInfoTest : public ControlsTest {
protected:
    // Creates the info, loads the feature's description and then reads its current value; the
    // caller owns the result. Options and constraint codes are put in place before the call, and a
    // test that changes them afterwards calls UpdateOptionStates itself.
    std::unique_ptr<CDspInfo> Bound(const std::string& feature)
    {
        std::unique_ptr<CDspInfo> info(CDspInfo::CreateDspInfo(&dataMgr_, feature, nullptr));
        info->Refresh(feature);
        info->UpdateValue();
        return info;
    }
    // The order fixes the indexes used in the tests: None 0, Long 1, Short 2, Booklet 3.
    void AddDuplex(const std::string& current = "None")
    {
        AddPickOne("Duplex", u"2-Sided",
                   {{"None", u"Off"}, {"Long", u"Long Edge"}, {"Short", u"Short Edge"}, {"Booklet", u"Booklet"}},
                   current);
    }
};

// A feature with options gives a select info, or a select-text info once it also has
// "*MaxLength:". Without options, "*MaxValue:" gives a number and "*MaxLength:" a text, while an
// empty "*MaxValue:" leaves the plain base info.
TEST_F(DspInfoTest, TheFeaturesAttributesChooseTheKind)
{
    AddDuplex();
    AddPickOne("Tray", u"Tray", {{"T1", u"Tray 1"}}, "T1");
    model_.featureAttributes[{"Tray", "*MaxLength:"}] = {"31"};
    model_.featureAttributes[{"Copies", "*MaxValue:"}] = {"9999"};
    model_.featureAttributes[{"Name", "*MaxLength:"}] = {"63"};
    model_.featureAttributes[{"Empty", "*MaxValue:"}] = {""};
    struct Case {
        const char* feature;
        // Lambdas without captures convert to this pointer. The Duplex check also rules out
        // CDspInfo_SelectText, and the Empty check compares typeid because a dynamic_cast to the
        // base would accept every kind.
        bool (*is)(CDspInfo*);
    } cases[] = {
        {"Duplex", [](CDspInfo* i) { return dynamic_cast<Kvpf::CDspInfo_Select*>(i) != nullptr &&
                                            dynamic_cast<Kvpf::CDspInfo_SelectText*>(i) == nullptr; }},
        {"Tray", [](CDspInfo* i) { return dynamic_cast<Kvpf::CDspInfo_SelectText*>(i) != nullptr; }},
        {"Copies", [](CDspInfo* i) { return dynamic_cast<Kvpf::CDspInfo_Value*>(i) != nullptr; }},
        {"Name", [](CDspInfo* i) { return dynamic_cast<Kvpf::CDspInfo_Text*>(i) != nullptr; }},
        {"Empty", [](CDspInfo* i) { const CDspInfo& info = *i; return typeid(info) == typeid(CDspInfo); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CDspInfo> info(CDspInfo::CreateDspInfo(&dataMgr_, c.feature, nullptr));
        EXPECT_TRUE(c.is(info.get())) << c.feature;
    }
}

TEST_F(DspInfoTest, ConstraintCodesGiveTheFeatureAndOptionStates)
{
    AddDuplex();
    // The same code is given to the option "Long" and to the whole feature, and each has its own
    // expected state. Codes 2 and 3 depend on the warnings setting: shown, they keep their number
    // as the option state; hidden, both fall to 1. Code 7 touches only the feature, code 5 only
    // the option, and codes 8 and 9 touch both.
    struct Case {
        std::int32_t code;
        bool warnings;
        DWORD option;
        DWORD feature;
    } cases[] = {
        {0, true, 0, 0}, {1, true, 1, 0}, {2, true, 2, 0}, {2, false, 1, 0}, {3, true, 3, 0}, {3, false, 1, 0},
        {4, false, 3, 0}, {5, true, 4, 0}, {6, true, 0, 0}, {7, true, 0, 5}, {8, true, 6, 6}, {9, true, 7, 7},
    };
    for (const Case& c : cases) {
        model_.options["WarningDisplaying"] = c.warnings ? "Show" : "Hide";
        dataMgr_.constraints.optionCodes["Duplex"] = {{"Long", c.code}};
        dataMgr_.constraints.featureCodes["Duplex"] = c.code;
        auto info = Bound("Duplex");
        EXPECT_EQ(info->GetOptionState(1), c.option) << "code " << c.code << " warnings " << c.warnings;
        // "None" has no code of its own, so it stays at 0 whatever happens to "Long".
        EXPECT_EQ(info->GetOptionState(0), 0u);
        EXPECT_EQ(info->GetState(), c.feature) << "code " << c.code;
    }
}

TEST_F(DspInfoTest, NextEnabledIndexSkipsOptionsThatCannotBeChosen)
{
    AddDuplex("None");
    model_.options["WarningDisplaying"] = "Show";
    // With warnings shown, Long gets state 2 and Short state 6. Both are passed over, so the
    // search from None ends at Booklet, index 3.
    dataMgr_.constraints.optionCodes["Duplex"] = {{"Long", 2}, {"Short", 8}};
    auto info = Bound("Duplex");
    EXPECT_EQ(info->GetNextEnabledIndex(), 3u);
    model_.options["WarningDisplaying"] = "Hide";
    // Option states are kept in the info, so a changed setting counts only after this call. Long
    // then drops from state 2 to 1, which can be chosen, and the answer becomes 1.
    info->UpdateOptionStates();
    EXPECT_EQ(info->GetNextEnabledIndex(), 1u);
    // With all the others hidden the search finds nothing further and gives 0, the index of None.
    dataMgr_.constraints.optionCodes["Duplex"] = {{"Long", 9}, {"Short", 9}, {"Booklet", 9}};
    info->UpdateOptionStates();
    EXPECT_EQ(info->GetNextEnabledIndex(), 0u);
}

TEST_F(DspInfoTest, SelectingGoesThroughTheConstraintsOnlyForAnotherExistingOption)
{
    AddDuplex("Long");
    // Code 9 hides Short, leaving None, Long and Booklet at positions 0, 1 and 2. Position 3 is
    // therefore past the end, although the full list has an index 3.
    dataMgr_.constraints.optionCodes["Duplex"] = {{"Short", 9}};
    auto info = Bound("Duplex");
    ASSERT_EQ(info->GetCurrentIndex(), 1u);
    EXPECT_FALSE(info->SelectOption(nullptr, 1));  // already selected
    EXPECT_FALSE(info->SelectOption(nullptr, 3));  // past the enabled options
    EXPECT_EQ(info->GetCurrentIndex(), 1u);
    // Both refusals happen before the constraint engine is asked for a change.
    EXPECT_TRUE(dataMgr_.constrainedChanges.empty());
    // Position 2 counts only the options that are not hidden: "Booklet".
    EXPECT_TRUE(info->SelectOption(nullptr, 2));
    EXPECT_EQ(dataMgr_.constrainedChanges, (std::vector<std::pair<std::string, std::string>>{{"Duplex", "Booklet"}}));
    EXPECT_EQ(model_.options["Duplex"], "Booklet");
    // A current option that is not in the list selects index 0.
    model_.options["Duplex"] = "Unknown";
    // The model was changed behind the info's back, so the read reports a change even though the
    // new name is unknown.
    EXPECT_TRUE(info->UpdateValue());
    EXPECT_EQ(info->GetCurrentIndex(), 0u);
    // The no-option index names no option.
    EXPECT_EQ(info->GetOption(info->GetOptionCount()), "");
}

TEST_F(DspInfoTest, NumbersAndTextsTakeTheirLimitsFromTheDescription)
{
    model_.options["Copies"] = "12";
    model_.featureAttributes[{"Copies", "*MaxValue:"}] = {"9999"};
    model_.featureAttributes[{"Copies", "*MinValue:"}] = {"-1000"};
    auto number = Bound("Copies");
    EXPECT_EQ(number->GetMaxValue(), 9999);
    EXPECT_EQ(number->GetMinValue(), -1000);
    // "-1000" needs five characters, one more than "9999", so the minimum decides the length here.
    EXPECT_EQ(number->GetMaxLength(), 5u);
    EXPECT_EQ(number->GetNumber(), 12);
    // Setting the number already held is no change and returns false; 40 is one and reaches the
    // model as text.
    EXPECT_FALSE(number->SetNumber(nullptr, 12));
    EXPECT_TRUE(number->SetNumber(nullptr, 40));
    EXPECT_EQ(model_.options["Copies"], "40");

    // The current setting is the display text "Tray 2", not the option name "T2", and still leads
    // to index 1.
    AddPickOne("Tray", u"Tray", {{"T1", u"Tray 1"}, {"T2", u"Tray 2"}}, "Tray 2");
    model_.featureAttributes[{"Tray", "*MaxLength:"}] = {"31"};
    model_.featureAttributes[{"Tray", "*MinLength:"}] = {"1"};
    auto text = Bound("Tray");
    EXPECT_EQ(text->GetMaxLength(), 31u);
    EXPECT_EQ(text->GetMinLength(), 1u);
    EXPECT_EQ(text->GetText(), u"Tray 2");
    EXPECT_EQ(text->GetCurrentIndex(), 1u);
    // The index keeps following the text on a read that finds it unchanged.
    text->SetCurrentIndex(0);
    // False means the text did not change; the index that was moved to 0 is put right all the
    // same.
    EXPECT_FALSE(text->UpdateValue());
    EXPECT_EQ(text->GetCurrentIndex(), 1u);
    model_.options["Tray"] = "Own text";
    EXPECT_TRUE(text->UpdateValue());
    // A text that matches no option gets the no-option index, which equals the option count, here
    // 2.
    EXPECT_EQ(text->GetCurrentIndex(), text->GetOptionCount());
}

TEST_F(DspInfoTest, RebindingResetsTheStateAndReloadsOnlyAChangedList)
{
    AddDuplex();
    // Code 8 gives the feature state 6, so the 0 expected after the rebinding proves a reset.
    dataMgr_.constraints.featureCodes["Duplex"] = 8;
    auto info = Bound("Duplex");
    // Binding to the same feature again reports false because its option list is already loaded.
    EXPECT_FALSE(info->Initialize("Duplex"));
    EXPECT_FALSE(info->Refresh("Duplex"));
    AddPickOne("Staple", u"Staple", {{"Off", u"Off"}}, "Off");
    EXPECT_TRUE(info->Initialize("Staple"));
    EXPECT_EQ(info->GetState(), 0u);
    EXPECT_EQ(info->GetDisplayName(), u"Staple");
    // One option instead of Duplex's four shows that the list was replaced, not added to.
    EXPECT_EQ(info->GetOptionCount(), 1u);
}

}  // namespace
}  // namespace controlstest
