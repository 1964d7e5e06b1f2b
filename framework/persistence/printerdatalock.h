// Serialises the writers of one printer's stored settings across the
// processes of the machine. A package store reads, changes and writes its
// package whole; two writers interleaving would each write back the other's
// values as they read them, and one change would be lost. A writer holds
// this lock from the fresh read of the stored package to the end of its
// writes.
//
// The lock is a file per printer in the machine's printer-driver folder, opened
// without sharing: the platform refuses a second open of it in this or any
// other process with ERROR_SHARING_VIOLATION, and the system drops it with
// a process that dies. Waiting is bounded; a writer that cannot get the
// lock writes nothing and fails.
#pragma once

#include "win/scoped.h"
#include "win/types.h"

namespace Kvpf {

class CPrinterDataWriteLock {
public:
    // Waits for the lock of the printer's settings.
    explicit CPrinterDataWriteLock(HANDLE printer);
    CPrinterDataWriteLock(const CPrinterDataWriteLock&) = delete;
    CPrinterDataWriteLock& operator=(const CPrinterDataWriteLock&) = delete;

    bool Held() const { return static_cast<bool>(file_); }

private:
    win::ScopedFile file_;
};

}  // namespace Kvpf
