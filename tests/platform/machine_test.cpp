#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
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

TEST_F(MachinePaths, SettingsPersistInTheMachineDatabase)
{
    EXPECT_EQ(machine::Setting("acp"), "1252");
    ASSERT_TRUE(machine::SetSetting("acp", "932"));
    EXPECT_EQ(machine::SettingNumber("acp"), 932u);
    EXPECT_FALSE(std::filesystem::exists(Root() + "/machine.ini"));

    // Another root has its own settings; coming back reads the stored ones.
    const std::string other = Root() + "/other";
    machine::SetRoot(other);
    EXPECT_EQ(machine::Setting("acp"), "1252");
    machine::SetRoot(Root());
    EXPECT_EQ(machine::Setting("acp"), "932");
}

// A setting another process writes is read at the next call, however often
// the value was read before and whatever was written in between.
TEST_F(MachinePaths, SettingsWrittenByAnotherProcessAreReadAtTheNextCall)
{
    auto writeElsewhere = [](const char* value) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(machine::SetSetting("acp", value) ? 0 : 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
    };
    ASSERT_TRUE(machine::SetSetting("country", "1"));
    EXPECT_EQ(machine::Setting("acp"), "1252");
    EXPECT_EQ(machine::Setting("acp"), "1252");
    for (const char* value : {"932", "850", "1252"}) {
        SCOPED_TRACE(value);
        writeElsewhere(value);
        EXPECT_EQ(machine::Setting("acp"), value);
        EXPECT_EQ(machine::Setting("acp"), value);
        EXPECT_EQ(machine::SettingNumber("acp"), static_cast<DWORD>(std::stoul(value)));
    }
}

TEST_F(MachinePaths, FailedSettingWriteReportsTheDatabaseAndKeepsTheOldValue)
{
    std::filesystem::create_directories(Root() + "/machine.db");
    SetLastError(0);
    EXPECT_FALSE(machine::SetSetting("acp", "932"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANTOPEN));
    EXPECT_NE(machine::ErrorDetail(ERROR_CANTOPEN).find(Root() + "/machine.db: not a file"), std::string::npos)
        << machine::ErrorDetail(ERROR_CANTOPEN);
    EXPECT_EQ(machine::Setting("acp"), "1252");
}

TEST_F(MachinePaths, ErrorDetailBelongsToItsFailureOnly)
{
    machine::SetErrorDetail(ERROR_BUSY, "machine database x: database is locked");
    EXPECT_EQ(machine::ErrorDetail(ERROR_CANTOPEN), "");
    SetLastError(ERROR_BUSY);  // the call reports the failure the detail explains
    EXPECT_EQ(machine::ErrorDetail(ERROR_BUSY), "machine database x: database is locked");
    SetLastError(ERROR_BUSY);  // a later failure with the same code says nothing more
    EXPECT_EQ(machine::ErrorDetail(ERROR_BUSY), "");
}

TEST_F(MachinePaths, FaultSwitchCountsDown)
{
    machine::SetFault("ReadFile", ERROR_READ_FAULT, 2);
    EXPECT_EQ(machine::TakeFault("ReadFile"), static_cast<DWORD>(ERROR_READ_FAULT));
    EXPECT_EQ(machine::TakeFault("ReadFile"), static_cast<DWORD>(ERROR_READ_FAULT));
    EXPECT_EQ(machine::TakeFault("ReadFile"), 0u);
}

}  // namespace
