// Files, folders, directory searches, special folders and environment of the
// stand-in platform.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "machine/machine.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "win/environment.h"
#include "win/files.h"

namespace {

class FilesTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // Most tests here put their files in this folder, and CreateFileW does not make missing
        // parents.
        ASSERT_TRUE(CreateDirectoryW(u"C:\\work", nullptr));
    }

    // Writes a file through the platform; returns false on any failure.
    static bool Write(const std::u16string& path, const std::string& bytes)
    {
        // Shares nothing and replaces any old contents, so the write fails while an incompatible
        // handle to the file is open.
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        DWORD put = 0;
        // A write that stores fewer bytes than asked counts as a failure.
        bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
        // CloseHandle stands first in the condition so that the handle is closed even when the
        // write failed.
        return CloseHandle(h) && ok;
    }

    // Returns at most the first 4096 bytes. A file that cannot be opened gives a marker text, so
    // that it is not mistaken for an empty file.
    static std::string Read(const std::u16string& path)
    {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return "<unopenable>";
        std::string bytes(4096, '\0');
        DWORD got = 0;
        ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
        CloseHandle(h);
        bytes.resize(got);
        return bytes;
    }

    // Joins the two halves into one count so that times can be compared as numbers: high 1 and low
    // 5 give 4294967301.
    static ULONGLONG Ticks(const FILETIME& ft)
    {
        return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    }
    // The inverse of Ticks: the low 32 bits go to one half and the rest to the other.
    static FILETIME FromTicks(ULONGLONG t)
    {
        return FILETIME{static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32)};
    }

    const std::u16string file_ = u"C:\\work\\data.bin";
};

// ---- Share modes ----

struct ShareCase {
    const char* name;
    // The second open depends on both pairs: each side's share mode has to allow the access of the
    // other.
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
};

// Inherits the fixture, so each row starts with a fresh C:\\work folder.
class ShareModeTest : public FilesTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(ShareModeTest, SecondOpenHonoursTheSharesOfTheFirst)
{
    const ShareCase& c = GetParam();
    ASSERT_TRUE(Write(file_, "abc"));
    HANDLE first = CreateFileW(file_.c_str(), c.firstAccess, c.firstShare, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);

    HANDLE second = CreateFileW(file_.c_str(), c.secondAccess, c.secondShare, nullptr, OPEN_EXISTING, 0, nullptr);

    if (c.secondOpens) {
        EXPECT_NE(second, INVALID_HANDLE_VALUE);
        CloseHandle(second);
    } else {
        EXPECT_EQ(second, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    // Must happen before the last open below, whose success shows that the refusal came from this
    // handle alone.
    CloseHandle(first);
    // Once the first handle is closed the second open always succeeds.
    HANDLE again = CreateFileW(file_.c_str(), c.secondAccess, c.secondShare, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE,
                SD = FILE_SHARE_DELETE;
// The check runs both ways. In ReaderMustShareWithExistingWriter the writer allows reading, but
// the new reader does not allow writing, so it is refused; adding SW to its shares lets it in. An
// open for attributes only takes no read, write or delete access and passes even a handle that
// shares nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ShareModeTest,
    ::testing::Values(ShareCase{"ReadersSharingRead", R, SR, R, SR, true},
                      ShareCase{"WriterRefusedByReaderNotSharingWrite", R, SR, W, SR | SW, false},
                      ShareCase{"ReaderMustShareWithExistingWriter", W, SR, R, SR, false},
                      ShareCase{"ReaderSharingWriteJoinsWriter", W, SR, R, SR | SW, true},
                      ShareCase{"ExclusiveReaderBlocksReaders", R, 0, R, SR | SW | SD, false},
                      ShareCase{"WritersSharingBoth", R | W, SR | SW, W, SR | SW, true},
                      ShareCase{"DeleteAccessNeedsShareDelete", R, SR | SW, DELETE, SR | SW | SD, false},
                      ShareCase{"DeleteAccessWithShareDelete", R, SR | SD, DELETE, SR | SW | SD, true},
                      ShareCase{"AttributesOnlyOpenIgnoresShares", R | W, 0, FILE_READ_ATTRIBUTES, 0, true}),
    testsupport::CaseName());

// Every pair of opens, each with any of read, write and delete access and
// any shares: the second opens exactly when each grants what the other
// takes.
TEST_F(FilesTest, EveryPairOfAccessesAndSharesFollowsTheShareRule)
{
    ASSERT_TRUE(Write(file_, "abc"));
    struct Right {
        DWORD access;
        DWORD share;
    };
    // The position in this table is the bit number used below: 1 is read, 2 is write and 4 is
    // delete.
    const Right rights[] = {
        {GENERIC_READ, FILE_SHARE_READ}, {GENERIC_WRITE, FILE_SHARE_WRITE}, {DELETE, FILE_SHARE_DELETE}};
    // Turns a three-bit set into access or share flags; 5, for example, becomes read and delete.
    const auto pick = [&](unsigned bits, bool shares) {
        DWORD value = 0;
        for (unsigned i = 0; i < 3; ++i)
            if ((bits & (1u << i)) != 0) value |= shares ? rights[i].share : rights[i].access;
        return value;
    };
    // Accesses start at 1 because an open that takes none of the three rights is not bound by the
    // share rule. Shares start at 0. That makes 7*8*7*8 = 3136 pairs.
    for (unsigned firstTakes = 1; firstTakes < 8; ++firstTakes) {
        for (unsigned firstShares = 0; firstShares < 8; ++firstShares) {
            HANDLE first = CreateFileW(file_.c_str(), pick(firstTakes, false), pick(firstShares, true), nullptr,
                                       OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(first, INVALID_HANDLE_VALUE);
            for (unsigned secondTakes = 1; secondTakes < 8; ++secondTakes) {
                for (unsigned secondShares = 0; secondShares < 8; ++secondShares) {
                    // A bit left after the mask is an access the other side does not grant. If the
                    // first reads and shares read (1, 1) and the second writes and shares read (2,
                    // 1), then 2 & ~1 leaves 2, so the open fails.
                    const bool opens = (firstTakes & ~secondShares) == 0 && (secondTakes & ~firstShares) == 0;
                    SCOPED_TRACE(testing::Message() << "first takes " << firstTakes << " shares " << firstShares
                                                    << ", second takes " << secondTakes << " shares " << secondShares);
                    HANDLE second = CreateFileW(file_.c_str(), pick(secondTakes, false), pick(secondShares, true),
                                                nullptr, OPEN_EXISTING, 0, nullptr);
                    EXPECT_EQ(second != INVALID_HANDLE_VALUE, opens);
                    // Closed at once, since a handle left open would take part in the next pair's
                    // check.
                    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
                }
            }
            CloseHandle(first);
        }
    }
}

TEST_F(FilesTest, ShareModesHoldAcrossProcesses)
{
    ASSERT_TRUE(Write(file_, "abc"));
    // One pipe for each direction: the child reports on ready that it holds the file, and the
    // parent uses release to let it go.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child makes no test assertions, as their failures would be lost in its own copy of the
    // process; it sends one letter to the parent instead.
    if (child == 0) {
        // Share mode 0 shuts out any other read, write or delete access as long as the child
        // lives.
        HANDLE h = CreateFileW(file_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        char flag = h != INVALID_HANDLE_VALUE ? 'y' : 'n';
        (void)!write(ready[1], &flag, 1);
        (void)!read(release[0], &flag, 1);
        // _exit skips exit handlers and destructors, so the child does not run the parent's test
        // clean-up on the shared folder. The kernel closes its descriptors.
        _exit(0);
    }
    char flag = 0;
    // Waits until the child has tried its open; without this the parent could get to the file
    // first.
    ASSERT_EQ(read(ready[0], &flag, 1), 1);
    ASSERT_EQ(flag, 'y');

    HANDLE blocked = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Each error is saved right after its call, because the calls that follow may overwrite it.
    DWORD error = GetLastError();
    BOOL deleted = DeleteFileW(file_.c_str());
    DWORD deleteError = GetLastError();
    (void)!write(release[1], "x", 1);
    int status = 0;
    // The child must be gone before the file is opened again below, since its exclusive handle
    // ends only with the process.
    waitpid(child, &status, 0);

    EXPECT_EQ(blocked, INVALID_HANDLE_VALUE);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(deleteError, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    HANDLE after = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(after, INVALID_HANDLE_VALUE);
    CloseHandle(after);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

// A FIFO, a device or a socket is no file: every open of one fails at once
// with ERROR_ACCESS_DENIED, whatever the access and disposition, and holds
// nothing. (Before, an open of a FIFO waited for a writer while it held the
// machine-wide share lock, so every other process's open waited too.)
TEST_F(FilesTest, OpensOfAFifoADeviceOrASocketFailAtOnceAndHoldNothing)
{
    const std::string folder = machine::HostPath(u"C:\\work");
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0666), 0);
    // A link to an existing device stands in for a device node, as making a real one with mknod
    // normally needs superuser rights.
    std::filesystem::create_symlink("/dev/zero", folder + "/zero");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = folder + "/sock";
    // sun_path is a short fixed array. The strict comparison leaves room for the terminator, so
    // snprintf cannot cut the path.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    // Binding is what creates the socket's entry in the folder; the socket call alone makes no
    // name.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Should an open block after all, a writer coming late releases it, so
    // the test fails instead of hanging.
    std::atomic<bool> finished{false};
    // Once this thread runs, no ASSERT may stand before the join: leaving the test early would
    // destroy a joinable thread, which ends the whole process.
    std::thread releaser([&] {
        // 600 waits of 100 ms give the opens a minute; the flag ends the wait early once they are
        // done.
        for (int i = 0; i < 600 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (finished) return;
        // Opening the write end wakes a reader blocked on the FIFO. With O_NONBLOCK the open fails
        // at once if no reader is there, so this thread cannot hang itself.
        const int fd = ::open((folder + "/fifo").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    struct Case {
        DWORD access;
        DWORD disposition;
    };
    // Includes the dispositions that would create or truncate, because they must be refused before
    // they change anything.
    const Case cases[] = {{GENERIC_READ, OPEN_EXISTING},
                          {GENERIC_WRITE, OPEN_EXISTING},
                          {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS},
                          {GENERIC_WRITE, CREATE_ALWAYS},
                          {GENERIC_WRITE, TRUNCATE_EXISTING}};
    for (const char16_t* name : {u"C:\\work\\fifo", u"C:\\work\\zero", u"C:\\work\\sock"}) {
        for (const Case& c : cases) {
            // Reset for each pass, so an error left by the previous open cannot satisfy the check.
            SetLastError(0);
            HANDLE h = CreateFileW(name, c.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, c.disposition, 0, nullptr);
            EXPECT_EQ(h, INVALID_HANDLE_VALUE) << machine::ToUtf8(name) << " disposition " << c.disposition;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << machine::ToUtf8(name);
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        }
    }
    // Set before the join, which otherwise could last until the minute is over.
    finished = true;
    releaser.join();
    ::close(sock);
    // Nothing was replaced or truncated: the FIFO is still one.
    struct stat st {};
    ASSERT_EQ(::stat((folder + "/fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // A regular file and a folder still open as before.
    ASSERT_TRUE(Write(u"C:\\work\\plain.txt", "abc"));
    EXPECT_EQ(Read(u"C:\\work\\plain.txt"), "abc");
    // A folder opens only with FILE_FLAG_BACKUP_SEMANTICS.
    HANDLE folderHandle = CreateFileW(u"C:\\work", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    EXPECT_NE(folderHandle, INVALID_HANDLE_VALUE);
    CloseHandle(folderHandle);
}

TEST_F(FilesTest, DeleteAndRenameNeedShareDeleteOfOpenHandles)
{
    ASSERT_TRUE(Write(file_, "abc"));
    // Shares reading only. Deleting and renaming both need delete access, so this handle blocks
    // them.
    HANDLE reader = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);

    EXPECT_FALSE(DeleteFileW(file_.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFileExW(file_.c_str(), u"C:\\work\\moved.bin", 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(reader);

    HANDLE sharing = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    EXPECT_TRUE(DeleteFileW(file_.c_str()));
    CloseHandle(sharing);
    // The name has to be gone once the last handle is closed.
    EXPECT_EQ(GetFileAttributesW(file_.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The share check must come before the truncation that CREATE_ALWAYS asks for; in the other order
// a refused open would already have emptied the file.
TEST_F(FilesTest, CreateAlwaysOverAnOpenFileLeavesItsContentsWhenRefused)
{
    ASSERT_TRUE(Write(file_, "keep me"));
    HANDLE reader = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);

    HANDLE writer = CreateFileW(file_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);

    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(reader);
    EXPECT_EQ(Read(file_), "keep me");
}

// ---- Dispositions ----

struct DispositionCase {
    const char* name;
    bool exists;
    DWORD disposition;
    bool opens;
    // Compared on success too: CREATE_ALWAYS and OPEN_ALWAYS open an existing file and report
    // ERROR_ALREADY_EXISTS along with the valid handle.
    DWORD lastError;
    const char* contentAfter;  // null: file absent
};

class DispositionTest : public FilesTest, public ::testing::WithParamInterface<DispositionCase> {};

TEST_P(DispositionTest, OpensOrFailsAsTheDispositionSays)
{
    const DispositionCase& c = GetParam();
    if (c.exists) {
        ASSERT_TRUE(Write(file_, "old"));
    }

    HANDLE h = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, c.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Saved before CloseHandle and the later reads can change it.
    DWORD error = GetLastError();
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);

    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    // The last error is not cleared beforehand, so the rows with ERROR_SUCCESS expect CreateFileW
    // itself to set it.
    EXPECT_EQ(error, c.lastError);
    // An empty string is a real expectation here, an existing file of no bytes; only null asks for
    // the file to be absent.
    if (c.contentAfter) {
        EXPECT_EQ(Read(file_), c.contentAfter);
    } else {
        EXPECT_EQ(GetFileAttributesW(file_.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

// The rows differ in what happens to "old": OPEN_EXISTING and OPEN_ALWAYS keep it, CREATE_ALWAYS
// and TRUNCATE_EXISTING empty the file, and CREATE_NEW fails and leaves it alone.
INSTANTIATE_TEST_SUITE_P(
    Table, DispositionTest,
    ::testing::Values(
        DispositionCase{"CreateNewMissing", false, CREATE_NEW, true, ERROR_SUCCESS, ""},
        DispositionCase{"CreateNewExisting", true, CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
        DispositionCase{"CreateAlwaysMissing", false, CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
        DispositionCase{"CreateAlwaysExisting", true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
        DispositionCase{"OpenExistingMissing", false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        DispositionCase{"OpenExistingExisting", true, OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
        DispositionCase{"OpenAlwaysMissing", false, OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
        DispositionCase{"OpenAlwaysExisting", true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
        DispositionCase{"TruncateExistingMissing", false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        DispositionCase{"TruncateExistingExisting", true, TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""}),
    testsupport::CaseName());

TEST_F(FilesTest, FilesInAUsersOwnFolderAreTheOwnersAlone)
{
    const struct {
        const char16_t* folder;
        mode_t others;  // the bits the other users get, before the umask
    } cases[] = {
        {u"C:\\Users\\alice\\AppData\\Local\\Temp", 0},
        {u"C:\\Users\\bob", 0},
        {u"C:\\Users\\Public\\Documents", 0066},
        {u"C:\\work", 0066},
    };
    // umask can only be read by setting it, so a temporary 0 is set and the old value restored on
    // the next line.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const auto& c : cases) {
        // Made directly on the host, with all missing parents, as CreateDirectoryW makes only one
        // level.
        std::filesystem::create_directories(machine::HostPath(c.folder));
        const std::u16string path = std::u16string(c.folder) + u"\\new.ini";
        ASSERT_TRUE(Write(path, "x"));
        struct stat st {};
        ASSERT_EQ(::stat(machine::HostPath(path).c_str(), &st), 0);
        // The umask takes away from the bits expected for others: with 0022, 0066 becomes 0044. In
        // a user's own folder the result is 0 whatever the mask.
        EXPECT_EQ(st.st_mode & 0077, c.others & ~mask) << machine::HostPath(path);
        EXPECT_EQ(st.st_mode & 0600, 0600u);
    }
}

TEST_F(FilesTest, OpenInMissingFolderIsPathNotFound)
{
    HANDLE h = CreateFileW(u"C:\\nowhere\\x.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    // A missing parent folder has its own error, different from the ERROR_FILE_NOT_FOUND of a
    // missing file in an existing folder.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FilesTest, NamesLeavingTheDriveOrHoldingWildcardsAreRefused)
{
    // ".." stops at the drive's root, so this names C:\etc\passwd of the machine.
    EXPECT_EQ(CreateFileW(u"C:\\..\\..\\..\\etc\\passwd", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                          nullptr),
              INVALID_HANDLE_VALUE);
    // The climb ends at the root of the drive, and the test machine has no etc folder there, hence
    // a missing path and not a missing file.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(CreateFileW(u"C:\\work\\*.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST_F(FilesTest, NamesMatchExistingFilesWithoutRegardToCase)
{
    ASSERT_TRUE(Write(u"C:\\work\\Mixed.TXT", "x"));
    EXPECT_EQ(Read(u"c:\\WORK\\mixed.txt"), "x");
    // CREATE_NEW with other letter case must find the file already there; otherwise two files
    // whose names differ only in case could exist side by side.
    EXPECT_EQ(CreateFileW(u"C:\\WORK\\MIXED.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

// ---- Read-only files and folders ----

TEST_F(FilesTest, ReadOnlyFolderRefusesCreationEvenForTheHostSuperuser)
{
    ASSERT_TRUE(CreateDirectoryW(u"C:\\locked", nullptr));
    ASSERT_TRUE(Write(u"C:\\locked\\present.txt", "p"));
    std::string host = Host(u"C:\\locked");
    // The host lets its superuser write despite mode 0555, so the refusals below hold for that
    // user only if the platform looks at the mode itself.
    ASSERT_EQ(chmod(host.c_str(), 0555), 0);

    HANDLE created = CreateFileW(u"C:\\locked\\new.dxdc", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD createError = GetLastError();
    BOOL folder = CreateDirectoryW(u"C:\\locked\\sub", nullptr);
    DWORD folderError = GetLastError();
    BOOL deleted = DeleteFileW(u"C:\\locked\\present.txt");
    DWORD deleteError = GetLastError();
    // The temporary string that serves as the buffer lives until the end of this statement, which
    // is long enough because the name is not used afterwards.
    UINT temp = GetTempFileNameW(u"C:\\locked", u"DXD", 0, std::u16string(MAX_PATH, u'\0').data());
    DWORD tempError = GetLastError();
    // Made writable again before the checks, so the folder can be cleaned up whatever they find.
    chmod(host.c_str(), 0755);

    EXPECT_EQ(created, INVALID_HANDLE_VALUE);
    EXPECT_EQ(createError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(folder);
    EXPECT_EQ(folderError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(deleteError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(temp, 0u);
    EXPECT_EQ(tempError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A refused creation must leave no empty file behind.
    EXPECT_EQ(GetFileAttributesW(u"C:\\locked\\new.dxdc"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FilesTest, ReadOnlyAttributeRefusesWritingButNotReading)
{
    ASSERT_TRUE(Write(file_, "data"));
    ASSERT_TRUE(SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(file_.c_str()) & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);

    // All three dispositions find the file there, so each must be stopped by the attribute;
    // CREATE_ALWAYS in particular must not empty it.
    for (DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS, OPEN_ALWAYS}) {
        EXPECT_EQ(CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << disposition;
    }
    EXPECT_FALSE(DeleteFileW(file_.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Read(file_), "data");

    // FILE_ATTRIBUTE_NORMAL clears the read-only attribute, after which writing and deleting work
    // again.
    ASSERT_TRUE(SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(Write(file_, "new"));
    EXPECT_TRUE(DeleteFileW(file_.c_str()));
}

// ---- Transfers, pointer and size ----

TEST_F(FilesTest, PointerMovesSizeAndEndOfFile)
{
    HANDLE h = CreateFileW(file_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));

    // Counted back from the end: 10 - 4 = 6.
    EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
    char buf[8] = {};
    // Eight bytes are asked for and four are left, so the call succeeds with a short count.
    EXPECT_TRUE(ReadFile(h, buf, 8, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "6789");
    EXPECT_TRUE(ReadFile(h, buf, 8, &n, nullptr));  // at the end: success, nothing read
    EXPECT_EQ(n, 0u);

    // A position before the start is refused, and the next call but one shows that the pointer
    // stayed at 10.
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 10u);  // unchanged by the failed move

    EXPECT_EQ(SetFilePointer(h, 3, nullptr, FILE_BEGIN), 3u);
    // Cuts the file at the current pointer, so the size becomes 3.
    EXPECT_TRUE(SetEndOfFile(h));
    // Any value but 0 serves here; it shows that GetFileSize writes the high half.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 3u);
    EXPECT_EQ(high, 0u);
    LARGE_INTEGER big{};
    // Just above 4 GB, to need both halves of the position. It also lies far beyond the 3-byte
    // end, which is allowed for a pointer.
    big.QuadPart = 0x100000005LL;
    LARGE_INTEGER at{};
    EXPECT_TRUE(SetFilePointerEx(h, big, &at, FILE_BEGIN));
    EXPECT_EQ(at.QuadPart, 0x100000005LL);
    LONG hi = 0;
    // Moving by 0 just asks for the position. 0x100000005 comes back split: 5 as the result and 1
    // in the high part.
    EXPECT_EQ(SetFilePointer(h, 0, &hi, FILE_CURRENT), 5u);
    EXPECT_EQ(hi, 1);
    CloseHandle(h);
}

TEST_F(FilesTest, HandlesRefuseTransfersTheirAccessDoesNotAllow)
{
    ASSERT_TRUE(Write(file_, "abc"));
    // Both handles share reading and writing so that they can be open together; the refusals then
    // come from each handle's own access.
    HANDLE reader = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    HANDLE writer = CreateFileW(file_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    DWORD n = 0;
    char c = 0;
    EXPECT_FALSE(WriteFile(reader, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(ReadFile(writer, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    FILETIME t{1, 1};
    // Changing a time counts as writing, so a handle opened for reading may not do it.
    EXPECT_FALSE(SetFileTime(reader, nullptr, nullptr, &t));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(reader);
    CloseHandle(writer);
}

TEST_F(FilesTest, AppendOnlyHandleWritesAtTheEndWhereverThePointerIs)
{
    ASSERT_TRUE(Write(file_, "abc"));
    // FILE_APPEND_DATA without GENERIC_WRITE gives an append-only handle.
    HANDLE h = CreateFileW(file_.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;

    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
    EXPECT_TRUE(WriteFile(h, "de", 2, &n, nullptr));
    // The pointer may move and the call reports the new place, but the write still goes to the
    // end: "abc", then "de", then "f".
    EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_BEGIN), 1u);
    EXPECT_TRUE(WriteFile(h, "f", 1, &n, nullptr));
    CloseHandle(h);

    EXPECT_EQ(Read(file_), "abcdef");
}

TEST_F(FilesTest, CloseHandleRefusesUnknownAndClosedHandles)
{
    HANDLE h = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_TRUE(CloseHandle(h));
    // The value was valid a moment ago, so this shows that a closed handle is forgotten and not
    // merely marked.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    DWORD n = 0;
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(0x12345)));
}

TEST_F(FilesTest, DeleteOnCloseRemovesTheFile)
{
    HANDLE h = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The file stays visible while the handle is open; closing it is what deletes the file.
    EXPECT_NE(GetFileAttributesW(file_.c_str()), INVALID_FILE_ATTRIBUTES);
    CloseHandle(h);
    EXPECT_EQ(GetFileAttributesW(file_.c_str()), INVALID_FILE_ATTRIBUTES);
}

// ---- Times ----

TEST_F(FilesTest, LastWriteTimeSetBackSurvivesLaterWritesAndClose)
{
    ASSERT_TRUE(Write(file_, "first"));
    const FILETIME old = FromTicks(125000000000000000ULL);  // a day in 2001

    // As a cache writer does: replace the file, then restore its old time.
    HANDLE h = CreateFileW(file_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "second", 6, &n, nullptr));
    // A time set through the handle must hold for the rest of its life: neither the write on the
    // next line nor the close may replace it with the current time.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &old));
    ASSERT_TRUE(WriteFile(h, "!", 1, &n, nullptr));
    FILETIME viaHandle{};
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &viaHandle));
    CloseHandle(h);

    // A search reads the time by name after the close, while viaHandle was read through the open
    // handle; both have to agree with the old time.
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(file_.c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    EXPECT_EQ(Ticks(viaHandle), Ticks(old));
    EXPECT_EQ(Ticks(data.ftLastWriteTime), Ticks(old));
    // Six bytes of "second" and one for the exclamation mark.
    EXPECT_EQ(data.nFileSizeLow, 7u);
}

TEST_F(FilesTest, FileTimesCountHundredNanosecondsSince1601)
{
    ASSERT_TRUE(Write(file_, "x"));
    // The first entry, the access time, is left as it is; only the modification time is set.
    struct timespec times[2] = {{0, UTIME_OMIT}, {946684800, 0}};  // 2000-01-01 00:00:00 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, Host(file_).c_str(), times, 0), 0);
    HANDLE h = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME write{};
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &write));
    CloseHandle(h);
    // From 1601 to 1970 are 11644473600 seconds; adding 946684800 gives 12591158400, and times ten
    // million that is the expected count.
    EXPECT_EQ(Ticks(write), 125911584000000000ULL);
}

// ---- Directory searches ----

TEST_F(FilesTest, SearchMatchesWildcardsWithoutRegardToCase)
{
    ASSERT_TRUE(Write(u"C:\\work\\Model.DXD", "12345"));
    ASSERT_TRUE(Write(u"C:\\work\\extra.dxd", ""));
    ASSERT_TRUE(Write(u"C:\\work\\model.cfg", ""));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\work\\sub.dxd", nullptr));

    std::set<std::u16string> names;
    WIN32_FIND_DATAW data{};
    // Both the folder and the pattern differ in case from what is on disk.
    HANDLE find = FindFirstFileW(u"c:\\WORK\\*.dxd", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // FindFirstFileW has already filled in the first match, so the body runs before the first
    // FindNextFileW.
    do {
        names.insert(data.cFileName);
        if (std::u16string(data.cFileName) == u"Model.DXD") {
            EXPECT_EQ(data.nFileSizeLow, 5u);
            EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
        }
        if (std::u16string(data.cFileName) == u"sub.dxd") {
            EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
        }
    } while (FindNextFileW(find, &data));
    // Read before FindClose: it tells a search that ran out of names from one that broke off.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));

    // Names come back as they are spelled on disk. A set is compared, so this test does not depend
    // on their order.
    EXPECT_EQ(names, (std::set<std::u16string>{u"Model.DXD", u"extra.dxd", u"sub.dxd"}));
    find = FindFirstFileW(u"C:\\work\\m?del.*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
}

// Every name a search finds, in the order it gives them.
std::vector<std::u16string> SearchAll(const std::u16string& pattern)
{
    // Stays empty when the search cannot start, so a pattern with no match and a failed search
    // look the same to the caller.
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.emplace_back(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// The expected names are in listing order, and the comparison of vectors checks that order too.
struct PatternCase {
    const char16_t* pattern;
    std::vector<std::u16string> found;
};

TEST_F(FilesTest, SearchPatternsFollowTheWildcardRulesOfTheRealSystem)
{
    // A separate folder keeps the listing down to the seven files and the two dot entries.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\work\\p", nullptr));
    for (const char16_t* name : {u"readme", u"a.txt", u"a.b.txt", u"file1.txt", u"file.txt", u"Model", u"model.dxd"})
        ASSERT_TRUE(Write(u"C:\\work\\p\\" + std::u16string(name), ""));
    // The less obvious rules: "*." finds only names without an extension, besides the dot entries;
    // "model.*" also finds a name with no dot at all; a question mark before a dot may stand for
    // nothing, so "file?.txt" finds file.txt, yet it does not match the dot itself, so "a?txt"
    // finds nothing. A trailing dot on a plain name is dropped. The order ignores case, so Model
    // stands between file1.txt and model.dxd.
    const std::vector<PatternCase> cases = {
        {u"*", {u".", u"..", u"a.b.txt", u"a.txt", u"file.txt", u"file1.txt", u"Model", u"model.dxd", u"readme"}},
        {u"*.*", {u".", u"..", u"a.b.txt", u"a.txt", u"file.txt", u"file1.txt", u"Model", u"model.dxd", u"readme"}},
        {u"*.", {u".", u"..", u"Model", u"readme"}},
        {u"model.*", {u"Model", u"model.dxd"}},
        {u"file?.txt", {u"file.txt", u"file1.txt"}},
        {u"*.TXT", {u"a.b.txt", u"a.txt", u"file.txt", u"file1.txt"}},
        {u"a?txt", {}},
        {u"?", {}},
        {u"model", {u"Model"}},
        // A name without wildcards: spelled as listed, or in another case.
        {u"a.txt", {u"a.txt"}},
        {u"MODEL.DXD", {u"model.dxd"}},
        {u"file1.txt.", {u"file1.txt"}},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(SearchAll(u"C:\\work\\p\\" + std::u16string(c.pattern)), c.found)
            << machine::ToUtf8(c.pattern);
}

TEST_F(FilesTest, SearchFailuresTellMissingFileFromMissingFolder)
{
    WIN32_FIND_DATAW data{};
    // The folder exists and only the match is missing. The calls without a wildcard below have to
    // make the same distinction between file and folder.
    EXPECT_EQ(FindFirstFileW(u"C:\\work\\*.none", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW(u"C:\\missing\\*.dxd", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW(u"C:\\work\\none.dxd", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW(u"C:\\missing\\model.dxd", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST_F(FilesTest, SearchHandlesAndFileHandlesAreClosedByTheirOwnCalls)
{
    ASSERT_TRUE(Write(file_, "x"));
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(file_.c_str(), &data);
    HANDLE file = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);

    // Each kind of handle is refused by the other kind's close call, and the refusal leaves it
    // open: the proper calls at the end still succeed.
    EXPECT_FALSE(CloseHandle(find));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindClose(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(FindClose(find));
    EXPECT_TRUE(CloseHandle(file));
}

// ---- Folders, copy and move ----

TEST_F(FilesTest, FolderCreationAndRemovalReportWhyTheyFail)
{
    EXPECT_FALSE(CreateDirectoryW(u"C:\\work", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Only the last part of a path is created, so a missing C:\\a is an error.
    EXPECT_FALSE(CreateDirectoryW(u"C:\\a\\b", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    ASSERT_TRUE(Write(file_, "x"));
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\work"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    // DeleteFileW does not remove folders, even though the name exists.
    EXPECT_FALSE(DeleteFileW(u"C:\\work"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The folder has to be emptied before RemoveDirectoryW can succeed.
    ASSERT_TRUE(DeleteFileW(file_.c_str()));
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\work"));
}

TEST_F(FilesTest, CopyAndMoveKeepOrReplaceTargetsAsAsked)
{
    const std::u16string target = u"C:\\work\\target.bin";
    ASSERT_TRUE(Write(file_, "source"));
    ASSERT_TRUE(Write(target, "target"));

    // TRUE means fail if the target exists. Copy and move report the same situation with different
    // codes, which the next checks keep apart.
    EXPECT_FALSE(CopyFileW(file_.c_str(), target.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_FALSE(MoveFileExW(file_.c_str(), target.c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Neither refused call may have touched the target.
    EXPECT_EQ(Read(target), "target");

    EXPECT_TRUE(CopyFileW(file_.c_str(), u"C:\\work\\copy.bin", TRUE));
    EXPECT_EQ(Read(u"C:\\work\\copy.bin"), "source");
    EXPECT_TRUE(MoveFileExW(file_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Read(target), "source");
    EXPECT_EQ(GetFileAttributesW(file_.c_str()), INVALID_FILE_ATTRIBUTES);
}

// ---- Special folders and temporary files ----

TEST_F(FilesTest, TempPathFollowsTheSizeProtocolAndExists)
{
    // With no buffer the call returns the size needed including the terminator; a successful call
    // returns the length without it, hence length + 1 == needed below.
    DWORD needed = GetTempPathW(0, nullptr);
    std::u16string path(needed, u'\0');
    DWORD length = GetTempPathW(needed, path.data());
    path.resize(length);

    EXPECT_EQ(length + 1, needed);
    EXPECT_EQ(path, u"C:\\Users\\User\\AppData\\Local\\Temp\\");
    EXPECT_EQ(GetTempPathW(length, path.data()), needed);  // one short: the size again
    EXPECT_NE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    // TMP takes the place of the default folder, and the closing backslash is added when the
    // variable lacks it.
    ASSERT_TRUE(SetEnvironmentVariableW(u"TMP", u"C:\\work"));
    WCHAR buffer[MAX_PATH];
    GetTempPathW(MAX_PATH, buffer);
    EXPECT_EQ(std::u16string(buffer), u"C:\\work\\");
}

TEST_F(FilesTest, TempFileNamesAreUniqueAndCreated)
{
    std::set<std::u16string> names;
    for (int i = 0; i < 50; ++i) {
        WCHAR name[MAX_PATH] = {};
        // Number 0 asks the call to choose a free number and create the file. Only the first three
        // letters of the prefix are used, so DXDXX gives names that begin with DXD.
        UINT number = GetTempFileNameW(u"C:\\work", u"DXDXX", 0, name);
        ASSERT_NE(number, 0u);
        std::u16string s(name);
        // rfind from position 0 can match only at the start, which makes this a test of the
        // beginning of the name.
        EXPECT_EQ(s.rfind(u"C:\\work\\DXD", 0), 0u) << machine::ToUtf8(s);
        EXPECT_EQ(s.substr(s.size() - 4), u".tmp");
        EXPECT_NE(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);
        names.insert(s);
    }
    EXPECT_EQ(names.size(), 50u);

    WCHAR fixed[MAX_PATH] = {};
    // A number given by the caller is written in hexadecimal and used as it is, without creating
    // the file. The folder's own trailing backslash is not doubled.
    EXPECT_EQ(GetTempFileNameW(u"C:\\work\\", u"ab", 0x1A2B, fixed), 0x1A2Bu);
    EXPECT_EQ(std::u16string(fixed), u"C:\\work\\ab1A2B.tmp");
    EXPECT_EQ(GetFileAttributesW(fixed), INVALID_FILE_ATTRIBUTES);  // only named

    EXPECT_EQ(GetTempFileNameW(u"C:\\missing", u"DXD", 0, fixed), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST_F(FilesTest, SystemFoldersUseTheSizeProtocol)
{
    WCHAR small[4];
    // Too small a buffer gives the size with the terminator: C:\\Windows has 10 characters, so 11.
    EXPECT_EQ(GetWindowsDirectoryW(small, 4), 11u);
    WCHAR buffer[MAX_PATH];
    // On success the terminator is not counted: C:\\Windows\\System32 has 19 characters.
    EXPECT_EQ(GetSystemDirectoryW(buffer, MAX_PATH), 19u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Windows\\System32");
}

TEST_F(FilesTest, FullPathNameResolvesDotsAndNamesTheFilePart)
{
    WCHAR buffer[MAX_PATH];
    LPWSTR part = nullptr;
    // The single dot is dropped and the double dot removes b. The file part points into the buffer
    // and so is valid only as long as the buffer is.
    DWORD n = GetFullPathNameW(u"C:\\a\\.\\b\\..\\c.txt", MAX_PATH, buffer, &part);
    EXPECT_EQ(std::u16string(buffer, n), u"C:\\a\\c.txt");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::u16string(part), u"c.txt");
    // Three characters are too few, so the answer is the size needed: 10 characters and the
    // terminator.
    EXPECT_EQ(GetFullPathNameW(u"C:\\a\\c.txt", 3, buffer, nullptr), 11u);
}

// ---- Environment ----

TEST_F(FilesTest, EnvironmentFollowsMachineSettingsAndProcessValues)
{
    machine::SetSetting("user", "Alice");
    WCHAR buffer[MAX_PATH];
    // The value is built from the user setting made just above, and the variable is found although
    // its name is given in lower case.
    ASSERT_EQ(GetEnvironmentVariableW(u"userprofile", buffer, MAX_PATH), 14u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Users\\Alice");
    // The value has 14 characters, so a buffer of 14 lacks room for the terminator and the call
    // returns 15, the size needed.
    EXPECT_EQ(GetEnvironmentVariableW(u"USERPROFILE", buffer, 14), 15u);  // no room for the terminator

    EXPECT_EQ(GetEnvironmentVariableW(u"KVPF_UNSET", buffer, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
    // Set under one spelling, read and removed under another: all of them name the same variable.
    ASSERT_TRUE(SetEnvironmentVariableW(u"Kvpf_Unset", u"v"));
    EXPECT_EQ(GetEnvironmentVariableW(u"KVPF_UNSET", buffer, MAX_PATH), 1u);
    // A null value removes the variable instead of setting it to an empty text.
    ASSERT_TRUE(SetEnvironmentVariableW(u"KVPF_UNSET", nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(u"KVPF_UNSET", buffer, MAX_PATH), 0u);
}

TEST_F(FilesTest, ExpansionReturnsTheSizeAndKeepsUnknownVariables)
{
    // The last two percent signs enclose ";100", which names no variable, so that stretch is kept
    // as it stands, like NOT_SET.
    const char16_t* source = u"%windir%\\x;%NOT_SET%;%;100%";
    const std::u16string expected = u"C:\\Windows\\x;%NOT_SET%;%;100%";

    DWORD needed = ExpandEnvironmentStringsW(source, nullptr, 0);
    std::u16string out(needed, u'\0');
    // The count includes the terminator both when asking for the size and when filling the buffer.
    EXPECT_EQ(ExpandEnvironmentStringsW(source, out.data(), needed), needed);

    EXPECT_EQ(needed, expected.size() + 1);
    // Going through c_str drops the terminator that the call wrote inside the string.
    EXPECT_EQ(std::u16string(out.c_str()), expected);
    WCHAR small[4];
    // This variant returns success or failure and not a size, so a short buffer has to be
    // recognised by the last error.
    EXPECT_FALSE(ExpandEnvironmentStringsForUserW(nullptr, u"%TEMP%", small, 4));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace

namespace {

class FileAttributeTest : public testsupport::MachineTest {};

TEST_F(FileAttributeTest, SymbolicLinksAreReportedAsReparsePoints)
{
    WriteHostFile(Host(u"C:\\data\\plain.txt"), "x");
    // One link to a file and one to a folder, since the attributes also tell what kind of target a
    // link has.
    ASSERT_EQ(::symlink(Host(u"C:\\data\\plain.txt").c_str(), Host(u"C:\\data\\link.txt").c_str()), 0);
    ASSERT_EQ(::symlink(Host(u"C:\\data").c_str(), Host(u"C:\\folder").c_str()), 0);
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\plain.txt"), FILE_ATTRIBUTE_ARCHIVE);
    // The link shows the attributes of its target with the reparse-point flag added.
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\link.txt"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(GetFileAttributesW(u"C:\\folder"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

// Links opened as themselves and the information of an open file.
namespace {

class LinkOpenTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        ASSERT_TRUE(CreateDirectoryW(u"C:\\work", nullptr));
        WriteHostFile(Host(target_), "secret");
        // The link is made on the host, so the tests start from a real symbolic link to a file of
        // six bytes.
        ASSERT_EQ(::symlink(Host(target_).c_str(), Host(link_).c_str()), 0);
    }
    const std::u16string target_ = u"C:\\work\\target.txt";
    const std::u16string link_ = u"C:\\work\\link.txt";
};

TEST_F(LinkOpenTest, ReparsePointFlagOpensTheLinkItselfWhichReadsNothing)
{
    HANDLE h = CreateFileW(link_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    BY_HANDLE_FILE_INFORMATION info{};
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    EXPECT_NE(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    // The link's own size, reported as 0, and not the 6 bytes of its target.
    EXPECT_EQ(info.nFileSizeLow, 0u);
    char bytes[16] = {};
    // A value the call must overwrite, so the 0 checked below is known to have been written.
    DWORD got = 99;
    EXPECT_TRUE(ReadFile(h, bytes, sizeof(bytes), &got, nullptr));
    EXPECT_EQ(got, 0u) << "the target's bytes must not come through the link";
    // An overlapped read at the start ends at once, as at the end of a file.
    OVERLAPPED at{};
    at.InternalHigh = 99;
    // The count pointer may be null because an OVERLAPPED is given. Here the end of the data is a
    // failure with ERROR_HANDLE_EOF, unlike the plain read above, which succeeds with 0 bytes.
    EXPECT_FALSE(ReadFile(h, bytes, sizeof(bytes), nullptr, &at));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
    EXPECT_EQ(at.InternalHigh, 0u);
    DWORD put = 0;
    EXPECT_FALSE(WriteFile(h, "x", 1, &put, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(h);
}

TEST_F(LinkOpenTest, ReparsePointFlagRefusesToWriteOrReplaceThroughALink)
{
    struct Case {
        const char* name;
        DWORD access;
        DWORD disposition;
        DWORD error;
    };
    // CREATE_NEW fails because the link's name is already taken; the other three would write or
    // truncate and are denied.
    const Case cases[] = {
        {"create new over the link", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
        {"create always over the link", GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {"open for writing", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"truncate", GENERIC_WRITE, TRUNCATE_EXISTING, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE h = CreateFileW(link_.c_str(), c.access, 0, nullptr, c.disposition, FILE_FLAG_OPEN_REPARSE_POINT,
                               nullptr);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    // Read on the host to show that no attempt reached the target, not even the two that would
    // have emptied it.
    EXPECT_EQ(ReadHostFile(Host(target_)), "secret");
}

TEST_F(LinkOpenTest, WithoutTheFlagTheLinkIsFollowed)
{
    HANDLE h = CreateFileW(link_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION info{};
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    // The handle belongs to the target, so the flag is absent here, although GetFileAttributesW on
    // a link's name reports it.
    EXPECT_EQ(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(info.nFileSizeLow, 6u);
    CloseHandle(h);
}

TEST_F(LinkOpenTest, FileInformationCountsNamesAndTellsFilesApart)
{
    const std::u16string second = u"C:\\work\\second.txt";
    // A hard link is a second name for the same file, unlike the symbolic link made in SetUp.
    ASSERT_EQ(::link(Host(target_).c_str(), Host(second).c_str()), 0);
    WriteHostFile(Host(u"C:\\work\\other.txt"), "other");
    // Uses EXPECT because a lambda that returns a value cannot contain an ASSERT; after a failed
    // call the caller gets a zeroed structure.
    auto info = [](const std::u16string& path) {
        BY_HANDLE_FILE_INFORMATION result{};
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(GetFileInformationByHandle(h, &result));
        CloseHandle(h);
        return result;
    };
    const BY_HANDLE_FILE_INFORMATION a = info(target_);
    const BY_HANDLE_FILE_INFORMATION b = info(second);
    const BY_HANDLE_FILE_INFORMATION c = info(u"C:\\work\\other.txt");
    EXPECT_EQ(a.nNumberOfLinks, 2u);
    EXPECT_EQ(c.nNumberOfLinks, 1u);
    // The index identifies the file and not its name: equal for two names of one file, different
    // for the other file.
    EXPECT_EQ(a.nFileIndexLow, b.nFileIndexLow);
    EXPECT_NE(a.nFileIndexLow, c.nFileIndexLow);
    EXPECT_EQ(c.nFileSizeLow, 5u);
    EXPECT_EQ(c.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT), 0u);

    EXPECT_FALSE(GetFileInformationByHandle(INVALID_HANDLE_VALUE, nullptr));
}

}  // namespace
