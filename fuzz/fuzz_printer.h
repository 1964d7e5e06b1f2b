// What the fuzz targets that run the plug-ins' devmode and document-event
// code share: a machine root with one installed printer of a small
// description, the PostScript core over a two-size printer description, and
// an input devmode padded to a whole public part.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "machine/machine.h"
#include "machine/printcore.h"
#include "support/driver_install.h"
#include "support/machine_root.h"
#include "win/scoped.h"

namespace fuzzsupport {

inline constexpr const char* kPrinterData = R"ppd(*OpenUI *PageSize/Paper: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*PageSize Letter/Letter: ""
*CloseUI: *PageSize
)ppd";

// Installs once its machine root is in use, so that a target can set
// machine settings first.
struct FuzzPrinter {
    void Install(const char16_t* driver, const char16_t* printerName, const char* description)
    {
        testsupport::InstallDriver(driver, {{u"fuzz.dxd", description}});
        printer = testsupport::AddPrinter(printerName, driver);
        testsupport::WriteHostFile(testsupport::HostPath(u"C:\\fuzz\\model.ppd"), kPrinterData);
        ps.reset(machine::CreatePostScriptCore(u"C:\\fuzz\\model.ppd"));
    }

    testsupport::MachineRoot root{"kvpf-fuzz"};
    testsupport::ScopedRoot use{root};
    win::ScopedPrinter printer;
    win::ScopedInterface<IPrintCoreHelperPS> ps;
};

// The input's bytes as a devmode, zeros up to a whole public part, aligned.
class PaddedDevmode {
public:
    PaddedDevmode(const std::uint8_t* data, std::size_t size)
        : storage_(std::max(size, sizeof(DEVMODEW)) / sizeof(std::uint64_t) + 1, 0)
    {
        if (size != 0) std::memcpy(storage_.data(), data, size);
    }
    DEVMODEW* get() { return reinterpret_cast<DEVMODEW*>(storage_.data()); }
    std::size_t bytes() const { return storage_.size() * sizeof(std::uint64_t); }
    // Whether the devmode's stated sizes fit its bytes, as the system
    // guarantees before a driver sees one.
    bool SizesFit(std::size_t minimumSize)
    {
        return get()->dmSize >= minimumSize && std::size_t{get()->dmSize} + get()->dmDriverExtra <= bytes();
    }

private:
    std::vector<std::uint64_t> storage_;
};

}  // namespace fuzzsupport
