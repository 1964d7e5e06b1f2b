/*
 * Checks how a job's output bin follows from its finishing settings. ReadFinishingState turns the
 * manager's options into a FinishingState, ChooseOutputBin maps that state to a bin, and
 * ApplySolutions proposes the bin when it differs from the current OutputBin and the model's tray
 * list does not rule it out. SettingsAgainst asks the reverse question: which settings keep the
 * job from a given tray. The handler is built once per test, and the tests then change manager_
 * beneath it; where dimmed or hidden features matter, its cached codes are refreshed first.
 */
#include "csthandler_outputbin.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "constraint_fixture.h"
#include "csthandler.h"

namespace {

using namespace Kvpf;

// The macro lists the papers that finisher A takes: in the bin table A3 reaches FinisherTray,
// while A5, missing from the list, goes to SideTray. The array dims StapleInMenu as a whole when
// PaperType is OHP; its first line is a mere condition, as NORMAL puts no constraint on the paper.
constexpr const char* kOutputBinMacros = R"dxd(*ConstraintMacro: CM_PaperSize_All_CanOutput_OutputBin_AFinisher
{
    *Return: .LIST(A3,A4)
}
*ConstraintsArray: OHP_Staple
{
    *Constraint: (PaperType.OHP,NORMAL,NONE,)
    *Constraint: (StapleInMenu,DIMOUT,NONE,)
}
)dxd";

class OutputBinTest : public cstfixture::ConstraintTest {
protected:
    void SetUp() override
    {
        ConstraintTest::SetUp();
        // Create is handed description_, so the text has to be described first.
        Describe(kOutputBinMacros);
        handler_ = CCstHandler::Create(description_.get(), &manager_);
        ASSERT_NE(handler_, nullptr);
    }
    // The checks take this as a raw pointer, so it has to outlive them.
    std::unique_ptr<CCstHandler> handler_;
};

TEST_F(OutputBinTest, FinishingStatesChooseTheirBins)
{
    // The state is passed in ready made; settings and globals supply what ChooseOutputBin still
    // reads from the manager, such as JobType or the paper sizes. Fields a row leaves out keep the
    // defaults of FinishingState, and mailboxUnit defaults to true: the first row gets MainBin3
    // without naming it.
    struct Case {
        const char* name;
        FinishingState state;
        std::map<std::string, std::string> settings;
        std::map<std::string, std::string> globals;
        const char* bin;
    };
    // With finisher 3 this moves a job without staple or punch from TopTray to CenterTrayALT; a
    // punched one still goes to TopTray.
    const std::map<std::string, std::string> centerDefault = {{"*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:", "True"}};
    // The output method is looked at before the finisher: 5 gives MainBin3 even for a stapled job,
    // and leaves the choice to the finisher when the mailbox unit is missing. An unknown method
    // ends the search too, since finisher 3 with centerDefault would otherwise give CenterTrayALT.
    // JobType SaveToMailBox skips the method. Staple code 11 depends on the finisher: no staple
    // for 1, a booklet for 3, an ordinary staple for 7. For finisher 10 the paper is looked up in
    // the macro's list, and the row with Letter and A4 shows that the output size can decide.
    const Case cases[] = {
        {"mailbox 3 whatever the finisher", {.finisher = 3, .outputMethod = 5, .stapleCode = 1}, {}, {}, "MainBin3"},
        {"mailbox 3 without the mailbox unit: the finisher decides",
         {.finisher = 3, .outputMethod = 5, .stapleCode = 1, .mailboxUnit = false}, {}, {}, "FinisherTray"},
        {"mailbox 3 without the mailbox unit nor a finisher", {.finisher = 0, .outputMethod = 5, .mailboxUnit = false},
         {}, {}, "CenterTray"},
        {"large stack", {.finisher = 0, .outputMethod = 1}, {}, {}, "FinisherTray"},
        {"face up", {.finisher = 3, .outputMethod = 2}, {}, {}, "SideTray"},
        {"face down to the inner tray without finisher", {.outputMethod = 13, .innerOutputTray = true}, {}, {},
         "CenterTrayUpper"},
        {"face down with a finisher", {.finisher = 3, .outputMethod = 13, .innerOutputTray = true}, {}, {},
         "CenterTray"},
        {"top with a finisher", {.finisher = 3, .outputMethod = 14}, {}, {}, "TopTray"},
        {"top without a finisher", {.finisher = 0, .outputMethod = 14}, {}, {}, "CenterTray"},
        {"high-capacity stacker", {.outputMethod = 18}, {}, {}, "HCSTray"},
        {"unknown output method leaves the bin", {.finisher = 3, .outputMethod = 15}, {}, centerDefault,
         "CenterTray"},
        {"no finisher, stacker", {.finisher = 0, .stacker = true}, {}, {}, "HCSTopTray"},
        {"no finisher, inner tray", {.finisher = 0, .innerOutputTray = true}, {}, {}, "CenterTrayLower"},
        {"no finisher, nothing", {.finisher = 0}, {}, {}, "CenterTray"},
        {"light finisher stapling", {.finisher = 1, .stapleCode = 3}, {}, {}, "FinisherTray"},
        {"light finisher booklet staple is no staple", {.finisher = 1, .stapleCode = 11}, {}, {}, "CenterTray"},
        {"light finisher offset without catch tray", {.finisher = 1, .offsetStacking = true}, {}, {},
         "FinisherTray"},
        {"inner finisher B alone", {.finisher = 2, .offsetCatchTray = true, .offsetStacking = true}, {}, {},
         "CenterTrayALT"},
        {"finisher C, center default, no punch", {.finisher = 3}, {}, centerDefault, "CenterTrayALT"},
        {"finisher C punching", {.finisher = 3, .punchCode = 2}, {}, centerDefault, "TopTray"},
        {"finisher C without the center default", {.finisher = 3}, {}, {}, "TopTray"},
        {"finisher C stapling", {.finisher = 3, .stapleCode = 1}, {}, centerDefault, "FinisherTray"},
        {"finisher C booklet staple", {.finisher = 3, .stapleCode = 11}, {}, centerDefault, "BookletTray"},
        {"booklet unit half fold", {.finisher = 5, .foldCode = 4}, {}, centerDefault, "BookletTray"},
        {"booklet layout fold and staple", {.finisher = 5, .pageLayout = 2, .foldAndStaple = true}, {},
         centerDefault, "BookletTray"},
        {"poster layout fold and staple", {.finisher = 5, .pageLayout = 1, .foldAndStaple = true}, {},
         centerDefault, "CenterTrayALT"},
        {"finisher D to the stacker", {.finisher = 4, .stacker = true}, {}, {}, "HCSTopTray"},
        {"finisher D with offset", {.finisher = 4, .stacker = true, .offsetStacking = true}, {}, {},
         "FinisherTray"},
        {"finisher D with an interposer cover", {.finisher = 4, .stacker = true, .interposer = true}, {}, {},
         "CenterTray"},
        {"finisher D punching keeps off the stacker", {.finisher = 4, .stacker = true, .punchCode = 1}, {}, {},
         "CenterTray"},
        {"finisher D fold unit letter fold", {.finisher = 6, .foldCode = 3}, {}, {}, "FoldTray"},
        {"finisher SB booklet staple is a staple", {.finisher = 7, .stapleCode = 11}, {}, {}, "FinisherTray"},
        {"finisher SB punching", {.finisher = 7, .punchCode = 1}, {}, {}, "FinisherTray"},
        {"finisher SB without offset", {.finisher = 7}, {}, {}, "CenterTrayALT"},
        {"finisher SB offset into the catch tray", {.finisher = 7, .offsetCatchTray = true, .offsetStacking = true},
         {}, {}, "CenterTrayALT"},
        {"finisher SB used for offset", {.finisher = 7, .offsetCatchTray = true, .offsetStacking = true}, {},
         {{"*SBFinisherType:", "USEFOROFFSET"}}, "FinisherTray"},
        {"finisher SB offset without catch tray", {.finisher = 7, .offsetStacking = true}, {}, {}, "FinisherTray"},
        {"unknown finisher", {.finisher = 15, .stapleCode = 1}, {}, {}, "CenterTray"},
        {"mailbox job with finisher A ignores the output method", {.finisher = 10, .outputMethod = 5},
         {{"JobType", "SaveToMailBox"}}, {}, "FinisherTray"},
        {"mailbox job with finisher C", {.finisher = 3, .stapleCode = 1}, {{"JobType", "SaveToMailBox"}}, {},
         "CenterTrayALT"},
        {"mailbox job without finisher", {.finisher = 0, .stacker = true}, {{"JobType", "SaveToMailBox"}}, {},
         "CenterTray"},
        {"finisher A without side tray", {.finisher = 10}, {{"SideOutputTray", "False"}}, {}, "FinisherTray"},
        {"finisher A, paper the finisher takes", {.finisher = 10},
         {{"PDLKind", "PLW"}, {"OutputPaperSize", "SameAsPaperSize"}, {"PaperSize", "A3"}}, {}, "FinisherTray"},
        {"finisher A, paper for the side tray", {.finisher = 10},
         {{"PDLKind", "PLW"}, {"OutputPaperSize", "SameAsPaperSize"}, {"PaperSize", "A5"}}, {}, "SideTray"},
        {"finisher A, output size decides", {.finisher = 10},
         {{"PDLKind", "PCL"}, {"FitToNewPage", "On"}, {"OutputPaperSize", "Letter"}, {"PaperSize", "A4"}}, {},
         "SideTray"},
        {"finisher A, no paper feature", {.finisher = 10}, {{"PDLKind", "PS"}}, {}, "FinisherTray"},
    };
    for (const Case& c : cases) {
        // Settings are merged in below, so a JobType or PaperSize left from the row before would
        // steer this one.
        manager_.options.clear();
        manager_.globalAttributes = c.globals;
        for (const auto& [feature, option] : c.settings) manager_.options[feature] = option;
        CCstHandler_OutputBin check(handler_.get(), &manager_);
        EXPECT_EQ(check.ChooseOutputBin(c.state), c.bin) << c.name;
    }
}

TEST_F(OutputBinTest, FinishingStateReadsTheCommittedSettings)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        // Compared as a whole, so a field that a row leaves out is checked against its default as
        // well.
        FinishingState state;
    };
    // A missing option is not the same as None or False. Without a value, Finisher reads as 15,
    // Stacker as installed, OffsetStacking as on, PageLayout as 2 and MailboxUnit as present,
    // which is why the cover and mailbox rows set OffsetStacking to None. A mailbox's code is its
    // number plus 2: MailBin2 gives 4 and MailBin10 gives 12. The interposer is set by a back
    // cover from Interposer or by separators from Tray8, not by the front cover from Tray1.
    const Case cases[] = {
        {"nothing readable: a stacker and offset stacking, the rest off", {},
         {.finisher = 15, .stacker = true, .offsetStacking = true, .pageLayout = 2}},
        {"the sample's defaults",
         {{"Finisher", "CFinisher"}, {"OutputMethod", "None"}, {"OffsetStacking", "None"}, {"PageLayout", "None"},
          {"StapleInMenu", "Off"}, {"PunchHoleInMenu", "None"}, {"FoldingType", "Off"}},
         {.finisher = 3, .stacker = true}},
        {"an unknown output method counts as none",
         {{"Finisher", "None"}, {"OutputMethod", "Sideways"}, {"Stacker", "False"}, {"OffsetStacking", "None"},
          {"PageLayout", "Poster"}},
         {.finisher = 0, .pageLayout = 1}},
        {"booklet finishing, mailbox and trays",
         {{"Finisher", "AFinisher"}, {"OutputMethod", "MailBin10"}, {"OffsetCatchTray", "True"},
          {"OffsetStacking", "PerSet"}, {"PageLayout", "Booklet"}, {"BookletFinishing", "FoldAndStaple"},
          {"InnerOutputTray", "True"}},
         {.finisher = 10, .stacker = true, .outputMethod = 12, .offsetCatchTray = true, .offsetStacking = true,
          .pageLayout = 2, .foldAndStaple = true, .innerOutputTray = true}},
        {"a back cover from the interposer",
         {{"OffsetStacking", "None"}, {"AddFrontCover", "On"}, {"FrontCoverTray", "Tray1"}, {"AddBackCover", "On"},
          {"BackCoverTray", "Interposer"}},
         {.finisher = 15, .stacker = true, .pageLayout = 2, .interposer = true}},
        {"separators from tray 8", {{"OffsetStacking", "None"}, {"Separators", "Tray8"}},
         {.finisher = 15, .stacker = true, .pageLayout = 2, .interposer = true}},
        {"a mailbox's bin without the mailbox unit",
         {{"OffsetStacking", "None"}, {"OutputMethod", "MailBin2"}, {"MailboxUnit", "None"}},
         {.finisher = 15, .stacker = true, .outputMethod = 4, .pageLayout = 2, .mailboxUnit = false}},
        {"a mailbox's bin with the mailbox unit",
         {{"OffsetStacking", "None"}, {"OutputMethod", "MailBin2"}, {"MailboxUnit", "Mailbox4"}},
         {.finisher = 15, .stacker = true, .outputMethod = 4, .pageLayout = 2}},
    };
    for (const Case& c : cases) {
        manager_.options = c.settings;
        CCstHandler_OutputBin check(handler_.get(), &manager_);
        EXPECT_EQ(check.ReadFinishingState(), c.state) << c.name;
    }
}

TEST_F(OutputBinTest, ProposesTheBinOnlyWhenItDiffersFromTheCommittedOne)
{
    manager_.globalAttributes["*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:"] = "True";
    // These read as finisher 3 with nothing to staple or punch, which under the global attribute
    // above gives CenterTrayALT. The feature and option passed to ApplySolutions play no part in
    // that.
    manager_.options = {{"Finisher", "CFinisher"}, {"OutputMethod", "None"}, {"OffsetStacking", "None"},
                        {"PageLayout", "None"},    {"OutputBin", "CenterTray"}};
    CCstHandler_OutputBin check(handler_.get(), &manager_);
    CFinalSolutionsInfo proposal;
    EXPECT_TRUE(check.ApplySolutions("Ignored", "Ignored", proposal));
    EXPECT_EQ(proposal.GetItems(), (CstEntryList{{"OutputBin", "CenterTrayALT", 0}}));

    // The same check serves again after the edit, as it reads the options at each call. True comes
    // back with an empty proposal too, so whether a bin has to move is told by the items and not
    // by the result.
    manager_.options["OutputBin"] = "CenterTrayALT";
    CFinalSolutionsInfo none;
    EXPECT_TRUE(check.ApplySolutions("Ignored", "Ignored", none));
    EXPECT_TRUE(none.GetItems().empty());
    EXPECT_TRUE(manager_.changes.empty()) << "the check only proposes";
}

// A tray the rules move away from is blamed on what keeps them off it: the
// finishing setting one of whose other values would send the job there (a
// staple for the finisher's own tray, a punch for its top tray), the
// mailbox unit for a mailbox's tray, and the finisher only where no
// finishing setting of the document would (its centre tray).
TEST_F(OutputBinTest, TheSettingsAgainstATrayAreTheOnesThatWouldSendTheJobThere)
{
    struct Case {
        const char* tray;
        std::map<std::string, std::string> settings;
        CstEntryList against;
    };
    // With the global attribute set below, this job goes to CenterTrayALT, so each tray asked
    // about is one it does not reach. A staple would give FinisherTray and a punch TopTray; the
    // answer names the value set now, such as Off, and not the one that would help.
    const std::map<std::string, std::string> finisherC = {
        {"Finisher", "CFinisher"},  {"OutputMethod", "None"},   {"StapleInMenu", "Off"},  {"PunchHoleInMenu", "None"},
        {"FoldingType", "Off"},     {"BookletFinishing", "Off"}, {"OffsetStacking", "None"}, {"PageLayout", "None"},
        {"MailboxUnit", "None"},    {"PaperType", "Plain"}};
    // OHP makes the array in kOutputBinMacros dim StapleInMenu, which rules out the staple and
    // leaves the finisher to blame.
    std::map<std::string, std::string> withOHP = finisherC;
    withOHP["PaperType"] = "OHP";
    const Case cases[] = {
        {"FinisherTray", finisherC, {{"StapleInMenu", "Off", 0}}},
        {"TopTray", finisherC, {{"PunchHoleInMenu", "None", 0}}},
        {"CenterTray", finisherC, {{"Finisher", "CFinisher", 0}}},
        {"MainBin2", finisherC, {{"MailboxUnit", "None", 0}}},
        // A staple the other settings dim is no way to the finisher's tray.
        {"FinisherTray", withOHP, {{"Finisher", "CFinisher", 0}}},
    };
    manager_.globalAttributes["*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:"] = "True";
    for (const Case& c : cases) {
        manager_.options = c.settings;
        // Whole-feature codes are cached and follow the options only on a refresh, so this has to
        // come after the options are replaced.
        handler_->RefreshConstrainedFeatures();
        CCstHandler_OutputBin check(handler_.get(), &manager_);
        EXPECT_EQ(check.SettingsAgainst(c.tray), c.against) << c.tray;
    }
}

// A move the rules make after other changes of the same run is blamed on
// the change whose value before sent the job to the tray (a booklet's
// finishing turned off with its unit), else on the installed option one of
// whose other states would (the inner output tray for the inner trays),
// never on a setting that never changed or on one the constraints hide.
TEST_F(OutputBinTest, AMoveIsBlamedOnTheChangeOrTheUnitThatMadeIt)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        const char* tray;
        // Holds each changed feature with its value before the change, while against gives the
        // value it has now.
        CstEntryList changedFrom;
        CstEntryList against;
    };
    // The moment after the finishing is turned off and before the tray follows: OutputBin still
    // says BookletTray. Putting FoldAndStaple back would send this Booklet layout there again, so
    // that change is the one blamed.
    const std::map<std::string, std::string> bookletTurnedOff = {
        {"Finisher", "CFinisher"},    {"OutputMethod", "None"},     {"StapleInMenu", "Off"},
        {"PunchHoleInMenu", "None"},  {"FoldingType", "Off"},       {"BookletFinishing", "Off"},
        {"OffsetStacking", "None"},   {"PageLayout", "Booklet"},    {"MailboxUnit", "None"},
        {"Stacker", "False"},         {"OutputBin", "BookletTray"}};
    // With InnerOutputTray back at True, this job without a finisher would go to CenterTrayLower.
    // Stacker has to be False, since a missing one reads as installed and, with the inner tray
    // gone, draws the job to HCSTopTray.
    const std::map<std::string, std::string> innerTrayRemoved = {
        {"Finisher", "None"},       {"OutputMethod", "None"},  {"OffsetStacking", "OffsetPerJob"},
        {"PageLayout", "None"},     {"Stacker", "False"},      {"InnerOutputTray", "False"},
        {"MailboxUnit", "None"},    {"OutputBin", "CenterTrayLower"}};
    const Case cases[] = {
        {"the booklet's finishing turned off", bookletTurnedOff, "BookletTray",
         {{"BookletFinishing", "FoldAndStaple", 0}}, {{"BookletFinishing", "Off", 0}}},
        // A change the tray does not follow is passed over.
        {"a change that sends the job elsewhere", bookletTurnedOff, "BookletTray",
         {{"OffsetStacking", "OffsetPerJob", 0}, {"BookletFinishing", "FoldAndStaple", 0}},
         {{"BookletFinishing", "Off", 0}}},
        {"the inner output tray removed", innerTrayRemoved, "CenterTrayLower", {}, {{"InnerOutputTray", "False", 0}}},
    };
    // Lists the states that can be tried for an installed option. Finisher has another one as
    // well, but CFinisher does not lead to CenterTrayLower, so InnerOutputTray alone is blamed.
    Options("InnerOutputTray", {"False", "True"});
    Options("Finisher", {"None", "CFinisher"});
    for (const Case& c : cases) {
        manager_.options = c.settings;
        handler_->RefreshConstrainedFeatures();
        CCstHandler_OutputBin check(handler_.get(), &manager_);
        EXPECT_EQ(check.SettingsAgainst(c.tray, c.changedFrom), c.against) << c.name;
    }
}

// A stacker sends the job to its own tray only on a model whose tray list
// has it: elsewhere the other rules choose, so a stacker installed keeps no
// tray a person chose that the rules would move.
TEST_F(OutputBinTest, AStackerCountsOnlyWhereTheModelHasItsTray)
{
    // Without a finisher the rules give HCSTopTray or CenterTray here, so the committed
    // CenterTrayALT is a tray they would move.
    manager_.options = {{"Finisher", "None"}, {"Stacker", "True"}, {"OutputMethod", "None"}, {"OffsetStacking", "None"},
                        {"PageLayout", "None"}, {"OutputBin", "CenterTrayALT"}};
    Options("OutputBin", {"CenterTray", "CenterTrayALT", "HCSTopTray"});
    CCstHandler_OutputBin check(handler_.get(), &manager_);
    EXPECT_TRUE(check.ReadFinishingState().stacker);
    EXPECT_EQ(check.ChooseOutputBin(check.ReadFinishingState()), "HCSTopTray");
    // Stacker still says True, but without HCSTopTray in the list the state drops it. The rules
    // then fall to CenterTray, which differs from the committed CenterTrayALT and is proposed.
    Options("OutputBin", {"CenterTray", "CenterTrayALT"});
    EXPECT_FALSE(check.ReadFinishingState().stacker);
    CFinalSolutionsInfo moved;
    EXPECT_TRUE(check.ApplySolutions("Ignored", "Ignored", moved));
    EXPECT_EQ(moved.GetItems(), (CstEntryList{{"OutputBin", "CenterTray", 0}}));
}

// A bin the rules name that the model's tray list lacks (a folder's own
// tray) is not proposed, so nothing is moved to a tray no list shows; a
// model that lists no trays gets every proposal.
TEST_F(OutputBinTest, ProposesNoBinTheModelsTrayListLacks)
{
    manager_.options = {{"Finisher", "DFinisherFold"}, {"OutputMethod", "None"}, {"OffsetStacking", "None"},
                        {"PageLayout", "None"},        {"Stacker", "False"},     {"FoldingType", "ZTriFoldSingleInside"},
                        {"OutputBin", "CenterTray"}};
    CCstHandler_OutputBin check(handler_.get(), &manager_);
    // The rest means something only while the rules really name FoldTray, so the test stops here
    // otherwise.
    ASSERT_EQ(check.ChooseOutputBin(check.ReadFinishingState()), "FoldTray");
    CFinalSolutionsInfo listed;
    EXPECT_TRUE(check.ApplySolutions("Ignored", "Ignored", listed));
    EXPECT_EQ(listed.GetItems(), (CstEntryList{{"OutputBin", "FoldTray", 0}}));

    Options("OutputBin", {"CenterTray", "CenterTrayALT", "FinisherTray"});
    CFinalSolutionsInfo lacked;
    EXPECT_TRUE(check.ApplySolutions("Ignored", "Ignored", lacked));
    EXPECT_TRUE(lacked.GetItems().empty());
    // Commit applies the same filter: it reports success, hands back no moved setting and leaves
    // the manager's changes empty.
    CstEntryList moved;
    EXPECT_TRUE(check.Commit(&moved));
    EXPECT_TRUE(moved.empty());
    EXPECT_TRUE(manager_.changes.empty());
}

}  // namespace
