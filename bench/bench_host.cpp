/*
 * Starts the host program with its own environment and waits for it, taking the peak memory from
 * the usage record the kernel returns for that one child.
 */
#include "bench_host.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <stdexcept>

#include "support/machine_root.h"

extern char** environ;

long RunHost(const std::vector<std::string>& args, const std::string& root)
{
    std::vector<std::string> all = {KVPF_DRVHOST_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of the vector above, which must not change until the
    // spawn has returned.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = {"KVPF_MACHINE_ROOT=" + root};
    // An inherited root is dropped so that the child sees just the one set above.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("KVPF_MACHINE_ROOT=", 0) != 0) variables.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) throw std::runtime_error("drvhost cannot be started");
    int status = 0;
    rusage usage{};
    // A child ended by a signal fails here too, since WIFEXITED is then false.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("drvhost " + args.front() + " failed");
    return usage.ru_maxrss;
}
