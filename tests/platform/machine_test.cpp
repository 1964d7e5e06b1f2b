#include <gtest/gtest.h>

#include "machine/machine.h"
#include "support/machine_fixture.h"

namespace {

using MachinePaths = testsupport::MachineTest;

TEST_F(MachinePaths, DriveLettersMapUnderTheRoot)
{
    EXPECT_EQ(machine::HostPath(u"C:\\temp\\x.txt"), Root() + "/drive_c/temp/x.txt");
    EXPECT_EQ(machine::HostPath(u"d:\\a"), Root() + "/drive_d/a");
    EXPECT_EQ(machine::WindowsPath(Root() + "/drive_c/temp/x.txt"), u"C:\\temp\\x.txt");
}

TEST_F(MachinePaths, ParentComponentsStopAtTheDriveRoot)
{
    EXPECT_EQ(machine::HostPath(u"C:\\..\\..\\etc\\passwd"), Root() + "/drive_c/etc/passwd");
    EXPECT_EQ(machine::HostPath(u"C:\\a\\b\\..\\c"), Root() + "/drive_c/a/c");
}

TEST_F(MachinePaths, ExistingComponentsMatchWithoutCase)
{
    WriteHostFile(Root() + "/drive_c/Drivers/Model.DXD", "x");
    EXPECT_EQ(machine::HostPath(u"C:\\DRIVERS\\model.dxd"), Root() + "/drive_c/Drivers/Model.DXD");
}

TEST_F(MachinePaths, SettingsPersistInTheMachineFile)
{
    EXPECT_EQ(machine::Setting("acp"), "1252");
    machine::SetSetting("acp", "932");
    EXPECT_EQ(machine::SettingNumber("acp"), 932u);
    EXPECT_NE(ReadHostFile(Root() + "/machine.ini").find("acp=932"), std::string::npos);
}

TEST_F(MachinePaths, FaultSwitchCountsDown)
{
    machine::SetFault("ReadFile", ERROR_READ_FAULT, 2);
    EXPECT_EQ(machine::TakeFault("ReadFile"), static_cast<DWORD>(ERROR_READ_FAULT));
    EXPECT_EQ(machine::TakeFault("ReadFile"), static_cast<DWORD>(ERROR_READ_FAULT));
    EXPECT_EQ(machine::TakeFault("ReadFile"), 0u);
}

}  // namespace
