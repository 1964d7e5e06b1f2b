/*
 * Checks how libraries are found, shared by reference count, asked for exports and strings, and
 * released. The module tests use three sources: a system module registered by this program,
 * resource scripts written below the machine's drive folder, and a real shared library linked into
 * that folder. Each successful load adds a reference that must be matched by FreeLibrary, and
 * after the last one the handle must be refused. The socket tests reach their functions only
 * through GetProcAddress, and most of them must succeed in a startup call before the other
 * functions work.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/modules.h"
#include "win/resources.h"
#include "win/winsock.h"

namespace {

int WINAPI Answer() { return 42; }

// Being at namespace scope, the registration exists before the tests run. Its spelling of the name
// is the one GetModuleFileNameW reports, however a caller writes it.
const machine::SystemModuleRegistration kTestModule{u"KvpfTest.dll", {{"Answer", machine::ExportOf(&Answer)}}};

using Modules = testsupport::MachineTest;

TEST_F(Modules, SystemLibrariesAreFoundByNameWithoutCaseOrExtension)
{
    HMODULE a = LoadLibraryW(u"kvpftest");
    ASSERT_NE(a, nullptr);
    // A name without an extension and a full path in capitals lead to the same module. Each load
    // counts, so both a and b are freed at the end although they are equal.
    HMODULE b = LoadLibraryExW(u"C:\\WINDOWS\\system32\\KVPFTEST.DLL", nullptr, 0);
    EXPECT_EQ(a, b);
    auto answer = machine::ProcAs<int(WINAPI*)()>(GetProcAddress(a, "Answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    // Export names, unlike module names, are matched with case. The lookup by ordinal 1 fails too,
    // because this module registers its function by name.
    EXPECT_EQ(GetProcAddress(a, "answer"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(a, MAKEINTRESOURCEA(1)), nullptr);

    WCHAR path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(a, path, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(path), u"C:\\Windows\\System32\\KvpfTest.dll");
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_TRUE(FreeLibrary(b));
}

TEST_F(Modules, FreeLibraryCountsReferencesAndRefusesStaleHandles)
{
    HMODULE first = LoadLibraryW(u"kvpftest.dll");
    HMODULE second = LoadLibraryW(u"kvpftest.dll");
    ASSERT_EQ(first, second);
    // Asking for the handle adds no reference. The count is 2 from the loads, so the first free
    // leaves 1 and the second unloads the module.
    EXPECT_EQ(GetModuleHandleW(u"KVPFTEST.dll"), first);

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleW(u"kvpftest"), first) << "one reference is left";
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleW(u"kvpftest"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    // `first` still holds the old value, but it no longer names a loaded module. Freeing it,
    // looking up an export and asking for its path must all fail.
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(first, "Answer"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    WCHAR path[8];
    EXPECT_EQ(GetModuleFileNameW(first, path, 8), 0u);
}

TEST_F(Modules, MissingLibrariesAndBadArgumentsFailAsOnWindows)
{
    EXPECT_EQ(LoadLibraryW(u"nosuch.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryExW(u"C:\\Drivers\\nosuch.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // This module would load otherwise, so the error can only come from the fault, which is set
    // for one call.
    machine::SetFault("LoadLibraryW", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(LoadLibraryW(u"kvpftest.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(Modules, DataFileLoadsShareTheLibraryUntilTheLastFree)
{
    // The resource script stands in for the library: Res.rc is what a load of res.dll finds, and
    // its string table becomes the module's strings.
    WriteResourceLibrary(Root() + "/drive_c/Drivers/Res.rc", "STRINGTABLE BEGIN 1 \"one\" END\n");
    HMODULE a = LoadLibraryExW(u"C:\\drivers\\res.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // Case, a doubled separator and different load flags do not make a second module. Both loads
    // share one handle and hold two references.
    HMODULE b = LoadLibraryExW(u"C:\\Drivers\\\\RES.DLL", nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(a, nullptr) << machine::LastResourceError();
    EXPECT_EQ(a, b);
    WCHAR path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(b, path, MAX_PATH), 0u);
    // The path keeps the spelling of the first load, not that of the second load or of the file on
    // disk.
    EXPECT_EQ(std::u16string(path), u"C:\\drivers\\res.dll");
    EXPECT_EQ(GetModuleHandleW(u"c:/DRIVERS//res.dll"), a);
    EXPECT_TRUE(FreeLibrary(a));
    WCHAR text[8];
    // The reference held through b keeps the strings readable after a is freed; only the second
    // free makes the handle stale.
    EXPECT_EQ(LoadStringW(b, 1, text, 8), 3);
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_EQ(LoadStringW(b, 1, text, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(Modules, SystemLibrariesTakeTheirTextsFromTheSystemFolder)
{
    // printui.rc supplies printui.dll and en-US/printui.dll.rc supplies printui.dll.mui. They are
    // separate modules with their own string numbers.
    WriteResourceLibrary(Root() + "/drive_c/Windows/System32/printui.rc", "STRINGTABLE BEGIN 18026 \"Printing Defaults\" END\n");
    WriteResourceLibrary(Root() + "/drive_c/Windows/System32/en-US/printui.dll.rc", "STRINGTABLE BEGIN 15382 \"&& Printing Defaults\" END\n");
    HMODULE bare = LoadLibraryExW(u"printui.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(bare, nullptr) << machine::LastResourceError();
    // The bare name was resolved to the system folder, so the full path gives the same handle.
    // That makes two references, which is why bare is freed twice below.
    EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\System32\\printui.dll"), bare);
    WCHAR text[64];
    EXPECT_EQ(LoadStringW(bare, 18026, text, 64), 17);
    HMODULE mui = LoadLibraryW(u"C:\\Windows\\System32\\en-US\\printui.dll.mui");
    ASSERT_NE(mui, nullptr);
    // LoadStringW keeps the doubled ampersand: "&& " adds 3 to the 17 characters of "Printing
    // Defaults". Skipping those 3 leaves the plain text.
    EXPECT_EQ(LoadStringW(mui, 15382, text, 64), 20);
    EXPECT_EQ(std::u16string(text + 3), u"Printing Defaults");
    FreeLibrary(mui);
    FreeLibrary(bare);
    FreeLibrary(bare);
}

TEST_F(Modules, SharedLibrariesAreLoadedWithTheirExports)
{
    Dl_info info{};
    // Finds the file that holds the C library's cos, so the test needs no library of its own. The
    // cast picks the double version, because cos is overloaded and an address needs one exact
    // function.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&::cos)), &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    std::filesystem::create_directories(Root() + "/drive_c/Helpers");
    // The link target is resolved to the real file first, so the link does not depend on another
    // link. The script beside it gives the same module its strings.
    std::filesystem::create_symlink(std::filesystem::canonical(info.dli_fname), Root() + "/drive_c/Helpers/mathlib.so");
    WriteResourceLibrary(Root() + "/drive_c/Helpers/mathlib.rc", "STRINGTABLE BEGIN 1 \"math\" END\n");

    // The request for MathLib.dll must find mathlib.so, which differs in both case and extension.
    HMODULE byDll = LoadLibraryW(u"C:\\Helpers\\MathLib.dll");
    ASSERT_NE(byDll, nullptr);
    auto cosine = machine::ProcAs<double (*)(double)>(GetProcAddress(byDll, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    WCHAR text[8];
    EXPECT_EQ(LoadStringW(byDll, 1, text, 8), 4);
    EXPECT_TRUE(FreeLibrary(byDll));

    // byDll was released above, so this load stands alone. As a data file the library offers no
    // exports, even though the same file gave cos before.
    HMODULE asData = LoadLibraryExW(u"C:\\Helpers\\mathlib.so", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(asData, nullptr);
    EXPECT_EQ(GetProcAddress(asData, "cos"), nullptr) << "no code is loaded for a data file";
    EXPECT_TRUE(FreeLibrary(asData));
}

TEST_F(Modules, ProgramModuleIsAlwaysThere)
{
    HMODULE self = GetModuleHandleW(nullptr);
    ASSERT_NE(self, nullptr);
    WCHAR path[MAX_PATH];
    EXPECT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    EXPECT_EQ(FindResourceW(self, MAKEINTRESOURCEW(1), RT_STRING), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
    // The program can be named by its own handle or by null. Answer is compiled into this program,
    // but it is registered only as an export of the test module.
    for (HMODULE program : {self, HMODULE{nullptr}}) {
        EXPECT_EQ(GetProcAddress(program, "Answer"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << "the program has no such export";
    }
}

// The socket library as the driver reaches it: by name at run time.
class SocketLibrary : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        testsupport::MachineTest::SetUp();
        ws2_ = LoadLibraryW(u"Ws2_32");
        // A fatal failure here makes the test framework skip the test body, so the tests may call
        // startup_ and cleanup_ without checking them again.
        ASSERT_NE(ws2_, nullptr);
        startup_ = Proc<LPFN_WSASTARTUP>("WSAStartup");
        cleanup_ = Proc<LPFN_WSACLEANUP>("WSACleanup");
        ASSERT_NE(startup_, nullptr);
        ASSERT_NE(cleanup_, nullptr);
    }
    void TearDown() override
    {
        FreeLibrary(ws2_);
        testsupport::MachineTest::TearDown();
    }
    // Looks up an export and casts it to F. Nothing compares F with the real function, so its
    // signature and calling convention must match the export exactly.
    template <class F>
    F Proc(const char* name)
    {
        return machine::ProcAs<F>(GetProcAddress(ws2_, name));
    }

    HMODULE ws2_ = nullptr;
    LPFN_WSASTARTUP startup_ = nullptr;
    LPFN_WSACLEANUP cleanup_ = nullptr;
};

TEST_F(SocketLibrary, GetHostNameGivesTheHostsNameAfterStartup)
{
    auto gethostname = Proc<LPFN_GETHOSTNAME>("gethostname");
    auto lastError = Proc<LPFN_WSAGETLASTERROR>("WSAGetLastError");
    ASSERT_NE(gethostname, nullptr);
    char name[260];
    // No startup has succeeded yet, so the call must fail before it looks for a name.
    EXPECT_EQ(gethostname(name, sizeof name), SOCKET_ERROR);
    EXPECT_EQ(lastError(), WSANOTINITIALISED);

    WSADATA data;
    ASSERT_EQ(startup_(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    ASSERT_EQ(gethostname(name, sizeof name), 0);
    char expected[260] = {};
    // The local variable hides the C function, hence the leading colons. Passing one byte less
    // than the size keeps the last zero as a terminator even if the name is cut.
    ASSERT_EQ(::gethostname(expected, sizeof expected - 1), 0);
    EXPECT_STREQ(name, expected);

    // A single byte has room for the terminator alone, so the name cannot fit.
    EXPECT_EQ(gethostname(name, 1), SOCKET_ERROR);
    EXPECT_EQ(lastError(), WSAEFAULT);
    // One startup allows one cleanup. The second finds nothing to undo and leaves the library
    // uninitialised.
    EXPECT_EQ(cleanup_(), 0);
    EXPECT_EQ(cleanup_(), SOCKET_ERROR);
    EXPECT_EQ(lastError(), WSANOTINITIALISED);
}

TEST_F(SocketLibrary, StartupGrantsAtMostVersionTwoTwo)
{
    WSADATA data;
    // MAKEWORD takes the major version first. A request for 3.0 is lowered to 2.2, 1.1 is granted
    // as asked and 0.9 is refused. Only the two granted calls count, so two cleanups follow.
    ASSERT_EQ(startup_(MAKEWORD(3, 0), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    ASSERT_EQ(startup_(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    EXPECT_EQ(startup_(MAKEWORD(0, 9), &data), WSAVERNOTSUPPORTED);
    EXPECT_EQ(cleanup_(), 0);
    EXPECT_EQ(cleanup_(), 0);
}

TEST_F(SocketLibrary, AddressesResolveAndFormatNumerically)
{
    auto getaddrinfo = Proc<LPFN_GETADDRINFO>("getaddrinfo");
    auto freeaddrinfo = Proc<LPFN_FREEADDRINFO>("freeaddrinfo");
    auto getnameinfo = Proc<LPFN_GETNAMEINFO>("getnameinfo");
    auto getAddrInfoW = Proc<LPFN_GETADDRINFOW>("GetAddrInfoW");
    auto freeAddrInfoW = Proc<LPFN_FREEADDRINFOW>("FreeAddrInfoW");
    auto inetNtop = Proc<LPFN_INET_NTOP>("inet_ntop");
    auto inetAddr = Proc<LPFN_INET_ADDR>("inet_addr");
    auto inetNtoa = Proc<LPFN_INET_NTOA>("inet_ntoa");
    WSADATA data;
    ASSERT_EQ(startup_(MAKEWORD(2, 2), &data), 0);

    ADDRINFOA hints{};
    // AI_NUMERICHOST accepts written addresses only, so no name server is asked and the test does
    // not depend on a network.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    hints.ai_family = AF_INET6;
    ADDRINFOA* result = nullptr;
    ASSERT_EQ(getaddrinfo("fe80::1:2", nullptr, &hints, &result), 0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ai_family, AF_INET6);
    SOCKADDR_IN6 in6;
    // Copying the address into a proper structure avoids reading it through a pointer of another
    // type. The first of its 16 bytes is 0xFE and the last is 2, from the final group.
    std::memcpy(&in6, result->ai_addr, sizeof in6);
    EXPECT_EQ(in6.sin6_addr.s6_addr[0], 0xFE);
    EXPECT_EQ(in6.sin6_addr.s6_addr[15], 2);
    char text[NI_MAXHOST];
    ASSERT_EQ(getnameinfo(result->ai_addr, static_cast<int>(result->ai_addrlen), text, sizeof text, nullptr, 0,
                          NI_NUMERICHOST),
              0);
    EXPECT_STREQ(text, "fe80::1:2");
    char small[4];
    // The text needs 9 characters and a terminator, so a buffer of 4 must be refused.
    EXPECT_EQ(inetNtop(AF_INET6, &in6.sin6_addr, small, sizeof small), nullptr);
    freeaddrinfo(result);

    EXPECT_NE(getaddrinfo("not an address", nullptr, &hints, &result), 0);
    // result still held the address of the freed list before this call, so a failed lookup must
    // reset it to null.
    EXPECT_EQ(result, nullptr);

    ADDRINFOW wideHints{};
    wideHints.ai_flags = AI_NUMERICHOST;
    wideHints.ai_family = AF_INET;
    ADDRINFOW* wide = nullptr;
    ASSERT_EQ(getAddrInfoW(u"192.0.2.7", nullptr, &wideHints, &wide), 0);
    SOCKADDR_IN in;
    std::memcpy(&in, wide->ai_addr, sizeof in);
    EXPECT_STREQ(inetNtoa(in.sin_addr), "192.0.2.7");
    // inet_addr gives the address in network byte order, the same form as s_addr, so the two
    // compare directly.
    EXPECT_EQ(in.sin_addr.s_addr, inetAddr("192.0.2.7"));
    // Each part must fit in a byte; 300 does not, so the whole address is rejected.
    EXPECT_EQ(inetAddr("300.1.1.1"), INADDR_NONE);
    freeAddrInfoW(wide);
    EXPECT_EQ(cleanup_(), 0);
}

TEST_F(SocketLibrary, EveryExportTheDriverLooksUpIsThere)
{
    // The check goes on after a failure, so one run names every missing export.
    for (const char* name : {"WSAStartup", "WSACleanup", "gethostname", "gethostbyname", "inet_ntoa", "inet_addr",
                             "getaddrinfo", "getnameinfo", "freeaddrinfo", "GetAddrInfoW", "FreeAddrInfoW",
                             "inet_ntop", "WSAGetLastError"})
        EXPECT_NE(GetProcAddress(ws2_, name), nullptr) << name;
}

}  // namespace
