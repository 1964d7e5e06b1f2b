// The large generated description every benchmark of this folder reads.
#pragma once

#include <cstdint>
#include <filesystem>

namespace benchsupport {

// Writes the shared generator's large description into the host folder
// ("bench.dxd" including "bench_common.dxd") and returns its size in bytes.
std::uintmax_t GenerateDescription(const std::filesystem::path& folder);

}  // namespace benchsupport
