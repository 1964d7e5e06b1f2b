/*
 * Exercises the Win32 registry calls against a machine whose registry lives in a database file
 * under a test root. Create, Open, Set and Get wrap the common calls, and EnumNames drives both
 * enumeration calls for SubKeys and ValueNames. Tests set up keys through one handle, then read
 * them back, often through a second one opened with other access or a differently cased path, and
 * check the exact error code. machine::SetRoot closes the current database, which the tests on
 * persistence, damage and forking rely on. Handles are closed by hand, as a plain HKEY has no
 * owner.
 */
#include "win/registry.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"

namespace {

// Gives the UTF-16 code units as raw bytes, two per unit, in the host's byte order. The length
// comes from the view, so zeros inside or at the end of the text are kept: "dflt" with its zero
// has length 5 and gives 10 bytes.
std::vector<BYTE> Bytes(std::u16string_view text)
{
    std::vector<BYTE> bytes(text.size() * 2);
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

std::vector<BYTE> Bytes(std::initializer_list<int> values)
{
    std::vector<BYTE> bytes;
    for (int v : values) bytes.push_back(static_cast<BYTE>(v));
    return bytes;
}

class RegistryTest : public testsupport::MachineTest {
protected:
    // A failure is recorded but does not stop the test; the result is then whatever the call left
    // in key, which starts as null. The caller closes the handle.
    HKEY Create(HKEY root, const std::u16string& path, REGSAM access = KEY_ALL_ACCESS)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS);
        return key;
    }
    LONG Open(HKEY root, const std::u16string& path, REGSAM access, HKEY* key)
    {
        return RegOpenKeyExW(root, path.c_str(), 0, access, key);
    }
    // Passes the size in bytes, as the registry counts data. The ASSERT returns from Set alone, so
    // the calling test goes on after a failure.
    void Set(HKEY key, const std::u16string& name, DWORD type, const std::vector<BYTE>& data)
    {
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }
    // Reads a value through the two-step size protocol.
    LONG Get(HKEY key, const std::u16string& name, DWORD* type, std::vector<BYTE>* data)
    {
        // The first call has no buffer and only asks for type and size; the second copies. The
        // 0xEE filling makes bytes that were reported but not copied show up in a comparison.
        DWORD size = 0;
        LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, type, nullptr, &size);
        if (rc != ERROR_SUCCESS) return rc;
        data->assign(size, 0xEE);
        return RegQueryValueExW(key, name.c_str(), nullptr, type, data->data(), &size);
    }
    // The names an enumeration call gives for the indexes 0, 1, ... until
    // ERROR_NO_MORE_ITEMS.
    template <typename EnumCall>
    static std::vector<std::u16string> EnumNames(HKEY key, EnumCall call)
    {
        std::vector<std::u16string> names;
        // Each pass starts with a fresh cch, because the call overwrites it with the length of the
        // name without its zero. An unexpected error also ends the loop, since otherwise the index
        // would climb without end.
        for (DWORD i = 0;; ++i) {
            WCHAR name[256];
            DWORD cch = 256;
            LONG rc = call(key, i, name, &cch);
            if (rc == ERROR_NO_MORE_ITEMS) break;
            EXPECT_EQ(rc, ERROR_SUCCESS);
            if (rc != ERROR_SUCCESS) break;
            names.emplace_back(name, cch);
        }
        return names;
    }
    std::vector<std::u16string> SubKeys(HKEY key)
    {
        return EnumNames(key, [](HKEY k, DWORD i, WCHAR* name, DWORD* cch) {
            return RegEnumKeyExW(k, i, name, cch, nullptr, nullptr, nullptr, nullptr);
        });
    }
    std::vector<std::u16string> ValueNames(HKEY key)
    {
        return EnumNames(key, [](HKEY k, DWORD i, WCHAR* name, DWORD* cch) {
            return RegEnumValueW(k, i, name, cch, nullptr, nullptr, nullptr, nullptr);
        });
    }
};

// One value to store: label doubles as the value's name, and data is the exact byte content,
// terminators included.
struct TypeCase {
    const char* label;
    DWORD type;
    std::vector<BYTE> data;
};

TEST_F(RegistryTest, EveryTypeRoundTripsThroughTheSizeProtocol)
{
    // The string lengths are given by hand because a literal with inner zeros would otherwise end
    // at the first one. The multi case has 6 units: a, zero, b, c, zero and the final zero that
    // closes the list, 12 bytes in all.
    const std::vector<TypeCase> cases = {
        {"sz", REG_SZ, Bytes(std::u16string_view(u"Letter\0", 7))},
        {"expand", REG_EXPAND_SZ, Bytes(std::u16string_view(u"%TEMP%\\x\0", 9))},
        {"multi", REG_MULTI_SZ, Bytes(std::u16string_view(u"a\0bc\0\0", 6))},
        {"dword", REG_DWORD, Bytes({0x78, 0x56, 0x34, 0x12})},
        {"binary", REG_BINARY, Bytes({0, 1, 2, 0xFF, 0})},
        {"qword", REG_QWORD, Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
        {"none", REG_NONE, {}},
    };
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Kvpf\\Types");
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::u16string name = machine::FromUtf8(c.label);
        Set(key, name, c.type, c.data);

        DWORD type = 99;
        DWORD size = 0;
        ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.data.size());

        // An empty value has no smaller buffer to try, and size() - 1 would wrap around.
        if (!c.data.empty()) {
            std::vector<BYTE> small(c.data.size() - 1, 0xEE);
            DWORD smallSize = static_cast<DWORD>(small.size());
            EXPECT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, &type, small.data(), &smallSize), ERROR_MORE_DATA);
            EXPECT_EQ(smallSize, c.data.size()) << "the needed size is written back";
            EXPECT_EQ(small, std::vector<BYTE>(c.data.size() - 1, 0xEE)) << "nothing is copied";
        }
        std::vector<BYTE> data;
        ASSERT_EQ(Get(key, name, &type, &data), ERROR_SUCCESS);
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(type, c.type);
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, QueryErrorsFollowTheProtocol)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kvpf");
    BYTE buffer[4];
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND)
        << "an unset default value";
    Set(key, u"", REG_SZ, Bytes(std::u16string_view(u"dflt\0", 5)));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 10u);
    // A buffer without a size gives the call no bound to copy within, so it is refused even though
    // the value exists.
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(0x1234), u"x", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstCase)
{
    HKEY created = Create(HKEY_CURRENT_USER, u"Software\\Kvpf\\PaperSettings");
    Set(created, u"PaperSize", REG_DWORD, Bytes({9, 0, 0, 0}));
    // Matches PaperSize without regard to case: the data become 1, but the stored name keeps the
    // spelling of the first write.
    Set(created, u"PAPERSIZE", REG_DWORD, Bytes({1, 0, 0, 0}));
    RegCloseKey(created);

    HKEY key = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"SOFTWARE\\KVPF\\papersettings", KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Get(key, u"papersize", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, Bytes({1, 0, 0, 0})) << "the second write replaced the value";
    EXPECT_EQ(ValueNames(key), std::vector<std::u16string>{u"PaperSize"});
    RegCloseKey(key);

    HKEY parent = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"software\\kvpf", KEY_READ, &parent), ERROR_SUCCESS);
    EXPECT_EQ(SubKeys(parent), std::vector<std::u16string>{u"PaperSettings"});
    RegCloseKey(parent);

    DWORD disposition = 0;
    HKEY again = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Kvpf\\PAPERSETTINGS", 0, nullptr, 0, KEY_READ, nullptr,
                              &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(again);
}

TEST_F(RegistryTest, EnumerationIsInCaseInsensitiveNameOrder)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Order");
    // Inserted out of order and in mixed case. A plain sort by code unit would put Beta and
    // CHARLIE before alpha, as capitals come first there.
    for (const char16_t* name : {u"delta", u"Beta", u"alpha", u"CHARLIE", u"beta2"}) RegCloseKey(Create(key, name));
    for (const char16_t* name : {u"Zoom", u"b", u"A", u"", u"a1"}) Set(key, name, REG_DWORD, Bytes({1, 0, 0, 0}));

    EXPECT_EQ(SubKeys(key), (std::vector<std::u16string>{u"alpha", u"Beta", u"beta2", u"CHARLIE", u"delta"}));
    // The default value has the empty name and therefore comes first.
    EXPECT_EQ(ValueNames(key), (std::vector<std::u16string>{u"", u"A", u"a1", u"b", u"Zoom"}));

    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxValue = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxValueName,
                               &maxValue, nullptr, nullptr),
              ERROR_SUCCESS);
    // The name maxima count characters without the terminator: 7 for CHARLIE, 4 for Zoom. The last
    // maximum is in bytes, 4 for a DWORD.
    EXPECT_EQ(subKeys, 5u);
    EXPECT_EQ(maxSubKey, 7u);
    EXPECT_EQ(values, 5u);
    EXPECT_EQ(maxValueName, 4u);
    EXPECT_EQ(maxValue, 4u);

    WCHAR shortName[3];
    DWORD cch = 3;
    // Index 0 is alpha, which needs 6 characters with its zero and has 3.
    EXPECT_EQ(RegEnumKeyExW(key, 0, shortName, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    cch = 3;
    DWORD size = 2;
    BYTE data[2];
    // Index 1 is the value A, whose name fits in 3 characters, so the error comes from the data: 2
    // bytes offered, 4 needed.
    EXPECT_EQ(RegEnumValueW(key, 1, shortName, &cch, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u) << "the data size needed";
    RegCloseKey(key);
}

TEST_F(RegistryTest, KeyWithSubKeysIsDeletedOnlyAsATree)
{
    HKEY root = Create(HKEY_CURRENT_USER, u"Software\\Tree");
    HKEY leaf = Create(root, u"Branch\\Leaf");
    Set(leaf, u"v", REG_SZ, Bytes(std::u16string_view(u"x\0", 2)));

    EXPECT_EQ(RegDeleteKeyW(root, u"Branch"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(root, u"Missing"), ERROR_FILE_NOT_FOUND);
    // The empty path would mean the predefined root key itself.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(leaf, u"nothing"), ERROR_FILE_NOT_FOUND);

    // Only the last component is deleted, and the open handle leaf does not prevent it. That
    // handle answers ERROR_KEY_DELETED from then on and still has to be closed.
    EXPECT_EQ(RegDeleteKeyW(root, u"branch\\LEAF"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(leaf, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED)
        << "a handle of a deleted key";
    RegCloseKey(leaf);

    RegCloseKey(Create(root, u"Branch\\A\\B\\C"));
    EXPECT_EQ(RegDeleteTreeW(root, u"Branch"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(Open(root, u"Branch", KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(RegDeleteTreeW(root, u"Branch"), ERROR_FILE_NOT_FOUND);

    Set(root, u"kept?", REG_DWORD, Bytes({0, 0, 0, 0}));
    RegCloseKey(Create(root, u"Sub"));
    // A null sub-key removes the sub-keys and values but not the key, so root can still be
    // enumerated afterwards.
    EXPECT_EQ(RegDeleteTreeW(root, nullptr), ERROR_SUCCESS) << "empties the key itself";
    EXPECT_TRUE(SubKeys(root).empty());
    EXPECT_TRUE(ValueNames(root).empty());
    RegCloseKey(root);
}

TEST_F(RegistryTest, HandleRefusesWhatItsAccessDoesNotAllow)
{
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Locked\\Child"));
    HKEY read = nullptr;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Locked", KEY_READ, &read), ERROR_SUCCESS);
    BYTE one[4] = {1, 0, 0, 0};
    EXPECT_EQ(RegSetValueExW(read, u"v", 0, REG_DWORD, one, 4), ERROR_ACCESS_DENIED);
    // The access check comes before the lookup: v does not exist yet, as the write above was
    // refused, but the answer is ERROR_ACCESS_DENIED and not ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(RegDeleteValueW(read, u"v"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(read, u"Child"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(read, nullptr), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExW(read, u"New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExW(read, u"Child", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS)
        << "opening an existing key needs no create right";
    RegCloseKey(sub);
    EXPECT_EQ(SubKeys(read), std::vector<std::u16string>{u"Child"});
    RegCloseKey(read);

    HKEY write = nullptr;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Locked", KEY_WRITE, &write), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(write, u"v", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
    DWORD size = 0;
    // KEY_WRITE does not include the right to query values, so the handle that just wrote v cannot
    // read it back.
    EXPECT_EQ(RegQueryValueExW(write, u"v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegGetValueW(write, nullptr, u"v", RRF_RT_ANY, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    HKEY child = nullptr;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Locked\\Child", KEY_ALL_ACCESS, &child), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(child, u"c", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
    RegCloseKey(child);
    EXPECT_EQ(RegGetValueW(write, u"Child", u"c", RRF_RT_ANY, nullptr, nullptr, &size), ERROR_SUCCESS)
        << "a sub-key is opened for reading of its own";
    EXPECT_EQ(size, 4u);
    RegCloseKey(write);

    HKEY generic = nullptr;
    // Generic rights have to be translated into registry rights: GENERIC_READ must allow a query
    // and refuse a write.
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Locked", GENERIC_READ, &generic), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(generic, u"v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(generic, u"v", 0, REG_DWORD, one, 4), ERROR_ACCESS_DENIED);
    RegCloseKey(generic);
}

TEST_F(RegistryTest, CurrentUserIsTheHiveOfTheMachineUser)
{
    // The user setting picks the hive behind HKEY_CURRENT_USER at the time of the call, with no
    // restart between Alice and Bob.
    machine::SetSetting("user", "Alice");
    HKEY alice = Create(HKEY_CURRENT_USER, u"Software\\Kvpf");
    Set(alice, u"Owner", REG_SZ, Bytes(std::u16string_view(u"Alice\0", 6)));
    RegCloseKey(alice);

    machine::SetSetting("user", "Bob");
    HKEY key = nullptr;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Kvpf", KEY_READ, &key), ERROR_FILE_NOT_FOUND);

    // Alice's hive is still reachable by name under HKEY_USERS, here in lower case, while Bob is
    // the current user.
    ASSERT_EQ(Open(HKEY_USERS, u"alice\\Software\\Kvpf", KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<BYTE> data;
    EXPECT_EQ(Get(key, u"Owner", &type, &data), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, SettingsSurviveClosingTheDatabase)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Kvpf");
    Set(key, u"Kept", REG_BINARY, Bytes({1, 2, 3}));

    // Moving to another root closes the database, so the later lookup has to come from the file
    // and not from state left by the write.
    machine::SetRoot(Root() + "-elsewhere");
    HKEY elsewhere = nullptr;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Kvpf", KEY_READ, &elsewhere), ERROR_FILE_NOT_FOUND);
    machine::SetRoot(Root());
    std::filesystem::remove_all(Root() + "-elsewhere");

    EXPECT_EQ(RegQueryValueExW(key, u"Kept", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE)
        << "a handle does not outlive its database";
    // A handle that lost its database still has to be closed, and that succeeds, unlike closing a
    // handle twice.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"software\\kvpf", KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Get(key, u"kept", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(data, Bytes({1, 2, 3}));
    RegCloseKey(key);
}

TEST_F(RegistryTest, TwoThreadsWriteThroughTheirOwnHandles)
{
    constexpr int kValues = 100;
    // Both threads create or open the same key, whichever comes first, and then write 100 values
    // each. The prefixes keep the names apart (a0 to a99, b0 to b99), so a lost write shows as a
    // count below 200.
    auto writer = [&](const char16_t* prefix) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        for (int i = 0; i < kValues; ++i) {
            std::u16string name = prefix + machine::FromUtf8(std::to_string(i));
            DWORD value = static_cast<DWORD>(i);
            EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
                      ERROR_SUCCESS);
        }
        RegCloseKey(key);
    };
    std::thread a(writer, u"a");
    std::thread b(writer, u"b");
    a.join();
    b.join();
    HKEY key = nullptr;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared", KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key).size(), 2u * kValues);
    RegCloseKey(key);
}

TEST_F(RegistryTest, TwoProcessesWriteTheSameDatabase)
{
    constexpr int kValues = 50;
    // The database is closed before the fork so that each process opens its own.
    machine::SetRoot(Root());
    // Reports by its result and not by EXPECT, because a failure recorded in the forked child
    // would stay in the child's memory. The parent learns of it from the exit status.
    auto write = [&](const char* prefix) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return false;
        for (int i = 0; i < kValues; ++i) {
            std::u16string name = machine::FromUtf8(prefix + std::to_string(i));
            DWORD value = static_cast<DWORD>(i);
            if (RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) !=
                ERROR_SUCCESS)
                return false;
        }
        return RegCloseKey(key) == ERROR_SUCCESS;
    };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit so that it neither goes on with the test nor runs the exit
    // handlers it inherited.
    if (child == 0) ::_exit(write("child") ? 0 : 1);
    EXPECT_TRUE(write("parent"));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    HKEY key = nullptr;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared", KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key).size(), 2u * kValues);
    DWORD value = 0;
    DWORD size = 4;
    // Reads the child's last value: 50 values numbered from 0 end at child49, which holds 49.
    EXPECT_EQ(RegQueryValueExW(key, u"child49", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 49u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, CorruptDatabaseGivesAClearErrorAndIsLeftAlone)
{
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kvpf"));
    machine::SetRoot(Root());  // closes the database
    const std::string file = Root() + "/machine.db";
    // Fills 8192 bytes with a fixed pattern, (i * 37 + 11) modulo 256, so 11, 48, 85 and so on.
    // The start is no database header, and the content can be compared afterwards.
    std::string garbage(8192, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    // The side files belong to the old database and go with it, so that the garbage is the whole
    // state on disk.
    std::filesystem::remove(file + "-wal");
    std::filesystem::remove(file + "-shm");
    WriteHostFile(file, garbage);

    HKEY key = nullptr;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kvpf", KEY_READ, &key), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(ReadHostFile(file), garbage) << "the damaged file is not overwritten";

    // The error must not stick: with the file gone, the same process makes a new database at the
    // next call.
    std::filesystem::remove(file);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << "a new database once the damaged one is gone";
    RegCloseKey(key);
}

TEST_F(RegistryTest, RootThatCannotBeCreatedGivesCantOpen)
{
    // A regular file stands where a folder would be needed, so nothing can be created below it
    // whatever the permissions.
    WriteHostFile(Root() + "/plainfile", "x");
    machine::SetRoot(Root() + "/plainfile/machine");
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_CANTOPEN);
    machine::SetRoot(Root());
}

TEST_F(RegistryTest, FaultSwitchFailsTheNextCall)
{
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Kvpf"));
    machine::SetFault("RegOpenKeyExW", ERROR_ACCESS_DENIED, 1);
    HKEY key = nullptr;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Kvpf", KEY_READ, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Kvpf", KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, BadPathsAreRefused)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"\\Lead", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"a\\\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BAD_PATHNAME);
    // A key name may have 255 characters, so 256 is the first length refused, with another code
    // than a malformed path.
    std::u16string tooLong(256, u'k');
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, tooLong.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, GetValueChecksTypesAndTerminatesStrings)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Kvpf");
    Set(key, u"Bare", REG_SZ, Bytes(std::u16string_view(u"abc")));  // stored without its zero
    Set(key, u"Number", REG_DWORD, Bytes({7, 0, 0, 0}));
    RegCloseKey(key);

    WCHAR text[8];
    DWORD size = sizeof(text);
    DWORD type = 0;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\Kvpf", u"Bare", RRF_RT_REG_SZ, &type, text, &size),
              ERROR_SUCCESS);
    // Three characters stored as 6 bytes come back as 8, because RegGetValueW adds the missing
    // zero and counts it.
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::u16string(text), u"abc");
    DWORD number = 0;
    size = sizeof(number);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\Kvpf", u"Number", RRF_RT_DWORD, &type, &number, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(number, 7u);
    size = sizeof(number);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\Kvpf", u"Bare", RRF_RT_DWORD, &type, &number, &size),
              ERROR_UNSUPPORTED_TYPE);
    size = 2;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\Kvpf", u"Bare", RRF_RT_ANY, &type, text, &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 8u);
}

TEST_F(RegistryTest, ZeroOnFailureClearsTheBufferWhateverTheFailure)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Kvpf");
    Set(key, u"Text", REG_SZ, Bytes(std::u16string_view(u"abcdef\0", 7)));
    RegCloseKey(key);
    // size is what the caller claims for its buffer, not the real 12 bytes. Text is stored as 14
    // bytes, so 4 is too small for it.
    struct Case {
        const char* label;
        const char16_t* value;
        DWORD flags;
        DWORD size;
        LONG expected;
    };
    const Case cases[] = {
        {"too small", u"Text", RRF_RT_REG_SZ, 4, ERROR_MORE_DATA},
        {"wrong type", u"Text", RRF_RT_REG_DWORD, 8, ERROR_UNSUPPORTED_TYPE},
        {"missing", u"Absent", RRF_RT_ANY, 8, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BYTE buffer[12];
        std::memset(buffer, 0xEE, sizeof(buffer));
        DWORD size = c.size;
        EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\Kvpf", c.value, c.flags | RRF_ZEROONFAILURE, nullptr,
                               buffer, &size),
                  c.expected);
        // The failure must clear c.size bytes and no more. The byte right after them keeps its
        // 0xEE; the largest size is 8, so that index stays inside the 12 bytes.
        for (DWORD i = 0; i < c.size; ++i) EXPECT_EQ(buffer[i], 0) << "byte " << i;
        EXPECT_EQ(buffer[c.size], 0xEE) << "nothing past the caller's size";
    }
}

TEST_F(RegistryTest, EnumeratedNamesNeedRoomForTheirTerminator)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Names");
    RegCloseKey(Create(key, u"Branch"));
    Set(key, u"Colour", REG_DWORD, Bytes({1, 0, 0, 0}));
    using Enum = LONG (*)(HKEY, LPWSTR, LPDWORD);
    // Lambdas without captures convert to the plain function pointer type Enum, so both
    // enumeration calls share one loop. Index 0 is the only sub-key and the only value.
    const std::pair<const char*, Enum> calls[] = {
        {"keys", [](HKEY k, LPWSTR name, LPDWORD cch) {
             return RegEnumKeyExW(k, 0, name, cch, nullptr, nullptr, nullptr, nullptr);
         }},
        {"values", [](HKEY k, LPWSTR name, LPDWORD cch) {
             return RegEnumValueW(k, 0, name, cch, nullptr, nullptr, nullptr, nullptr);
         }},
    };
    for (const auto& [label, call] : calls) {
        SCOPED_TRACE(label);
        WCHAR name[16];
        std::fill(std::begin(name), std::end(name), u'#');
        DWORD cch = 6;  // both names have 6 characters: no room for the zero
        // Unlike a value query, a failed enumeration does not report the name length needed; a
        // caller can get the maximum from RegQueryInfoKeyW instead.
        EXPECT_EQ(call(key, name, &cch), ERROR_MORE_DATA);
        EXPECT_EQ(cch, 6u) << "the count is left as it was";
        cch = 7;
        ASSERT_EQ(call(key, name, &cch), ERROR_SUCCESS);
        EXPECT_EQ(cch, 6u) << "characters without the zero";
        EXPECT_EQ(name[6], 0);
        EXPECT_EQ(name[7], u'#');
    }
    RegCloseKey(key);
}

}  // namespace
