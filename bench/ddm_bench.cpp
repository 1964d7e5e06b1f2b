// Every item of the sample printer read in one request packet of the device
// data model, by a session created over the printer's default DEVMODE as an
// application's escapes create it. Goal: at most 5 ms a packet.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ddm/ddmsession.h"
#include "entry/classfactory.h"
#include "machine/printcore.h"
#include "support/driver_install.h"
#include "support/machine_root.h"
#include "win/littleendian.h"
#include "win/printoem.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace {

// Builds a request with a 16-byte header: class at offset 4, function at 6, data size at 12, all
// little-endian, with zeroed data from offset 16. DdmPacket(1, 1, 0) is thus 16 bytes long, and a
// data size of 100 gives 116.
std::vector<BYTE> DdmPacket(WORD requestClass, WORD function, DWORD dataSize)
{
    std::vector<BYTE> packet(16 + dataSize, 0);
    win::StoreLe16(packet, 4, requestClass);
    win::StoreLe16(packet, 6, function);
    win::StoreLe32(packet, 12, dataSize);
    return packet;
}

// The result is read as a signed number from the first four bytes, which DdmPacket leaves zero;
// the callers here take 1 as success.
std::int32_t DdmResult(const std::vector<BYTE>& packet)
{
    return static_cast<std::int32_t>(win::LoadLe32(packet));
}

void BM_DdmGetAllItems(benchmark::State& state)
{
    // The comma expression sets TMPDIR before the root's constructor runs, and the setting stays
    // for the rest of the process.
    testsupport::MachineRoot root((setenv("TMPDIR", "/dev/shm", 1), "kvpf-ddm"));
    testsupport::ScopedRoot use(root);
    const std::u16string driver = testsupport::InstallSampleDriver();
    win::ScopedPrinter printer = testsupport::AddPrinter(u"DDM", driver);
    testsupport::WriteFile(u"C:\\Drivers\\kv5500.ppd",
                           testsupport::ReadHostFile(testsupport::SamplePrinterFolder() + "/kv5500.ppd"));
    win::ScopedInterface<IPrintCoreHelperPS> core(machine::CreatePostScriptCore(u"C:\\Drivers\\kv5500.ppd"));
    if (!printer || !core) throw std::runtime_error("no printer or core");

    // The printer's default DEVMODE: the core's defaults with the plug-in's
    // default block.
    win::ScopedInterface<IPrintOemUI2> ui;
    auto* factory = new Kvpf::CClassFactory();
    factory->CreateInstance(nullptr, IID_IPrintOemUI2, ui.outVoid());
    // Gives up the creator's reference; the interface obtained above holds its own.
    factory->Release();
    ui->PublishDriverInterface(core.get());
    std::vector<BYTE> coreDefaults = machine::BuildCoreDevmode(core.get(), nullptr, nullptr, 0);
    OEMDMPARAM param{};
    param.cbSize = sizeof param;
    param.hPrinter = printer.get();
    // The first call asks for the size in cbBufSize, the block is allocated to match, and the
    // second call fills it with the defaults.
    ui->DevMode(OEMDM_SIZE, &param);
    std::vector<BYTE> block(param.cbBufSize, 0);
    param.pPublicDMIn = reinterpret_cast<DEVMODEW*>(coreDefaults.data());
    param.pOEMDMOut = block.data();
    if (ui->DevMode(OEMDM_DEFAULT, &param) != S_OK) throw std::runtime_error("no default block");
    // The core's devmode is built a second time, now with the plug-in's block; the first one only
    // served as public input for the DevMode call.
    std::vector<BYTE> devmode = machine::BuildCoreDevmode(core.get(), nullptr, block.data(),
                                                          static_cast<DWORD>(block.size()));
    // Level 8 sets the printer's global default DEVMODE, which has to be in place before the
    // session is opened.
    PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode.data())};
    if (!SetPrinterW(printer.get(), 8, reinterpret_cast<LPBYTE>(&info), 0))
        throw std::runtime_error("the printer keeps no devmode");

    std::vector<BYTE> open = DdmPacket(0, 1000, 0);
    std::unique_ptr<Kvpf::CDdmSession> session =
        Kvpf::CDdmSession::Open(printer.get(), core.get(), Kvpf::kDdmEscape, open.data(), open.size());
    std::vector<BYTE> create = DdmPacket(0, 1001, 0);
    std::vector<BYTE> size = DdmPacket(1, 1, 0);
    // The operands run in order: the create request must report 1 before the size request is sent.
    if (!session || !session->HandleRequest(core.get(), Kvpf::kDdmEscape, create.data(), create.size(), true) ||
        DdmResult(create) != 1 ||
        !session->HandleRequest(core.get(), Kvpf::kDdmEscape, size.data(), size.size(), true))
        throw std::runtime_error("no session");
    // The size request answers in its own header, at the data size field; that number sizes the
    // packet for the full list.
    const DWORD needed = win::LoadLe32(size, 12);
    std::vector<BYTE> get = DdmPacket(2, 1, needed);
    for (auto _ : state) {
        session->HandleRequest(core.get(), Kvpf::kDdmEscape, get.data(), get.size(), true);
        benchmark::DoNotOptimize(get.data());
    }
    // Checked after the loop to stay out of the timing, so it sees the result of the last request.
    if (DdmResult(get) != 1) state.SkipWithError("the item list was not read");
    // The item count is the first 16-bit value of the data, right behind the header.
    const std::uint16_t count = win::LoadLe16(get, 16);
    state.counters["items"] = count;
}
BENCHMARK(BM_DdmGetAllItems)->Unit(benchmark::kMillisecond);

}  // namespace
