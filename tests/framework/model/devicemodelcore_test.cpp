// The core driver's models over the stand-in cores.
#include "devicemodelcore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "model_answers.h"
#include "machine/printcore.h"
#include "support/machine_fixture.h"
#include "win/scoped.h"

namespace Kvpf {
namespace {

// Features the favorites keep apart: public devmode names (Duplex, Collate)
// and an installable option.
constexpr const char* kDataFile = R"(*PPD-Adobe: "4.3"
*OpenUI *Duplex/2-Sided Printing: PickOne
*DefaultDuplex: None
*Duplex None/Off: ""
*Duplex DuplexTumble/Short Edge: ""
*CloseUI: *Duplex
*OpenUI *Collate/Collate: Boolean
*DefaultCollate: True
*Collate True/On: ""
*Collate False/Off: ""
*CloseUI: *Collate
*OpenUI *Stapling/Staple: PickOne
*DefaultStapling: Off
*Stapling Off/Off: ""
*Stapling One/One Staple: ""
*CloseUI: *Stapling
*OpenGroup: InstallableOptions
*OpenUI *OptionalTray/Tray 2: Boolean
*DefaultOptionalTray: False
*OptionalTray True/Installed: ""
*OptionalTray False/Not Installed: ""
*CloseUI: *OptionalTray
*CloseGroup: InstallableOptions
)";

using modeltest::Wide;

class CoreModelTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        WriteHostFile(Host(u"C:\\drv\\test.ppd"), kDataFile);
        ps_.reset(machine::CreatePostScriptCore(u"C:\\drv\\test.ppd"));
        ASSERT_TRUE(ps_);
        uni_.reset(machine::CreateUnidrvCore());
    }
    void TearDown() override
    {
        // Faults are cleared before the base fixture ends, so that one left armed by a failed test
        // can't strike in the next.
        machine::ClearFaults();
        MachineTest::TearDown();
    }

    win::ScopedInterface<IPrintCoreHelperPS> ps_;
    win::ScopedInterface<IPrintCoreHelperUni> uni_;
};

TEST_F(CoreModelTest, SettingsQuestionsGoToTheCoreDriver)
{
    CDeviceModel_Ppd model(ps_.get());
    const char* option = nullptr;
    ASSERT_EQ(model.GetOption("Duplex", &option), S_OK);
    EXPECT_STREQ(option, "None");

    PRINT_FEATURE_OPTION pair{"Duplex", "DuplexTumble"};
    // Starts at a value other than the expected one, so the check proves that the model wrote it.
    DWORD status = 99;
    ASSERT_EQ(model.SetOptionPair(&pair, &status), S_OK);
    EXPECT_EQ(status, static_cast<DWORD>(SETOPTIONS_RESULT_NO_CONFLICT));
    ASSERT_EQ(model.GetOption("Duplex", &option), S_OK);
    EXPECT_STREQ(option, "DuplexTumble");

    // A devmode's own settings, through its core private data.
    std::vector<BYTE> buffer(sizeof(DEVMODEW) + machine::CoreDevmodeSize(ps_.get()));
    auto* devmode = reinterpret_cast<DEVMODEW*>(buffer.data());
    ASSERT_TRUE(machine::InitCoreDevmode(ps_.get(), devmode, static_cast<DWORD>(buffer.size())));
    const auto size = static_cast<DWORD>(buffer.size());
    ASSERT_EQ(model.GetOptionFromDevmode(devmode, size, "Duplex", &option), S_OK);
    // The model's current setting is DuplexTumble by now; "None" shows that the answer came from
    // the devmode passed in.
    EXPECT_STREQ(option, "None");
    PRINT_FEATURE_OPTION pairs[] = {{"Collate", "False"}};
    DWORD written = 0;
    ASSERT_EQ(model.SetOptions(devmode, size, FALSE, pairs, 1, &written, &status), S_OK);
    EXPECT_EQ(written, 1u);
    ASSERT_EQ(model.GetOptionFromDevmode(devmode, size, "Collate", &option), S_OK);
    EXPECT_STREQ(option, "False");

    // The helper's own failures pass through unchanged.
    EXPECT_EQ(model.GetOption("Sorter", &option), E_INVALIDARG);

    // The calls with a devmode appear under the same names as those without, since both use the
    // helper's GetOption and SetOptions. The failed question is logged as well.
    EXPECT_EQ(machine::CoreCalls(ps_.get()),
              (std::vector<std::string>{"GetOption Duplex", "SetOptions Duplex=DuplexTumble", "GetOption Duplex",
                                        "GetOption Duplex", "SetOptions Collate=False", "GetOption Collate",
                                        "GetOption Sorter"}));
}

TEST_F(CoreModelTest, FaultInsideGuardedCallsBecomesFailure)
{
    CDeviceModel_Gpd model(uni_.get());
    const char* option = nullptr;
    PRINT_FEATURE_OPTION pair{"Duplex", "VERTICAL"};
    DWORD status = 0, written = 0;
    // The call is kept as a function so that the same question can be put twice, once with the
    // fault armed and once after it.
    struct Case {
        const char* fault;
        std::function<HRESULT()> call;
    };
    const Case cases[] = {
        {"IPrintCoreHelper::GetOption", [&] { return model.GetOption("Duplex", &option); }},
        {"IPrintCoreHelper::GetOption", [&] { return model.GetOptionFromDevmode(nullptr, 0, "Duplex", &option); }},
        {"IPrintCoreHelper::SetOptions", [&] { return model.SetOptionPair(&pair, &status); }},
        {"IPrintCoreHelper::SetOptions",
         [&] { return model.SetOptions(nullptr, 0, TRUE, &pair, 1, &written, &status); }},
    };
    for (const Case& c : cases) {
        machine::SetFault(c.fault, 5, 1);
        // The fault strikes once. The first call must turn it into E_FAIL, and the second must
        // work again, so a caught fault leaves the model usable.
        EXPECT_EQ(c.call(), E_FAIL) << c.fault;
        EXPECT_EQ(c.call(), S_OK) << c.fault << " once the fault is gone";
    }
}

TEST_F(CoreModelTest, FaultInsideUnguardedCallsReachesTheCaller)
{
    CDeviceModel_Ppd model(ps_.get());
    const char* const* list = nullptr;
    DWORD count = 0;
    machine::SetFault("IPrintCoreHelper::EnumFeatures", 5, 1);
    // The two listing calls have no guard of their own: the exception passes through the model,
    // and the caller has to be ready for it.
    EXPECT_THROW(model.EnumFeatures(&list, &count), win::CoreAccessViolation);
    machine::SetFault("IPrintCoreHelper::EnumOptions", 5, 1);
    EXPECT_THROW(model.EnumOptions("Duplex", &list, &count), win::CoreAccessViolation);
}

TEST_F(CoreModelTest, WithoutHelperEveryQuestionFails)
{
    CDeviceModel_Ppd ppd(nullptr);
    CDeviceModel_Gpd gpd(nullptr);
    // Both models are driven through their common base, so neither may reach for the absent helper
    // in any of these calls.
    for (CDeviceModel_GpdPpd* model : {static_cast<CDeviceModel_GpdPpd*>(&ppd), static_cast<CDeviceModel_GpdPpd*>(&gpd)}) {
        const char* option = nullptr;
        const char* const* list = nullptr;
        const WCHAR* font = nullptr;
        const BYTE* data = nullptr;
        DWORD count = 0, type = 0;
        PRINT_FEATURE_OPTION pair{"Duplex", "None"};
        EXPECT_EQ(model->EnumFeatures(&list, &count), E_FAIL);
        EXPECT_EQ(model->EnumOptions("Duplex", &list, &count), E_FAIL);
        EXPECT_EQ(model->GetOption("Duplex", &option), E_FAIL);
        EXPECT_EQ(model->SetOptionPair(&pair, &count), E_FAIL);
        EXPECT_EQ(model->GetFontSubstitution(u"Arial", &font), E_FAIL);
        EXPECT_EQ(model->SetFontSubstitution(u"Arial", u"Helvetica"), E_FAIL);
        // With a helper, this name is answered without asking the core driver. It still fails
        // here, so the helper is checked before the keyword is.
        EXPECT_EQ(model->GetFeatureAttribute("%AddEuro", "DisplayName", &type, &data, &count), E_FAIL);
    }
}

TEST_F(CoreModelTest, PercentFeaturesAreNamedByTheirKeywordOncePerKeyword)
{
    CDeviceModel_Ppd model(ps_.get());
    // Empties the log, so that the check for silence below covers just the questions about names.
    machine::ClearCoreCalls(ps_.get());
    modeltest::ExpectKeptDisplayName(model, "%AddEuro", "%AddEuro");
    DWORD type = 0, size = 0;
    const BYTE* first = nullptr;
    // For an option of a "%" feature the display name is the option's own keyword, returned as
    // wide text.
    ASSERT_EQ(model.GetOptionAttribute("%PageOrder", "BackToFront", "DisplayName", &type, &first, &size), S_OK);
    EXPECT_EQ(Wide(first), "BackToFront");
    EXPECT_TRUE(machine::CoreCalls(ps_.get()).empty()) << "the core driver was not asked";

    // Everything else is the core driver's answer.
    ASSERT_EQ(model.GetFeatureAttribute("Duplex", "DisplayName", &type, &first, &size), S_OK);
    EXPECT_EQ(Wide(first), "2-Sided Printing");
    // Only the display name is answered by the model itself. The default of the same "%" feature
    // is passed to the core and comes back as narrow text.
    ASSERT_EQ(model.GetFeatureAttribute("%AddEuro", "DefaultOption", &type, &first, &size), S_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(first), "True");
    EXPECT_EQ(machine::CoreCalls(ps_.get()),
              (std::vector<std::string>{"GetFeatureAttribute Duplex DisplayName",
                                        "GetFeatureAttribute %AddEuro DefaultOption"}));
}

TEST_F(CoreModelTest, UnidrvModelAnswersNoAttributes)
{
    CDeviceModel_Gpd model(uni_.get());
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    // A helper is present here, so these failures belong to the Unidrv model and not to a missing
    // core.
    EXPECT_EQ(model.GetGlobalAttribute("ModelName", &type, &data, &size), E_FAIL);
    EXPECT_EQ(model.GetFeatureAttribute("Duplex", "DisplayName", &type, &data, &size), E_FAIL);
    EXPECT_EQ(model.GetOptionAttribute("Duplex", "NONE", "DisplayName", &type, &data, &size), E_FAIL);
}

TEST_F(CoreModelTest, NewHelperOfTheSameKindReplacesTheOld)
{
    // Made from the same description, so both cores would give the same answers; only their logs
    // can tell which was asked. Declared before the model, it also outlives it.
    win::ScopedInterface<IPrintCoreHelperPS> second(machine::CreatePostScriptCore(u"C:\\drv\\test.ppd"));
    CDeviceModel_Ppd model(ps_.get());
    // A helper of the other kind is ignored by this model, as the empty Unidrv log at the end
    // confirms.
    model.SetCoreHelperUni(uni_.get());
    model.SetCoreHelperPS(second.get());
    machine::ClearCoreCalls(ps_.get());
    const char* option = nullptr;
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    ASSERT_EQ(model.GetOption("Duplex", &option), S_OK);
    ASSERT_EQ(model.GetFeatureAttribute("Duplex", "UIType", &type, &data, &size), S_OK);
    EXPECT_TRUE(machine::CoreCalls(ps_.get()).empty());
    // One call for the setting and one for the attribute: the new helper serves both kinds of
    // question.
    EXPECT_EQ(machine::CoreCalls(second.get()).size(), 2u);
    EXPECT_TRUE(machine::CoreCalls(uni_.get()).empty());
}

}  // namespace
}  // namespace Kvpf
