/*
 * Finds the build tree by climbing from the running program's own location, and reads the
 * checkout's path out of that tree's cache file. Both public functions pass their result through
 * Keep, so the returned pointers outlive the temporary strings they came from. A search that finds
 * nothing throws.
 */
#include "support/build_paths.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// The nearest folder above the running program that holds CMakeCache.txt.
const fs::path& BuildRoot()
{
    static const fs::path root = [] {
        const fs::path program = fs::read_symlink("/proc/self/exe");
        for (fs::path folder = program.parent_path(); !folder.empty(); folder = folder.parent_path()) {
            if (fs::exists(folder / "CMakeCache.txt")) return folder;
            // The parent of "/" is "/" again, so without this stop the loop would never see an
            // empty path.
            if (folder == folder.root_path()) break;
        }
        throw std::runtime_error("no build tree (CMakeCache.txt) above " + program.string());
    }();
    return root;
}

// The checkout: the cache's CMAKE_HOME_DIRECTORY entry.
std::string SourceRoot()
{
    std::ifstream cache(BuildRoot() / "CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);) {
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    }
    throw std::runtime_error("the build tree's CMakeCache.txt names no source folder");
}

// Answers live as long as the process: callers keep the pointers.
const char* Keep(std::string path)
{
    static std::mutex lock;
    static std::set<std::string> kept;
    const std::lock_guard<std::mutex> hold(lock);
    // A set's elements stay put on later inserts, so earlier pointers hold; an equal path yields
    // the pointer already given out.
    return kept.insert(std::move(path)).first->c_str();
}

}  // namespace

const char* BuildTreePath(const char* relative) { return Keep((BuildRoot() / relative).string()); }

const char* SourceTreePath()
{
    static const char* const root = Keep(SourceRoot());
    return root;
}

}  // namespace testsupport
