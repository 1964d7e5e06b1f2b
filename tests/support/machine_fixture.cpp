/*
 * Gives each test a new temporary machine root and clears process-wide faults and message-box
 * answers, so nothing left by one test reaches the next.
 */
#include "support/machine_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "machine/machine.h"

namespace testsupport {

void MachineTest::SetUp()
{
    root_ = std::make_unique<MachineRoot>("kvpf-test");
    machine::SetRoot(root_->Path());
    machine::ClearFaults();
    machine::ResetMessageBoxes();
    SetLastError(0);
}

void MachineTest::TearDown()
{
    machine::ClearFaults();
    root_.reset();
}

}  // namespace testsupport
