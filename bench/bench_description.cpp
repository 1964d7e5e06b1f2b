/*
 * Fills a host folder with the large description by running a Python script through the shell, and
 * reports the combined size of the two files it expects there.
 */
#include "bench_description.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace benchsupport {

std::uintmax_t GenerateDescription(const fs::path& folder, int scale)
{
    // Scale 1 passes no size options, leaving the generator its own defaults; scale 10 asks for
    // 3000 features and 15000 constraints.
    const std::string size =
        scale == 1 ? std::string() : " --features " + std::to_string(300 * scale) + " --constraints " +
                                         std::to_string(1500 * scale);
    // The shared folder stands beside the checkout, or one folder further
    // up.
    fs::path generator = fs::path(KVPF_SOURCE_DIR) / "../shared/bench/gen_description.py";
    if (!fs::exists(generator)) generator = fs::path(KVPF_SOURCE_DIR) / "../../shared/bench/gen_description.py";
    const std::string command =
        "python3 \"" + generator.string() + "\" \"" + folder.string() + "\"" + size + " > /dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("description generator failed");
    return fs::file_size(folder / "bench.dxd") + fs::file_size(folder / "bench_common.dxd");
}

}  // namespace benchsupport
