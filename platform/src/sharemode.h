// Share modes between the handles of the machine, across processes too.
//
// Each open file handle holds shared open-file-description locks on marker
// bytes far past any real data: one per access right it has (read, write,
// delete) and one per share it refuses. An open, delete or rename first asks
// whether another description holds a conflicting marker. Checks and takes
// run under ShareGuard, a process mutex plus an exclusive lock on a lock file
// in the machine root, so that two opens cannot pass each other.
//
// Limits: the markers need a descriptor open for reading, so a file that the
// host user may only write (mode -w-, not root) is opened without them; and
// on a host file system without record locks share modes are not enforced.
#pragma once

#include <fcntl.h>

#include <mutex>

#include "win/types.h"

namespace platform {

// Serialises share checks machine-wide while it lives.
class ShareGuard {
public:
    ShareGuard();
    ~ShareGuard();
    ShareGuard(const ShareGuard&) = delete;
    ShareGuard& operator=(const ShareGuard&) = delete;

private:
    std::unique_lock<std::mutex> process_;
    int lockFile_ = -1;
};

// The rights of an open as the share check sees them.
struct ShareRequest {
    bool read = false;
    bool write = false;
    bool remove = false;  // DELETE access
    DWORD share = 0;      // FILE_SHARE_* the opener allows others
};

// With a guard held: true when an open of `request` on the file behind
// `fd` is compatible with every other handle on it. `fd` must be readable.
bool ShareAllows(int fd, const ShareRequest& request);

// With a guard held: takes the markers of `request` on `fd` (a descriptor
// of the new handle, open for reading). False when the host file system
// keeps no record locks (the handle then goes unseen by share checks).
bool HoldShare(int fd, const ShareRequest& request);

// With a guard held: true when the file at `host` may be deleted or renamed
// now (every open handle on it shares delete). A file the host user cannot
// open for reading is taken as deletable.
bool DeleteAllowed(const std::string& host);

}  // namespace platform
