/*
 * Checks how constraint target texts are read and evaluated against a small macro description. A
 * test builds a CCstDMM over the fixture's manager_, hands it with a text to CTarget::Create, then
 * asks the target for its option list, membership, string match, kind or switch. Settings reach
 * the target through manager_, so a test can change that state and ask again. The later tests
 * cover texts that must fail without touching the caller's list or spoiling the next evaluation.
 */
#include "target.h"

#include <gtest/gtest.h>

#include "constraint_fixture.h"
#include "cstdmm.h"

namespace {

using namespace Kvpf;

// BySize shows the ways out of a switch. With PaperSize A4 and Duplex LongEdge the inner case
// returns Staple2; with A4 and another Duplex value the return beside the inner switch gives None
// and Staple2; with Postcard no case holds and the last return gives None. Self names itself
// directly, while PingA gets back to itself through PingB.
constexpr const char* kMacros = R"dxd(*ConstraintMacro: Big
{
    *Return: .LIST(A3,A4)
}
*ConstraintMacro: BySize
{
    *Switch: PaperSize
    {
        *Case: .A3
        {
            *Return: .LIST(Staple1)
        }
        *Case: .LIST(A4,A5)
        {
            *Switch: Duplex
            {
                *Case: .LongEdge
                {
                    *Return: .LIST(Staple2)
                }
            }
            *Return: .LIST(None,Staple2)
        }
    }
    *Return: .LIST(None)
}
*ConstraintMacro: ByFoo
{
    *Switch: $Foo
    {
        *Case: .Wide
        {
            *Return: .LIST(A3)
        }
    }
    *Return: .LIST(A4)
}
*ConstraintMacro: Unreadable
{
    *Switch: Finisher
    {
        *Case: .LIST(E_FAIL)
        {
            *Return: .LIST(None)
        }
    }
    *Return: .LIST(Staple1)
}
*Macro: Self
{
    *Return: @Self
}
*ConstraintMacro: PingA
{
    *Return: .None+@PingB
}
*ConstraintMacro: PingB
{
    *Return: @PingA
}
*ConstraintMacro: NoReturn
{
    *Switch: PaperSize
}
)dxd";

// A set expression nested in parentheses: "(.A4+(.A4+(... .A3)))".
std::string Nested(int depth)
{
    // Grows from the inside out: depth 0 is plain ".A3", depth 2 gives "(.A4+(.A4+.A3))".
    std::string text = ".A3";
    for (int i = 0; i < depth; ++i) text = "(.A4+" + text + ")";
    return text;
}

struct TargetCase {
    const char* name;
    const char* feature;
    std::string text;
    // Settings that differ from the fixture's, committed.
    std::vector<std::pair<std::string, std::string>> settings;
    // Evaluate's exact result, in order. It is empty for the number targets, which accept values
    // but list none.
    std::vector<std::string> list;
    std::vector<std::string> members;
    std::vector<std::string> others;
};

class TargetTest : public cstfixture::ConstraintTest {
protected:
    void SetUp() override
    {
        ConstraintTest::SetUp();
        Describe(kMacros);
    }
};

TEST_F(TargetTest, TargetsListAndHoldTheirOptions)
{
    // Some rows hold a rule that is easy to miss. "^!>(210000,297000)" keeps Letter, which is
    // wider than 210 mm but shorter than 297 mm, so "greater" needs both sides to be greater.
    // Nested(8) names A4 eight times, yet the list holds it once.
    const TargetCase cases[] = {
        {"negated list", "PaperSize", ".!LIST(A4,A3)", {}, {"A5", "Letter", "Postcard"}, {"A5"}, {"A4", "A3"}},
        {"left to right", "PaperSize", ".A4+.A3-.A3", {}, {"A4"}, {"A4"}, {"A3"}},
        {"macro intersected", "PaperSize", "@Big*.A4", {}, {"A4"}, {"A4"}, {"A3"}},
        {"negated group", "PaperSize", "!(.A4+.A3)", {}, {"A5", "Letter", "Postcard"}, {"Letter"}, {"A3"}},
        {"default token", "PaperSize", ".LIST(DEFAULT,CURRENT)", {}, {"A5", "A4"}, {"A5", "A4"}, {"A3"}},
        {"at least", "Copies", "#>=100", {}, {}, {"100", "250"}, {"99"}},
        {"minus sign of a number", "Copies", "#>-5", {}, {}, {"0", "-4"}, {"-5"}},
        {"range", "Copies", "#RANGE(1,999)", {}, {}, {"1", "999"}, {"0", "1000"}},
        {"negated value", "Copies", "#!<=10", {}, {}, {"11"}, {"10"}},
        {"dimension range in micrometres", "PaperSize", "^RANGE(100000,148000,216000,356000)", {},
         {"A4", "A5", "Letter", "Postcard"}, {"A4", "Postcard"}, {"A3"}},
        {"negated dimensions", "PaperSize", "^!>(210000,297000)", {}, {"A4", "A5", "Letter", "Postcard"},
         {"A4", "Letter"}, {"A3"}},
        {"short side", "PaperSize", "^<=WIDTH(148000)", {}, {"A5", "Postcard"}, {"A5"}, {"A4"}},
        {"long side", "PaperSize", "^>LENGTH(297000)", {}, {"A3"}, {"A3"}, {"A4"}},
        {"output size as paper size", "OutputPaperSize", ".LIST(A3)", {{"PaperSize", "A3"}},
         {"A3", "SameAsPaperSize"}, {"A3"}, {"A4"}},
        {"output size apart from paper size", "OutputPaperSize", ".LIST(A3)", {}, {"A3"}, {"A3"}, {"SameAsPaperSize"}},
        {"nested case", "Staple", "@BySize", {{"Duplex", "LongEdge"}}, {"Staple2"}, {"Staple2"}, {"None"}},
        {"case beside a nested switch", "Staple", "@BySize", {}, {"None", "Staple2"}, {"None"}, {"Staple1"}},
        {"first case", "Staple", "@BySize", {{"PaperSize", "A3"}}, {"Staple1"}, {"Staple1"}, {"None"}},
        {"no case holds", "Staple", "@BySize", {{"PaperSize", "Postcard"}}, {"None"}, {"None"}, {"Staple2"}},
        {"unreadable switch feature", "Staple", "@Unreadable", {}, {"None"}, {"None"}, {"Staple1"}},
        {"readable switch feature", "Staple", "@Unreadable", {{"Finisher", "Inner"}}, {"Staple1"}, {}, {}},
        {"unknown macro", "Staple", "@Missing", {}, {}, {}, {"None"}},
        {"macro without a return", "Staple", "@NoReturn", {}, {}, {}, {"None"}},
        {"shallow nesting", "PaperSize", Nested(8), {}, {"A4", "A3"}, {"A3"}, {"A5"}},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the default apart from the current size A4, so that the row with DEFAULT and
        // CURRENT can tell the two tokens apart.
        manager_.featureAttributes[{"PaperSize", "*FactoryDefault:"}] = {"A5"};
        // One row's settings must not leak into the next: "nested case" sets Duplex to LongEdge,
        // and the row after it expects the return that applies without LongEdge.
        auto saved = manager_.options;
        for (const auto& [feature, option] : c.settings) manager_.options[feature] = option;
        CCstDMM model(&manager_);
        auto target = CTarget::Create(c.feature, c.text, access_.get(), &model);
        OptionList list;
        target->Evaluate(list);
        EXPECT_EQ(list, c.list);
        for (const std::string& option : c.members) EXPECT_TRUE(target->IsMember(option)) << option;
        for (const std::string& option : c.others) EXPECT_FALSE(target->IsMember(option)) << option;
        manager_.options = saved;
    }
}

TEST_F(TargetTest, TargetKindsFollowTheFirstCharacter)
{
    const std::pair<const char*, std::int32_t> cases[] = {
        {".A4", kTargetOption},        {"A4", kTargetOption},      {"@Big", kTargetOption},
        {".A4+.A3", kTargetOption},    {"&A4", kTargetPreOption},  {"$<1", kTargetString},
        {"#>-5", kTargetValue},        {"^>(1,2)", kTargetPairValue}, {":A4", kTargetOptionOnly},
    };
    CCstDMM model(&manager_);
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(CTarget::Create("PaperSize", text, access_.get(), &model)->GetKind(), kind) << text;
    // Read as a set difference, the text would be split at the minus into "#>" and "5". The
    // temporary target lives until the end of the full expression, so the cast pointer is still
    // valid when it is compared.
    EXPECT_NE(dynamic_cast<CTarget_Value*>(CTarget::Create("Copies", "#>-5", access_.get(), &model).get()), nullptr)
        << "a minus sign before a digit is no set operator";
}

TEST_F(TargetTest, TextLengthTestsCountUtf16Units)
{
    CCstDMM model(&manager_);
    // Fewer than one unit leaves only the empty string, so "$<1" tests for missing text.
    auto empty = CTarget::Create("UserName", "$<1", access_.get(), &model);
    EXPECT_TRUE(empty->MatchesString(u""));
    EXPECT_FALSE(empty->MatchesString(u"a"));
    EXPECT_FALSE(empty->IsMember("")) << "a text target has no members";
    auto longer = CTarget::Create("UserName", "$>=8", access_.get(), &model);
    EXPECT_TRUE(longer->MatchesString(u"\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4"));
    EXPECT_FALSE(longer->MatchesString(u"1234567"));
}

TEST_F(TargetTest, APreviousOptionTargetReadsTheCommittedValue)
{
    CCstDMM model(&manager_);
    // The model now holds Staple1 while manager_ still holds None. "&None" looks at the latter, so
    // it is true even when asked about Staple1.
    model.SetOption("Staple", "Staple1");
    auto target = CTarget::Create("Staple", "&None", access_.get(), &model);
    EXPECT_TRUE(target->IsMember("Staple1")) << "the option under test is ignored";
    // Changed after the target was created: the committed value is read when the question is
    // asked, not kept from creation.
    manager_.options["Staple"] = "Staple2";
    EXPECT_FALSE(target->IsMember("None"));
}

TEST_F(TargetTest, AGlobalAttributeSwitchesADollarMacro)
{
    CCstDMM model(&manager_);
    auto target = CTarget::Create("PaperSize", "@ByFoo", access_.get(), &model);
    OptionList list;
    target->Evaluate(list);
    EXPECT_EQ(list, OptionList{"A4"}) << "no *Foo: attribute: the return beside the switch";

    manager_.globalAttributes["*Foo:"] = "Wide";
    // Evaluate appends to the list, so without this the earlier A4 would stay in front of A3.
    list.clear();
    target->Evaluate(list);
    EXPECT_EQ(list, OptionList{"A3"});
    std::string feature;
    std::string value;
    EXPECT_TRUE(target->GetSwitch(feature, value));
    EXPECT_EQ(feature, "$Foo");
    EXPECT_EQ(value, "Wide");
}

TEST_F(TargetTest, MacrosThatNameThemselvesFailCleanly)
{
    // An operand that can be read does not rescue the text: ".A4+@Self" must not yield A4. Nor may
    // "!@Self" turn a failure into "everything else". Nested(40) fails where Nested(8) passes, so
    // the accepted depth ends somewhere between them.
    const std::pair<const char*, std::string> cases[] = {
        {"directly", "@Self"},
        {"through another", "@PingA"},
        {"negated", "!@Self"},
        {"inside an expression", ".A4+@Self"},
        {"deep parentheses", Nested(40)},
        {"an operand that splits into itself", "x(.A3-.B)"},
        {"a group that splits into itself", "(a(b-c))"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        CCstDMM model(&manager_);
        auto target = CTarget::Create("PaperSize", text, access_.get(), &model);
        // Starting with an entry tells a list left alone from one that was cleared or partly
        // filled.
        OptionList list = {"Kept"};
        target->Evaluate(list);
        EXPECT_EQ(list, OptionList{"Kept"}) << "nothing added";
        EXPECT_FALSE(target->IsMember("A4"));
        EXPECT_FALSE(target->IsMember("None"));
        std::string feature;
        std::string value;
        EXPECT_FALSE(target->GetSwitch(feature, value));
    }
    // The failure belongs to that evaluation only.
    CCstDMM model(&manager_);
    // Both targets share one model, so a failure remembered there would break the second.
    CTarget::Create("PaperSize", "@Self", access_.get(), &model)->IsMember("A4");
    EXPECT_TRUE(CTarget::Create("PaperSize", "@Big", access_.get(), &model)->IsMember("A4"));
}

// Macros "Fan0" .. "Fan<levels>", each naming the next one twice: the work
// doubles at every level while the nesting stays shallow.
std::string FanOutMacros(int levels)
{
    // With levels 2, Fan0 returns "@Fan1+@Fan1", Fan1 returns "@Fan2+@Fan2" and Fan2 returns A4,
    // which makes four references to Fan2.
    std::string text;
    for (int i = 0; i < levels; ++i) {
        const std::string next = "@Fan" + std::to_string(i + 1);
        text += "*ConstraintMacro: Fan" + std::to_string(i) + "\n{\n    *Return: " + next + "+" + next + "\n}\n";
    }
    // The last macro names no other, so the chain ends and the expansion is finite, however large.
    text += "*ConstraintMacro: Fan" + std::to_string(levels) + "\n{\n    *Return: .LIST(A4)\n}\n";
    return text;
}

TEST_F(TargetTest, MacrosThatMultiplyTheWorkFailOnceTheEvaluationTakesTooManySteps)
{
    struct Case {
        const char* name;
        int levels;
        bool member;
    };
    // 2^10 references evaluate; 2^30 would stall the caller for minutes.
    for (const Case& c : {Case{"small fan-out", 10, true}, Case{"huge fan-out", 30, false}}) {
        SCOPED_TRACE(c.name);
        Describe(FanOutMacros(c.levels));
        CCstDMM model(&manager_);
        auto target = CTarget::Create("PaperSize", "@Fan0", access_.get(), &model);
        EXPECT_EQ(target->IsMember("A4"), c.member);
    }
}

TEST_F(TargetTest, ExpressionsEvaluateOnlyMacros)
{
    std::vector<std::string> options = {"Given"};
    EXPECT_TRUE(EvaluateCstExpression(description_.get(), &manager_, "@Big", "PaperSize", options));
    EXPECT_EQ(options, (std::vector<std::string>{"Given", "A3", "A4"}));

    // ".A4" is a good target text elsewhere but is refused here because it names no macro; the
    // other two have the macro form and fail when they are looked up or evaluated.
    for (const char* text : {".A4", "@Missing", "@Self"}) {
        std::vector<std::string> untouched = {"Given"};
        EXPECT_FALSE(EvaluateCstExpression(description_.get(), &manager_, text, "PaperSize", untouched)) << text;
        EXPECT_EQ(untouched, std::vector<std::string>{"Given"}) << text;
    }
}

}  // namespace
