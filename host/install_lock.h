// The machine-wide lock that one install holds from its first check to its
// last change, so that installs in parallel processes run one after the
// other: each sees what the one before it left, and none undoes another's
// files. It is a file in the driver directory held open without sharing; the
// system drops it with the process, so an install that dies leaves no lock.
//
// The lock file also names the files the install holding it is placing,
// from before the first of them is written until the install ends (done or
// undone): one killed half-way leaves their names there, so that the files
// it left are told from a driver the machine's database lost. The next
// install keeps those names beside its own, and at its end drops only the
// names it placed itself (its driver's now): what several killed installs
// left stays told apart.
#pragma once

#include <string>
#include <vector>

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
    // The install ended: no file of it is in flight any more.
    ~InstallLock();
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

    // Names the files about to be placed, by their paths below the driver
    // directory ("3/NAME"); raises HostError when they cannot be recorded.
    void Placing(const std::vector<std::string>& files);
    // The install is done: the files it placed are its driver's. An install
    // that ends without saying so failed, and put back what it replaced.
    void Done() { done_ = true; }

private:
    win::ScopedFile file_;
    std::vector<std::string> left_;     // named by installs killed before this one
    std::vector<std::string> placing_;  // this install's files
    bool done_ = false;
};

// What the lock file says of the driver directory's files: whether an
// install holds it now (its files are in flight), and the files an install
// that did not end was placing (paths below the driver directory, "3/NAME").
struct InstallInFlight {
    bool running = false;
    std::vector<std::string> leftFiles;
};
InstallInFlight ReadInstallLock(const std::u16string& driverDirectory);

}  // namespace host
