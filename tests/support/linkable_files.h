// Files of the build tree that a machine root takes as links.
#pragma once

#include <filesystem>

namespace testsupport {

// A path holding the bytes of the build tree's file `file` on the file system
// of the temporary folder, where the machine roots are made, so that a root
// can take it as a hard link instead of a copy: the file itself when the
// build tree is on that file system, else a copy kept in the temporary
// folder (one folder per build tree, one copy per size and last-write time
// of the file, made once and renamed into place whole). Nothing may write to
// the file through a link.
std::filesystem::path LinkableBuildFile(const std::filesystem::path& file);

}  // namespace testsupport
