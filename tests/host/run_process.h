// Runs the drvhost binary as a child process on a given machine root and
// collects its exit code and output; several children may run at once.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace hosttest {

struct ProcessResult {
    int exitCode = -1;  // -1 when the child did not exit normally (crashed or killed)
    int signal = 0;     // the signal that ended the child, if one did
    std::string out;
    std::string err;
};

// How a child is started: the program (KVPF_HOST_BINARY unless given) and
// variables added to this process's environment ("NAME=value").
struct HostOptions {
    std::string binary;
    std::vector<std::string> environment;
};

// A started child; Wait collects it.
struct RunningHost {
    pid_t pid = 0;
    std::string outPath;
    std::string errPath;
    std::string startError;  // why it could not be started
};

// Starts the program with the arguments, KVPF_MACHINE_ROOT set to the machine
// root and the rest of this process's environment; stdout and stderr go
// through files in scratchFolder, which must be its own for each child
// running at the same time.
RunningHost StartHost(const std::vector<std::string>& args, const std::string& machineRoot,
                      const std::string& scratchFolder, const HostOptions& options = {});
ProcessResult Wait(const RunningHost& child);

// StartHost and Wait.
ProcessResult RunHost(const std::vector<std::string>& args, const std::string& machineRoot,
                      const std::string& scratchFolder, const HostOptions& options = {});

// Starts every command at once (child N in "<scratchParent>/child-N") and
// waits for them all; the results in the commands' order.
std::vector<ProcessResult> RunHostsTogether(const std::vector<std::vector<std::string>>& commands,
                                            const std::string& machineRoot, const std::string& scratchParent);

}  // namespace hosttest
