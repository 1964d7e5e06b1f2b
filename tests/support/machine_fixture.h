// A fresh simulated machine for each test: its own root folder, default
// settings, no armed faults, no message-box answers waiting.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/machine_root.h"
#include "win/types.h"

namespace testsupport {

// Creates a temporary machine root, makes it this process's root and removes
// it again at the end of the test.
class MachineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The machine root (host path).
    const std::string& Root() const { return root_->Path(); }
    // Host path of a Windows path on this machine.
    std::string Host(const std::u16string& windowsPath) const { return HostPath(windowsPath); }
    // Writes a host file (creating folders) with the given bytes.
    static void WriteHostFile(const std::string& hostPath, const std::string& bytes)
    {
        testsupport::WriteHostFile(hostPath, bytes);
    }
    static std::string ReadHostFile(const std::string& hostPath) { return testsupport::ReadHostFile(hostPath); }
    // Writes a resource script and compiles it into the ".res" beside it.
    static void WriteResourceLibrary(const std::string& hostScriptPath, const std::string& script)
    {
        testsupport::WriteResourceLibrary(hostScriptPath, script);
    }

private:
    std::unique_ptr<MachineRoot> root_;
};

}  // namespace testsupport
