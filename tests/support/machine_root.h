// Simulated machines for tests, benchmarks and fuzz targets: a machine root
// of their own in a temporary folder, a way to make it the process's machine
// for a while, and reading and writing the machine's files. Needs no test
// framework; failures throw std::runtime_error.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "win/types.h"

namespace testsupport {

class MachineRoot {
public:
    // Creates a new temporary machine root "<temp>/<prefix>-XXXXXX".
    explicit MachineRoot(const std::string& prefix = "kvpf-test");
    // Removes the root with everything in it.
    ~MachineRoot();
    MachineRoot(const MachineRoot&) = delete;
    MachineRoot& operator=(const MachineRoot&) = delete;

    // The root's host path.
    const std::string& Path() const { return root_; }
    // Host folder of a Windows folder on drive C of this root ("bench" ->
    // "<root>/drive_c/bench"), created.
    std::filesystem::path DriveCFolder(const std::string& name) const;

private:
    std::string root_;
};

// Makes a root the process's machine while it lives, then restores the one
// before.
class ScopedRoot {
public:
    explicit ScopedRoot(const MachineRoot& root);
    ~ScopedRoot();
    ScopedRoot(const ScopedRoot&) = delete;
    ScopedRoot& operator=(const ScopedRoot&) = delete;

private:
    std::string previous_;
};

// Makes a machine of the program's own (a fuzz target's) the process's
// machine on the first call; it is removed at exit.
void UseOwnMachine(const std::string& prefix = "kvpf-fuzz");

// Host path of a Windows path on the process's machine.
std::string HostPath(const std::u16string& windowsPath);

// The machine's temporary folder as a Windows path (trailing backslash).
std::u16string TempFolder();

// Writes a host file with the given bytes, creating its folders.
void WriteHostFile(const std::filesystem::path& hostPath, std::string_view bytes);
// The bytes of a host file; empty when it cannot be read.
std::string ReadHostFile(const std::filesystem::path& hostPath);
// Writes a Windows file of the process's machine, creating its folders.
void WriteFile(const std::u16string& windowsPath, std::string_view bytes);

// The current user's profile folder (USERPROFILE, no trailing backslash);
// files the settings name for a user live in it.
std::u16string UserProfilePath();
// The debug log of the machine's current user (in the user's temporary
// folder).
std::u16string UserDebugLogPath();

// Sets a Windows file's last-write time to `seconds` after its current one.
void ShiftLastWriteTime(const std::u16string& path, long long seconds);
// The last-write time of a Windows file; throws when there is no such file.
FILETIME LastWriteTime(const std::u16string& path);
// Replaces a file's bytes with others of the same length and keeps its
// last-write time: only reading the file can tell the difference.
void ScrambleKeepingStamp(const std::u16string& path);

// The sample printer's driver folder as the build makes it: the files of
// samples/printer with its resource library compiled to "res.res".
std::string SamplePrinterFolder();

// Writes a resource script to the host path and compiles it into the ".res"
// beside it (same base name), which the module loader reads for a library of
// that name. Throws std::runtime_error with the compiler's message.
void WriteResourceLibrary(const std::filesystem::path& hostScriptPath, std::string_view script);

}  // namespace testsupport
