/*
 * Runs the numbered constraint messages on a test machine that logs message boxes and answers them
 * from a queue. A test sets options and limits on manager_, queues the user's answer, calls a
 * message's Show method, and then compares the returned value and the logged box. Expected texts
 * are tagged with their string id and inserts, as in <4050 Copies>, and a nested tag is a list
 * line or a text used as an insert. Later tests cover the creator, the line feeds for older
 * systems, the check box kept per printer, and the sample printer's own resource texts.
 */
#include "cstmessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cstmessage_fixture.h"
#include "machine/machine.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_root.h"
#include "spooler/printerid.h"
#include "support/oshelpers.h"
#include "win/memory.h"
#include "win/message.h"
#include "win/modules.h"
#include "win/msgbox.h"
#include "win/resources.h"
#include "win/scoped.h"

namespace {

using namespace Kvpf;
using cstmessagefixture::kLibraries;
using cstmessagefixture::MessageTest;

// Means that no answer is queued, which is not the same as expecting no box: the case "61 is true
// when closed" still opens one and returns 1. No box is expected only where the style is kNoBox.
constexpr int kNoAnswer = 0;
constexpr UINT kNoBox = ~0u;  // style of a message that shows nothing

// Builds messages on the fixture's data manager, libraries and owner window, so that a test names
// just the message class and its own arguments.
class NumberedMessageTest : public MessageTest {
protected:
    // T has to be named by the caller, while the extra arguments are deduced and forwarded after
    // the three common ones. Make<CCstMessage_29>(copies, -5) therefore constructs the message
    // from dataMgr_, kLibraries, owner_, copies and -5.
    template <typename T, typename... Extra>
    T Make(Extra&&... extra)
    {
        return T(dataMgr_, kLibraries, owner_, std::forward<Extra>(extra)...);
    }

    // The creator the constraint actions get their messages from.
    CCstMessageCreator Creator() { return CCstMessageCreator(dataMgr_, kLibraries, owner_); }
};

// Every message: the box it shows (caption, body pieces with their inserts,
// style, whether it has a check box) for the queued answer, and what it
// returns. Consent and "true" results are 1, refusals 0.
TEST_F(NumberedMessageTest, EachMessageShowsItsTextsInsertsAndStyleAndAnswersItsResult)
{
    // The lambdas in the table capture these locals by reference and run later in the loop, so the
    // locals must be declared in the test body and outlive the table.
    const std::string copies = "Copies";
    const std::string docName = "DocName";
    const std::string wmName = "wmName";
    const std::string oddName = "Odd";
    // A maximum that is not a number. Message 24 is expected to show it unchanged as x5 and to
    // give 0 for its half.
    manager_.featureAttributes[{"Odd", "*MaxLength:"}] = {"x5"};
    const std::u16string favorites = u"office.fav";
    // The current value that message 36 asks about in Show; ShowValue replaces it with the text it
    // is given. Message 24 uses the same feature for its case without a maximum, where that insert
    // is empty and the half is 0.
    manager_.options["wmName"] = "Draft";
    // Makes message 100 name the common form limit. With "Off" it names the local one, which a
    // later test checks.
    manager_.options["ShareCustomForm"] = "On";
    // The leading zero is deliberate input: messages 99 and 100 must show the limit as 50, not as
    // 050. The local limit differs, so a mix-up of the two would change the text.
    manager_.globalAttributes["*MaxCommonForm:"] = "050";
    manager_.globalAttributes["*MaxLocalForm:"] = "20";

    // PaperType occurs twice to tell two list rules apart. Message 07 keeps the first cause of a
    // feature, giving Labels, Off and Finisher Tray. Message 08, asked about Duplex, drops the
    // Duplex pair but keeps both paper types. Silent is a setting kept out of messages and appears
    // in neither list.
    const FeatureOptionPairList causes = {
        {"PaperType", "Label"}, {"Duplex", "None"}, {"Silent", "On"}, {"PaperType", "Plain"}, {"OutputBin", "FinisherTray"}};
    // StapleInMenu occurs with two options. Message 16, shown for StapleInMenu with Staple2,
    // leaves out just that pair and still lists Staple1, so it compares feature and option
    // together. Message 08 lists all three entries in this order.
    const CstEntryList solutions = {
        {"StapleInMenu", "Staple2", 0}, {"OutputBin", "FinisherTray", 0}, {"StapleInMenu", "Staple1", 0}};
    // NoName stands between two features that have display names. The expected lists go straight
    // from Finisher Tray to Plain, so a pair without a name is skipped and does not end the list.
    const FeatureOptionPairList pairs = {{"OutputBin", "FinisherTray"}, {"NoName", "X"}, {"PaperType", "Plain"}};

    // One row of the table. The style and check box have defaults, so a row names them only when
    // they matter. No row sets checkBox, which means that a box opened in this test must come
    // without one, including message 08 with check box when there is no printer.
    struct Case {
        const char* name;
        std::function<int()> show;
        int answer;
        int result;
        std::u16string caption;
        std::u16string body;
        UINT style = kMessageStyleWarning;
        bool checkBox = false;
    };
    // Building the table shows nothing, because the calls sit in lambdas. Style 65 goes with OK or
    // Cancel answers and 68 with Yes or No. Message 24 halves with whole numbers: 33 gives 16 and
    // 999 gives 499. Message 01 cuts "Copies [1～999] (&C)" to "Copies" because the bracket holds
    // the range it was given, joined by the wide tilde; with a plain hyphen the label stays whole.
    // Messages returning bool are cast to int, so that they compare with 1 or 0.
    const std::vector<Case> cases = {
        // Fixed boxes.
        {"31", [&] { return Make<CCstMessage_31>().Show(); }, IDCANCEL, IDCANCEL, u"<4061>", u"<4062>", 65},
        {"44", [&] { return Make<CCstMessage_44>().Show(); }, IDCANCEL, IDCANCEL, u"<4113>", u"<4114>", 65},
        {"50", [&] { return Make<CCstMessage_50>().Show(); }, IDOK, IDOK, u"<4107>", u"<4108>", 48},
        {"51", [&] { return Make<CCstMessage_51>().Show(); }, IDOK, IDOK, u"<4109>", u"<4110>", 48},
        {"68", [&] { return Make<CCstMessage_68>().Show(); }, IDOK, IDOK, u"<4043>", u"<4044>", 48},
        {"70", [&] { return Make<CCstMessage_70>().Show(); }, IDOK, IDOK, u"<4045>", u"<4046>", 48},
        {"75", [&] { return Make<CCstMessage_75>().Show(); }, IDOK, IDOK, u"<4036>", u"<4037>", 48},
        {"76", [&] { return Make<CCstMessage_76>().Show(); }, IDOK, IDOK, u"<4028>", u"<4029>", 48},
        {"78", [&] { return Make<CCstMessage_78>().Show(); }, IDCANCEL, IDCANCEL, u"<4032>", u"<4033>", 65},
        {"79", [&] { return Make<CCstMessage_79>().Show(); }, IDOK, IDOK, u"<4034>", u"<4035>", 48},
        {"80", [&] { return Make<CCstMessage_80>().Show(); }, IDOK, IDOK, u"<4073>", u"<4074>", 48},
        {"81", [&] { return Make<CCstMessage_81>().Show(); }, IDOK, IDOK, u"<4071>", u"<4072>", 48},
        {"87", [&] { return Make<CCstMessage_87>().Show(); }, IDOK, IDOK, u"<4047>", u"<4048>", 48},
        {"104", [&] { return Make<CCstMessage_104>().Show(); }, IDOK, IDOK, u"<4119>", u"<4120>", 48},
        {"106", [&] { return Make<CCstMessage_106>().Show(); }, IDOK, IDOK, u"<4144>", u"<4145>", 48},
        {"107", [&] { return Make<CCstMessage_107>().Show(); }, IDOK, IDOK, u"<4150>", u"<4151>", 48},
        {"108", [&] { return Make<CCstMessage_108>().Show(); }, IDOK, IDOK, u"<4152>", u"<4153>", 48},
        {"109", [&] { return Make<CCstMessage_109>().Show(); }, IDOK, IDOK, u"<4154>", u"<4155>", 48},
        {"110", [&] { return Make<CCstMessage_110>().Show(); }, IDOK, IDOK, u"<4156>", u"<4157>", 48},
        {"111", [&] { return Make<CCstMessage_111>().Show(); }, IDOK, IDOK, u"<4148>", u"<4149>", 48},
        {"112", [&] { return Make<CCstMessage_112>().Show(); }, IDOK, IDOK, u"<4166>", u"<4167>", 48},
        {"113", [&] { return Make<CCstMessage_113>().Show(); }, IDOK, IDOK, u"<4158>", u"<4159>", 48},
        {"114", [&] { return Make<CCstMessage_114>().Show(); }, IDOK, IDOK, u"<4164>", u"<4165>", 48},
        {"115", [&] { return Make<CCstMessage_115>().Show(); }, IDOK, IDOK, u"<4160>", u"<4161>", 48},
        {"116", [&] { return Make<CCstMessage_116>().Show(); }, IDOK, IDOK, u"<4162>", u"<4163>", 48},
        // Caption and text of the caller.
        {"10", [&] { return Make<CCstMessage_10>(favorites).Show(4091, 4092); }, IDOK, IDOK, u"<4091>",
         u"<4092 office.fav>"},
        {"32", [&] { return Make<CCstMessage_32>().Show(4063, 4064); }, IDOK, IDOK, u"<4063>", u"<4064>"},
        {"90", [&] { return Make<CCstMessage_90>(copies).Show(4049, 4050); }, IDOK, IDOK, u"<4049>", u"<4050 Copies>"},
        {"94", [&] { return Make<CCstMessage_94>().Show(4057, 4058); }, IDNO, IDNO, u"<4057>", u"<4058>", 68},
        {"97", [&] { return Make<CCstMessage_97>().Show(4075, 4076, u"Card"); }, IDYES, IDYES, u"<4075>",
         u"<4076 Card>", 68},
        {"102", [&] { return Make<CCstMessage_102>().Show(4085, 4086); }, IDCANCEL, IDCANCEL, u"<4085>", u"<4086>", 65},
        // Inserts from settings and the caller.
        {"01 cuts the label before its range", [&] { return Make<CCstMessage_01>().Show(u"Copies [1\uFF5E999] (&C)", u"1", u"999"); },
         IDOK, IDOK, u"<4030>", u"<4031 Copies |1|999>"},
        {"01 keeps a label without the range", [&] { return Make<CCstMessage_01>().Show(u"Copies [1-999]", u"1", u"999"); },
         IDOK, IDOK, u"<4030>", u"<4031 Copies [1-999]|1|999>"},
        {"05", [&] { return Make<CCstMessage_05>(docName).Show(u"Name:"); }, IDOK, IDOK, u"<4125>", u"<4126 Name:|1|33>"},
        {"07 lists the first cause of each feature",
         [&] { return int(Make<CCstMessage_07>().ShowForFeature("Duplex", "DuplexShortEdge", causes)); }, IDOK, 1,
         u"<4011>", u"<4012 2-Sided Printing|Short Edge><4106 Paper Type|Labels><4106 2-Sided Printing|Off>"
                    u"<4106 Output Tray|Finisher Tray>"},
        {"07 for a user id", [&] { return int(Make<CCstMessage_07_forNullUserID>().Show("JobType", "SecurePrint")); },
         IDOK, 1, u"<4011>", u"<4012 Job Type|Secure Print><4106 User ID|<4040>>"},
        {"08 leaves out the changed feature's pairs",
         [&] { return int(Make<CCstMessage_08>().Show("Duplex", "DuplexShortEdge", causes, solutions)); }, IDYES, 1,
         u"<4013>",
         u"<4014 2-Sided Printing|Short Edge><4106 Paper Type|Labels><4106 Paper Type|Plain>"
         u"<4106 Output Tray|Finisher Tray><4015><4106 Staple|2 Staples><4106 Output Tray|Finisher Tray>"
         u"<4106 Staple|1 Staple>",
         68},
        {"08 declined", [&] { return int(Make<CCstMessage_08>().Show("Duplex", "DuplexShortEdge", {}, {})); }, IDNO, 0,
         u"<4013>", u"<4014 2-Sided Printing|Short Edge><4015>", 68},
        {"08 for a setting kept out of messages",
         [&] { return int(Make<CCstMessage_08>().Show("Silent", "On", causes, solutions)); }, kNoAnswer, 0, u"", u"",
         kNoBox},
        {"08 with check box and no printer shows a plain box",
         [&] { return int(Make<CCstMessage_08_WithCheck>().Show("wmName", "", {}, {})); }, IDYES, 1, u"<4013>",
         u"<4014 Watermark|><4015>", 68},
        {"16 from the engine leaves out the changed pair",
         [&] { return int(Make<CCstMessage_16>().ShowForFeature("StapleInMenu", "Staple2", solutions)); }, IDOK, 1,
         u"<4127>", u"<4128><4106 Output Tray|Finisher Tray><4106 Staple|1 Staple>"},
        {"16 from a page lists its own copy", [&] { return Make<CCstMessage_16>(pairs).Show(); }, IDOK, IDOK, u"<4127>",
         u"<4128><4106 Output Tray|Finisher Tray><4106 Paper Type|Plain>"},
        {"24 halves the maximum", [&] { return Make<CCstMessage_24>(docName).Show(); }, IDOK, IDOK, u"<4016>",
         u"<4017 Document Name|1|33|16>"},
        {"24 without a minimum", [&] { return Make<CCstMessage_24>(copies).Show(); }, IDOK, IDOK, u"<4016>",
         u"<4017 Copies|0|999|499>"},
        {"24 with a maximum that is no number", [&] { return Make<CCstMessage_24>(oddName).Show(); }, IDOK, IDOK,
         u"<4016>", u"<4017 |0|x5|0>"},
        {"24 without a maximum", [&] { return Make<CCstMessage_24>(wmName).Show(); }, IDOK, IDOK, u"<4016>",
         u"<4017 |0||0>"},
        {"25", [&] { return Make<CCstMessage_25>().Show("Duplex", "DuplexShortEdge", pairs); }, IDOK, IDOK, u"<4129>",
         u"<4132 2-Sided Printing|Short Edge><4106 Output Tray|Finisher Tray><4106 Paper Type|Plain>"},
        {"25 for a setting kept out of messages", [&] { return Make<CCstMessage_25>().Show("Silent", "On", pairs); },
         kNoAnswer, 0, u"", u"", kNoBox},
        {"26", [&] { return Make<CCstMessage_26>().Show("PaperType", "Label", {}); }, IDOK, IDOK, u"<4133>",
         u"<4134 Paper Type|Labels>"},
        {"29", [&] { return Make<CCstMessage_29>(copies, -5).Show(); }, IDOK, IDOK, u"<4018>", u"<4019 Copies|-5>"},
        {"30", [&] { return Make<CCstMessage_30>(copies, u"12").Show(); }, IDCANCEL, IDCANCEL, u"<4020>",
         u"<4021 Copies|12>", 65},
        {"34", [&] { return Make<CCstMessage_34>().Show(pairs); }, IDOK, IDOK, u"<4135>",
         u"<4136><4106 Output Tray|Finisher Tray><4106 Paper Type|Plain>"},
        {"35", [&] { return Make<CCstMessage_35>().Show({}); }, IDOK, IDOK, u"<4137>", u"<4138>"},
        {"36 asks about the current value", [&] { return Make<CCstMessage_36>(wmName).Show(); }, IDOK, IDOK, u"<4022>",
         u"<4023 Draft>", 65},
        {"36 asks about a given value", [&] { return Make<CCstMessage_36>(wmName).ShowValue(u"Mine"); }, IDOK, IDOK,
         u"<4022>", u"<4023 Mine>", 65},
        {"41", [&] { return Make<CCstMessage_41>(docName).Show(); }, IDOK, IDOK, u"<4067>",
         u"<4068 Document Name|1|33>"},
        {"42 for a mailbox number",
         [&] { return int(Make<CCstMessage_42_forNullMailboxNumber>().Show("JobType", "Mailbox")); }, IDOK, 1,
         u"<4038>", u"<4039 Job Type|Mailbox><4106 Mailbox Number|<4041>>"},
        {"42 for a document name",
         [&] { return int(Make<CCstMessage_42_forNullDocName>().Show(12300, "RetrieveDocType")); }, IDOK, 1,
         u"<4038>", u"<4039 <12300>|Document Type><4106 Document Name|<4042>>"},
        {"48", [&] { return Make<CCstMessage_48>().Show(); }, IDOK, IDOK, u"<4069>", u"<4070 1|64|32|31>"},
        {"54", [&] { return Make<CCstMessage_54>(docName).Show(); }, IDOK, IDOK, u"<4024>",
         u"<4025 Document Name|1|33>"},
        {"55", [&] { return Make<CCstMessage_55>().Show("Copies", 1000); }, IDOK, IDOK, u"<4026>",
         u"<4027 Copies|1000|999>"},
        {"57", [&] { return Make<CCstMessage_57>(docName, u"a/b").Show(); }, IDOK, IDOK, u"<4099>",
         u"<4105 Document Name|a/b>"},
        {"59 refused", [&] { return int(Make<CCstMessage_59>(docName, u"Fav").ShowForList(pairs)); }, IDCANCEL, 0,
         u"<4139>",
         u"<4140 Document Name|Fav><4106 Output Tray|Finisher Tray><4106 Paper Type|Plain><4141 Fav>", 65},
        {"59 with no pairs", [&] { return int(Make<CCstMessage_59>(docName, u"Fav").ShowForList({})); }, IDOK, 1,
         u"<4139>", u"<4140 Document Name|Fav><4141 Fav>", 65},
        {"60", [&] { return int(Make<CCstMessage_60>(docName, u"Tab").ShowForList(pairs)); }, IDOK, 1, u"<4142>",
         u"<4143 Document Name|Tab><4106 Output Tray|Finisher Tray><4106 Paper Type|Plain>"},
        {"61 is true when closed", [&] { return int(Make<CCstMessage_61>(docName, u"Fav").ShowForList({})); },
         kNoAnswer, 1, u"<4146>", u"<4147 Document Name|Fav>"},
        {"86", [&] { return Make<CCstMessage_86>().Show("Copies", u"1.0", u"99.9"); }, IDOK, IDOK, u"<4097>",
         u"<4098 Copies><4106 1.0|99.9>"},
        {"96", [&] { return Make<CCstMessage_96>().Show("DocName"); }, IDOK, IDOK, u"<4095>",
         u"<4096 Document Name|33>"},
        {"98", [&] { return Make<CCstMessage_98>().Show(u"Card"); }, IDOK, IDOK, u"<4077>", u"<4078 Card>"},
        {"99", [&] { return int(Make<CCstMessage_99>().ShowForFeature("", "", {})); }, IDCANCEL, 0, u"<4079>",
         u"<4080 50>", 65},
        {"100 shared", [&] { return int(Make<CCstMessage_100>().ShowForFeature("", "", {})); }, IDOK, 1, u"<4081>",
         u"<4082 50>"},
        // The creator's messages.
        {"creator: WARNING_113", [&] { return Creator().CreateByName("WARNING_113")->Show(); }, IDOK, IDOK, u"<4158>",
         u"<4159>"},
        {"creator: WARNING_115", [&] { return Creator().CreateByName("WARNING_115")->Show(); }, IDOK, IDOK, u"<4160>",
         u"<4161>"},
        {"creator: another name shows nothing", [&] { return Creator().CreateByName("WARNING_101")->Show(); },
         kNoAnswer, 0, u"", u"", kNoBox},
        {"creator: NOTALLOW is message 07",
         [&] { return int(Creator().CreateByType(5, "")->ShowForFeature("Duplex", "DuplexShortEdge", causes)); },
         IDOK, 1, u"<4011>",
         u"<4012 2-Sided Printing|Short Edge><4106 Paper Type|Labels><4106 2-Sided Printing|Off>"
         u"<4106 Output Tray|Finisher Tray>"},
        {"creator: SELECTION asks nothing",
         [&] { return int(Creator().CreateByType(4, "")->ShowForFeature("Duplex", "DuplexShortEdge", causes)); },
         kNoAnswer, 1, u"", u"", kNoBox},
        {"creator: CHANGE is message 16",
         [&] { return int(Creator().CreateByType(2, "")->ShowForFeature("StapleInMenu", "Staple2", solutions)); },
         kNoAnswer, 1, u"<4127>", u"<4128><4106 Output Tray|Finisher Tray><4106 Staple|1 Staple>"},
        {"creator: another code shows nothing", [&] { return Creator().CreateByType(6, "")->Show(); }, kNoAnswer, 0,
         u"", u"", kNoBox},
    };

    for (const Case& c : cases) {
        // The log is checked for exactly one box, so the boxes of the case before must be gone.
        machine::ResetMessageBoxes();
        // The answer has to be waiting before the call, since the message gets it while its box is
        // open.
        if (c.answer != kNoAnswer) machine::QueueMessageBoxAnswer(c.answer);
        EXPECT_EQ(c.show(), c.result) << c.name;
        const auto log = machine::MessageBoxLog();
        // A message that shows nothing ends its case here. The checks below read log[0], which
        // does not exist for an empty log.
        if (c.style == kNoBox) {
            EXPECT_TRUE(log.empty()) << c.name;
            continue;
        }
        // Asserted, not expected, because the next lines index the log. A failure here ends the
        // whole test, and the remaining rows do not run.
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_EQ(log[0].caption, c.caption) << c.name;
        EXPECT_EQ(log[0].text, c.body) << c.name;
        EXPECT_EQ(log[0].style, c.style) << c.name;
        EXPECT_EQ(log[0].checkBox, c.checkBox) << c.name;
        // An answer still queued would mean that the result came from somewhere other than the
        // box. Rows that queue nothing pass with 0 as well.
        EXPECT_EQ(machine::QueuedMessageBoxAnswers(), 0u) << c.name;
    }
}

// Checks the class the creator picks for an action code, where the table above checks only what
// the message shows.
TEST_F(NumberedMessageTest, CreatorGivesTheSelectionChangeQuestionAsMessage08WithCheck)
{
    CCstMessageCreator creator = Creator();
    // The action code decides here: CreateByName shows nothing for this same name, but code 3
    // still gives message 08 with its check box.
    std::unique_ptr<CCstMessage> message = creator.CreateByType(3, "WARNING_101");
    // The cast also gives null for an empty pointer, so this one assertion covers both a missing
    // message and a wrong class before message is used below.
    ASSERT_NE(dynamic_cast<CCstMessage_08_WithCheck*>(message.get()), nullptr);
    // Code 4 is a message 08 by class, although the table expects its ShowForFeature to consent
    // without opening a box.
    EXPECT_NE(dynamic_cast<CCstMessage_08*>(creator.CreateByType(4, "").get()), nullptr);
    EXPECT_EQ(message->GetStringDllName(), kLibraries);
    // Compares addresses: the message must work on the fixture's own manager, not on a copy that
    // would miss later changes to its settings.
    EXPECT_EQ(&message->GetDataMgr(), &dataMgr_);
}

// Message 100 needs to know whether forms are shared before it can choose a limit. Without that
// setting it must fail silently, even though a local limit is there.
TEST_F(NumberedMessageTest, Message100WithoutTheSharingSettingShowsNothingAndFails)
{
    manager_.globalAttributes["*MaxLocalForm:"] = "20";
    EXPECT_FALSE(Make<CCstMessage_100>().ShowForFeature("", "", {}));
    // The log is not reset between the two halves, so this also makes sure that the box counted
    // below belongs to the second call.
    EXPECT_TRUE(machine::MessageBoxLog().empty());

    // With sharing off the local limit applies, so the text names 20. No answer is queued, and the
    // message still returns true.
    manager_.options["ShareCustomForm"] = "Off";
    EXPECT_TRUE(Make<CCstMessage_100>().ShowForFeature("", "", {}));
    const auto log = machine::MessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, u"<4082 20>");
}

// Systems before 6.0 draw the last line of a box over its buttons.
TEST_F(NumberedMessageTest, Message08EndsWithTwoLineFeedsOnlyBeforeWindows6)
{
    struct Case {
        const char* version;
        std::u16string body;
    };
    // 6.0 is the boundary itself and must already be without the line feeds. 10.0 guards against
    // comparing versions as text, where "10" would sort before "6" and wrongly get them.
    const std::vector<Case> cases = {
        {"5.1.2600", u"<4014 Paper Type|Labels><4015>\n\n"},
        {"6.0.6000", u"<4014 Paper Type|Labels><4015>"},
        {"10.0.19045", u"<4014 Paper Type|Labels><4015>"},
    };
    for (const Case& c : cases) {
        machine::SetSetting("os_version", c.version);
        // The version is cached, so the cache has to be dropped after the setting changes and
        // before the message is shown. Otherwise a case could still see the version of the one
        // before it.
        ResetWindowsVersionCache();
        machine::ResetMessageBoxes();
        machine::QueueMessageBoxAnswer(IDYES);
        EXPECT_TRUE(Make<CCstMessage_08>().Show("PaperType", "Label", {}, {})) << c.version;
        const auto log = machine::MessageBoxLog();
        ASSERT_EQ(log.size(), 1u) << c.version;
        EXPECT_EQ(log[0].text, c.body) << c.version;
    }
    // Drops the version cached for the last case, so that tests run later in this process do not
    // pick it up.
    ResetWindowsVersionCache();
}

// Message 08 with check box on real printers: suppressed per printer id.
class CheckedQuestionTest : public NumberedMessageTest {
protected:
    void SetUp() override
    {
        // An override replaces the inherited set-up, so it must be called explicitly, and first,
        // as the driver and printers are added to the machine it prepares.
        NumberedMessageTest::SetUp();
        // Both printers share one driver. A difference between them in the tests therefore comes
        // from the printer and not from the driver.
        testsupport::InstallDriver(u"Message PS", {{u"message.dxd", "*ModelID: Message\r\n"}});
        first_ = testsupport::AddPrinter(u"First", u"Message PS");
        second_ = testsupport::AddPrinter(u"Second", u"Message PS");
    }

    // Asks the same question for the given printer and returns whether the user consented. The
    // printer reaches the message through manager_, not as an argument. There are no causes, and
    // the single solution appears as the line "2-Sided Printing|Off".
    bool Ask(HANDLE printer)
    {
        manager_.printer = printer;
        const CstEntryList solutions = {{"Duplex", "None", 0}};
        return Make<CCstMessage_08_WithCheck>().Show("PaperType", "Label", {}, solutions);
    }

    // Own the printer handles for the length of a test; Ask is only lent them through get().
    win::ScopedPrinter first_;
    win::ScopedPrinter second_;
};

TEST_F(CheckedQuestionTest, SuppressedQuestionConsentsWithoutABoxOnThatPrinterOnly)
{
    // Refused and not ticked, so the question must come up again on the next call for this
    // printer.
    machine::QueueMessageBoxAnswer(IDNO);
    EXPECT_FALSE(Ask(first_.get()));
    // The second argument ticks the check box along with the answer, which is what suppresses the
    // question from here on.
    machine::QueueMessageBoxAnswer(IDYES, true);
    EXPECT_TRUE(Ask(first_.get()));
    EXPECT_TRUE(Ask(first_.get()));  // suppressed: no box, consent
    machine::QueueMessageBoxAnswer(IDNO);
    EXPECT_FALSE(Ask(second_.get()));  // another printer asks again

    std::u16string firstId;
    std::u16string secondId;
    ASSERT_TRUE(EnsurePrinterId(first_.get(), &firstId));
    ASSERT_TRUE(EnsurePrinterId(second_.get(), &secondId));
    // The value names compared below would prove nothing about separate printers if the two ids
    // were equal.
    ASSERT_NE(firstId, secondId);

    const auto log = machine::MessageBoxLog();
    // Four calls but three boxes: No and Yes on the first printer, then No on the second. The
    // suppressed third call leaves no record.
    ASSERT_EQ(log.size(), 3u);
    for (const auto& record : log) {
        EXPECT_TRUE(record.checkBox);
        EXPECT_EQ(record.style, static_cast<UINT>(kMessageStyleYesNo));
        // The box with a check box ends its text with one line feed. The plain box in the next
        // test has the same text without it.
        EXPECT_EQ(record.text, u"<4014 Paper Type|Labels><4015><4106 2-Sided Printing|Off>\n");
    }
    // The choice is stored under the printer's id, so both boxes of the first printer carry the
    // same value name and the second printer's box another.
    EXPECT_EQ(log[0].valueName, firstId);
    EXPECT_EQ(log[1].valueName, firstId);
    EXPECT_TRUE(log[1].ticked);
    EXPECT_EQ(log[2].valueName, secondId);
}

// Goes through three states on one printer: suppressed by the user, locked at showing warnings,
// and locked at not showing them. The lock at "Show" overrides the user's choice without erasing
// it.
TEST_F(CheckedQuestionTest, WarningsLockedAtShowAskWithoutACheckBoxEvenWhenSuppressed)
{
    machine::QueueMessageBoxAnswer(IDYES, true);
    EXPECT_TRUE(Ask(first_.get()));  // suppressed from now on

    manager_.featureAttributes[{"WarningDisplaying", "*CustomizeFlag:"}] = {"NotChange"};
    manager_.featureAttributes[{"WarningDisplaying", "DefaultOption"}] = {"Show"};
    // No is queued on purpose. A question that was still suppressed would return consent, so a
    // false result shows that the box really asked.
    machine::QueueMessageBoxAnswer(IDNO);
    EXPECT_FALSE(Ask(first_.get()));

    // Locked at the other option, the user's choice holds again.
    manager_.featureAttributes[{"WarningDisplaying", "DefaultOption"}] = {"NotShow"};
    EXPECT_TRUE(Ask(first_.get()));

    const auto log = machine::MessageBoxLog();
    // The last call consented without a box, which leaves the ticked one and the locked one.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].checkBox);
    // While warnings are locked the user has nothing to choose, so the plain box is used, and its
    // text lacks the trailing line feed.
    EXPECT_FALSE(log[1].checkBox);
    EXPECT_EQ(log[1].text, u"<4014 Paper Type|Labels><4015><4106 2-Sided Printing|Off>");
}

}  // namespace

// The sample printer's resource library: every text a message shows is there
// and names exactly the inserts the message gives it, so that no list line
// or limit is dropped and no text is shown with its markers.
class SampleTextsTest : public MessageTest {
protected:
    // The text formatted with `count` inserts, or nothing when that fails.
    static std::optional<std::u16string> Format(const std::u16string& text, int count)
    {
        // The content does not matter, since callers look only at whether formatting succeeds. One
        // string serves as the value of every insert.
        static const char16_t kInsert[] = u"x";
        // A block of exactly `count` arguments: the formatter refuses a text
        // that names an insert beyond it.
        win::ScopedLocal block(LocalAlloc(LMEM_FIXED, sizeof(DWORD_PTR) * static_cast<std::size_t>(count)));
        auto* arguments = static_cast<DWORD_PTR*>(static_cast<void*>(block.get()));
        for (int i = 0; i < count && arguments != nullptr; ++i) arguments[i] = reinterpret_cast<DWORD_PTR>(kInsert);
        // With ALLOCATE_BUFFER the function allocates the result and stores its address in out,
        // which is why a pointer to out is passed in place of a buffer. ARGUMENT_ARRAY makes it
        // read the last parameter as an array of values and not as a real va_list.
        LPWSTR out = nullptr;
        const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                                           FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                       text.c_str(), 0, 0, reinterpret_cast<LPWSTR>(&out), 0,
                                       reinterpret_cast<va_list*>(arguments));
        // Takes over the allocated text before the result is examined, so it is freed on both
        // returns. The string returned below is a copy made before that.
        win::ScopedLocal owner(out);
        if (n == 0) return std::nullopt;
        return std::u16string(out, n);
    }
};

// Compares the resource library with the fixture's table of string ids and insert counts. A new
// message text has to be in both to be checked here.
TEST_F(SampleTextsTest, EveryMessageTextIsInTheSampleLibraryWithItsInserts)
{
    // The test writes through the host path, and the loader below sees the same folder as
    // C:\Drivers.
    const std::string folder = Root() + "/drive_c/Drivers/";
    WriteHostFile(folder + "res.res", ReadHostFile(testsupport::SamplePrinterFolder() + "/res.res"));
    // Loaded as a data file: the test needs its string resources, and no code of the library has
    // to run.
    win::ScopedModule library(LoadLibraryExW(u"C:\\Drivers\\res.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(library);

    for (const auto& [id, inserts] : cstmessagefixture::MessageTextInserts()) {
        WCHAR buffer[1024] = {};
        const int length = LoadStringW(library.get(), id, buffer, 1024);
        // LoadStringW returns 0 for an id that is not there, and otherwise the number of
        // characters without the terminator, which is the length the string below needs.
        ASSERT_GT(length, 0) << id;
        const std::u16string text(buffer, static_cast<std::size_t>(length));
        // A text without inserts must not contain a percent sign, which would point to a marker
        // left in it. Skipping the rest also keeps inserts - 1 from going below zero and becoming
        // a huge block size in Format.
        if (inserts == 0) {
            EXPECT_EQ(text.find(u'%'), std::u16string::npos) << id;
            continue;
        }
        // The two checks fix the highest insert from both sides. For a count of 3, formatting with
        // three arguments must work and with two must fail, so the text names %3 and nothing above
        // it. A lower insert that is left out goes unnoticed.
        EXPECT_TRUE(Format(text, inserts).has_value()) << id << ": names more inserts than it gets";
        EXPECT_FALSE(Format(text, inserts - 1).has_value()) << id << ": leaves its last insert out";
    }
}
