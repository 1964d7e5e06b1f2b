// Feeds arbitrary profile files to the colour-profile check: whatever the
// bytes, the check reads at most the 132 bytes of the header, answers one of
// its result codes and passes only an RGB monitor or scanner profile.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "machine/machine.h"
#include "pages/iccprofilecheck.h"
#include "support/machine_root.h"
#include "support/map_settings_model.h"

namespace {

struct IccFuzzFixture {
    IccFuzzFixture()
    {
        testsupport::UseOwnMachine("kvpf-fuzz-icc");
        model.featureAttributes[{"MonitorICCSetting", "*MaxLength:"}] = {"259"};
    }

    testsupport::MapDeviceModelMgr model;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static IccFuzzFixture fixture;
    testsupport::WriteHostFile(testsupport::HostPath(u"C:\\fuzz\\profile.icc"),
                               std::string(reinterpret_cast<const char*>(data), size));
    Kvpf::CCommCheckICCProFile check("MonitorICCSetting", u"C:\\fuzz\\profile.icc", &fixture.model);
    const bool passed = check.Check();
    const std::int32_t code = check.GetResult();
    if (passed != (code == Kvpf::kIccStandard || code == Kvpf::kIccOtherSign)) std::abort();
    if (size < Kvpf::kIccReadSize && code != Kvpf::kIccShortRead) std::abort();
    // The header alone decides, exactly as over the bytes in memory.
    if (size >= Kvpf::kIccReadSize && Kvpf::CCommCheckICCProFile::CheckHeader(data, size) != code) std::abort();
    return 0;
}
