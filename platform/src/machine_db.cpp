// Opening, creating and using the machine database.
#include "machine_db.h"

#include <pthread.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

#include "machine/machine.h"
#include "win/sysinfo.h"

namespace fs = std::filesystem;

namespace machinedb {
namespace {

// The longest a call waits for another process's lock, all retries included.
constexpr int kBusyTimeoutMs = 15000;
// Pages in the log after which a commit copies them into the database file,
// so that a burst of writes reaches the file before the process ends.
constexpr int kAutoCheckpointPages = 256;
constexpr int kSchemaVersion = 2;

// Tables: the registry keys (hive roots 1 HKEY_LOCAL_MACHINE and 2 HKEY_USERS
// have parent 0), their values, and the spooler's drivers, printers, access
// grants and jobs. `fold` columns hold the case-folded name (UTF-8) that
// lookups, uniqueness and the enumeration order use.
constexpr const char* kSchema = R"sql(
CREATE TABLE reg_keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER NOT NULL,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  written INTEGER NOT NULL,
  UNIQUE(parent, fold));
CREATE TABLE reg_values(
  key INTEGER NOT NULL,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(key, fold));
INSERT INTO reg_keys(id, parent, name, fold, written) VALUES
  (1, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine', 0),
  (2, 0, 'HKEY_USERS', 'hkey_users', 0);
CREATE TABLE drivers(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  fold TEXT NOT NULL UNIQUE,
  environment TEXT NOT NULL,
  version INTEGER NOT NULL,
  driver_path TEXT,
  data_file TEXT,
  config_file TEXT,
  help_file TEXT,
  dependent_files TEXT,
  monitor TEXT,
  default_datatype TEXT);
CREATE TABLE printers(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  fold TEXT NOT NULL UNIQUE,
  share_name TEXT,
  port TEXT NOT NULL,
  driver TEXT NOT NULL,
  driver_fold TEXT NOT NULL,
  comment TEXT,
  location TEXT,
  sep_file TEXT,
  print_processor TEXT NOT NULL,
  datatype TEXT,
  parameters TEXT,
  attributes INTEGER NOT NULL,
  priority INTEGER NOT NULL,
  default_priority INTEGER NOT NULL,
  start_time INTEGER NOT NULL,
  until_time INTEGER NOT NULL,
  status INTEGER NOT NULL,
  devmode BLOB);
CREATE TABLE printer_access(
  printer INTEGER NOT NULL,
  user_fold TEXT NOT NULL,
  full INTEGER NOT NULL,
  PRIMARY KEY(printer, user_fold));
CREATE TABLE jobs(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  printer INTEGER NOT NULL,
  document TEXT NOT NULL,
  user_name TEXT NOT NULL,
  machine_name TEXT NOT NULL,
  datatype TEXT NOT NULL,
  status INTEGER NOT NULL,
  priority INTEGER NOT NULL,
  submitted INTEGER NOT NULL,
  size INTEGER NOT NULL,
  total_pages INTEGER NOT NULL,
  pages_printed INTEGER NOT NULL);
CREATE INDEX jobs_by_printer ON jobs(printer, id);
)sql";

// Version 2 adds the machine settings; an older root kept them in
// "<root>/machine.ini", which is imported once when the table is made.
constexpr const char* kSettingsSchema = R"sql(
CREATE TABLE settings(
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL);
)sql";

DWORD CodeOfResult(int rc, bool writing)
{
    switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return ERROR_REGISTRY_CORRUPT;
    case SQLITE_CANTOPEN:
        return ERROR_CANTOPEN;
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_PERM:
        return ERROR_CANTWRITE;
    case SQLITE_IOERR:
        return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ERROR_BUSY;
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_BADDB;
    }
}

// Errors after which the connection is dropped so that the next call opens the
// file afresh (it may have been repaired or replaced meanwhile).
bool DropsConnection(DWORD code)
{
    return code == ERROR_REGISTRY_CORRUPT || code == ERROR_CANTOPEN || code == ERROR_CANTREAD ||
           code == ERROR_CANTWRITE;
}

struct State {
    std::recursive_mutex lock;
    sqlite3* db = nullptr;
    std::string file;  // the database file of db (or of the last attempt to open it)
    pid_t owner = 0;  // the process that opened db (a forked child must not use it)
    int depth = 0;    // nesting of transactions on the thread holding `lock`
    bool writing = false;
    bool failed = false;  // an inner transaction failed: the outer one must roll back
    bool drop = false;    // an error asked for the connection to be reopened
    bool kernelLog = false;  // the outer transaction keeps a kernel transaction's undo log
    bool kernelCall = false; // the running call belongs to that kernel transaction
    std::atomic<std::uint64_t> generation{1};
    std::uint64_t ownCommits = 0;  // write commits of this process
    bool listening = false;
    // Waits for other processes' locks end here. A transaction's start sets
    // it once for all its retries; a wait later in the transaction starts its
    // own.
    std::chrono::steady_clock::time_point deadline{};
    bool beginning = false;
    // Prepared statements of db not in use, by their SQL. Preparing parses
    // and plans the SQL each time, which was most of a short program's work;
    // a statement is reset and kept for the next use of the same SQL.
    std::unordered_map<std::string, sqlite3_stmt*> idle;
    // The statements that begin and end the transactions of db, prepared on
    // first use (by Control) and kept: every call of the machine's API runs
    // two of them, and running their text would parse it each time.
    sqlite3_stmt* control[4] = {};
    std::uint64_t connection = 0;  // counts the connections opened, so a statement knows its own
    std::uint64_t transactions = 0;  // counts the outer transactions begun
    std::uint64_t current = 0;       // the outer transaction in progress (0: none)
    // The change stamp read in transaction `stampIn` (0: none yet): a
    // transaction sees one snapshot, so the stamp holds to its end.
    std::uint64_t stampIn = 0;
    ChangeStamp stamp;
};

State& S()
{
    static State state;
    return state;
}

// Asking the kernel for this process's id each time would cost a system
// call; a child learns its own id at fork.
std::atomic<pid_t>& KnownProcessId()
{
    static std::atomic<pid_t> id{0};
    return id;
}

}  // namespace

pid_t ProcessId()
{
    pid_t id = KnownProcessId().load(std::memory_order_relaxed);
    if (id == 0) {
        static const int watching =
            pthread_atfork(nullptr, nullptr, [] { KnownProcessId().store(::getpid(), std::memory_order_relaxed); });
        (void)watching;
        id = ::getpid();
        KnownProcessId().store(id, std::memory_order_relaxed);
    }
    return id;
}

namespace {

// Called with the lock held.
void CloseLocked()
{
    State& s = S();
    if (s.db == nullptr) return;
    if (s.owner == ProcessId()) {
        for (auto& [sql, stmt] : s.idle) sqlite3_finalize(stmt);
        for (sqlite3_stmt* stmt : s.control) sqlite3_finalize(stmt);
        sqlite3_close_v2(s.db);
    }
    s.idle.clear();
    std::fill(std::begin(s.control), std::end(s.control), nullptr);
    // else: a connection inherited through fork belongs to the parent; it is
    // abandoned, never closed from here.
    s.db = nullptr;
}

// At the end of the process the connection is closed, which copies the log
// into the database file, so that the file alone holds the machine's state.
// A thread still inside a transaction keeps it open (its changes are in the
// log, which the next process recovers).
void CloseAtExit()
{
    State& s = S();
    if (!s.lock.try_lock()) return;
    if (s.depth == 0) CloseLocked();
    s.lock.unlock();
}

// SQLite's busy handler: waits with growing pauses until the deadline.
int WaitWhileBusy(void*, int attempt)
{
    State& s = S();
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0 && !s.beginning) s.deadline = now + std::chrono::milliseconds(kBusyTimeoutMs);
    if (now >= s.deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(attempt < 10 ? attempt + 1 : 10));
    return 1;
}

std::string About(const std::string& text) { return "machine database " + S().file + ": " + text; }

void OnRootChanged()
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    CloseLocked();
    s.generation.fetch_add(1);
}

[[noreturn]] void Fail(sqlite3* db, int rc, bool writing, const char* doing)
{
    std::string what = About(std::string(doing) + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    DWORD code = CodeOfResult(rc, writing);
    if (DropsConnection(code)) S().drop = true;
    throw Error(code, what, true);
}

void Exec(sqlite3* db, const char* sql, bool writing)
{
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (message != nullptr) sqlite3_free(message);
    if (rc != SQLITE_OK) Fail(db, rc, writing, sql);
}

enum class ControlStatement { Begin, BeginImmediate, Commit, Rollback };

// Runs a statement of transaction control on the open connection, as
// sqlite3_exec would but from the kept prepared statement; SQLite's result
// code (SQLITE_OK when it ran).
int Control(ControlStatement which)
{
    static constexpr const char* kSql[] = {"BEGIN", "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"};
    State& s = S();
    sqlite3_stmt*& stmt = s.control[static_cast<int>(which)];
    if (stmt == nullptr) {
        const int rc =
            sqlite3_prepare_v3(s.db, kSql[static_cast<int>(which)], -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
            return rc;
        }
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void Control(ControlStatement which, bool writing, const char* doing)
{
    const int rc = Control(which);
    if (rc != SQLITE_OK) Fail(S().db, rc, writing, doing);
}

int UserVersion(sqlite3* db)
{
    Statement st(db, "PRAGMA user_version");
    return st.Step() ? static_cast<int>(st.Int(0)) : 0;
}

void ImportLegacySettings(sqlite3* db)
{
    std::string root = S().file.substr(0, S().file.find_last_of('/'));
    for (const auto& [name, value] : LegacySettings(root)) {
        Statement insert(db, "INSERT OR IGNORE INTO settings(name, value) VALUES(?1, ?2)");
        insert.Bind(1, name).Bind(2, value).Run();
    }
}

// Creates the tables of a new database and brings an older one up to the
// current version; refuses one of a newer version.
void PrepareSchema(sqlite3* db)
{
    int version = UserVersion(db);
    if (version == kSchemaVersion) return;
    if (version > kSchemaVersion || version < 0)
        throw Error(ERROR_REGISTRY_CORRUPT, About("written by a newer version"), true);
    Exec(db, "BEGIN IMMEDIATE", true);
    try {
        version = UserVersion(db);  // another process may have prepared it meanwhile
        if (version > kSchemaVersion || version < 0)
            throw Error(ERROR_REGISTRY_CORRUPT, About("written by a newer version"), true);
        if (version == 0) {
            Statement tables(db, "SELECT count(*) FROM sqlite_master");
            if (tables.Step() && tables.Int(0) != 0)
                throw Error(ERROR_REGISTRY_CORRUPT, About("unknown tables without a version"), true);
            Exec(db, kSchema, true);
        }
        if (version < 2) {
            Exec(db, kSettingsSchema, true);
            ImportLegacySettings(db);
        }
        if (version != kSchemaVersion) Exec(db, "PRAGMA user_version = 2", true);
        Exec(db, "COMMIT", true);
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void OpenLocked()
{
    State& s = S();
    if (s.db != nullptr && s.owner != ProcessId()) CloseLocked();
    if (s.db != nullptr) return;
    if (!s.listening) {
        machine::OnRootChanged(&OnRootChanged);
        std::atexit(&CloseAtExit);
        s.listening = true;
    }
    std::string root = machine::Root();
    std::string file = root + "/machine.db";
    s.file = file;
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec || !fs::is_directory(root, ec))
        throw Error(ERROR_CANTOPEN, About("cannot create the machine root folder"), true);
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec))
        throw Error(ERROR_CANTOPEN, About("not a file"), true);

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string what = About(std::string("cannot open: ") + sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw Error(rc == SQLITE_NOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_CANTOPEN, what, true);
    }
    try {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_handler(db, &WaitWhileBusy, nullptr);
        // What the kernel transaction's log triggers ask: whether the row
        // they see change is one of its changes.
        sqlite3_create_function(
            db, "kernel_call", 0, SQLITE_UTF8, nullptr,
            [](sqlite3_context* context, int, sqlite3_value**) {
                sqlite3_result_int(context, S().kernelLog && S().kernelCall ? 1 : 0);
            },
            nullptr, nullptr);
        {
            Statement wal(db, "PRAGMA journal_mode = WAL");
            if (!wal.Step() || wal.Text(0) != "wal")
                throw Error(ERROR_CANTWRITE, About("cannot switch to WAL mode"), true);
        }
        sqlite3_wal_autocheckpoint(db, kAutoCheckpointPages);
        // In WAL mode NORMAL keeps every committed change across a crash of
        // the process; only a power loss may undo the last commits.
        Exec(db, "PRAGMA synchronous = NORMAL", false);
        PrepareSchema(db);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    s.db = db;
    ++s.connection;
    s.owner = ProcessId();
}

}  // namespace

DWORD CodeOf(const std::exception& e)
{
    if (auto* error = dynamic_cast<const Error*>(&e)) {
        if (error->Detailed()) machine::SetErrorDetail(error->Code(), error->what());
        return error->Code();
    }
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    if (dynamic_cast<const std::invalid_argument*>(&e) != nullptr ||
        dynamic_cast<const std::length_error*>(&e) != nullptr)
        return ERROR_INVALID_PARAMETER;
    return ERROR_GEN_FAILURE;
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db)
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (db != nullptr && db == s.db) {
        connection_ = s.connection;
        auto idle = s.idle.find(sql);
        if (idle != s.idle.end()) {
            stmt_ = idle->second;
            s.idle.erase(idle);
            return;
        }
    }
    int rc = sqlite3_prepare_v3(db, sql, -1, connection_ != 0 ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        Fail(db, rc, false, "prepare");
    }
}

Statement::~Statement()
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // A statement of the open connection goes back to the idle ones, reset
    // (which ends its read) and without its values; one of a connection
    // closed since, or a second one of the same SQL, is finalized.
    if (stmt_ != nullptr && connection_ != 0 && connection_ == s.connection && s.db == db_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        if (s.idle.emplace(sqlite3_sql(stmt_), stmt_).second) return;
    }
    sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, std::int64_t value)
{
    int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) Fail(db_, rc, false, "bind");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text)
{
    int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) Fail(db_, rc, false, "bind");
    return *this;
}

Statement& Statement::Bind(int index, const std::optional<std::string>& text)
{
    if (text) return Bind(index, std::string_view(*text));
    int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) Fail(db_, rc, false, "bind");
    return *this;
}

Statement& Statement::BindBlob(int index, const void* data, size_t size)
{
    static const BYTE kEmpty = 0;
    int rc = sqlite3_bind_blob64(stmt_, index, size != 0 ? data : &kEmpty, size, SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Fail(db_, rc, false, "bind");
    return *this;
}

bool Statement::Step()
{
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, rc, sqlite3_stmt_readonly(stmt_) == 0, "step");
}

void Statement::Run()
{
    while (Step()) {
    }
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::string Statement::Text(int column) const
{
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

std::optional<std::string> Statement::OptText(int column) const
{
    if (IsNull(column)) return std::nullopt;
    return Text(column);
}

std::vector<BYTE> Statement::Blob(int column) const
{
    const BYTE* data = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, column));
    int size = sqlite3_column_bytes(stmt_, column);
    if (data == nullptr || size <= 0) return {};
    return std::vector<BYTE>(data, data + size);
}

namespace {

// Opens the database and begins a transaction. SQLite answers "busy" without
// waiting in a few cases its busy handler does not cover: while another
// process creates the database, switches it to WAL or recovers its WAL
// index. Those windows are short, so the start is tried again. One deadline
// bounds the retries and the busy handler's waits inside them together.
void BeginWithRetry(State& s, Mode mode)
{
    s.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    s.beginning = true;
    struct EndOfBeginning {
        State& s;
        ~EndOfBeginning() { s.beginning = false; }
    } end{s};
    for (;;) {
        try {
            OpenLocked();
            if (mode == Mode::Write)
                Control(ControlStatement::BeginImmediate, true, "BEGIN IMMEDIATE");
            else
                Control(ControlStatement::Begin, false, "BEGIN");
            return;
        } catch (const Error& e) {
            if (e.Code() != ERROR_BUSY || std::chrono::steady_clock::now() >= s.deadline) throw;
            if (s.db != nullptr && !sqlite3_get_autocommit(s.db)) Control(ControlStatement::Rollback);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

Transaction::Transaction(Mode mode) : unwinding_(std::uncaught_exceptions())
{
    State& s = S();
    s.lock.lock();
    try {
        if (s.depth > 0) {
            if (mode == Mode::Write && !s.writing)
                throw Error(ERROR_GEN_FAILURE, "machine database: write inside a read transaction");
            ++s.depth;
            return;
        }
        s.drop = false;
        BeginWithRetry(s, mode);
        s.depth = 1;
        s.current = ++s.transactions;
        s.writing = mode == Mode::Write;
        s.failed = false;
        outer_ = true;
    } catch (const Error& e) {
        if (s.depth == 0 && (s.drop || DropsConnection(e.Code()))) CloseLocked();
        s.lock.unlock();
        throw;
    } catch (...) {
        s.lock.unlock();
        throw;
    }
}

Transaction::~Transaction()
{
    State& s = S();
    if (std::uncaught_exceptions() > unwinding_) s.failed = true;
    --s.depth;
    // The call nested in a kernel transaction ended.
    if (s.depth == 1) s.kernelCall = false;
    if (outer_) {
        if (s.db != nullptr && !done_ && !sqlite3_get_autocommit(s.db)) Control(ControlStatement::Rollback);
        if (s.drop) CloseLocked();
        s.writing = false;
        s.failed = false;
        s.drop = false;
        s.kernelLog = false;
        s.kernelCall = false;
        s.current = 0;
    }
    s.lock.unlock();
}

Statement Transaction::Prepare(const char* sql) { return Statement(S().db, sql); }

std::int64_t Transaction::LastInsertId() const { return sqlite3_last_insert_rowid(S().db); }

int Transaction::Changes() const { return sqlite3_changes(S().db); }

bool Transaction::Writing() const { return S().writing; }

void Transaction::Commit()
{
    State& s = S();
    if (!outer_) return;
    if (s.failed) throw Error(ERROR_GEN_FAILURE, "machine database: an inner step failed");
    Control(ControlStatement::Commit, s.writing, "commit");
    if (s.writing) ++s.ownCommits;
    s.stampIn = 0;  // the commit changed the stamp
    done_ = true;
}

namespace {

// The log and the triggers that fill it, kept in the connection's temporary
// schema: each entry is the statement that puts one changed row back.
constexpr const char* kKernelLogSchema = R"sql(
CREATE TEMP TABLE IF NOT EXISTS kernel_undo(seq INTEGER PRIMARY KEY, statement TEXT NOT NULL);
CREATE TEMP TRIGGER IF NOT EXISTS kernel_keys_insert AFTER INSERT ON main.reg_keys WHEN kernel_call()
BEGIN INSERT INTO kernel_undo(statement) VALUES('DELETE FROM reg_keys WHERE id = ' || new.id); END;
CREATE TEMP TRIGGER IF NOT EXISTS kernel_keys_update AFTER UPDATE ON main.reg_keys WHEN kernel_call()
BEGIN INSERT INTO kernel_undo(statement) VALUES('UPDATE reg_keys SET parent = ' || old.parent || ', name = ' ||
  quote(old.name) || ', fold = ' || quote(old.fold) || ', written = ' || old.written || ' WHERE id = ' || old.id); END;
CREATE TEMP TRIGGER IF NOT EXISTS kernel_keys_delete AFTER DELETE ON main.reg_keys WHEN kernel_call()
BEGIN INSERT INTO kernel_undo(statement) VALUES('INSERT INTO reg_keys(id, parent, name, fold, written) VALUES(' ||
  old.id || ', ' || old.parent || ', ' || quote(old.name) || ', ' || quote(old.fold) || ', ' || old.written || ')'); END;
CREATE TEMP TRIGGER IF NOT EXISTS kernel_values_insert AFTER INSERT ON main.reg_values WHEN kernel_call()
BEGIN INSERT INTO kernel_undo(statement) VALUES('DELETE FROM reg_values WHERE rowid = ' || new.rowid); END;
CREATE TEMP TRIGGER IF NOT EXISTS kernel_values_update AFTER UPDATE ON main.reg_values WHEN kernel_call()
BEGIN INSERT INTO kernel_undo(statement) VALUES('UPDATE reg_values SET key = ' || old.key || ', name = ' ||
  quote(old.name) || ', fold = ' || quote(old.fold) || ', type = ' || old.type || ', data = ' || quote(old.data) ||
  ' WHERE rowid = ' || old.rowid); END;
CREATE TEMP TRIGGER IF NOT EXISTS kernel_values_delete AFTER DELETE ON main.reg_values WHEN kernel_call()
BEGIN INSERT INTO kernel_undo(statement) VALUES('INSERT INTO reg_values(rowid, key, name, fold, type, data) VALUES(' ||
  old.rowid || ', ' || old.key || ', ' || quote(old.name) || ', ' || quote(old.fold) || ', ' || old.type || ', ' ||
  quote(old.data) || ')'); END;
DELETE FROM kernel_undo;
)sql";

}  // namespace

void StartKernelLog(Transaction& tx)
{
    State& s = S();
    if (!tx.Writing()) throw Error(ERROR_GEN_FAILURE, "machine database: a kernel transaction must write");
    Exec(s.db, kKernelLogSchema, true);
    s.kernelLog = true;
}

void UndoKernelLog(Transaction& tx)
{
    State& s = S();
    if (!s.kernelLog) return;
    s.kernelLog = false;
    std::vector<std::string> statements;
    {
        Statement log = tx.Prepare("SELECT statement FROM kernel_undo ORDER BY seq DESC");
        while (log.Step()) statements.push_back(log.Text(0));
    }
    for (const std::string& statement : statements) Exec(s.db, statement.c_str(), true);
    Exec(s.db, "DELETE FROM kernel_undo", true);
}

void MarkKernelTransactionCall()
{
    State& s = S();
    if (s.kernelLog && s.depth > 1) s.kernelCall = true;
}

std::uint64_t Generation() { return S().generation.load(); }

ChangeStamp CurrentChangeStamp()
{
    Transaction tx(Mode::Read);
    State& s = S();
    if (s.stampIn == s.current) return s.stamp;
    Statement version = tx.Prepare("PRAGMA data_version");
    ChangeStamp stamp;
    stamp.generation = Generation();
    stamp.connection = s.connection;
    stamp.ownCommits = s.ownCommits;
    if (version.Step()) stamp.dataVersion = version.Int(0);
    s.stamp = stamp;
    s.stampIn = s.current;
    return stamp;
}

std::uint64_t CurrentTransaction()
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    return s.current;
}

std::int64_t NowFileTime()
{
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

}  // namespace machinedb
