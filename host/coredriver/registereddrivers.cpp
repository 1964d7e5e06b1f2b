// The registry of the core drivers this process registered for printers'
// driver names, so that the program takes them back before it ends.
#include <algorithm>

#include "host/coredriver/coredriver.h"
#include "host/host_error.h"
#include "machine/machine.h"
#include "spooler/driverinfo.h"

namespace host::coredriver {
namespace {

// The driver names this process registered a core driver for.
std::vector<std::u16string>& RegisteredDriverNames()
{
    static std::vector<std::u16string> names;
    return names;
}

}  // namespace

std::shared_ptr<PostScriptCoreDriver> RegisterCoreDriver(HANDLE printer, std::shared_ptr<PostScriptCoreDriver> driver)
{
    const std::u16string name = Kvpf::GetDriverName(printer);
    if (name.empty()) throw HostError("the spooler names no driver for the printer: " + WinErrorText(GetLastError()));
    if (!driver) driver = std::make_shared<PostScriptCoreDriver>();
    machine::RegisterPrinterDriver(name, driver);
    std::vector<std::u16string>& names = RegisteredDriverNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    return driver;
}

void UnregisterCoreDrivers()
{
    for (const std::u16string& name : RegisteredDriverNames()) machine::RegisterPrinterDriver(name, nullptr);
    RegisteredDriverNames().clear();
}

}  // namespace host::coredriver
