// Compiling a resource script into a ".res" file with the resource compiler
// of the build's toolchain, for the programs that make libraries at run time
// (tests, the host program's dialog preview). The compiler runs as a child
// process from an argument vector, never through a shell, so no character of
// a path can become a command.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/machine.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Closes a pipe end when it goes out of scope.
struct PipeEnd {
    int fd = -1;
    ~PipeEnd()
    {
        if (fd >= 0) ::close(fd);
    }
    void Close()
    {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// The compiler's messages, trimmed to their first lines that say something.
std::string Trimmed(const std::string& text)
{
    std::string out = text;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return out.empty() ? std::string("the resource compiler failed") : out;
}

// The most characters of the compiler's messages an error shows.
constexpr std::size_t kMostCompilerCharacters = 1000;

// A path as the messages quote it: whole up to the longest path the system
// takes (MAX_PATH), else by its start and its length.
std::string ShownPath(const std::string& path) { return machine::QuotedText(path, 260); }

}  // namespace

namespace machine {

bool CompileResourceScript(const std::string& hostScript, const std::string& hostOutput, std::string& error)
{
    error.clear();
    std::error_code ec;
    const fs::file_status found = fs::status(hostScript, ec);
    if (!fs::exists(found)) {
        // A name too long, a folder on the way that cannot be searched: said.
        error = ShownPath(hostScript) + ": " +
                (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory
                     ? ec.message()
                     : std::string("no such resource script"));
        return false;
    }
    if (!fs::is_regular_file(found)) {
        // The compiler would wait on a FIFO and read a device without end.
        const char* kind = fs::is_directory(found) ? "a folder"
                           : fs::is_fifo(found)    ? "a FIFO"
                           : fs::is_socket(found)  ? "a socket"
                                                   : "a device";
        error = "the resource script " + ShownPath(hostScript) + " is " + kind + ", not a regular file";
        return false;
    }
    // The compiler writes a partial file when it fails half-way: it writes
    // beside the output, which is replaced only by a whole one.
    const std::string partial = hostOutput + ".partial";
    // The compiler reads a leading '/' or '-' as the start of an option, so
    // the script goes after "--" and as an absolute path: "/check/x.rc"
    // would otherwise be taken for the code-page option and "-Cx.rc" for a
    // preprocessor flag.
    const std::string script = fs::absolute(hostScript, ec).string();
    std::vector<std::string> args = {ResourceCompilerPath(), "/C", "65001", "/I", ResourceIncludeFolder(),
                                     "/FO", partial, "--", script.empty() ? hostScript : script};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = "cannot start the resource compiler: no pipe";
        return false;
    }
    PipeEnd readEnd{fds[0]}, writeEnd{fds[1]};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDERR_FILENO);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    writeEnd.Close();
    if (spawned != 0) {
        error = "cannot start the resource compiler " + args[0] + ": " + std::strerror(spawned);
        return false;
    }
    std::string messages;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(readEnd.fd, buffer, sizeof buffer);
        if (n > 0) {
            messages.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fs::remove(partial, ec);
        // The compiler's own words name the script and quote its lines as
        // they are: they are shown as outside text is.
        error = ShownPath(hostScript) + ": " + machine::QuotedText(Trimmed(messages), kMostCompilerCharacters);
        return false;
    }
    fs::rename(partial, hostOutput, ec);
    if (ec) {
        fs::remove(partial, ec);
        error = ShownPath(hostOutput) + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace machine
