// The data manager over a map-backed manager, the stand-in of the core
// driver's user interface and a constraint handler of the test's own: the
// "UsedPSMemory" route, the picture references, and the change operations
// that run the action the handler chooses.
#include "datamgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "constraintaction.h"
#include "icsthandler.h"
#include "machine/printcore.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"
#include "win/scoped.h"

namespace Kvpf {
namespace {

// A manager that counts every change reaching it.
class RecordingManager : public testsupport::MapDeviceModelMgr {
public:
    // Records the pairs in the order given and reports them all as written. The status pointer is
    // left unnamed and untouched, so a test can't read a conflict result after this call.
    HRESULT SetOptions(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                       DWORD*) override
    {
        for (DWORD i = 0; i < count; ++i) changes.emplace_back(pairs[i].pszFeature, pairs[i].pszOption);
        if (written != nullptr) *written = count;
        return S_OK;
    }
    // Hands the pair on to SetOption, so a single pair takes the same path as a direct SetOption
    // call.
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* status) override
    {
        return SetOption(pair->pszFeature, pair->pszOption, status);
    }
};

// What an action was asked to do.
struct ActionLog {
    // One text per call, in the order made. Tests compare the whole text, so the wording built in
    // RecordingAction and CreateActionFor is part of their expectations.
    std::vector<std::string> calls;
    // What both execute methods answer; set to false to see whether the data manager passes an
    // action's refusal on.
    bool result = true;
};

class RecordingAction : public CConstraintAction {
public:
    RecordingAction(std::int32_t code, ActionLog& log) : CConstraintAction(code), log_(log) {}
    bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager, CWhyCstInfo&,
                 ICstHandler*, CCstMessageCreator* creator) override
    {
        // The suffixes show which pointers arrived non-null. " creator" is the only trace that
        // tells a change with messages from one without.
        log_.calls.push_back("Execute " + feature + "=" + option + (manager != nullptr ? " manager" : "") +
                             (creator != nullptr ? " creator" : ""));
        return log_.result;
    }
    bool ExecuteWithoutMessages(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,
                                ICstHandler*) override
    {
        log_.calls.push_back("ExecuteWithoutMessages " + feature + "=" + option + (manager != nullptr ? " manager" : ""));
        return log_.result;
    }

private:
    // A reference to the handler's log, because the action is handed over by unique_ptr and may be
    // gone before the test reads the calls.
    ActionLog& log_;
};

// A handler whose resolution proposes given pairs (or refuses), whose
// actions record, and whose macros answer from a table.
class TestCstHandler : public ICstHandler {
public:
    bool CollectConstrainedFeatures(CCstFeaturesInfo&) override { return true; }
    bool CollectConstrainedOptions(const std::string&, CCstOptionsInfo&) override { return true; }
    bool CheckSelection(const std::string&, const std::string&, CWhyCstInfo&, bool) override { return true; }
    bool EvaluateSwitchMap(const std::string&, const std::string&, CWhyCstInfo&) override { return true; }
    // The proposals are added before the requested pair: with OutputBin=Finisher proposed, a
    // request for Staple=Staple2 yields OutputBin first and Staple second.
    bool ApplySolutions(const std::string& feature, const std::string& option, CFinalSolutionsInfo& solutions) override
    {
        // Noted before the refusal is looked at, so refused requests show up in the list too.
        resolved.push_back(feature + "=" + option);
        if (refuse) return false;
        for (const auto& [f, o] : proposals) solutions.AddSolution(f, o);
        solutions.AddSolution(feature, option);
        return true;
    }
    bool RefreshConstrainedFeatures() override { return true; }
    std::int32_t GetFeatureConstraint(const std::string&) override { return 0; }
    // Appends to the caller's list instead of replacing it. An unknown macro answers false and
    // leaves the list as it was.
    bool EvaluateMacro(const std::string& macro, const std::string&, std::list<std::string>& options) override
    {
        auto found = macros.find(macro);
        if (found == macros.end()) return false;
        options.insert(options.end(), found->second.begin(), found->second.end());
        return true;
    }
    std::unique_ptr<CConstraintAction> CreateActionFor(const std::string& feature, const std::string& option,
                                                       CWhyCstInfo&) override
    {
        // Creation goes into the same log as execution, so one comparison checks both which action
        // was asked for and that it ran afterwards.
        log.calls.push_back("CreateActionFor " + feature + "=" + option);
        return std::make_unique<RecordingAction>(kCstActionChange, log);
    }
    CCstDMM* GetDataModel() override { return nullptr; }
    bool IsSelectableAction(std::int32_t code) override { return code < kCstActionNotAllowed; }

    ActionLog log;
    std::vector<std::string> resolved;
    std::vector<std::pair<std::string, std::string>> proposals;
    bool refuse = false;
    // Macro name, with its "@", to the option names it answers.
    std::map<std::string, std::vector<std::string>> macros;
};

class DataMgrTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // Owned by the fixture; the data manager gets the interface together with the object that
        // machine::CoreUIObject returns for it.
        coreUI_.reset(machine::CreateCoreUI());
        data_.SetDeviceModelMgr(&manager_);
        data_.SetCstHandler(&handler_);
        data_.SetCoreUI(coreUI_.get(), machine::CoreUIObject(coreUI_.get()));
    }

    // Builds the expected buffer: the keyword, the value and an end mark, as zero-terminated
    // texts. The zeros are appended as single characters because a literal would be cut at the
    // first one. The length is 9 + 1 + value + 1 + 1, so value plus 12.
    std::vector<BYTE> MemoryList(const std::string& value)
    {
        std::string list = std::string("%PSMemory") + '\0' + value + '\0' + '\0';
        return std::vector<BYTE>(list.begin(), list.end());
    }

    RecordingManager manager_;
    TestCstHandler handler_;
    win::ScopedInterface<IPrintCoreUI2> coreUI_;
    // Declared last and so destroyed first, while the manager, handler and core interface it was
    // given still exist.
    CDataMgr data_;
};

TEST_F(DataMgrTest, UsedPSMemoryGoesToTheCoreUserInterfaceAndNeverToTheManager)
{
    ASSERT_EQ(data_.SetOptionA("UsedPSMemory", "4096"), S_OK);
    const std::vector<machine::CoreUICall> calls = machine::CoreUICalls(coreUI_.get());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].flags, DWORD{SETOPTIONS_FLAG_KEEP_CONFLICT});
    EXPECT_EQ(calls[0].buffer, MemoryList("4096"));
    // Spelled out so that the length doesn't rest on MemoryList alone: 9 characters and a zero, 4
    // digits and a zero, then the closing zero.
    EXPECT_EQ(calls[0].buffer.size(), 16u);
    EXPECT_TRUE(manager_.changes.empty());
}

TEST_F(DataMgrTest, SetOptionsWithMemoryFirstWritesThatPairAloneAndCountsIt)
{
    const PRINT_FEATURE_OPTION pairs[] = {{"UsedPSMemory", "8192"}, {"Staple", "Staple2"}};
    DWORD written = 0, status = 0;
    ASSERT_EQ(data_.SetOptions(nullptr, 0, FALSE, pairs, 2, &written, &status), S_OK);
    // Two pairs went in but one is counted: the Staple pair behind the memory pair is dropped, and
    // neither the core nor the manager sees it.
    EXPECT_EQ(written, 1u);
    ASSERT_EQ(machine::CoreUICalls(coreUI_.get()).size(), 1u);
    EXPECT_EQ(machine::CoreUICalls(coreUI_.get())[0].buffer, MemoryList("8192"));
    EXPECT_TRUE(manager_.changes.empty());
    // Any other first pair goes to the manager with every pair.
    const PRINT_FEATURE_OPTION others[] = {{"Staple", "Staple2"}, {"UsedPSMemory", "8192"}};
    // Only the first pair decides the route, so a memory pair in second place reaches the manager
    // like any other.
    ASSERT_EQ(data_.SetOptions(nullptr, 0, FALSE, others, 2, &written, &status), S_OK);
    EXPECT_EQ(manager_.changes.size(), 2u);
    // The count is checked on its own: a valid pair pointer doesn't help when it says zero.
    EXPECT_EQ(data_.SetOptions(nullptr, 0, FALSE, others, 0, &written, &status), E_INVALIDARG);
}

struct MemoryCase {
    const char* name;
    std::string value;
    // False takes the core interface away again after SetUp has set it.
    bool wired;
    HRESULT expected;
};

class DataMgrMemoryTest : public DataMgrTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(DataMgrMemoryTest, MemoryValueIsCheckedBeforeTheCoreIsAsked)
{
    const MemoryCase& c = GetParam();
    if (!c.wired) data_.SetCoreUI(nullptr, nullptr);
    DWORD status = 0;
    EXPECT_EQ(data_.SetOption("UsedPSMemory", c.value.c_str(), &status), c.expected);
    // A rejected value must leave no call behind, which shows that the check comes before the core
    // is asked.
    EXPECT_EQ(machine::CoreUICalls(coreUI_.get()).size(), c.expected == S_OK ? 1u : 0u);
    if (c.expected == S_OK) {
        // For the longest value this is 52 + 12 = 64 bytes. One more character would need 65, and
        // that case expects E_INVALIDARG.
        EXPECT_EQ(machine::CoreUICalls(coreUI_.get())[0].buffer.size(), c.value.size() + 12);
    }
}

// The last case uses a value that is accepted elsewhere, so its E_FAIL can only come from the
// missing core interface.
INSTANTIATE_TEST_SUITE_P(Cases, DataMgrMemoryTest,
                         ::testing::Values(MemoryCase{"longest_value_fits", std::string(52, '9'), true, S_OK},
                                           MemoryCase{"one_character_too_many", std::string(53, '9'), true,
                                                      E_INVALIDARG},
                                           MemoryCase{"before_the_core_ui_is_set", "4096", false, E_FAIL}),
                         testsupport::CaseName());

TEST_F(DataMgrTest, ChangeOperationsRunTheActionTheHandlerChoosesWithAMessageCreatorWhenAsked)
{
    EXPECT_TRUE(data_.ChangeOptionWithConstraints("Staple", "Staple2", &handler_, nullptr));
    EXPECT_TRUE(data_.ChangeOptionIntWithConstraints("Copies", 12, &handler_, nullptr));
    EXPECT_TRUE(data_.ChangeOptionWithMessages("Punch", "Left", &handler_, nullptr));
    EXPECT_TRUE(data_.TestOptionChange("Duplex", "Long", &handler_));
    // Each operation asks the handler for an action and then runs it. The number 12 arrives as
    // text, only the variant with messages brings a creator, and the test of a change uses
    // ExecuteWithoutMessages.
    EXPECT_EQ(handler_.log.calls,
              (std::vector<std::string>{"CreateActionFor Staple=Staple2", "Execute Staple=Staple2 manager",
                                        "CreateActionFor Copies=12", "Execute Copies=12 manager",
                                        "CreateActionFor Punch=Left", "Execute Punch=Left manager creator",
                                        "CreateActionFor Duplex=Long", "ExecuteWithoutMessages Duplex=Long manager"}));
    handler_.log.result = false;
    // The action's false answer comes back as the operation's own, and the minus sign survives the
    // conversion to text.
    EXPECT_FALSE(data_.ChangeOptionIntWithMessages("Copies", -3, &handler_, nullptr));
    EXPECT_EQ(handler_.log.calls.back(), "Execute Copies=-3 manager creator");
}

TEST_F(DataMgrTest, SelectionCheckResolvesThroughTheHandlerAndPassesItsAnswer)
{
    handler_.proposals = {{"OutputBin", "Finisher"}};
    CFinalSolutionsInfo solutions;
    ASSERT_TRUE(data_.CheckSelectionWithConstraints(nullptr, 0, "Staple", "Staple2", solutions));
    EXPECT_EQ(solutions.GetItems(), (CstEntryList{{"OutputBin", "Finisher", 0}, {"Staple", "Staple2", 0}}));
    handler_.refuse = true;
    // A fresh list, so that finding it empty speaks for the refused request and not for the
    // earlier one.
    CFinalSolutionsInfo refused;
    EXPECT_FALSE(data_.CheckSelectionWithConstraints(nullptr, 0, "Duplex", "Long", refused));
    EXPECT_TRUE(refused.GetItems().empty());
    EXPECT_EQ(handler_.resolved, (std::vector<std::string>{"Staple=Staple2", "Duplex=Long"}));
}

struct ImageCase {
    const char* name;
    // The texts the manager returns for the attribute; the picture needs exactly one, which the
    // data manager splits itself.
    std::vector<std::string> managerAnswer;  // of the option's attribute
    HRESULT expected;
    // Empty for the failing cases, as the caller's list must then stay empty.
    std::vector<std::string> values;
};

class DataMgrOptionImageTest : public DataMgrTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(DataMgrOptionImageTest, OptionPictureIsSplitAndItsMacroEvaluated)
{
    const ImageCase& c = GetParam();
    // The macro answers two names, yet the expected reference is "staple2.bmp" alone: the first
    // answer is taken.
    handler_.macros["@CM_Staple_Picture"] = {"staple2.bmp", "other.bmp"};
    manager_.optionAttributes[{"Staple", "Staple2", "*Icon:"}] = c.managerAnswer;
    std::vector<std::string> values;
    EXPECT_EQ(data_.GetOptionAttributeList("Staple", "Staple2", "*Icon:", values), c.expected);
    EXPECT_EQ(values, c.values);
}

// The text is split at the equals sign, "res.dll=5201" giving "res.dll" and "5201". Without one,
// the whole text serves as both name and reference. A macro the handler can't evaluate stays in
// place as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataMgrOptionImageTest,
    ::testing::Values(ImageCase{"name_and_reference", {"res.dll=5201"}, S_OK, {"res.dll", "5201"}},
                      ImageCase{"without_equals_twice", {"NoDots"}, S_OK, {"NoDots", "NoDots"}},
                      ImageCase{"macro_reference", {"res.dll=@CM_Staple_Picture"}, S_OK, {"res.dll", "staple2.bmp"}},
                      ImageCase{"unknown_macro_kept", {"res.dll=@CM_None"}, S_OK, {"res.dll", "@CM_None"}},
                      ImageCase{"two_texts", {"a=1", "b=2"}, E_FAIL, {}},
                      ImageCase{"no_text", {}, E_FAIL, {}}),
    testsupport::CaseName());

TEST_F(DataMgrTest, FeaturePictureNeedsNameAndReference)
{
    handler_.macros["@CM_Tray"] = {"tray3.bmp"};
    // A feature's picture comes as two separate texts, unlike an option's single joined one, so
    // nothing is split here and only the reference is evaluated as a macro.
    manager_.featureAttributes[{"InputBin", "*Bitmap:"}] = {"res.dll", "@CM_Tray"};
    std::vector<std::string> values;
    ASSERT_EQ(data_.GetFeatureAttributeList("InputBin", "*Bitmap:", values), S_OK);
    EXPECT_EQ(values, (std::vector<std::string>{"res.dll", "tray3.bmp"}));
    // A keyword only the core driver answers gives a single text.
    manager_.featureAttributes[{"%PageOrder", "*Bitmap:"}] = {"core"};
    std::vector<std::string> core;
    EXPECT_EQ(data_.GetFeatureAttributeList("%PageOrder", "*Bitmap:", core), E_FAIL);
    EXPECT_TRUE(core.empty());
    // Other attributes are the manager's answer, untouched.
    manager_.optionAttributes[{"Staple", "Staple2", "*Name:"}] = {"a=@CM_Tray"};
    std::vector<std::string> name;
    // The value holds both an equals sign and a macro the handler knows, so any picture handling
    // applied to it would show.
    ASSERT_EQ(data_.GetOptionAttributeList("Staple", "Staple2", "*Name:", name), S_OK);
    EXPECT_EQ(name, std::vector<std::string>{"a=@CM_Tray"});
}

}  // namespace
}  // namespace Kvpf
