/*
 * Exercises in-process COM activation from registry entry to unloading, using a small counter
 * server. A test first puts the server's code and its class registration in place, then
 * initialises COM on its thread, creates objects or a class factory, and checks through the module
 * list whether the server is still loaded. The per-thread initialisation count and the loaded
 * server outlive a single call, so the fixture clears both before and after each test. A
 * parameterised suite covers failed creation, where the caller must get a null object and no
 * server may stay behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "counter_server.h"
#include "machine/machine.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "win/com.h"
#include "win/modules.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/sysinfo.h"

namespace {

// Serves both as the registered path and as the name looked up in the module list, so the two must
// stay the same string for ServerLoaded to find what COM loaded.
constexpr const char16_t* kServerPath = u"C:\\Servers\\counter.dll";

// Undoes what a test left of COM on its thread, so that tests do not see
// each other's initialisations.
void LeaveCom()
{
    // Sixteen is well above the two successful initialisations a test here leaves open at most.
    // Surplus calls must have no effect: SetUp runs the whole loop too, and the next CoInitialize
    // still has to answer S_OK.
    for (int k = 0; k < 16; ++k) CoUninitialize();
    CoFreeUnusedLibraries();
}

class ComLibrary : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        testsupport::MachineTest::SetUp();
        LeaveCom();
    }
    void TearDown() override
    {
        // The reverse order of SetUp: COM lets go of the server while the base fixture's set-up is
        // still in place.
        LeaveCom();
        testsupport::MachineTest::TearDown();
    }

    // Puts the counter server's code beside C:\Servers\counter.dll and
    // registers its class with that path.
    void InstallServer(const std::u16string& registeredPath = kServerPath)
    {
        const std::string host = Host(u"C:\\Servers\\counter.so");
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        // Without overwrite_existing, copy_file throws when an earlier test has left the file
        // there.
        std::filesystem::copy_file(KVPF_COUNTER_SERVER, host, std::filesystem::copy_options::overwrite_existing);
        Register(CLSID_CounterServer, registeredPath);
    }

    static void Register(REFCLSID clsid, const std::u16string& path)
    {
        WCHAR text[40];
        // A GUID in braces takes 38 characters, and the returned count includes the terminator,
        // hence 39 in a buffer of 40. ASSERT_EQ returns from this function alone, so a failure
        // here is recorded but does not stop the calling test.
        ASSERT_EQ(StringFromGUID2(clsid, text, 40), 39);
        const std::u16string key = u"CLSID\\" + std::u16string(text) + u"\\InprocServer32";
        HKEY raw = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
                  ERROR_SUCCESS);
        win::ScopedKey hold(raw);
        // The null name writes the key's default value, which is where COM looks for the server
        // path. The size is in bytes with the terminator: the 22 characters of kServerPath give
        // (22 + 1) * 2 = 46.
        ASSERT_EQ(RegSetValueExW(raw, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                 static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
    }

    // GetModuleHandleW adds no reference to the module, so asking does not itself keep the server
    // loaded.
    static bool ServerLoaded() { return GetModuleHandleW(kServerPath) != nullptr; }
};

TEST_F(ComLibrary, InitialisationIsCountedPerThreadAndKeepsItsModel)
{
    struct Step {
        const char* what;
        DWORD model;
        HRESULT expected;
    };
    const Step steps[] = {
        {"first", COINIT_APARTMENTTHREADED, S_OK},
        {"again with the same model", COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE, S_FALSE},
        {"the other model", COINIT_MULTITHREADED, RPC_E_CHANGED_MODE},
        {"an unknown flag", COINIT_APARTMENTTHREADED | 0x100u, E_INVALIDARG},
    };
    for (const Step& s : steps) EXPECT_EQ(CoInitializeEx(nullptr, s.model), s.expected) << s.what;
    EXPECT_EQ(CoInitialize(reinterpret_cast<LPVOID>(1)), E_INVALIDARG) << "reserved must be null";

    // Two successful calls need two CoUninitialize before the model can change.
    CoUninitialize();
    // The refused calls added nothing to the count, so one CoUninitialize takes it from 2 to 1 and
    // the apartment model still holds.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);

    HRESULT onOtherThread = E_FAIL;
    // This thread is now multithreaded, yet the new one may choose the apartment model. The join
    // comes before the check, so the result is complete when it is read.
    std::thread([&] {
        onOtherThread = CoInitialize(nullptr);
        CoUninitialize();
    }).join();
    EXPECT_EQ(onOtherThread, S_OK) << "another thread starts without COM";
}

TEST_F(ComLibrary, ARegisteredClassIsCreatedUsedReleasedAndItsServerUnloaded)
{
    InstallServer();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    win::ScopedInterface<ICounter> counter;
    ASSERT_EQ(CoCreateInstance(CLSID_CounterServer, nullptr, CLSCTX_INPROC_SERVER, IID_ICounter, counter.outVoid()), S_OK);
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->Next(), 1);
    EXPECT_EQ(counter->Next(), 2);
    EXPECT_EQ(counter->LiveObjects(), 1);

    win::ScopedInterface<ICounter> second;
    ASSERT_EQ(CoCreateInstance(CLSID_CounterServer, nullptr, CLSCTX_ALL, IID_ICounter, second.outVoid()), S_OK);
    EXPECT_EQ(second->Next(), 1) << "a new object of its own";
    EXPECT_EQ(second->LiveObjects(), 2) << "both objects come from the one loaded server";
    second.reset();

    // Releasing the second object leaves the first one alive, so the server has to refuse to
    // unload at this point.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ServerLoaded()) << "an object is still alive";
    counter.reset();
    ASSERT_TRUE(ServerLoaded()) << "COM keeps the server until it is asked";
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ServerLoaded());
}

TEST_F(ComLibrary, ALockedServerStaysLoadedUntilUnlocked)
{
    InstallServer();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    win::ScopedInterface<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_CounterServer, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.outVoid()),
              S_OK);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    // With the factory released and no object created, the lock is the one thing left that can
    // hold the server.
    factory.reset();
    CoFreeUnusedLibraries();
    ASSERT_TRUE(ServerLoaded());
    // The server is still loaded, so this factory comes from the same module and its
    // LockServer(FALSE) balances the earlier TRUE.
    ASSERT_EQ(CoGetClassObject(CLSID_CounterServer, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.outVoid()),
              S_OK);
    factory->LockServer(FALSE);
    factory.reset();
    // CoFreeUnusedLibraries is left out on purpose, so that the unloading has to come from
    // CoUninitialize itself.
    CoUninitialize();
    EXPECT_FALSE(ServerLoaded()) << "the thread's last CoUninitialize frees what can go";
}

TEST_F(ComLibrary, TheServerExportsOnlyItsThreeEntryPoints)
{
    InstallServer();
    win::ScopedModule server(LoadLibraryW(kServerPath));
    ASSERT_TRUE(server) << GetLastError();
    for (const char* name : {"DllMain", "DllGetClassObject", "DllCanUnloadNow"})
        EXPECT_NE(GetProcAddress(server.get(), name), nullptr) << name;
    // Clearing the error first means the code checked below was set by this failed lookup and is
    // not left over from before.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(server.get(), "CounterServerLiveObjects"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

// {0D1E2F30-0000-4000-8000-00000000C0DE}
constexpr CLSID kUnregistered = {0x0D1E2F30, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0xC0, 0xDE}};
// {0D1E2F31-0000-4000-8000-00000000C0DE}
constexpr CLSID kRegisteredWithoutFile = {0x0D1E2F31, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0xC0, 0xDE}};

// One row of the failure table. With initialised false the thread enters the call without COM;
// outer asks for aggregation by passing a non-null outer object.
struct CreateFailure {
    const char* name;
    bool initialised;
    const CLSID* clsid;
    DWORD context;
    bool outer;
    const IID* iid;
    HRESULT expected;
};

class ComCreateFailure : public ComLibrary, public ::testing::WithParamInterface<CreateFailure> {};

TEST_P(ComCreateFailure, AnswersTheRealCodeAndLeavesNoObject)
{
    const CreateFailure& c = GetParam();
    InstallServer();
    Register(kRegisteredWithoutFile, u"C:\\Servers\\missing.dll");
    if (c.initialised) {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
    }
    // Both pointers are markers that the test does not dereference. Starting object at a non-null
    // value proves that the failing call itself wrote null to it.
    ICounter* object = reinterpret_cast<ICounter*>(0x1);
    IUnknown* outer = c.outer ? reinterpret_cast<IUnknown*>(0x2) : nullptr;
    EXPECT_EQ(CoCreateInstance(*c.clsid, outer, c.context, *c.iid, reinterpret_cast<void**>(&object)), c.expected);
    EXPECT_EQ(object, nullptr);
    // Some failures, such as a refused interface, can come after the server was loaded. This gives
    // COM its chance to drop it before the check.
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ServerLoaded()) << "a failed creation keeps no server loaded";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComCreateFailure,
    ::testing::Values(
        CreateFailure{"NotInitialised", false, &CLSID_CounterServer, CLSCTX_INPROC_SERVER, false, &IID_ICounter,
                      CO_E_NOTINITIALIZED},
        CreateFailure{"Unregistered", true, &kUnregistered, CLSCTX_INPROC_SERVER, false, &IID_ICounter,
                      REGDB_E_CLASSNOTREG},
        CreateFailure{"OnlyALocalServerAskedFor", true, &CLSID_CounterServer, CLSCTX_LOCAL_SERVER, false,
                      &IID_ICounter, REGDB_E_CLASSNOTREG},
        CreateFailure{"ServerFileMissing", true, &kRegisteredWithoutFile, CLSCTX_INPROC_SERVER, false, &IID_ICounter,
                      HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
        CreateFailure{"Aggregation", true, &CLSID_CounterServer, CLSCTX_INPROC_SERVER, true, &IID_ICounter,
                      CLASS_E_NOAGGREGATION},
        CreateFailure{"InterfaceTheClassLacks", true, &CLSID_CounterServer, CLSCTX_INPROC_SERVER, false,
                      &IID_IClassFactory, E_NOINTERFACE}),
    testsupport::CaseName());

TEST_F(ComLibrary, AFaultSwitchFailsCreationWithTheArmedError)
{
    InstallServer();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // The class is properly installed, so the failure can come from the armed fault alone. The
    // Win32 code reaches the caller wrapped as an HRESULT.
    machine::SetFault("CoCreateInstance", ERROR_NOT_ENOUGH_MEMORY, 1);
    ICounter* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_CounterServer, nullptr, CLSCTX_INPROC_SERVER, IID_ICounter,
                               reinterpret_cast<void**>(&object)),
              HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_CounterServer, nullptr, CLSCTX_INPROC_SERVER, IID_ICounter,
                               reinterpret_cast<void**>(&object)),
              S_OK)
        << "the fault was armed for one call";
    ASSERT_NE(object, nullptr);
    // A raw pointer has no owner to release it, so the reference is given back by hand; otherwise
    // the object would keep the server loaded into TearDown.
    object->Release();
}

}  // namespace
