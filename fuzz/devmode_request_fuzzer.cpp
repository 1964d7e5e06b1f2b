// Feeds arbitrary devmodes to the devmode handler as the block to convert
// or merge: the first byte chooses the core driver (bit 0: Unidrv or
// PostScript) and the request (bit 1: convert or merge), the rest is the
// input devmode, whose stated sizes the core guarantees to fit its bytes.
// The output is a devmode with the printer's default block; a merge is
// followed by the public-devmode rules, as the UI plug-in's host does.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "devmodehandler.h"
#include "fuzz_printer.h"

namespace {

constexpr const char* kDescription = R"dxd(*Feature: JobType
{
    *OEMDataType: OEMDM_MUST
    *DataType: CHAR
    *InputType: PickOne
    *DMOrder: 1
    *DefaultOption: Normal
    *Option: Normal
    *Option: Secure { *Value: 5 }
}
*Feature: Name
{
    *OEMDataType: OEMDM_MUST
    *DataType: STR(8)
    *DMOrder: 2
    *DefaultOption: none
}
*Feature: ChangePaperInfoHandling
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DMOrder: 3
    *DefaultOption: On
    *Option: Off
    *Option: On
}
*Feature: PDLKind
{
    *OEMDataType: PRINTERDATA
    *DataType: CHAR
    *InputType: PickOne
    *DefaultOption: PCL
    *Option: PCL
}
)dxd";


struct Fixture {
    Fixture()
    {
        machine::SetSetting("builtin_forms", "12");
        base.Install(u"Fuzz PS", u"Fuzz-1", kDescription);
        uni.reset(machine::CreateUnidrvCore());
    }

    fuzzsupport::FuzzPrinter base;
    win::ScopedInterface<IPrintCoreHelperUni> uni;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    if (size < 2 || size > 0x20000) return 0;
    const bool unidrv = (data[0] & 1) == 0;
    const bool merge = (data[0] & 2) != 0;
    IPrintCoreHelper* core = unidrv ? static_cast<IPrintCoreHelper*>(fixture.uni.get()) : fixture.base.ps.get();

    // The input devmode: its bytes, zeros up to a whole public part.
    fuzzsupport::PaddedDevmode input(data + 1, size - 1);
    if (!input.SizesFit(sizeof(DEVMODEW))) return 0;
    DEVMODEW* in = input.get();
    // The core hands over the place its size field names, whatever lies there.
    const std::size_t field = unidrv ? 8 : 114;
    WORD offset = 0;
    if (in->dmDriverExtra >= field + 2)
        std::memcpy(&offset, reinterpret_cast<const BYTE*>(in) + in->dmSize + field, sizeof offset);
    void* inBlock = reinterpret_cast<BYTE*>(in) + in->dmSize + std::min<std::size_t>(offset, in->dmDriverExtra);

    Kvpf::CDevmodeHandler handler(fixture.base.printer.get(), 2, unidrv ? Kvpf::kCoreUnidrv : Kvpf::kCorePostScript);
    const DWORD blockSize = handler.GetOemDevmodeSize();
    std::vector<BYTE> block(blockSize, 0);
    Kvpf::OemPrivateDevmode header{};
    header.size = header.sizeCopy = blockSize;
    header.signature = header.signatureCopy = Kvpf::kOemDevmodeSignature;
    header.version = header.versionCopy = Kvpf::CDevmodeHandler::GetDriverVersion();
    header.initialDefaultsPending = 1;
    std::memcpy(block.data(), &header, sizeof header);
    std::vector<BYTE> out = machine::BuildCoreDevmode(core, nullptr, block.data(), blockSize);
    if (out.empty()) return 0;
    auto* outDevmode = reinterpret_cast<DEVMODEW*>(out.data());
    auto* outBlock = reinterpret_cast<Kvpf::OemPrivateDevmode*>(out.data() + out.size() - blockSize);

    OEMDMPARAM param{sizeof(OEMDMPARAM), nullptr, fixture.base.printer.get(), nullptr, in, outDevmode, inBlock, outBlock,
                     blockSize};
    if (!merge) {
        handler.ConvertDevmode(&param);
    } else if (handler.MergeDevmode(&param) == S_OK) {
        handler.ConvertPublicDevmode(outDevmode, outBlock, core);
    }
    return 0;
}
