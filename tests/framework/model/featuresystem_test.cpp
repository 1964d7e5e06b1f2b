// System features and computed defaults over real models and the simulated
// machine: version, processor and core answers, the accounting default with
// the account-prompt component present, missing or slow, and the defaults
// that follow the user's locale.
#include "featuresystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "accountprompt.h"
#include "currentuserregaccess.h"
#include "devicemodelplugin.h"
#include "feature_fixture.h"
#include "machine/machine.h"
#include "preservation.h"
#include "win/registry.h"
#include "win/sysinfo.h"

namespace Kvpf::featuretest {
namespace {

// Checks answers that are worked out when asked for instead of being read from the description.
// The text below becomes a model through the fixture; a test then changes the simulated machine,
// the registry or an option and reads the current option or DefaultOption back through the
// feature. Machine settings, registry keys and the kept accounting answer live outside the model
// and survive a rebuild, while some defaults stay fixed in a feature once worked out, so a table
// of cases may need Rebuild for each row.
constexpr const char* kSystemDescription = R"dxd(*PDCTID: "C7"
*Feature: pfsst_FeatureSet
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: KV
    *Option: KV
    *Option: XX
}
*Feature: AccountingSystem
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Account
    *Option: Standard
    *Option: Account
}
*Feature: Units
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Inches
    *Option: Inches
    *Option: Millimeter
}
*Feature: RegionalPaperSetting
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Legal13
    *Option: Inch
    *Option: Legal13
}
*Feature: SwitchPaperSize
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Taiwan
    *Option: Taiwan
    *Option: GCO
}
*Feature: SPPaperSize
{
    *OEMDataType: OEMDM_MUST
    *DataType: CHAR
    *InputType: PickOne
    *DefaultOption: A4
    *Option: A4
    *Option: Letter
}
*Feature: ColorSwitch
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Auto
    *Option: Auto
    *Option: Mono
}
*Feature: OutputColor
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Color
    *Option: Color
    *Option: Gray
}
*Feature: wmPreviewInColor
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: On
    *Option: On
    *Option: Off
}
*Feature: SpecialPagesSummary
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE(100)
    *InputType: Text
}
)dxd";

// Each test starts and ends with the accounting answer forgotten, because it is kept outside the
// model and would otherwise reach the next test.
class SystemFeatureTest : public FeatureTest {
protected:
    std::string Description() const override { return kSystemDescription; }
    void SetUp() override
    {
        FeatureTest::SetUp();
        ForgetAccountingServerAnswer();
    }
    void TearDown() override
    {
        ForgetAccountingServerAnswer();
        FeatureTest::TearDown();
    }

    // A failed query comes back as the text "<failed>", so a table of cases compares one string
    // and a failure shows as a mismatch.
    std::string DefaultOf(const char* keyword)
    {
        DWORD type = 0;
        DWORD size = 0;
        const BYTE* data = nullptr;
        if (FAILED(Feature(keyword).GetFeatureAttribute("DefaultOption", &type, &data, &size))) return "<failed>";
        return CFeature::AttributeText(data, size);
    }
    // Drops features, keywords and models before building again, so defaults are worked out anew.
    // It does not reset devmode_ or the registry; a case that needs those fresh does it itself.
    void Rebuild(bool unidrv = false)
    {
        objects_.features.Clear();
        objects_.keywords.clear();
        container_.Clear();
        Build(false, unidrv);
    }

    // The stand-in component beside C:\Components\accountprompt.dll, its
    // class registered with that path; a delay makes creating it slow.
    void InstallAccountPrompt(DWORD delayMs = 0)
    {
        const std::string host = Host(u"C:\\Components\\accountprompt.so");
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        // Overwriting lets one test install twice; without it copy_file would throw on the second
        // call, as the first copy is still there.
        std::filesystem::copy_file(KVPF_ACCOUNT_PROMPT_SERVER, host, std::filesystem::copy_options::overwrite_existing);
        WCHAR clsid[40];
        // The braced form of a GUID has 38 characters; 39 counts the terminator, and the buffer of
        // 40 holds it.
        ASSERT_EQ(StringFromGUID2(CLSID_AccountPrompt, clsid, 40), 39);
        const std::u16string classKey = u"CLSID\\" + std::u16string(clsid);
        const std::u16string path = u"C:\\Components\\accountprompt.dll";
        HKEY raw = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (classKey + u"\\InprocServer32").c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &raw, nullptr),
                  ERROR_SUCCESS);
        // A null value name sets the key's default value. The size is in bytes with the
        // terminator: 31 characters plus one, two bytes each, make 64.
        RegSetValueExW(raw, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(raw);
        if (delayMs == 0) return;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, classKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(raw, u"LoadDelay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&delayMs), sizeof(delayMs));
        RegCloseKey(raw);
    }
};

TEST_F(SystemFeatureTest, SystemFeaturesAnswerTheMachineAndCannotBeSet)
{
    struct Case {
        const char* version;
        const char* osType;  // "<failed>" for an older version
    };
    const Case cases[] = {
        {"5.0.2195", "OSClass1"}, {"5.1.2600", "OSClass2"}, {"5.2.3790", "OSClass3"},
        {"6.1.7601", "OSClass4"}, {"10.0.19045", "OSClass5"}, {"4.0.1381", "<failed>"},
    };
    // Built once, ahead of the loop: a version remembered from the first query would fail every
    // later row.
    Build(false);
    for (const Case& c : cases) {
        machine::SetSetting("os_version", c.version);
        EXPECT_EQ(Current("OSType"), c.osType) << c.version;
    }
    EXPECT_EQ(Current("CPUType"), "Arch9");
    EXPECT_EQ(Current("PluginType"), "PScript");
    // The last row left 4.0.1381 set, for which the current option fails, yet the list names all
    // five classes: it does not depend on the machine.
    EXPECT_EQ(Options("OSType"), (std::vector<std::string>{"OSClass1", "OSClass2", "OSClass3", "OSClass4", "OSClass5"}));
    EXPECT_EQ(Options("CPUType"), (std::vector<std::string>{"Arch0", "Arch9"}));

    machine::SetSetting("os_version", "10.0.19045");
    DWORD status = 0;
    // A measured feature refuses even one of its own options, and the refusal leaves its answer as
    // it was.
    EXPECT_EQ(Feature("OSType").SetOption("OSClass2", &status), E_FAIL);
    EXPECT_EQ(Current("OSType"), "OSClass5") << "the next query still measures";
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    EXPECT_EQ(Feature("CPUType").GetFeatureAttribute("DefaultOption", &type, &data, &size), E_FAIL);

    Rebuild(true);
    EXPECT_EQ(Current("PluginType"), "UniDrv");
    EXPECT_EQ(Options("PluginType"), (std::vector<std::string>{"PScript", "UniDrv"}));
}

// Under KV the component decides between Standard and Account; under XX its presence does not
// help. With no feature set chosen the answer is Account, the default the description names.
TEST_F(SystemFeatureTest, AccountingDefaultNeedsTheFeatureSetAndTheComponent)
{
    struct Case {
        const char* name;
        const char* featureSet;
        bool installed;
        const char* expected;
    };
    // The order matters: a false installed adds nothing but also removes nothing, so the missing
    // case has to run before the first install. The last row still has the component registered.
    const Case cases[] = {
        {"component missing", "KV", false, "Standard"},
        {"component present", "KV", true, "Account"},
        {"other feature set", "XX", true, "Standard"},
        {"no feature set chosen", nullptr, false, "Account"},
    };
    for (const Case& c : cases) {
        // Without this the second row would reuse the answer "missing" that the first row
        // measured.
        ForgetAccountingServerAnswer();
        if (c.installed) InstallAccountPrompt();
        // A fresh devmode drops the feature set chosen by the row before; the last row relies on
        // that, as it chooses none.
        devmode_ = modeltest::PlugInDevmode();
        Rebuild();
        manager_.setThroughFeatures = true;
        if (c.featureSet) {
            ASSERT_EQ(manager_.SetOptionA("pfsst_FeatureSet", c.featureSet), S_OK);
        }
        EXPECT_EQ(DefaultOf("AccountingSystem"), c.expected) << c.name;
    }
}

TEST_F(SystemFeatureTest, SlowAccountPromptCountsAsMissingUntilItsWorkerAnswers)
{
    // Creating the component is delayed by 1500 ms and the first wait allows 100, so the first
    // query gives up long before the worker is done.
    InstallAccountPrompt(1500);
    ASSERT_TRUE(machine::SetSetting("component_wait_ms", "100"));
    Build(false);
    manager_.setThroughFeatures = true;
    ASSERT_EQ(manager_.SetOptionA("pfsst_FeatureSet", "KV"), S_OK);
    EXPECT_EQ(DefaultOf("AccountingSystem"), "Standard") << "the wait ends before the component is made";

    // The next call waits on the same worker, which gets there.
    ASSERT_TRUE(machine::SetSetting("component_wait_ms", "30000"));
    // Nothing is forgotten in between: giving up must not be kept as an answer, and 30000 ms
    // leaves the delayed worker ample time.
    EXPECT_TRUE(IsAccountingServerAvailable());
    EXPECT_EQ(DefaultOf("AccountingSystem"), "Account") << "the answer is kept";
}

TEST_F(SystemFeatureTest, LocaleDefaultsFollowTheUsersCountryAndMeasure)
{
    struct Case {
        const char* country;
        const char* measure;
        const char* units;
        const char* regional;
        const char* switchOption;
        const char* paper;
    };
    // Measure 1 goes with inches, 0 with millimetres. Mm and Kai are not among the options the
    // description lists for RegionalPaperSetting, so the computed default is not held to that
    // list.
    const Case cases[] = {
        {"1", "1", "Inches", "Inch", "Taiwan", "Letter"},
        {"81", "0", "Millimeter", "Mm", "Taiwan", "A4"},
        {"86", "0", "Millimeter", "Kai", "GCO", "A4"},
        {"49", "0", "Millimeter", "Legal13", "Taiwan", "A4"},
        {"999", "0", "Millimeter", "Legal13", "Taiwan", "A4"},
    };
    for (const Case& c : cases) {
        machine::SetSetting("country", c.country);
        machine::SetSetting("measure", c.measure);
        Rebuild();
        EXPECT_EQ(DefaultOf("Units"), c.units) << c.country;
        EXPECT_EQ(DefaultOf("RegionalPaperSetting"), c.regional) << c.country;
        EXPECT_EQ(DefaultOf("SwitchPaperSize"), c.switchOption) << c.country;
        EXPECT_EQ(DefaultOf("SPPaperSize"), c.paper) << c.country;
        // A store's value with nothing kept starts from the same default the
        // feature answers, not the description's.
        CPreservation& store = static_cast<CDeviceModel_PlugIn*>(container_.GetModel(kPlugInModel))->Settings().Store(0);
        for (const auto& [keyword, expected] : {std::pair{"Units", c.units}, std::pair{"SPPaperSize", c.paper}}) {
            CFeatureOnDevmode* entry = store.FindEntry(keyword);
            ASSERT_NE(entry, nullptr) << keyword;
            EXPECT_EQ(entry->GetText(), expected) << keyword << " in country " << c.country;
        }
    }
    // Kept for the life of the feature.
    machine::SetSetting("country", "86");
    // No rebuild here: the last row's feature answered Taiwan for 999 and keeps to it, although a
    // new one would answer GCO for 86.
    EXPECT_EQ(DefaultOf("SwitchPaperSize"), "Taiwan");
}

// The unit the pages reset to: the one the user changed in this model, else
// the one kept in the user's key of the printer, else the locale's; a kept
// text that names no unit counts as none.
TEST_F(SystemFeatureTest, UnitsDefaultFollowsTheUnitTheUserChoseBeforeTheLocale)
{
    // With inches as the locale's unit, Millimeter can only come from a unit the user chose.
    machine::SetSetting("measure", "1");
    manager_.printer = printer_.get();
    manager_.setThroughFeatures = true;
    std::u16string key;
    ASSERT_TRUE(CCurrentUserRegAccess::GetPrinterKeyPath(printer_.get(), key));
    ASSERT_TRUE(CCurrentUserRegAccess::CreatePrinterKey(printer_.get(), key));
    const struct {
        const char* name;
        const char16_t* kept;  // in the user's key, null for none
        const char* changed;   // in this model, null for none
        const char* expected;
    } cases[] = {
        {"nothing chosen: the locale", nullptr, nullptr, "Inches"},
        {"kept for the user", u"Millimeter", nullptr, "Millimeter"},
        {"kept text naming no unit", u"Furlong", nullptr, "Inches"},
        {"changed now over the kept one", u"Inches", "Millimeter", "Millimeter"},
        {"changed now, nothing kept", nullptr, "Millimeter", "Millimeter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The kept value is in the registry and survives Rebuild. Left in place, the Inches of the
        // fourth row would still be there in the fifth, which is meant to have nothing kept.
        CCurrentUserRegAccess::DeletePrinterValue(printer_.get(), u"UserInfo", u"Units");
        if (c.kept != nullptr)
            ASSERT_TRUE(CCurrentUserRegAccess::WritePrinterString(printer_.get(), u"UserInfo", u"Units", c.kept));
        Rebuild();
        // Changed after the rebuild, since the change belongs to the model just built. In the
        // fourth row the kept text and the locale both say Inches, so Millimeter can only come
        // from the change.
        if (c.changed != nullptr) ASSERT_EQ(manager_.SetOptionA("Units", c.changed), S_OK);
        EXPECT_EQ(DefaultOf("Units"), c.expected);
    }
}

TEST_F(SystemFeatureTest, PreviewInColorDefaultFollowsTheColourSettings)
{
    struct Case {
        const char* colorSwitch;
        const char* outputColor;
        const char* expected;
    };
    // Either setting alone is enough for Off. The On row comes last on a model that has answered
    // Off twice, so the default has to be worked out again at each query.
    const Case cases[] = {
        {"Mono", "Color", "Off"},
        {"Auto", "Gray", "Off"},
        {"Auto", "Color", "On"},
    };
    Build(false);
    manager_.setThroughFeatures = true;
    for (const Case& c : cases) {
        // Both options are set in each row because they persist on the one model; the second row
        // has to undo Mono.
        ASSERT_EQ(manager_.SetOptionA("ColorSwitch", c.colorSwitch), S_OK);
        ASSERT_EQ(manager_.SetOptionA("OutputColor", c.outputColor), S_OK);
        EXPECT_EQ(DefaultOf("wmPreviewInColor"), c.expected) << c.colorSwitch << " " << c.outputColor;
    }
}

TEST_F(SystemFeatureTest, SpecialPagesDefaultIsAZeroBlockOfTheDeclaredSize)
{
    Build(false);
    // 77 is a marker: the raw query fills in data and size but leaves the type alone, so the same
    // 77 is expected afterwards.
    DWORD type = 77, size = 0;
    const BYTE* data = nullptr;
    ASSERT_EQ(Feature("SpecialPagesSummary").GetFeatureAttributeRaw("DefaultOption", &type, &data, &size), S_OK);
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(type, 77u);
    EXPECT_TRUE(std::all_of(data, data + size, [](BYTE b) { return b == 0; }));
}

}  // namespace
}  // namespace Kvpf::featuretest
