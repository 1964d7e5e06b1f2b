// Features over real models: a compiled description served by the plug-in
// model, the PostScript or Unidrv core of the simulated machine, and a small
// manager that answers current options through the features themselves (as
// the device-model manager does), so the "@CM_" macros switch on settings
// the features hold.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "devicemodelcontainer.h"
#include "featurefactory.h"
#include "featureplugin.h"
#include "machine/printcore.h"
#include "plugin_devmode.h"
#include "privatedevmode.h"
#include "profile/passwordscramble.h"
#include "support/convert.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"
#include "win/scoped.h"

namespace Kvpf::featuretest {

// The key of this printer model's scrambled texts: not the default key, so
// a feature decoding with the wrong key answers the wrong default.
inline const PasswordKey kPrinterKey(PasswordKey::Bytes{0x11, 0x22, 0x33, 0x44});

// Two options stand for one core option ("Short" and "Booklet"); "Fold"
// names a core option the core lacks; "Slot" declares no option of its own;
// "Punch" names a core keyword the core lacks; "Sides" is mapped under
// Unidrv alone and kept in a store of the plug-in as well.
// "Color" is locked at a scrambled customized default, "Badge" at one that
// does not decode; "Tray" has a customized default without its own text.
inline std::string DescriptionText()
{
    return R"dxd(*PDCTID: "C7"
*Feature: Duplex
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *PPDKeywordMap: Duplex
    *GPDKeywordMap: Duplex
    *DefaultOption: Off
    *Option: Off
    {
        *PPDKeywordMap: None
        *GPDKeywordMap: NONE
    }
    *Option: Long
    {
        *PPDKeywordMap: DuplexNoTumble
        *GPDKeywordMap: VERTICAL
    }
    *Option: Short
    {
        *PPDKeywordMap: DuplexTumble
    }
    *Option: Booklet
    {
        *PPDKeywordMap: DuplexTumble
    }
    *Option: Fold
    {
        *PPDKeywordMap: Fold
    }
}
*Feature: Staple
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: None
    *Option: None
    *Option: Staple2
    *Option: Staple4
}
*Feature: Finisher
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: A
    *Option: A
    *Option: B
    *Option: C
}
*Feature: Slot
{
    *PPDKeywordMap: InputSlot
}
*Feature: Punch
{
    *PPDKeywordMap: Punch
    *Option: None
    *Option: Left
}
*Feature: Color
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *CustomizeFlag: NotChange
    *Security: Encrypt
    *CustomizedDefault: ")dxd" +
           EncodeScrambled("Mono", kPrinterKey) + R"dxd("
    *DefaultOption: Color
    *Option: Color
    *Option: Mono
}
*Feature: Tray
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *Featuretype: PRINTER_PROPERTY
    *CustomizeFlag: DefaultOption
    *DefaultOption: Upper
    *Option: Lower
    *Option: Upper
}
*Feature: Badge
{
    *CustomizeFlag: NotChange
    *Security: Encrypt
    *CustomizedDefault: "@@"
    *DefaultOption: Blue
    *Option: Blue
}
*Feature: MarginShiftPosition
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *CustomizeFlag: NotChange
    *CustomizedDefault: 0
    *DefaultOption: 0
    *Option: 0
    *Option: 2
    *Option: 4
}
*Feature: Darkness
{
    *InputType: Integer
    *Option: 3
}
*Feature: Label
{
    *InputType: Text
    *Option: Any
}
*Feature: Reset
{
    *Action: Clear
    *Option: Now
}
*Feature: Dial
{
    *InputType: Slider
    *Option: 1
}
*Feature: Sides
{
    *OEMDataType: TEMPORARY
    *DataType: BYTE
    *InputType: PickOne
    *GPDKeywordMap: Duplex
    *DefaultOption: OneSided
    *Option: OneSided
    {
        *GPDKeywordMap: NONE
    }
    *Option: Booklet
}
*ConstraintMacro: CM_Finisher
{
    *Switch: Staple
    {
        *Case: .Staple2
        {
            *Return: .LIST(Z)
        }
        *Case: .Staple4
        {
            *Return: .LIST(C)
        }
    }
    *Return: .LIST(B,A)
}
)dxd";
}

inline constexpr const char* kPrinterData = R"ppd(*OpenUI *Duplex/Duplex: PickOne
*DefaultDuplex: None
*Duplex None/Off: ""
*Duplex DuplexNoTumble/Long: "<</Duplex true>>setpagedevice"
*Duplex DuplexTumble/Short: ""
*Duplex Manual/Manual: ""
*CloseUI: *Duplex
*OpenUI *InputSlot/Slot: PickOne
*DefaultInputSlot: Upper
*InputSlot Upper/Upper: ""
*InputSlot Lower/Lower: ""
*CloseUI: *InputSlot
*OpenUI *RESDLL/Libraries: PickOne
*DefaultRESDLL: A
*RESDLL A/A: ""
*CloseUI: *RESDLL
*OpenUI *RESDLLX/Extra: PickOne
*DefaultRESDLLX: A
*RESDLLX A/A: ""
*CloseUI: *RESDLLX
*OpenGroup: InstallableOptions
*OpenUI *Cassette/Cassette: PickOne
*DefaultCassette: None
*Cassette None/None: ""
*Cassette Installed/Installed: ""
*CloseUI: *Cassette
*CloseGroup: InstallableOptions
)ppd";

// A PostScript driver of the description, installed with a printer of it
// (names of the driver, the printer and the description file), the
// description compiled and the core over the printer data file. Each model
// has a folder of its own.
struct InstalledModel {
    win::ScopedPrinter printer;
    std::unique_ptr<CDeviceDescription_PlugIn_bin> description;
    win::ScopedInterface<IPrintCoreHelperPS> postScript;
};

inline void InstallModel(const std::u16string& driver, const std::u16string& printerName, const std::u16string& file,
                         const std::string& description, const std::string& printerData, InstalledModel& model)
{
    static int serial = 0;
    const std::u16string folder = u"C:\\models\\" + Utf8ToWide(std::to_string(serial++)) + u"\\";
    testsupport::WriteHostFile(testsupport::HostPath(folder + u"model.ppd"), printerData);
    testsupport::InstallDriver(driver, {{file, description}});
    model.printer = testsupport::AddPrinter(printerName, driver);
    model.description = testsupport::CompileDescription(folder + file, description);
    model.postScript.reset(machine::CreatePostScriptCore(folder + u"model.ppd"));
}

// Binds a manager to a new devmode as the devmode handler binds one: the
// core's helpers (either may be null), the devmode and its plug-in block,
// the printer and the description; then initialises it and gives the
// plug-in's features their defaults.
template <typename Manager, typename Description>
void BindNewDevmode(Manager& manager, IPrintCoreHelperPS* postScript, IPrintCoreHelperUni* unidrv, DEVMODEW* devmode,
                    OemPrivateDevmode* block, HANDLE printer, Description* description)
{
    if (postScript != nullptr) manager.SetCoreHelperPS(postScript);
    if (unidrv != nullptr) manager.SetCoreHelperUni(unidrv);
    manager.SetPublicDevmode(devmode);
    manager.SetPrinterHandle(printer);
    manager.SetOemDevmode(block);
    manager.SetDeviceDescription(description);
    ASSERT_EQ(manager.Initialize(1), S_OK);
    std::vector<std::string> keywords;
    manager.EnumFeaturesToVector(keywords);
    for (std::size_t i = 0; i < manager.GetPlugInKeywordCount(); ++i) manager.SetToDefaultOption(keywords[i].c_str());
}

// Answers current options through the features, and whether the driver is a
// customized build as told.
class FeatureManager : public testsupport::MapDeviceModelMgr {
public:
    bool customized = false;
    FeatureObjects* objects = nullptr;

    // Changes reach the features too (their models), as the real manager's do.
    bool setThroughFeatures = false;

    bool IsCustomizedDriver() override { return customized; }
    HRESULT SetOptionA(const std::string& feature, const std::string& option) override
    {
        CFeature* found = objects != nullptr ? objects->features.Find(feature) : nullptr;
        if (!setThroughFeatures || found == nullptr) return MapDeviceModelMgr::SetOptionA(feature, option);
        changes.emplace_back(feature, option);
        DWORD status = 0;
        return found->SetOption(option.c_str(), &status);
    }
    HRESULT GetOptionA(const std::string& feature, std::string& option) override
    {
        option.clear();
        CFeature* found = objects != nullptr ? objects->features.Find(feature) : nullptr;
        const char* answer = nullptr;
        if (found == nullptr || FAILED(found->GetOption(&answer)) || answer == nullptr) return E_FAIL;
        option = answer;
        return S_OK;
    }
};

class FeatureTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        InstalledModel model;
        InstallModel(u"Feature PS", u"Features-1", u"feature.dxd", Description(), PrinterData(), model);
        printer_ = std::move(model.printer);
        description_ = std::move(model.description);
        ps_ = std::move(model.postScript);
        ASSERT_TRUE(ps_);
        uni_.reset(machine::CreateUnidrvCore());
        manager_.description = description_.get();
        manager_.objects = &objects_;
    }
    // What the features are built from; a test of other features gives its own.
    virtual std::string Description() const { return DescriptionText(); }
    virtual std::string PrinterData() const { return kPrinterData; }

    void TearDown() override
    {
        objects_.features.Clear();
        container_.Clear();
        MachineTest::TearDown();
    }

    // Models over the PostScript core (or Unidrv), then every feature.
    void Build(bool customized, bool unidrv = false)
    {
        manager_.customized = customized;
        manager_.coreKind = unidrv ? kCoreUnidrv : kCorePostScript;
        ASSERT_EQ(container_.CreatePlugInModel(description_.get(), Block(), printer_.get(), manager_.coreKind), S_OK);
        if (unidrv)
            container_.SetCoreHelperUni(uni_.get());
        else
            container_.SetCoreHelperPS(ps_.get());
        CSystemFeatureFactory factory(&manager_, &container_, description_.get(), kPrinterKey);
        ASSERT_TRUE(factory.CreateFeatureObjects(objects_));
        factory.CreateSystemFeatures(objects_);
    }

    // A missing feature ends the test with the keyword as its reason.
    CFeature& Feature(const char* keyword)
    {
        CFeature* feature = objects_.features.Find(keyword);
        if (feature == nullptr) throw std::runtime_error(std::string("no feature ") + keyword);
        return *feature;
    }
    std::string Current(const char* keyword)
    {
        const char* option = nullptr;
        if (FAILED(Feature(keyword).GetOption(&option)) || option == nullptr) return "<failed>";
        return option;
    }
    std::vector<std::string> Options(const char* keyword)
    {
        const char* const* options = nullptr;
        DWORD count = 0;
        if (FAILED(Feature(keyword).EnumOptions(&options, &count, 0))) return {"<failed>"};
        return std::vector<std::string>(options, options + count);
    }
    std::string CoreOption(IPrintCoreHelper* core, const char* keyword)
    {
        const char* option = nullptr;
        if (FAILED(core->GetOption(nullptr, 0, keyword, &option)) || option == nullptr) return "<failed>";
        return option;
    }

    OemPrivateDevmode* Block() { return devmode_.Block(); }

    win::ScopedPrinter printer_;
    std::unique_ptr<CDeviceDescription_PlugIn_bin> description_;
    win::ScopedInterface<IPrintCoreHelperPS> ps_;
    win::ScopedInterface<IPrintCoreHelperUni> uni_;
    modeltest::PlugInDevmode devmode_;
    FeatureManager manager_;
    CDeviceModelContainer container_;
    FeatureObjects objects_;
};

}  // namespace Kvpf::featuretest
