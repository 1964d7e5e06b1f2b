#include "host/machine_check.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/startupsettings.h"
#include "host/host_error.h"
#include "host/install_lock.h"
#include "host/spooler_queries.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "win/modules.h"

namespace host {

namespace {

// The file below the driver folder is one an install that did not end was
// placing: itself, or the temporary or earlier copy it keeps beside it.
bool LeftByInstall(const std::filesystem::path& file, const std::filesystem::path& driverFolder,
                   const std::vector<std::string>& leftFiles)
{
    std::string name = file.lexically_relative(driverFolder).generic_string();
    for (const char* suffix : {".~new", ".~old"})
        if (name.ends_with(suffix)) name.resize(name.size() - std::string_view(suffix).size());
    return std::find(leftFiles.begin(), leftFiles.end(), name) != leftFiles.end();
}

}  // namespace

void WarnIfDatabaseLostItsDrivers(std::ostream& err)
{
    std::string driverFolder;
    InstallInFlight install;
    try {
        if (!ListPrinters().empty() || !ListDrivers().empty()) return;
        driverFolder = machine::HostPath(DriverDirectory());
        // An install running now has not added its driver yet.
        install = ReadInstallLock(DriverDirectory());
        if (install.running) return;
    } catch (const HostError&) {
        return;
    }
    size_t files = 0;
    std::error_code ec;
    // The install lock is left by every install, one that failed before it
    // added a driver included: it is no driver's file; nor are the files an
    // install killed half-way was placing, which the database never named.
    const std::filesystem::path lock = std::filesystem::path(driverFolder) / kInstallLockName;
    for (auto it = std::filesystem::recursive_directory_iterator(driverFolder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path() != lock &&
            !LeftByInstall(it->path(), driverFolder, install.leftFiles))
            ++files;
    if (files == 0) return;
    err << "warning: the machine database " << ShownPath(machine::Root() + "/machine.db")
        << " holds no printers and no drivers, but the driver folder " << ShownPath(driverFolder) << " holds " << files
        << (files == 1 ? " file" : " files")
        << ": the database was replaced, reset, or copied without its log (machine.db-wal)\n";
}

void PrepareMachine(bool readsPrinters, std::ostream& err)
{
    machine::CreateStandardFolders();
    Kvps::InitializeStartupSettings(GetModuleHandleW(nullptr));
    if (readsPrinters) WarnIfDatabaseLostItsDrivers(err);
}

}  // namespace host
