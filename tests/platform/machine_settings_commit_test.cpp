// A settings reader racing another process's commit: the commit's log is on
// disk (the files' times and sizes changed) but not yet visible to readers.
// A child process writes through SQLite's own interface with a file layer
// that stops at the commit's flush of the log until the parent lets it go,
// so the race happens every time, without timing.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "machine/machine.h"
#include "support/machine_fixture.h"

namespace {

// ----- A file layer that stops once at the log's flush ----------------------

int g_reached = -1;  // written to when the flush is reached
int g_release = -1;  // read from before the flush goes on
bool g_stopped = false;

struct StoppingFile {
    sqlite3_file base;
    bool log;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<StoppingFile*>(file)->real; }

sqlite3_io_methods g_methods;
sqlite3_vfs g_vfs;

void Stop()
{
    g_stopped = true;
    const char ready = 'r';
    if (::write(g_reached, &ready, 1) != 1) ::_exit(3);
    char go = 0;
    if (::read(g_release, &go, 1) != 1) ::_exit(4);
}

void FillMethods(const sqlite3_io_methods& real)
{
    g_methods = real;
    g_methods.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
    g_methods.xRead = [](sqlite3_file* f, void* to, int n, sqlite3_int64 at) {
        return Real(f)->pMethods->xRead(Real(f), to, n, at);
    };
    g_methods.xWrite = [](sqlite3_file* f, const void* from, int n, sqlite3_int64 at) {
        return Real(f)->pMethods->xWrite(Real(f), from, n, at);
    };
    g_methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        return Real(f)->pMethods->xTruncate(Real(f), size);
    };
    g_methods.xSync = [](sqlite3_file* f, int flags) {
        // The log's frames are written; readers cannot see them until the
        // flush returns and the log's index is updated.
        if (reinterpret_cast<StoppingFile*>(f)->log && !g_stopped) Stop();
        return Real(f)->pMethods->xSync(Real(f), flags);
    };
    g_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
    };
    g_methods.xLock = [](sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); };
    g_methods.xUnlock = [](sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); };
    g_methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    };
    g_methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    };
    g_methods.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    g_methods.xDeviceCharacteristics = [](sqlite3_file* f) {
        return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    };
    g_methods.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** at) {
        return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, at);
    };
    g_methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    };
    g_methods.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
    g_methods.xShmUnmap = [](sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); };
    g_methods.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** to) {
        return Real(f)->pMethods->xFetch(Real(f), at, n, to);
    };
    g_methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
        return Real(f)->pMethods->xUnfetch(Real(f), at, p);
    };
}

void RegisterStoppingLayer()
{
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    g_vfs = *base;
    g_vfs.zName = "stopping";
    g_vfs.pAppData = base;
    g_vfs.szOsFile = static_cast<int>(sizeof(StoppingFile)) + base->szOsFile;
    g_vfs.xOpen = [](sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
        auto* stopping = reinterpret_cast<StoppingFile*>(file);
        stopping->real = reinterpret_cast<sqlite3_file*>(stopping + 1);
        stopping->log = (flags & SQLITE_OPEN_WAL) != 0;
        stopping->base.pMethods = nullptr;
        const int rc = base->xOpen(base, name, stopping->real, flags, outFlags);
        if (rc == SQLITE_OK && stopping->real->pMethods != nullptr) {
            FillMethods(*stopping->real->pMethods);
            stopping->base.pMethods = &g_methods;
        }
        return rc;
    };
    sqlite3_vfs_register(&g_vfs, 0);
}

// Sets "acp" in the database file through the stopping layer, with every
// commit flushed (as a cautious writer of the machine may).
int WriteStopping(const std::string& database, const char* value)
{
    RegisterStoppingLayer();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, "stopping") != SQLITE_OK) return 5;
    sqlite3_busy_timeout(db, 15000);
    const std::string sql = std::string("PRAGMA synchronous = FULL; UPDATE settings SET value = '") + value +
                            "' WHERE name = 'acp';";
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK && g_stopped ? 0 : 6;
}

using MachineSettingsCommit = testsupport::MachineTest;

// A reader that looks while another process's commit is written but not yet
// visible reads the old value, rightly; once the commit is visible the next
// read has the new one, although no file of the folder changed after the
// first look.
TEST_F(MachineSettingsCommit, AValueReadDuringAnotherProcesssCommitIsReadAgainOnceItIsVisible)
{
    ASSERT_TRUE(machine::SetSetting("acp", "932"));
    ASSERT_EQ(machine::Setting("acp"), "932");
    int reached[2], release[2];
    ASSERT_EQ(::pipe(reached), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(reached[0]);
        ::close(release[1]);
        g_reached = reached[1];
        g_release = release[0];
        ::_exit(WriteStopping(machine::Root() + "/machine.db", "850"));
    }
    ::close(reached[1]);
    ::close(release[0]);
    char ready = 0;
    ASSERT_EQ(::read(reached[0], &ready, 1), 1) << "the writer never reached its flush";

    // Written, not committed: the old value, however often it is asked.
    EXPECT_EQ(machine::Setting("acp"), "932");
    EXPECT_EQ(machine::Setting("acp"), "932");

    const char go = 'g';
    ASSERT_EQ(::write(release[1], &go, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ::close(reached[0]);
    ::close(release[1]);

    EXPECT_EQ(machine::Setting("acp"), "850");
    EXPECT_EQ(machine::SettingNumber("acp"), 850u);
}

}  // namespace
