// Feeds arbitrary bytes to the settings router as a devmode handed in by an
// application: the first byte chooses the core driver (Unidrv or
// PostScript), the rest is the devmode with its stated sizes, and every
// devmode feature is read from it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "printerdriversettings.h"
#include "support/description_compile.h"
#include "support/machine_root.h"

namespace {

// The six features differ in data type, covering a one-byte pick-one, a string, encrypted
// characters, a SHORT, a DOUBLE and a four-byte array. Their names must match the keyword list in
// the fuzz entry point, or a feature goes unread.
constexpr const char* kDescription = R"dxd(*Feature: Staple
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DMOrder: 10
    *DefaultOption: None
    *Option: None
    *Option: Staple2 { *Value: 10 }
}
*Feature: DocPropFileName
{
    *OEMDataType: OEMDM_MUST
    *DataType: STR(260)
    *DMOrder: 9
    *DefaultOption: none
}
*Feature: Secret
{
    *OEMDataType: OEMDM_MUST
    *DataType: CHAR(16)
    *Security: Encrypt
    *DefaultOption: none
}
*Feature: Offset
{
    *OEMDataType: OEMDM_MUST
    *DataType: SHORT
    *DefaultOption: 0
}
*Feature: Scale
{
    *OEMDataType: OEMDM_MUST
    *DataType: DOUBLE
    *DefaultOption: 1
}
*Feature: Tag
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE(4)
    *DefaultOption: 00000000
}
)dxd";

struct Fixture {
    Fixture()
    {
        description = testsupport::CompileDescription(u"C:\\fuzz\\devmode.dxd", kDescription);
        unidrvRouter = std::make_unique<Kvpf::CPrinterDriverSettings>(description.get(), nullptr, nullptr,
                                                                      Kvpf::kCoreUnidrv);
        postScriptRouter = std::make_unique<Kvpf::CPrinterDriverSettings>(description.get(), nullptr, nullptr,
                                                                          Kvpf::kCorePostScript);
    }

    // Members are built in this order before the constructor body runs, so the machine root is in
    // use when the description is compiled. Destruction runs in reverse, so the routers go before
    // the description they hold a raw pointer to.
    testsupport::MachineRoot root{"kvpf-fuzz"};
    testsupport::ScopedRoot use{root};
    std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> description;
    std::unique_ptr<Kvpf::CPrinterDriverSettings> unidrvRouter;
    std::unique_ptr<Kvpf::CPrinterDriverSettings> postScriptRouter;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    // Without a selector byte there is no router to choose, and size - 1 would wrap around.
    if (size == 0) return 0;
    Kvpf::CPrinterDriverSettings& router = data[0] % 2 == 0 ? *fixture.unidrvRouter : *fixture.postScriptRouter;
    // An aligned copy of exactly the devmode's bytes.
    std::vector<std::uint64_t> storage((size - 1) / sizeof(std::uint64_t) + 1);
    // The buffer has at least one element, so a lone selector byte still gives a non-null devmode
    // of stated size 0. With size 10, nine bytes are copied into two words and the last seven stay
    // zero.
    std::memcpy(storage.data(), data + 1, size - 1);
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(storage.data());
    for (const char* keyword : {"Staple", "DocPropFileName", "Secret", "Offset", "Scale", "Tag"}) {
        const char* text = nullptr;
        // The length passed is the input's byte count, not the rounded-up storage size. Results
        // are ignored, since arbitrary bytes have no expected value.
        router.GetFeatureValue(devmode, static_cast<DWORD>(size - 1), keyword, &text);
        BYTE* area = nullptr;
        router.LocateStoreData(devmode, static_cast<DWORD>(size - 1), 0, &area);
    }
    return 0;
}
