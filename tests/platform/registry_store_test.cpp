/*
 * Checks key lookup, creation and tree deletion in the registry store, chiefly that a lookup's
 * answer does not outlive the state it came from. Find, Create and Delete each run one transaction
 * of their own, so steps made through them see only what earlier steps committed; tests about
 * uncommitted state open a Transaction themselves. A key id of 0 stands for not found. The cases
 * cover rollback, deletion within a transaction, changes from another thread or process, and a
 * change of the machine root.
 */
#include "registry_store.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "machine/machine.h"
#include "support/machine_fixture.h"

namespace {

using machinedb::Mode;
using machinedb::Transaction;
using regstore::KeyId;
using regstore::kLocalMachine;

class RegistryStoreTest : public testsupport::MachineTest {
protected:
    // A missing path gives 0. The read transaction ends with the call, so the id is a snapshot
    // that a later Delete can make stale.
    static KeyId Find(std::u16string_view path)
    {
        Transaction tx(Mode::Read);
        return regstore::FindPath(tx, kLocalMachine, path);
    }
    // Creates missing parents as well, so a path such as SOFTWARE\Kept\Other\Leaf needs no earlier
    // call for Other. Without the Commit the keys would be rolled back when tx goes out of scope.
    static KeyId Create(std::u16string_view path)
    {
        Transaction tx(Mode::Write);
        const KeyId key = regstore::CreatePath(tx, kLocalMachine, path, nullptr);
        tx.Commit();
        return key;
    }
    static void Delete(std::u16string_view path)
    {
        Transaction tx(Mode::Write);
        regstore::DeleteTree(tx, regstore::FindPath(tx, kLocalMachine, path), true);
        tx.Commit();
    }
};

// Keys made by a transaction that rolled back are gone, even when their row
// numbers are handed out again to other keys afterwards.
TEST_F(RegistryStoreTest, KeysOfARolledBackTransactionAreNotFound)
{
    Create(u"SOFTWARE\\Kept");
    KeyId leaf = 0;
    {
        // The scope ends without Commit, which is what rolls back Lost and Leaf; Kept was
        // committed before and stays.
        Transaction tx(Mode::Write);
        bool created = false;
        leaf = regstore::CreatePath(tx, kLocalMachine, u"SOFTWARE\\Kept\\Lost\\Leaf", &created);
        EXPECT_TRUE(created);
        EXPECT_EQ(regstore::FindPath(tx, kLocalMachine, u"software\\kept\\lost\\leaf"), leaf)
            << "the transaction sees its own keys";
    }
    EXPECT_EQ(Find(u"SOFTWARE\\Kept\\Lost\\Leaf"), 0);
    EXPECT_EQ(Find(u"SOFTWARE\\Kept\\Lost"), 0);

    const KeyId other = Create(u"SOFTWARE\\Kept\\Other\\Leaf");
    EXPECT_NE(other, 0);
    EXPECT_EQ(Find(u"SOFTWARE\\Kept\\Lost\\Leaf"), 0);
    EXPECT_EQ(Find(u"SOFTWARE\\Kept\\Other\\Leaf"), other);
    // Starts as true so that the check below proves CreatePath wrote false for a key that was
    // already there.
    bool created = true;
    {
        Transaction tx(Mode::Write);
        EXPECT_EQ(regstore::CreatePath(tx, kLocalMachine, u"SOFTWARE\\Kept\\Other\\Leaf", &created), other);
        tx.Commit();
    }
    EXPECT_FALSE(created);
}

// Within one transaction a deleted tree is not found, neither its top nor
// the paths below it that were looked up before the deletion.
TEST_F(RegistryStoreTest, DeletedTreeIsNotFoundInTheSameTransaction)
{
    const KeyId printer = Create(u"SYSTEM\\Printers\\One\\PrinterDriverData");
    ASSERT_NE(printer, 0);
    Transaction tx(Mode::Write);
    ASSERT_EQ(regstore::FindPath(tx, kLocalMachine, u"SYSTEM\\Printers\\One\\PrinterDriverData"), printer);
    const KeyId one = regstore::FindPath(tx, kLocalMachine, u"SYSTEM\\Printers\\One");
    regstore::DeleteTree(tx, one, true);
    EXPECT_EQ(regstore::FindPath(tx, kLocalMachine, u"SYSTEM\\Printers\\One\\PrinterDriverData"), 0);
    EXPECT_EQ(regstore::FindPath(tx, kLocalMachine, u"SYSTEM\\Printers\\One"), 0);
    EXPECT_NE(regstore::FindPath(tx, kLocalMachine, u"SYSTEM\\Printers"), 0);
    tx.Commit();
}

// A path looked up here and then deleted and made anew elsewhere: the next
// lookup finds the new key, and a deleted path is not found.
TEST_F(RegistryStoreTest, ChangesMadeElsewhereAreSeen)
{
    // Moved ends up present under a new key and Gone stays deleted, so one run covers both a stale
    // id and a stale hit.
    const auto changeKeys = [] {
        Delete(u"SOFTWARE\\Shared\\Moved");
        Delete(u"SOFTWARE\\Shared\\Gone");
        Create(u"SOFTWARE\\Shared\\Moved\\Leaf");
    };
    struct Case {
        const char* elsewhere;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"another thread", [&] { std::thread(changeKeys).join(); }},
        {"another process",
         [&] {
             pid_t child = ::fork();
             ASSERT_GE(child, 0);
             if (child == 0) {
                 // An exception must not leave this block in the child, or the child would carry
                 // on as a second copy of the test program. _exit also skips the exit handlers and
                 // buffered output inherited from the parent.
                 try {
                     changeKeys();
                 } catch (...) {
                     ::_exit(1);
                 }
                 ::_exit(0);
             }
             int status = 0;
             ASSERT_EQ(::waitpid(child, &status, 0), child);
             ASSERT_TRUE(WIFEXITED(status));
             EXPECT_EQ(WEXITSTATUS(status), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elsewhere);
        const KeyId before = Create(u"SOFTWARE\\Shared\\Moved\\Leaf");
        Create(u"SOFTWARE\\Shared\\Gone\\Leaf");
        ASSERT_EQ(Find(u"SOFTWARE\\Shared\\Moved\\Leaf"), before);
        ASSERT_NE(Find(u"SOFTWARE\\Shared\\Gone\\Leaf"), 0);
        EXPECT_EQ(Find(u"SOFTWARE\\Shared\\Absent"), 0);

        c.run();

        const KeyId after = Find(u"SOFTWARE\\Shared\\Moved\\Leaf");
        EXPECT_NE(after, 0);
        EXPECT_NE(after, before) << "a deleted key is not found through an earlier lookup";
        EXPECT_EQ(Find(u"SOFTWARE\\Shared\\Gone\\Leaf"), 0);
        EXPECT_EQ(Find(u"SOFTWARE\\Shared\\Gone"), 0);
        // Clears the tree so that the next case starts with fresh keys.
        Delete(u"SOFTWARE\\Shared");
    }
}

// Another root is another database: nothing found under the first is found
// under the second.
TEST_F(RegistryStoreTest, AnotherRootFindsOnlyItsOwnKeys)
{
    ASSERT_NE(Create(u"SOFTWARE\\OnlyHere"), 0);
    machine::SetRoot(Root() + "-other");
    EXPECT_EQ(Find(u"SOFTWARE\\OnlyHere"), 0);
    machine::SetRoot(Root());
    // Removed only after switching back, when the database in that folder is no longer the current
    // one.
    std::filesystem::remove_all(Root() + "-other");
    EXPECT_NE(Find(u"SOFTWARE\\OnlyHere"), 0);
}

}  // namespace
