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

// The result of a drvhost command that reads only the installed sample
// printer as InstallSamplePrinter leaves it (its description, the settings
// of the machine as installed) and the files named in `inputs`, and changes
// nothing: run on the machine root the first time and kept beside the
// installed machine, later calls in this or another test process of the same
// build read it back. A path below the caller's scratch folder, in the
// arguments and in the output, stands for that folder, so that tests with
// folders of their own share one result.
ProcessResult KeptResultOf(const std::vector<std::string>& args, const std::vector<std::string>& inputs,
                           const std::string& machineRoot, const std::string& scratchFolder);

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
