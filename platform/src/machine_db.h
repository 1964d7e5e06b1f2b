// The machine database "<root>/machine.db": one SQLite file in WAL mode that
// holds the registry hives and the spooler's tables of one machine root,
// shared by every thread and process that uses the root.
//
// Within a process one connection is used, serialised by a process lock that
// a Transaction holds from its start to its end; between processes SQLite's
// locks decide. A wait for another process's lock ends after one deadline
// (15 s), retries included. A write transaction takes the write lock at its
// start (BEGIN IMMEDIATE) so that two writers never deadlock. The connection
// is closed when the process ends, and a commit that leaves a long log copies
// it into the database file, so that the file itself holds the state.
//
// Failures are thrown as machinedb::Error with the Win32 code to report:
// ERROR_CANTOPEN (the file or its folder cannot be opened or created),
// ERROR_REGISTRY_CORRUPT (not a database, damaged, or of a newer format; the
// file is never touched then), ERROR_CANTWRITE (a write refused by the disk
// or the file's permissions), ERROR_CANTREAD, ERROR_BUSY (another process
// held the lock past the timeout), ERROR_NOT_ENOUGH_MEMORY. The message of
// such a failure names the database file and gives SQLite's own reason.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace machinedb {

class Error : public std::runtime_error {
public:
    // `detailed`: the message says more than the code (the file and the
    // database's reason) and is kept as the thread's error detail.
    Error(DWORD code, const std::string& what, bool detailed = false)
        : std::runtime_error(what), code_(code), detailed_(detailed)
    {
    }
    DWORD Code() const { return code_; }
    bool Detailed() const { return detailed_; }

private:
    DWORD code_;
    bool detailed_;
};

// The Win32 code of any exception escaping a platform call: Error's code,
// ERROR_NOT_ENOUGH_MEMORY for bad_alloc, ERROR_INVALID_PARAMETER for
// invalid_argument/length_error, else ERROR_GEN_FAILURE. A detailed Error's
// message becomes the thread's error detail (machine::ErrorDetail).
DWORD CodeOf(const std::exception& e);

// One prepared statement; reset and finalised with the object.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1.
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, const std::optional<std::string>& text);
    Statement& BindBlob(int index, const void* data, size_t size);
    // True while a row is available.
    bool Step();
    // Steps to the end (for statements without rows).
    void Run();

    // Columns count from 0.
    std::int64_t Int(int column) const;
    bool IsNull(int column) const;
    std::string Text(int column) const;
    std::optional<std::string> OptText(int column) const;
    std::vector<BYTE> Blob(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::uint64_t connection_ = 0;  // the connection whose idle statements it returns to (0: none)
};

enum class Mode { Read, Write };

// One transaction on the current root's database; opens the database first
// when needed. Rolls back unless Commit was called (a Read transaction needs
// no Commit). Transactions nest on one thread: an inner one joins the outer
// (its Commit does nothing; one left by an exception makes the outer one roll
// back). A Read transaction cannot be joined by a Write one (logic error).
class Transaction {
public:
    explicit Transaction(Mode mode);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Statement Prepare(const char* sql);
    std::int64_t LastInsertId() const;
    int Changes() const;
    void Commit();
    // True when the outer transaction this one is part of may write.
    bool Writing() const;

private:
    int unwinding_;
    bool outer_ = false;
    bool done_ = false;
};

// The undo log of a kernel transaction (win/ktm.h). The process has one
// connection, so a kernel transaction is an outer write Transaction held
// open from its start to its end, and the registry calls made meanwhile on
// its thread run inside it, whether they belong to it or not. The registry
// rows that the calls belonging to it change (those made inside a
// KernelTransactionCall) are logged as they change; the kernel transaction
// is taken back by undoing its logged changes in reverse order and then
// committing, so that the other calls' changes stay. StartKernelLog begins
// an empty log in the outer transaction; the log ends with that
// transaction. UndoKernelLog throws as a statement does.
void StartKernelLog(Transaction& tx);
void UndoKernelLog(Transaction& tx);
// Marks the running call, whose Transaction is nested in the kernel
// transaction's, as one of the kernel transaction's until that Transaction
// ends (nothing is logged when no log was started).
void MarkKernelTransactionCall();

// Changes each time the database of this process is closed (the root changed):
// handles remember it and are refused once it differs.
std::uint64_t Generation();

// A stamp of the database's content: it differs after any commit, by this
// process (a count of its write commits) or by another one (SQLite's
// "PRAGMA data_version" of this connection), after a change of root and
// after the connection was opened again (a new connection counts its data
// versions afresh). What a reader keeps in memory is current while the stamp
// stays the same. Inside a transaction the stamp read first holds to its
// end, except for the transaction's own uncommitted writes; it is read once
// per transaction. Throws as a Read transaction does.
struct ChangeStamp {
    std::uint64_t generation = 0;
    std::uint64_t connection = 0;
    std::uint64_t ownCommits = 0;
    std::int64_t dataVersion = -1;
    bool operator==(const ChangeStamp&) const = default;
};
ChangeStamp CurrentChangeStamp();

// The number of the outer transaction the calling thread is in: each outer
// transaction of the process gets the next number (0 outside any). A cache
// kept for one transaction, or one that saw a transaction's uncommitted
// writes, is dropped once the number differs.
std::uint64_t CurrentTransaction();

// The settings in "<root>/machine.ini" of an older machine root (none when
// it is missing). Imported into the settings table when it is made, and read
// while the root has no database yet.
std::map<std::string, std::string> LegacySettings(const std::string& root);

// Counts the settings changes this process made (SetSetting) and its changes
// of machine root (SetRoot). A value worked out from the settings stays good
// while the count stays the same, unless another process changed it: for
// what the real system fixes at start (the ANSI code page) that is the
// behaviour wanted.
std::uint64_t SettingsGeneration();

// This process's id, without a system call. Whatever a process keeps of the
// machine's files (the connection, a notification queue) belongs to the
// process that recorded this id with it: a forked child must not use its
// parent's.
pid_t ProcessId();

// Now as a FILETIME count (100-ns units since 1601, UTC, the machine clock).
std::int64_t NowFileTime();

}  // namespace machinedb
