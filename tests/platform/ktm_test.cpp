// Registry changes made whole or not at all through a kernel transaction:
// kept by a commit only, unseen by another process before it, and gone with
// a process killed before it; changes through other handles are not part of
// it.
#include "win/ktm.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/handleapi.h"
#include "win/registry.h"
#include "win/scoped.h"

namespace {

// Checks that registry changes made through a kernel transaction are kept whole after a commit and
// vanish otherwise. The tests write two values to a key with WriteTwo, end the transaction in some
// way, and count with ValuesKept what is left. The counting opens the key without naming the
// transaction; it still sees pending changes on the thread that made them, but not from another
// process. Other tests cover which thread may end a transaction, a process killed while holding
// one, and plain writes made beside it.
class KtmTest : public testsupport::MachineTest {
protected:
    // The caller owns the returned handle and has to close it or hand it to a scoped holder.
    static HANDLE Begin() { return CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr); }
    // Creates the key and writes two values into it, in the transaction
    // when one is given.
    static bool WriteTwo(const std::u16string& path, HANDLE transaction = nullptr)
    {
        win::ScopedKey key;
        // Only the opening of the key names the transaction. The value writes below go through the
        // resulting handle and belong to the transaction because of it.
        const LONG created =
            transaction != nullptr
                ? RegCreateKeyTransactedW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                          key.out(), nullptr, transaction, nullptr)
                : RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(),
                                  nullptr);
        if (created != ERROR_SUCCESS) return false;
        // The size passed with it is 4 bytes: the letter and the closing zero, two bytes each, as
        // REG_SZ data includes its terminator.
        const char16_t text[] = u"x";
        for (const char16_t* name : {u"One", u"Two"})
            if (RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text) !=
                ERROR_SUCCESS)
                return false;
        return true;
    }
    // How many of the two values the key holds (0 when it does not exist).
    static int ValuesKept(const std::u16string& path)
    {
        win::ScopedKey key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.out()) != ERROR_SUCCESS) return 0;
        int kept = 0;
        // With no type, data or size asked for, the query tests only whether the value exists.
        for (const char16_t* name : {u"One", u"Two"})
            if (RegQueryValueExW(key.get(), name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) ++kept;
        return kept;
    }
};

enum class Ending { Commit, Rollback, Close, FailedCommit };

struct EndingCase {
    const char* label;
    Ending ending;
    bool ended;  // what the ending call answers
    // Values left once the transaction has ended and its handle is closed.
    int kept;
};

TEST_F(KtmTest, ChangesStayOnlyWhenTheTransactionCommits)
{
    const EndingCase cases[] = {
        {"commit", Ending::Commit, true, 2},
        {"rollback", Ending::Rollback, true, 0},
        {"closed without commit", Ending::Close, true, 0},
        {"commit refused", Ending::FailedCommit, false, 0},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a key of its own, so values kept by the commit case cannot be counted in
        // a later one.
        const std::u16string path = u"Software\\Ktm\\" + machine::FromUtf8(c.label);
        HANDLE transaction = Begin();
        ASSERT_NE(transaction, nullptr);
        ASSERT_TRUE(WriteTwo(path, transaction));
        EXPECT_EQ(ValuesKept(path), 2) << "the transaction reads its own changes";
        // Stays TRUE for the Close case, which calls nothing here; its transaction ends with the
        // CloseHandle shared by all cases.
        BOOL ended = TRUE;
        switch (c.ending) {
        case Ending::Commit: ended = CommitTransaction(transaction); break;
        case Ending::Rollback: ended = RollbackTransaction(transaction); break;
        case Ending::Close: break;
        case Ending::FailedCommit:
            // Makes the next commit fail with this error. The commit tried further down reports a
            // different one, which shows that the fault strikes once and that a refused commit
            // still ends the transaction.
            machine::SetFault("CommitTransaction", ERROR_CANTWRITE, 1);
            ended = CommitTransaction(transaction);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANTWRITE));
            break;
        }
        EXPECT_EQ(ended != FALSE, c.ended);
        // The Close case is left out because its transaction is still active: a commit here would
        // succeed and keep both values.
        if (c.ending != Ending::Close) {
            EXPECT_FALSE(CommitTransaction(transaction)) << "an ended transaction commits nothing more";
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TRANSACTION_NOT_ACTIVE));
        }
        EXPECT_TRUE(CloseHandle(transaction));
        EXPECT_EQ(ValuesKept(path), c.kept);
        // A plain write would fail if the ended transaction still held its lock.
        EXPECT_TRUE(WriteTwo(path + u"\\After")) << "the database is free again";
    }
}

TEST_F(KtmTest, OnlyTheCreatingThreadEndsTheTransaction)
{
    win::ScopedKernelHandle transaction(Begin());
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(WriteTwo(u"Software\\Ktm\\Thread", transaction.get()));
    BOOL committed = TRUE;
    DWORD error = 0;
    std::thread([&] {
        committed = CommitTransaction(transaction.get());
        // The last error belongs to each thread, so it must be fetched on the thread whose call
        // failed.
        error = GetLastError();
    }).join();
    EXPECT_FALSE(committed);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The refused attempt leaves the transaction active, so its creator can still commit both
    // values.
    EXPECT_TRUE(CommitTransaction(transaction.get()));
    EXPECT_EQ(ValuesKept(u"Software\\Ktm\\Thread"), 2);
}

// The child opens a transaction, writes into it and reports through a pipe, then waits to be
// killed. The parent looks at the key while the transaction is open and again after the child's
// death.
TEST_F(KtmTest, AnotherProcessSeesNothingBeforeTheCommitNorOfAProcessKilledBeforeIt)
{
    ASSERT_TRUE(WriteTwo(u"Software\\Ktm\\Before"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        HANDLE transaction = Begin();
        // The child reports its outcome as a byte, since a failed assertion there would not reach
        // the parent's test result.
        const char done = transaction != nullptr && WriteTwo(u"Software\\Ktm\\Killed", transaction) ? 'y' : 'n';
        // _exit ends the child at once, without going on into the parent's test code or running
        // exit handlers.
        if (::write(ready[1], &done, 1) != 1) ::_exit(2);
        // Keeps the process alive with its transaction open, so that only the signal can end it.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char done = 0;
    // Blocks until the child has finished writing. As the parent has closed its own write end, a
    // child that dies early gives a read of 0 instead of an endless wait.
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(done, 'y');
    EXPECT_EQ(ValuesKept(u"Software\\Ktm\\Killed"), 0) << "uncommitted changes of another process";
    ::kill(child, SIGKILL);
    int status = 0;
    // Sending the signal does not wait for its effect; the checks below need the child to be gone.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ValuesKept(u"Software\\Ktm\\Killed"), 0);
    EXPECT_TRUE(WriteTwo(u"Software\\Ktm\\AfterKill")) << "the killed writer's lock is gone";
    EXPECT_EQ(ValuesKept(u"Software\\Ktm\\Before"), 2);
}

TEST_F(KtmTest, APlainWriteBesideTheTransactionIsKeptWhenItIsRolledBack)
{
    ASSERT_TRUE(WriteTwo(u"Software\\Ktm\\Shared"));
    const struct {
        const char* label;
        bool commit;
        int inTransaction;  // values kept of the key written in the transaction
    } cases[] = {{"rolled back", false, 0}, {"committed", true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::u16string path = u"Software\\Ktm\\" + machine::FromUtf8(c.label);
        win::ScopedKernelHandle transaction(Begin());
        ASSERT_TRUE(transaction);
        // This handle is bound to the transaction, so the delete made through it is pending,
        // although the key was created outside.
        win::ScopedKey shared;
        ASSERT_EQ(RegOpenKeyTransactedW(HKEY_CURRENT_USER, u"Software\\Ktm\\Shared", 0, KEY_ALL_ACCESS,
                                        shared.out(), transaction.get(), nullptr),
                  ERROR_SUCCESS);
        // The transaction deletes a value and writes two more; the same
        // thread meanwhile writes outside it, before and after.
        ASSERT_TRUE(WriteTwo(path + u"\\Plain before"));
        EXPECT_EQ(RegDeleteValueW(shared.get(), u"One"), ERROR_SUCCESS);
        ASSERT_TRUE(WriteTwo(path, transaction.get()));
        ASSERT_TRUE(WriteTwo(path + u" after"));
        EXPECT_EQ(ValuesKept(path), 2) << "the thread reads the transaction's changes";
        EXPECT_EQ(c.commit ? CommitTransaction(transaction.get()) : RollbackTransaction(transaction.get()), TRUE);

        EXPECT_EQ(ValuesKept(path), c.inTransaction);
        // The delete of "One" takes effect only with a commit, leaving 1 value; a rollback leaves
        // both.
        EXPECT_EQ(ValuesKept(u"Software\\Ktm\\Shared"), c.commit ? 1 : 2);
        EXPECT_EQ(ValuesKept(path + u"\\Plain before"), 2);
        EXPECT_EQ(ValuesKept(path + u" after"), 2);
        // A handle of the ended transaction makes no more changes.
        const char16_t text[] = u"x";
        EXPECT_EQ(RegSetValueExW(shared.get(), u"Two", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
                  ERROR_TRANSACTION_NOT_ACTIVE);
        // Puts back the value that a commit has deleted, so each case starts with two.
        ASSERT_TRUE(WriteTwo(u"Software\\Ktm\\Shared"));
    }
}

}  // namespace
