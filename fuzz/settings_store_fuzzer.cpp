// Feeds arbitrary bytes to what the settings stores read back from storage:
// the layout records of a stored package with its keyword list, and the
// document-property file behind the NonDev store and the security-marking
// blob. The first byte chooses; the rest is the stored data.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "glbinfo.h"
#include "profile/passwordscramble.h"
#include "stores.h"
#include "support/convert.h"
#include "support/description_compile.h"
#include "support/machine_root.h"
#include "support/map_settings_model.h"

namespace {

constexpr const char* kDescription = R"dxd(*Feature: Copies
{
    *OEMDataType: OEMDM
    *DataType: WORD
    *DefaultOption: 1
}
*Feature: Tag
{
    *OEMDataType: OEMDM
    *DataType: BYTE(4)
    *DefaultOption: 00000000
}
*Feature: Name
{
    *OEMDataType: OEMDM
    *DataType: STR(16)
    *InputType: PickOne
    *Option: A
    *Option: B { *Value: 7 }
}
)dxd";

struct Fixture {
    Fixture()
    {
        description = testsupport::CompileDescription(u"C:\\fuzz\\stores.dxd", kDescription);
        store.Initialize(description.get(), nullptr, "OEMDM", nullptr, nullptr, false);
        store.AttachBuffer(buffer.data(), static_cast<DWORD>(buffer.size()));
        store.SetStringProperty(u"DocPropFileName", kFile);
        model.options["DocPropFileName"] = "C:\\fuzz\\doc.ini";
    }

    static constexpr const char16_t* kFile = u"C:\\fuzz\\doc.ini";
    testsupport::MachineRoot root{"kvpf-fuzz"};
    testsupport::ScopedRoot use{root};
    std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> description;
    Kvpf::CPreservation_NonDev store;
    std::vector<BYTE> buffer = std::vector<BYTE>(4096);
    testsupport::MapDeviceModelMgr model;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::uint8_t* rest = data + 1;
    const std::size_t length = size - 1;
    if (mode % 2 == 0) {
        // The keyword count is the second byte; the keywords are the
        // description's features and a name it does not know.
        const char* names[] = {"Copies", "Tag", "Name", "Gone"};
        std::vector<std::u16string> keywords;
        const std::size_t count = length ? rest[0] % 9 : 0;
        for (std::size_t i = 0; i < count; ++i)
            keywords.push_back(Kvpf::Utf8ToWide(Kvpf::EncodeScrambled(names[i % 4], Kvpf::PasswordKey())));
        fixture.store.LoadPackageEntries(fixture.description.get(), keywords, length > 1 ? rest + 1 : nullptr,
                                         length > 1 ? static_cast<DWORD>(length - 1) : 0);
        for (const auto& [keyword, record] : fixture.store.PackageEntries()) {
            std::vector<BYTE> area(Kvpf::kMaxPackageDataSize + 0x10000 * 8);
            if (record->GetOffset() + record->GetTotalSize() > area.size()) continue;
            const char* text = nullptr;
            record->GetValueText(area.data(), &text);
        }
        return 0;
    }
    testsupport::WriteFile(Fixture::kFile, std::string_view(reinterpret_cast<const char*>(rest), length));
    fixture.store.LoadValues(nullptr, Kvpf::kSourceDocProp, 3);
    fixture.store.InvalidateEntries();  // read every value again from this file
    for (const char* keyword : {"Copies", "Tag", "Name"}) {
        const char* text = nullptr;
        fixture.store.GetValue(nullptr, keyword, &text);
    }
    Kvpf::CGlbInfo glb(&fixture.model);
    glb.Load(nullptr, 4);
    return 0;
}
