/*
 * Lays out a plug-in's devmode in one contiguous buffer and starts a device-model manager over it.
 * The public DEVMODEW comes first, then the core's private data, then the plug-in's header and
 * values. The manager receives pointers into the caller's vector, so that vector has to stay
 * unresized while they are in use.
 */
#include "bench_devmode.h"

#include "devicemodelmgr.h"
#include "machine/printcore.h"
#include "printerdriversettings.h"
#include "privatedevmode.h"

namespace benchsupport {

std::vector<BYTE> BuildPluginDevmode(Kvpf::CDeviceDescription_PlugIn* description, HANDLE printer,
                                     IPrintCoreHelperPS* core)
{
    Kvpf::CPrinterDriverSettings probe(description, printer, nullptr, Kvpf::kCorePostScript);
    const DWORD values = probe.Store(0).GetRequiredSize();
    const WORD coreSize = machine::CoreDevmodeSize(core);
    std::vector<BYTE> bytes(sizeof(DEVMODEW) + coreSize + Kvpf::kOemDevmodeHeaderSize + values, 0);
    auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
    machine::InitCoreDevmode(core, devmode, static_cast<DWORD>(bytes.size()));
    // Counts everything behind the public part, core data and plug-in block alike; the field is a
    // WORD, so the sum has to fit in 16 bits.
    devmode->dmDriverExtra = static_cast<WORD>(coreSize + Kvpf::kOemDevmodeHeaderSize + values);
    auto* block = reinterpret_cast<Kvpf::OemPrivateDevmode*>(bytes.data() + sizeof(DEVMODEW) + coreSize);
    block->size = Kvpf::kOemDevmodeHeaderSize + values;
    block->signature = Kvpf::kOemDevmodeSignature;
    return bytes;
}

bool StartManager(Kvpf::CDeviceModelMgr& manager, Kvpf::CDeviceDescription_PlugIn* description, HANDLE printer,
                  IPrintCoreHelperPS* core, std::vector<BYTE>& devmode)
{
    devmode = BuildPluginDevmode(description, printer, core);
    auto* publicPart = reinterpret_cast<DEVMODEW*>(devmode.data());
    manager.SetCoreHelperPS(core);
    manager.SetPublicDevmode(publicPart);
    manager.SetPrinterHandle(printer);
    manager.SetOemDevmode(Kvpf::GetOemPrivateDevmode(publicPart, Kvpf::kCorePostScript));
    manager.SetDeviceDescription(description);
    // Only S_OK counts as started; another success code such as S_FALSE gives false.
    return manager.Initialize(1) == S_OK;
}

}  // namespace benchsupport
