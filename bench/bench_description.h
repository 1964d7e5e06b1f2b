// The large generated description every benchmark of this folder reads.
#pragma once

#include <cstdint>
#include <filesystem>

namespace benchsupport {

// Writes the shared generator's large description into the host folder
// ("bench.dxd" including "bench_common.dxd") and returns its size in bytes.
// Scale 10 makes one ten times larger (ten times the features and
// constraints).
std::uintmax_t GenerateDescription(const std::filesystem::path& folder, int scale = 1);

}  // namespace benchsupport
