/*
 * Runs the host program as a child process and collects its exit code, signal and output.
 * StartHost spawns the child with both streams sent to files in a scratch folder, and Wait reaps
 * it and then reads those files back. The RunningHost value carries the pid and file paths between
 * the two steps. Children that run at the same time therefore need scratch folders of their own.
 */
#include "run_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace hosttest {
namespace {

// A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

RunningHost StartHost(const std::vector<std::string>& args, const std::string& machineRoot,
                      const std::string& scratchFolder, const HostOptions& options)
{
    RunningHost child;
    child.outPath = scratchFolder + "/drvhost.out";
    child.errPath = scratchFolder + "/drvhost.err";

    std::vector<std::string> argStore{options.binary.empty() ? std::string(KVPF_HOST_BINARY) : options.binary};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into argStore's strings, so argStore must not change from here until the
    // spawn.
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    // Drops an inherited machine root (18 is the length of "KVPF_MACHINE_ROOT="), so the child
    // does not get two entries for one name.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "KVPF_MACHINE_ROOT=", 18) != 0) envStore.emplace_back(*e);
    envStore.push_back("KVPF_MACHINE_ROOT=" + machineRoot);
    envStore.insert(envStore.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, child.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, child.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Returns the error number itself instead of setting errno, and does not search PATH, so
    // argv[0] must be a usable path.
    int rc = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // Pid 0 tells Wait that there is no child to wait for.
        child.pid = 0;
        child.startError = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
    }
    return child;
}

ProcessResult Wait(const RunningHost& child)
{
    ProcessResult result;
    if (child.pid == 0) {
        result.err = child.startError;
        return result;
    }
    int status = 0;
    // Repeats only when a signal interrupted the wait. The child is reaped here, so call Wait once
    // for each child.
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.out = ReadFile(child.outPath);
    result.err = ReadFile(child.errPath);
    return result;
}

ProcessResult RunHost(const std::vector<std::string>& args, const std::string& machineRoot,
                      const std::string& scratchFolder, const HostOptions& options)
{
    return Wait(StartHost(args, machineRoot, scratchFolder, options));
}

std::vector<ProcessResult> RunHostsTogether(const std::vector<std::vector<std::string>>& commands,
                                            const std::string& machineRoot, const std::string& scratchParent)
{
    std::vector<RunningHost> children;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const std::string scratch = scratchParent + "/child-" + std::to_string(i);
        std::filesystem::create_directories(scratch);
        // Every child is started before the first is waited for, so they can overlap. Results keep
        // the order of the commands, whichever child ends first.
        children.push_back(StartHost(commands[i], machineRoot, scratch));
    }
    std::vector<ProcessResult> results;
    for (const RunningHost& child : children) results.push_back(Wait(child));
    return results;
}

}  // namespace hosttest
