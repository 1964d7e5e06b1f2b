// The sample printer installed into a fresh machine root, as "drvhost install"
// leaves it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"

namespace hosttest {

inline constexpr const char* kSamplePrinter = "Sample Printer";

// Installs the sample printer into a machine root that holds nothing yet but
// the scratch folder. The first call of a build runs "drvhost install" and
// keeps a copy of the machine it made beside the machine roots (in the
// temporary folder, one folder per build tree); later calls, in this
// or another test process, copy that machine in (files, stamps and database
// as the install left them) instead of running the install again, whose
// copies of the driver's libraries cost seconds under the sanitizers. Gives
// the install's result, or exit code 0 for a copy.
ProcessResult InstallSamplePrinter(const std::string& machineRoot, const std::string& scratchFolder);

// A drvhost command whose result the tests of a build share: run once on a
// kept machine, its result kept beside the installed machine, where later
// runs in this or another test process of the same build read it back.
struct KeptCommand {
    std::vector<std::string> args;
    // The files the result depends on besides the machine (a script, a
    // devmode file), by their contents.
    std::vector<std::string> inputs;
    // The files the command writes (a devmode file, a job), kept with the
    // result and written again where it is read back.
    std::vector<std::string> outputs;
    // The kept machine the command runs on: a state KeptStateAfter made, or
    // "" for the sample printer as InstallSamplePrinter leaves it.
    std::string state;
};

// The result of a command that changes nothing on the machine, run on the
// kept machine `command.state`, which the caller's machine must be. A path
// below the caller's scratch folder or the machine root, in the arguments,
// the output and the files' names, stands for that folder or root, so that
// tests with folders of their own share one result.
ProcessResult KeptResultOf(const KeptCommand& command, const std::string& machineRoot,
                           const std::string& scratchFolder);

// Makes the caller's machine the one the command leaves on the kept machine
// `command.state` and gives the command's result. The first call of a build
// puts that machine in place, runs the command and keeps the machine it
// leaves with the result; later calls put that machine back. `reached`
// receives the new state's name (`name` and the command's key), for the
// commands kept on it.
ProcessResult KeptStateAfter(const std::string& name, const KeptCommand& command, const std::string& machineRoot,
                             const std::string& scratchFolder, std::string& reached);

// Keeps the whole machine but the scratch folder (which must lie in the
// machine root) in `folder`, the files' stamps with them; PutMachineBack
// makes the machine that again, as the next command then finds it.
void KeepMachine(const std::string& machineRoot, const std::string& scratchFolder, const std::string& folder);
void PutMachineBack(const std::string& machineRoot, const std::string& scratchFolder, const std::string& folder);

// Copies a file, or links it when it is one of the large libraries that
// nothing writes in place (a test that changes a driver file changes a small
// one, and the install replaces files whole by renaming). A test that puts
// another large file in a linked one's place removes the link first.
void CopyOrLinkFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies a folder's tree as CopyOrLinkFile copies each file; a symbolic link
// is copied as a link.
void CopyFolderLinkingLargeFiles(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace hosttest
