/*
 * Checks how a constraint line is read, from raw text to the entries it contributes. The text
 * helpers are tested first: finding a separator outside parentheses, cutting a line into fields,
 * reading a number. Whole lines are then parsed against a CCstDMM built over the fixture's
 * settings, and options set on that model act as tentative values. Some solutions stay symbolic
 * after parsing and become options only when the line is added to a CWhyCstInfo.
 */
#include "constraint.h"

#include <gtest/gtest.h>

#include "constraint_fixture.h"
#include "csttext.h"
#include "cstdmm.h"

namespace {

using namespace Kvpf;
using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(ConstraintTextTest, SeparatorsInsideParenthesesDoNotSplit)
{
    struct Case {
        const char* text;
        std::size_t start;
        const char* separators;
        std::size_t found;
    };
    // In the long text the commas stand at 4, 11, 20 and 25. A search from 12 passes over the one
    // at 20, which is inside LIST(...), and stops at 25. A miss yields the last index, so the
    // result alone can't tell it from a hit there. A start beyond the end comes back unchanged.
    const Case cases[] = {
        {"(A.B,CHANGE,LIST(C.D,E.F),M)", 1, ",", 4},
        {"(A.B,CHANGE,LIST(C.D,E.F),M)", 12, ",", 25},
        {"(A.B,CHANGE,LIST(C.D,E.F),M)", 26, ",", 27},  // none: the last position
        {"(a)+(b)", 0, ")", 2},
        {"(a+b)", 0, ")", 4},
        {"x,", 0, ",", 1},  // the last character is never examined
        {"abc", 5, ",", 5},
        {"", 0, ",", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FindAtTopLevel(c.text, c.start, c.separators), c.found) << c.text;
}

TEST(ConstraintTextTest, LinesSplitIntoFourFieldsTakenAsWritten)
{
    struct Case {
        const char* value;
        int count;
        std::vector<std::string> fields;
    };
    // Blanks inside a field are kept, and a missing opening parenthesis is tolerated. The count
    // says how many fields were present, and the remaining ones are empty.
    const Case cases[] = {
        {"(Staple.None,NOTALLOW,NONE,WARNING_113)", 4, {"Staple.None", "NOTALLOW", "NONE", "WARNING_113"}},
        {"(P.LIST(A,B),CHANGE,LIST(S.N,T.N),M)", 4, {"P.LIST(A,B)", "CHANGE", "LIST(S.N,T.N)", "M"}},
        {"( S.N , HIDE ,NONE,M)", 4, {" S.N ", " HIDE ", "NONE", "M"}},
        {"(S.N,NOTALLOW,NONE)", 3, {"S.N", "NOTALLOW", "NONE", ""}},
        {"(S.N,NOTALLOW)", 2, {"S.N", "NOTALLOW", "", ""}},
        {"S.N,HIDE,NONE,M)", 4, {"S.N", "HIDE", "NONE", "M"}},
    };
    for (const Case& c : cases) {
        std::string fields[4];
        EXPECT_EQ(CConstraint::SplitFields(c.value, fields), c.count) << c.value;
        EXPECT_EQ(std::vector<std::string>(fields, fields + 4), c.fields) << c.value;
    }
}

TEST(ConstraintTextTest, NumbersReadTheSameInEveryLocale)
{
    // Text without a leading number gives 0 rather than an error. The 1.5 row is the one a decimal
    // comma would break: a reader that followed the locale would stop at the point and give 1.
    const std::pair<const char*, double> cases[] = {
        {"1.5", 1.5}, {"-5", -5}, {"+7", 7}, {" 210000", 210000}, {"12abc", 12}, {"abc", 0}, {"", 0},
    };
    // A later setlocale call may overwrite the storage behind this pointer, so the name is copied
    // before the loop changes the locale.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // A decimal-comma locale that cannot be set fails the test rather than
    // leaving its rows untested.
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_NUMERIC, locale), nullptr) << locale << " (scripts/setup.sh makes it)";
        for (const auto& [text, value] : cases) EXPECT_EQ(ParseLeadingNumber(text), value) << text << " " << locale;
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

class ConstraintLineTest : public cstfixture::ConstraintTest {
protected:
    // The macro starts with A3, the current paper size is A4 and the factory default is A5, so an
    // expected value shows which source a solution was resolved from.
    void SetUp() override
    {
        ConstraintTest::SetUp();
        Describe("*ConstraintMacro: Big\n{\n    *Return: .LIST(A3,A4)\n}\n");
        manager_.featureAttributes[{"PaperSize", "*FactoryDefault:"}] = {"A5"};
    }
};

TEST_F(ConstraintLineTest, LinesParseIntoFeatureTargetActionSolutionsAndMessage)
{
    struct Case {
        const char* value;
        const char* feature;
        std::int32_t kind;
        std::int32_t code;
        Pairs solutions;
        const char* message;
    };
    // The character after the feature sets the kind: none gives 0, and . & $ # ^ : give 1 to 6.
    // Action keywords must match exactly; otherwise the code is 0 and the line still parses.
    // DEFAULT, CURRENT and DEFAULT_PAPERSIZE are replaced during parsing, while CURRENT_PAPERSIZE
    // and @ macros stay as written.
    const Case cases[] = {
        {"(Staple.None,NOTALLOW,NONE,WARNING_113)", "Staple", 1, 5, {}, "WARNING_113"},
        {"(Stapling,HIDE,NONE,M)", "Stapling", 0, 9, {}, "M"},
        {"(Staple.!None,CHANGE,LIST(Staple.None,Punch.None),M)", "Staple", 1, 2,
         {{"Staple", "None"}, {"Punch", "None"}}, "M"},
        {"(Staple.Staple1,SELECTIONCHANGE,LIST(NONE),M)", "Staple", 1, 3, {}, "M"},
        {"(Staple.Staple1,SILENTCHANGE,Duplex.None,M)", "Staple", 1, 1, {{"Duplex", "None"}}, "M"},
        {"(Staple.Staple1,SELECTION,NONE,M)", "Staple", 1, 4, {}, "M"},
        {"(Staple&Staple1,SHOW,NONE,M)", "Staple", 2, 6, {}, "M"},
        {"(UserName$<1,CHECKED,NONE,M)", "UserName", 3, 7, {}, "M"},
        {"(Copies#>-5,DIMOUT,NONE,M)", "Copies", 4, 8, {}, "M"},
        {"(PaperSize^>(1,2),HIDE,NONE,M)", "PaperSize", 5, 9, {}, "M"},
        {"(Staple:Staple1,CHANGE,NONE,M)", "Staple", 6, 2, {}, "M"},
        {"(Staple.Staple1, NOTALLOW,NONE,M)", "Staple", 1, 0, {}, "M"},  // a blank: no keyword
        {"(Staple.Staple1,Notallow,NONE,M)", "Staple", 1, 0, {}, "M"},
        {"(Staple.Staple1,NOTALLOW,NONE)", "Staple", 1, 5, {}, ""},
        {"(Staple.Staple1,CHANGE,LIST(PaperSize.DEFAULT,Staple.DEFAULT),M)", "Staple", 1, 2,
         {{"PaperSize", "A5"}}, "M"},  // Staple has no factory default
        {"(Staple.Staple1,CHANGE,LIST(PaperSize.CURRENT,Duplex.DEFAULT_PAPERSIZE),M)", "Staple", 1, 2,
         {{"PaperSize", "A4"}, {"Duplex", "A5"}}, "M"},
        {"(Staple.Staple1,CHANGE,LIST(PaperSize.CURRENT_PAPERSIZE,PaperSize.@Big),M)", "Staple", 1, 2,
         {{"PaperSize", "CURRENT_PAPERSIZE"}, {"PaperSize", "@Big"}}, "M"},
    };
    CCstDMM model(&manager_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CConstraint line(access_.get(), &model);
        ASSERT_TRUE(line.Parse(c.value));
        EXPECT_EQ(line.GetFeature(), c.feature);
        EXPECT_EQ(line.GetTargetKind(), c.kind);
        EXPECT_EQ(line.GetAction(), c.code);
        EXPECT_EQ(line.GetSolutionPairs(), c.solutions);
        EXPECT_EQ(line.GetMessageName(), c.message);
    }
    CConstraint shortLine(access_.get(), &model);
    EXPECT_FALSE(shortLine.Parse("(Staple.Staple1,NOTALLOW)")) << "fewer than three fields";
}

TEST_F(ConstraintLineTest, DimOutNotAllowFollowsThePolicy)
{
    const std::pair<const char*, std::int32_t> cases[] = {{nullptr, 8}, {"NOTALLOW", 5}, {"DIMOUT", 8}};
    for (const auto& [policy, code] : cases) {
        manager_.globalAttributes.clear();
        if (policy) manager_.globalAttributes["*DimoutNotAllowPolicy:"] = policy;
        // Made after the policy is in place and anew for each case, so nothing read under one
        // policy can carry over to the next.
        CCstDMM model(&manager_);
        CConstraint line(access_.get(), &model);
        line.Parse("(JobType.Secure,DIMOUTNOTALLOW,NONE,M)");
        EXPECT_EQ(line.GetAction(), code) << (policy ? policy : "no policy");
    }
}

TEST_F(ConstraintLineTest, NotSameAsPaperSizeNeverSpeaksOfTheSameSize)
{
    CCstDMM model(&manager_);
    // The manager still starts from A4, so a match between SameAsPaperSize and A3 must come from
    // this tentative size.
    model.SetOption("PaperSize", "A3");
    CConstraint line(access_.get(), &model);
    line.Parse("(OutputPaperSize_NotSameAsPaperSize.A3,NOTALLOW,NONE,M)");
    EXPECT_EQ(line.GetFeature(), "OutputPaperSize");
    EXPECT_TRUE(line.IsNotSameAsPaperSize());
    EXPECT_TRUE(line.IsConstrainedOption("OutputPaperSize", "A3"));
    EXPECT_FALSE(line.IsConstrainedOption("OutputPaperSize", "SameAsPaperSize"));
    EXPECT_FALSE(line.IsConstrainedOption("PaperSize", "A3")) << "another feature";
    CCstOptionsInfo options;
    line.CollectOptions(options);
    EXPECT_EQ(options.GetItems(), (std::vector<CCstOptionsInfo::Item>{{"A3", 5, "M"}}));

    // Without the suffix, SameAsPaperSize stands for the paper size, here A3, and is constrained
    // along with it.
    CConstraint plain(access_.get(), &model);
    plain.Parse("(OutputPaperSize.A3,NOTALLOW,NONE,M)");
    EXPECT_TRUE(plain.IsConstrainedOption("OutputPaperSize", "SameAsPaperSize"));
}

TEST_F(ConstraintLineTest, SolutionsNamingCurrentValuesAndMacrosResolveWhenTheLineFires)
{
    CCstDMM model(&manager_);
    CConstraint line(access_.get(), &model);
    // Parsed while the size is still A4: had CURRENT_PAPERSIZE been fixed here, the entry would
    // name A4 instead of Letter. The 2 in the expected entries is the code of CHANGE.
    line.Parse("(Staple.Staple1,CHANGE,LIST(OutputPaperSize.CURRENT_PAPERSIZE,PaperSize.@Big,Duplex.@Nope),M)");
    model.SetOption("PaperSize", "Letter");
    CWhyCstInfo why;
    line.AddToWhy(why);
    EXPECT_EQ(why.GetSolutions(), (CstEntryList{{"OutputPaperSize", "Letter", 2}, {"PaperSize", "A3", 2}}))
        << "the tentative paper size, the macro's first option, nothing for a failed macro";
}

}  // namespace
