// A machine root of the fuzzer's own in a temporary folder, with the folder
// C:\fuzz that the inputs are written into; removed when the process ends.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "machine/machine.h"

namespace fuzzsupport {

class FuzzMachine {
public:
    FuzzMachine()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvpf-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        machine::SetRoot(root_);
        std::filesystem::create_directories(Folder());
    }
    ~FuzzMachine()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    FuzzMachine(const FuzzMachine&) = delete;
    FuzzMachine& operator=(const FuzzMachine&) = delete;

    // Host folder behind C:\fuzz.
    std::filesystem::path Folder() const { return std::filesystem::path(root_) / "drive_c" / "fuzz"; }

    // Writes C:\fuzz\<name> with the given bytes.
    void Write(const std::string& name, const std::uint8_t* data, std::size_t size) const
    {
        std::ofstream out(Folder() / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

private:
    std::string root_;
};

}  // namespace fuzzsupport
