/*
 * Checks the print spooler interface of a machine whose state lives under a host folder: drivers,
 * printers and their data, jobs, change notifications and the narrow record forms. The fixture
 * writes driver files into that machine, and its helpers build on one another, since a printer
 * needs an installed driver and a handle needs a printer. Reads go through the size protocol into
 * a byte block; the fixed record is copied out while its string pointers still lead into the
 * block, so the block must outlive them. Because the state is on disk, forked children can change
 * it and tests can look at it through host paths.
 */
#include "win/spooler.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>
#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "support/size_protocol.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/threads.h"

namespace {

constexpr const char16_t* kDriver = u"KVPF Sample PS";
constexpr const char16_t* kPrinter = u"Office Printer";
constexpr const char16_t* kVersionFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

// Walks a list of zero-terminated strings that ends with an empty one: a, 0, b, 0, 0 gives two
// items. The step is the string's length plus one for its zero. A null pointer or a list that
// starts with a zero gives no items, and an empty string can never be an item because it is the
// end mark.
std::vector<std::u16string> MultiSz(const WCHAR* list)
{
    std::vector<std::u16string> items;
    for (const WCHAR* p = list; p != nullptr && *p != 0; p += std::char_traits<char16_t>::length(p) + 1)
        items.emplace_back(p);
    return items;
}

class SpoolerTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        testsupport::MachineTest::SetUp();
        // InstallDriver names its files without a folder, so their sources are placed here, one
        // level above the version folder they are copied to. Each file's content carries its own
        // name, which lets a test tell which file a copy came from.
        for (const char* file : {"kvpsdrv.dll", "kvpsui.dll", "model.ppd", "model.dxd", "model.cfg", "help.chm"})
            WriteHostFile(Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\" + machine::FromUtf8(file)),
                          std::string("contents of ") + file);
    }

    // Registers kDriver, or replaces its record when it is installed already; tests call it again
    // with other dependents to change the driver. The dependents must end with two zeros. A
    // literal supplies the second one itself, which is why the lists here are written with a
    // single closing \0.
    BOOL InstallDriver(const char16_t* dependents = u"model.dxd\0model.cfg\0")
    {
        // The literal carries inner zeros: take everything up to the double zero.
        const char16_t* end = dependents;
        while (*end != 0) end += std::char_traits<char16_t>::length(end) + 1;
        // The loop leaves end on the zero of the closing empty string, so end + 1 takes that zero
        // along. For "model.dxd\0" this is nine letters and two zeros, eleven characters.
        // Constructing from the pointer alone would stop at the first zero and lose the later
        // names and the end mark.
        std::u16string list(dependents, end + 1);
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = const_cast<LPWSTR>(kDriver);
        info.pEnvironment = const_cast<LPWSTR>(u"Windows x64");
        info.pDriverPath = const_cast<LPWSTR>(u"kvpsdrv.dll");
        info.pDataFile = const_cast<LPWSTR>(u"model.ppd");
        info.pConfigFile = const_cast<LPWSTR>(u"kvpsui.dll");
        info.pHelpFile = const_cast<LPWSTR>(u"help.chm");
        info.pDependentFiles = list.data();
        return AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES);
    }

    // Needs kDriver to be installed, otherwise the spooler answers ERROR_UNKNOWN_PRINTER_DRIVER.
    // The caller owns the returned handle and closes it; null means failure, with the reason in
    // GetLastError. The handle is good for administering too: a test below deletes the printer
    // through it.
    HANDLE AddPrinter(const std::u16string& name, const DEVMODEW* devmode = nullptr)
    {
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(name.c_str());
        info.pPortName = const_cast<LPWSTR>(u"FILE:");
        info.pDriverName = const_cast<LPWSTR>(kDriver);
        info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
        info.pComment = const_cast<LPWSTR>(u"second floor");
        info.pDevMode = const_cast<DEVMODEW*>(devmode);
        info.Attributes = PRINTER_ATTRIBUTE_QUEUED;
        return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    }

    // Returns void because ASSERT macros leave the function with a plain return. A failed
    // assertion here ends this helper, not the test that called it.
    void InstallPrinter()
    {
        ASSERT_TRUE(InstallDriver()) << GetLastError();
        HANDLE printer = AddPrinter(kPrinter);
        ASSERT_NE(printer, nullptr) << GetLastError();
        ClosePrinter(printer);
    }

    // Requests exactly the given access, so a test can hold a handle that may read but not
    // administer. On failure it returns null and makes no further call, which leaves the spooler's
    // error code for the test to read.
    HANDLE Open(const std::u16string& name, ACCESS_MASK access)
    {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE handle = nullptr;
        if (!OpenPrinterW(name.c_str(), &handle, &defaults)) return nullptr;
        return handle;
    }

    // Runs a Get/Enum call through the size protocol (checked on the way).
    template <class Call>
    std::vector<BYTE> Fetch(Call call)
    {
        // The call receives buffer, size and the address for the needed size, in this order. The
        // lambdas in the tests adapt functions whose parameters differ, and keep further outputs,
        // such as a record count, in variables they capture.
        return testsupport::FetchThroughSizeProtocol(call);
    }

    static bool Inside(const std::vector<BYTE>& block, const void* p) { return testsupport::InsideBlock(block, p); }
};

// Reads one installed driver at levels 3, 1 and 2 through the same handle. Level 3 checks the
// contents and where they lie, level 1 checks that the string comes right behind the record, and
// level 2 checks the exact size.
TEST_F(SpoolerTest, DriverInfo3PacksFilesAndDependentFilesIntoTheBuffer)
{
    InstallPrinter();
    HANDLE printer = Open(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);

    std::vector<BYTE> block = Fetch([&](BYTE* buf, DWORD size, DWORD* needed) {
        return GetPrinterDriverW(printer, nullptr, 3, buf, size, needed);
    });
    DRIVER_INFO_3W info{};
    std::memcpy(&info, block.data(), sizeof(info));
    const std::u16string folder = kVersionFolder;
    EXPECT_EQ(info.cVersion, 3u);
    EXPECT_EQ(std::u16string(info.pName), kDriver);
    EXPECT_EQ(std::u16string(info.pEnvironment), u"Windows x64");
    EXPECT_EQ(std::u16string(info.pDriverPath), folder + u"kvpsdrv.dll");
    EXPECT_EQ(std::u16string(info.pDataFile), folder + u"model.ppd");
    EXPECT_EQ(std::u16string(info.pConfigFile), folder + u"kvpsui.dll");
    EXPECT_EQ(std::u16string(info.pHelpFile), folder + u"help.chm");
    EXPECT_EQ(MultiSz(info.pDependentFiles),
              (std::vector<std::u16string>{folder + u"model.dxd", folder + u"model.cfg"}));
    // The strings must lie in the caller's own buffer. The caller has no call for freeing single
    // strings, so a pointer to memory elsewhere would be of no use once that memory changed.
    for (const void* p : {static_cast<const void*>(info.pName), static_cast<const void*>(info.pDependentFiles),
                          static_cast<const void*>(info.pHelpFile)})
        EXPECT_TRUE(Inside(block, p));
    // The list ends with an empty string inside the block.
    const WCHAR* last = info.pDependentFiles;
    while (*last != 0) last += std::char_traits<char16_t>::length(last) + 1;
    // The loop stops on the list's closing zero, so last + 1 is the address just past the list.
    // When the list is the final thing in the block, that address equals the end of the block and
    // belongs to none of its bytes, so it is accepted by a separate comparison.
    EXPECT_TRUE(Inside(block, last + 1) || last + 1 == reinterpret_cast<const WCHAR*>(block.data() + block.size()));
    EXPECT_EQ(ReadHostFile(Host(folder + u"model.cfg")), "contents of model.cfg") << "files copied to the version folder";

    std::vector<BYTE> one = Fetch([&](BYTE* buf, DWORD size, DWORD* needed) {
        return GetPrinterDriverW(printer, nullptr, 1, buf, size, needed);
    });
    DRIVER_INFO_1W name{};
    std::memcpy(&name, one.data(), sizeof(name));
    EXPECT_EQ(std::u16string(name.pName), kDriver);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(name.pName), one.data() + sizeof(DRIVER_INFO_1W))
        << "the string follows the structure";

    std::vector<BYTE> two = Fetch([&](BYTE* buf, DWORD size, DWORD* needed) {
        // The environment is written in another case than the one installed. It must still match,
        // and the record must return the stored spelling, Windows x64.
        return GetPrinterDriverW(printer, u"windows X64", 2, buf, size, needed);
    });
    // Works out the size by hand: each string counts its characters and its zero, at two bytes
    // each. The driver name has 14 characters and so takes 30 bytes, the environment has 11 and
    // takes 24. Demanding equality also rules out padding and leftover room for the help file or
    // the dependent files.
    size_t chars = 0;
    for (const std::u16string& text : {std::u16string(kDriver), std::u16string(u"Windows x64"), folder + u"kvpsdrv.dll",
                                       folder + u"model.ppd", folder + u"kvpsui.dll"})
        chars += text.size() + 1;
    EXPECT_EQ(two.size(), sizeof(DRIVER_INFO_2W) + chars * sizeof(WCHAR))
        << "a level-2 record and its five strings, nothing of level 3";
    DRIVER_INFO_2W info2{};
    std::memcpy(&info2, two.data(), sizeof(info2));
    EXPECT_EQ(info2.cVersion, 3u);
    EXPECT_EQ(std::u16string(info2.pName), kDriver);
    EXPECT_EQ(std::u16string(info2.pEnvironment), u"Windows x64");
    EXPECT_EQ(std::u16string(info2.pDriverPath), folder + u"kvpsdrv.dll");
    EXPECT_EQ(std::u16string(info2.pDataFile), folder + u"model.ppd");
    EXPECT_EQ(std::u16string(info2.pConfigFile), folder + u"kvpsui.dll");
    EXPECT_EQ(reinterpret_cast<const BYTE*>(info2.pName), two.data() + sizeof(DRIVER_INFO_2W));

    // Both calls pass no buffer, so the bad environment and the bad level have to be reported
    // ahead of a complaint about the buffer size.
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverW(printer, u"Windows NT x86", 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
    EXPECT_FALSE(GetPrinterDriverW(printer, nullptr, 7, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    ClosePrinter(printer);
}

// The spooler keeps what it read in memory while the database is unchanged;
// a driver changed by this process or by another one is seen at once.
TEST_F(SpoolerTest, DriverInformationFollowsChangesOfThisAndOtherProcesses)
{
    InstallPrinter();
    HANDLE printer = Open(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    // Reads the driver again through the one open handle on each call, so a stale copy kept for
    // that handle would show. Folders are cut off after the last backslash, and the names are
    // copied before the block goes away.
    auto dependents = [&] {
        std::vector<BYTE> block = Fetch([&](BYTE* buffer, DWORD size, DWORD* needed) {
            return GetPrinterDriverW(printer, nullptr, 3, buffer, size, needed);
        });
        std::vector<std::u16string> names;
        for (const std::u16string& path : MultiSz(reinterpret_cast<DRIVER_INFO_3W*>(block.data())->pDependentFiles))
            names.push_back(path.substr(path.rfind(u'\\') + 1));
        return names;
    };
    using Names = std::vector<std::u16string>;
    ASSERT_EQ(dependents(), (Names{u"model.dxd", u"model.cfg"}));

    // Installing under the same driver name replaces the list instead of adding to it: two
    // dependents become one.
    ASSERT_TRUE(InstallDriver(u"model.dxd\0"));
    EXPECT_EQ(dependents(), (Names{u"model.dxd"}));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child installs the two names in reverse order, a list the parent has not seen before, so
    // neither of its earlier answers could pass. It leaves through _exit, which keeps the test
    // framework and the fixture's teardown from running a second time, and hands its result back
    // as the exit code.
    if (child == 0) ::_exit(InstallDriver(u"model.cfg\0model.dxd\0") ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(dependents(), (Names{u"model.cfg", u"model.dxd"}));
    ClosePrinter(printer);
}

// A handle keeps its printer's row while the database is unchanged; what
// another handle or process changes or deletes is seen by the next call.
TEST_F(SpoolerTest, APrinterHandleSeesChangesOfOtherHandlesAndProcesses)
{
    InstallPrinter();
    HANDLE admin = Open(kPrinter, PRINTER_ALL_ACCESS);
    HANDLE reader = Open(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(admin, nullptr);
    ASSERT_NE(reader, nullptr);
    const BYTE value[2] = {7, 9};
    ASSERT_EQ(SetPrinterDataW(admin, u"Kept", REG_BINARY, value, 2), static_cast<DWORD>(ERROR_SUCCESS));
    // Returns the record by value while its block dies with the lambda. Only the plain numbers may
    // be used afterwards, here Attributes and cJobs; the string pointers in the copy no longer
    // lead to anything.
    auto info = [&] {
        std::vector<BYTE> block = Fetch([&](BYTE* buffer, DWORD size, DWORD* needed) {
            return GetPrinterW(reader, 2, buffer, size, needed);
        });
        return *reinterpret_cast<PRINTER_INFO_2W*>(block.data());
    };
    // Printer data calls return their error code directly, unlike the calls that return BOOL and
    // leave the code in GetLastError. The value stored above has two bytes, so the buffer fits and
    // success is the expected answer while the printer exists.
    auto read = [&] {
        BYTE data[2] = {};
        DWORD type = 0, needed = 0;
        return GetPrinterDataW(reader, u"Kept", &type, data, 2, &needed);
    };
    // Runs a change in a forked process and is true only if the child was created, was waited for,
    // ended normally and exited with 0. The child works on a copy of this process's memory,
    // handles included, so its change can reach the parent only through the state on disk.
    auto inChild = [](const std::function<bool()>& change) {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(change() ? 0 : 1);
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    // The connection switch is expected to set and clear both bits together. Masking with the pair
    // and comparing with the whole pair makes the test fail if just one of them changes.
    constexpr DWORD kShared = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
    ASSERT_EQ(read(), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(info().Attributes & kShared, 0u);

    ASSERT_TRUE(machine::SetPrinterConnection(kPrinter, true));
    EXPECT_EQ(info().Attributes & kShared, kShared) << "changed by this process";
    ASSERT_TRUE(inChild([] { return machine::SetPrinterConnection(kPrinter, false); }));
    EXPECT_EQ(info().Attributes & kShared, 0u) << "changed by another process";
    ASSERT_TRUE(inChild([] { return machine::AddJob(kPrinter, u"queued.txt", u"User") != 0; }));
    EXPECT_EQ(info().cJobs, 1u) << "a job queued by another process";

    // Reads successfully once more right before the deletion, so the handle has a current row to
    // hold on to. The next read then has to notice the deletion and may not answer from that row.
    ASSERT_EQ(read(), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(inChild([&] { return DeletePrinter(admin) != FALSE; }));
    EXPECT_EQ(read(), static_cast<DWORD>(ERROR_PRINTER_DELETED)) << "deleted by another process";
    // The new printer takes the old name while the reader's handle is still open. The handle must
    // stay tied to the deleted printer; looking it up by name would wrongly bring it back to life.
    HANDLE again = AddPrinter(kPrinter);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(read(), static_cast<DWORD>(ERROR_PRINTER_DELETED)) << "a new printer of the same name is another one";
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(reader, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DELETED));
    ClosePrinter(again);
    ClosePrinter(reader);
    ClosePrinter(admin);
}

// A change notification is signalled by the changes it watches, made by
// this process or another one, reports them once and is quiet again; closing
// the printer handle it watches signals it for good.
TEST_F(SpoolerTest, PrinterChangeNotificationSignalsWatchedChangesOfAnyProcess)
{
    InstallPrinter();
    win::ScopedPrinter admin(Open(kPrinter, PRINTER_ALL_ACCESS));
    HANDLE watched = Open(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_TRUE(admin);
    ASSERT_NE(watched, nullptr);
    win::ScopedPrinterChange changes(FindFirstPrinterChangeNotification(
        watched, PRINTER_CHANGE_ADD_PRINTER | PRINTER_CHANGE_DELETE_PRINTER, 0, nullptr));
    ASSERT_TRUE(changes) << GetLastError();
    // A timeout of zero polls without waiting. The signal must therefore be up by the time the
    // change has been made, also when another process made it.
    auto signalled = [&] { return WaitForSingleObject(changes.get(), 0) == WAIT_OBJECT_0; };
    auto next = [&] {
        // Starts with all bits set, so the cases that expect 0 prove that the call really wrote
        // its answer.
        DWORD seen = 0xFFFFFFFFu;
        EXPECT_TRUE(FindNextPrinterChangeNotification(changes.get(), &seen, nullptr, nullptr));
        return seen;
    };
    auto inChild = [](const std::function<bool()>& change) {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(change() ? 0 : 1);
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    const BYTE value = 1;
    // Holds a null devmode, which is enough for the level 8 call below: what counts is that the
    // call succeeds and does not signal.
    PRINTER_INFO_8W defaults{};
    struct Case {
        const char* change;
        std::function<bool()> make;
        DWORD reported;  // 0: not watched, no signal
    };
    // The order of the cases matters, as they share one machine. The first adds Second, the next
    // deletes it from another process, and the later additions use new names because a name in use
    // is refused.
    const Case cases[] = {
        {"a printer added here", [&] { return ClosePrinter(AddPrinter(u"Second")) != FALSE; },
         PRINTER_CHANGE_ADD_PRINTER},
        {"a printer deleted by another process",
         [&] { return inChild([] {
                   win::ScopedPrinter second(nullptr);
                   PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
                   std::u16string name = u"Second";
                   return OpenPrinterW(name.data(), second.out(), &all) && DeletePrinter(second.get());
               }); },
         PRINTER_CHANGE_DELETE_PRINTER},
        {"a printer added by another process",
         [&] { return inChild([&] { return ClosePrinter(AddPrinter(u"Third")) != FALSE; }); },
         PRINTER_CHANGE_ADD_PRINTER},
        // A forked child that watches as well takes nothing of what tells
        // this process of another one's change.
        {"a printer added by another process, then a third one watching",
         [&] {
             // Two children run one after the other. The first adds a printer; the second begins
             // its own watch after that, so it must find nothing pending and time out. The parent
             // is then still owed the signal for the addition, which the loop checks.
             return inChild([&] { return ClosePrinter(AddPrinter(u"Fourth")) != FALSE; }) && inChild([&] {
                        win::ScopedPrinterChange own(
                            FindFirstPrinterChangeNotification(watched, PRINTER_CHANGE_ADD_PRINTER, 0, nullptr));
                        return own && WaitForSingleObject(own.get(), 0) == WAIT_TIMEOUT;
                    });
         },
         PRINTER_CHANGE_ADD_PRINTER},
        {"printer data set", [&] { return SetPrinterDataW(admin.get(), u"Kept", REG_BINARY, &value, 1) == 0; }, 0},
        {"the printer's devmode set (not watched)",
         [&] { return SetPrinterW(admin.get(), 8, reinterpret_cast<LPBYTE>(&defaults), 0) != FALSE; }, 0},
    };
    EXPECT_FALSE(signalled()) << "nothing changed yet";
    // Each round asks in a fixed order. The signal is polled first, since fetching the change
    // resets it; the fetch must then name exactly this change; the last poll shows that nothing is
    // left over for the next case. For unwatched changes the fetch still succeeds and reports 0.
    for (const Case& c : cases) {
        ASSERT_TRUE(c.make()) << c.change;
        EXPECT_EQ(signalled(), c.reported != 0) << c.change;
        EXPECT_EQ(next(), c.reported) << c.change;
        EXPECT_FALSE(signalled()) << c.change << ": reported once";
    }

    // The notification outlives the printer handle it was made from. With the handle gone no
    // further change can arrive, so fetching reports the failed connection and, unlike an ordinary
    // change, does not reset the signal.
    ASSERT_TRUE(ClosePrinter(watched));
    EXPECT_TRUE(signalled()) << "the watched handle closed";
    EXPECT_EQ(next(), static_cast<DWORD>(PRINTER_CHANGE_FAILED_CONNECTION_PRINTER));
    EXPECT_TRUE(signalled()) << "stays signalled";
    // The general CloseHandle must refuse this kind of handle. As nothing was closed, the scoped
    // object still owns it and releases it at the end of the test.
    EXPECT_FALSE(CloseHandle(changes.get())) << "closed only by its own call";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The machine's change counter is a file anyone can damage while a process
// watches through it: cut short, removed, or replaced by a link, symbolic or
// hard. The watching process neither crashes nor misses the change another
// process makes next, and another file is never written through a link.
TEST_F(SpoolerTest, PrinterChangeNotificationOutlivesADamagedCounterFile)
{
    InstallPrinter();
    HANDLE watched = Open(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(watched, nullptr);
    // Declared before changes and so destroyed after it: the notification is released first and
    // the printer handle it watches second.
    win::ScopedPrinter closer(watched);
    win::ScopedPrinterChange changes(
        FindFirstPrinterChangeNotification(watched, PRINTER_CHANGE_ADD_PRINTER, 0, nullptr));
    ASSERT_TRUE(changes) << GetLastError();
    const std::string counter = machine::Root() + "/printers.changes";
    const std::string elsewhere = machine::Root() + "/elsewhere";
    const std::string secondName = machine::Root() + "/second name";
    auto next = [&] {
        DWORD seen = 0;
        EXPECT_TRUE(FindNextPrinterChangeNotification(changes.get(), &seen, nullptr, nullptr));
        return seen;
    };
    // Each case gives one way to damage the counter file. Where the damage ties the counter to
    // another name, untouched holds that other path, whose content must be the same before and
    // after the counting; it is empty where there is no such file.
    const struct {
        const char* damage;
        std::function<void()> make;
        std::string untouched;  // a file no count may reach afterwards
    } cases[] = {
        {"cut to nothing", [&] { std::filesystem::resize_file(counter, 0); }, ""},
        {"cut to five bytes", [&] { std::filesystem::resize_file(counter, 5); }, ""},
        {"removed", [&] { std::filesystem::remove(counter); }, ""},
        {"replaced by a link",
         [&] {
             // The known text in the other file makes a write through the link visible. The
             // counter has to be removed first because a symbolic link cannot be created over an
             // existing name.
             WriteHostFile(elsewhere, "kept as it is");
             std::filesystem::remove(counter);
             std::filesystem::create_symlink(elsewhere, counter);
         },
         elsewhere},
        {"replaced by a hard link of another file",
         [&] {
             WriteHostFile(elsewhere, "kept as it is");
             // The hard link is made under a spare name and then renamed onto the counter.
             // Creating a link fails when the name exists, whereas a rename replaces it in one
             // step, so the counter's name is never absent in this case.
             std::filesystem::create_hard_link(elsewhere, machine::Root() + "/pc.lnk");
             std::filesystem::rename(machine::Root() + "/pc.lnk", counter);
         },
         elsewhere},
        {"given a second name", [&] { std::filesystem::create_hard_link(counter, secondName); }, secondName},
    };
    int added = 0;
    for (const auto& c : cases) {
        // Clears what an earlier link case left under this name; remove does not mind when there
        // is nothing to remove.
        std::filesystem::remove(elsewhere);
        next();  // quiet before the damage
        c.make();
        // Read after the damage and before the other process counts. For the second name this
        // captures the counter's bytes as they stand now, so a later count written into the shared
        // file would show as a difference.
        const std::string before = c.untouched.empty() ? "" : ReadHostFile(c.untouched);
        // Another process adds a printer, counting through the same file.
        const std::u16string name = u"Added " + machine::FromUtf8(std::to_string(++added));
        const pid_t child = ::fork();
        if (child == 0) ::_exit(ClosePrinter(AddPrinter(name.c_str())) ? 0 : 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child) << c.damage;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.damage << ": the other process failed";
        EXPECT_EQ(WaitForSingleObject(changes.get(), 0), WAIT_OBJECT_0) << c.damage;
        // Tests just the bit for an added printer, because the report that follows damage may name
        // further changes. The check after this process's own addition is stricter and compares
        // the whole value.
        EXPECT_EQ(next() & PRINTER_CHANGE_ADD_PRINTER, static_cast<DWORD>(PRINTER_CHANGE_ADD_PRINTER)) << c.damage;
        // The counter is a regular file of its full size and one name again.
        std::error_code error;
        // symlink_status looks at the name itself without following it, so a symbolic link left in
        // place fails here even when it points to a regular file.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(counter, error))) << c.damage;
        EXPECT_GE(std::filesystem::file_size(counter, error), 24u) << c.damage;
        // A count of one shows that the counter is a file of its own again and shares its content
        // neither with the other file nor with the second name.
        EXPECT_EQ(std::filesystem::hard_link_count(counter, error), 1u) << c.damage;
        // And this process's own change after it is seen too.
        ASSERT_TRUE(ClosePrinter(AddPrinter((name + u" here").c_str()))) << c.damage;
        EXPECT_EQ(next(), static_cast<DWORD>(PRINTER_CHANGE_ADD_PRINTER)) << c.damage;
        EXPECT_NE(WaitForSingleObject(changes.get(), 0), WAIT_OBJECT_0) << c.damage << ": reported once";
        if (!c.untouched.empty()) EXPECT_EQ(ReadHostFile(c.untouched), before) << c.damage;
    }
}

TEST_F(SpoolerTest, PrinterChangeNotificationRefusesWhatItCannotWatch)
{
    InstallPrinter();
    win::ScopedPrinter printer(Open(kPrinter, PRINTER_ACCESS_USE));
    ASSERT_TRUE(printer);
    // Its address serves to make the options argument non-null, which is what the first case
    // expects to be refused.
    int options = 0;
    struct Case {
        HANDLE printer;
        DWORD filter, flags;
        void* options;
        DWORD error;
    };
    // Each row has a single wrong argument among otherwise good ones, in turn the options, the
    // filter, the flags and the handle, so the error can be put down to that argument.
    const Case cases[] = {
        {printer.get(), PRINTER_CHANGE_DELETE_PRINTER, 0, &options, ERROR_INVALID_PARAMETER},
        {printer.get(), 0x00000100u /* jobs */, 0, nullptr, ERROR_INVALID_PARAMETER},
        {printer.get(), PRINTER_CHANGE_ADD_PRINTER, 1, nullptr, ERROR_INVALID_PARAMETER},
        {reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(0x7777)), PRINTER_CHANGE_ADD_PRINTER, 0, nullptr,
         ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        // Failure is INVALID_HANDLE_VALUE here and not null, unlike in AddPrinterW, so a test for
        // null would take it for a success.
        EXPECT_EQ(FindFirstPrinterChangeNotification(c.printer, c.filter, c.flags, c.options), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // A printer handle is a real handle of the wrong kind. Both notification calls must look at
    // the kind and refuse it, and the printer handle stays open for its scoped owner.
    EXPECT_FALSE(FindNextPrinterChangeNotification(printer.get(), nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindClosePrinterChangeNotification(printer.get()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SpoolerTest, DriverWithAMissingFileIsNotInstalled)
{
    // The existing file is listed before the missing one on purpose. A copy that went file by file
    // would already have placed model.dxd in the version folder when it came upon absent.dxd.
    EXPECT_FALSE(InstallDriver(u"model.dxd\0absent.dxd\0"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Both start at 1, so the zeros show that the call wrote them. With no driver installed there
    // is nothing to return, and the call succeeds even without a buffer.
    DWORD needed = 1, returned = 1;
    EXPECT_TRUE(EnumPrinterDriversW(nullptr, nullptr, 3, nullptr, 0, &needed, &returned));
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(returned, 0u);
    EXPECT_FALSE(std::filesystem::exists(Host(std::u16string(kVersionFolder) + u"model.dxd")))
        << "nothing copied when a file is missing";
}

TEST_F(SpoolerTest, DriverFilesAreCopiedFromTheirSourceFolder)
{
    for (const char* file : {"a.dll", "a.ppd", "aui.dll", "a.dxd"})
        WriteHostFile(Host(u"C:\\Source\\" + machine::FromUtf8(file)), file);
    // The length is given because the text carries zeros: five letters and two zeros make 7.
    // Without it the string would end at the first zero and the list would lose its end mark.
    std::u16string dependents(u"a.dxd\0\0", 7);
    DRIVER_INFO_3W info{};
    info.pName = const_cast<LPWSTR>(u"From Source");
    info.pDriverPath = const_cast<LPWSTR>(u"C:\\Source\\a.dll");
    // This name has no folder, and neither has the dependent file, while the fixture puts no such
    // files into the driver directory. The installation can succeed only if bare names are also
    // looked up beside the files given with a full path.
    info.pDataFile = const_cast<LPWSTR>(u"a.ppd");
    info.pConfigFile = const_cast<LPWSTR>(u"C:\\Source\\aui.dll");
    info.pDependentFiles = dependents.data();
    ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_ALL_FILES))
        << GetLastError();
    EXPECT_EQ(ReadHostFile(Host(std::u16string(kVersionFolder) + u"a.dxd")), "a.dxd");

    std::vector<BYTE> block = Fetch([&](BYTE* buf, DWORD size, DWORD* needed) {
        DWORD returned = 0;
        return EnumPrinterDriversW(nullptr, nullptr, 2, buf, size, needed, &returned);
    });
    DRIVER_INFO_2W two{};
    std::memcpy(&two, block.data(), sizeof(two));
    // The record must name the installed copy in the version folder, not the source the file came
    // from.
    EXPECT_EQ(std::u16string(two.pDataFile), std::u16string(kVersionFolder) + u"a.ppd");

    // An installed file newer than its source is kept by the plain call (as
    // APD_COPY_NEW_FILES) and replaced with APD_COPY_ALL_FILES.
    const std::string installed = Host(std::u16string(kVersionFolder) + u"a.dxd");
    WriteHostFile(installed, "newer");
    // Sets the installed file's time from the source's time plus an hour. Two files written
    // moments apart could carry the same time, and the comparison of ages would then depend on
    // luck.
    std::filesystem::last_write_time(installed, std::filesystem::last_write_time(Host(u"C:\\Source\\a.dxd")) +
                                                    std::chrono::hours(1));
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    EXPECT_EQ(ReadHostFile(installed), "newer");
    ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_ALL_FILES));
    EXPECT_EQ(ReadHostFile(installed), "a.dxd");
}

// Installs the driver again with model.dxd taken from C:\Source, copying
// every file.
BOOL ReinstallWithDescriptionFromSource()
{
    // The path has 19 characters and the list ends with two zeros, hence 21. The other three files
    // are given by bare name and come from the driver directory as before, so model.dxd is the one
    // whose source moves.
    std::u16string dependents(u"C:\\Source\\model.dxd\0\0", 21);
    DRIVER_INFO_3W info{};
    info.pName = const_cast<LPWSTR>(kDriver);
    info.pDriverPath = const_cast<LPWSTR>(u"kvpsdrv.dll");
    info.pDataFile = const_cast<LPWSTR>(u"model.ppd");
    info.pConfigFile = const_cast<LPWSTR>(u"kvpsui.dll");
    info.pDependentFiles = dependents.data();
    return AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_ALL_FILES);
}

TEST_F(SpoolerTest, InstalledDriverFileHoldingTheBytesAlreadyIsLeftAlone)
{
    ASSERT_TRUE(InstallDriver()) << GetLastError();
    // The source holds the same bytes as the installed copy. The reinstallation asks to copy
    // everything regardless of age, so it is the comparison of contents that has to spare the
    // file.
    WriteHostFile(Host(u"C:\\Source\\model.dxd"), "contents of model.dxd");
    // A read-only file cannot be written over: installing the same bytes
    // again must not try.
    const std::u16string installed = std::u16string(kVersionFolder) + u"model.dxd";
    ASSERT_TRUE(SetFileAttributesW(installed.c_str(), FILE_ATTRIBUTE_READONLY)) << GetLastError();
    EXPECT_TRUE(ReinstallWithDescriptionFromSource()) << GetLastError();
    EXPECT_EQ(ReadHostFile(Host(installed)), "contents of model.dxd");
    // Lifts the attribute again, so that no read-only file is left behind in the machine's folder.
    SetFileAttributesW(installed.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SpoolerTest, DriverFileIsReplacedWholeWhileAReaderHoldsTheOldOne)
{
    ASSERT_TRUE(InstallDriver()) << GetLastError();
    const std::u16string installed = std::u16string(kVersionFolder) + u"model.dxd";
    // The reader shares reading and deleting but not writing. Writing into the open file would
    // clash with that, while putting a new file in its place is allowed, so the installation can
    // succeed only by replacing the file.
    win::ScopedFile reader(CreateFileW(installed.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(reader) << GetLastError();
    WriteHostFile(Host(u"C:\\Source\\model.dxd"), "a newer revision");
    ASSERT_TRUE(ReinstallWithDescriptionFromSource()) << GetLastError();

    EXPECT_EQ(ReadHostFile(Host(installed)), "a newer revision");
    // The reader has read nothing until now, so its first read comes after the replacement. The 64
    // bytes have room for the 21 of the old text, and a mixture of old and new content would show
    // at once.
    char old[64] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(reader.get(), old, sizeof old, &read, nullptr));
    EXPECT_EQ(std::string(old, read), "contents of model.dxd") << "the reader keeps the whole old file";
    // Looks for names with a tilde left in the version folder, so that a replacement leaves just
    // the finished files there.
    for (const auto& entry : std::filesystem::directory_iterator(Host(kVersionFolder)))
        EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
}

TEST_F(SpoolerTest, AddPrinterRefusesBadRequests)
{
    ASSERT_TRUE(InstallDriver());
    HANDLE first = AddPrinter(kPrinter);
    ASSERT_NE(first, nullptr);
    ClosePrinter(first);

    struct Case {
        const char* label;
        std::u16string name;
        std::u16string driver;
        DWORD error;
    };
    // The case that differs only in letter case depends on the printer added above. The other
    // refused names are bad in themselves, and the last row pairs a good name with a driver that
    // is not installed.
    const std::vector<Case> cases = {
        {"empty name", u"", kDriver, ERROR_INVALID_PRINTER_NAME},
        {"backslash", u"a\\b", kDriver, ERROR_INVALID_PRINTER_NAME},
        {"comma", u"a,b", kDriver, ERROR_INVALID_PRINTER_NAME},
        {"too long", std::u16string(221, u'p'), kDriver, ERROR_INVALID_PRINTER_NAME},
        {"same name in other case", u"OFFICE printer", kDriver, ERROR_PRINTER_ALREADY_EXISTS},
        {"unknown driver", u"Other", u"No Such Driver", ERROR_UNKNOWN_PRINTER_DRIVER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(c.name.c_str());
        info.pPortName = const_cast<LPWSTR>(u"FILE:");
        info.pDriverName = const_cast<LPWSTR>(c.driver.c_str());
        info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
        // Several rows expect the same code. Clearing it first keeps the previous row's error from
        // passing for this one's.
        SetLastError(0);
        EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    DWORD needed = 0, returned = 0;
    // The first call fetches the size and the second fills the block. The single record counted is
    // the printer added at the start.
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned);
    std::vector<BYTE> block(needed);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, block.data(), needed, &needed, &returned));
    EXPECT_EQ(returned, 1u) << "no refused printer was added";
}

TEST_F(SpoolerTest, EnumPrintersListsEveryLevelInNameOrder)
{
    ASSERT_TRUE(InstallDriver());
    // The names are added in an order that is not alphabetical, so a listing in the order of
    // creation cannot pass.
    for (const char16_t* name : {u"zeta", u"Alpha", u"beta"}) ClosePrinter(AddPrinter(name));

    struct Level {
        DWORD level;
        size_t size;
    };
    // Carries each level's record size, because the records stand one after another at the front
    // of the block and the strings they point to come behind them. Record i therefore starts at i
    // times that size.
    for (Level l : {Level{1, sizeof(PRINTER_INFO_1W)}, Level{2, sizeof(PRINTER_INFO_2W)},
                    Level{4, sizeof(PRINTER_INFO_4W)}, Level{5, sizeof(PRINTER_INFO_5W)}}) {
        SCOPED_TRACE(l.level);
        DWORD returned = 0;
        std::vector<BYTE> block = Fetch([&](BYTE* buf, DWORD size, DWORD* needed) {
            return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, l.level, buf, size, needed, &returned);
        });
        ASSERT_EQ(returned, 3u);
        std::vector<std::u16string> names;
        for (DWORD i = 0; i < returned; ++i) {
            const BYTE* at = block.data() + i * l.size;
            LPWSTR name = nullptr;
            // Finds where a level keeps the printer's name. Levels 4 and 5 have it as their first
            // member, so their offset is 0; in levels 1 and 2 other members come before it.
            size_t offset = l.level == 1   ? offsetof(PRINTER_INFO_1W, pName)
                            : l.level == 2 ? offsetof(PRINTER_INFO_2W, pPrinterName)
                                           : 0;
            std::memcpy(&name, at + offset, sizeof(name));
            names.emplace_back(name);
        }
        EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"beta", u"zeta"}));
    }
    DWORD needed = 0, returned = 0;
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 3, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolerTest, GetPrinterReportsTheStoredPrinterAndDevmode)
{
    ASSERT_TRUE(InstallDriver());
    // The devmode is followed by 16 bytes of driver data, and dmDriverExtra announces them. They
    // are filled with the different values 0xA0 to 0xAF, so lost, shifted or repeated bytes would
    // show in the comparison below.
    std::vector<BYTE> devmode(sizeof(DEVMODEW) + 16, 0);
    DEVMODEW head{};
    head.dmSize = sizeof(DEVMODEW);
    head.dmDriverExtra = 16;
    head.dmPaperSize = 9;
    std::memcpy(devmode.data(), &head, sizeof(head));
    for (int i = 0; i < 16; ++i) devmode[sizeof(DEVMODEW) + i] = static_cast<BYTE>(0xA0 + i);
    HANDLE printer = AddPrinter(kPrinter, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    ASSERT_NE(printer, nullptr);

    std::vector<BYTE> block = Fetch([&](BYTE* buf, DWORD size, DWORD* needed) {
        return GetPrinterW(printer, 2, buf, size, needed);
    });
    PRINTER_INFO_2W two{};
    std::memcpy(&two, block.data(), sizeof(two));
    EXPECT_EQ(std::u16string(two.pPrinterName), kPrinter);
    EXPECT_EQ(std::u16string(two.pDriverName), kDriver);
    EXPECT_EQ(std::u16string(two.pPortName), u"FILE:");
    EXPECT_EQ(std::u16string(two.pComment), u"second floor");
    EXPECT_EQ(two.pServerName, nullptr);
    // AddPrinter passes the queued attribute alone, so the local one must have been added by the
    // spooler.
    EXPECT_NE(two.Attributes & PRINTER_ATTRIBUTE_LOCAL, 0u);
    ASSERT_NE(two.pDevMode, nullptr);
    EXPECT_TRUE(Inside(block, two.pDevMode));
    // Compares the structure together with its 16 extra bytes. Storing no more than
    // sizeof(DEVMODEW) would pass the name checks and fail here.
    EXPECT_EQ(std::vector<BYTE>(reinterpret_cast<BYTE*>(two.pDevMode),
                                reinterpret_cast<BYTE*>(two.pDevMode) + devmode.size()),
              devmode);

    std::vector<BYTE> four = Fetch([&](BYTE* buf, DWORD size, DWORD* needed) {
        return GetPrinterW(printer, 4, buf, size, needed);
    });
    PRINTER_INFO_4W info4{};
    std::memcpy(&info4, four.data(), sizeof(info4));
    EXPECT_EQ(std::u16string(info4.pPrinterName), kPrinter);

    std::vector<BYTE> five = Fetch([&](BYTE* buf, DWORD size, DWORD* needed) {
        return GetPrinterW(printer, 5, buf, size, needed);
    });
    PRINTER_INFO_5W info5{};
    std::memcpy(&info5, five.data(), sizeof(info5));
    EXPECT_EQ(std::u16string(info5.pPortName), u"FILE:");
    ClosePrinter(printer);
}

TEST_F(SpoolerTest, OpenPrinterFindsLocalNamesOnly)
{
    InstallPrinter();
    struct Case {
        std::u16string name;
        bool opens;
    };
    // A name may carry a server prefix, but that must be this machine's own, PRINTSERVER. Server
    // and printer are matched without regard to case. A foreign server, an unknown name and an
    // empty name share one error.
    for (const Case& c : std::vector<Case>{{u"office PRINTER", true},
                                           {u"\\\\PRINTSERVER\\Office Printer", true},
                                           {u"\\\\printserver\\office printer", true},
                                           {u"\\\\OTHER\\Office Printer", false},
                                           {u"Nobody", false},
                                           {u"", false}}) {
        SCOPED_TRACE(machine::ToUtf8(c.name));
        HANDLE handle = nullptr;
        SetLastError(0);
        BOOL opened = OpenPrinterW(c.name.c_str(), &handle, nullptr);
        EXPECT_EQ(opened != FALSE, c.opens);
        if (opened) {
            EXPECT_TRUE(ClosePrinter(handle));
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
        }
    }
    EXPECT_FALSE(ClosePrinter(reinterpret_cast<HANDLE>(0x77)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SpoolerTest, OnlyUsersGivenFullAccessAdministerARestrictedPrinter)
{
    InstallPrinter();
    const DWORD dword = 5;
    // Returns the error code itself, so the same write can be tried on differently opened handles
    // and compared with the expected answer.
    auto tryWrite = [&](HANDLE handle) {
        return SetPrinterDataExW(handle, u"PrinterDriverData", u"Value", REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&dword), 4);
    };

    // The user setting decides on whose behalf the following calls run. Changing it here and
    // further down switches the user within one process.
    machine::SetSetting("user", "Bob");
    HANDLE open = Open(kPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(open, nullptr) << "full access for everyone until restricted";
    EXPECT_EQ(tryWrite(open), static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(open);
    HANDLE useOnly = Open(kPrinter, PRINTER_ACCESS_USE);
    EXPECT_EQ(tryWrite(useOnly), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "the handle's own access counts";
    ClosePrinter(useOnly);

    // Restricts the printer to a user written in lower case; the later user Admin must match this
    // name. From now on Bob is refused at opening when he asks for full access, yet still gets a
    // handle for use.
    ASSERT_TRUE(machine::SetPrinterAccess(kPrinter, u"admin", true));
    SetLastError(0);
    EXPECT_EQ(Open(kPrinter, PRINTER_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HANDLE user = Open(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(tryWrite(user), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(DeletePrinterDataExW(user, u"PrinterDriverData", u"Value"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    DWORD type = 0, value = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataExW(user, u"PrinterDriverData", u"Value", &type, reinterpret_cast<BYTE*>(&value), 4,
                                &needed),
              static_cast<DWORD>(ERROR_SUCCESS))
        << "reading needs no full access";
    // The 5 was stored before the restriction. Reading it back shows that the refused deletion
    // really left the value in place.
    EXPECT_EQ(value, 5u);
    EXPECT_FALSE(DeletePrinter(user));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ClosePrinter(user);

    machine::SetSetting("user", "Admin");
    HANDLE admin = Open(kPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(admin, nullptr);
    EXPECT_EQ(tryWrite(admin), static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(admin);
    EXPECT_FALSE(machine::SetPrinterAccess(u"Nobody", u"admin", true));
}

TEST_F(SpoolerTest, EachUserKeepsADefaultDevmodeOfTheirOwn)
{
    InstallPrinter();
    // The user's devmode at level 9; null while there is none.
    const auto userDevmode = [](HANDLE handle) {
        DWORD needed = 0;
        GetPrinterW(handle, 9, nullptr, 0, &needed);
        // Makes room for at least the fixed record, whatever size the first call gave, because the
        // record is copied from the buffer below. The result is the devmode's number of copies, or
        // -1 for a null devmode, so that tests can compare a single number.
        std::vector<BYTE> buffer(std::max<DWORD>(needed, sizeof(PRINTER_INFO_9W)));
        EXPECT_TRUE(GetPrinterW(handle, 9, buffer.data(), static_cast<DWORD>(buffer.size()), &needed));
        PRINTER_INFO_9W info{};
        std::memcpy(&info, buffer.data(), sizeof info);
        return info.pDevMode == nullptr ? -1 : int{info.pDevMode->dmCopies};
    };
    // The devmode and the record live on this lambda's stack and are gone when it returns. The
    // spooler therefore has to keep a copy of its own, as the reads that follow show.
    const auto setUserDevmode = [](HANDLE handle, short copies, DWORD command = 0) {
        DEVMODEW devmode{};
        devmode.dmSize = sizeof devmode;
        devmode.dmCopies = copies;
        PRINTER_INFO_9W info{&devmode};
        return SetPrinterW(handle, 9, reinterpret_cast<LPBYTE>(&info), command);
    };

    machine::SetSetting("user", "Bob");
    HANDLE bob = Open(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(userDevmode(bob), -1);
    ASSERT_TRUE(setUserDevmode(bob, 3)) << GetLastError() << ": a handle for use may keep the user's own";
    EXPECT_EQ(userDevmode(bob), 3);
    EXPECT_FALSE(setUserDevmode(bob, 4, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Level 8 is the default for the printer as a whole. The same handle that may set the user's
    // own devmode at level 9 is refused here, even though the record asks for nothing more than a
    // null devmode.
    PRINTER_INFO_8W printerWide{nullptr};
    EXPECT_FALSE(SetPrinterW(bob, 8, reinterpret_cast<LPBYTE>(&printerWide), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "the printer's default needs administer rights";
    // The handle lacks administer rights as well, so this also settles which error wins: the
    // unsupported level is reported, not the denied access.
    EXPECT_FALSE(SetPrinterW(bob, 2, reinterpret_cast<LPBYTE>(&printerWide), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    ClosePrinter(bob);

    machine::SetSetting("user", "Ann");
    HANDLE ann = Open(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(userDevmode(ann), -1) << "another user's devmode is not hers";
    ClosePrinter(ann);

    machine::SetSetting("user", "Bob");
    // A new handle, opened after another user was active, finds the 3 again. The devmode is stored
    // per user and printer and does not live in the handle.
    bob = Open(kPrinter, PRINTER_ACCESS_USE);
    EXPECT_EQ(userDevmode(bob), 3);
    // A null devmode at level 9 erases the user's own one, after which reading reports that there
    // is none.
    PRINTER_INFO_9W forget{nullptr};
    EXPECT_TRUE(SetPrinterW(bob, 9, reinterpret_cast<LPBYTE>(&forget), 0));
    EXPECT_EQ(userDevmode(bob), -1);
    ClosePrinter(bob);
}

// One printer data value for the round trip. The label becomes the value's name, and the bytes are
// expected back exactly as given, whatever the type says about them.
struct DataCase {
    const char* label;
    DWORD type;
    std::vector<BYTE> data;
};

TEST_F(SpoolerTest, PrinterDataRoundTripsEveryTypeThroughTheSizeProtocol)
{
    InstallPrinter();
    HANDLE printer = Open(kPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(printer, nullptr);
    // The strings are spelled out as UTF-16 bytes with the low byte first, zeros included, so
    // PRNID takes 6 bytes for two letters and the end mark. The 300 bytes test a larger value, and
    // the empty one tests that a value without data still exists.
    const std::vector<DataCase> cases = {
        {"PRNID", REG_SZ, {'K', 0, 'V', 0, 0, 0}},
        {"List", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
        {"CustomizedDriver", REG_DWORD, {2, 0, 0, 0}},
        {"Default OEM DevMode", REG_BINARY, std::vector<BYTE>(300, 0x5A)},
        {"Empty", REG_BINARY, {}},
    };
    // Runs the cases in the plain key and in a key below it. Nothing creates the lower key
    // beforehand, so storing a value there has to create it. The values left in it are listed at
    // the end.
    for (const char16_t* key : {u"PrinterDriverData", u"PrinterDriverData\\DriverSettings"}) {
        for (const DataCase& c : cases) {
            SCOPED_TRACE(std::string(c.label) + " in " + machine::ToUtf8(key));
            std::u16string name = machine::FromUtf8(c.label);
            ASSERT_EQ(SetPrinterDataExW(printer, key, name.c_str(), c.type, c.data.data(),
                                        static_cast<DWORD>(c.data.size())),
                      static_cast<DWORD>(ERROR_SUCCESS));
            DWORD type = 0, needed = 0;
            DWORD rc = GetPrinterDataExW(printer, key, name.c_str(), &type, nullptr, 0, &needed);
            // Asking with no room answers ERROR_MORE_DATA for a value with content, yet plain
            // success for the empty one, as nothing fails to fit. In both cases the type and the
            // true size are reported.
            EXPECT_EQ(rc, c.data.empty() ? static_cast<DWORD>(ERROR_SUCCESS) : static_cast<DWORD>(ERROR_MORE_DATA));
            EXPECT_EQ(needed, c.data.size());
            EXPECT_EQ(type, c.type);
            if (!c.data.empty()) {
                // One byte too few is the closest miss: PRNID needs 6 and gets 5. The call must
                // fail and still give the full size.
                std::vector<BYTE> small(c.data.size() - 1, 0xEE);
                EXPECT_EQ(GetPrinterDataExW(printer, key, name.c_str(), &type, small.data(),
                                            static_cast<DWORD>(small.size()), &needed),
                          static_cast<DWORD>(ERROR_MORE_DATA));
                EXPECT_EQ(needed, c.data.size());
            }
            // The buffer is four bytes larger than the value. Success must set needed to the real
            // size and not the buffer's: for PRNID the buffer of 10 is cut to 6 before the
            // comparison, and a wrong size would leave filler bytes in it.
            std::vector<BYTE> data(c.data.size() + 4, 0xEE);
            // The name is looked up without regard to case.
            std::u16string upper = name;
            // Subtracting 32 raises plain Latin letters, so a at 97 becomes A at 65. Spaces and
            // capitals stay as they are, and the labels hold no other letters.
            for (char16_t& ch : upper)
                if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - 32);
            ASSERT_EQ(GetPrinterDataExW(printer, key, upper.c_str(), &type, data.data(),
                                        static_cast<DWORD>(data.size()), &needed),
                      static_cast<DWORD>(ERROR_SUCCESS));
            data.resize(needed);
            EXPECT_EQ(data, c.data);
        }
    }
    DWORD type = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataExW(printer, u"PrinterDriverData", u"Missing", &type, nullptr, 0, &needed),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetPrinterDataExW(printer, u"PrinterDriverData\\NoKey", u"PRNID", &type, nullptr, 0, &needed),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetPrinterDataW(printer, u"prnid", &type, nullptr, 0, &needed), static_cast<DWORD>(ERROR_MORE_DATA))
        << "GetPrinterDataW reads PrinterDriverData";
    // Deletes through a key and a name that are both spelled in lower case, then shows with the
    // original spelling that the value is gone.
    EXPECT_EQ(DeletePrinterDataExW(printer, u"printerdriverdata", u"prnid"), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(DeletePrinterDataExW(printer, u"PrinterDriverData", u"PRNID"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetPrinterDataExW(printer, u"", u"PRNID", &type, nullptr, 0, &needed),
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    DWORD size = 0, count = 0;
    // Lists the lower key, since the deletion above touched the upper one alone. The five values
    // stored here are still complete, which is what the count relies on.
    EXPECT_EQ(EnumPrinterDataExW(printer, u"PrinterDriverData\\DriverSettings", nullptr, 0, &size, &count),
              static_cast<DWORD>(ERROR_MORE_DATA));
    std::vector<BYTE> block(size);
    ASSERT_EQ(EnumPrinterDataExW(printer, u"PrinterDriverData\\DriverSettings", block.data(), size, &size, &count),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(count, cases.size());
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < count; ++i) {
        PRINTER_ENUM_VALUESW entry{};
        std::memcpy(&entry, block.data() + i * sizeof(entry), sizeof(entry));
        names.emplace_back(entry.pValueName);
    }
    // The listing is sorted by name: PRNID was stored first and comes last.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"CustomizedDriver", u"Default OEM DevMode", u"Empty", u"List",
                                                  u"PRNID"}));
    ClosePrinter(printer);
}

TEST_F(SpoolerTest, PrintersAndTheirDataSurviveReopeningTheDatabase)
{
    InstallPrinter();
    HANDLE printer = Open(kPrinter, PRINTER_ALL_ACCESS);
    const DWORD kind = 3;
    ASSERT_EQ(SetPrinterDataW(printer, u"CustomizedDriver", REG_DWORD, reinterpret_cast<const BYTE*>(&kind), 4),
              static_cast<DWORD>(ERROR_SUCCESS));

    // Points the machine at another folder, where a database without printers takes over, and then
    // back again. The printer must be unknown in between and present afterwards.
    machine::SetRoot(Root() + "-elsewhere");
    SetLastError(0);
    EXPECT_EQ(Open(kPrinter, PRINTER_ACCESS_USE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    machine::SetRoot(Root());
    // Removes what looking for the printer may have created there, as the fixture's own root does
    // not include this sibling folder.
    std::filesystem::remove_all(Root() + "-elsewhere");

    DWORD type = 0, value = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(printer, u"CustomizedDriver", &type, reinterpret_cast<BYTE*>(&value), 4, &needed),
              static_cast<DWORD>(ERROR_INVALID_HANDLE))
        << "a handle does not outlive its database";
    // The old handle was opened before the switch and is no longer accepted, so its variable is
    // given a new one. The stored value is then readable, which shows that the data outlived the
    // handle.
    ClosePrinter(printer);
    printer = Open(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(GetPrinterDataW(printer, u"CustomizedDriver", &type, reinterpret_cast<BYTE*>(&value), 4, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(value, 3u);
    ClosePrinter(printer);
}

TEST_F(SpoolerTest, DeletingAPrinterFreesItsDriverAndRemovesItsData)
{
    InstallPrinter();
    // A driver cannot go while a printer uses it. The same call succeeds at the end of the test,
    // after the last printer has been deleted.
    EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, kDriver));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DRIVER_IN_USE));

    HANDLE printer = Open(kPrinter, PRINTER_ALL_ACCESS);
    const BYTE data[2] = {1, 2};
    SetPrinterDataW(printer, u"Old", REG_BINARY, data, 2);
    DWORD job = machine::AddJob(kPrinter, u"queued.txt", u"User");
    ASSERT_NE(job, 0u);
    // This second handle is opened before the deletion and so outlives its printer. It must report
    // the printer as deleted instead of as an invalid handle.
    HANDLE other = Open(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_TRUE(DeletePrinter(printer));
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(other, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DELETED));
    ClosePrinter(other);
    ClosePrinter(printer);

    HANDLE again = AddPrinter(kPrinter);
    ASSERT_NE(again, nullptr);
    DWORD type = 0;
    EXPECT_EQ(GetPrinterDataW(again, u"Old", &type, nullptr, 0, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND))
        << "a new printer of the same name starts without data";
    // Asks the new printer for the old printer's job number. Had the jobs been kept by printer
    // name, the old one would turn up here.
    EXPECT_FALSE(GetJobW(again, job, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << "the old jobs went with the printer";
    ASSERT_TRUE(DeletePrinter(again));
    ClosePrinter(again);

    EXPECT_TRUE(DeletePrinterDriverW(nullptr, nullptr, kDriver));
    // Repeating the deletion shows that the driver is really gone: the error changes from in use
    // to unknown.
    EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, kDriver));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
}

TEST_F(SpoolerTest, AbortedDocumentLeavesNeitherJobNorSpoolFile)
{
    InstallPrinter();
    HANDLE printer = Open(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    // Without a started document there is nothing to abort. The same error after the successful
    // abort shows that aborting ends the document, so EndDocPrinter has nothing left to end.
    EXPECT_FALSE(AbortPrinter(printer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));

    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Dropped"), nullptr, nullptr};
    DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(job, 0u) << GetLastError();
    DWORD written = 0;
    char data[] = "%!PS\n";
    ASSERT_TRUE(WritePrinter(printer, data, 5, &written));
    ASSERT_TRUE(AbortPrinter(printer));
    EXPECT_FALSE(std::filesystem::exists(machine::SpoolFilePath(job)));
    DWORD needed = 0;
    EXPECT_FALSE(GetJobW(printer, job, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(EndDocPrinter(printer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
    ClosePrinter(printer);
}

// Once the port has written a job's output the spooler drops the job and its
// spool file, unless the printer keeps printed jobs; a job still spooling is
// refused and keeps both. A spool file that cannot be removed fails the call
// and keeps its job, until a later call removes both.
TEST_F(SpoolerTest, ASentJobLeavesTheSpoolFolderUnlessThePrinterKeepsPrintedJobs)
{
    ASSERT_TRUE(InstallDriver()) << GetLastError();
    // The rows cover a job that is dropped, one that is kept by the printer's attribute, and one
    // whose file cannot be removed at first. They expect the same answers until the job is
    // reported as sent.
    const struct {
        const char16_t* printer;
        DWORD attributes;
        bool kept;
        bool removalFails;
    } cases[] = {{u"Plain Printer", PRINTER_ATTRIBUTE_QUEUED, false, false},
                 {u"Keeping Printer", PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS, true, false},
                 {u"Stuck Printer", PRINTER_ATTRIBUTE_QUEUED, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(machine::ToUtf8(c.printer));
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(c.printer);
        info.pPortName = const_cast<LPWSTR>(u"FILE:");
        info.pDriverName = const_cast<LPWSTR>(kDriver);
        info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
        info.Attributes = c.attributes;
        HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(added, nullptr) << GetLastError();
        ClosePrinter(added);
        HANDLE printer = Open(c.printer, PRINTER_ACCESS_USE);
        ASSERT_NE(printer, nullptr);
        DOC_INFO_1W doc{const_cast<LPWSTR>(u"Sent"), nullptr, nullptr};
        const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
        ASSERT_NE(job, 0u) << GetLastError();
        DWORD written = 0;
        char data[] = "%!PS\n";
        ASSERT_TRUE(WritePrinter(printer, data, 5, &written));
        // The document has not been ended, so the job cannot have been sent yet. This refusal and
        // the two after EndDocPrinter must leave the spool file alone, as the check for its
        // existence shows.
        EXPECT_FALSE(SetJobW(printer, job, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER)) << "still spooling";
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        ASSERT_TRUE(EndDocPrinter(printer));
        EXPECT_FALSE(SetJobW(printer, job + 100, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER)) << "unknown job";
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_FALSE(SetJobW(printer, job, 0, nullptr, 3)) << "a command the spooler does not model";
        EXPECT_TRUE(std::filesystem::exists(machine::SpoolFilePath(job)));
        if (c.removalFails) {
            // Arms a single failure of the removal. The first call meets it and fails; the
            // identical call after this block finds no fault armed and removes the job and its
            // file.
            machine::SetFault("RemoveSpoolFile", ERROR_ACCESS_DENIED, 1);
            EXPECT_FALSE(SetJobW(printer, job, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            EXPECT_NE(machine::ErrorDetail(ERROR_ACCESS_DENIED).find(machine::SpoolFilePath(job) + " cannot be removed"),
                      std::string::npos)
                << machine::ErrorDetail(ERROR_ACCESS_DENIED);
            EXPECT_EQ(ReadHostFile(machine::SpoolFilePath(job)), "%!PS\n");
            DWORD needed = 0;
            // With no buffer the call fails in either case, and the error tells the two apart:
            // ERROR_INSUFFICIENT_BUFFER means that the job exists, ERROR_INVALID_PARAMETER that it
            // does not. The check after the successful call relies on the same difference.
            EXPECT_FALSE(GetJobW(printer, job, 1, nullptr, 0, &needed));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << "the job stays queued";
        }
        ASSERT_TRUE(SetJobW(printer, job, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER)) << GetLastError();
        EXPECT_EQ(std::filesystem::exists(machine::SpoolFilePath(job)), c.kept);
        DWORD needed = 0;
        const BOOL listed = GetJobW(printer, job, 1, nullptr, 0, &needed);
        EXPECT_FALSE(listed);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.kept ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER));
        if (c.kept) {
            std::vector<BYTE> block = Fetch([&](BYTE* buf, DWORD size, DWORD* need) {
                return GetJobW(printer, job, 1, buf, size, need);
            });
            JOB_INFO_1W kept{};
            std::memcpy(&kept, block.data(), sizeof(kept));
            // The flags are compared as a whole: a job that is kept must read as printed and
            // complete, with no error or deleting flag left on it.
            EXPECT_EQ(kept.Status, JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE);
            EXPECT_EQ(ReadHostFile(machine::SpoolFilePath(job)), "%!PS\n");
        }
        ClosePrinter(printer);
    }
}

// A job goes only with its spool file: where the file cannot be removed, an
// aborted document's job stays marked in error and being deleted, and a
// printer being deleted stays with the job; the call fails naming the file,
// and the jobs whose files could go are gone.
TEST_F(SpoolerTest, AJobWhoseSpoolFileCannotBeRemovedStaysWhenAbortedOrItsPrinterDeleted)
{
    InstallPrinter();
    HANDLE printer = Open(kPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(printer, nullptr);
    // Starts a document and writes five bytes but leaves it open. The caller has to end or abort
    // it before calling again, since a handle carries one document at a time.
    auto spool = [&](const char16_t* name) {
        DOC_INFO_1W doc{const_cast<LPWSTR>(name), nullptr, nullptr};
        const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
        DWORD written = 0;
        char data[] = "%!PS\n";
        EXPECT_TRUE(WritePrinter(printer, data, 5, &written));
        return job;
    };
    // Gives the job's status, or nothing when the job is unknown. The first call passes no buffer
    // and is expected to fail; only ERROR_INVALID_PARAMETER is taken as a missing job, and
    // otherwise the record is fetched properly.
    auto status = [&](DWORD job) -> std::optional<DWORD> {
        DWORD needed = 0;
        if (!GetJobW(printer, job, 1, nullptr, 0, &needed) && GetLastError() == ERROR_INVALID_PARAMETER)
            return std::nullopt;
        std::vector<BYTE> block = Fetch([&](BYTE* buf, DWORD size, DWORD* need) {
            return GetJobW(printer, job, 1, buf, size, need);
        });
        JOB_INFO_1W info{};
        std::memcpy(&info, block.data(), sizeof(info));
        return info.Status;
    };

    const DWORD aborted = spool(u"Aborted");
    ASSERT_NE(aborted, 0u) << GetLastError();
    machine::SetFault("RemoveSpoolFile", ERROR_ACCESS_DENIED, 1);
    EXPECT_FALSE(AbortPrinter(printer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_NE(machine::ErrorDetail(ERROR_ACCESS_DENIED).find(machine::SpoolFilePath(aborted) +
                                                             " cannot be removed: its job stays"),
              std::string::npos)
        << machine::ErrorDetail(ERROR_ACCESS_DENIED);
    // The 0 used for a missing job differs from the expected flags, so a job that vanished fails
    // the check instead of throwing.
    EXPECT_EQ(status(aborted).value_or(0), JOB_STATUS_ERROR | JOB_STATUS_DELETING);
    EXPECT_TRUE(std::filesystem::exists(machine::SpoolFilePath(aborted)));
    // The failed abort has still closed the document on this handle. The next one can therefore be
    // started on it without further cleaning up.
    EXPECT_FALSE(EndDocPrinter(printer)) << "the document ended all the same";

    const DWORD finished = spool(u"Finished");
    ASSERT_TRUE(EndDocPrinter(printer));
    // Two jobs now have files, but one failure is armed. The older, aborted job meets it and
    // stays, while the finished job's file is removed after it: one failing file does not stop the
    // rest of the deletion.
    machine::SetFault("RemoveSpoolFile", ERROR_ACCESS_DENIED, 1);
    EXPECT_FALSE(DeletePrinter(printer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_NE(machine::ErrorDetail(ERROR_ACCESS_DENIED).find("the spool file " + machine::SpoolFilePath(aborted) +
                                                             " cannot be removed: its job stays, and the printer"),
              std::string::npos)
        << machine::ErrorDetail(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(status(aborted).has_value()) << "the job whose file stays, stays";
    EXPECT_FALSE(status(finished).has_value()) << "the job whose file went, went";
    EXPECT_FALSE(std::filesystem::exists(machine::SpoolFilePath(finished)));
    HANDLE still = Open(kPrinter, PRINTER_ACCESS_USE);
    EXPECT_NE(still, nullptr) << "the printer stays";
    ClosePrinter(still);

    // No fault is armed any more, so the same call through the same handle completes: the
    // remaining job's file goes, and the printer with it.
    ASSERT_TRUE(DeletePrinter(printer)) << GetLastError();
    EXPECT_FALSE(std::filesystem::exists(machine::SpoolFilePath(aborted)));
    ClosePrinter(printer);
}

TEST_F(SpoolerTest, ArmedShortWriteTakesOnlyItsLimitAndReportsIt)
{
    InstallPrinter();
    HANDLE printer = Open(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Short"), nullptr, nullptr};
    DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(job, 0u) << GetLastError();
    // Limits one write to 3 bytes. The switch is used up by the first write it cuts short, not by
    // the first write made: the 2 bytes below pass whole and leave it armed.
    machine::SetShortWrite("WritePrinter", 3, 1);
    char data[] = "ABCDEF";
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(printer, data, 2, &written)) << "a write within the limit is whole";
    EXPECT_EQ(written, 2u);
    ASSERT_TRUE(WritePrinter(printer, data, 6, &written));
    EXPECT_EQ(written, 3u);
    ASSERT_TRUE(WritePrinter(printer, data, 6, &written)) << "the switch was armed once";
    EXPECT_EQ(written, 6u);
    ASSERT_TRUE(EndDocPrinter(printer));
    // The three writes left AB, then ABC from the shortened one, then ABCDEF, 11 bytes in all. The
    // call that was cut short succeeded, so a caller learns of the missing bytes only from the
    // written count.
    EXPECT_EQ(ReadHostFile(machine::SpoolFilePath(job)), "ABABCABCDEF");
    ClosePrinter(printer);
}

TEST_F(SpoolerTest, PrintedDocumentLandsInTheSpoolFileAndTheJobTable)
{
    InstallPrinter();
    machine::SetSetting("user", "Carol");
    HANDLE printer = Open(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    DWORD written = 0;
    char data[] = "%!PS\n";
    EXPECT_FALSE(WritePrinter(printer, data, 5, &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));

    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Report.pdf"), nullptr, nullptr};
    DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(job, 0u) << GetLastError();
    // The refused second start must not disturb the open document, whose job goes on taking data
    // below.
    EXPECT_EQ(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u) << "one document per handle";
    ASSERT_TRUE(StartPagePrinter(printer));
    ASSERT_TRUE(WritePrinter(printer, data, 5, &written));
    EXPECT_EQ(written, 5u);
    // Sends four of the five bytes, without the line end, so the two writes differ in the file.
    // Together they make the 9 bytes expected as the job's size.
    ASSERT_TRUE(WritePrinter(printer, data, 4, &written));
    ASSERT_TRUE(EndPagePrinter(printer));
    ASSERT_TRUE(EndDocPrinter(printer));
    EXPECT_EQ(ReadHostFile(machine::SpoolFilePath(job)), "%!PS\n%!PS");

    std::vector<BYTE> block = Fetch([&](BYTE* buf, DWORD size, DWORD* needed) {
        return GetJobW(printer, job, 2, buf, size, needed);
    });
    JOB_INFO_2W info{};
    std::memcpy(&info, block.data(), sizeof(info));
    EXPECT_EQ(info.JobId, job);
    EXPECT_EQ(std::u16string(info.pDocument), u"Report.pdf");
    EXPECT_EQ(std::u16string(info.pUserName), u"Carol");
    EXPECT_EQ(std::u16string(info.pPrinterName), kPrinter);
    EXPECT_EQ(std::u16string(info.pDriverName), kDriver);
    EXPECT_EQ(std::u16string(info.pMachineName), u"\\\\PRINTSERVER");
    EXPECT_EQ(info.Status, JOB_STATUS_PRINTED);
    EXPECT_EQ(info.Size, 9u);
    // The count of one matches the single pair of StartPagePrinter and EndPagePrinter calls,
    // although the data was written in two parts.
    EXPECT_EQ(info.TotalPages, 1u);
    EXPECT_EQ(info.Position, 1u);

    // Queues a job directly, without a document going through a handle. It therefore has status 0
    // instead of printed, belongs to the user given here and not to the current one, and stands at
    // position 2 behind the first.
    DWORD queued = machine::AddJob(kPrinter, u"Second", u"Dave");
    std::vector<BYTE> one = Fetch([&](BYTE* buf, DWORD size, DWORD* needed) {
        return GetJobW(printer, queued, 1, buf, size, needed);
    });
    JOB_INFO_1W first{};
    std::memcpy(&first, one.data(), sizeof(first));
    EXPECT_EQ(std::u16string(first.pUserName), u"Dave");
    EXPECT_EQ(first.Position, 2u);
    EXPECT_EQ(first.Status, 0u);

    DWORD needed = 0;
    EXPECT_FALSE(GetJobW(printer, queued + 100, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ClosePrinter(printer);
}

TEST_F(SpoolerTest, ClosingAHandleEndsItsDocument)
{
    InstallPrinter();
    HANDLE printer = Open(kPrinter, PRINTER_ACCESS_USE);
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Unfinished"), nullptr, nullptr};
    DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(job, 0u);
    DWORD written = 0;
    char data[] = "abc";
    ASSERT_TRUE(WritePrinter(printer, data, 3, &written));
    // No EndDocPrinter was called. Closing the handle has to do that work, so the bytes are in the
    // spool file and the job reads as printed, just as after a regular end.
    ASSERT_TRUE(ClosePrinter(printer));
    EXPECT_EQ(ReadHostFile(machine::SpoolFilePath(job)), "abc");

    printer = Open(kPrinter, PRINTER_ACCESS_USE);
    JOB_INFO_1W info{};
    std::vector<BYTE> block = Fetch([&](BYTE* buf, DWORD size, DWORD* needed) {
        return GetJobW(printer, job, 1, buf, size, needed);
    });
    std::memcpy(&info, block.data(), sizeof(info));
    EXPECT_EQ(info.Status, JOB_STATUS_PRINTED);
    ClosePrinter(printer);
}

TEST_F(SpoolerTest, CorruptDatabaseFailsTheCallWithAClearError)
{
    InstallPrinter();
    // Sets the root again before the files are changed, so that the calls below have to open the
    // database from disk.
    machine::SetRoot(Root());
    // SQLite keeps recent pages in the -wal file beside the database and its index in -shm. With
    // both removed, the damaged main file is all there is to read. A missing file is no error
    // here.
    std::filesystem::remove(Root() + "/machine.db-wal");
    std::filesystem::remove(Root() + "/machine.db-shm");
    // A run of 4096 equal letters lacks the header that an SQLite file begins with, so it cannot
    // be taken for an empty or older database. Opening a printer and installing a driver must both
    // report it.
    WriteHostFile(Root() + "/machine.db", std::string(4096, 'G'));
    HANDLE handle = nullptr;
    SetLastError(0);
    EXPECT_FALSE(OpenPrinterW(kPrinter, &handle, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_REGISTRY_CORRUPT));
    SetLastError(0);
    EXPECT_FALSE(InstallDriver());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_REGISTRY_CORRUPT));
}

TEST_F(SpoolerTest, DriverDirectoryFollowsTheSizeProtocol)
{
    std::vector<BYTE> block = Fetch([&](BYTE* buf, DWORD size, DWORD* needed) {
        return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, buf, size, needed);
    });
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(block.data())),
              u"C:\\Windows\\System32\\spool\\drivers\\x64");
    // There is no record in front, just the text. sizeof of the literal counts its closing zero,
    // so 37 characters and the zero give 76 bytes, and the block must have exactly that size.
    EXPECT_EQ(block.size(), sizeof(u"C:\\Windows\\System32\\spool\\drivers\\x64"));
}

TEST_F(SpoolerTest, NarrowRecordsHoldTheWideTextsAndNeverNeedMoreRoom)
{
    InstallPrinter();
    HANDLE printer = Open(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);

    // The failing call without a buffer is made for the size alone. Narrow text needs no more
    // bytes than the wide text, so this size has to be enough for the narrow record too.
    DWORD wideSize = 0;
    GetPrinterW(printer, 2, nullptr, 0, &wideSize);
    std::vector<BYTE> narrow = Fetch([&](BYTE* buf, DWORD size, DWORD* needed) {
        return GetPrinterA(printer, 2, buf, size, needed);
    });
    EXPECT_LE(narrow.size(), wideSize) << "a buffer sized by the wide call always does";
    PRINTER_INFO_2A info{};
    std::memcpy(&info, narrow.data(), sizeof(info));
    EXPECT_EQ(std::string(info.pPrinterName), "Office Printer");
    EXPECT_TRUE(Inside(narrow, info.pPortName));

    std::vector<BYTE> driver = Fetch([&](BYTE* buf, DWORD size, DWORD* needed) {
        return GetPrinterDriverA(printer, nullptr, 3, buf, size, needed);
    });
    DRIVER_INFO_3A files{};
    std::memcpy(&files, driver.data(), sizeof(files));
    const std::string first(files.pDependentFiles);
    // The narrow list holds full paths, so the last 9 characters are cut off to compare the file
    // name.
    EXPECT_EQ(first.substr(first.size() - 9), "model.dxd");
    // The second string begins one past the first one's zero. Both files lie in the same folder
    // and their names differ in the ending, so the expected path is the first with dxd replaced by
    // cfg.
    EXPECT_EQ(std::string(files.pDependentFiles + first.size() + 1), first.substr(0, first.size() - 3) + "cfg");

    struct Case {
        const char* name;
        std::function<BOOL(DWORD*)> call;
        DWORD error;
    };
    // Eight bytes are not even enough for the fixed record, so the call has to report the
    // shortage.
    BYTE small[8] = {};
    // The narrow calls take fewer levels than the wide ones: level 2 for printers and level 3 for
    // drivers are the ones used above, and a driver's level 2 is refused although the wide call
    // accepts it. The row without a size ignores its argument and passes null.
    const Case cases[] = {
        {"printer level 1", [&](DWORD* n) { return GetPrinterA(printer, 1, nullptr, 0, n); }, ERROR_INVALID_LEVEL},
        {"driver level 2", [&](DWORD* n) { return GetPrinterDriverA(printer, nullptr, 2, nullptr, 0, n); },
         ERROR_INVALID_LEVEL},
        {"small buffer", [&](DWORD* n) { return GetPrinterA(printer, 2, small, sizeof small, n); },
         ERROR_INSUFFICIENT_BUFFER},
        {"no size", [&](DWORD*) { return GetPrinterA(printer, 2, nullptr, 0, nullptr); }, ERROR_INVALID_PARAMETER},
        {"bad handle", [&](DWORD* n) { return GetPrinterDriverA(nullptr, nullptr, 3, nullptr, 0, n); },
         ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        DWORD needed = 0;
        SetLastError(0);
        EXPECT_FALSE(c.call(&needed)) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
}

}  // namespace
