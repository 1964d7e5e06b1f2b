// Runs the drvhost binary as a child process on a given machine root and
// collects its exit code and output.
#pragma once

#include <string>
#include <vector>

namespace hosttest {

struct ProcessResult {
    int exitCode = -1;  // -1 when the child did not exit normally (crashed)
    std::string out;
    std::string err;
};

// Runs KVPF_HOST_BINARY with the arguments, KVPF_MACHINE_ROOT set to the
// machine root and the rest of this process's environment; stdout and
// stderr go through files in scratchFolder.
ProcessResult RunHost(const std::vector<std::string>& args, const std::string& machineRoot,
                      const std::string& scratchFolder);

}  // namespace hosttest
