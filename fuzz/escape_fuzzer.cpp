// Feeds arbitrary private escapes to the escape decoder as an application
// sends them through ExtEscape: the first byte picks the code, the next two
// the output size, the fourth the state of the device (document state,
// announcement, the UI plug-in's own job); the rest is the input. Input and
// output are heap blocks of exactly their sizes, so a read or write past
// either is caught.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ddihook.h"
#include "documentinfo.h"
#include "escape.h"
#include "jobinforecord.h"
#include "privatedevmode.h"
#include "support/machine_root.h"
#include "win/gdi.h"
#include "win/littleendian.h"

namespace {

class FuzzPdev : public Kvpf::COemPDEVPS {
public:
    Kvpf::CDeviceModelMgrPS* GetSettingsAccessor() override { return nullptr; }
};

constexpr ULONG kCodes[] = {QUERYESCSUPPORT,
                            Kvpf::kEscapeAnnounce,
                            Kvpf::kEscapeQuery,
                            Kvpf::kEscapeJobData,
                            Kvpf::kEscapeStreamFile,
                            Kvpf::kEscapeInjectionText,
                            Kvpf::kEscapeSettings,
                            0x1000};

// A public devmode with a core part of 120 bytes (its size at byte 8 and at
// byte 114 of the driver extra) and the plug-in's block behind it.
std::vector<BYTE> MakeDevmode()
{
    constexpr WORD kCorePart = 120;
    constexpr DWORD kBlock = 40;
    std::vector<BYTE> bytes(sizeof(DEVMODEW) + kCorePart + kBlock, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = kCorePart + kBlock;
    win::StoreLe16(bytes, sizeof(DEVMODEW) + 8, kCorePart);
    win::StoreLe16(bytes, sizeof(DEVMODEW) + 114, kCorePart);
    auto* block = reinterpret_cast<Kvpf::OemPrivateDevmode*>(bytes.data() + sizeof(DEVMODEW) + kCorePart);
    block->size = block->sizeCopy = kBlock;
    block->signature = block->signatureCopy = Kvpf::kOemDevmodeSignature;
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testsupport::UseOwnMachine("kvpf-fuzz-escape");
    if (size < 4) return 0;
    const ULONG code = kCodes[data[0] % (sizeof(kCodes) / sizeof(kCodes[0]))];
    const ULONG outputSize = win::LoadLe16({data, size}, 1);
    const std::uint8_t state = data[3];
    const std::size_t inputSize = size - 4;

    std::vector<BYTE> devmode = MakeDevmode();
    FuzzPdev pdev;
    DEVOBJ devobj{};
    devobj.pdevOEM = &pdev;
    devobj.pPublicDM = reinterpret_cast<DEVMODEW*>(devmode.data());
    devobj.pOEMDM = devmode.data() + sizeof(DEVMODEW) + 120;
    SURFOBJ surface{};
    surface.dhpdev = reinterpret_cast<DHPDEV>(&devobj);
    if (state & 1) {
        pdev.documentInfo_ = std::make_unique<Kvpf::DocumentInfoPS>();
        Kvpf::JobInfoCreate(pdev.documentInfo_->jobSettings.record);
        if (state & 8) pdev.documentInfo_->jobSettings.oemData.assign(data, data + size);
    }
    pdev.announcement_ = (state >> 1) & 3;
    pdev.uiCreatedJob_ = (state & 16) ? 1 : 0;

    std::unique_ptr<BYTE[]> input(inputSize != 0 ? new BYTE[inputSize] : nullptr);
    if (inputSize != 0) std::memcpy(input.get(), data + 4, inputSize);
    std::unique_ptr<BYTE[]> output(outputSize != 0 ? new BYTE[outputSize] : nullptr);

    Kvpf::CEscapePS escape;
    const ULONG answer = escape.DoEscape(&surface, code, static_cast<ULONG>(inputSize), input.get(), outputSize,
                                         output.get());
    // Answers are a size, a flag, 0 or -1; a size never exceeds what the
    // devmode and block could hold.
    if (code == QUERYESCSUPPORT && answer > 1) std::abort();
    if (code == Kvpf::kEscapeInjectionText && answer != 1 && answer != static_cast<ULONG>(-1)) std::abort();
    return 0;
}
