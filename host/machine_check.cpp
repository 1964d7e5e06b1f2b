#include "host/machine_check.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "support/startupsettings.h"
#include "host/host_error.h"
#include "host/install_lock.h"
#include "host/spooler_queries.h"
#include "machine/machine.h"
#include "win/modules.h"

namespace host {

void WarnIfDatabaseLostItsDrivers(std::ostream& err)
{
    std::string driverFolder;
    try {
        if (!ListPrinters().empty() || !ListDrivers().empty()) return;
        driverFolder = machine::HostPath(DriverDirectory());
    } catch (const HostError&) {
        return;
    }
    size_t files = 0;
    std::error_code ec;
    // The install lock is left by every install, one that failed before it
    // added a driver included: it is no driver's file.
    const std::filesystem::path lock = std::filesystem::path(driverFolder) / kInstallLockName;
    for (auto it = std::filesystem::recursive_directory_iterator(driverFolder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path() != lock) ++files;
    if (files == 0) return;
    err << "warning: the machine database " << machine::Root() << "/machine.db holds no printers and no drivers, "
        << "but the driver folder " << driverFolder << " holds " << files << (files == 1 ? " file" : " files")
        << ": the database was replaced, reset, or copied without its log (machine.db-wal)\n";
}

void PrepareMachine(bool readsPrinters, std::ostream& err)
{
    machine::CreateStandardFolders();
    Kvps::InitializeStartupSettings(GetModuleHandleW(nullptr));
    if (readsPrinters) WarnIfDatabaseLostItsDrivers(err);
}

}  // namespace host
