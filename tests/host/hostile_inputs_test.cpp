// drvhost given inputs that are not what they should be: a FIFO, a device or
// a folder where a command reads a user-named file, files past the bound of
// their kind, registry values of the wrong type or size, script words that
// are no numbers, tickets too large, too deep or in another encoding. Each is refused with a message (or read
// soundly), never hangs, and never keeps another process of the machine
// waiting.
#include <signal.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "currentuserregaccess.h"
#include "run_process.h"
#include "sample_host_fixture.h"
#include "sheet_pagelist_fixture.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using hosttest::RunningHost;
using ::testing::HasSubstr;
using ::testing::Not;


// A child that has not ended after a minute is killed, so that a command
// that hangs fails the test (signal set) instead of stalling the run.
ProcessResult WaitOrKill(const RunningHost& child)
{
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) ::kill(child.pid, SIGKILL);
    });
    ProcessResult result = hosttest::Wait(child);
    done = true;
    watchdog.join();
    return result;
}

class HostileInputTest : public hosttest::SamplePrinterHostTest {
protected:
    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        if (HasFatalFailure()) return;
        folder_ = Root() + "/drive_c/x";
        std::filesystem::create_directories(folder_ + "/folder");
        ASSERT_EQ(::mkfifo((folder_ + "/fifo").c_str(), 0666), 0);
        // A device that never ends: a read of it to its end would not stop.
        std::filesystem::create_symlink("/dev/zero", folder_ + "/zero");
        // A socket, which cannot even be opened as a file.
        socket_.reset(new int(::socket(AF_UNIX, SOCK_STREAM, 0)), [](int* fd) {
            if (*fd >= 0) ::close(*fd);
            delete fd;
        });
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = folder_ + "/socket";
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
        ASSERT_EQ(::bind(*socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }

    // Runs the command and, started beside it, `describe`: both must end,
    // the describe answering as usual.
    ProcessResult RunBesideDescribe(const std::vector<std::string>& args, const std::string& scratch)
    {
        std::filesystem::create_directories(io_ + "/" + scratch);
        std::filesystem::create_directories(io_ + "/" + scratch + "-describe");
        const RunningHost command = hosttest::StartHost(args, Root(), io_ + "/" + scratch);
        const RunningHost describe = hosttest::StartHost({"describe", kSamplePrinter}, Root(),
                                                         io_ + "/" + scratch + "-describe");
        const ProcessResult described = WaitOrKill(describe);
        const ProcessResult result = WaitOrKill(command);
        EXPECT_EQ(described.exitCode, 0) << scratch << ": " << described.err;
        EXPECT_THAT(described.out, HasSubstr("Duplex")) << scratch;
        return result;
    }

    std::string folder_;
    std::shared_ptr<int> socket_;
};

// Every command that reads a file the user names refuses a FIFO, a device
// and a folder, saying what it is, while another process goes on.
TEST_F(HostileInputTest, NamedFilesThatAreNoRegularFilesAreRefusedAndBlockNoOtherProcess)
{
    struct Target {
        const char* name;
        const char* kind;
    };
    const Target targets[] = {{"fifo", "a FIFO"}, {"zero", "a device"}, {"folder", "a folder"}};
    struct Command {
        const char* what;
        // The command for the machine path (C:\x\NAME) and the host path.
        std::vector<std::string> (*args)(const std::string& machinePath, const std::string& hostPath,
                                         const std::string& io);
        int exitCode;
    };
    const Command commands[] = {
        {"profile-check",
         [](const std::string& m, const std::string&, const std::string&) {
             return std::vector<std::string>{"profile-check", kSamplePrinter, "monitor", m};
         },
         1},
        {"favorites import",
         [](const std::string& m, const std::string&, const std::string&) {
             return std::vector<std::string>{"favorites", kSamplePrinter, "import", m};
         },
         1},
        {"watermark bitmap",
         [](const std::string& m, const std::string&, const std::string& io) {
             return std::vector<std::string>{"watermark", kSamplePrinter, "png",   io + "/wm.png",
                                             "--set",     "wmType=Bitmap", "--set", "wmBitmap=" + m};
         },
         1},
        {"form registration",
         [](const std::string& m, const std::string&, const std::string& io) {
             WriteHostFile(io + "/register-" + m.substr(m.rfind('\\') + 1) + ".txt",
                           "page Watermark\nclick BTN_T014_RegisterForm\nanswer ok\nfile " + m + "\nok\n");
             return std::vector<std::string>{"sheet",    kSamplePrinter, "document", "--devmode", io + "/form.dm",
                                             "--script", io + "/register-" + m.substr(m.rfind('\\') + 1) + ".txt"};
         },
         1},
        {"print --devmode",
         [](const std::string&, const std::string& h, const std::string& io) {
             return std::vector<std::string>{
                 "print", kSamplePrinter, "--devmode", h,
                 std::string(testsupport::SourceTreePath()) + "/samples/printer/jobs/letter.ps", io + "/out.prn"};
         },
         1},
        {"printticket",
         [](const std::string&, const std::string& h, const std::string& io) {
             return std::vector<std::string>{"printticket", kSamplePrinter, "to-devmode", h, "--devmode",
                                             io + "/ticket.dm"};
         },
         1},
        {"sheet --script",
         [](const std::string&, const std::string& h, const std::string&) {
             return std::vector<std::string>{"sheet", kSamplePrinter, "document", "--script", h};
         },
         2},
        {"print input",
         [](const std::string&, const std::string& h, const std::string& io) {
             return std::vector<std::string>{"print", kSamplePrinter, h, io + "/input.prn"};
         },
         1},
        {"version-info",
         [](const std::string& m, const std::string&, const std::string&) {
             return std::vector<std::string>{"version-info", m};
         },
         1},
        {"dialog",
         [](const std::string&, const std::string& h, const std::string&) {
             return std::vector<std::string>{"dialog", h, "101"};
         },
         1},
        {"install manifest",
         [](const std::string&, const std::string& h, const std::string& io) {
             // A driver folder whose driver.ini is a link to the target.
             const std::string folder = io + "/driver-" + h.substr(h.rfind('/') + 1);
             std::filesystem::create_directories(folder);
             std::filesystem::create_symlink(h, folder + "/driver.ini");
             return std::vector<std::string>{"install", folder, "Hostile Printer"};
         },
         1},
    };
    int run = 0;
    for (const Command& command : commands) {
        for (const Target& target : targets) {
            const std::string label = std::string(command.what) + " of " + target.kind;
            const ProcessResult r = RunBesideDescribe(
                command.args(std::string("C:\\x\\") + target.name, folder_ + "/" + target.name, io_),
                "run" + std::to_string(++run));
            EXPECT_EQ(r.signal, 0) << label << " hung or crashed";
            EXPECT_EQ(r.exitCode, command.exitCode) << label << ": " << r.out << r.err;
            EXPECT_THAT(r.out + r.err, HasSubstr(std::string(target.kind) + ", not a regular file")) << label;
        }
    }
    // Nothing was written into the FIFO's place.
    struct stat st {};
    ASSERT_EQ(::stat((folder_ + "/fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(std::filesystem::exists(io_ + "/ticket.dm"));
    EXPECT_FALSE(std::filesystem::exists(io_ + "/input.prn"));
}

// Every command that writes a file the user names writes it only where the
// name is a regular file or nothing: a FIFO, a device, a folder, a socket or
// a link to nothing is refused with what it is before the command's work,
// left as it was, and waits on nothing; a link to a regular file has that
// file written and stays a link.
TEST_F(HostileInputTest, OutputsThatAreNoRegularFilesAreRefusedByTheirKindAndLeftAsTheyWere)
{
    const std::string letter = std::string(testsupport::SourceTreePath()) + "/samples/printer/jobs/letter.ps";
    const std::string devmode = io_ + "/job.dm";
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", devmode}).exitCode, 0);
    ASSERT_EQ(Run({"favorites", kSamplePrinter, "save", "Base"}).exitCode, 0);
    ASSERT_EQ(Run({"addjob", kSamplePrinter, "Report"}).exitCode, 0);
    struct Writer {
        const char* what;
        // The command writing to the machine path (C:\x\NAME) or host path.
        std::vector<std::string> (*args)(const std::string& machinePath, const std::string& hostPath,
                                         const std::string& letter, const std::string& devmode);
        const char* written;  // what the command says once it wrote the file
    };
    const Writer writers[] = {
        {"devmode default",
         [](const std::string&, const std::string& h, const std::string&, const std::string&) {
             return std::vector<std::string>{"devmode", kSamplePrinter, "default", h};
         },
         "Devmode written to"},
        {"favorites export",
         [](const std::string& m, const std::string&, const std::string&, const std::string&) {
             return std::vector<std::string>{"favorites", kSamplePrinter, "export", "Base", m};
         },
         "exported the favorite"},
        {"text", [](const std::string&, const std::string& h, const std::string&,
                    const std::string&) { return std::vector<std::string>{"text", "abc", h}; },
         "Picture:"},
        {"watermark png",
         [](const std::string&, const std::string& h, const std::string&, const std::string&) {
             return std::vector<std::string>{"watermark", kSamplePrinter, "png", h};
         },
         "drawn"},
        {"watermark ps",
         [](const std::string&, const std::string& h, const std::string&, const std::string&) {
             return std::vector<std::string>{"watermark", kSamplePrinter, "ps", h};
         },
         "drawn"},
        {"printticket --out",
         [](const std::string&, const std::string& h, const std::string&, const std::string& d) {
             return std::vector<std::string>{"printticket", kSamplePrinter, "from-devmode", d, "--out", h};
         },
         "ticket written to"},
        {"jobheader --out",
         [](const std::string&, const std::string& h, const std::string&, const std::string&) {
             return std::vector<std::string>{"jobheader", kSamplePrinter, "1", "--out", h};
         },
         "Wrote the job-control header"},
        {"jobinfo --out",
         [](const std::string&, const std::string& h, const std::string&, const std::string&) {
             return std::vector<std::string>{"jobinfo", kSamplePrinter, "1", "--out", h};
         },
         "Wrote the job information"},
        {"print",
         [](const std::string&, const std::string& h, const std::string& l, const std::string&) {
             return std::vector<std::string>{"print", kSamplePrinter, l, h};
         },
         "is copied to"},
    };
    struct Target {
        const char* name;
        const char* kind;
        std::function<void(const std::string& at)> make;
    };
    const std::string socket = folder_ + "/socket";
    const Target targets[] = {
        {"fifo", "a FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
        {"device", "a device", [](const std::string& at) { std::filesystem::create_symlink("/dev/null", at); }},
        {"folder", "a folder", [](const std::string& at) { std::filesystem::create_directories(at); }},
        {"socket", "a socket", [&](const std::string& at) { std::filesystem::create_symlink(socket, at); }},
        {"nowhere", "a link to no file",
         [](const std::string& at) { std::filesystem::create_symlink(at + "-missing", at); }},
    };
    // What is at the path, as lstat and readlink tell it.
    const auto state = [](const std::string& at) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) return std::string("nothing");
        std::error_code ec;
        const std::string link = S_ISLNK(st.st_mode) ? std::filesystem::read_symlink(at, ec).string() : "";
        return std::to_string(st.st_mode & S_IFMT) + " " + link + " " +
               std::to_string(S_ISDIR(st.st_mode) ? 0 : st.st_size);
    };
    int run = 0;
    for (const Target& target : targets) {
        std::vector<RunningHost> started;
        std::vector<std::string> paths, before;
        for (const Writer& writer : writers) {
            const std::string name = "out-" + std::string(target.name) + "-" + std::to_string(++run);
            paths.push_back(folder_ + "/" + name);
            target.make(paths.back());
            before.push_back(state(paths.back()));
            std::filesystem::create_directories(io_ + "/" + name);
            started.push_back(hosttest::StartHost(writer.args("C:\\x\\" + name, paths.back(), letter, devmode),
                                                  Root(), io_ + "/" + name));
        }
        for (std::size_t w = 0; w < std::size(writers); ++w) {
            const ProcessResult r = WaitOrKill(started[w]);
            const std::string label = std::string(writers[w].what) + " to " + target.kind;
            EXPECT_EQ(r.signal, 0) << label << " hung or crashed";
            EXPECT_EQ(r.exitCode, 1) << label << ": " << r.out << r.err;
            EXPECT_THAT(r.err, HasSubstr(std::string(target.kind) + ", not a regular file: nothing is written"))
                << label;
            EXPECT_THAT(r.out, Not(HasSubstr(writers[w].written))) << label;
            EXPECT_EQ(state(paths[w]), before[w]) << label;
        }
    }
    // A link to a regular file: the file is written, the link stays.
    for (const Writer& writer : writers) {
        const std::string name = "linked-" + std::to_string(++run);
        const std::string file = io_ + "/" + name + ".target";
        WriteHostFile(file, "old");
        std::filesystem::create_symlink(file, folder_ + "/" + name);
        std::filesystem::create_directories(io_ + "/" + name);
        const ProcessResult r = hosttest::RunHost(writer.args("C:\\x\\" + name, folder_ + "/" + name, letter, devmode),
                                                  Root(), io_ + "/" + name);
        EXPECT_EQ(r.exitCode, 0) << writer.what << ": " << r.err;
        EXPECT_THAT(r.out, HasSubstr(writer.written)) << writer.what;
        EXPECT_TRUE(std::filesystem::is_symlink(folder_ + "/" + name)) << writer.what;
        EXPECT_NE(ReadHostFile(file), "old") << writer.what;
    }
}

// A socket cannot be opened as a file at all; it is named for what it is,
// not reported as a missing device.
TEST_F(HostileInputTest, ASocketIsRefusedAsASocket)
{
    const std::string socket = folder_ + "/socket";
    const std::string letter = std::string(testsupport::SourceTreePath()) + "/samples/printer/jobs/letter.ps";
    const std::vector<std::vector<std::string>> commands = {
        {"print", kSamplePrinter, "--devmode", socket, letter, io_ + "/out.prn"},
        {"print", kSamplePrinter, socket, io_ + "/out.prn"},
    };
    for (const std::vector<std::string>& command : commands) {
        const ProcessResult r = Run(command);
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_THAT(r.err, HasSubstr("\"" + socket + "\" is a socket, not a regular file"));
        EXPECT_THAT(r.err, Not(HasSubstr("No such device or address")));
    }
}

// The machine's printer change counter replaced by a link to another file,
// symbolic or a second name of it: a command that counts a change (here
// `connection`) makes a counter of its own and never writes the other file.
TEST_F(HostileInputTest, APrinterChangeCounterLinkedToAnotherFileIsNeverWrittenThrough)
{
    const std::string counter = Root() + "/printers.changes";
    const std::string target = io_ + "/target";
    const struct {
        const char* link;
        void (*make)(const std::string& target, const std::string& at);
    } links[] = {
        {"symbolic link", [](const std::string& t, const std::string& at) { std::filesystem::create_symlink(t, at); }},
        {"hard link", [](const std::string& t, const std::string& at) { std::filesystem::create_hard_link(t, at); }},
    };
    for (const auto& link : links) {
        WriteHostFile(target, "kept as it is");
        // Put in place as `mv -f` does: a rename over the counter.
        link.make(target, Root() + "/pc.lnk");
        std::filesystem::rename(Root() + "/pc.lnk", counter);
        const ProcessResult r = Run({"connection", kSamplePrinter, "local"});
        EXPECT_EQ(r.exitCode, 0) << link.link << ": " << r.out << r.err;
        EXPECT_EQ(ReadHostFile(target), "kept as it is") << link.link;
        EXPECT_EQ(std::filesystem::hard_link_count(target), 1u) << link.link;
        struct stat st {};
        ASSERT_EQ(::lstat(counter.c_str(), &st), 0) << link.link;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << link.link;
        EXPECT_EQ(st.st_nlink, 1u) << link.link;
        EXPECT_GE(st.st_size, 24) << link.link;
        std::filesystem::remove(target);
    }
}

// A number in a script is a whole number in the control's reach: anything
// else is refused naming its line, before any step acts, and nothing is
// saved.
TEST_F(HostileInputTest, ScriptNumbersAreWholeAndBoundedAndAStepThatCannotActIsRefused)
{
    struct Case {
        const char* step;
        const char* message;
    };
    const Case cases[] = {
        {"spin 1053 -2147483648", "script line 2: spin: \"-2147483648\" is not a number of steps"},
        {"spin 1053 abc", "script line 2: spin: \"abc\" is not a number of steps"},
        {"spin 1053 2x", "script line 2: spin: \"2x\" is not a number of steps"},
        {"spin 1053 0", "script line 2: spin: \"0\" is not a number of steps"},
        {"spin CMB_T013_JobType 1", "script line 2: spin: control \"CMB_T013_JobType\" is no up-down control"},
        {"select CMB_T013_JobType #abc", "script line 2: select: \"#abc\" is not an item number"},
        {"select CMB_T013_JobType #99999999999", "script line 2: select: \"#99999999999\" is not an item number"},
        {"select CMB_T013_JobType #-1", "script line 2: select: \"#-1\" is not an item number"},
        {"select CMB_T013_JobType # 1", "script line 2: select: \"# 1\" is not an item number"},
        {"spin 1053 +2", "script line 2: spin: \"+2\" is not a number of steps"},
        // An id past 2^32 is not read around to a small one (1013 here).
        {"click 4294968309", "script line 2: \"4294968309\" is no control id"},
        {"click 1013x", "script line 2: \"1013x\" is no control id"},
        // Key codes are decimal: no other base, no sign.
        {"key 1052 0x28", "script line 2: key refused"},
        {"key 1052 +40", "script line 2: key refused"},
    };
    const std::string devmode = io_ + "/words.dm";
    for (const Case& c : cases) {
        WriteHostFile(io_ + "/words.txt", std::string("page Basic\n") + c.step + "\nok\n");
        const ProcessResult r = hosttest::RunHost(
            {"sheet", kSamplePrinter, "document", "--devmode", devmode, "--script", io_ + "/words.txt"}, Root(), io_);
        EXPECT_EQ(r.signal, 0) << c.step;
        EXPECT_EQ(r.exitCode, 1) << c.step << ": " << r.out << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.step;
        EXPECT_FALSE(std::filesystem::exists(devmode)) << c.step;
    }
    // A spin within the range still steps the copies.
    WriteHostFile(io_ + "/words.txt", "page Basic\nspin 1053 2\nlist\nok\n");
    const ProcessResult good =
        Run({"sheet", kSamplePrinter, "document", "--devmode", devmode, "--script", io_ + "/words.txt"});
    ASSERT_EQ(good.exitCode, 0) << good.err;
    EXPECT_THAT(good.out, HasSubstr("result ok"));
}

// OK on a dialog that refuses its entries does not close it: the listing
// says it stayed and that it then ended as Cancel.
TEST_F(HostileInputTest, OkThatTheDialogRefusesIsReportedAsStayedThenCancelled)
{
    ASSERT_EQ(Run({"set", kSamplePrinter, "TrimmerSquareFold", "True"}).exitCode, 0);
    WriteHostFile(io_ + "/trim.txt",
                  "page Paper Output\nclick BTN_T003_TrimmerSquareFold\nclick RB_D059_Millimeter\n"
                  "click CHK_D059_BookletTrim\ntype SPN_D059_TrimWidth 999\nanswer ok\nok\nok\n");
    const ProcessResult r =
        Run({"sheet", kSamplePrinter, "document", "--devmode", io_ + "/trim.dm", "--script", io_ + "/trim.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("stayed \"Trimmer/Square Fold\"\nclosed \"Trimmer/Square Fold\" IDCANCEL\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("closed \"Trimmer/Square Fold\" IDOK")));
    EXPECT_THAT(r.out, HasSubstr("result ok"));
}

// A stored capability count that is empty, of another type, or that
// disagrees with the stored data is not believed: the answer is computed
// again, whole.
TEST_F(HostileInputTest, CapabilityCacheValuesOfTheWrongTypeOrCountAreComputedAgain)
{
    win::ScopedPrinter printer;
    {
        HANDLE opened = nullptr;
        PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Sample Printer"), &opened, &rights));
        printer.reset(opened);
    }
    std::u16string userRoot;
    ASSERT_TRUE(Kvpf::CCurrentUserRegAccess::GetPrinterKeyPath(printer.get(), userRoot));
    const std::u16string userEntry = userRoot + u"\\DriverSettings\\Capabilities\\DC_PAPERSIZE_LONGTIME";
    const std::u16string printerEntry = u"PrinterDriverData\\DriverSettings\\Capabilities\\DC_PAPERSIZE_LONGTIME";
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        {"an empty REG_DWORD", REG_DWORD, {}},
        {"a two-byte REG_BINARY", REG_BINARY, {7, 0}},
        {"a count of 7 beside 17 entries", REG_DWORD, {7, 0, 0, 0}},
        {"a count of 16 beside 17 entries", REG_DWORD, {16, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, userEntry.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            RegSetValueExW(key, u"Result", 0, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
            RegCloseKey(key);
        }
        ASSERT_EQ(SetPrinterDataExW(printer.get(), printerEntry.c_str(), u"Result", c.type,
                                    const_cast<BYTE*>(c.bytes.data()), static_cast<DWORD>(c.bytes.size())),
                  static_cast<DWORD>(ERROR_SUCCESS));
        const ProcessResult r = Run({"devcaps", kSamplePrinter, "DC_PAPERSIZE"});
        EXPECT_EQ(r.signal, 0) << c.what;
        ASSERT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.out.rfind("result 17\n", 0), 0u) << c.what << ": " << r.out;
        EXPECT_THAT(r.out, HasSubstr("\n  17  ")) << c.what;
    }
}

// The keys below `path` (a path of HKEY_CURRENT_USER) holding a value named
// `name`, searched through every level.
void FindValueKeys(const std::u16string& path, const std::u16string& name, std::vector<std::u16string>& found)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) found.push_back(path);
    std::vector<std::u16string> children;
    for (DWORD i = 0;; ++i) {
        WCHAR child[256] = {};
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        children.emplace_back(child, length);
    }
    RegCloseKey(key);
    for (const std::u16string& child : children)
        FindValueKeys(path.empty() ? child : path + u"\\" + child, name, found);
}

// A user watermark whose place in the list is stored empty or as text is
// listed after the others, not read from nowhere.
TEST_F(HostileInputTest, AUserWatermarkWithAnUnreadableOrderIsStillListed)
{
    const std::string devmode = io_ + "/wm.dm";
    Output({"set-value", kSamplePrinter, "wmName", "Zq7", "--devmode", devmode});
    WriteHostFile(io_ + "/wm.txt", "answer ok\npage Watermark\nok\n");
    ASSERT_EQ(Run({"sheet", kSamplePrinter, "document", "--devmode", devmode, "--script", io_ + "/wm.txt"}).exitCode,
              0);
    std::vector<std::u16string> keys;
    FindValueKeys(u"", u"Order", keys);
    ASSERT_FALSE(keys.empty());
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {{"an empty REG_DWORD", REG_DWORD, {}}, {"a REG_SZ", REG_SZ, {'1', 0}}};
    for (const Case& c : cases) {
        for (const std::u16string& path : keys) {
            HKEY key = nullptr;
            ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
            RegSetValueExW(key, u"Order", 0, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
            RegCloseKey(key);
        }
        WriteHostFile(io_ + "/wm.txt", "page Watermark\nlist\ncancel\n");
        const ProcessResult r =
            Run({"sheet", kSamplePrinter, "document", "--devmode", devmode, "--script", io_ + "/wm.txt"});
        EXPECT_EQ(r.signal, 0) << c.what;
        ASSERT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
        EXPECT_THAT(r.out, HasSubstr("\"Zq7\" LST_T014_Watermark")) << c.what;
    }
}

// A ticket past the size cap is refused before it is read (a sparse file:
// the cap, not the disk, is what is tested); a folder, a ticket nested past
// the parser's depth and an ISO-8859-1 ticket each get what they are.
TEST_F(HostileInputTest, TicketsTooLargeTooDeepOrInLatin1AreToldApart)
{
    const std::string devmode = io_ + "/pt.dm";
    const std::string huge = io_ + "/huge.xml";
    {
        std::ofstream(huge, std::ios::binary) << "<?xml version=\"1.0\"?>";
    }
    std::filesystem::resize_file(huge, 200u * 1024 * 1024);
    const RunningHost child = hosttest::StartHost(
        {"printticket", kSamplePrinter, "to-devmode", huge, "--devmode", devmode}, Root(), io_);
    ASSERT_TRUE(child.startError.empty()) << child.startError;
    // The child's peak memory, as the kernel counted it.
    int status = 0;
    rusage usage{};
    ASSERT_EQ(::wait4(child.pid, &status, 0, &usage), child.pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = ReadHostFile(child.errPath);
    EXPECT_THAT(err, HasSubstr("is larger than 4194304 bytes (4 MiB)"));
    // Well below the 200 MB file: the ticket was never read. The bound
    // leaves room for the sanitizers' own bookkeeping, which varies from run
    // to run (about 48 MB alone, up to 80 MB seen beside other tests).
    EXPECT_LT(usage.ru_maxrss, 128L * 1024) << "kilobytes";

    std::string deep = "<?xml version=\"1.0\"?>";
    for (int i = 0; i < 300; ++i) deep += "<a>";
    for (int i = 0; i < 300; ++i) deep += "</a>";
    WriteHostFile(io_ + "/deep.xml", deep);
    ProcessResult r = Run({"printticket", kSamplePrinter, "to-devmode", io_ + "/deep.xml", "--devmode", devmode});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("nests elements deeper than 256 levels"));

    // "Fé" in ISO-8859-1: one byte for the é.
    const std::string latin1 =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<psf:PrintTicket xmlns:psf=\"http://schemas.example.com/printing/2005/05/printschemaframework\" "
        "xmlns:core=\"http://schemas.kvpf.example.com/host/coredriver/keywords\" version=\"1\">\n"
        "  <psf:Feature name=\"core:F\xE9\"><psf:Option name=\"core:On\"/></psf:Feature>\n"
        "</psf:PrintTicket>\n";
    WriteHostFile(io_ + "/latin1.xml", latin1);
    r = Run({"printticket", kSamplePrinter, "to-devmode", io_ + "/latin1.xml", "--devmode", devmode});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("ignored: core:F\xC3\xA9 (the core driver has no such feature)"));
}

// Each file a command reads just over the bound of its kind (sparse: the
// bound, not the disk, is what is tested) is refused by its size, naming the
// bound, before any of it is read: a favorite file past what a profile file
// holds, a devmode file past the largest devmode (its start a real devmode),
// a script past 1 MiB. A devmode file of the largest size whose devmode is
// followed by other bytes reads as its devmode alone.
TEST_F(HostileInputTest, FilesJustOverTheBoundOfTheirKindAreRefusedByTheirSize)
{
    const std::string letter = std::string(testsupport::SourceTreePath()) + "/samples/printer/jobs/letter.ps";
    const std::string devmode = io_ + "/real.dm";
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", devmode}).exitCode, 0);
    const std::string realDevmode = ReadHostFile(devmode);
    // The file's bytes, then zero bytes up to `size`.
    const auto sparse = [](const std::string& path, const std::string& start, std::uintmax_t size) {
        WriteHostFile(path, start);
        std::filesystem::resize_file(path, size);
    };
    sparse(io_ + "/big.dm", realDevmode, 2 * 65535 + 1);
    sparse(folder_ + "/big.kvj",
           "[Header]\r\nModel Name=KVPF Sample C5500 PS\r\nSel Name=Big\r\n[Duplex]\r\nKeyword=None\r\n",
           (1u << 20) + 1);
    sparse(io_ + "/big.txt", "page Basic\nok\n", (1u << 20) + 1);
    const std::string bigDevmode = "the devmode file \"" + io_ + "/big.dm\" is larger than 131070 bytes, the largest a "
                                   "devmode can be";
    const std::string bigScript = "the script \"" + io_ + "/big.txt\" is larger than 1048576 bytes (1 MiB)";
    const struct {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {"favorites import",
         {"favorites", kSamplePrinter, "import", "C:\\x\\big.kvj", "--as", "X"},
         1,
         "the favorite file \"C:\\x\\big.kvj\" is larger than 1048576 bytes (1 MiB), more than a profile file holds; "
         "nothing was imported"},
        {"print --devmode", {"print", kSamplePrinter, "--devmode", io_ + "/big.dm", letter, io_ + "/out.prn"}, 1,
         bigDevmode},
        {"options --devmode", {"options", kSamplePrinter, "PaperSize", "--devmode", io_ + "/big.dm"}, 1, bigDevmode},
        {"show-devmode", {"show-devmode", kSamplePrinter, io_ + "/big.dm"}, 1, bigDevmode},
        {"sheet --script", {"sheet", kSamplePrinter, "document", "--script", io_ + "/big.txt"}, 2, bigScript},
        {"print --script", {"print", kSamplePrinter, letter, io_ + "/out.prn", "--script", io_ + "/big.txt"}, 2,
         bigScript},
    };
    for (const auto& c : cases) {
        const ProcessResult r = Run(c.args);
        EXPECT_EQ(r.signal, 0) << c.what;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.out << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.what;
    }
    EXPECT_THAT(Output({"favorites", kSamplePrinter, "list"}), Not(HasSubstr("\"X\"")));
    EXPECT_FALSE(std::filesystem::exists(io_ + "/out.prn"));

    sparse(io_ + "/largest.dm", realDevmode, 2 * 65535);
    const ProcessResult largest = Run({"show-devmode", kSamplePrinter, io_ + "/largest.dm"});
    ASSERT_EQ(largest.exitCode, 0) << largest.err;
    EXPECT_EQ(largest.out, Output({"show-devmode", kSamplePrinter, devmode}));
}

// A favorite file is read once, within the bound a profile file keeps to:
// one that grows past it while it is imported is refused by its size, or
// imported as it was when it was read; never taken for a file of no
// favorite, as a second read of the grown file would take it. The file
// grows as soon as the import opens it.
TEST_F(HostileInputTest, AFavoriteFileThatGrowsPastItsBoundWhileImportedIsRefusedByItsSizeOrReadAsItWas)
{
    std::string file = "[Header]\r\nModel Name=KVPF Sample C5500 PS\r\nSel Name=Grown\r\n[Duplex]\r\nKeyword=None\r\n";
    const std::string comment = "; " + std::string(94, '-') + "\r\n";
    while (file.size() + comment.size() < (1u << 20) - 1024) file += comment;
    const std::string path = folder_ + "/grown.kvj";
    for (int attempt = 0; attempt < 3; ++attempt) {
        WriteHostFile(path, file);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, path.c_str(), IN_OPEN), 0);
        const RunningHost import = hosttest::StartHost(
            {"favorites", kSamplePrinter, "import", "C:\\x\\grown.kvj", "--as", "G" + std::to_string(attempt)},
            Root(), io_);
        // At the first open, 64 KiB more: past the bound. A write to `done`
        // ends the wait of an import that never opened the file.
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        std::thread grow([&] {
            pollfd ready[2] = {{watch, POLLIN, 0}, {done[0], POLLIN, 0}};
            if (::poll(ready, 2, 60000) < 1 || (ready[0].revents & POLLIN) == 0) return;
            std::ofstream(path, std::ios::binary | std::ios::app) << std::string(64 * 1024, ';');
        });
        const ProcessResult r = WaitOrKill(import);
        ASSERT_EQ(::write(done[1], "x", 1), 1);
        grow.join();
        for (int fd : {watch, done[0], done[1]}) ::close(fd);
        const std::string label = "attempt " + std::to_string(attempt) + ": " + r.out + r.err;
        if (r.exitCode == 0) {
            EXPECT_THAT(r.out, HasSubstr("imported the favorite \"G" + std::to_string(attempt) + "\"")) << label;
        } else {
            EXPECT_EQ(r.exitCode, 1) << label;
            EXPECT_THAT(r.err, HasSubstr("the favorite file \"C:\\x\\grown.kvj\" is larger than 1048576 bytes "
                                         "(1 MiB), more than a profile file holds; nothing was imported"))
                << label;
        }
        EXPECT_THAT(r.err, Not(HasSubstr("no readable favorite file"))) << label;
    }
}

// Text from outside is quoted one way in every message: a value by its
// first 60 characters and its length, a path by its first 260 (the longest
// the system takes), whatever the command, a control byte or one that
// begins no UTF-8 character written out, so that an escape never acts on the
// terminal and a name is shown with the bytes it was given, never with a
// replacement; no message carries an exception's own text.
TEST_F(HostileInputTest, EveryMessageQuotesOutsideTextByItsStartAndLengthWithControlBytesShown)
{
    const std::string in = io_ + "/in.ps";
    const std::string out = io_ + "/out.prn";
    const std::string picture = io_ + "/wm.png";
    WriteHostFile(in, "%!PS-Adobe-3.0\nshowpage\n");
    WriteHostFile(io_ + "/nul.txt", std::string("page 1\0\0cancel\n", 15));
    ASSERT_EQ(Run({"addjob", kSamplePrinter, "Report"}).exitCode, 0);
    // The hostile texts, each with the quoting every message gives it: as a
    // value, and behind a folder as a path.
    struct Hostile {
        const char* name;
        std::string text;
        std::string shown;
        std::string (*path)(const std::string& folder);
    };
    const Hostile hostiles[] = {
        {"2,000 characters behind an escape", "\x1b[31mX" + std::string(2000, 'z'),
         "\"\\x1B[31mX" + std::string(54, 'z') + "...\" (2006 bytes)",
         [](const std::string& folder) {
             return "\"" + folder + "\\x1B[31mX" + std::string(260 - folder.size() - 6, 'z') + "...\" (" +
                    std::to_string(folder.size() + 2006) + " bytes)";
         }},
        {"bytes that begin no character", "a\xff\xfe" "b", "\"a\\xFF\\xFEb\"",
         [](const std::string& folder) { return "\"" + folder + "a\\xFF\\xFEb\""; }},
    };
    // One row a command, its words around the hostile text, and for each
    // hostile text the exit code and the message, "{}" where the text stands
    // quoted and "{P}" where the path FOLDER + text does.
    struct Cell {
        int exitCode;
        std::string said;
    };
    struct Row {
        std::string folder;  // of a path row
        std::function<std::vector<std::string>(const std::string& text)> args;
        Cell cells[2];
    };
    const std::string drive = Root() + "/drive_c/";
    // A folder of its own for each path row: no row reads what another wrote.
    std::string dirs[11];
    for (std::size_t i = 0; i < std::size(dirs); ++i) {
        dirs[i] = io_ + "/p" + std::to_string(i) + "/";
        std::filesystem::create_directories(dirs[i]);
    }
    const std::string tooLong = "is no value of SecurePrintUserID: it has 2006 characters, and SecurePrintUserID takes "
                                "at most 32";
    const std::string notUtf8 = "is no value of SecurePrintUserID: it is not UTF-8 text, byte offset 1 begins no "
                                "character";
    const std::string favoriteName = "a favorite name is UTF-8 text; byte offset 1 of {} begins no character";
    auto words = [](std::vector<std::string> before, std::vector<std::string> after = {}) {
        return [before, after](const std::string& text) {
            std::vector<std::string> args = before;
            args.push_back(text);
            args.insert(args.end(), after.begin(), after.end());
            return args;
        };
    };
    auto pathWords = [](const std::string& folder, std::vector<std::string> before,
                        std::vector<std::string> after = {}) {
        return [folder, before, after](const std::string& text) {
            std::vector<std::string> args = before;
            args.push_back(folder + text);
            args.insert(args.end(), after.begin(), after.end());
            return args;
        };
    };
    const std::string sheetTime = io_ + "/time-";
    const Row rows[] = {
        {"", words({"set", kSamplePrinter}, {"x"}), {{1, "has no feature {}"}, {1, "has no feature {}"}}},
        {"", words({"set", kSamplePrinter, "Duplex"}), {{1, "Duplex has no option {}"}, {1, "Duplex has no option {}"}}},
        {"", words({"set", kSamplePrinter, "SecurePrintUserID"}), {{1, "{} " + tooLong}, {1, "{} " + notUtf8}}},
        {"", words({"set-value", kSamplePrinter, "SecurePrintUserID"}), {{1, "{} " + tooLong}, {1, "{} " + notUtf8}}},
        {"", words({"set-value", kSamplePrinter}, {"x"}), {{1, "has no feature {}"}, {1, "has no feature {}"}}},
        {"", words({"options", kSamplePrinter}), {{1, "has no feature {}"}, {1, "has no feature {}"}}},
        {"", words({"favorites", kSamplePrinter, "show"}), {{1, "there is no favorite {}"}, {2, favoriteName}}},
        {"", words({"favorite", kSamplePrinter, "load"}), {{1, "has no favorite {}"}, {2, favoriteName}}},
        {"", words({"favorite", kSamplePrinter, "save"}), {{1, "{} is no valid favorite name"}, {2, favoriteName}}},
        {"", words({"change", kSamplePrinter}, {"x"}), {{1, "has no feature {}"}, {1, "has no feature {}"}}},
        {"", words({"change", kSamplePrinter, "Duplex"}), {{1, "Duplex has no option {}"}, {1, "Duplex has no option {}"}}},
        {"", words({"change", kSamplePrinter, "Duplex", "None", "--answer"}), {{2, "; not {}"}, {2, "; not {}"}}},
        {"", words({"check", kSamplePrinter, "Duplex"}), {{1, "Duplex has no option {}"}, {1, "Duplex has no option {}"}}},
        {"", words({"zoom", kSamplePrinter}, {"A4"}), {{1, "no scale from {} to \"A4\""}, {1, "no scale from {} to \"A4\""}}},
        {"", words({"layout", kSamplePrinter}), {{1, "{} is not an entry"}, {1, "{} is not an entry"}}},
        {"", [&](const std::string& text) {
             return std::vector<std::string>{"watermark", kSamplePrinter, "png", picture, "--set", text + "=x"};
         }, {{1, "has no feature {}"}, {1, "has no feature {}"}}},
        {"", [&](const std::string& text) {
             return std::vector<std::string>{"print", kSamplePrinter, "--set", "Duplex=" + text, in, out};
         }, {{1, "Duplex has no option {}"}, {1, "Duplex has no option {}"}}},
        {"", [&](const std::string& text) {
             return std::vector<std::string>{"print", kSamplePrinter, "--set", "wmName=" + text, in, out};
         }, {{1, "{} is no value of wmName"}, {1, "{} is no value of wmName"}}},
        {"", words({"addjob", kSamplePrinter}), {{0, "({}) to \"Sample Printer\""}, {0, "({}) to \"Sample Printer\""}}},
        {"", words({"setting", "computer"}), {{2, "{} is no computer name"}, {2, "{} is no computer name"}}},
        {"", words({"setting", "decimal"}), {{2, "{} is no value of decimal"}, {2, "{} is no value of decimal"}}},
        {"", words({"setting", "os_version"}),
         {{2, "{} is no value of os_version"}, {2, "{} is no value of os_version"}}},
        {"", words({"setting", "language"}), {{2, "{} is no value of language"}, {2, "{} is no value of language"}}},
        {"", words({"ddm", kSamplePrinter, "store-watermark"}),
         {{1, "store-watermark {} -> -10\n  not stored: {} is no value of wmName: it has 2006 characters, and wmName "
              "takes at most 63\n"},
          {0, "store-watermark {} -> 1\n"}}},
        {"", words({"check-text", kSamplePrinter, "PJLInfo"}),
         {{1, "{} is refused: character 1 '\\x1B' (U+001B) is not allowed for PJLInfo"},
          {2, "the text is not valid UTF-8: the byte 0xFF at byte offset 1 begins no character"}}},
        {"", words({"forms", kSamplePrinter, "add"}, {"100", "150", "local"}),
         {{2, "a form name has 1 to 31 characters: {}"}, {2, "a form name is UTF-8 text; byte offset 1 of {} begins "
                                                        "no character"}}},
        {"", words({"printticket", kSamplePrinter}, {in}), {{2, "{} is neither"}, {2, "{} is neither"}}},
        {"", [&](const std::string& text) {
             const std::string script = sheetTime + std::to_string(text.size()) + ".txt";
             WriteHostFile(script, "select CMB_T013_JobType Delayed Print\ntime DTP_D006_DelayedPrintTime " + text +
                                       "\nok\nok\n");
             return std::vector<std::string>{"sheet", kSamplePrinter, "document", "--script", script};
         }, {{1, "script line 2: {} is no time of day"}, {1, "script line 2: {} is no time of day"}}},
        {"", [&](const std::string& text) {
             const std::string script = io_ + "/page-" + std::to_string(text.size()) + ".txt";
             WriteHostFile(script, "page " + text + "\nok\n");
             return std::vector<std::string>{"sheet", kSamplePrinter, "document", "--script", script};
         }, {{1, "script line 1: no page {}"}, {1, "script line 1: no page {}"}}},
        // Paths.
        {dirs[0], pathWords(dirs[0], {"show-devmode", kSamplePrinter}),
         {{1, "cannot read the devmode file {P}: "}, {1, "cannot read the devmode file {P}: "}}},
        {dirs[1], pathWords(dirs[1], {"print", kSamplePrinter, "--devmode"}, {in, out}),
         {{1, "cannot read the devmode file {P}: "}, {1, "cannot read the devmode file {P}: "}}},
        {dirs[2], pathWords(dirs[2], {"print", kSamplePrinter}, {out}),
         {{1, "cannot read the document {P}: "}, {1, "cannot read the document {P}: "}}},
        {dirs[3], pathWords(dirs[3], {"print", kSamplePrinter, in}),
         {{1, "cannot write the output file {P}: File name too long"}, {0, "is copied to {P} and removed"}}},
        {dirs[4], pathWords(dirs[4], {"sheet", kSamplePrinter, "document", "--script"}),
         {{1, "cannot read the script {P}: "}, {1, "cannot read the script {P}: "}}},
        {dirs[5], pathWords(dirs[5], {"install"}, {"Other"}),
         {{1, "cannot read the driver folder {P}: "}, {1, "cannot read the driver folder {P}: "}}},
        {dirs[6], pathWords(dirs[6], {"dialog"}, {"1"}), {{1, "{P}: File name too long"}, {1, "{P}: no such resource script"}}},
        {dirs[7], pathWords(dirs[7], {"jobheader", kSamplePrinter, "1", "--out"}), {{1, "cannot write the header file {P}: File name too long"}, {0, "to {P}."}}},
        {dirs[8], pathWords(dirs[8], {"watermark", kSamplePrinter, "png"}),
         {{1, "cannot write the picture {P}: File name too long"}, {0, "drawn {P}"}}},
        {dirs[9], pathWords(dirs[9], {"devmode", kSamplePrinter, "default"}),
         {{1, "cannot write the devmode file {P}: File name too long"}, {0, "Devmode written to {P}"}}},
        {dirs[10], pathWords(dirs[10], {"printticket", kSamplePrinter, "to-devmode"}, {"--devmode", io_ + "/t.dm"}),
         {{1, "cannot read the ticket {P}: "}, {1, "cannot read the ticket {P}: "}}},
        {"C:\\", pathWords("C:\\", {"version-info"}),
         {{1, "the file {P} is no library the loader can load"}, {1, "the library {P} is not found"}}},
        {drive, pathWords("C:\\", {"favorites", kSamplePrinter, "import"}, {"--as", "Y"}),
         {{1, "cannot read the favorite file {P}: File name too long"}, {1, "is not found"}}},
    };
    const std::string shownNul = "\"1\\x00\\x00cancel\"";
    for (std::size_t h = 0; h < std::size(hostiles); ++h) {
        const Hostile& hostile = hostiles[h];
        std::vector<std::vector<std::string>> commands;
        for (const Row& row : rows) commands.push_back(row.args(hostile.text));
        // The commands change nothing another one reads: they run together,
        // a few at a time.
        std::vector<hosttest::ProcessResult> results;
        constexpr std::size_t kTogether = 6;
        for (std::size_t first = 0; first < commands.size(); first += kTogether) {
            const std::vector<std::vector<std::string>> batch(
                commands.begin() + static_cast<std::ptrdiff_t>(first),
                commands.begin() + static_cast<std::ptrdiff_t>(std::min(commands.size(), first + kTogether)));
            for (hosttest::ProcessResult& result : hosttest::RunHostsTogether(
                     batch, Root(), io_ + "/run-" + std::to_string(h) + "-" + std::to_string(first)))
                results.push_back(std::move(result));
        }
        for (std::size_t r = 0; r < std::size(rows); ++r) {
            const Row& row = rows[r];
            const Cell& cell = row.cells[h];
            std::string said = cell.said;
            const std::string quoted = row.folder.empty() ? hostile.shown : hostile.path(row.folder);
            for (const char* mark : {"{}", "{P}"})
                for (std::size_t at = said.find(mark); at != std::string::npos; at = said.find(mark, at + 1))
                    said.replace(at, std::string(mark).size(), quoted);
            const hosttest::ProcessResult& result = results[r];
            const std::string label = std::string(hostile.name) + ": " + commands[r][0] + " " + commands[r][1];
            const std::string all = result.out + result.err;
            EXPECT_EQ(result.exitCode, cell.exitCode) << label << "\n" << all.substr(0, 600);
            EXPECT_THAT(all, HasSubstr(said)) << label;
            EXPECT_EQ(all.find('\x1b'), std::string::npos) << label;
            EXPECT_EQ(all.find('\xff'), std::string::npos) << label;
            EXPECT_EQ(all.find("filesystem error"), std::string::npos) << label;
            EXPECT_LT(result.err.size(), 1200u) << label;
        }
    }
    // A NUL in a script line, and a line end and an escape in a value.
    const ProcessResult nul = Run({"sheet", kSamplePrinter, "document", "--script", io_ + "/nul.txt"});
    EXPECT_EQ(nul.exitCode, 1);
    EXPECT_THAT(nul.err, HasSubstr("script line 1: no page " + shownNul + "\n"));
    const ProcessResult lineEnd = Run({"set", kSamplePrinter, "Duplex", "a\nb\x1b[31m\t"});
    EXPECT_THAT(lineEnd.err, HasSubstr("Duplex has no option \"a\\nb\\x1B[31m\\t\" now"));
}

// A text setting kept with control bytes is listed quoted, its control
// bytes written out, by every command that lists it back.
TEST_F(HostileInputTest, ATextValueWithControlBytesIsListedQuotedOnEveryRoad)
{
    const std::string value = "ab\x1b[31mc\x07.txt";
    const std::string shown = "\"ab\\x1B[31mc\\x07.txt\"";
    const struct {
        std::vector<std::string> args;
        std::string said;
    } roads[] = {
        {{"set", kSamplePrinter, "DocPropFileName", value}, "set DocPropFileName=" + shown + "\n"},
        {{"options", kSamplePrinter, "DocPropFileName"}, "(text): " + shown + "\n"},
        {{"change", kSamplePrinter, "DocPropFileName", "d\x1b\x07" "e"}, "committed DocPropFileName=\"d\\x1B\\x07e\"\n"},
    };
    for (const auto& road : roads) {
        const ProcessResult r = Run(road.args);
        EXPECT_EQ(r.exitCode, 0) << road.args[0] << ": " << r.err;
        EXPECT_THAT(r.out, HasSubstr(road.said)) << road.args[0];
        EXPECT_EQ((r.out + r.err).find_first_of("\x1b\x07"), std::string::npos) << road.args[0];
    }
}

// A text longer than its feature takes is refused whole: nothing is cut to
// fit, and the value set before stays, as the message says.
TEST_F(HostileInputTest, ATextLongerThanItsFeatureTakesIsRefusedAndTheValueBeforeStays)
{
    ASSERT_EQ(Run({"set", kSamplePrinter, "SecurePrintUserID", "abc"}).exitCode, 0);
    const ProcessResult r = Run({"set", kSamplePrinter, "SecurePrintUserID", std::string(40, 'y')});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("\"" + std::string(40, 'y') + "\" is no value of SecurePrintUserID: it has 40 "
                                 "characters, and SecurePrintUserID takes at most 32"));
    EXPECT_THAT(r.err, Not(HasSubstr("keep")));
    EXPECT_THAT(Output({"options", kSamplePrinter, "SecurePrintUserID"}), HasSubstr("(text): abc\n"));
    // 32 characters are taken whole.
    ASSERT_EQ(Run({"set", kSamplePrinter, "SecurePrintUserID", std::string(32, 'y')}).exitCode, 0);
    EXPECT_THAT(Output({"options", kSamplePrinter, "SecurePrintUserID"}),
                HasSubstr("(text): " + std::string(32, 'y') + "\n"));
}

// A printer whose spool files cannot be removed is not reported removed: the
// jobs whose files stay stay with it, the message names the files, and the
// printer can be removed once they can go.
TEST_F(HostileInputTest, RemovingAPrinterWhoseSpoolFileCannotBeRemovedKeepsThePrinterAndSaysWhichFile)
{
    // Each removal of a spool file fails once, as an append-only spool
    // folder makes it fail: two printed jobs stay queued with their files.
    auto failingRemoval = [&](const std::vector<std::string>& args) {
        const hosttest::HostOptions options{KVPF_HOST_TESTPOINTS_BINARY, {"KVPF_HOST_FAULTS=RemoveSpoolFile=5"}};
        return hosttest::RunHost(args, Root(), io_, options);
    };
    const std::string in = io_ + "/in.ps";
    WriteHostFile(in, "%!PS-Adobe-3.0\nshowpage\n");
    for (const char* out : {"1.prn", "2.prn"})
        ASSERT_EQ(failingRemoval({"print", kSamplePrinter, in, io_ + "/" + out}).exitCode, 0);
    const std::string spool = Root() + "/spool/";
    ASSERT_TRUE(std::filesystem::exists(spool + "1.spl"));
    ASSERT_TRUE(std::filesystem::exists(spool + "2.spl"));

    const ProcessResult refused = failingRemoval({"remove", kSamplePrinter});
    EXPECT_EQ(refused.exitCode, 1) << refused.out;
    EXPECT_THAT(refused.err, HasSubstr("cannot remove the printer \"Sample Printer\": ERROR_ACCESS_DENIED (5)"));
    EXPECT_THAT(refused.err, HasSubstr("the spool file " + spool + "1.spl cannot be removed: its job stays"));
    EXPECT_THAT(refused.out, Not(HasSubstr("Removed")));
    EXPECT_THAT(Output({"list"}), HasSubstr("Sample Printer"));
    EXPECT_EQ(Run({"jobinfo", kSamplePrinter, "1"}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(spool + "1.spl"));
    EXPECT_NE(Run({"jobinfo", kSamplePrinter, "2"}).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(spool + "2.spl"));

    const ProcessResult removed = Run({"remove", kSamplePrinter});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_THAT(removed.out, HasSubstr("Removed printer \"Sample Printer\""));
    EXPECT_FALSE(std::filesystem::exists(spool + "1.spl"));
}

// The controls of dialogs that controls open outside the sheets' hierarchy
// are named by their layout entries, in the listing and in steps.
class OutsideHierarchyTest : public hosttest::SheetSpecialPagesTest {};

TEST_F(OutsideHierarchyTest, ControlsOfDialogsOutsideTheHierarchyAreNamedByTheirEntries)
{
    const ProcessResult r = Sheet(
        "click BTN_T010_AddExceptions\ntype EDT_D037_ExceptionPages 4-6\nlist\n"
        "click BTN_D037_SPCustomSize\ntype SPN_D040_CustomPageWidth 11.81\nlist\ncancel\nok\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("\"4-6\" EDT_D037_ExceptionPages\n"));
    EXPECT_THAT(r.out, HasSubstr("\"11.81\" SPN_D040_CustomPageWidth\n"));
}

}  // namespace
