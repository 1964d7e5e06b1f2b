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

// Where the results of KeptResultOf and the states of KeptStateAfter are
// kept for the installed machine `kept`: beside it, so that a new build's
// install removes them with it.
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

namespace {

// A kept command's key and its record: "EXIT SIGNAL OUT-SIZE ERR-SIZE" and
// the size of each output file (-1 for one the command did not write) on
// the first line, then the output, the error output, the files, and last
// the key, which a record of another command under the same name does not
// match. The scratch folder and the machine root are kept as bytes no path
// holds (the scratch folder may lie in the root).
class KeptRecord {
public:
    KeptRecord(const KeptCommand& command, const std::string& machineRoot, const std::string& scratchFolder)
        : command_(command), root_(machineRoot), scratch_(scratchFolder)
    {
        for (const std::string& arg : command.args) key_ += Hide(arg) + '\0';
        for (const std::string& input : command.inputs) {
            std::error_code ec;
            const bool file = fs::is_regular_file(input, ec);
            key_ += '\0' + std::to_string(file) + '\0';
            if (file) key_ += testsupport::ReadHostFile(input);
        }
        key_ += '\0' + command.state + '\0';
        for (const std::string& output : command.outputs) key_ += Hide(output) + '\0';
        const fs::path kept = KeptMachinesFolder() / InstallInputsKey(testsupport::SamplePrinterFolder());
        std::ostringstream name;
        name << std::hex << std::hash<std::string>{}(key_) << '-' << key_.size();
        name_ = name.str();
        folder_ = KeptResultsFolder(kept);
    }

    // The folder the records and the kept states are in, and the name the
    // command's record is kept under there.
    const fs::path& Folder() const { return folder_; }
    const std::string& Name() const { return name_; }

    // The record in the file, with the output files written again; false
    // when there is none of this command.
    bool Read(const fs::path& file, ProcessResult& result) const
    {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) return false;
        const std::string bytes = testsupport::ReadHostFile(file);
        std::istringstream head(bytes.substr(0, bytes.find('\n')));
        std::size_t outSize = 0, errSize = 0;
        head >> result.exitCode >> result.signal >> outSize >> errSize;
        std::vector<long long> sizes(command_.outputs.size());
        for (long long& size : sizes) head >> size;
        std::size_t at = bytes.find('\n') + 1;
        if (!head || at == 0 || at + outSize + errSize > bytes.size()) return false;
        result.out = Show(bytes.substr(at, outSize));
        result.err = Show(bytes.substr(at + outSize, errSize));
        at += outSize + errSize;
        std::vector<std::string> files;
        for (long long size : sizes) {
            const std::size_t length = size < 0 ? 0 : static_cast<std::size_t>(size);
            if (at + length > bytes.size()) return false;
            files.push_back(bytes.substr(at, length));
            at += length;
        }
        if (bytes.compare(at, std::string::npos, key_) != 0) return false;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (sizes[i] < 0)
                fs::remove(command_.outputs[i], ec);
            else
                testsupport::WriteHostFile(command_.outputs[i], files[i]);
        }
        return true;
    }

    // Keeps the result and the output files as the command left them in the
    // file, written under a name of its own and renamed into place whole.
    void Write(const fs::path& file, const ProcessResult& result) const
    {
        const std::string out = Hide(result.out), err = Hide(result.err);
        std::ostringstream head, files;
        head << result.exitCode << ' ' << result.signal << ' ' << out.size() << ' ' << err.size();
        for (const std::string& output : command_.outputs) {
            std::error_code ec;
            const bool written = fs::is_regular_file(output, ec);
            const std::string bytes = written ? testsupport::ReadHostFile(output) : std::string();
            head << ' ' << (written ? static_cast<long long>(bytes.size()) : -1LL);
            files << bytes;
        }
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        const fs::path part = file.string() + ".part-" + std::to_string(::getpid());
        testsupport::WriteHostFile(part, head.str() + '\n' + out + err + files.str() + key_);
        fs::rename(part, file, ec);
        if (ec) fs::remove(part, ec);
    }

private:
    std::string Hide(const std::string& text) const
    {
        return ReplaceAll(ReplaceAll(text, scratch_, kScratch), root_, kRoot);
    }
    std::string Show(const std::string& text) const
    {
        return ReplaceAll(ReplaceAll(text, kScratch, scratch_), kRoot, root_);
    }

    inline static const std::string kScratch = std::string(1, '\x01'), kRoot = std::string(1, '\x02');
    const KeptCommand& command_;
    std::string root_, scratch_;
    std::string key_, name_;
    fs::path folder_;
};

// A kept state's folder holds the machine and the record of the command
// that made it.
fs::path StateMachine(const fs::path& state) { return state / "machine"; }
fs::path StateRecord(const fs::path& state) { return state / "record"; }

}  // namespace

ProcessResult KeptResultOf(const KeptCommand& command, const std::string& machineRoot,
                           const std::string& scratchFolder)
{
    const KeptRecord record(command, machineRoot, scratchFolder);
    const fs::path file = record.Folder() / record.Name();
    ProcessResult result;
    if (record.Read(file, result)) return result;
    result = RunHost(command.args, machineRoot, scratchFolder);
    if (result.exitCode >= 0) record.Write(file, result);
    return result;
}

ProcessResult KeptStateAfter(const std::string& name, const KeptCommand& command, const std::string& machineRoot,
                             const std::string& scratchFolder, std::string& reached)
{
    const KeptRecord record(command, machineRoot, scratchFolder);
    reached = name + "-" + record.Name();
    const fs::path state = record.Folder() / reached;
    ProcessResult result;
    if (record.Read(StateRecord(state), result)) {
        PutMachineBack(machineRoot, scratchFolder, StateMachine(state).string());
        return result;
    }
    // The machine the command starts from, as every test finds it.
    if (command.state.empty()) {
        result = InstallSamplePrinter(machineRoot, scratchFolder);
        if (result.exitCode != 0) return result;
    } else {
        PutMachineBack(machineRoot, scratchFolder, StateMachine(record.Folder() / command.state).string());
    }
    result = RunHost(command.args, machineRoot, scratchFolder);
    if (result.exitCode < 0) return result;
    // Kept under a name of its own first and renamed into place whole, as
    // the installed machine is.
    const fs::path part = state.string() + ".part-" + std::to_string(::getpid());
    KeepMachine(machineRoot, scratchFolder, StateMachine(part).string());
    record.Write(StateRecord(part), result);
    std::error_code ec;
    fs::rename(part, state, ec);
    if (ec) fs::remove_all(part, ec);
    return result;
}

}  // namespace hosttest
