#include "support/machine_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "machine/machine.h"

namespace fs = std::filesystem;

namespace testsupport {

void MachineTest::SetUp()
{
    std::string pattern = (fs::temp_directory_path() / "kvpf-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    ASSERT_NE(made, nullptr) << "cannot create a temporary machine root";
    root_ = made;
    machine::SetRoot(root_);
    machine::ClearFaults();
    SetLastError(0);
}

void MachineTest::TearDown()
{
    machine::ClearFaults();
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::string MachineTest::Host(const std::u16string& windowsPath) const
{
    return machine::HostPath(windowsPath);
}

void MachineTest::WriteHostFile(const std::string& hostPath, const std::string& bytes)
{
    fs::create_directories(fs::path(hostPath).parent_path());
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string MachineTest::ReadHostFile(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string SamplePrinterFolder() { return std::string(KVPF_SOURCE_DIR) + "/samples/printer"; }

}  // namespace testsupport
