// Shell folders of the machine.
#include "win/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/registry.h"
#include "win/scoped.h"

namespace {

// Asks for standard folders by CSIDL and by known folder id, and deletes registry trees through
// SHDeleteKeyW. The folder tests begin with the user folders removed, so each can tell a missing
// folder from one the call created, checking both the returned path and the host's disk. The
// registry tests build small key trees under HKEY_CURRENT_USER and look at which keys survive.
// Both groups also set a fault that makes one call fail.
class ShellFolderTest : public testsupport::MachineTest {
protected:
    // These tests start from a machine without its standard user folders.
    void SetUp() override
    {
        // The base set-up runs first because the removals below work on the machine's root.
        MachineTest::SetUp();
        std::filesystem::remove_all(Root() + "/drive_c/Users");
        std::filesystem::remove_all(Root() + "/drive_c/ProgramData");
    }
    HRESULT Get(int csidl, std::u16string& path)
    {
        // The '#' marks an untouched buffer: a failing call that wrote nothing would give "#" and
        // not the empty path the tests expect.
        WCHAR buffer[MAX_PATH] = {u'#'};
        const HRESULT hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
        path = buffer;
        return hr;
    }
    bool Exists(const std::u16string& path) const { return std::filesystem::is_directory(Host(path)); }
};

struct FolderCase {
    int csidl;
    const char16_t* path;
};

TEST_F(ShellFolderTest, AnswersEachStandardFolderOnceItExists)
{
    // The name becomes a part of the per-user paths, as in C:\Users\Alice\Documents.
    machine::SetSetting("user", "Alice");
    const FolderCase cases[] = {
        {CSIDL_COMMON_DOCUMENTS, u"C:\\Users\\Public\\Documents"},
        {CSIDL_PERSONAL, u"C:\\Users\\Alice\\Documents"},
        {CSIDL_APPDATA, u"C:\\Users\\Alice\\AppData\\Roaming"},
        {CSIDL_LOCAL_APPDATA, u"C:\\Users\\Alice\\AppData\\Local"},
        {CSIDL_COMMON_APPDATA, u"C:\\ProgramData"},
    };
    for (const FolderCase& c : cases) {
        std::u16string path;
        // The order matters: the plain call fails while the folder is missing, the create flag
        // makes it, and the same plain call then succeeds. Creating Roaming also makes AppData,
        // but Local is still missing when its turn comes.
        EXPECT_EQ(Get(c.csidl, path), E_FAIL) << machine::ToUtf8(c.path);
        EXPECT_EQ(path, u"") << "a failed call leaves an empty path";
        EXPECT_FALSE(Exists(c.path));

        EXPECT_EQ(Get(c.csidl | CSIDL_FLAG_CREATE, path), S_OK);
        EXPECT_EQ(path, c.path);
        EXPECT_TRUE(Exists(c.path));

        EXPECT_EQ(Get(c.csidl, path), S_OK);
        EXPECT_EQ(path, c.path);
    }
}

TEST_F(ShellFolderTest, DontVerifyAnswersAMissingFolderWithoutCreatingIt)
{
    std::u16string path;
    EXPECT_EQ(Get(CSIDL_PERSONAL | CSIDL_FLAG_DONT_VERIFY, path), S_OK);
    // No user is set in this test, so the path carries the default name, User.
    EXPECT_EQ(path, u"C:\\Users\\User\\Documents");
    EXPECT_FALSE(Exists(path));
}

TEST_F(ShellFolderTest, RefusesUnknownFoldersAndBadArguments)
{
    std::u16string path;
    EXPECT_EQ(Get(0x0026 /* CSIDL_PROGRAM_FILES: not on this machine */, path), E_INVALIDARG);
    WCHAR buffer[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, nullptr), E_INVALIDARG);
    // 7 is neither SHGFP_TYPE_CURRENT (0) nor SHGFP_TYPE_DEFAULT (1).
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 7, buffer), E_INVALIDARG);
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, reinterpret_cast<HANDLE>(4), 0, buffer), E_INVALIDARG);
}

TEST_F(ShellFolderTest, FaultSwitchFailsTheCallWithItsError)
{
    // The last argument limits the fault to one call, so the identical second call goes through
    // and creates the folder.
    machine::SetFault("SHGetFolderPathW", ERROR_ACCESS_DENIED, 1);
    std::u16string path;
    EXPECT_EQ(Get(CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, path), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Get(CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, path), S_OK);
}

TEST_F(ShellFolderTest, KnownFolderPathMatchesTheFolderPath)
{
    PWSTR path = nullptr;
    // A missing folder gives the file-not-found code here, whereas SHGetFolderPathW answers
    // E_FAIL.
    EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_PublicDocuments, 0, nullptr, &path), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(path, nullptr);
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_PublicDocuments, KF_FLAG_CREATE, nullptr, &path), S_OK);
    EXPECT_EQ(std::u16string(path), u"C:\\Users\\Public\\Documents");
    // The call allocated the string and the caller must free it. The pointer dangles from here on,
    // so it is not read again.
    SHFreeKnownFolderPath(path);
    const KNOWNFOLDERID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(SHGetKnownFolderPath(unknown, 0, nullptr, &path), E_INVALIDARG);
}

}  // namespace

namespace {

class ShellDeleteKeyTest : public testsupport::MachineTest {
protected:
    static void Make(const char16_t* path)
    {
        win::ScopedKey key;
        // RegCreateKeyExW also creates the missing keys along the path, so one call can build a
        // whole branch.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr),
                  ERROR_SUCCESS);
        const DWORD one = 1;
        ASSERT_EQ(RegSetValueExW(key.get(), u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    }
    static bool Exists(const char16_t* path)
    {
        win::ScopedKey key;
        // Any failure to open counts as absent, not just a missing key.
        return RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, key.out()) == ERROR_SUCCESS;
    }
};

TEST_F(ShellDeleteKeyTest, DeletesTheKeyWithEverythingBelowAndKeepsItsSiblings)
{
    // Gone gets two branches, one of them two levels deep, so the delete has to recurse;
    // RegDeleteKeyW alone refuses a key that has subkeys.
    Make(u"Software\\T\\Gone\\A\\Deep");
    Make(u"Software\\T\\Gone\\B");
    Make(u"Software\\T\\Kept");
    EXPECT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, u"Software\\T\\Gone"), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(Exists(u"Software\\T\\Gone"));
    EXPECT_TRUE(Exists(u"Software\\T\\Kept"));
    EXPECT_TRUE(Exists(u"Software\\T"));
}

TEST_F(ShellDeleteKeyTest, FailsLikeTheRegistryForMissingKeysBadArgumentsAndFaults)
{
    Make(u"Software\\T\\Here");
    EXPECT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, u"Software\\T\\Absent"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // An empty or null subkey is refused, so a call cannot end up clearing the whole root key by
    // leaving the name out.
    EXPECT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, u""), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    machine::SetFault("SHDeleteKeyW", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, u"Software\\T\\Here"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The fault has to strike before anything is deleted, so the key must still be there.
    EXPECT_TRUE(Exists(u"Software\\T\\Here"));
}

}  // namespace
