// The machine-wide lock that one install holds from its first check to its
// last change, so that installs in parallel processes run one after the
// other: each sees what the one before it left, and none undoes another's
// files. It is a file in the driver directory held open without sharing; the
// system drops it with the process, so an install that dies leaves no lock.
#pragma once

#include <string>

#include "win/scoped.h"

namespace host {

// The lock file's name in the driver directory. It stays there between
// installs: it belongs to no driver.
inline constexpr char kInstallLockName[] = "install.lock";

class InstallLock {
public:
    // Waits while another install holds the lock. Raises HostError when the
    // lock file cannot be opened, or is still held after two minutes.
    explicit InstallLock(const std::u16string& driverDirectory);

private:
    win::ScopedFile file_;
};

}  // namespace host
