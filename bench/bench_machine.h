// What every benchmark of this folder needs: a machine root of its own that
// is removed at exit, a way to make it the process's machine for a while, and
// the large generated description.
#pragma once

#include <filesystem>
#include <string>

namespace benchsupport {

class BenchRoot {
public:
    // Creates a new temporary machine root.
    BenchRoot();
    ~BenchRoot();
    BenchRoot(const BenchRoot&) = delete;
    BenchRoot& operator=(const BenchRoot&) = delete;

    const std::string& Path() const { return root_; }
    // Host folder of a Windows folder on drive C of this root ("bench" ->
    // "<root>/drive_c/bench"), created.
    std::filesystem::path DriveCFolder(const std::string& name) const;

private:
    std::string root_;
};

// Makes a root the process's machine while it lives, then restores the one
// before (the benchmarks of one program each use machines of their own).
class ScopedRoot {
public:
    explicit ScopedRoot(const BenchRoot& root);
    ~ScopedRoot();
    ScopedRoot(const ScopedRoot&) = delete;
    ScopedRoot& operator=(const ScopedRoot&) = delete;

private:
    std::string previous_;
};

// Writes the shared generator's large description into the host folder
// ("bench.dxd" including "bench_common.dxd") and returns its size in bytes.
std::uintmax_t GenerateDescription(const std::filesystem::path& folder);

}  // namespace benchsupport
