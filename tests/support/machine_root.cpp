/*
 * Creates simulated machines in temporary host folders and reads and writes their files.
 * MachineRoot owns a folder on disk, while ScopedRoot points the process-wide root at it and later
 * puts the earlier root back, so a ScopedRoot must end before its MachineRoot does. Helpers that
 * take Windows paths act on whichever root is set when they are called; those that take host paths
 * do not depend on it.
 */
#include "support/machine_root.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "win/environment.h"
#include "win/files.h"
#include "machine/machine.h"

namespace fs = std::filesystem;

namespace testsupport {

MachineRoot::MachineRoot(const std::string& prefix)
{
    // mkdtemp overwrites the six X's in place, so the text must be writable and root_ is taken
    // from it only afterwards.
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a machine root");
    root_ = pattern;
}

MachineRoot::~MachineRoot()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path MachineRoot::DriveCFolder(const std::string& name) const
{
    const fs::path folder = fs::path(root_) / "drive_c" / name;
    fs::create_directories(folder);
    return folder;
}

// The earlier root is read in the initializer list, before SetRoot replaces it.
ScopedRoot::ScopedRoot(const MachineRoot& root) : previous_(machine::Root()) { machine::SetRoot(root.Path()); }

// The root before is given back as it is: nothing is made in it (it may be
// the user's own machine, which a program with a root of its own never
// touches).
ScopedRoot::~ScopedRoot() { machine::SetRoot(previous_, false); }

std::string HostPath(const std::u16string& windowsPath) { return machine::HostPath(windowsPath); }

std::u16string TempFolder()
{
    WCHAR buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // A buffer that is too small yields the needed size instead of the length, which the second
    // test catches.
    if (length == 0 || length > MAX_PATH) throw std::runtime_error("the machine has no temporary folder");
    return std::u16string(buffer, length);
}

void WriteHostFile(const fs::path& hostPath, std::string_view bytes)
{
    fs::create_directories(hostPath.parent_path());
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + hostPath.string());
}

std::string ReadHostFile(const fs::path& hostPath)
{
    // Read in one piece at the file's size: a stream copy into a growing
    // string costs seconds for the plug-in libraries of a sanitized build.
    std::ifstream in(hostPath, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    // An empty file also comes this way and gives an empty string.
    if (size <= 0) {
        // A file that does not tell its size (a pipe, a special file).
        in.seekg(0);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    // Trims the text to what was read, in case the file shrank after its size was taken.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

std::u16string UserProfilePath()
{
    WCHAR profile[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(u"USERPROFILE", profile, MAX_PATH);
    // An unset variable gives 0 and a value that does not fit gives at least MAX_PATH; both become
    // an empty path.
    return std::u16string(profile, n < MAX_PATH ? n : 0);
}

std::u16string UserDebugLogPath()
{
    WCHAR temp[MAX_PATH] = {};
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    std::u16string folder(temp, n < MAX_PATH ? n : 0);
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    return folder + u"DEBUG_LOG\\DEBUG_LOG.txt";
}

void WriteFile(const std::u16string& windowsPath, std::string_view bytes)
{
    WriteHostFile(machine::HostPath(windowsPath), bytes);
}

void ShiftLastWriteTime(const std::u16string& path, long long seconds)
{
    const fs::path host = machine::HostPath(path);
    fs::last_write_time(host, fs::last_write_time(host) + std::chrono::seconds(seconds));
}

FILETIME LastWriteTime(const std::u16string& path)
{
    WIN32_FIND_DATAW data{};
    HANDLE search = FindFirstFileW(path.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) throw std::runtime_error("no such file on the machine");
    FindClose(search);
    return data.ftLastWriteTime;
}

void ScrambleKeepingStamp(const std::u16string& path)
{
    const fs::path host = machine::HostPath(path);
    const auto stamp = fs::last_write_time(host);
    const auto size = fs::file_size(host);
    {
        // The block closes the stream before the stamp is restored; a later flush would set a new
        // time again.
        std::ofstream out(host, std::ios::binary | std::ios::trunc);
        const std::string garbage(size, '}');
        out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    fs::last_write_time(host, stamp);
}

void UseOwnMachine(const std::string& prefix)
{
    // Only the first call's prefix counts. Statics end in reverse order, so the old root is back
    // before the folder is removed.
    static const MachineRoot root(prefix);
    static const ScopedRoot use(root);
}

std::string SamplePrinterFolder() { return KVPF_SAMPLE_PRINTER_DIR; }

void WriteResourceLibrary(const fs::path& hostScriptPath, std::string_view script)
{
    WriteHostFile(hostScriptPath, script);
    fs::path output = hostScriptPath;
    output.replace_extension(".res");
    std::string error;
    if (!machine::CompileResourceScript(hostScriptPath.string(), output.string(), error))
        throw std::runtime_error(error);
}

}  // namespace testsupport
