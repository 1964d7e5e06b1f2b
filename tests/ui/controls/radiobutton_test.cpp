// Radio groups, check boxes and static texts over real dialog items: the
// buttons follow the options and their states, a choice goes through the
// constraints and posts one refresh, and a group with fewer buttons than
// options reads nothing past its buttons.
#include <gtest/gtest.h>

#include "controls/checkbox.h"
#include "controls/msginfo.h"
#include "controls/radiobutton.h"
#include "controls/statictext.h"
#include "machine/ui.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace controlstest {
namespace {

// Works on bare child windows of a static parent. Nothing handles their notifications, so each
// test builds the message and passes it to the control.
class RadioGroupTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        // The name of Long carries a second caption meant for the node RBN_Duplex, and the button
        // in that group must show that one.
        AddPickOne("Duplex", u"2-Sided",
                   {{"None", u"Off"}, {"Long", u"Long\nRBN_Duplex\n&Long Edge"}, {"Short", u"Short"},
                    {"Booklet", u"Booklet"}},
                   "None");
    }
    void TearDown() override
    {
        DestroyWindow(dialog_);
        ControlsTest::TearDown();
    }
    HWND Item(int id, const char16_t* cls = u"Button", DWORD style = BS_AUTORADIOBUTTON)
    {
        // For a child window the menu parameter carries the control id, by which GetDlgItem finds
        // it later.
        return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 0, id, 100, 10, dialog_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    // A group with a button for each of the first `buttons` options.
    std::unique_ptr<Kvpf::CRadioButtons> Group(int buttons)
    {
        Item(100, u"Button", BS_GROUPBOX);
        // The group itself has help topic 1000. Of the buttons made below only the third, id 103,
        // has a topic of its own.
        LayoutNode group("Duplex", 15, 100, 0, "1000");
        for (int n = 0; n < buttons; ++n) {
            const std::string node = "RB_" + std::to_string(n);
            // Button n gets id 101 + n, and the same id goes into the layout node and the window,
            // which is how the control finds its button.
            dataMgr_.layout[node] = LayoutNode("Duplex", 17, static_cast<DWORD>(101 + n), 0, n == 2 ? "1002" : "");
            group.children.push_back(node);
            Item(101 + n);
        }
        dataMgr_.layout["RBN_Duplex"] = group;
        auto control = std::make_unique<Kvpf::CRadioButtons>(nullptr, &dataMgr_, dialog_, "RBN_Duplex", 3);
        // A fatal assertion cannot be used in a function that returns a value, so a failure here
        // is recorded and the test goes on.
        EXPECT_TRUE(control->Initialize(nullptr));
        control->EndUpdate();
        return control;
    }
    bool Checked(int id) { return IsDlgButtonChecked(dialog_, id) == BST_CHECKED; }
    // Counts by removing, so a second call starts again from zero. Both filter limits are the
    // refresh message, which leaves other messages in the queue.
    int PostedRefreshes()
    {
        int count = 0;
        MSG message;
        while (PeekMessageW(&message, dialog_, Kvpf::kMsgRefreshAll, Kvpf::kMsgRefreshAll, PM_REMOVE)) ++count;
        return count;
    }

    HWND dialog_ = nullptr;
};

TEST_F(RadioGroupTest, ButtonsShowTheirOptionsAndAChoicePostsOneRefresh)
{
    // Hides the third of four options, whose button is 103. The buttons keep their places: 104
    // still stands for Booklet and does not move up to the gap.
    dataMgr_.constraints.optionCodes["Duplex"] = {{"Short", 9}};
    auto group = Group(4);
    EXPECT_TRUE(Checked(101));
    EXPECT_EQ(machine::ui::Text(GetDlgItem(dialog_, 102)), u"&Long Edge");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog_, 103)));

    // The fourth button is the third option not hidden.
    CheckRadioButton(dialog_, 101, 104, 104);
    Kvpf::CMsgInfo click(WM_COMMAND, MAKEWPARAM(104, BN_CLICKED), 0, dialog_);
    EXPECT_EQ(group->OnCommand(click), 1);
    // The message object remembers that a refresh was posted, so this second request for the same
    // message adds nothing and the count below stays at 1.
    click.PostUpdateMessage();  // a second control changing a setting for the same message
    EXPECT_EQ(dataMgr_.constrainedChanges, (std::vector<std::pair<std::string, std::string>>{{"Duplex", "Booklet"}}));
    EXPECT_EQ(PostedRefreshes(), 1);

    std::string topic;
    // The help request names its window in the last parameter. Button 103 answers with its own
    // topic even though it is hidden.
    Kvpf::CMsgInfo help(WM_COMMAND, 0, reinterpret_cast<LPARAM>(GetDlgItem(dialog_, 103)), dialog_);
    group->GetHelpTopic(topic, &help);
    EXPECT_EQ(topic, "1002");
    // Button 102 has an empty topic, so the group's topic is given instead.
    Kvpf::CMsgInfo groupHelp(WM_COMMAND, 0, reinterpret_cast<LPARAM>(GetDlgItem(dialog_, 102)), dialog_);
    group->GetHelpTopic(topic, &groupHelp);
    EXPECT_EQ(topic, "1000");
}

TEST_F(RadioGroupTest, AGroupWithFewerButtonsThanOptionsSetsNoneForAnOptionWithout)
{
    // Booklet is the fourth option and the group has two buttons, so neither may be checked.
    model_.options["Duplex"] = "Booklet";
    auto group = Group(2);
    EXPECT_EQ(group->GetRadioList().size(), 2u);
    EXPECT_FALSE(Checked(101) || Checked(102));
    model_.options["Duplex"] = "Long";
    // The model was changed behind the control's back; Refresh must read the option again and
    // check the second button.
    group->Refresh();
    EXPECT_TRUE(Checked(102));
    // No button is set: the choice selects nothing.
    CheckDlgButton(dialog_, 102, BST_UNCHECKED);
    Kvpf::CMsgInfo click(WM_COMMAND, MAKEWPARAM(101, BN_CLICKED), 0, dialog_);
    group->OnCommand(click);
    EXPECT_TRUE(dataMgr_.constrainedChanges.empty());
}

TEST_F(RadioGroupTest, CheckBoxTicksForOnOrTrueAndTextsFollowUnitsAndDescriptions)
{
    AddPickOne("Collate", u"&Collate", {{"False", u"No"}, {"True", u"Yes"}}, "True");
    Item(200, u"Button", BS_AUTOCHECKBOX);
    dataMgr_.layout["CHK_Collate"] = LayoutNode("Collate", 18, 200);
    Kvpf::CCheckBox box(nullptr, &dataMgr_, dialog_, "CHK_Collate", 0);
    ASSERT_TRUE(box.Initialize(nullptr));
    box.EndUpdate();
    EXPECT_TRUE(Checked(200));
    EXPECT_EQ(machine::ui::Text(GetDlgItem(dialog_, 200)), u"&Collate");
    // The tick is cleared first, because the control reads the box's state when the click arrives:
    // unticked selects False.
    CheckDlgButton(dialog_, 200, BST_UNCHECKED);
    Kvpf::CMsgInfo click(WM_COMMAND, MAKEWPARAM(200, BN_CLICKED), 0, dialog_);
    EXPECT_EQ(box.OnCommand(click), 1);
    EXPECT_EQ(model_.options["Collate"], "False");

    AddPickOne("Units", u"Units", {{"Millimeter", u"mm"}, {"Inches", u"in"}, {"Point", u"pt"}}, "Millimeter");
    // The texts come from string resources by id, and differ from the short option names given
    // above.
    dataMgr_.strings = {{13093, u"millimetres"}, {13094, u"inches"}, {35235, u"points"}};
    Item(201, u"Static", 0);
    dataMgr_.layout["TXT_Units"] = LayoutNode("Units", 5, 201);
    Kvpf::CStaticText_Units units(nullptr, &dataMgr_, dialog_, "TXT_Units", "TAB", 0);
    ASSERT_TRUE(units.Initialize(nullptr));
    // Furlong is no option of the feature and comes last on purpose of the check: the text left by
    // Point must be cleared, not kept.
    for (const auto& [unit, text] : std::vector<std::pair<std::string, std::u16string>>{
             {"Millimeter", u"millimetres"}, {"Inches", u"inches"}, {"Point", u"points"}, {"Furlong", u""}}) {
        model_.options["Units"] = unit;
        EXPECT_EQ(units.EndUpdate(), 1);
        EXPECT_EQ(machine::ui::Text(GetDlgItem(dialog_, 201)), text) << unit;
    }

    // Only Long gets a description. Short follows it in the loop, so an option without one must
    // empty the text left by Long.
    model_.optionAttributes[{"Duplex", "Long", "*Description:"}] = {"Turns on the long edge"};
    Item(202, u"Static", 0);
    dataMgr_.layout["TXT_Describe"] = LayoutNode("Duplex", 8, 202);
    Kvpf::CStaticTextDescription description(nullptr, &dataMgr_, dialog_, "TXT_Describe", "TAB", 0);
    ASSERT_TRUE(description.Initialize(nullptr));
    for (const auto& [option, text] : std::vector<std::pair<std::string, std::u16string>>{
             {"Long", u"Turns on the long edge"}, {"Short", u""}}) {
        // Changes the model directly; EndUpdate then has to fetch the description of the option
        // now current.
        model_.options["Duplex"] = option;
        description.EndUpdate();
        EXPECT_EQ(machine::ui::Text(GetDlgItem(dialog_, 202)), text) << option;
    }
}

}  // namespace
}  // namespace controlstest
