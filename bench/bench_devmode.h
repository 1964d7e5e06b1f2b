// The devmode a benchmark's device-model manager works over (the public
// part, the PostScript core's private data and the plug-in's block sized for
// every private value of the description), and the manager started over it
// as the PostScript core's plug-in.
#pragma once

#include <memory>
#include <vector>

#include "devicemodelmgr.h"
#include "dxd/devicedescriptionbin.h"
#include "support/machine_root.h"
#include "win/printcore.h"
#include "win/scoped.h"
#include "win/types.h"

namespace Kvpf {
class CDeviceDescription_PlugIn;
class CDeviceModelMgr;
}

namespace benchsupport {

std::vector<BYTE> BuildPluginDevmode(Kvpf::CDeviceDescription_PlugIn* description, HANDLE printer,
                                     IPrintCoreHelperPS* core);

// Binds the manager to the core, the devmode (kept by the caller), the
// printer and the description and initialises it; false when it does not
// start.
bool StartManager(Kvpf::CDeviceModelMgr& manager, Kvpf::CDeviceDescription_PlugIn* description, HANDLE printer,
                  IPrintCoreHelperPS* core, std::vector<BYTE>& devmode);

// A benchmark's printer on its own machine root: the caller installs the
// driver, adds the printer, compiles the description and makes the core,
// then starts the manager over them.
struct BenchPrinter {
    testsupport::MachineRoot root{"kvpf-bench"};
    testsupport::ScopedRoot use{root};
    win::ScopedPrinter printer;
    std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> description;
    win::ScopedInterface<IPrintCoreHelperPS> core;
    std::vector<BYTE> devmode;
    Kvpf::CDeviceModelMgr manager;

    bool Start() { return StartManager(manager, description.get(), printer.get(), core.get(), devmode); }
};

}  // namespace benchsupport
