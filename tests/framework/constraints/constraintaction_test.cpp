/*
 * Runs the constraint actions from a requested option to what is committed and what the user is
 * shown. A handler built from compiled constraint arrays picks an action and fills in the reasons;
 * the action then commits to the model, asks through a message box, or refuses. Tests queue the
 * box answers beforehand and afterwards compare the model's recorded changes and the logged boxes.
 * The model, handler and box log are shared state, so every case that runs an action resets them
 * before applying its own settings.
 */
#include "constraintaction.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "constraint_fixture.h"
#include "csthandler.h"
#include "cstmessage.h"
#include "machine/machine.h"
#include "support/convert.h"
#include "win/msgbox.h"

namespace {

using namespace Kvpf;
using cstfixture::NamedModel;

// Texts that show their id: "[id]", and the per-item line as "feature=option;".
class TextIdData : public testsupport::MapDataMgr {
public:
    using MapDataMgr::MapDataMgr;
    bool LoadString(const std::u16string&, DWORD id, std::u16string& text) override
    {
        // Box texts thus spell out how they were put together: "[4128]OutputBin=FinisherTray;" is
        // text 4128 followed by one item line built from 4106.
        text = id == 4106 ? u"%1=%2;" : Utf8ToWide("[" + std::to_string(id) + "]");
        return true;
    }
};

// The two-line arrays describe pairs that clash, such as Duplex ShortEdge with PaperType Label.
// The line of the requested feature supplies the action: asking for Staple2 during a Fax job gives
// NOTALLOW, although the JobType line says NORMAL. Bin_Postcard and Postcard_Refused work against
// each other: Bin Side calls for Postcard, which the second array refuses, so that resolution
// can't succeed.
constexpr const char* kArrays = R"dxd(*ConstraintsArray: Color_Toner
{
    *Constraint: (Color.Mono,SILENTCHANGE,LIST(Toner.Save),WARNING_150)
}
*ConstraintsArray: Staple_Bin
{
    *Constraint: (Staple.Staple1,CHANGE,LIST(OutputBin.FinisherTray),WARNING_125)
}
*ConstraintsArray: Duplex_Type
{
    *Constraint: (PaperType.Label,SELECTIONCHANGE,LIST(Duplex.None),WARNING_114)
    *Constraint: (Duplex.ShortEdge,SELECTIONCHANGE,LIST(PaperType.Plain),WARNING_114)
}
*ConstraintsArray: Bin_Postcard
{
    *Constraint: (Bin.Side,SELECTIONCHANGE,LIST(PaperSize.Postcard),WARNING_151)
}
*ConstraintsArray: Postcard_Refused
{
    *Constraint: (PaperSize.Postcard,NOTALLOW,NONE,WARNING_152)
}
*ConstraintsArray: Punch_Staple
{
    *Constraint: (Punch.On,SELECTION,LIST(Staple.None),WARNING_153)
}
*ConstraintsArray: Fax_Staple
{
    *Constraint: (JobType.Fax,NORMAL,NONE,WARNING_140)
    *Constraint: (Staple.Staple2,NOTALLOW,LIST(Staple.None),WARNING_140)
}
*ConstraintsArray: Mono_Gloss
{
    *Constraint: (Gloss.On,DIMOUT,NONE,WARNING_154)
}
*ConstraintsArray: Size_Staple
{
    *Constraint: (PaperSize.A5,CHANGE,LIST(Staple.None),WARNING_155)
}
)dxd";

// The parts of a logged message box that the tests compare, in UTF-8. The styles are Win32 flags:
// 48 is the warning icon with an OK button, 68 the information icon (64) plus Yes and No (4).
struct Box {
    std::string caption;
    std::string text;
    UINT style;
    bool checkBox;

    bool operator==(const Box&) const = default;
};

// GoogleTest prints boxes through this operator when a comparison fails; without it the report
// would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Box& box)
{
    return out << "{" << box.caption << ", " << box.text << ", " << box.style << ", " << box.checkBox << "}";
}

class ConstraintActionTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        description_ = testsupport::CompileDescription(u"C:\\drv\\model.dxd", kArrays);
        ResetModel();
    }
    // Assigning a new NamedModel drops recorded changes, attributes and the customized flag of the
    // previous case, so a case must apply its settings after this call. The model keeps its
    // address, and the handler is created again so that it starts from the reset settings.
    void ResetModel()
    {
        model_ = NamedModel();
        model_.options = {{"Color", "Auto"},         {"Toner", "Normal"}, {"Staple", "None"},
                          {"OutputBin", "CenterTray"}, {"PaperType", "Plain"}, {"Duplex", "None"},
                          {"Bin", "Main"},           {"PaperSize", "A4"},   {"Punch", "Off"},
                          {"JobType", "Normal"},     {"Gloss", "Off"},      {"WarningDisplaying", "Show"}};
        model_.optionLists[{"PaperSize", 0}] = {"Postcard", "A5", "A4"};
        // A4 is the default yet last in the list above, so a replacement size of A4 can't come
        // from simply taking the first entry.
        model_.featureAttributes[{"PaperSize", "DefaultOption"}] = {"A4"};
        handler_ = CCstHandler::Create(description_.get(), &model_);
        machine::ResetMessageBoxes();
    }
    // Runs the action the handler chooses, as the data manager does.
    bool Change(const std::string& feature, const std::string& option, std::int32_t& code)
    {
        // CreateActionFor fills this with the reasons behind its choice, and Execute needs the
        // same object to name causes and solutions. The code is stored before Execute runs, so a
        // caller sees it even when the change is refused.
        CWhyCstInfo why;
        std::unique_ptr<CConstraintAction> action = handler_->CreateActionFor(feature, option, why);
        code = action->GetCode();
        TextIdData data(&model_);
        CCstMessageCreator creator(data, u"res.dll", nullptr);
        return action->Execute(feature, option, &model_, why, handler_.get(), &creator);
    }
    static std::vector<Box> Boxes()
    {
        std::vector<Box> boxes;
        for (const machine::MessageBoxRecord& record : machine::MessageBoxLog())
            boxes.push_back({WideToUtf8(record.caption), WideToUtf8(record.text), record.style, record.checkBox});
        return boxes;
    }

    // Members are destroyed in reverse order, so the handler goes before the description and the
    // model it was given pointers to.
    NamedModel model_;
    std::unique_ptr<CDeviceDescription_PlugIn_bin> description_;
    std::unique_ptr<CCstHandler> handler_;
};

using Changes = std::vector<std::pair<std::string, std::string>>;

TEST_F(ConstraintActionTest, EachCodeCommitsAsksOrRefusesAsItsActionDoes)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        std::string feature, option;
        std::vector<int> answers;
        std::int32_t code;
        bool committed;
        Changes changes;
        std::vector<Box> boxes;
    };
    // Changes are expected in order of feature name, not with the requested feature first:
    // choosing Staple1 commits OutputBin before Staple. Hiding warnings removes the box but not
    // the resolution, and a selection change then proceeds as if answered yes. For Bin Side the
    // resolution fails before any question, hence no box and no queued answer.
    const Case cases[] = {
        {"no line: the option alone", {}, "Toner", "Save", {}, 0, true, {{"Toner", "Save"}}, {}},
        {"silent change commits the resolution without a box", {}, "Color", "Mono", {}, 1, true,
         {{"Color", "Mono"}, {"Toner", "Save"}}, {}},
        {"change tells what else changes, then commits", {}, "Staple", "Staple1", {IDOK}, 2, true,
         {{"OutputBin", "FinisherTray"}, {"Staple", "Staple1"}},
         {{"[4127]", "[4128]OutputBin=FinisherTray;", 48, false}}},
        {"change with warnings off commits silently", {{"WarningDisplaying", "Hide"}}, "Staple", "Staple1", {}, 2,
         true, {{"OutputBin", "FinisherTray"}, {"Staple", "Staple1"}}, {}},
        {"selection change committed on yes", {{"PaperType", "Label"}}, "Duplex", "ShortEdge", {IDYES}, 3, true,
         {{"Duplex", "ShortEdge"}, {"PaperType", "Plain"}},
         {{"[4013]", "[4014]PaperType=Label;[4015]PaperType=Plain;", 68, false}}},
        {"selection change declined commits nothing", {{"PaperType", "Label"}}, "Duplex", "ShortEdge", {IDNO}, 3,
         false, {}, {{"[4013]", "[4014]PaperType=Label;[4015]PaperType=Plain;", 68, false}}},
        {"selection change with warnings off does not ask",
         {{"PaperType", "Label"}, {"WarningDisplaying", "Hide"}}, "Duplex", "ShortEdge", {}, 3, true,
         {{"Duplex", "ShortEdge"}, {"PaperType", "Plain"}}, {}},
        {"selection change whose resolution fails refuses without asking", {}, "Bin", "Side", {}, 3, false, {}, {}},
        {"selection confirmed by the base message without a box", {}, "Punch", "On", {}, 4, true,
         {{"Punch", "On"}}, {}},
        {"not allowed names the cause and refuses", {{"JobType", "Fax"}}, "Staple", "Staple2", {IDOK}, 5, false, {},
         {{"[4011]", "[4012]JobType=Fax;", 48, false}}},
        {"dimmed refuses without a box", {}, "Gloss", "On", {}, 8, false, {}, {}},
    };
    for (const Case& c : cases) {
        ResetModel();
        // Written straight into the options, so these starting values don't show up among the
        // recorded changes.
        for (const auto& [feature, option] : c.settings) model_.options[feature] = option;
        for (int answer : c.answers) machine::QueueMessageBoxAnswer(answer);
        std::int32_t code = -1;
        EXPECT_EQ(Change(c.feature, c.option, code), c.committed) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(model_.changes, c.changes) << c.name;
        EXPECT_EQ(Boxes(), c.boxes) << c.name;
        // A leftover answer means a box the case counted on never opened.
        EXPECT_EQ(machine::QueuedMessageBoxAnswers(), 0u) << c.name << ": every answer was asked for";
    }
}

TEST_F(ConstraintActionTest, LockedResolutionCommitsOnlyTheReplacementPaperSizeAndWarns)
{
    struct Case {
        const char* name;
        std::vector<std::string> installable;
        std::string committedSize;
        Changes changes;
        const char* caption;
    };
    // In each case A5 calls for Staple None, but Staple is locked at Staple1, so the change fails.
    // What remains is the size already set: A4 is kept, while Postcard is refused by its own array
    // and gives way to the default A4. The caption depends on whether Staple is in the installable
    // list: 4160 if it is, 4158 if not.
    const Case cases[] = {
        {"committed size acceptable: nothing committed", {"Finisher"}, "A4", {}, "[4158]"},
        {"committed size refused: the default replaces it", {"Finisher"}, "Postcard", {{"PaperSize", "A4"}},
         "[4158]"},
        {"locked installable option", {"Finisher", "Staple"}, "A4", {}, "[4160]"},
    };
    for (const Case& c : cases) {
        ResetModel();
        model_.customized = true;
        model_.options["Staple"] = "Staple1";
        model_.options["PaperSize"] = c.committedSize;
        model_.featureAttributes[{"Staple", "*CustomizeFlag:"}] = {"NotChange"};
        model_.featureAttributes[{"Staple", "DefaultOption"}] = {"Staple1"};
        model_.optionLists[{"InstallableOptionList", 0}] = c.installable;
        machine::QueueMessageBoxAnswer(IDOK);
        std::int32_t code = -1;
        EXPECT_FALSE(Change("PaperSize", "A5", code)) << c.name;
        // The action is still a plain change; the refusal comes from executing it, not from
        // choosing another code.
        EXPECT_EQ(code, kCstActionChange) << c.name;
        EXPECT_EQ(model_.changes, c.changes) << c.name;
        const std::vector<Box> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].caption, c.caption) << c.name;
        EXPECT_EQ(boxes[0].style, 48u) << c.name;
    }
}

TEST_F(ConstraintActionTest, WithoutMessagesTheResolutionIsCommittedOrRefusedSilently)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        std::string feature, option;
        bool committed;
        Changes changes;
    };
    const Case cases[] = {
        {"selection change needs no consent", {{"PaperType", "Label"}}, "Duplex", "ShortEdge", true,
         {{"Duplex", "ShortEdge"}, {"PaperType", "Plain"}}},
        {"not allowed", {{"JobType", "Fax"}}, "Staple", "Staple2", false, {}},
        {"no line", {}, "Toner", "Save", true, {{"Toner", "Save"}}},
    };
    // WarningDisplaying stays at Show and no answers are queued, so the silence is due to
    // ExecuteWithoutMessages itself and not to a setting.
    for (const Case& c : cases) {
        ResetModel();
        for (const auto& [feature, option] : c.settings) model_.options[feature] = option;
        CWhyCstInfo why;
        std::unique_ptr<CConstraintAction> action = handler_->CreateActionFor(c.feature, c.option, why);
        EXPECT_EQ(action->ExecuteWithoutMessages(c.feature, c.option, &model_, handler_.get()), c.committed)
            << c.name;
        EXPECT_EQ(model_.changes, c.changes) << c.name;
        EXPECT_TRUE(machine::MessageBoxLog().empty()) << c.name;
    }
}

TEST_F(ConstraintActionTest, EachCodeGetsItsClassAndKeepsTheCode)
{
    using Check = bool (*)(CConstraintAction*);
    // Codes 6 and 9 share one class, so the object has to carry its code for the two to be told
    // apart. The lambdas capture nothing, which lets them convert to the plain function pointers
    // in the table.
    const std::pair<std::int32_t, Check> cases[] = {
        {0, [](CConstraintAction* a) { return dynamic_cast<CConstraintAction_Normal*>(a) != nullptr; }},
        {1, [](CConstraintAction* a) { return dynamic_cast<CConstraintAction_SilentChange*>(a) != nullptr; }},
        {2, [](CConstraintAction* a) { return dynamic_cast<CConstraintAction_Change*>(a) != nullptr; }},
        {3, [](CConstraintAction* a) { return dynamic_cast<CConstraintAction_SelectionChange*>(a) != nullptr; }},
        {4, [](CConstraintAction* a) { return dynamic_cast<CConstraintAction_Selection*>(a) != nullptr; }},
        {5, [](CConstraintAction* a) { return dynamic_cast<CConstraintAction_NotAllow*>(a) != nullptr; }},
        {6, [](CConstraintAction* a) { return dynamic_cast<CConstraintAction_NoSolution*>(a) != nullptr; }},
        {9, [](CConstraintAction* a) { return dynamic_cast<CConstraintAction_NoSolution*>(a) != nullptr; }},
    };
    for (const auto& [code, isClass] : cases) {
        auto action = CConstraintAction::Create(code);
        EXPECT_TRUE(isClass(action.get())) << code;
        EXPECT_EQ(action->GetCode(), code);
    }
}

}  // namespace
