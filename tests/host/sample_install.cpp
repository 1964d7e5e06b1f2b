#include "sample_install.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <system_error>

#include "machine/machine.h"
#include "support/machine_root.h"

namespace fs = std::filesystem;

namespace hosttest {
namespace {

// What the install's result depends on: the host program and every file of
// the driver folder, by size and stamp. A rebuild of either changes the name
// of the kept machine.
std::string InstallInputsKey(const std::string& driverFolder)
{
    std::ostringstream inputs;
    auto add = [&](const fs::path& file) {
        inputs << file.string() << ' ' << fs::file_size(file) << ' '
               << fs::last_write_time(file).time_since_epoch().count() << '\n';
    };
    add(KVPF_HOST_BINARY);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(driverFolder))
        if (entry.is_regular_file()) add(entry.path());
    std::ostringstream key;
    key << std::hex << std::hash<std::string>{}(inputs.str());
    return key.str();
}

// Copies a folder's files and folders with their last-write times (the
// description cache compares the stamps of its sources), leaving out `skip`.
void CopyMachineTree(const fs::path& from, const fs::path& to, const fs::path& skip = {})
{
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        if (!skip.empty() && entry.path() == skip) continue;
        const fs::path target = to / entry.path().filename();
        if (entry.is_directory()) {
            CopyMachineTree(entry.path(), target);
        } else {
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
        }
        fs::last_write_time(target, fs::last_write_time(entry.path()));
    }
}

}  // namespace

ProcessResult InstallSamplePrinter(const std::string& machineRoot, const std::string& scratchFolder)
{
    const std::string driverFolder = testsupport::SamplePrinterFolder();
    const fs::path kept = fs::path(testsupport::BuildTreePath("tests/installed-machines")) /
                          InstallInputsKey(driverFolder);
    // This process's handles on the root's database are closed before its
    // files are replaced or copied.
    machine::SetRoot(machineRoot);
    if (fs::is_directory(kept)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(machineRoot))
            if (entry.path() != fs::path(scratchFolder)) fs::remove_all(entry.path());
        CopyMachineTree(kept, machineRoot);
        machine::SetRoot(machineRoot);
        ProcessResult copied;
        copied.exitCode = 0;
        return copied;
    }

    ProcessResult installed = RunHost({"install", driverFolder, kSamplePrinter}, machineRoot, scratchFolder);
    if (installed.exitCode != 0) return installed;
    machine::SetRoot(machineRoot);
    // Kept under a name of its own first and renamed into place whole, so
    // that tests running side by side never copy a half-written machine.
    std::error_code ec;
    const fs::path part = kept.string() + ".part-" + std::to_string(::getpid());
    CopyMachineTree(machineRoot, part, scratchFolder);
    fs::rename(part, kept, ec);
    if (ec) fs::remove_all(part, ec);
    // Machines kept for earlier builds are of no more use.
    for (const fs::directory_entry& entry : fs::directory_iterator(kept.parent_path(), ec))
        if (entry.path() != kept && entry.path().string().find(".part-") == std::string::npos)
            fs::remove_all(entry.path(), ec);
    return installed;
}

}  // namespace hosttest
