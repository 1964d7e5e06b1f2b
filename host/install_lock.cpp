#include "host/install_lock.h"

#include <chrono>
#include <thread>

#include "host/host_error.h"
#include "machine/machine.h"

namespace host {

namespace {

constexpr auto kLongestWait = std::chrono::minutes(2);
constexpr auto kRetryPause = std::chrono::milliseconds(20);

}  // namespace

InstallLock::InstallLock(const std::u16string& driverDirectory)
{
    const std::u16string path = driverDirectory + u"\\" + machine::FromUtf8(kInstallLockName);
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    for (;;) {
        file_ = win::ScopedFile(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file_) return;
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION)
            throw HostError("cannot open the install lock " + machine::ToUtf8(path) + ": " + WinErrorText(error));
        if (std::chrono::steady_clock::now() >= deadline)
            throw HostError("another install has held " + machine::ToUtf8(path) +
                            " for two minutes; try again when it has finished");
        std::this_thread::sleep_for(kRetryPause);
    }
}

}  // namespace host
