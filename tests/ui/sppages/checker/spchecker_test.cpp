// The special-pages checker: which flags a list of special pages raises
// against the description's paper lists, the flag protocol (declared flags
// only, lowered first, raised once), the twins that follow their source and
// the lists evaluated once per run.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "../sppages_fixture.h"
#include "sppages/checker/spchecker.h"
#include "sppages/spelement.h"

namespace {

using Kvpf::CSP_CoverElement;
using Kvpf::CSP_ExceptionElement;
using Kvpf::CSP_InsertElement;
using Kvpf::CSP_ListViewDisplayInfo;
using Kvpf::SPConstraintChecker;

// The description's side: list macros by name, flag features that exist
// (a write to an undeclared one fails and leaves nothing), and how often
// each macro was evaluated.
class CheckerDataMgr : public sptest::SpecialPagesDataMgr {
public:
    using SpecialPagesDataMgr::SpecialPagesDataMgr;

    // A macro without an entry here counts as undefined and its evaluation fails; an entry with an
    // empty list succeeds and allows nothing.
    std::map<std::string, std::vector<std::string>> macros;
    // The feature named in the latest evaluation of each macro, which shows whether a list was
    // asked for as sizes or as types.
    std::map<std::string, std::string> macroFeatures;
    // Failed evaluations count too, so a repeated query for an undefined macro is noticed as well.
    std::map<std::string, int> evaluations;
    std::set<std::string> undeclared;
    bool throwOnEvaluate = false;

    // Found options are appended, and whatever the caller's list already holds stays in it. For an
    // undefined macro the list is left as it was.
    bool EvaluateMacro(const std::string& macro, const std::string& feature, std::list<std::string>& options) override
    {
        if (throwOnEvaluate) throw std::runtime_error("description unreadable");
        ++evaluations[macro];
        macroFeatures[macro] = feature;
        auto found = macros.find(macro);
        if (found == macros.end()) return false;
        options.insert(options.end(), found->second.begin(), found->second.end());
        return true;
    }
    HRESULT SetOptionA(const std::string& feature, const std::string& option) override
    {
        // The refusal comes before the base class is called, so nothing reaches the model and a
        // later read finds the flag as it was.
        if (undeclared.count(feature) != 0) return E_FAIL;
        return SpecialPagesDataMgr::SetOptionA(feature, option);
    }
};

// Holds the checker's two inputs: the description's lists in checker_data_ and the special pages
// in sp_. Tests add pages, call Run, and read the flags back from the model's options.
class SPCheckerTest : public sptest::SpecialPagesTest {
protected:
    void SetUp() override
    {
        SpecialPagesTest::SetUp();
        // The page list is a shared instance that outlives each test, so it is emptied both here
        // and in TearDown; pages left over would raise flags in the next test.
        sp_.Reset();
        // Every size list allows A3 and A4, every type list Plain and
        // Recycled; A4 is small, A3 big; tab and transparency papers are
        // types of their own.
        for (const Kvpf::SPListMacro& macro : Kvpf::SPListMacros()) {
            const std::string feature = macro.feature;
            checker_data_.macros[macro.name] =
                feature == "PaperSize" ? std::vector<std::string>{"A3", "A4"} : std::vector<std::string>{"Plain", "Recycled"};
        }
        // These come after the loop so that its general lists cannot replace them. A4 is then the
        // only small size and A3 the only big one.
        checker_data_.macros["@CM_PaperSize_Small"] = {"A4"};
        checker_data_.macros["@CM_PaperSize_Big"] = {"A3"};
        checker_data_.macros["@CM_SPPaperSize_CanSelectBy_SPPaperType_Tab"] = {"Tab1"};
        checker_data_.macros["@CM_SPPaperSize_CanSelectBy_SPPaperType_OHP"] = {"OHP"};
    }
    void TearDown() override
    {
        sp_.Reset();
        SpecialPagesTest::TearDown();
    }

public:
    // The Add functions are public because the case table's lambdas call them through an
    // SPCheckerTest reference, where a derived test class has no access to protected members. The
    // list owns each element it is given.
    void AddCover(std::int32_t kind, const std::string& option, const std::string& size, const std::string& type,
                  const std::string& printing, const std::string& inserter)
    {
        sp_.Elements().push_back(std::make_unique<CSP_CoverElement>(option, size, "White", type, printing, inserter,
                                                                    "Millimeter", 0, 0, kind, 0));
    }
    // The page range is fixed, as the cases vary only paper and inserter. "Off" keeps the inserter
    // flags out of cases that are not about them.
    void AddInsert(const std::string& size, const std::string& type, const std::string& inserter = "Off")
    {
        sp_.Elements().push_back(std::make_unique<CSP_InsertElement>("After", size, "White", type, inserter,
                                                                     "Millimeter", 1, 3, 0, 0, 0));
    }
    void AddException(const std::string& size, const std::string& type)
    {
        sp_.Elements().push_back(
            std::make_unique<CSP_ExceptionElement>("None", size, "White", type, "Millimeter", 0, 0, 2, 4, 0));
    }

protected:
    // Each run gets a new checker, so lists remembered by one run cannot hide a change to the
    // macros before the next.
    void Run()
    {
        SPConstraintChecker checker(&checker_data_);
        checker.CheckSPConstraints();
    }
    // The flags that read "True".
    std::set<std::string> Raised()
    {
        std::set<std::string> raised;
        // Only the exact value "True" counts. A flag that is lowered, empty or absent is left out,
        // so tests that must tell these apart read the model directly.
        for (const auto& [feature, value] : model_.options)
            if (feature.rfind("SP_CNST_", 0) == 0 && value == "True") raised.insert(feature);
        return raised;
    }

    CheckerDataMgr checker_data_{&model_};
    CSP_ListViewDisplayInfo& sp_ = *CSP_ListViewDisplayInfo::GetInstance(0);
};

// Merges the groups into one set and adds the common prefix, so "7031" becomes SP_CNST_7031. A
// flag named in two groups appears once, and order does not matter.
std::set<std::string> Flags(std::initializer_list<std::vector<std::string>> groups)
{
    std::set<std::string> flags;
    for (const auto& group : groups)
        for (const std::string& flag : group) flags.insert("SP_CNST_" + flag);
    return flags;
}

// Gives one name per suffix, still without the prefix: "6683" with kHoles gives 6683_2HOLES,
// 6683_3HOLES, 6683_4HOLES and 6683_COIL. Pass the result through Flags before comparing.
std::vector<std::string> Suffixed(const std::string& number, const std::vector<std::string>& suffixes)
{
    std::vector<std::string> flags;
    for (const std::string& suffix : suffixes) flags.push_back(number + "_" + suffix);
    return flags;
}

const std::vector<std::string> kHoles = {"2HOLES", "3HOLES", "4HOLES", "COIL"};
const std::vector<std::string> kFolds = {"Z_FOLD", "THREE_FOLD", "TWO_FOLD", "TWO_FOLD_MULTI"};
const std::vector<std::string> kMethods = {"FACEUP", "TOP", "LARGESTACK", "HCSTACK", "FACEDOWN", "MAILBIN"};
// Has the entries of kMethods plus NONE, for the Z-fold flags, which also cover the case of no
// output method.
const std::vector<std::string> kZFoldMethods = {"NONE", "TOP", "LARGESTACK", "FACEUP", "FACEDOWN", "HCSTACK", "MAILBIN"};
// Raised by any exception page, even on allowed paper; kInsertGroup and kCoverGroup do the same
// for inserts and covers. Paper that breaks a list adds its flags to these.
const std::vector<std::string> kExceptionGroup = {"6589", "6586", "6595", "6598", "6601", "6604", "7019"};
const std::vector<std::string> kInsertGroup = {"6558", "6566", "6569", "6574", "6577", "6580", "6972"};
const std::vector<std::string> kCoverGroup = {"6551", "6548", "6553", "7017"};
// Expected for the "FrontOnly" covers but not for the "Both" ones, so it depends on the cover
// option and not on the paper.
const std::vector<std::string> kCoverOptionGroup = {"6614", "6615", "6616"};

TEST_F(SPCheckerTest, EachKindOfPageRaisesTheFlagsItsPaperBreaks)
{
    // Each set is the complete result, so a surplus flag fails a case just as a missing one does.
    // SetUp allows A3, A4, Plain and Recycled, which makes SRA3 an unlisted size and Heavy and
    // Thin unlisted types. Twins appear beside their sources, such as 7110 beside 6646 for the
    // hole flags.
    const struct {
        const char* name;
        void (*add)(SPCheckerTest&);
        std::set<std::string> raised;
    } kCases[] = {
        {"exception page on allowed paper", [](SPCheckerTest& t) { t.AddException("A4", "Plain"); },
         Flags({kExceptionGroup, {"7031"}})},
        {"exception page on an unlisted size", [](SPCheckerTest& t) { t.AddException("SRA3", "Plain"); },
         Flags({kExceptionGroup, {"7031", "6661", "6662", "6663", "6665", "6666", "6667", "6668", "6669", "6670"},
                Suffixed("6693", kFolds), Suffixed("6683", kHoles), Suffixed("7112", kHoles),
                Suffixed("6685", kHoles), Suffixed("7113", kHoles), Suffixed("6688", kHoles),
                Suffixed("6689", kMethods),
                {"6851", "6852", "7087", "7102", "7103", "7104", "7105", "7106", "7107", "7081"}})},
        {"exception page on an unlisted type", [](SPCheckerTest& t) { t.AddException("A4", "Heavy"); },
         Flags({kExceptionGroup, {"7031", "6664", "6681", "7085", "7083"}, Suffixed("6695", kFolds),
                Suffixed("6691", kMethods), Suffixed("7183", kZFoldMethods)})},
        {"insert on allowed paper", [](SPCheckerTest& t) { t.AddInsert("A4", "Plain"); },
         Flags({kInsertGroup, {"7031"}})},
        {"insert from the inserter", [](SPCheckerTest& t) { t.AddInsert("A4", "Plain", "On"); },
         Flags({kInsertGroup, {"7031", "6868", "7645"}})},
        // A custom size asks the custom staple list, which no run builds:
        // only the rear-staple and punch lists see it.
        {"insert of custom size", [](SPCheckerTest& t) { t.AddInsert("SpecifySize", "Plain"); },
         Flags({kInsertGroup, {"7031", "6630", "6631", "6851", "6852", "7074", "7098", "7099", "7068"},
                Suffixed("6646", kHoles), Suffixed("7110", kHoles), Suffixed("6648", kHoles),
                Suffixed("7111", kHoles), Suffixed("6651", kHoles), Suffixed("6657", kFolds),
                Suffixed("6652", kMethods)})},
        {"insert on thin paper", [](SPCheckerTest& t) { t.AddInsert("A4", "Thin"); },
         Flags({kInsertGroup, {"7031", "6624_6644_6681_THIN_PAPER", "6623", "6644", "7070", "7072"},
                Suffixed("6659", kFolds), Suffixed("6654", kMethods), Suffixed("7185", kZFoldMethods)})},
        {"blank front cover alone",
         [](SPCheckerTest& t) { t.AddCover(Kvpf::kSPFrontCover, "FrontOnly", "A4", "Plain", "Blank", "Off"); },
         Flags({kCoverGroup, kCoverOptionGroup, {"7031", "6618_COVER"}})},
        {"printed front cover of a pair",
         [](SPCheckerTest& t) { t.AddCover(Kvpf::kSPFrontCover, "Both", "A4", "Plain", "Printed", "Off"); },
         Flags({kCoverGroup, {"7031", "6618_OPTION", "6618_COVER"}})},
        {"back cover printed on the back of tab paper",
         [](SPCheckerTest& t) { t.AddCover(Kvpf::kSPBackCover, "Both", "A4", "Tab1", "Back", "Off"); },
         Flags({kCoverGroup,
                {"7031", "6618_COVER", "6618_PAPERTYPE", "7915", "SC16251", "7965_7966_7967_7968_INDEX1_2", "6624",
                 "6704", "7079", "7078"},
                Suffixed("6731", kFolds), Suffixed("6726", kMethods), Suffixed("7181", kZFoldMethods)})},
        // Fed from the inserter: the blank-tray-cover sizes are not looked
        // at, the cover-wide staple and fold sizes are.
        {"blank cover of an unlisted size from the inserter",
         [](SPCheckerTest& t) { t.AddCover(Kvpf::kSPFrontCover, "FrontOnly", "SRA3", "Plain", "Blank", "On"); },
         Flags({kCoverGroup, kCoverOptionGroup, {"7031", "6618_COVER", "6868", "7645", "6703", "6706", "6708", "6851",
                                                 "6852"},
                Suffixed("6729", kFolds)})},
    };
    for (const auto& c : kCases) {
        sp_.Reset();
        // Flags are kept among the options, so these are cleared with the page list; otherwise a
        // case could show flags from the one before.
        model_.options.clear();
        c.add(*this);
        Run();
        EXPECT_EQ(Raised(), c.raised) << c.name;
    }
}

TEST_F(SPCheckerTest, AHiddenInserterRaisesNoInserterFlagButTheUseIsStillRecorded)
{
    // With this code set for the inserter feature, 6868 stays lowered although the insert is fed
    // from it. 7645 is raised all the same, so the two flags must not be merged into one
    // condition.
    checker_data_.constraints.featureCodes["SPTray8Inserter"] = 9;
    AddInsert("A4", "Plain", "On");
    Run();
    EXPECT_EQ(model_.options["SP_CNST_6868"], "False");
    EXPECT_EQ(model_.options["SP_CNST_7645"], "True");
}

TEST_F(SPCheckerTest, ARunLowersEveryFlagFirstAndEvaluatesEachListOnce)
{
    model_.options["SP_CNST_6589"] = "True";  // left by an earlier run
    // The page list is empty here, so nothing in this run could raise a flag and the old "True"
    // can only vanish because the checker lowers it.
    Run();
    EXPECT_TRUE(Raised().empty());
    EXPECT_EQ(model_.options["SP_CNST_7031"], "False");
    EXPECT_EQ(model_.options["SP_CNST_7645"], "False");
    EXPECT_EQ(Kvpf::SPConstraintFlags().size(), 238u);
    // Compares with "False" instead of using Raised, which could not tell a lowered flag from one
    // that was never written.
    for (const std::string& flag : Kvpf::SPConstraintFlags()) EXPECT_EQ(model_.options[flag], "False") << flag;

    checker_data_.evaluations.clear();
    // Twenty identical pages that break both size and type lists would ask for the same macros
    // again and again if the checker did not remember them within the run.
    for (int i = 0; i < 20; ++i) AddException("SRA3", "Heavy");
    Run();
    // 41 is the number of different macros asked for; the loop below checks that each was
    // evaluated once. A list added to the checker changes this number.
    EXPECT_EQ(checker_data_.evaluations.size(), 41u);
    for (const auto& [macro, count] : checker_data_.evaluations) EXPECT_EQ(count, 1) << macro;
    EXPECT_EQ(checker_data_.macroFeatures["@CM_SPPaperSize_CanSelectBy_SPPaperType_Tab"], "PaperType");
    EXPECT_EQ(checker_data_.evaluations.count(Kvpf::kSPCustomStapleList), 0u);
}

TEST_F(SPCheckerTest, TheOrderOfPagesDoesNotChangeTheOutcome)
{
    std::set<std::string> outcomes[2];
    for (int order = 0; order < 2; ++order) {
        // The broken page comes first in one round and last in the other. If an allowed page
        // lowered a flag raised before it, or only the last page counted, the two sets would
        // differ.
        sp_.Reset();
        if (order == 0) AddInsert("SRA3", "Plain");
        AddInsert("A4", "Plain");
        if (order == 1) AddInsert("SRA3", "Plain");
        Run();
        outcomes[order] = Raised();
    }
    EXPECT_EQ(outcomes[0], outcomes[1]);
    EXPECT_EQ(outcomes[0].count("SP_CNST_6652_FACEUP"), 1u);
    // The page list is not reset, so this run starts with its own earlier flags in the model and
    // must still reach the same set.
    Run();
    EXPECT_EQ(Raised(), outcomes[1]) << "two runs on the same list agree";
}

TEST_F(SPCheckerTest, UndeclaredFlagsAndUndefinedListsFollowTheDescription)
{
    // An undefined list allows nothing; an undeclared flag is never raised,
    // not even as part of its group, and its twin copies its empty value.
    checker_data_.macros.erase("@CM_PaperType_CanSelectWhen_Duplex");
    // One name leads the exception group and the other is the source of a twin, so both ways of
    // depending on an undeclared flag are tested.
    checker_data_.undeclared = {"SP_CNST_6589", "SP_CNST_6646_2HOLES"};
    model_.options.erase("SP_CNST_6589");
    // Each page serves one check: the exception page would raise the group led by 6589, the SRA3
    // insert breaks the hole lists behind 6646 and 7110, and the back cover reads the missing
    // duplex list, where even Plain now counts as unlisted.
    AddException("A4", "Plain");
    AddInsert("SRA3", "Plain");
    AddCover(Kvpf::kSPBackCover, "Both", "A4", "Plain", "Blank", "Off");
    Run();
    const std::set<std::string> raised = Raised();
    EXPECT_EQ(raised.count("SP_CNST_6618_PAPERTYPE"), 1u);
    EXPECT_EQ(raised.count("SP_CNST_6586"), 0u) << "the group follows its undeclared first flag";
    EXPECT_EQ(model_.options.count("SP_CNST_6589"), 0u);
    EXPECT_EQ(model_.options["SP_CNST_7110_2HOLES"], "");
    EXPECT_EQ(model_.options["SP_CNST_7110_3HOLES"], "True") << "a declared source's twin follows it";
}

TEST_F(SPCheckerTest, ZFoldHalfSheetStackerAndMailboxFlagsReadTheNoneList)
{
    // Plain is missing from all three lists, yet only 7185_TOP is expected from the Z-fold flags.
    // The HCSTACK and MAILBIN ones look at the list for no output method, which still allows
    // Plain, while 6654_HCSTACK reads the emptied list and is raised.
    checker_data_.macros["@CM_PaperType_CanOutput_OutputMethod_HCStack"] = {};
    checker_data_.macros["@CM_PaperType_CanOutput_OutputMethod_MailBin"] = {};
    checker_data_.macros["@CM_PaperType_CanOutput_OutputMethod_Top"] = {"Recycled"};
    AddInsert("A4", "Plain");
    Run();
    const std::set<std::string> raised = Raised();
    EXPECT_EQ(raised.count("SP_CNST_7185_HCSTACK"), 0u);
    EXPECT_EQ(raised.count("SP_CNST_7185_MAILBIN"), 0u);
    EXPECT_EQ(raised.count("SP_CNST_7185_TOP"), 1u);
    EXPECT_EQ(raised.count("SP_CNST_6654_HCSTACK"), 1u) << "the output-method check reads the real list";
}

TEST_F(SPCheckerTest, CheckingIsPassedOverWhenEntriesHoldNoElement)
{
    // The null entry is passed over without being read, but the list is no longer empty, and that
    // alone raises 7031. With no entries at all the flag stays "False".
    sp_.Elements().push_back(nullptr);
    Run();
    EXPECT_EQ(Raised(), Flags({{"7031"}}));
}

}  // namespace
