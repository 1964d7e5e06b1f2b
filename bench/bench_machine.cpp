/*
 * Gives a benchmark a throwaway directory as its machine root, swaps the process-wide root for a
 * scope, and has the description generated by a Python script.
 */
#include "bench_machine.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "machine/machine.h"

namespace fs = std::filesystem;

namespace benchsupport {

BenchRoot::BenchRoot()
{
    std::string pattern = (fs::temp_directory_path() / "kvpf-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the pattern holds the real path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a machine root");
    root_ = pattern;
}

BenchRoot::~BenchRoot()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path BenchRoot::DriveCFolder(const std::string& name) const
{
    const fs::path folder = fs::path(root_) / "drive_c" / name;
    fs::create_directories(folder);
    return folder;
}

// The old root is read in the initialiser, before the body replaces it, so nested scopes unwind
// correctly.
ScopedRoot::ScopedRoot(const BenchRoot& root) : previous_(machine::Root()) { machine::SetRoot(root.Path()); }

ScopedRoot::~ScopedRoot() { machine::SetRoot(previous_); }

std::uintmax_t GenerateDescription(const fs::path& folder)
{
    const std::string command = "python3 \"" KVPF_SOURCE_DIR "/../shared/bench/gen_description.py\" \"" +
                                folder.string() + "\" > /dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("description generator failed");
    return fs::file_size(folder / "bench.dxd") + fs::file_size(folder / "bench_common.dxd");
}

}  // namespace benchsupport
