#include "bench_devmode.h"

#include "machine/printcore.h"
#include "printerdriversettings.h"
#include "privatedevmode.h"

namespace benchsupport {

std::vector<BYTE> BuildPluginDevmode(Kvpf::CDeviceDescription_PlugIn* description, HANDLE printer,
                                     IPrintCoreHelperPS* core)
{
    Kvpf::CPrinterDriverSettings probe(description, printer, nullptr);
    const DWORD values = probe.Store(0).GetRequiredSize();
    const WORD coreSize = machine::CoreDevmodeSize(core);
    std::vector<BYTE> bytes(sizeof(DEVMODEW) + coreSize + Kvpf::kOemDevmodeHeaderSize + values, 0);
    auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
    machine::InitCoreDevmode(core, devmode, static_cast<DWORD>(bytes.size()));
    devmode->dmDriverExtra = static_cast<WORD>(coreSize + Kvpf::kOemDevmodeHeaderSize + values);
    auto* block = reinterpret_cast<Kvpf::OemPrivateDevmode*>(bytes.data() + sizeof(DEVMODEW) + coreSize);
    block->size = Kvpf::kOemDevmodeHeaderSize + values;
    block->signature = Kvpf::kOemDevmodeSignature;
    return bytes;
}

}  // namespace benchsupport
