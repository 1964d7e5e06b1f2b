#include "support/linkable_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace testsupport {

fs::path LinkableBuildFile(const fs::path& file)
{
    std::error_code ec;
    const fs::path temporary = fs::temp_directory_path(ec);
    struct stat source {}, folder {};
    if (ec || ::stat(file.c_str(), &source) != 0 || ::stat(temporary.c_str(), &folder) != 0 ||
        source.st_dev == folder.st_dev || !S_ISREG(source.st_mode))
        return file;

    // The copy's name tells the file's version apart: a rebuild of the file
    // changes its size or stamp, and so the name.
    std::ostringstream tree, name;
    tree << "kvpf-build-files-" << std::hex << std::hash<std::string>{}(BuildTreePath("."));
    name << std::hex << std::hash<std::string>{}(file.string()) << '-' << source.st_size << '-'
         << source.st_mtim.tv_sec << '.' << source.st_mtim.tv_nsec << '-' << file.filename().string();
    const fs::path kept = temporary / tree.str() / name.str();
    if (fs::is_regular_file(kept, ec)) return kept;
    fs::create_directories(kept.parent_path(), ec);
    const fs::path part = kept.string() + ".part-" + std::to_string(::getpid());
    if (!fs::copy_file(file, part, fs::copy_options::overwrite_existing, ec)) return file;
    fs::last_write_time(part, fs::last_write_time(file, ec), ec);
    // Another process may have put its copy in place first: either one holds
    // the same bytes.
    fs::rename(part, kept, ec);
    if (ec) {
        fs::remove(part, ec);
        return fs::is_regular_file(kept, ec) ? kept : file;
    }
    return kept;
}

}  // namespace testsupport
