// The rules every road applies in one place: the document sheet's opening
// rules, the output-bin rule and the job-start rules, over a small
// description; each change comes back with the settings that made its rule
// act, and is said in one sentence.
#include "settingsrules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "constraint_fixture.h"
#include "csthandler.h"
#include "cstlockcheck.h"

namespace Kvpf {

// A change as a failed comparison shows it.
void PrintTo(const RuleChange& change, std::ostream* out)
{
    *out << "rule " << change.rule << " " << change.feature << " " << change.before << " -> " << change.after
         << " causes";
    for (const CstEntry& cause : change.causes) *out << " " << cause.feature << "=" << cause.option;
}

}  // namespace Kvpf

namespace {

using namespace Kvpf;

constexpr const char* kRules = R"dxd(*ConstraintMacro: CM_PunchHoles
{
    *Switch: PunchUnit
    {
        *Case: .TwoHoles
        {
            *Return: .LIST(None,TwoHole)
        }
    }
    *Return: .LIST(None)
}
*ConstraintsArray: DocProp_NoFinisher_Staple
{
    *Constraint: (DocProp.OPEN,SILENTCHANGE,LIST(StapleInMenu.Off),)
    *Constraint: (Finisher.None,NORMAL,NONE,)
    *Constraint: (StapleInMenu.!Off,NORMAL,NONE,)
}
*ConstraintsArray: DocProp_PunchUnit_Punch
{
    *Constraint: (DocProp.OPEN,SILENTCHANGE,LIST(PunchHoleInMenu.None),)
    *Constraint: (PunchHoleInMenu.!@CM_PunchHoles,NORMAL,NONE,)
}
*ConstraintsArray: StapleOff_Offset
{
    *Constraint: (StapleInMenu.Off,SILENTCHANGE,LIST(OffsetStacking.None),)
    *Constraint: (OffsetStacking.OffsetPerSet,NORMAL,NONE,)
}
*ConstraintsArray: NormalLayout_BookletFinishing
{
    *Constraint: (PageLayout.!Booklet,NORMAL,NONE,)
    *Constraint: (BookletFinishing,HIDE,NONE,)
}
*ConstraintsArray: Printing_NoFinisher_Toner
{
    *Constraint: (Printing.START,SILENTCHANGE,LIST(TonerSave.On),)
    *Constraint: (Finisher.None,NORMAL,NONE,)
    *Constraint: (TonerSave.Off,NORMAL,NONE,)
}
)dxd";

// A data manager over the map model with a real constraint handler, whose
// texts are tagged "<ID %1|%2|%3>" so that a sentence shows its id.
class RulesDataMgr : public testsupport::NamedMapDataMgr {
public:
    using NamedMapDataMgr::NamedMapDataMgr;

    ICstHandler* handler = nullptr;

    ICstHandler* GetCstHandler() override { return handler; }
    bool CheckSelectionWithConstraints(void*, DWORD, const std::string& feature, const std::string& option,
                                       CFinalSolutionsInfo& solutions) override
    {
        return ResolveAndCheckLocks(*handler, feature, option, solutions);
    }
    bool LoadDescriptionString(DWORD id, std::u16string& text) override
    {
        if (id < 4260 || id > 4262) return false;
        const std::string tagged = "<" + std::to_string(id) + " %1|%2|%3>";
        text.assign(tagged.begin(), tagged.end());
        return true;
    }
};

class SettingsRulesTest : public cstfixture::ConstraintTest {
protected:
    void SetUp() override
    {
        ConstraintTest::SetUp();
        Describe(kRules);
        handler_ = CCstHandler::Create(description_.get(), &manager_);
        ASSERT_NE(handler_, nullptr);
        data_.handler = handler_.get();
        data_.featureNames = {{"StapleInMenu", u"Staple"}, {"PunchHoleInMenu", u"Punch"}, {"Finisher", u"Finisher"},
                              {"PunchUnit", u"Punch Unit"}, {"OffsetStacking", u"Offset"},
                              {"OutputBin", u"Output Tray"}, {"TonerSave", u"Toner Save"},
                              {"BookletFinishing", u"Booklet Finishing"}, {"PageLayout", u"Page Layout"}};
        data_.optionNames = {{{"StapleInMenu", "Staple1"}, u"1 Staple"}, {{"StapleInMenu", "Off"}, u"Off"},
                             {{"Finisher", "None"}, u"Not Installed"}, {{"PunchUnit", "None"}, u"Not Installed"},
                             {{"PunchHoleInMenu", "FourHole"}, u"4 Holes"}, {{"PunchHoleInMenu", "None"}, u"Off"},
                             {{"OffsetStacking", "OffsetPerSet"}, u"Each Set"}, {{"OffsetStacking", "None"}, u"Off"},
                             {{"OutputBin", "FinisherTray"}, u"Finisher Tray"},
                             {{"OutputBin", "CenterTray"}, u"Center Tray"},
                             {{"BookletFinishing", "FoldAndStaple"}, u"Fold and Staple"},
                             {{"BookletFinishing", "Off"}, u"Off"}, {{"PageLayout", "None"}, u"Normal"}};
        // What a printer kept while it had its finisher and punch unit.
        manager_.options = {{"Finisher", "None"},     {"PunchUnit", "None"},       {"StapleInMenu", "Staple1"},
                            {"PunchHoleInMenu", "FourHole"}, {"OffsetStacking", "OffsetPerSet"},
                            {"OutputBin", "FinisherTray"},   {"OutputMethod", "None"}, {"TonerSave", "Off"},
                            {"PageLayout", "None"},          {"Stacker", "False"}};
    }

    // The changes in the order of their rules; within the opening rules by
    // feature.
    static RuleChanges Sorted(RuleChanges changes)
    {
        std::stable_sort(changes.begin(), changes.end(), [](const RuleChange& a, const RuleChange& b) {
            return a.rule == b.rule && a.rule == kRuleDocPropOpen ? a.feature < b.feature : false;
        });
        return changes;
    }

    // The rules with one array more, over a booklet finishing whose default
    // is "Off" and which a job carries.
    void DescribeWithArray(const char* array)
    {
        Describe(std::string(kRules) + array);
        handler_ = CCstHandler::Create(description_.get(), &manager_);
        ASSERT_NE(handler_, nullptr);
        data_.handler = handler_.get();
        manager_.featureAttributes[{"BookletFinishing", "DefaultOption"}] = {"Off"};
        manager_.featureAttributes[{"BookletFinishing", "*OEMDataType:"}] = {"OEMDM_MUST"};
    }

    std::unique_ptr<CCstHandler> handler_;
    RulesDataMgr data_{&manager_};
};

TEST_F(SettingsRulesTest, EachRuleAppliesItsChangesAndNamesTheSettingsThatMadeItAct)
{
    RuleChanges changes;
    ASSERT_TRUE(ApplySettingsRules(data_, kRulesOfJobStart, &changes));
    EXPECT_EQ(Sorted(changes),
              (RuleChanges{
                  // A consequence of another change of the same rules names
                  // no cause of its own.
                  {kRuleDocPropOpen, "OffsetStacking", "OffsetPerSet", "None", {}},
                  // A macro's switch is a cause: the punch unit.
                  {kRuleDocPropOpen, "PunchHoleInMenu", "FourHole", "None", {{"PunchUnit", "None", 0}}},
                  {kRuleDocPropOpen, "StapleInMenu", "Staple1", "Off", {{"Finisher", "None", 0}}},
                  {kRuleOutputBin, "OutputBin", "FinisherTray", "CenterTray", {{"Finisher", "None", 0}}},
                  {kRulePrintingStart, "TonerSave", "Off", "On", {{"Finisher", "None", 0}}},
              }));
    for (const RuleChange& change : changes)
        EXPECT_EQ(manager_.options[change.feature], change.after) << change.feature;

    // Applied again, the rules find nothing more to change.
    RuleChanges again;
    ASSERT_TRUE(ApplySettingsRules(data_, kRulesOfJobStart, &again));
    EXPECT_TRUE(again.empty());
}

TEST_F(SettingsRulesTest, ARunAppliesOnlyTheRulesItIsGiven)
{
    RuleChanges changes;
    ASSERT_TRUE(ApplySettingsRules(data_, kRuleOutputBin, &changes));
    // The tray follows the settings that decide it, the staple, holes and
    // offset the opening rules would take off among them.
    EXPECT_EQ(changes, (RuleChanges{{kRuleOutputBin, "OutputBin", "FinisherTray", "CenterTray",
                                     {{"Finisher", "None", 0},
                                      {"StapleInMenu", "Staple1", 0},
                                      {"PunchHoleInMenu", "FourHole", 0},
                                      {"OffsetStacking", "OffsetPerSet", 0}}}}));
    EXPECT_EQ(manager_.options["StapleInMenu"], "Staple1");
    EXPECT_EQ(manager_.options["TonerSave"], "Off");
}

// The sheet refuses an opening resolution that would change a printer
// setting the administrator fixed: nothing of it is applied, and the run
// ends there.
TEST_F(SettingsRulesTest, AnOpeningCheckThatRefusesLeavesTheSettingsAndEndsTheRun)
{
    CSettingsRules rules(data_);
    CstEntryList offered;
    rules.SetOpeningCheck([&](bool, const CFinalSolutionsInfo& solutions) {
        offered = solutions.GetItems();
        return false;
    });
    EXPECT_FALSE(rules.Apply(kRulesOfJobStart));
    EXPECT_TRUE(rules.Changes().empty());
    EXPECT_NE(std::find_if(offered.begin(), offered.end(),
                           [](const CstEntry& item) { return item.feature == "StapleInMenu" && item.option == "Off"; }),
              offered.end());
    EXPECT_EQ(manager_.options["StapleInMenu"], "Staple1");
    EXPECT_EQ(manager_.options["OutputBin"], "FinisherTray");
}

// A value the constraints hide is not used when a job starts: a setting
// the job carries takes its default, and the change names the settings
// that hide it. The sheet's own rules keep it, as the sheet keeps what it
// hides; the printer's settings describe the device, not the job.
TEST_F(SettingsRulesTest, AJobStartLeavesAHiddenValueOutWhereTheSheetKeepsIt)
{
    struct Case {
        const char* name;
        const char* layout;
        const char* storage;
        const char* kept;
        unsigned rules;
        const char* taken;
    };
    const Case cases[] = {
        {"hidden, in the devmode", "None", "OEMDM_MUST", "FoldAndStaple", kRulesOfJobStart, "Off"},
        {"hidden, kept beside the devmode", "None", "OEMDM", "Fold", kRulesOfJobStart, "Off"},
        {"hidden, the rule alone", "None", "OEMDM_MUST", "Fold", kRuleHidden, "Off"},
        {"shown", "Booklet", "OEMDM_MUST", "FoldAndStaple", kRulesOfJobStart, "FoldAndStaple"},
        {"hidden at its default", "None", "OEMDM_MUST", "Off", kRulesOfJobStart, "Off"},
        {"hidden, a printer's setting", "None", "PRINTERDATA", "FoldAndStaple", kRulesOfJobStart, "FoldAndStaple"},
        {"hidden, the sheet's opening", "None", "OEMDM_MUST", "FoldAndStaple", kRulesOfOpening, "FoldAndStaple"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager_.options["PageLayout"] = c.layout;
        manager_.options["BookletFinishing"] = c.kept;
        manager_.featureAttributes[{"BookletFinishing", "DefaultOption"}] = {"Off"};
        manager_.featureAttributes[{"BookletFinishing", "*OEMDataType:"}] = {c.storage};
        RuleChanges changes;
        ASSERT_TRUE(ApplySettingsRules(data_, c.rules, &changes));
        EXPECT_EQ(manager_.options["BookletFinishing"], c.taken);
        std::erase_if(changes, [](const RuleChange& change) { return change.feature != "BookletFinishing"; });
        if (std::string(c.kept) == c.taken)
            EXPECT_TRUE(changes.empty());
        else
            EXPECT_EQ(changes, (RuleChanges{{kRuleHidden, "BookletFinishing", c.kept, "Off", {{"PageLayout", "None", 0}}}}));
    }
}

// A job-start rule that hides a setting lets the hidden values be taken
// again after it: what the job then hides is not used either.
TEST_F(SettingsRulesTest, AValueAJobStartRuleHidesIsLeftOutToo)
{
    ASSERT_NO_FATAL_FAILURE(DescribeWithArray(R"dxd(*ConstraintsArray: Printing_NoFinisher_Layout
{
    *Constraint: (Printing.START,SILENTCHANGE,LIST(PageLayout.None),)
    *Constraint: (Finisher.None,NORMAL,NONE,)
    *Constraint: (PageLayout.Booklet,NORMAL,NONE,)
}
)dxd"));
    manager_.options["PageLayout"] = "Booklet";
    manager_.options["BookletFinishing"] = "Fold";
    RuleChanges changes;
    ASSERT_TRUE(ApplySettingsRules(data_, kRulesOfJobStart, &changes));
    std::erase_if(changes, [](const RuleChange& change) {
        return change.feature != "PageLayout" && change.feature != "BookletFinishing";
    });
    EXPECT_EQ(changes, (RuleChanges{{kRulePrintingStart, "PageLayout", "Booklet", "None", {{"Finisher", "None", 0}}},
                                    {kRuleHidden, "BookletFinishing", "Fold", "Off", {{"PageLayout", "None", 0}}}}));
    EXPECT_EQ(manager_.options["BookletFinishing"], "Off");
}

// A value a job-start rule sets that the settings hide is put back to its
// default, and the job-start list handed on to the core's features holds
// that default, so that setting the list again keeps it.
TEST_F(SettingsRulesTest, AJobStartValueTheSettingsHideIsHandedOnAsItsDefault)
{
    ASSERT_NO_FATAL_FAILURE(DescribeWithArray(R"dxd(*ConstraintsArray: Printing_NoFinisher_Fold
{
    *Constraint: (Printing.START,SILENTCHANGE,LIST(BookletFinishing.Fold),)
    *Constraint: (Finisher.None,NORMAL,NONE,)
    *Constraint: (BookletFinishing.Off,NORMAL,NONE,)
}
)dxd"));
    const struct {
        const char* name;
        const char* layout;
        const char* handedOn;
    } cases[] = {
        {"hidden: its default", "None", "Off"},
        {"shown: the job-start value", "Booklet", "Fold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager_.options["PageLayout"] = c.layout;
        manager_.options["BookletFinishing"] = "Off";
        CSettingsRules rules(data_);
        ASSERT_TRUE(rules.Apply(kRulesOfJobStart));
        EXPECT_TRUE(rules.JobStartSolutions().ContainsSolution("BookletFinishing", c.handedOn));
        for (const CstEntry& item : rules.JobStartSolutions().GetItems()) data_.SetOptionA(item.feature, item.option);
        EXPECT_EQ(manager_.options["BookletFinishing"], c.handedOn);
    }
}

TEST_F(SettingsRulesTest, EachChangeIsOneSentenceOfItsRulesText)
{
    const std::pair<RuleChange, std::u16string> cases[] = {
        {{kRuleDocPropOpen, "StapleInMenu", "Staple1", "Off", {{"Finisher", "None", 0}}},
         u"<4260 Staple: 1 Staple|Off|Finisher: Not Installed>"},
        {{kRulePrintingStart, "PunchHoleInMenu", "FourHole", "None", {{"PunchUnit", "None", 0}, {"Finisher", "None", 0}}},
         u"<4260 Punch: 4 Holes|Off|Punch Unit: Not Installed, Finisher: Not Installed>"},
        {{kRuleOutputBin, "OutputBin", "FinisherTray", "CenterTray", {{"Finisher", "None", 0}}},
         u"<4261 Output Tray: Finisher Tray|Center Tray|Finisher: Not Installed>"},
        {{kRuleDocPropOpen, "OffsetStacking", "OffsetPerSet", "None", {}}, u"<4262 Offset: Each Set|Off|>"},
        {{kRuleHidden, "BookletFinishing", "FoldAndStaple", "Off", {{"PageLayout", "None", 0}}},
         u"<4260 Booklet Finishing: Fold and Staple|Off|Page Layout: Normal>"},
    };
    for (const auto& [change, text] : cases) EXPECT_EQ(RuleChangeText(data_, change), text) << change.feature;
}

// A change a sheet gives out as a note comes back whole from the note's
// one line, whatever bytes its values hold; a line that is no such note
// gives nothing.
TEST(RuleChangeNoteTest, AChangeComesBackWholeFromItsNoteAndAnyOtherLineGivesNothing)
{
    const RuleChange changes[] = {
        {kRuleDocPropOpen, "StapleInMenu", "Staple1", "Off", {{"Finisher", "None", 0}}},
        {kRuleOutputBin, "OutputBin", "", "CenterTray", {{"Finisher", "None", 0}, {"PunchUnit", "Two Holes", 0}}},
        {kRulePrintingStart, "Offset", "Each Set", "Off", {}},
        {kRuleHidden, "BookletFinishing", "Fold", "Off", {{"PageLayout", "None", 0}}},
        // Separators, the escape itself, control bytes and UTF-8 in values.
        {kRuleSelection, "Mail%Box", "a=b,c d", "x\ty\x01\x7F%41", {{"Name, Full", "J\xC3\xBCrgen = 100%", 0}}},
    };
    for (const RuleChange& change : changes) {
        const std::string note = RuleChangeNote(change);
        EXPECT_EQ(note.rfind(kRuleChangeNotePrefix, 0), 0u) << note;
        EXPECT_EQ(note.find_first_of("\r\n"), std::string::npos) << note;
        EXPECT_EQ(ReadRuleChangeNote(note), change) << note;
    }
    EXPECT_EQ(RuleChangeNote(changes[0]), "Rule change: 1 StapleInMenu Staple1 Off Finisher=None");
    const char* const others[] = {
        "",
        "Devmode: dmCopies 0 is no value of Copies",
        "Rule change: 1 StapleInMenu Staple1 Off",               // a field short
        "Rule change: 1 StapleInMenu Staple1 Off  ",             // a field more
        "Rule change: 3 StapleInMenu Staple1 Off ",              // no rule 3
        "Rule change: 1  Staple1 Off ",                          // no feature
        "Rule change: 1 StapleInMenu Staple1 Off Finisher",      // a cause without its option
        "Rule change: 1 StapleInMenu Staple%4 Off ",             // an escape cut short
        "Rule change: 1 StapleInMenu Staple%g1 Off ",            // no hexadecimal escape
        "Rule change: 1 StapleInMenu Staple1 Off Finisher=None=C",  // a separator left in a field
    };
    for (const char* other : others) EXPECT_EQ(ReadRuleChangeNote(other), std::nullopt) << other;
}

}  // namespace
