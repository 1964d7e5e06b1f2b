#include "host/install_lock.h"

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

// Empties the lock file; false when it cannot be.
bool Clear(HANDLE file)
{
    return SetFilePointer(file, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER && SetEndOfFile(file) != FALSE;
}

}  // namespace

InstallLock::InstallLock(const std::u16string& driverDirectory)
{
    const std::u16string path = LockPath(driverDirectory);
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    for (;;) {
        file_ = win::ScopedFile(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file_) return;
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
    if (file_) Clear(file_.get());
}

void InstallLock::Placing(const std::vector<std::string>& files)
{
    std::string text;
    for (const std::string& name : files) text += name + "\n";
    DWORD written = 0;
    if (!Clear(file_.get()) ||
        !WriteFile(file_.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size() || !FlushFileBuffers(file_.get()))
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
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got != 0) text.append(buffer, got);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) state.leftFiles.push_back(line);
    return state;
}

}  // namespace host
