// Writing a driver's files into the machine's driver folder so that nothing
// is lost: a reader (a printer being described, another install) sees each
// file either whole as it was or whole as it becomes, never half-written,
// and an install that fails can put everything back.
//
// Each file is written under a temporary name in the same folder and then
// renamed over the old one; a file that already holds the bytes is left
// alone. A file replaced keeps a second name beside it (NAME.~old, a link to
// the same content, so none of it is copied or held open) until the writer
// ends, so RollBack can rename it back; however many files a driver has, at
// most two are open at once. Use it only while holding the InstallLock: the
// temporary names are fixed, and RemoveLeftovers takes any it finds for
// those of an install that died.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/staged_description.h"

namespace host {

// True when two Windows paths or names are the same to the system, which
// compares them without regard to case.
bool SameNameIgnoringCase(const std::u16string& a, const std::u16string& b);

class DriverFileWriter {
public:
    explicit DriverFileWriter(std::u16string folder);
    // Rolls back (with no file taken as in use) unless Keep was called.
    ~DriverFileWriter();
    DriverFileWriter(const DriverFileWriter&) = delete;
    DriverFileWriter& operator=(const DriverFileWriter&) = delete;

    // Deletes the temporary files an install killed half-way left behind.
    void RemoveLeftovers();

    // Makes folder\NAME hold the file's content, copied a block at a time.
    // Raises HostError naming the file when it cannot be written (a folder
    // of that name in the way, a full disk) or its source read; the file is
    // as it was then.
    void Write(const StagedFile& file);

    // The number of files Write changed or created.
    size_t Changed() const { return earlier_.size(); }

    // The files stay as written; the earlier contents are let go.
    void Keep();

    // Gives every replaced file its earlier bytes back and deletes every file
    // Write created, except those named in `inUse` (Windows paths; another
    // installed driver uses them). Never throws: what cannot be undone stays.
    void RollBack(const std::vector<std::u16string>& inUse);

private:
    struct Earlier {
        std::u16string path;
        bool existed = false;  // its earlier content is at path + ".~old"
    };

    std::u16string folder_;
    std::vector<Earlier> earlier_;
    bool kept_ = false;
};

}  // namespace host
