#include "sample_install.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <system_error>

#include "machine/machine.h"
#include "support/linkable_files.h"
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
            CopyOrLinkFile(entry.path(), target);
        }
        fs::last_write_time(target, fs::last_write_time(entry.path()));
    }
}

// Where the installed machines of this build tree are kept: in the temporary
// folder the machine roots are made in, so that a copy links the large files
// rather than copying them (a link cannot reach another file system, and the
// test runs may put the temporary folder in memory). One folder per build
// tree, since each keeps only the machine of its latest build.
fs::path KeptMachinesFolder()
{
    std::ostringstream name;
    name << "kvpf-installed-machines-" << std::hex << std::hash<std::string>{}(testsupport::BuildTreePath("."));
    return fs::temp_directory_path() / name.str();
}

// Every occurrence of `from` in the text replaced by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    if (from.empty()) return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Where the results of KeptResultOf are kept for the installed machine
// `kept`: beside it, so that a new build's install removes them with it.
fs::path KeptResultsFolder(const fs::path& kept) { return kept.string() + ".results"; }

}  // namespace

// Files at least this large are linked, not copied: the plug-in libraries of
// the sanitized build and the resource library (about 200 MB together), which
// every test machine would otherwise copy once more. Nothing writes them in
// place: the install replaces a driver file by writing it under another name
// and renaming that over it, so a test's change never reaches the linked one.
void CopyOrLinkFile(const fs::path& from, const fs::path& to)
{
    constexpr std::uintmax_t kLinkedSize = 4u << 20;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(from, ec);
    if (!ec && size >= kLinkedSize && fs::is_regular_file(fs::symlink_status(from, ec))) {
        fs::remove(to, ec);
        fs::create_hard_link(testsupport::LinkableBuildFile(from), to, ec);
        if (!ec) return;
    }
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void CopyFolderLinkingLargeFiles(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_symlink())
            fs::copy_symlink(entry.path(), target);
        else if (entry.is_directory())
            fs::create_directories(target);
        else
            CopyOrLinkFile(entry.path(), target);
    }
}

void KeepMachine(const std::string& machineRoot, const std::string& scratchFolder, const std::string& folder)
{
    machine::SetRoot(machineRoot);
    fs::remove_all(folder);
    CopyMachineTree(machineRoot, folder, scratchFolder);
}

void PutMachineBack(const std::string& machineRoot, const std::string& scratchFolder, const std::string& folder)
{
    // This process's handles on the root's database are closed before its
    // files are replaced.
    machine::SetRoot(machineRoot);
    for (const fs::directory_entry& entry : fs::directory_iterator(machineRoot))
        if (entry.path() != fs::path(scratchFolder)) fs::remove_all(entry.path());
    CopyMachineTree(folder, machineRoot);
    machine::SetRoot(machineRoot);
}

ProcessResult InstallSamplePrinter(const std::string& machineRoot, const std::string& scratchFolder)
{
    const std::string driverFolder = testsupport::SamplePrinterFolder();
    const fs::path kept = KeptMachinesFolder() / InstallInputsKey(driverFolder);
    // This process's handles on the root's database are closed before its
    // files are replaced or copied.
    if (fs::is_directory(kept)) {
        PutMachineBack(machineRoot, scratchFolder, kept.string());
        ProcessResult copied;
        copied.exitCode = 0;
        return copied;
    }
    machine::SetRoot(machineRoot);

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
        if (entry.path() != kept && entry.path() != KeptResultsFolder(kept) &&
            entry.path().string().find(".part-") == std::string::npos)
            fs::remove_all(entry.path(), ec);
    return installed;
}

ProcessResult KeptResultOf(const std::vector<std::string>& args, const std::vector<std::string>& inputs,
                           const std::string& machineRoot, const std::string& scratchFolder)
{
    // The scratch folder and the machine root are kept as bytes no path
    // holds (the scratch folder may lie in the root).
    const std::string kScratch(1, '\x01'), kRoot(1, '\x02');
    const auto hide = [&](const std::string& text) {
        return ReplaceAll(ReplaceAll(text, scratchFolder, kScratch), machineRoot, kRoot);
    };
    const auto show = [&](const std::string& text) {
        return ReplaceAll(ReplaceAll(text, kScratch, scratchFolder), kRoot, machineRoot);
    };
    std::string what;
    for (const std::string& arg : args) what += hide(arg) + '\0';
    for (const std::string& input : inputs) {
        std::error_code ec;
        what += '\0' + std::to_string(fs::is_regular_file(input, ec)) + '\0';
        if (fs::is_regular_file(input, ec)) what += testsupport::ReadHostFile(input);
    }
    const fs::path kept = KeptMachinesFolder() / InstallInputsKey(testsupport::SamplePrinterFolder());
    std::ostringstream name;
    name << std::hex << std::hash<std::string>{}(what) << '-' << what.size();
    const fs::path file = KeptResultsFolder(kept) / name.str();
    // "EXIT SIGNAL OUT-SIZE ERR-SIZE\n", the output, the error output, then
    // the arguments, which a result of another command under the same name
    // does not match.
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) {
        const std::string bytes = testsupport::ReadHostFile(file);
        std::istringstream head(bytes);
        ProcessResult kept;
        std::size_t outSize = 0, errSize = 0;
        head >> kept.exitCode >> kept.signal >> outSize >> errSize;
        const std::size_t body = bytes.find('\n') + 1;
        if (head && body != 0 && body + outSize + errSize <= bytes.size() &&
            bytes.compare(body + outSize + errSize, std::string::npos, what) == 0) {
            kept.out = show(bytes.substr(body, outSize));
            kept.err = show(bytes.substr(body + outSize, errSize));
            return kept;
        }
    }
    const ProcessResult result = RunHost(args, machineRoot, scratchFolder);
    if (result.exitCode < 0) return result;
    const std::string out = hide(result.out), err = hide(result.err);
    std::ostringstream bytes;
    bytes << result.exitCode << ' ' << result.signal << ' ' << out.size() << ' ' << err.size() << '\n'
          << out << err << what;
    // Written under a name of its own and renamed into place whole, as the
    // machine is.
    fs::create_directories(file.parent_path(), ec);
    const fs::path part = file.string() + ".part-" + std::to_string(::getpid());
    testsupport::WriteHostFile(part, bytes.str());
    fs::rename(part, file, ec);
    if (ec) fs::remove(part, ec);
    return result;
}

}  // namespace hosttest
