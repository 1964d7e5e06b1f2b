#include "bench_description.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace benchsupport {

std::uintmax_t GenerateDescription(const fs::path& folder)
{
    const std::string command = "python3 \"" + std::string(KVPF_SOURCE_DIR) + "/../shared/bench/gen_description.py\" \"" +
                                folder.string() + "\" > /dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("description generator failed");
    return fs::file_size(folder / "bench.dxd") + fs::file_size(folder / "bench_common.dxd");
}

}  // namespace benchsupport
