/*
 * Checks the constraint handler, which is built from a description's arrays and judges a selection
 * against the manager's settings. The selection is tried in a what-if layer; an array takes effect
 * when its other lines hold, and its code, message, causes and solutions go into the caller's
 * record. ApplySolutions follows those solutions from change to change until nothing more is
 * asked, a blocking code turns up or the chain gets too deep. Whole-feature codes are cached on
 * refresh or evaluated on demand. None of this commits anything, which ExpectModelUntouched
 * confirms.
 */
#include "csthandler.h"

#include <gtest/gtest.h>

#include "constraint_fixture.h"
#include "constraintaction.h"

namespace {

using namespace Kvpf;

// The tests see the keywords as codes: NORMAL 0, SILENTCHANGE 1, CHANGE 2, NOTALLOW 5, SHOW 6,
// HIDE 9. The line of the selected feature fires when the other lines of its array hold: Staple2
// on Postcard fires the second line of Postcard_Staple, with code 5 and the solution Staple.None.
// An exclamation mark turns a target round, so Staple.!@CanStaple means the options the macro does
// not return: with A3, all but None. Stapling names no option and is constrained as a whole.
constexpr const char* kHandlerArrays = R"dxd(*ConstraintMacro: CanStaple
{
    *Switch: PaperSize
    {
        *Case: .A3
        {
            *Return: .LIST(None)
        }
    }
    *Return: .LIST(None,Staple1,Staple2)
}
*ConstraintsArray: Finisher_Staple
{
    *Constraint: (Finisher.None,NORMAL,NONE,WARNING_101)
    *Constraint: (Staple.!None,HIDE,LIST(Staple.None),WARNING_101)
    *Constraint: (Stapling,HIDE,NONE,WARNING_101)
}
*ConstraintsArray: Postcard_Staple
{
    *Constraint: (PaperSize.Postcard,NOTALLOW,NONE,WARNING_125)
    *Constraint: (Staple.Staple2,NOTALLOW,LIST(Staple.None),WARNING_125)
}
*ConstraintsArray: Bin_Staple
{
    *Constraint: (OutputBin.CenterTray,CHANGE,LIST(Staple.None),WARNING_120)
    *Constraint: (Staple.!None,CHANGE,LIST(OutputBin.FinisherTray),WARNING_124)
}
*ConstraintsArray: Unknown_Condition
{
    *Constraint: (Tray9.Installed,NORMAL,NONE,W)
    *Constraint: (Duplex.ShortEdge,SHOW,NONE,WARNING_130)
}
*ConstraintsArray: Size_Staple
{
    *Constraint: (Staple.!@CanStaple,NOTALLOW,NONE,WARNING_150)
}
*ConstraintsArray: Duplex_OutputSize
{
    *Constraint: (Duplex.LongEdge,SILENTCHANGE,OutputPaperSize.CURRENT_PAPERSIZE,WARNING_151)
}
*ForcedConstraintsArray: Forced_Duplex
{
    *Constraint: (Staple.Staple1,SILENTCHANGE,LIST(Duplex.LongEdge),WARNING_140)
}
)dxd";

class CstHandlerTest : public cstfixture::ConstraintTest {
protected:
    void SetUp() override
    {
        ConstraintTest::SetUp();
        // With these two values neither Finisher_Staple nor Bin_Staple fires for a staple, so a
        // test switches either on by changing one setting.
        manager_.options["Finisher"] = "Inner";
        manager_.options["OutputBin"] = "FinisherTray";
        Load(kHandlerArrays);
    }
    void Load(std::string_view text)
    {
        Describe(text);
        handler_ = CCstHandler::Create(description_.get(), &manager_);
        ASSERT_NE(handler_, nullptr);
    }
    // Tentative values win over committed ones in the data model, so a trial value left behind
    // would falsify later evaluations.
    void ExpectModelUntouched()
    {
        EXPECT_TRUE(manager_.changes.empty()) << "the handler never commits";
        EXPECT_TRUE(handler_->GetDataModel()->GetTentativeValues().empty()) << "the what-if layer is left empty";
    }
    std::unique_ptr<CCstHandler> handler_;
};

TEST_F(CstHandlerTest, ACheckRecordsTheHighestCodeTheLastMessageCausesAndSolutions)
{
    // Staple2 now fires two arrays in turn: Postcard_Staple with 5 and WARNING_125, then
    // Bin_Staple with 2 and WARNING_124. The action keeps the higher code, the later message
    // overwrites the earlier, and causes and solutions add up from both. Code and message can thus
    // come from different arrays.
    manager_.options["PaperSize"] = "Postcard";
    manager_.options["OutputBin"] = "CenterTray";
    CWhyCstInfo why;
    EXPECT_TRUE(handler_->CheckSelectionFlagged("Staple", "Staple2", why));
    EXPECT_EQ(why.GetAction(), kCstActionNotAllowed);
    EXPECT_EQ(why.GetMessageName(), "WARNING_124") << "the last line that fired, not the highest";
    EXPECT_EQ(why.GetCauses(), (CstEntryList{{"PaperSize", "Postcard", 5}, {"OutputBin", "CenterTray", 2}}));
    EXPECT_EQ(why.GetSolutions(), (CstEntryList{{"Staple", "None", 5}, {"OutputBin", "FinisherTray", 2}}));
    ExpectModelUntouched();
}

TEST_F(CstHandlerTest, ChecksFollowTheSettings)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> settings;
        const char* feature;
        const char* option;
        std::int32_t code;
        const char* message;
    };
    // Staple1 in the base state still gets 1 from Forced_Duplex. Tray9 is absent from the model at
    // first, so its condition is dropped and ShortEdge gets 6; once the model has it as Removed,
    // the condition is tested, fails, and the code is 0.
    const Case cases[] = {
        {"nothing fires", {}, "Staple", "Staple1", 1, "WARNING_140"},
        {"no finisher hides stapling", {{"Finisher", "None"}}, "Staple", "Staple2", 9, "WARNING_101"},
        {"a condition on a feature the model lacks is left out", {}, "Duplex", "ShortEdge", 6, "WARNING_130"},
        {"a known feature without a value holds nothing", {{"Tray9", "Removed"}}, "Duplex", "ShortEdge", 0, ""},
        {"a macro target", {{"PaperSize", "A3"}}, "Staple", "Staple2", 5, "WARNING_150"},
        {"the option the line does not name", {}, "Staple", "None", 0, ""},
        {"a feature without lines", {}, "Color", "Mono", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto saved = manager_.options;
        for (const auto& [feature, option] : c.settings) manager_.options[feature] = option;
        CWhyCstInfo why;
        handler_->CheckSelectionFlagged(c.feature, c.option, why);
        EXPECT_EQ(why.GetAction(), c.code);
        EXPECT_EQ(why.GetMessageName(), c.message);
        manager_.options = saved;
    }
}

TEST_F(CstHandlerTest, AFiringForcedArrayHidesTheNormalOnesFromTheCheckButNotFromTheSwitchMap)
{
    // CenterTray lets Bin_Staple fire for Staple1 too, with code 2. The check still gives the
    // forced code 1, so a firing forced array replaces the normal ones, even with a lower code.
    manager_.options["OutputBin"] = "CenterTray";
    CWhyCstInfo checked;
    handler_->CheckSelectionFlagged("Staple", "Staple1", checked);
    EXPECT_EQ(checked.GetAction(), kCstActionSilentChange);
    EXPECT_EQ(checked.GetSolutions(), (CstEntryList{{"Duplex", "LongEdge", 1}}));

    CWhyCstInfo mapped;
    handler_->EvaluateSwitchMap("Staple", "Staple1", mapped);
    EXPECT_EQ(mapped.GetAction(), kCstActionChange);
    EXPECT_EQ(mapped.GetMessageName(), "WARNING_124");
    EXPECT_TRUE(handler_->GetDataModel()->GetSwitchMap() == nullptr);
}

TEST_F(CstHandlerTest, TheSwitchMapRecordsTheSwitchValuesOfFiringLines)
{
    // Size_Staple has a single line and so no cause to record; what makes it fire is the macro's
    // switch on PaperSize. The switch map keeps that value, A3, with the line's code 5, while a
    // plain check leaves the list empty.
    manager_.options["PaperSize"] = "A3";
    CWhyCstInfo checked;
    handler_->CheckSelectionFlagged("Staple", "Staple2", checked);
    EXPECT_TRUE(checked.GetSwitchValues().empty());

    CWhyCstInfo mapped;
    handler_->EvaluateSwitchMap("Staple", "Staple2", mapped);
    EXPECT_EQ(mapped.GetSwitchValues(), (CstEntryList{{"PaperSize", "A3", 5}}));
    ExpectModelUntouched();
}

TEST_F(CstHandlerTest, ResolutionsCollectEveryRequiredChange)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> settings;
        const char* feature;
        const char* option;
        bool resolved;
        CstEntryList items;
    };
    // The order of the items counts. A CHANGE puts its solution before the selection, so OutputBin
    // comes ahead of Staple, while a SILENTCHANGE adds its own after it, as Duplex does for
    // Staple1. CURRENT_PAPERSIZE becomes the paper set at that time, here Letter. A refusal
    // empties the list: with Finisher None, code 9 leaves no trace of the OutputBin change that
    // CenterTray asks for.
    const Case cases[] = {
        {"a change asks for another bin", {{"OutputBin", "CenterTray"}}, "Staple", "Staple2", true,
         {{"OutputBin", "FinisherTray", 0}, {"Staple", "Staple2", 0}}},
        {"the forced pass adds its consequences", {{"OutputBin", "CenterTray"}}, "Staple", "Staple1", true,
         {{"OutputBin", "FinisherTray", 0}, {"Staple", "Staple1", 0}, {"Duplex", "LongEdge", 0}}},
        {"a solution read when the line fires", {{"PaperSize", "Letter"}}, "Duplex", "LongEdge", true,
         {{"Duplex", "LongEdge", 0}, {"OutputPaperSize", "Letter", 0}}},
        {"a blocking code refuses", {{"PaperSize", "Postcard"}}, "Staple", "Staple2", false, {}},
        {"a blocked consequence refuses", {{"OutputBin", "CenterTray"}, {"Finisher", "None"}}, "Staple",
         "Staple2", false, {}},
        {"codes 6 and 7 neither block nor change", {}, "Duplex", "ShortEdge", true, {{"Duplex", "ShortEdge", 0}}},
        {"a pseudo-feature the model lacks", {}, "Printing", "START", true, {{"Printing", "START", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto saved = manager_.options;
        for (const auto& [feature, option] : c.settings) manager_.options[feature] = option;
        CFinalSolutionsInfo solutions;
        EXPECT_EQ(handler_->ApplySolutions(c.feature, c.option, solutions), c.resolved);
        EXPECT_EQ(solutions.GetItems(), c.items);
        ExpectModelUntouched();
        manager_.options = saved;
    }
}

TEST_F(CstHandlerTest, ChainsOfChangesStopAtTwentyLevels)
{
    // Four lines that keep changing each other's features never settle.
    Load(R"dxd(*ConstraintsArray: A
{
    *Constraint: (Duplex.LongEdge,CHANGE,LIST(Staple.None),W)
}
*ConstraintsArray: B
{
    *Constraint: (Staple.None,CHANGE,LIST(Duplex.ShortEdge),W)
}
*ConstraintsArray: C
{
    *Constraint: (Duplex.ShortEdge,CHANGE,LIST(Staple.Staple2),W)
}
*ConstraintsArray: D
{
    *Constraint: (Staple.Staple2,CHANGE,LIST(Duplex.LongEdge),W)
}
)dxd");
    // Selecting LongEdge asks for Staple None, that for ShortEdge, that for Staple2 and that for
    // LongEdge again. The arrays have one line each, so no condition ends the round; the depth
    // limit does, and the result is a refusal without items.
    manager_.options["Staple"] = "Staple1";
    CFinalSolutionsInfo cycle;
    EXPECT_FALSE(handler_->ApplySolutions("Duplex", "LongEdge", cycle));
    EXPECT_TRUE(cycle.GetItems().empty());
    ExpectModelUntouched();

    // A straight chain F0 -> F1 -> ... resolves while its last change sits
    // at depth 19.
    for (const auto& [length, resolved] : {std::pair{19, true}, std::pair{20, false}}) {
        // Each array makes one feature ask for the next. Length 19 ends with F19 at depth 19,
        // counting F0 as depth 0, and gives 20 items with the selection; length 20 needs F20 at
        // depth 20 and is refused.
        std::string text;
        for (int i = 0; i < length; ++i)
            text += "*ConstraintsArray: F" + std::to_string(i) + "\n{\n    *Constraint: (F" + std::to_string(i) +
                    ".On,CHANGE,LIST(F" + std::to_string(i + 1) + ".On),W)\n}\n";
        Load(text);
        CFinalSolutionsInfo chain;
        EXPECT_EQ(handler_->ApplySolutions("F0", "On", chain), resolved) << length;
        EXPECT_EQ(chain.GetItems().size(), resolved ? static_cast<std::size_t>(length + 1) : 0u) << length;
    }
}

TEST_F(CstHandlerTest, WholeFeatureCodesComeFromLinesWithoutTarget)
{
    // For Stapling, both other lines of Finisher_Staple have to hold: a staple other than None as
    // well as a missing finisher.
    manager_.options["Staple"] = "Staple1";
    EXPECT_TRUE(handler_->RefreshConstrainedFeatures());
    EXPECT_EQ(handler_->GetFeatureConstraint("Stapling"), 0) << "the finisher is there";

    manager_.options["Finisher"] = "None";
    EXPECT_EQ(handler_->GetFeatureConstraint("Stapling"), 0) << "the cache changes only on refresh";
    handler_->RefreshConstrainedFeatures();
    EXPECT_EQ(handler_->GetFeatureConstraint("Stapling"), 9);
    EXPECT_EQ(handler_->GetFeatureConstraint("Staple"), 0);
}

// A feature's whole-feature code asked for the settings now, reading only
// its own arrays, is the one a refresh records, the forced arrays' merged
// over the normal ones' as the refresh merges them, in every state.
TEST_F(CstHandlerTest, AWholeFeatureCodeAskedNowIsTheRefreshs)
{
    // The arrays meet on the same features: with no finisher and A3, Stapling gets HIDE and
    // DIMOUT, and Tray gets NOTALLOW from a normal array but SHOW and HIDE from forced ones. Both
    // ways of asking have to merge these alike.
    Load(R"dxd(*ConstraintsArray: NoFinisher
{
    *Constraint: (Finisher.None,NORMAL,NONE,W)
    *Constraint: (Stapling,HIDE,NONE,W)
    *Constraint: (Punch,DIMOUT,NONE,W)
}
*ConstraintsArray: BigPaper
{
    *Constraint: (PaperSize.A3,NORMAL,NONE,W)
    *Constraint: (Stapling,DIMOUT,NONE,W)
    *Constraint: (Tray,NOTALLOW,NONE,W)
}
*ForcedConstraintsArray: ForcedNoFinisher
{
    *Constraint: (Finisher.None,NORMAL,NONE,W)
    *Constraint: (Punch,NORMAL,NONE,W)
    *Constraint: (Tray,SHOW,NONE,W)
}
*ForcedConstraintsArray: ForcedBigPaper
{
    *Constraint: (PaperSize.A3,NORMAL,NONE,W)
    *Constraint: (Tray,HIDE,NONE,W)
    *Constraint: (Staple.Staple1,NOTALLOW,NONE,W)
}
)dxd");
    for (const char* finisher : {"None", "Inner"})
        for (const char* paper : {"A3", "A4"}) {
            manager_.options["Finisher"] = finisher;
            manager_.options["PaperSize"] = paper;
            handler_->RefreshConstrainedFeatures();
            for (const char* feature : {"Stapling", "Punch", "Tray", "Staple", "Finisher", "Nowhere"})
                EXPECT_EQ(handler_->EvaluateFeatureConstraint(feature), handler_->GetFeatureConstraint(feature))
                    << feature << " with Finisher " << finisher << " and PaperSize " << paper;
        }
    // Asked now, it follows the settings without a refresh.
    manager_.options["Finisher"] = "None";
    // The last refresh saw Inner with A4, where no array holds for Stapling, so HIDE cannot come
    // from the cache.
    manager_.options["PaperSize"] = "A4";
    EXPECT_GE(handler_->EvaluateFeatureConstraint("Stapling"), kCstActionHide);
    ExpectModelUntouched();
}

// Why a feature is constrained as a whole: the code and message of its line
// and the settings of the other lines of its array, while that array holds.
TEST_F(CstHandlerTest, AWholeFeatureConstraintIsExplainedByTheSettingsOfItsArray)
{
    manager_.options["Staple"] = "Staple1";
    CWhyCstInfo why;
    EXPECT_FALSE(handler_->ExplainFeatureConstraint("Stapling", why)) << "the finisher is there";
    EXPECT_TRUE(why.GetCauses().empty());

    manager_.options["Finisher"] = "None";
    ASSERT_TRUE(handler_->ExplainFeatureConstraint("Stapling", why));
    EXPECT_EQ(why.GetAction(), kCstActionHide);
    EXPECT_EQ(why.GetMessageName(), "WARNING_101");
    // Each cause carries the code of its own line: 0 from the NORMAL line of Finisher, 9 from the
    // HIDE line of Staple.
    EXPECT_EQ(why.GetCauses(), (CstEntryList{{"Finisher", "None", 0}, {"Staple", "Staple1", kCstActionHide}}));
    CWhyCstInfo options;
    EXPECT_FALSE(handler_->ExplainFeatureConstraint("Staple", options)) << "its lines constrain options only";
    ExpectModelUntouched();
}

TEST_F(CstHandlerTest, ConstrainedOptionsKeepTheHigherCodeWithItsMessage)
{
    manager_.options["PaperSize"] = "Postcard";
    manager_.options["OutputBin"] = "CenterTray";
    CCstOptionsInfo options;
    // Staple2 gets 5 from Postcard_Staple and 2 from Bin_Staple; the 5 stays and keeps
    // WARNING_125, unlike in a check, where the later message wins. Staple1 gets 2 from
    // Bin_Staple, which the forced 1 with WARNING_140 then replaces.
    handler_->CollectConstrainedOptions("Staple", options);
    EXPECT_EQ(options.GetItems(),
              (std::vector<CCstOptionsInfo::Item>{{"Staple2", 5, "WARNING_125"}, {"Staple1", 1, "WARNING_140"}}))
        << "normal lines keep the higher code; a forced code replaces a code below 5";
    ExpectModelUntouched();
}

TEST_F(CstHandlerTest, ForcedWholeFeatureCodesAreLaidOverTheNormalOnes)
{
    Load(R"dxd(*ConstraintsArray: N1
{
    *Constraint: (Stapling,HIDE,NONE,W)
}
*ConstraintsArray: N2
{
    *Constraint: (Punching,SILENTCHANGE,NONE,W)
}
*ForcedConstraintsArray: F1
{
    *Constraint: (Stapling,CHANGE,NONE,W)
}
*ForcedConstraintsArray: F2
{
    *Constraint: (Punching,DIMOUT,NONE,W)
}
*ForcedConstraintsArray: F3
{
    *Constraint: (Folding,NORMAL,NONE,W)
}
)dxd");
    // A forced code does not simply win: Stapling keeps 9 against a forced 2, while Punching goes
    // from 1 to 8. Folding has no normal line and is listed with its forced 0, so an entry does
    // not by itself mean a constraint.
    CCstFeaturesInfo features;
    handler_->CollectConstrainedFeatures(features);
    EXPECT_EQ(features.GetItems(),
              (std::vector<CCstFeaturesInfo::Item>{{"Stapling", 9}, {"Punching", 8}, {"Folding", 0}}));
}

TEST_F(CstHandlerTest, ActionsAreChosenByTheCheckedCode)
{
    manager_.options["PaperSize"] = "Postcard";
    CWhyCstInfo why;
    // The check runs inside this call and fills the record, so the caller needs no separate one.
    // Postcard gives code 5, which picks the class of the action.
    auto action = handler_->CreateActionFor("Staple", "Staple2", why);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetCode(), kCstActionNotAllowed);
    EXPECT_NE(dynamic_cast<CConstraintAction_NotAllow*>(action.get()), nullptr);
    EXPECT_EQ(why.GetMessageName(), "WARNING_125") << "the record is filled";
    EXPECT_FALSE(action->ExecuteWithoutMessages("Staple", "Staple2", &manager_, handler_.get()));
    ExpectModelUntouched();
}

TEST_F(CstHandlerTest, MacrosEvaluateAgainstTheCurrentSettings)
{
    std::list<std::string> options;
    // The paper is not A3, so the switch is passed over and the macro's last return counts. A text
    // without a leading @ is not taken as a macro, and an undefined macro fails as well; neither
    // adds to the list.
    EXPECT_TRUE(handler_->EvaluateMacro("@CanStaple", "Staple", options));
    EXPECT_EQ(options, (std::list<std::string>{"None", "Staple1", "Staple2"}));
    std::list<std::string> none;
    EXPECT_FALSE(handler_->EvaluateMacro(".None", "Staple", none));
    EXPECT_FALSE(handler_->EvaluateMacro("@Missing", "Staple", none));
    EXPECT_TRUE(none.empty());
}

TEST_F(CstHandlerTest, LinesOfFewerThanThreeFieldsAreLeftOut)
{
    Load(R"dxd(*ConstraintsArray: Short
{
    *Constraint: (Staple.Staple2,NOTALLOW)
    *Constraint: (PaperSize.A4,UNKNOWN,NONE,W)
    *Constraint: (Staple.Staple1,NOTALLOW,NONE,WARNING_113)
}
)dxd");
    // The two-field line goes, the array stays. Had the line been kept, Staple.Staple2 would be a
    // condition that selecting Staple1 cannot meet, and the 5 below would not come about.
    ASSERT_EQ(handler_->GetArrays(false).size(), 1u);
    EXPECT_EQ(handler_->GetArrays(false).front()->GetLines().size(), 2u);
    const std::pair<const char*, std::int32_t> cases[] = {{"Staple2", 0}, {"Staple1", 5}};
    for (const auto& [option, code] : cases) {
        CWhyCstInfo why;
        handler_->CheckSelectionFlagged("Staple", option, why);
        EXPECT_EQ(why.GetAction(), code) << option;
    }
    CWhyCstInfo why;
    handler_->CheckSelectionFlagged("PaperSize", "A4", why);
    EXPECT_EQ(why.GetAction(), 0) << "an unknown keyword makes a pure condition";
    manager_.options["PaperSize"] = "A3";
    handler_->CheckSelectionFlagged("Staple", "Staple1", why);
    EXPECT_EQ(why.GetAction(), 0) << "the condition no longer holds";
}

TEST_F(CstHandlerTest, ADescriptionWithoutArraysConstrainsNothing)
{
    Load("*Feature: Staple\n{\n    *Option: None\n}\n");
    CWhyCstInfo why;
    handler_->CheckSelectionFlagged("Staple", "Staple1", why);
    EXPECT_EQ(why.GetAction(), 0);
    CFinalSolutionsInfo solutions;
    // With no array to object, the selection itself is the whole solution.
    EXPECT_TRUE(handler_->ApplySolutions("Staple", "Staple1", solutions));
    EXPECT_EQ(solutions.GetItems(), (CstEntryList{{"Staple", "Staple1", 0}}));
    // Without a description there is no handler, so callers have to test the pointer.
    EXPECT_EQ(CCstHandler::Create(nullptr, &manager_), nullptr);
}

}  // namespace
