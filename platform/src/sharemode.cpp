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
constexpr off_t kMarkerBase = static_cast<off_t>(0x7FFFFFFF00000000LL);
enum Marker : int { AccessRead, AccessWrite, AccessDelete, DenyRead, DenyWrite, DenyDelete };

std::mutex& ProcessShareLock()
{
    static std::mutex* lock = new std::mutex;  // used by handles closed at exit
    return *lock;
}

bool HeldByOther(int fd, Marker marker)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kMarkerBase + marker;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

bool Hold(int fd, Marker marker)
{
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kMarkerBase + marker;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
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
    if (r.read && HeldByOther(fd, DenyRead)) return false;
    if (r.write && HeldByOther(fd, DenyWrite)) return false;
    if (r.remove && HeldByOther(fd, DenyDelete)) return false;
    if (!(r.share & FILE_SHARE_READ) && HeldByOther(fd, AccessRead)) return false;
    if (!(r.share & FILE_SHARE_WRITE) && HeldByOther(fd, AccessWrite)) return false;
    if (!(r.share & FILE_SHARE_DELETE) && HeldByOther(fd, AccessDelete)) return false;
    return true;
}

bool HoldShare(int fd, const ShareRequest& r)
{
    bool ok = true;
    if (r.read) ok = ok && Hold(fd, AccessRead);
    if (r.write) ok = ok && Hold(fd, AccessWrite);
    if (r.remove) ok = ok && Hold(fd, AccessDelete);
    if (!(r.share & FILE_SHARE_READ)) ok = ok && Hold(fd, DenyRead);
    if (!(r.share & FILE_SHARE_WRITE)) ok = ok && Hold(fd, DenyWrite);
    if (!(r.share & FILE_SHARE_DELETE)) ok = ok && Hold(fd, DenyDelete);
    return ok;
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
