// SHCreateDirectoryExW: every missing level made, and each refusal with the
// code the shell gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/files.h"
#include "win/shell.h"

namespace {

// Makes a nested folder through SHCreateDirectoryExW and looks for it on the host's disk, then
// runs a table of calls that must be refused. Each code is checked twice, as the return value and
// as the last error.
class ShellCreateFolderTest : public testsupport::MachineTest {};

TEST_F(ShellCreateFolderTest, MakesEveryMissingLevelThenSaysItExists)
{
    const char16_t* path = u"C:\\Users\\Public\\Deep\\Er\\Folder";
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, path, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::is_directory(machine::HostPath(path)));
    // A folder already there is reported as an error code, so callers that only need it to exist
    // must accept this one too.
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, path, nullptr), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

struct RefusalCase {
    const char* name;
    const char16_t* path;
    bool attributes;
    int code;
};

class ShellCreateFolderRefusalTest : public testsupport::MachineTest,
                                     public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ShellCreateFolderRefusalTest, RefusesWithTheShellsCode)
{
    const RefusalCase& c = GetParam();
    // Written for every row, though only the two rows with paths at or below C:\afile depend on
    // it.
    WriteHostFile(machine::HostPath(u"C:\\afile"), "x");
    int dummy = 0;
    // The dummy only supplies a non-null pointer for the attributes argument.
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, c.path, c.attributes ? &dummy : nullptr), c.code);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.code));
}

// The name of each row becomes part of the test's name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ShellCreateFolderRefusalTest,
    ::testing::Values(RefusalCase{"RelativePath", u"relative\\folder", false, ERROR_BAD_PATHNAME},
                      RefusalCase{"EmptyPath", u"", false, ERROR_BAD_PATHNAME},
                      RefusalCase{"NullPath", nullptr, false, ERROR_BAD_PATHNAME},
                      RefusalCase{"FileInThePlace", u"C:\\afile", false, ERROR_FILE_EXISTS},
                      RefusalCase{"FileAboveIt", u"C:\\afile\\below", false, ERROR_PATH_NOT_FOUND},
                      RefusalCase{"SecurityAttributes", u"C:\\x", true, ERROR_INVALID_PARAMETER}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
