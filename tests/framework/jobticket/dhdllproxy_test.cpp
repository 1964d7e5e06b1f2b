/*
 * Runs CDhDllProxy against a copy of the sample's helper library in the plug-in folder of a
 * simulated machine. The library's name travels through the "*DHDLL:" attribute of the settings
 * model, and its folder through SetPlugInModule, so a load needs both to be in place first. The
 * tests cover which names are accepted, how the job owner and host texts are made, and how module
 * paths are built and matched to a shared library.
 */
#include "dhdllproxy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "support/machine_root.h"
#include "support/map_settings_model.h"
#include "win/modules.h"

namespace Kvpf {
namespace {

namespace fs = std::filesystem;

class DhDllProxyTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        // The machine has to be up before its settings are changed and before Host can turn its
        // paths into real ones.
        MachineTest::SetUp();
        ASSERT_TRUE(machine::SetSetting("user", "user1"));
        ASSERT_TRUE(machine::SetSetting("computer", "PC1"));
        // The plug-in's folder with the sample's helper library in it.
        const std::string folder = Host(u"C:\\Plugin");
        fs::create_directories(folder);
        fs::copy_file(fs::path(testsupport::SamplePrinterFolder()) / "kvjobowner.so", fs::path(folder) / "kvjobowner.so");
        SetPlugInModule(nullptr, u"C:\\Plugin");
        settings.globalAttributes["*DHDLL:"] = "kvjobowner.dll";
    }
    void TearDown() override
    {
        // The plug-in folder is set by a free function, not on a proxy, so it is emptied here to
        // keep it from reaching the next test.
        SetPlugInModule(nullptr, u"");
        MachineTest::TearDown();
    }

    testsupport::MapDeviceModelMgr settings;
};

TEST_F(DhDllProxyTest, OnlyPlainNamesInThePlugInFolderAreLoaded)
{
    const struct {
        const char* name;
        bool loads;
    } cases[] = {
        {"kvjobowner.dll", true},
        {"..\\kvjobowner.dll", false},
        {"C:\\Plugin\\kvjobowner.dll", false},
        {"sub/kvjobowner.dll", false},
        {"C:kvjobowner.dll", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.globalAttributes["*DHDLL:"] = c.name;
        CDhDllProxy proxy(&settings);
        EXPECT_EQ(proxy.Load(), c.loads);
    }
    // The folder takes 10 characters and the name 250, so the path is 260 long before any
    // terminator.
    EXPECT_FALSE(IsPlainLibraryName(u"C:\\Plugin\\", std::u16string(250, u'a'), kDhPathCapacity))
        << "a path that does not fit its buffer";
    SetPlugInModule(nullptr, u"");
    settings.globalAttributes["*DHDLL:"] = "kvjobowner.dll";
    CDhDllProxy noFolder(&settings);
    EXPECT_FALSE(noFolder.Load()) << "no plug-in folder, no library";
}

TEST_F(DhDllProxyTest, JobOwnerTextByOwnerMode)
{
    const struct {
        const char* name;
        std::map<std::string, std::string> options;
        bool made;
        const char* text;
        bool loaded;
    } cases[] = {
        {"login name from the user setting", {{"SpecifyJobOwnerName_User", "LoginName"}}, true, "user1", true},
        {"entered name", {{"SpecifyJobOwnerName_Admin", "EnterName"}, {"JobOwnerName_User", "Owner"}}, true,
         "Owner", true},
        {"entered name that cannot be read", {{"SpecifyJobOwnerName_Admin", "EnterName"}}, false, "", false},
        {"another mode", {{"SpecifyJobOwnerName_Admin", "Other"}}, false, "", false},
    };
    // A new proxy for each case makes IsLoaded speak for that one call. The last two cases expect
    // false from it: the owner mode is settled before the library is loaded.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.options = c.options;
        CDhDllProxy proxy(&settings);
        char buffer[256] = "stale";
        EXPECT_EQ(proxy.GetJobOwnerQjclString(buffer, 64), c.made);
        if (c.made) {
            EXPECT_STREQ(buffer, c.text);
        }
        EXPECT_EQ(proxy.IsLoaded(), c.loaded);
    }
    // The options still hold the unsupported owner mode of the last case, which shows that the
    // host text does not depend on it.
    CDhDllProxy proxy(&settings);
    char host[64] = {};
    EXPECT_TRUE(proxy.GetHostAddressQjclString(host, sizeof(host)));
    EXPECT_STREQ(host, "@HOST=PC1");
}

TEST_F(DhDllProxyTest, AnyExtensionLoadsTheSharedLibraryBesideIt)
{
    fs::copy_file(fs::path(Host(u"C:\\Plugin\\kvjobowner.so")), fs::path(Host(u"C:\\Plugin\\printer.so")));
    win::ScopedModule module(LoadLibraryW(u"C:\\Plugin\\printer.fpl"));
    ASSERT_TRUE(module);
    EXPECT_NE(GetProcAddress(module.get(), "DHGetQJCLStringOfHostAddress"), nullptr);
}

TEST_F(DhDllProxyTest, PrinterLibraryPathIsBuiltOnlyInThePlugInFolder)
{
    // The fixture puts no kvprinter library in the folder, so building the path does not require
    // the file to exist.
    std::u16string path;
    EXPECT_TRUE(BuildPrinterDllPath(path, u"kvprinter"));
    EXPECT_EQ(path, u"C:\\Plugin\\kvprinter.fpl");
    EXPECT_FALSE(BuildPrinterDllPath(path, u"..\\kvprinter"));
    EXPECT_FALSE(LoadPrinterDll()) << "no resource names the library";
}

}  // namespace
}  // namespace Kvpf
