#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/sysinfo.h"

namespace {

using MachinePaths = testsupport::MachineTest;

// Runs `work` in a forked process and gives back what it answered (empty:
// all went well), or why there is no answer.
std::string AnswerOfAnotherProcess(const std::function<std::string()>& work)
{
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const std::string answer = work();
        const bool sent = ::write(ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(ends[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    ::close(ends[0]);
    if (child < 0) return "no process";
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the process failed";
    return answer;
}

// The notification queues this process has open.
int NotificationQueues()
{
    int queues = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code link;
        if (std::filesystem::read_symlink(entry.path(), link) == "anon_inode:inotify") ++queues;
    }
    return queues;
}

// Reads "acp" twice while this process can open no file, and so no
// notification queue either (as when the system is out of queues); the
// database connection stays open. Empty when both reads gave `expected`.
std::string ReadWithoutNewFiles(const std::string& expected)
{
    rlimit open {};
    ::getrlimit(RLIMIT_NOFILE, &open);
    rlimit none = open;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_NOFILE, &none);
    const std::string first = machine::Setting("acp");
    const std::string second = machine::Setting("acp");
    ::setrlimit(RLIMIT_NOFILE, &open);
    if (first == expected && second == expected) return {};
    return "read " + first + " then " + second + " where " + expected + " was written";
}

std::string WriteAcpElsewhere(const std::string& value)
{
    return AnswerOfAnotherProcess([&] { return machine::SetSetting("acp", value) ? "" : "cannot write " + value; });
}

TEST_F(MachinePaths, DriveLettersMapUnderTheRoot)
{
    EXPECT_EQ(machine::HostPath(u"C:\\temp\\x.txt"), Root() + "/drive_c/temp/x.txt");
    EXPECT_EQ(machine::HostPath(u"d:\\a"), Root() + "/drive_d/a");
    EXPECT_EQ(machine::WindowsPath(Root() + "/drive_c/temp/x.txt"), u"C:\\temp\\x.txt");
}

TEST_F(MachinePaths, ParentComponentsStopAtTheDriveRoot)
{
    EXPECT_EQ(machine::HostPath(u"C:\\..\\..\\etc\\passwd"), Root() + "/drive_c/etc/passwd");
    EXPECT_EQ(machine::HostPath(u"C:\\a\\b\\..\\c"), Root() + "/drive_c/a/c");
}

TEST_F(MachinePaths, ExistingComponentsMatchWithoutCase)
{
    WriteHostFile(Root() + "/drive_c/Drivers/Model.DXD", "x");
    EXPECT_EQ(machine::HostPath(u"C:\\DRIVERS\\model.dxd"), Root() + "/drive_c/Drivers/Model.DXD");
}

TEST_F(MachinePaths, SettingsPersistInTheMachineDatabase)
{
    EXPECT_EQ(machine::Setting("acp"), "1252");
    ASSERT_TRUE(machine::SetSetting("acp", "932"));
    EXPECT_EQ(machine::SettingNumber("acp"), 932u);
    EXPECT_FALSE(std::filesystem::exists(Root() + "/machine.ini"));

    // Another root has its own settings; coming back reads the stored ones.
    const std::string other = Root() + "/other";
    machine::SetRoot(other);
    EXPECT_EQ(machine::Setting("acp"), "1252");
    machine::SetRoot(Root());
    EXPECT_EQ(machine::Setting("acp"), "932");
}

// A value a setting does not take is refused, with why, and nothing is
// stored: numbers outside their range or not whole, user names no account
// or profile folder could have, clock texts that are no time of a day that
// exists. A long value is quoted by its first 60 characters and its length.
TEST_F(MachinePaths, SettingsRefuseValuesTheyDoNotTake)
{
    const struct {
        const char* name;
        std::string value;
        const char* said;  // null: taken
    } cases[] = {
        {"logpixels", "-1", "\"-1\" is no value of logpixels (a whole number from 24 to 1200)"},
        {"logpixels", "+96", "\"+96\" is no value of logpixels"},
        {"logpixels", " 96", "is no value of logpixels"},
        {"logpixels", "1234567890123456789012345", "is no value of logpixels"},
        {"logpixels", "", "\"\" is no value of logpixels"},
        {"logpixels", "144", nullptr},
        {"max_bitmap_pixels", "abc", "\"abc\" is no value of max_bitmap_pixels (a whole number from 1 to"},
        {"measure", "2", "is no value of measure (a whole number from 0 to 1)"},
        {"utc_offset_minutes", "-90", nullptr},
        {"utc_offset_minutes", "-1441", "is no value of utc_offset_minutes"},
        {"oemcp", "", nullptr},
        {"user", "", "\"\" is no user name"},
        {"user", "a\\b", "\"a\\b\" is no user name"},
        {"user", "a/b", "is no user name"},
        {"user", "tab\there", "is no user name"},
        {"user", "Ann Other", nullptr},
        {"user", ".", "\".\" is no user name"},
        {"user", "..", "\"..\" is no user name"},
        {"user", "Ann.", "a folder name neither begins nor ends with a blank nor ends with a dot"},
        {"user", " Ann", "is no user name"},
        {"user", "Ann ", "is no user name"},
        {"user", "Caf\xE9", "is no user name: it is not valid UTF-8"},
        {"user", "A\xED\xA0\x80", "is no user name: it is not valid UTF-8"},
        {"user", std::string(machine::kMaxUserNameBytes + 1, 'a'), "it has more than 64 bytes"},
        {"user", "a" + [] {
             std::string wide;  // characters of two bytes each
             for (std::size_t i = 0; i < machine::kMaxUserNameBytes / 2; ++i) wide += "\xC3\xA9";
             return wide;
         }(),
         "it has more than 64 bytes"},
        {"user", std::string(machine::kMaxUserNameBytes, 'a'), nullptr},
        {"user", "J\xC3\xBCrgen .Jr", nullptr},
        // No folder bears a device's name, in any case, with or without an
        // extension; the profile folders of all users are no one's own.
        {"user", "CON", "\"CON\" is no user name: CON is the name of a device, which no folder can bear"},
        {"user", "nul", "NUL is the name of a device"},
        {"user", "Aux.txt", "AUX is the name of a device"},
        {"user", "prn .log", "PRN is the name of a device"},
        {"user", "com1", "COM1 is the name of a device"},
        {"user", "LPT9.x.y", "LPT9 is the name of a device"},
        {"user", "COM10", nullptr},
        {"user", "COM0x", nullptr},
        {"user", "Connie", nullptr},
        // The ports numbered with a superscript digit and the console's
        // input and output are reserved as well.
        {"user", "COM\xC2\xB9", "\"COM\xC2\xB9\" is no user name: COM\xC2\xB9 is the name of a device"},
        {"user", "com\xC2\xB2.txt", "COM\xC2\xB2 is the name of a device"},
        {"user", "LPT\xC2\xB3", "LPT\xC2\xB3 is the name of a device"},
        {"user", "lpt\xC2\xB9", "LPT\xC2\xB9 is the name of a device"},
        {"user", "CONIN$", "CONIN$ is the name of a device"},
        {"user", "conout$.log", "CONOUT$ is the name of a device"},
        {"user", "COM\xC2\xB9x", nullptr},
        {"user", "CONIN", nullptr},
        // A computer name: 1 to 15 letters, digits and hyphens, not digits
        // alone.
        {"computer", "PC-1", nullptr},
        {"computer", std::string(15, 'A'), nullptr},
        {"computer", std::string(16, 'A'), "is no computer name (1 to 15 letters A to Z, digits and hyphens"},
        {"computer", "", "\"\" is no computer name"},
        {"computer", "123", "\"123\" is no computer name"},
        {"computer", "my_pc", "\"my_pc\" is no computer name"},
        {"computer", "PC 1", "is no computer name"},
        {"computer", "Caf\xC3\xA9", "is no computer name"},
        {"computer", "a\x1b[31m", "\"a\\x1B[31m\" is no computer name"},
        {"user", "Public", "\"Public\" is no user name: C:\\Users\\Public is a profile folder the machine keeps for "
                           "all its users, no one user's own"},
        {"user", "default", "C:\\Users\\Default is a profile folder"},
        {"user", "All Users", "C:\\Users\\All Users is a profile folder"},
        {"user", "DEFAULT USER", "C:\\Users\\Default User is a profile folder"},
        {"user", "Publican", nullptr},
        {"clock", "garbage", "\"garbage\" is no value of clock (a local time \"YYYY-MM-DD hh:mm:ss\""},
        {"clock", "9999-99-99 99:99:99", "is no value of clock"},
        {"clock", "2023-02-29 12:00:00", "is no value of clock"},
        {"clock", "1600-12-31 23:59:59", "is no value of clock"},
        {"clock", "2024-1-01 12:00:000", "is no value of clock"},
        {"clock", "2024-01-01 +1:00:00", "is no value of clock"},
        {"clock", "2024-01-01 12:00:00 ", "is no value of clock"},
        {"clock", std::string(100 * 1024, '7'), "\"777777777777777777777777777777777777777777777777777777777777...\" "
                                                 "(102400 bytes) is no value of clock"},
        // A control byte is written out, so that it neither cuts the detail
        // nor acts on the terminal.
        {"clock", std::string("2024\0\x1b\n", 7), "\"2024\\x00\\x1B\\n\" is no value of clock"},
        {"clock", "2024-02-29 23:59:59", nullptr},
        {"clock", "", nullptr},
        {"language", "", nullptr},
        // A separator of numbers: 1 to 3 characters (none for the thousands:
        // the language's own), no digit and no control character.
        {"decimal", ",", nullptr},
        {"decimal", "\xC2\xB7", nullptr},
        {"decimal", "abc", nullptr},
        {"decimal", "", "\"\" is no value of decimal (1 to 3 characters, none a digit or a control character)"},
        {"decimal", "abcd", "\"abcd\" is no value of decimal"},
        {"decimal", "1", "\"1\" is no value of decimal"},
        {"decimal", "\x1b", "\"\\x1B\" is no value of decimal"},
        {"decimal", std::string(2000, '.'), "(2000 bytes) is no value of decimal"},
        {"thousand", "", nullptr},
        {"thousand", "'", nullptr},
        {"thousand", "\xff", "\"\\xFF\" is no value of thousand (empty or 1 to 3 characters"},
        // The system's version: MAJOR.MINOR[.BUILD] of whole numbers.
        {"os_version", "6.1", nullptr},
        {"os_version", "10.0.4294967295", nullptr},
        {"os_version", "10", "\"10\" is no value of os_version (MAJOR.MINOR or MAJOR.MINOR.BUILD"},
        {"os_version", "10.0.19045.1", "is no value of os_version"},
        {"os_version", "10.0.4294967296", "is no value of os_version"},
        {"os_version", "10..0", "is no value of os_version"},
        {"os_version", "10.0.-1", "is no value of os_version"},
        {"os_version", "10.0.\x1b[31m", "\"10.0.\\x1B[31m\" is no value of os_version"},
        // Languages: locale names separated by ; or , within 255 characters.
        {"language", "ja-JP; en-US", nullptr},
        {"language", "zh-Hans-CN,en_GB", nullptr},
        {"language", "e", "\"e\" is no value of language (empty, or locale names as en-US"},
        {"language", "en-US;", "is no value of language"},
        {"language", "en US", "is no value of language"},
        {"language", "en-US\x07", "\"en-US\\x07\" is no value of language"},
        {"language", std::string(2000, 'a'), "(2000 bytes) is no value of language"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value.substr(0, 80));
        const std::string before = machine::Setting(c.name);
        SetLastError(0);
        EXPECT_EQ(machine::SetSetting(c.name, c.value), c.said == nullptr ? TRUE : FALSE);
        if (c.said == nullptr) {
            EXPECT_EQ(machine::Setting(c.name), c.value);
            continue;
        }
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_NE(machine::ErrorDetail(ERROR_INVALID_PARAMETER).find(c.said), std::string::npos)
            << machine::ErrorDetail(ERROR_INVALID_PARAMETER);
        EXPECT_EQ(machine::Setting(c.name), before);
    }
}

// A number another program stored that the setting does not take is said
// once and read as the setting's default.
TEST_F(MachinePaths, AStoredNumberTheSettingDoesNotTakeIsSaidAndReadAsTheDefault)
{
    const std::string legacy = Root() + "/legacy";
    WriteHostFile(legacy + "/machine.ini", "max_bitmap_pixels=abc\nlogpixels=-1\nacp=+932\ncountry=81\n"
                                           "clock=2024-03-01 05:30:15\nutc_offset_minutes=1h\n");
    machine::SetRoot(legacy);
    testing::internal::CaptureStderr();
    // The clock's offset is read with the clock: a bad one is the default,
    // no offset, and is said as the others are.
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    EXPECT_EQ(utc.wHour, 5);
    EXPECT_EQ(utc.wMinute, 30);
    EXPECT_EQ(machine::SettingNumber("max_bitmap_pixels"), 268435456u);
    EXPECT_EQ(machine::SettingNumber("max_bitmap_pixels"), 268435456u);
    EXPECT_EQ(machine::SettingNumber("logpixels"), 96u);
    EXPECT_EQ(machine::SettingNumber("acp"), 1252u);
    EXPECT_EQ(machine::SettingNumber("country"), 81u);
    EXPECT_EQ(machine::SettingNumber("oemcp"), 0u) << "unset, derived from the code page";
    const std::string said = testing::internal::GetCapturedStderr();
    machine::SetRoot(Root());
    EXPECT_NE(said.find("machine setting max_bitmap_pixels holds \"abc\", which is no whole number from 1 to "
                        "268435456: the default 268435456 is used\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("max_bitmap_pixels"), said.rfind("max_bitmap_pixels")) << "said once: " << said;
    EXPECT_NE(said.find("logpixels holds \"-1\""), std::string::npos) << said;
    EXPECT_NE(said.find("acp holds \"+932\""), std::string::npos) << said;
    EXPECT_NE(said.find("utc_offset_minutes holds \"1h\""), std::string::npos) << said;
    EXPECT_EQ(said.find("country"), std::string::npos) << said;
    EXPECT_EQ(said.find("oemcp"), std::string::npos) << said;
}

// A setting another process writes is read at the next call, however often
// the value was read before and whatever was written in between.
TEST_F(MachinePaths, SettingsWrittenByAnotherProcessAreReadAtTheNextCall)
{
    auto writeElsewhere = [](const char* value) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(machine::SetSetting("acp", value) ? 0 : 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
    };
    ASSERT_TRUE(machine::SetSetting("country", "1"));
    EXPECT_EQ(machine::Setting("acp"), "1252");
    EXPECT_EQ(machine::Setting("acp"), "1252");
    for (const char* value : {"932", "850", "1252"}) {
        SCOPED_TRACE(value);
        writeElsewhere(value);
        EXPECT_EQ(machine::Setting("acp"), value);
        EXPECT_EQ(machine::Setting("acp"), value);
        EXPECT_EQ(machine::SettingNumber("acp"), static_cast<DWORD>(std::stoul(value)));
    }
}

// Without a watch on the root folder (no queue can be made) each read looks
// at the database files: a write by another process is still read at the
// next call. The watch is not tried again at every read, only once the root
// is set again.
TEST_F(MachinePaths, SettingsOfARootThatCannotBeWatchedAreReadFromItsFiles)
{
    const std::string answer = AnswerOfAnotherProcess([&]() -> std::string {
        // This process's own database connection, open before files run out.
        if (!machine::SetSetting("country", "1")) return "cannot write in the child";
        for (const char* value : {"932", "850", "1252"}) {
            std::string failure = WriteAcpElsewhere(value);
            if (failure.empty()) failure = ReadWithoutNewFiles(value);
            if (!failure.empty()) return failure;
        }
        if (machine::Setting("acp") != "1252") return "read " + machine::Setting("acp") + " with files again";
        if (NotificationQueues() != 0) return "a watch was tried again for the same root";
        machine::SetRoot(Root());
        if (NotificationQueues() != 1) return "the root set again is not watched";
        const std::string failure = WriteAcpElsewhere("437");
        if (!failure.empty()) return failure;
        return machine::Setting("acp") == "437" ? "" : "read " + machine::Setting("acp") + " when watched";
    });
    EXPECT_EQ(answer, "");
}

TEST_F(MachinePaths, FailedSettingWriteReportsTheDatabaseAndKeepsTheOldValue)
{
    std::filesystem::create_directories(Root() + "/machine.db");
    SetLastError(0);
    EXPECT_FALSE(machine::SetSetting("acp", "932"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANTOPEN));
    EXPECT_NE(machine::ErrorDetail(ERROR_CANTOPEN).find(Root() + "/machine.db: not a file"), std::string::npos)
        << machine::ErrorDetail(ERROR_CANTOPEN);
    EXPECT_EQ(machine::Setting("acp"), "1252");
}

TEST_F(MachinePaths, ErrorDetailBelongsToItsFailureOnly)
{
    machine::SetErrorDetail(ERROR_BUSY, "machine database x: database is locked");
    EXPECT_EQ(machine::ErrorDetail(ERROR_CANTOPEN), "");
    SetLastError(ERROR_BUSY);  // the call reports the failure the detail explains
    EXPECT_EQ(machine::ErrorDetail(ERROR_BUSY), "machine database x: database is locked");
    SetLastError(ERROR_BUSY);  // a later failure with the same code says nothing more
    EXPECT_EQ(machine::ErrorDetail(ERROR_BUSY), "");
}

TEST_F(MachinePaths, FaultSwitchCountsDown)
{
    machine::SetFault("ReadFile", ERROR_READ_FAULT, 2);
    EXPECT_EQ(machine::TakeFault("ReadFile"), static_cast<DWORD>(ERROR_READ_FAULT));
    EXPECT_EQ(machine::TakeFault("ReadFile"), static_cast<DWORD>(ERROR_READ_FAULT));
    EXPECT_EQ(machine::TakeFault("ReadFile"), 0u);
}

}  // namespace
