// Feeds arbitrary bytes as the block of zero-terminated (feature, value)
// pairs that a caller hands the settings model to apply: every pair taken
// must lie whole inside the block, and nothing past the block is read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "routines/queryroutines.h"
#include "support/map_settings_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size, so that a read past its end is
    // caught by the address checks.
    std::vector<BYTE> block(data, data + size);
    testsupport::MapDeviceModelMgr model;
    Kvpf::ApplyFeatureValuePairs(model, block.size(), block.empty() ? nullptr : block.data());

    std::size_t taken = 0;
    for (const auto& [feature, value] : model.changes) {
        if (feature.empty()) std::abort();
        taken += feature.size() + value.size() + 2;
    }
    if (taken > size) std::abort();
    return 0;
}
