// The settings a plug-in reads at process attach.
#include "support/case_name.h"
#include "support/startupsettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/levellog.h"
#include "support/machine_fixture.h"
#include "win/modules.h"
#include "win/registry.h"
#include "win/scoped.h"

namespace Kvps {
namespace {

// Checks that attaching a plug-in finds its registry key, reads the debug level and heap size from
// it, and hands the level and the module's file name to the log. Each case stores its values and
// loads a resource-only module before the attach, because that single call does the reading. The
// log's threshold and file name outlive a test, so TearDown puts them back. The last test uses a
// handle that belongs to no module and expects the log to stay untouched.
struct StoredValue {
    const char16_t* name;
    DWORD type;
    DWORD value;
};

// One machine state and the settings expected from it. A value that is missing or refused is
// expected as 0.
struct StartupCase {
    const char* name;
    // The module's resource script; a script without a string table leaves
    // the system's own key in use.
    const char* script;
    const char16_t* keyPath;  // where the values are stored; null: nowhere
    std::vector<StoredValue> values;
    std::int32_t expectedLevel;
    DWORD expectedHeap;
};

class StartupSettingsTest : public testsupport::MachineTest,
                            public ::testing::WithParamInterface<StartupCase> {
protected:
    void TearDown() override
    {
        SetDebugLogThreshold(0);
        SetDebugLogFileName(u"");
        testsupport::MachineTest::TearDown();
    }

    // Loading as a data file gives access to the strings without running code from the module. The
    // caller frees the handle.
    HMODULE LoadModule(const std::string& script)
    {
        WriteResourceLibrary(Host(u"C:\\Plugins\\render.rc"), script);
        return LoadLibraryExW(u"C:\\Plugins\\render.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }

    // The same four bytes are written under whatever type the case names, so a REG_BINARY value
    // differs from a valid one in its type alone.
    static void Store(const std::u16string& keyPath, const StoredValue& value)
    {
        win::ScopedKey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  key.out(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key.get(), value.name, 0, value.type, reinterpret_cast<const BYTE*>(&value.value),
                                 sizeof value.value),
                  ERROR_SUCCESS);
    }
};

TEST_P(StartupSettingsTest, AttachSetsTheLogFromTheSettingsKeyAndTheModuleName)
{
    const StartupCase& c = GetParam();
    // With a null path the key is not even created, which differs from a key without values.
    if (c.keyPath != nullptr)
        for (const StoredValue& value : c.values) Store(c.keyPath, value);
    HMODULE module = LoadModule(c.script);
    ASSERT_NE(module, nullptr);

    StartupSettings settings;
    ASSERT_TRUE(InitializeStartupSettings(module, &settings));

    EXPECT_EQ(settings.moduleFileName, u"render.dll");
    EXPECT_EQ(settings.debugLevel, c.expectedLevel);
    EXPECT_EQ(settings.maxHeapSize, c.expectedHeap);
    // The level must reach the log itself and not only the returned settings.
    EXPECT_EQ(DebugLogThreshold(), c.expectedLevel);
    EXPECT_EQ(DebugLogFileName(), u"render.dll");
    FreeLibrary(module);
}

// The doubled escaping is needed twice over: C++ turns four backslashes into two, and the resource
// script reads two as one, giving SOFTWARE\Example\Render.
const char* const kNamedKey = "STRINGTABLE BEGIN 1 \"SOFTWARE\\\\Example\\\\Render\" END\n";
const char* const kNoStrings = "STRINGTABLE BEGIN 7 \"other\" END\n";

// Once string one names a key, the system's own key is not consulted, even when the named key is
// absent: a level of 2 stored there yields 0. A level of 7 is turned off and not lowered to 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupSettingsTest,
    ::testing::Values(
        StartupCase{"KeyNamedByStringOne", kNamedKey, u"SOFTWARE\\Example\\Render",
                    {{u"DebugLevel", REG_DWORD, 5}, {u"MaxHeapSize", REG_DWORD, 0x200000}}, 5, 0x200000},
        StartupCase{"OwnKeyWithoutStringOne", kNoStrings, kStartupSettingsKey, {{u"DebugLevel", REG_DWORD, 3}}, 3,
                    0},
        StartupCase{"StringOneWinsOverOwnKey", kNamedKey, kStartupSettingsKey, {{u"DebugLevel", REG_DWORD, 2}}, 0,
                    0},
        StartupCase{"LevelAboveFiveIsOff", kNamedKey, u"SOFTWARE\\Example\\Render", {{u"DebugLevel", REG_DWORD, 7}},
                    0, 0},
        StartupCase{"ValueOfAnotherTypeIsOff", kNamedKey, u"SOFTWARE\\Example\\Render",
                    {{u"DebugLevel", REG_BINARY, 4}}, 0, 0},
        StartupCase{"NoKeyIsOff", kNamedKey, nullptr, {}, 0, 0}),
    testsupport::CaseName());

// Runs without a parameter, so GetParam must not be called here.
TEST_F(StartupSettingsTest, ModuleWithoutAPathFailsTheAttachAndSetsNothing)
{
    SetDebugLogThreshold(kLogWarn);
    // A recognisable name shows that a failed attach neither replaces nor clears what was set
    // before.
    SetDebugLogFileName(u"before.dll");
    HMODULE madeUp = reinterpret_cast<HMODULE>(static_cast<std::intptr_t>(0x7A5C));

    StartupSettings settings;
    EXPECT_FALSE(InitializeStartupSettings(madeUp, &settings));

    EXPECT_EQ(DebugLogThreshold(), kLogWarn);
    EXPECT_EQ(DebugLogFileName(), u"before.dll");
}

}  // namespace
}  // namespace Kvps
