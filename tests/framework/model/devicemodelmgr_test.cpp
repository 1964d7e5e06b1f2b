// The device-model manager over real models: a compiled description with a
// keyword-mapped feature, unmapped features, a feature mapped to a keyword
// the core lacks, a customized build with a scrambled locked default and an
// "@CM_" macro, the PostScript core of the simulated machine and a devmode
// with the plug-in's block.
#include "devicemodelmgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "csthandler_outputbin.h"
#include "devicemodelpublic.h"
#include "feature.h"
#include "feature_fixture.h"
#include "support/case_name.h"

namespace Kvpf {
namespace {

using featuretest::kPrinterKey;

// What the fixture adds to the features' description: the output bin the
// job's start depends on, the papers of the previews (whose default is the
// country's paper, A4 or Letter) and the units that a load resets, and the
// constraint of the job's start.
constexpr const char* kManagerFeatures = R"dxd(*Feature: OutputBin
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Center
    *Option: Center
    *Option: Finisher
}
*Feature: SPPaperSize
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: A4
    *Option: A4
    *Option: A3
    *Option: Letter
}
*Feature: SPPaperSize2nd
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: A4
    *Option: A4
    *Option: A3
    *Option: Letter
}
*Feature: wmPreviewPaperSize
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: A4
    *Option: A4
    *Option: A3
    *Option: Letter
}
*Feature: Units
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Millimeter
    *Option: Millimeter
    *Option: Inches
}
*ConstraintsArray: Start_Finisher
{
    *Constraint: (Printing.START,CHANGE,LIST(Staple.None),)
    *Constraint: (OutputBin.Finisher,NORMAL,NONE,)
}
*% A document opened with four staples on finisher C is not stapled.
*ConstraintsArray: DocProp_FinisherC_Staple
{
    *Constraint: (DocProp.OPEN,SILENTCHANGE,LIST(Staple.None),)
    *Constraint: (Finisher.C,NORMAL,NONE,)
    *Constraint: (Staple.Staple4,NORMAL,NONE,)
}
*ConstraintsArray: FourStaples_Label
{
    *Constraint: (Staple.Staple4,NORMAL,NONE,)
    *Constraint: (Label,DIMOUT,NONE,)
}
*ConstraintsArray: FourStaples_Darkness
{
    *Constraint: (Staple.Staple4,NORMAL,NONE,)
    *Constraint: (Darkness,HIDE,NONE,)
}
)dxd";

std::string ManagerDescription() { return featuretest::DescriptionText() + kManagerFeatures; }

// The plug-in block of the fixture's devmode must hold every value.
class ManagerDevmode {
public:
    ManagerDevmode() : bytes_(sizeof(DEVMODEW) + kCoreExtra + kOemDevmodeHeaderSize + kValues, 0)
    {
        Devmode()->dmSize = sizeof(DEVMODEW);
        Devmode()->dmDriverExtra = static_cast<WORD>(kCoreExtra + kOemDevmodeHeaderSize + kValues);
        const WORD offset = kCoreExtra;
        std::memcpy(bytes_.data() + sizeof(DEVMODEW) + 114, &offset, 2);
        Block()->size = kOemDevmodeHeaderSize + kValues;
        Block()->signature = kOemDevmodeSignature;
    }
    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(bytes_.data()); }
    OemPrivateDevmode* Block()
    {
        return reinterpret_cast<OemPrivateDevmode*>(bytes_.data() + sizeof(DEVMODEW) + kCoreExtra);
    }
    std::vector<BYTE> Values() const
    {
        const auto begin = bytes_.begin() + sizeof(DEVMODEW) + kCoreExtra + kOemDevmodeHeaderSize;
        return std::vector<BYTE>(begin, bytes_.end());
    }

private:
    static constexpr WORD kCoreExtra = 120;
    static constexpr DWORD kValues = 256;
    std::vector<BYTE> bytes_;
};

// Counts the changes that reach the manager, and lets a test give the
// output-bin check's proposals.
class CountingManager : public CDeviceModelMgr {
public:
    HRESULT SetOptionA(const std::string& feature, const std::string& option) override
    {
        changes.push_back(feature + "=" + option);
        return CDeviceModelMgr::SetOptionA(feature, option);
    }

    std::vector<std::string> changes;
    std::vector<std::pair<std::string, std::string>> outputBinProposals;

protected:
    std::unique_ptr<CCstHandler_OutputBin> CreateOutputBinCheck() override
    {
        class Proposing : public CCstHandler_OutputBin {
        public:
            Proposing(CountingManager* owner) : CCstHandler_OutputBin(nullptr, owner), owner_(owner) {}
            bool ApplySolutions(const std::string&, const std::string&, CFinalSolutionsInfo& solutions) override
            {
                for (const auto& [feature, option] : owner_->outputBinProposals) solutions.AddSolution(feature, option);
                return true;
            }

        private:
            CountingManager* owner_;
        };
        return std::make_unique<Proposing>(this);
    }
};

class DeviceModelMgrTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        featuretest::InstalledModel model;
        featuretest::InstallModel(u"Manager PS", u"Manager-1", u"manager.dxd", ManagerDescription(),
                                  featuretest::kPrinterData, model);
        printer_ = std::move(model.printer);
        description_ = std::move(model.description);
        core_ = std::move(model.postScript);
        ASSERT_TRUE(core_);
    }
    void TearDown() override
    {
        manager_.reset();
        MachineTest::TearDown();
    }

    // Binds the manager as the user-interface plug-in does and initialises it.
    void Bind(IPrintCoreHelperUni* unidrv = nullptr)
    {
        manager_ = std::make_unique<CountingManager>();
        manager_->SetPasswordKey(kPrinterKey);
        // A new devmode holds the description's defaults, as the devmode
        // handler builds it.
        featuretest::BindNewDevmode(*manager_, core_.get(), unidrv, devmode_.Devmode(), devmode_.Block(), printer_.get(),
                                    description_.get());
        if (HasFatalFailure()) return;
        manager_->changes.clear();
    }

    std::string Current(const std::string& feature)
    {
        std::string option;
        return manager_->GetOptionA(feature, option) == S_OK ? option : "<failed>";
    }
    std::vector<std::string> Options(const std::string& feature)
    {
        std::vector<std::string> options;
        if (manager_->EnumOptionsToVector(feature, options, 0) != S_OK) return {"<failed>"};
        return options;
    }
    std::string CoreOption(const char* keyword)
    {
        const char* option = nullptr;
        if (FAILED(core_->GetOption(nullptr, 0, keyword, &option)) || option == nullptr) return "<failed>";
        return option;
    }

    win::ScopedPrinter printer_;
    std::unique_ptr<CDeviceDescription_PlugIn_bin> description_;
    win::ScopedInterface<IPrintCoreHelperPS> core_;
    ManagerDevmode devmode_;
    std::unique_ptr<CountingManager> manager_;
};

TEST_F(DeviceModelMgrTest, KeywordArrayListsDescriptionFeaturesThenTheCoreDriversOwn)
{
    Bind();
    std::vector<std::string> keywords;
    ASSERT_EQ(manager_->EnumFeaturesToVector(keywords), S_OK);
    const std::vector<std::string> description = {"Duplex", "Staple", "Finisher", "Slot", "Color", "Tray", "Badge",
                                                  "MarginShiftPosition", "Darkness", "Label", "Reset", "Dial",
                                                  "Sides", "OutputBin", "SPPaperSize", "SPPaperSize2nd",
                                                  "wmPreviewPaperSize", "Units"};
    ASSERT_EQ(manager_->GetPlugInKeywordCount(), description.size());
    EXPECT_EQ(std::vector<std::string>(keywords.begin(), keywords.begin() + description.size()), description);
    // The core's own features follow: those no description feature claims,
    // without "RESDLL" and the core's "%" features.
    EXPECT_EQ(std::vector<std::string>(keywords.begin() + description.size(), keywords.end()),
              (std::vector<std::string>{"RESDLLX", "Cassette"}));
    // The feature mapped to a keyword the core lacks is no feature at all.
    EXPECT_EQ(manager_->FindFeature("Punch"), nullptr);
    EXPECT_EQ(Current("Punch"), "<failed>");
    // The public devmode's fields are features too, but not listed.
    const char* field = CDeviceModel_public::Keywords().front();
    EXPECT_NE(manager_->FindFeature(field), nullptr);
    EXPECT_TRUE(std::find(keywords.begin(), keywords.end(), field) == keywords.end());
    EXPECT_EQ(manager_->GetCoreDriverKind(), kCorePostScript);
}

TEST_F(DeviceModelMgrTest, MappedFeatureReadsAndWritesTheCoreWithReverseTranslation)
{
    Bind();
    ASSERT_EQ(manager_->SetOptionA("Duplex", "Long"), S_OK);
    EXPECT_EQ(CoreOption("Duplex"), "DuplexNoTumble");
    // A change made in the core is read back in the description's keyword.
    ASSERT_EQ(manager_->SetOptionA("Duplex", "Off"), S_OK);
    EXPECT_EQ(CoreOption("Duplex"), "None");
    const PRINT_FEATURE_OPTION pair{"Duplex", "DuplexNoTumble"};
    DWORD written = 0, result = 0;
    ASSERT_EQ(core_->SetOptions(nullptr, 0, FALSE, &pair, 1, &written, &result), S_OK);
    EXPECT_EQ(Current("Duplex"), "Long");
    // A core feature without a description feature is the core's own.
    ASSERT_EQ(manager_->SetOptionA("Cassette", "Installed"), S_OK);
    EXPECT_EQ(CoreOption("Cassette"), "Installed");
}

TEST_F(DeviceModelMgrTest, UnmappedFeatureLivesInThePrivateDevmode)
{
    Bind();
    const std::vector<BYTE> before = devmode_.Values();
    ASSERT_EQ(manager_->SetOptionA("Staple", "Staple4"), S_OK);
    EXPECT_NE(devmode_.Values(), before);
    EXPECT_EQ(Current("Staple"), "Staple4");
    EXPECT_EQ(manager_->GetOptionIndexA("Staple", "Staple4"), 2u);
    EXPECT_EQ(manager_->GetOptionIndexA("Staple", "Staple9"), 3u);
}

TEST_F(DeviceModelMgrTest, SecondInitializeKeepsEveryFeatureAndRebindsTheDevmodes)
{
    Bind();
    std::vector<std::string> keywords;
    manager_->EnumFeaturesToVector(keywords);
    std::vector<CFeature*> before;
    for (const std::string& keyword : keywords) before.push_back(manager_->FindFeature(keyword.c_str()));
    ASSERT_EQ(manager_->SetOptionA("Staple", "Staple2"), S_OK);

    ManagerDevmode other;
    manager_->SetPublicDevmode(other.Devmode());
    manager_->SetOemDevmode(other.Block());
    ASSERT_EQ(manager_->Initialize(1), S_OK);
    for (std::size_t i = 0; i < keywords.size(); ++i)
        EXPECT_EQ(manager_->FindFeature(keywords[i].c_str()), before[i]) << keywords[i];
    // The private devmode now read is the new one, which holds no staple.
    EXPECT_NE(Current("Staple"), "Staple2");
    ASSERT_EQ(manager_->SetOptionA("Staple", "Staple4"), S_OK);
    EXPECT_EQ(manager_->GetPublicDevmode(), other.Devmode());
}

TEST_F(DeviceModelMgrTest, LockedFeatureRefusesChangesAndAnswersTheDecodedDefault)
{
    Bind();
    ASSERT_TRUE(manager_->IsCustomizedDriver());
    DWORD status = 0;
    const std::vector<BYTE> before = devmode_.Values();
    EXPECT_EQ(manager_->SetOption("Color", "Color", &status), S_FALSE);
    EXPECT_EQ(devmode_.Values(), before);
    EXPECT_EQ(manager_->SetOptionA("Color", "Color"), E_FAIL);
    EXPECT_EQ(Current("Color"), "Mono");
    EXPECT_EQ(manager_->SetOption("Color", "Mono", &status), S_OK);

    std::vector<std::string> factory;
    ASSERT_EQ(manager_->GetFeatureAttributeList("Color", "*FactoryDefault:", factory), S_OK);
    EXPECT_EQ(factory, std::vector<std::string>{"Color"});
    std::vector<std::string> customized;
    ASSERT_EQ(manager_->GetFeatureAttributeList("Color", "DefaultOption", customized), S_OK);
    EXPECT_EQ(customized, std::vector<std::string>{"Mono"});
}

TEST_F(DeviceModelMgrTest, OptionListFollowsTheSettingItsMacroSwitchesOn)
{
    Bind();
    // The macro answers B, A: the feature's own order is kept.
    EXPECT_EQ(Options("Finisher"), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(manager_->SetOptionA("Staple", "Staple4"), S_OK);
    EXPECT_EQ(Options("Finisher"), std::vector<std::string>{"C"});
    // A macro answer naming no option of the feature leaves the list empty.
    ASSERT_EQ(manager_->SetOptionA("Staple", "Staple2"), S_OK);
    EXPECT_EQ(Options("Finisher"), std::vector<std::string>{});
    ASSERT_EQ(manager_->SetOptionA("Staple", "None"), S_OK);
    EXPECT_EQ(Options("Finisher"), (std::vector<std::string>{"A", "B"}));
}

TEST_F(DeviceModelMgrTest, SnapshotAppliedAtOnceSetsNothing)
{
    Bind();
    ASSERT_EQ(manager_->SetOptionA("Staple", "Staple4"), S_OK);
    const std::unique_ptr<SettingsSnapshot> snapshot = manager_->CreateSettingsSnapshot();
    EXPECT_EQ(snapshot->at("Staple"), "Staple4");
    EXPECT_EQ(snapshot->count("Punch"), 0u);
    manager_->changes.clear();
    manager_->ApplySettingsSnapshot(*snapshot);
    EXPECT_TRUE(manager_->changes.empty());
    // A snapshot taken earlier sets back what changed since.
    ASSERT_EQ(manager_->SetOptionA("Staple", "None"), S_OK);
    manager_->changes.clear();
    manager_->ApplySettingsSnapshot(*snapshot);
    EXPECT_EQ(manager_->changes, std::vector<std::string>{"Staple=Staple4"});
}

struct LoadCase {
    const char* name;
    DWORD kind;
    bool force;
    bool resets;
};

class DeviceModelMgrLoadTest : public DeviceModelMgrTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(DeviceModelMgrLoadTest, LoadResetsThePreviewPapersAndUnitsForItsKind)
{
    const LoadCase& c = GetParam();
    Bind();
    const std::vector<std::pair<const char*, const char*>> changed = {
        {"SPPaperSize", "A3"}, {"SPPaperSize2nd", "A3"}, {"wmPreviewPaperSize", "A3"}, {"Units", "Inches"}};
    for (const auto& [feature, option] : changed) {
        ASSERT_EQ(manager_->SetOptionA(feature, option), S_OK) << feature;
    }
    manager_->LoadSettings(printer_.get(), c.kind, true, c.force);
    for (const auto& [feature, option] : changed) {
        std::vector<std::string> defaults;
        manager_->GetFeatureAttributeList(feature, "DefaultOption", defaults);
        ASSERT_EQ(defaults.size(), 1u);
        EXPECT_EQ(Current(feature), c.resets ? defaults.front() : std::string(option)) << feature;
    }
    EXPECT_EQ(manager_->GetContextKind(), static_cast<std::int32_t>(c.kind));
    EXPECT_TRUE(manager_->IsLoadedFromSettings());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeviceModelMgrLoadTest,
                         ::testing::Values(LoadCase{"kind_2_resets", 2, false, true},
                                           LoadCase{"kind_6_keeps", 6, false, false},
                                           LoadCase{"kind_6_forced_resets", 6, true, true}),
                         testsupport::CaseName());

TEST_F(DeviceModelMgrTest, PrepareFailsWhenTheOutputBinCheckProposesTwoCorrections)
{
    Bind();
    manager_->outputBinProposals = {{"OutputBin", "Finisher"}, {"Staple", "Staple2"}};
    manager_->changes.clear();
    EXPECT_FALSE(manager_->PrepareForPrinting());
    EXPECT_EQ(Current("OutputBin"), "Center");
}

TEST_F(DeviceModelMgrTest, PrepareSetsTheOutputBinBeforeTheJobStartConstraintsRun)
{
    Bind();
    ASSERT_EQ(manager_->SetOptionA("Staple", "Staple4"), S_OK);
    manager_->outputBinProposals = {{"OutputBin", "Finisher"}};
    ASSERT_TRUE(manager_->PrepareForPrinting());
    EXPECT_EQ(Current("OutputBin"), "Finisher");
    // The start constraint fires only for the finisher bin: the correction
    // was in place when it ran.
    EXPECT_EQ(Current("Staple"), "None");
}

// The job-start constraints run with the other rules of the job's start:
// their change is kept with why as the others are, and their solutions are
// what the job's start hands on to the core driver's features.
TEST_F(DeviceModelMgrTest, TheJobStartConstraintsChangeIsKeptWithWhyAndHandedOnInTheRecord)
{
    Bind();
    ASSERT_EQ(manager_->SetOptionA("Staple", "Staple4"), S_OK);
    ASSERT_EQ(manager_->SetOptionA("OutputBin", "Finisher"), S_OK);
    CFinalSolutionsInfo record;
    ASSERT_TRUE(manager_->BeginJob(record));
    EXPECT_EQ(Current("Staple"), "None");
    EXPECT_EQ(record.GetItems(), (CstEntryList{{"Staple", "None", 0}}));
    EXPECT_EQ(manager_->GetJobStartChanges(),
              (RuleChanges{{kRulePrintingStart, "Staple", "Staple4", "None", {{"OutputBin", "Finisher", 0}}}}));
}

TEST_F(DeviceModelMgrTest, PrepareWithoutCorrectionLeavesTheStartConstraintSilent)
{
    Bind();
    ASSERT_EQ(manager_->SetOptionA("Staple", "Staple4"), S_OK);
    ASSERT_TRUE(manager_->PrepareForPrinting());
    EXPECT_EQ(Current("OutputBin"), "Center");
    EXPECT_EQ(Current("Staple"), "Staple4");
}

// A job's start brings the settings to what the sheet would open them on:
// the rules of the document sheet's opening run first, their changes kept
// with why, and the job-start constraints then see the result.
TEST_F(DeviceModelMgrTest, PrepareAppliesTheSheetsOpeningRulesAndKeepsWhatTheyChanged)
{
    Bind();
    ASSERT_EQ(manager_->SetOptionA("Finisher", "C"), S_OK);
    ASSERT_EQ(manager_->SetOptionA("Staple", "Staple4"), S_OK);
    ASSERT_TRUE(manager_->PrepareForPrinting());
    EXPECT_EQ(Current("Staple"), "None");
    EXPECT_EQ(manager_->GetJobStartChanges(),
              (RuleChanges{{kRuleDocPropOpen, "Staple", "Staple4", "None", {{"Finisher", "C", 0}}}}));

    // Settings the rules allow stay as they are, and nothing is said.
    ASSERT_EQ(manager_->SetOptionA("Finisher", "A"), S_OK);
    ASSERT_EQ(manager_->SetOptionA("Staple", "Staple4"), S_OK);
    ASSERT_TRUE(manager_->PrepareForPrinting());
    EXPECT_EQ(Current("Staple"), "Staple4");
    EXPECT_TRUE(manager_->GetJobStartChanges().empty());
}

TEST_F(DeviceModelMgrTest, SetOptionsWithoutPairsIsInvalid)
{
    Bind();
    DWORD written = 0, status = 0;
    EXPECT_EQ(manager_->SetOptions(nullptr, 0, FALSE, nullptr, 0, &written, &status), E_INVALIDARG);
    const PRINT_FEATURE_OPTION pair{"Staple", "Staple2"};
    EXPECT_EQ(manager_->SetOptions(nullptr, 0, FALSE, &pair, 0, &written, &status), E_INVALIDARG);
}

TEST_F(DeviceModelMgrTest, BothCoreHelpersKeepThePostScriptModelAndKind)
{
    win::ScopedInterface<IPrintCoreHelperUni> unidrv(machine::CreateUnidrvCore());
    Bind(unidrv.get());
    EXPECT_EQ(manager_->GetCoreDriverKind(), kCorePostScript);
    EXPECT_FALSE(manager_->GetContainer().IsUniDriver());
    ASSERT_EQ(manager_->SetOptionA("Duplex", "Long"), S_OK);
    EXPECT_EQ(CoreOption("Duplex"), "DuplexNoTumble");
}

TEST_F(DeviceModelMgrTest, BeforeInitializeNoKeywordReachesTheCore)
{
    manager_ = std::make_unique<CountingManager>();
    manager_->SetCoreHelperPS(core_.get());
    EXPECT_EQ(Current("Cassette"), "<failed>");
    EXPECT_EQ(manager_->Reinitialize(1), E_FAIL);
    const char* const* keywords = nullptr;
    DWORD count = 7;
    ASSERT_EQ(manager_->EnumFeatures(&keywords, &count), S_OK);
    EXPECT_EQ(count, 0u);
}

TEST_F(DeviceModelMgrTest, DimmedAndHiddenFeaturesAreNotSelectable)
{
    Bind();
    ASSERT_EQ(manager_->SetOptionA("Staple", "Staple4"), S_OK);
    EXPECT_FALSE(manager_->IsOptionSelectable("Label"));
    EXPECT_FALSE(manager_->IsOptionSelectable("Darkness"));
    EXPECT_TRUE(manager_->IsOptionSelectable("Staple"));
    // The codes are those of the handler's last refresh.
    ASSERT_EQ(manager_->SetOptionA("Staple", "None"), S_OK);
    ASSERT_TRUE(manager_->EnsureCstHandler());
    EXPECT_TRUE(manager_->IsOptionSelectable("Label"));
}

}  // namespace
}  // namespace Kvpf
