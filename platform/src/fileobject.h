// The object behind a file handle of CreateFileW.
#pragma once

#include <sys/stat.h>

#include <mutex>
#include <string>

#include "handles.h"

namespace platform {

class FileObject : public HandleObject {
public:
    FileObject(int fd, std::string host, bool isFolder)
        : HandleObject(HandleKind::File), fd_(fd), host_(std::move(host)), isFolder_(isFolder)
    {
    }
    ~FileObject() override;

    int Fd() const { return fd_; }
    const std::string& HostPath() const { return host_; }
    bool IsFolder() const { return isFolder_; }

    bool canRead = false;
    bool canWrite = false;
    bool canWriteAttributes = false;
    bool appendOnly = false;  // FILE_APPEND_DATA without FILE_WRITE_DATA: writes go to the end
    bool deleteOnClose = false;
    // A symbolic link opened by FILE_FLAG_OPEN_REPARSE_POINT (an O_PATH
    // descriptor): no data, no share markers.
    bool isLink = false;

    // Times set through this handle stay fixed when it writes afterwards
    // (UTIME_OMIT in tv_nsec: not set).
    struct timespec pinned[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    void ReapplyPinnedTimes() const;

    std::mutex lock;  // serialises pointer moves with transfers

private:
    int fd_;
    std::string host_;
    bool isFolder_;
};

}  // namespace platform
