// Share-mode markers on open file descriptions.
#include "sharemode.h"

#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "machine/machine.h"
#include "win/files.h"

namespace platform {

namespace {

// Marker bytes live at the top of the offset range, where no file has data.
// The order puts what a plain read open (sharing reading only) takes in one
// run and what it checks in the next, so that such an open needs one lock
// call of each kind.
constexpr off_t kMarkerBase = static_cast<off_t>(0x7FFFFFFF00000000LL);
enum Marker : unsigned { AccessRead, DenyWrite, DenyDelete, DenyRead, AccessWrite, AccessDelete, kMarkers };

std::mutex& ProcessShareLock()
{
    static std::mutex* lock = new std::mutex;  // used by handles closed at exit
    return *lock;
}

// Calls `apply(first, length)` once per run of adjacent markers in `set`
// until it answers false; false when one did.
template <typename Apply>
bool ForEachRun(unsigned set, Apply apply)
{
    for (unsigned first = 0; first < kMarkers;) {
        if ((set & (1u << first)) == 0) {
            ++first;
            continue;
        }
        unsigned end = first;
        while (end < kMarkers && (set & (1u << end)) != 0) ++end;
        if (!apply(first, end - first)) return false;
        first = end;
    }
    return true;
}

struct flock MarkerRange(short type, unsigned first, unsigned length)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kMarkerBase + static_cast<off_t>(first);
    fl.l_len = static_cast<off_t>(length);
    return fl;
}

// True when another open file description holds a marker of the run.
bool HeldByOther(int fd, unsigned first, unsigned length)
{
    struct flock fl = MarkerRange(F_WRLCK, first, length);
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

bool Hold(int fd, unsigned first, unsigned length)
{
    struct flock fl = MarkerRange(F_RDLCK, first, length);
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The markers a handle opened with `r` holds: one per right it takes and
// one per share it refuses; or, `conflicting`, those another handle must not
// hold for `r` to open: the refusal of each right it takes and the taking of
// each share it refuses.
unsigned Markers(const ShareRequest& r, bool conflicting)
{
    struct Right {
        bool taken;
        DWORD share;
        Marker access;
        Marker deny;
    };
    const Right rights[] = {{r.read, FILE_SHARE_READ, AccessRead, DenyRead},
                            {r.write, FILE_SHARE_WRITE, AccessWrite, DenyWrite},
                            {r.remove, FILE_SHARE_DELETE, AccessDelete, DenyDelete}};
    unsigned set = 0;
    for (const Right& right : rights) {
        if (right.taken) set |= 1u << (conflicting ? right.deny : right.access);
        if (!(r.share & right.share)) set |= 1u << (conflicting ? right.access : right.deny);
    }
    return set;
}

}  // namespace

ShareGuard::ShareGuard() : process_(ProcessShareLock())
{
    std::string path = machine::Root() + "/.share-lock";
    lockFile_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lockFile_ >= 0) {
        while (::flock(lockFile_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

ShareGuard::~ShareGuard()
{
    if (lockFile_ >= 0) ::close(lockFile_);  // releases the flock
}

bool ShareAllows(int fd, const ShareRequest& r)
{
    return ForEachRun(Markers(r, true),
                      [fd](unsigned first, unsigned length) { return !HeldByOther(fd, first, length); });
}

bool HoldShare(int fd, const ShareRequest& r)
{
    return ForEachRun(Markers(r, false), [fd](unsigned first, unsigned length) { return Hold(fd, first, length); });
}

bool DeleteAllowed(const std::string& host)
{
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return true;
    ShareRequest request;
    request.remove = true;
    request.share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    bool allowed = ShareAllows(fd, request);
    ::close(fd);
    return allowed;
}

}  // namespace platform
