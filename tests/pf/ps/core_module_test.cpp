// The rendering plug-in's module: its exports, the class factory, the
// module object count and the process attach that reads the module's
// settings key.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/memory.h"
#include "core_fixture.h"
#include "kvps_rm32_dllentry.h"
#include "machine/machine.h"
#include "pluginclassfactory.h"
#include "renderingunknown.h"
#include "support/levellog.h"
#include "support/machine_fixture.h"
#include "win/modules.h"
#include "win/printoem.h"
#include "win/registry.h"
#include "win/scoped.h"

namespace {

using Kvpf::ModuleObjectCount;

// ----- Exports and the class factory --------------------------------------------

TEST(RenderModuleExports, ServesOnlyTheRenderingClass)
{
    // Compared with the count at the end, so a refused class must not leave an object behind.
    const LONG before = ModuleObjectCount();
    // Starts out non-null so that the null check below proves the call cleared it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(DllGetClassObject(CLSID_OEMUI, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(ModuleObjectCount(), before);
}

TEST(RenderModuleExports, FactoryViewsKeepTheModuleLoadedUntilReleased)
{
    struct Case {
        const char* name;
        IID iid;
    };
    for (const Case& c : {Case{"IUnknown", IID_IUnknown}, Case{"IClassFactory", IID_IClassFactory}}) {
        SCOPED_TRACE(c.name);
        // The count belongs to the whole process, so an object leaked by an earlier test would
        // show up here.
        ASSERT_EQ(ModuleObjectCount(), 0);
        void* object = nullptr;
        ASSERT_EQ(DllGetClassObject(CLSID_OEMRENDER, c.iid, &object), S_OK);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(ModuleObjectCount(), 1);
        EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
        auto* unknown = static_cast<IUnknown*>(object);
        // Both views answer each other and share one reference count.
        void* other = nullptr;
        // Asks each view for the other interface. The shared count goes from 1 to 2 with
        // QueryInterface, back to 1 when the second view is released and to 0 with the first,
        // which also frees the module.
        const IID otherIid = c.iid == IID_IUnknown ? IID_IClassFactory : IID_IUnknown;
        ASSERT_EQ(unknown->QueryInterface(otherIid, &other), S_OK);
        EXPECT_EQ(static_cast<IUnknown*>(other)->Release(), 1u);
        EXPECT_EQ(unknown->Release(), 0u);
        EXPECT_EQ(ModuleObjectCount(), 0);
        EXPECT_EQ(DllCanUnloadNow(), S_OK);
    }
}

// The lock is counted for the module, not for the factory that set it: it outlasts the first
// factory's release, and a second factory can lift it. Every LockServer(TRUE) needs its
// LockServer(FALSE), or later tests find the module still held.
TEST(RenderModuleExports, LockServerHoldsTheModuleWithoutObjects)
{
    ASSERT_EQ(ModuleObjectCount(), 0);
    void* object = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_OEMRENDER, IID_IClassFactory, &object), S_OK);
    auto* factory = static_cast<IClassFactory*>(object);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    // A factory of its own undoes the lock.
    ASSERT_EQ(DllGetClassObject(CLSID_OEMRENDER, IID_IClassFactory, &object), S_OK);
    factory = static_cast<IClassFactory*>(object);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(RenderModuleExports, FactoryBuildsTheRenderingSystemAndRefusesAggregation)
{
    ASSERT_EQ(ModuleObjectCount(), 0);
    // Created directly, not through DllGetClassObject, but it counts as a module object all the
    // same.
    Kvpf::PluginClassFactory* factory = new Kvpf::PluginClassFactory();
    void* object = reinterpret_cast<void*>(1);
    // Serves only as a non-null outer object; with no plug-in behind it, nothing may be written
    // through it.
    rendertest::FakeCoreOutput outer(nullptr);
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IPrintOemPS2, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);

    // The rendering system does not serve this interface, so the instance made for the request
    // must go away again; the count of 1 below is the factory alone.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(ModuleObjectCount(), 1) << "an object that serves nothing asked for is gone again";

    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemPS2, &object), S_OK);
    auto* plugin = static_cast<IPrintOemPS2*>(object);
    // The factory and the new rendering system.
    EXPECT_EQ(ModuleObjectCount(), 2);
    DWORD signature = 0;
    DWORD needed = 0;
    EXPECT_EQ(plugin->GetInfo(OEMGI_GETSIGNATURE, &signature, sizeof signature, &needed), S_OK);
    EXPECT_EQ(signature, 0x4B565046u);
    EXPECT_EQ(plugin->Release(), 0u);
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(ModuleObjectCount(), 0);
}

TEST(RenderModuleExports, ThreadNotificationsDoNothing)
{
    EXPECT_EQ(DllMain(nullptr, DLL_THREAD_ATTACH, nullptr), TRUE);
    EXPECT_EQ(DllMain(nullptr, DLL_THREAD_DETACH, nullptr), TRUE);
    // Still no private heap: thread notifications must not run the setup that belongs to the
    // process attach.
    EXPECT_EQ(Kvpf::GetPrivateHeap(), nullptr);
}

// ----- Process attach ------------------------------------------------------------------

constexpr const char16_t* kSettingsKey = u"SOFTWARE\\Test\\Render Settings";

class RenderProcessAttachTest : public testsupport::MachineTest {
protected:
    void TearDown() override
    {
        // Heap and log threshold are process-wide, so they are reset here even when a test stopped
        // halfway. A test may have ended the process state itself already, so a second call has to
        // be harmless.
        Kvpf::TerminateProcess();
        Kvps::SetDebugLogThreshold(0);
        MachineTest::TearDown();
    }

    // A module whose string 1 names the settings key (a resource library
    // at C:\drv\<name>.dll).
    HMODULE KeyedModule(const std::string& name)
    {
        // The backslashes are escaped twice: four in this source are two in the resource file and
        // one in the loaded string, which then equals kSettingsKey.
        WriteResourceLibrary(Host(u"C:\\drv\\") + name + ".rc",
                             "STRINGTABLE BEGIN 1 \"SOFTWARE\\\\Test\\\\Render Settings\" END\n");
        // Widens the name char by char, which is right for ASCII names only.
        const std::u16string path = u"C:\\drv\\" + std::u16string(name.begin(), name.end()) + u".dll";
        return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }

    // ASSERT_EQ needs a function returning void, and a failure leaves only this helper; the
    // calling test goes on.
    static void SetValue(const char16_t* name, DWORD value)
    {
        win::ScopedKey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(),
                                  nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_SUCCESS);
    }
};

TEST_F(RenderProcessAttachTest, DebugLevelOfTheSettingsKeyCountsFromOneToFive)
{
    struct Case {
        const char* name;
        std::optional<DWORD> stored;
        DWORD level;
    };
    // Values outside 1 to 5 switch the log off and are not clamped: 7 gives level 0, not 5.
    const Case cases[] = {
        {"five", 5, 5},
        {"one", 1, 1},
        {"seven", 7, 0},
        {"zero", 0, 0},
        {"missing", std::nullopt, 0},
    };
    HMODULE module = KeyedModule("keyed");
    ASSERT_NE(module, nullptr) << machine::LastResourceError();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous round stored; otherwise "missing" would read the 0 left by the
        // round before.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSettingsKey);
        if (c.stored) SetValue(u"DebugLevel", *c.stored);
        ASSERT_TRUE(Kvpf::InitializeProcess(module));
        EXPECT_EQ(Kvpf::ModuleDebugLevel(), c.level);
        EXPECT_EQ(Kvps::DebugLogThreshold(), static_cast<std::int32_t>(c.level));
        EXPECT_EQ(Kvpf::ModuleFileName(), u"keyed.dll");
        // The raw read does not apply the range: the stored 7 comes back as 7 although the level
        // is 0. A missing value reads as 0.
        EXPECT_EQ(Kvpf::ReadRegistryDword(u"DebugLevel"), c.stored.value_or(0));
        // Ends the round, so that the next InitializeProcess reads the key afresh.
        Kvpf::TerminateProcess();
        EXPECT_EQ(Kvpf::GetPrivateHeap(), nullptr);
    }
}

TEST_F(RenderProcessAttachTest, MaxHeapSizeBoundsThePrivateHeap)
{
    HMODULE module = KeyedModule("keyed");
    ASSERT_NE(module, nullptr) << machine::LastResourceError();
    // 0x40000 is 256 KB: the block of 0x1000 (4 KB) fits, the one of 0x80000 (512 KB) exceeds the
    // whole heap and must come back null.
    SetValue(u"MaxHeapSize", 0x40000);
    ASSERT_TRUE(Kvpf::InitializeProcess(module));
    Kvpf::MemBlock* small = Kvpf::allocMemBlock(nullptr, 0x1000);
    EXPECT_NE(small, nullptr);
    EXPECT_EQ(Kvpf::allocMemBlock(nullptr, 0x80000), nullptr);
    // Freed before TerminateProcess takes the heap away.
    Kvpf::freeMemBlock(small);

    // Without a limit the heap grows.
    Kvpf::TerminateProcess();
    // The limit is read at initialisation, so the new value needs the restart around it. Zero
    // means no limit, and 0x800000 (8 MB) must then succeed.
    SetValue(u"MaxHeapSize", 0);
    ASSERT_TRUE(Kvpf::InitializeProcess(module));
    Kvpf::MemBlock* large = Kvpf::allocMemBlock(nullptr, 0x800000);
    EXPECT_NE(large, nullptr);
    Kvpf::freeMemBlock(large);
}

#ifdef KVPF_RENDER_PLUGIN
// The delivered module, copied with a resource file that gives it string 1:
// its attach reads the key and switches its log on.
TEST_F(RenderProcessAttachTest, DeliveredModuleWithAKeyWritesItsLog)
{
    const std::string folder = Host(u"C:\\drv\\");
    // copy_file does not create missing folders.
    std::filesystem::create_directories(folder);
    // The copy shares its base name with the resource file written next, which is how it comes by
    // its string 1.
    std::filesystem::copy_file(KVPF_RENDER_PLUGIN, folder + "renderkeyed.so");
    WriteResourceLibrary(folder + "renderkeyed.rc",
                         "STRINGTABLE BEGIN 1 \"SOFTWARE\\\\Test\\\\Render Settings\" END\n");
    // Stored before the load because the attach reads it; 4 lies within the accepted levels.
    SetValue(u"DebugLevel", 4);

    HMODULE module = LoadLibraryW(u"C:\\drv\\renderkeyed.so");
    ASSERT_NE(module, nullptr) << GetLastError();
    auto getClassObject = machine::ProcAs<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    void* object = nullptr;
    // The refused class is what makes the module write the message looked for below.
    EXPECT_EQ(getClassObject(CLSID_OEMUI, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_TRUE(FreeLibrary(module));

    // Read after the module is unloaded. The log's name is the module's file name with ".log"
    // added.
    const std::string log = ReadHostFile(Host(testsupport::TempFolder() + u"renderkeyed.so.log"));
    EXPECT_NE(log.find("unsupported class id."), std::string::npos) << log;
}
#endif

}  // namespace
