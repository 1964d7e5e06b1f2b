// Feeds arbitrary bytes to what the package stores read back when the
// description changed: the keyword list, the layout and the package written
// under an older layout, in printer data and in the user's copy. The first
// byte chooses the store and the keywords, the next two give the layout's
// length; the layout and then the package follow.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "currentuserregaccess.h"
#include "printerdatastore.h"
#include "profile/passwordscramble.h"
#include "spooler/printerdata.h"
#include "support/convert.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_root.h"
#include "userdriversettings.h"
#include "win/littleendian.h"

namespace {

constexpr const char* kDescription = R"dxd(*RegSubKey: "Fuzz\PackageDriver"
*Feature: Resolution
{
    *OEMDataType: PRINTERDATA
    *DataType: WORD
    *DefaultOption: 600
}
*Feature: Secret
{
    *OEMDataType: PRINTERDATA
    *DataType: STR(17)
    *Security: Encrypt
    *DefaultOption: ""
}
*Feature: Mode
{
    *OEMDataType: PRINTERDATA
    *DataType: CHAR
    *InputType: PickOne
    *DefaultOption: A
    *Option: A
    *Option: B { *Value: 7 }
}
*Feature: Tray
{
    *OEMDataType: EXTERNAL_PRINTERDATA
    *DataType: BYTE(4)
    *DefaultOption: 01020304
}
*Feature: Note
{
    *OEMDataType: EXTERNAL_PRINTERDATA
    *DataType: CHAR(12)
    *DefaultOption: x
}
)dxd";

struct Fixture {
    Fixture()
    {
        testsupport::InstallDriver(u"Fuzz PS", {{u"fuzz.dxd", kDescription}});
        printer = testsupport::AddPrinter(u"Fuzz-1", u"Fuzz PS");
        description = testsupport::CompileDescription(u"C:\\fuzz\\package.dxd", kDescription);
        // A description the stored values were not written for: every store
        // builds its own layout and reads the stored ones as older layouts.
        description->SetSourceHash(0x0F0F0F0F);
    }

    testsupport::MachineRoot root{"kvpf-fuzz-package"};
    testsupport::ScopedRoot use{root};
    win::ScopedPrinter printer;
    std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> description;
};

template <typename Store>
void ApplyInto(Store& store)
{
    std::vector<BYTE> buffer(store.GetRequiredSize() + 1);
    store.AttachBuffer(buffer.data(), static_cast<DWORD>(buffer.size()));
    store.ApplyPendingData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    if (size < 3) return 0;
    const std::uint8_t choice = data[0];
    const std::size_t layoutLength = std::min<std::size_t>(win::LoadLe16({data, size}, 1), size - 3);
    const std::uint8_t* layout = data + 3;
    const std::uint8_t* package = layout + layoutLength;
    const std::size_t packageLength = size - 3 - layoutLength;

    // Keywords: the description's features and a name it does not know, as
    // many as bits 2 to 5 say.
    const char* names[] = {"Resolution", "Secret", "Mode", "Gone", "Tray", "Note"};
    std::vector<std::u16string> keywords;
    for (std::size_t i = 0; i < ((choice >> 2) & 0x0F); ++i)
        keywords.push_back(Kvpf::Utf8ToWide(Kvpf::EncodeScrambled(names[i % 6], Kvpf::PasswordKey())));

    HANDLE printer = fixture.printer.get();
    const std::vector<BYTE> layoutBytes(layout, layout + layoutLength);
    const std::vector<BYTE> packageBytes(package, package + packageLength);
    switch (choice & 0x03) {
    case 0: {
        Kvpf::SetPrinterDataMultiSz(printer, u"", u"DriverSettingsFeatureKeywordCache_Ex", keywords);
        Kvpf::SetPrinterDataBinary(printer, u"", u"FeatureDataCache_PrinterData_Ex", layoutBytes);
        Kvpf::SetPrinterDataBinary(printer, u"DriverSettings", u"PackageData_DriverSettings_Ex", packageBytes);
        Kvpf::CPreservation_PrinterData_PS store;
        store.Initialize(fixture.description.get(), printer, "PRINTERDATA", nullptr, nullptr, false);
        store.ReadPackageData(fixture.description.get(), printer, "PRINTERDATA", nullptr, nullptr);
        ApplyInto(store);
        break;
    }
    default: {
        // Device options from printer data (1) or the user's copy (2, 3).
        const DWORD source = (choice & 0x03) == 1 ? 0 : 1;
        const std::u16string subKey = u"DriverSettings\\DeviceOptions";
        if (source == 0) {
            Kvpf::SetPrinterDataMultiSz(printer, u"", u"DeviceOptionsFeatureKeywordCache_Ex", keywords);
            Kvpf::SetPrinterDataBinary(printer, u"", u"FeatureDataCache_UserDeviceOptions_Ex", layoutBytes);
            Kvpf::SetPrinterDataBinary(printer, subKey, u"PackageData_DeviceOptions_Ex", packageBytes);
        } else {
            Kvpf::CCurrentUserRegAccess::WritePrinterMultiString(printer, subKey,
                                                                 u"DeviceOptionsFeatureKeywordCache", keywords);
            Kvpf::CCurrentUserRegAccess::WritePrinterBinary(printer, subKey, u"FeatureDataCache_UserDeviceOptions",
                                                            layoutBytes.data(),
                                                            static_cast<DWORD>(layoutBytes.size()));
            Kvpf::CCurrentUserRegAccess::WritePrinterBinary(printer, subKey, u"PackageData_DeviceOptions",
                                                            packageBytes.data(),
                                                            static_cast<DWORD>(packageBytes.size()));
        }
        Kvpf::CPreservation_UserDriverSettings store(1);
        store.Initialize(fixture.description.get(), printer, "EXTERNAL_PRINTERDATA", nullptr, "DEVICE_OPTIONS",
                         false);
        store.ReadPackageData(fixture.description.get(), printer, "EXTERNAL_PRINTERDATA", nullptr,
                              "DEVICE_OPTIONS", source);
        ApplyInto(store);
        break;
    }
    }
    return 0;
}
