// A fresh simulated machine for each test: its own root folder, default
// settings, no armed faults.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "win/types.h"

namespace testsupport {

// Creates a temporary machine root, makes it this process's root and removes
// it again at the end of the test.
class MachineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The machine root (host path).
    const std::string& Root() const { return root_; }
    // Host path of a Windows path on this machine.
    std::string Host(const std::u16string& windowsPath) const;
    // Writes a host file (creating folders) with the given bytes.
    static void WriteHostFile(const std::string& hostPath, const std::string& bytes);
    static std::string ReadHostFile(const std::string& hostPath);

private:
    std::string root_;
};

// Folder of the sample printer's driver files in the source tree.
std::string SamplePrinterFolder();

}  // namespace testsupport
