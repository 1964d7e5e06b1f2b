#include "host/install_lock.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "host/host_error.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "win/files.h"

namespace host {

namespace {

constexpr auto kLongestWait = std::chrono::minutes(2);
constexpr auto kRetryPause = std::chrono::milliseconds(20);

std::u16string LockPath(const std::u16string& driverDirectory)
{
    return driverDirectory + u"\\" + machine::FromUtf8(kInstallLockName);
}

// Replaces what the lock file says with the names, one a line; false when
// it cannot be.
bool WriteNames(HANDLE file, const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    DWORD written = 0;
    return SetFilePointer(file, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER && SetEndOfFile(file) != FALSE &&
           WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE &&
           written == text.size() && FlushFileBuffers(file) != FALSE;
}

// The names the lock file holds, one a line, read from its start.
std::vector<std::string> ReadNames(HANDLE file)
{
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return {};
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got != 0) text.append(buffer, got);
    std::vector<std::string> names;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::find(names.begin(), names.end(), line) == names.end()) names.push_back(line);
    return names;
}

}  // namespace

InstallLock::InstallLock(const std::u16string& driverDirectory)
{
    const std::u16string path = LockPath(driverDirectory);
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    for (;;) {
        file_ = win::ScopedFile(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file_) {
            // What installs killed before this one were placing: their files
            // may still be there, and stay told from a lost driver's.
            left_ = ReadNames(file_.get());
            return;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION)
            throw HostError("cannot open the install lock " + ShownPath(machine::ToUtf8(path)) + ": " +
                            WinErrorText(error));
        if (std::chrono::steady_clock::now() >= deadline)
            throw HostError("another install has held " + ShownPath(machine::ToUtf8(path)) +
                            " for two minutes; try again when it has finished");
        std::this_thread::sleep_for(kRetryPause);
    }
}

InstallLock::~InstallLock()
{
    // The files a done install placed are its driver's now; those a killed
    // install left beside them are named still. A failed install put back
    // what it replaced and removed what it made: what was left before is
    // left as it was.
    if (!file_) return;
    std::vector<std::string> still;
    for (const std::string& name : left_)
        if (!done_ || std::find(placing_.begin(), placing_.end(), name) == placing_.end()) still.push_back(name);
    WriteNames(file_.get(), still);
}

void InstallLock::Placing(const std::vector<std::string>& files)
{
    placing_ = files;
    std::vector<std::string> names = left_;
    for (const std::string& name : files)
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    if (!WriteNames(file_.get(), names))
        throw HostError("cannot record the files being installed in the install lock: " +
                        WinErrorText(GetLastError()));
}

InstallInFlight ReadInstallLock(const std::u16string& driverDirectory)
{
    InstallInFlight state;
    const std::u16string path = LockPath(driverDirectory);
    const win::ScopedFile file(
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        state.running = GetLastError() == ERROR_SHARING_VIOLATION;
        return state;
    }
    state.leftFiles = ReadNames(file.get());
    return state;
}

}  // namespace host
