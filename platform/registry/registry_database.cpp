#include "platform/registry/registry_database.h"

#include <pthread.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/errors/error_codes.h"
#include "platform/file_system/file_version.h"

namespace quarnix::platform {
namespace {

constexpr const char* kDefaultPath = "/var/lib/quarnix/registry.db";
// Long enough for any other writer's single short transaction to finish.
constexpr int kBusyTimeoutMs = 10000;
constexpr int kRetryMs = 5;

// Each root is a key row whose id is the root's number and whose path is "".
constexpr const char* kCreateTables =
    "CREATE TABLE IF NOT EXISTS registry_keys("
    "  id INTEGER PRIMARY KEY,"
    "  root INTEGER NOT NULL,"
    "  parent INTEGER,"
    "  name TEXT NOT NULL,"
    "  folded_path TEXT NOT NULL,"
    "  UNIQUE(root, folded_path));"
    "CREATE INDEX IF NOT EXISTS registry_keys_parent ON registry_keys(parent);"
    "CREATE TABLE IF NOT EXISTS registry_values("
    "  id INTEGER PRIMARY KEY,"
    "  key_id INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  folded_name TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE(key_id, folded_name));"
    "INSERT OR IGNORE INTO registry_keys(id, root, parent, name, folded_path) VALUES"
    "  (1, 1, NULL, '', ''), (2, 2, NULL, '', ''), (3, 3, NULL, '', ''), (4, 4, NULL, '', ''),"
    "  (5, 5, NULL, '', ''), (6, 6, NULL, '', ''), (7, 7, NULL, '', '');";

// One idle connection per thread, kept for the file it was opened on: opening SQLite with its
// log and index again at every call costs many times the read the Sentrel gate makes at every
// script call. It is taken again only for the same path and only while the file is the same
// one, unchanged; otherwise it is closed and a fresh one opened. It holds no transaction and no
// cached page between calls, so the next call reads what is in the file and its log then,
// other processes' commits included.
class IdleConnection {
 public:
  ~IdleConnection() { Drop(); }

  sqlite3* Take(const std::string& path, const FileVersion& version) {
    if (db_ != nullptr && path == path_ && version == version_) {
      return std::exchange(db_, nullptr);
    }
    Drop();
    return nullptr;
  }

  void Keep(sqlite3* db, const std::string& path, const FileVersion& version);

  void Drop() {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
  FileVersion version_;
};

thread_local IdleConnection idle_connection;

// SQLite's file and lock records are process-wide and would pass into a child as if the child
// held the parent's locks, so a connection is never open across fork: the forking thread's idle
// one is closed first. (A child of a process with other threads may only exec.)
void CloseIdleConnectionBeforeFork() { idle_connection.Drop(); }

void IdleConnection::Keep(sqlite3* db, const std::string& path, const FileVersion& version) {
  static const bool fork_handler_registered =
      pthread_atfork(CloseIdleConnectionBeforeFork, nullptr, nullptr) == 0;
  if (!fork_handler_registered) {
    sqlite3_close_v2(db);
    return;
  }
  Drop();
  // Pages are read afresh by the next call: a file rewritten in place within the time
  // stamp's resolution still cannot be served from this connection's memory.
  sqlite3_db_release_memory(db);
  db_ = db;
  path_ = path;
  version_ = version;
}

}  // namespace

std::string RegistryDatabasePath() {
  const char* path = std::getenv("QUARNIX_REGISTRY");
  return (path != nullptr && *path != '\0') ? path : kDefaultPath;
}

int CodeFromSqlite(int sqlite_code) {
  switch (sqlite_code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return kErrorSuccess;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kErrorBusy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return kErrorAccessDenied;
    case SQLITE_FULL:
      return kErrorDiskFull;
    case SQLITE_NOMEM:
      return kErrorNotEnoughMemory;
    case SQLITE_IOERR:
      return kErrorRegistryIoFailed;
    default:  // damaged, not a database, cannot be opened, not our tables
      return kErrorBadDb;
  }
}

RegistryStatement::~RegistryStatement() { sqlite3_finalize(statement_); }

void RegistryStatement::BindInt(int index, std::int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
}

void RegistryStatement::BindText(int index, std::string_view text) {
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

void RegistryStatement::BindBlob(int index, std::string_view bytes) {
  // A zero-length blob still needs a non-null pointer, or SQLite stores NULL.
  static const char kNothing = 0;
  sqlite3_bind_blob(statement_, index, bytes.empty() ? &kNothing : bytes.data(),
                    static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

bool RegistryStatement::Next(int* code) {
  const int rc = sqlite3_step(statement_);
  *code = CodeFromSqlite(rc);
  if (*code != kErrorSuccess) database_->failed_ = true;
  return rc == SQLITE_ROW;
}

int RegistryStatement::Run() {
  int code = kErrorSuccess;
  while (Next(&code)) {
  }
  return code;
}

std::int64_t RegistryStatement::ColumnInt(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string RegistryStatement::ColumnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(size));
}

std::string RegistryStatement::ColumnBlob(int column) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  return bytes == nullptr ? std::string() : std::string(bytes, static_cast<std::size_t>(size));
}

RegistryDatabase::~RegistryDatabase() {
  if (db_ == nullptr) return;
  // Only a connection that has found the registry's tables and holds no statement and no
  // transaction any more may serve the next call.
  FileVersion version;
  if (holds_registry_ && !failed_ && sqlite3_get_autocommit(db_) != 0 &&
      sqlite3_next_stmt(db_, nullptr) == nullptr && VersionOf(path_, &version) == 0) {
    idle_connection.Keep(db_, path_, version);
  } else {
    sqlite3_close_v2(db_);
  }
}

int RegistryDatabase::Open(Mode mode) {
  // SQLite counts every allocation of every thread under one process-wide lock unless told
  // not to; the registry never asks for those counts. Said once, before SQLite starts (later it
  // is refused, harmlessly).
  static const int no_memory_counts = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)no_memory_counts;
  path_ = RegistryDatabasePath();
  const std::string& path = path_;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  FileVersion version;
  const int status = VersionOf(path, &version);
  if (status == 0) {
    db_ = idle_connection.Take(path, version);
    holds_registry_ = db_ != nullptr;
    if (holds_registry_) return kErrorSuccess;
  } else {
    idle_connection.Drop();
    // Only a missing file is a registry not yet written to; a path that cannot be looked at
    // (below a file, not searchable) is a registry that cannot be opened.
    if (status != ENOENT) return kErrorBadDb;
    if (mode == Mode::kRead) {
      empty_ = true;
      return kErrorSuccess;
    }
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    flags |= SQLITE_OPEN_CREATE;
  }
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return kErrorBadDb;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Closing never checkpoints, nor deletes the log and its index by name: a connection dropped
  // because its file was deleted or replaced must not touch the files of the one now at that
  // path. Each write moves the log into the file instead.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (mode == Mode::kWrite) {
    RegistryStatement probe;
    const int code = Prepare("SELECT 1 FROM registry_keys LIMIT 0", &probe);
    if (code != kErrorSuccess) return code;
    if (empty_) return CreateTables();
  }
  return kErrorSuccess;
}

int RegistryDatabase::Prepare(const char* sql, RegistryStatement* statement) {
  if (empty_) return kErrorSuccess;
  statement->database_ = this;
  int rc = sqlite3_prepare_v2(db_, sql, -1, &statement->statement_, nullptr);
  if ((rc & 0xff) == SQLITE_ERROR) {
    // "No such table" in a file without any table is a registry not yet written to. When
    // tables are there, another process may have created the registry's since the statement
    // looked: it is prepared once more, and fails again only in a file that is not the
    // registry's (not a database, damaged, someone else's tables), which is a corrupt registry.
    const int code = CheckEmpty();
    if (code != kErrorSuccess || empty_) return code;
    rc = sqlite3_prepare_v2(db_, sql, -1, &statement->statement_, nullptr);
  }
  if (rc != SQLITE_OK) {
    failed_ = true;
    return (rc & 0xff) == SQLITE_ERROR ? kErrorBadDb : CodeFromSqlite(rc);
  }
  holds_registry_ = true;
  return kErrorSuccess;
}

int RegistryDatabase::CheckEmpty() {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master", -1, &raw, nullptr);
  RegistryStatement count;
  count.statement_ = raw;
  count.database_ = this;
  if (rc != SQLITE_OK) {
    failed_ = true;
    return CodeFromSqlite(rc);
  }
  int code = kErrorSuccess;
  if (!count.Next(&code)) return code == kErrorSuccess ? kErrorBadDb : code;
  empty_ = count.ColumnInt(0) == 0;
  return kErrorSuccess;
}

int RegistryDatabase::SwitchToWal() {
  // Processes creating the registry at the same time each upgrade a read lock to switch the
  // file; SQLite answers all but one SQLITE_BUSY at once instead of waiting (waiting could
  // deadlock), so they wait here until the switch is done.
  int code = Execute("PRAGMA journal_mode=WAL");
  for (int waited = 0; code == kErrorBusy && waited < kBusyTimeoutMs; waited += kRetryMs) {
    sqlite3_sleep(kRetryMs);
    code = Execute("PRAGMA journal_mode=WAL");
  }
  return code;
}

int RegistryDatabase::CreateTables() {
  // The journal mode is kept in the file; it cannot change inside a transaction.
  int code = SwitchToWal();
  if (code != kErrorSuccess) return code;
  RegistryTransaction transaction(this);
  code = transaction.Begin(Mode::kWrite);
  if (code != kErrorSuccess) return code;
  code = Execute(kCreateTables);
  if (code != kErrorSuccess) return code;
  code = transaction.Commit();
  empty_ = code != kErrorSuccess;
  holds_registry_ = !empty_;
  return code;
}

int RegistryDatabase::Execute(const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  sqlite3_free(message);
  if (rc != SQLITE_OK) failed_ = true;
  return CodeFromSqlite(rc);
}

std::int64_t RegistryDatabase::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

RegistryTransaction::~RegistryTransaction() {
  if (open_) database_->Execute("ROLLBACK");
}

int RegistryTransaction::Begin(RegistryDatabase::Mode mode) {
  const int code =
      database_->Execute(mode == RegistryDatabase::Mode::kWrite ? "BEGIN IMMEDIATE" : "BEGIN");
  open_ = code == kErrorSuccess;
  writing_ = mode == RegistryDatabase::Mode::kWrite;
  return code;
}

int RegistryTransaction::Commit() {
  const int code = database_->Execute("COMMIT");
  if (code != kErrorSuccess) return code;
  open_ = false;
  // No close moves the log into the file, so each write does: a copy of the file alone is then
  // never missing a write. A busy reader only postpones this to a later write; the write itself
  // is durable in the log.
  if (writing_) database_->Execute("PRAGMA wal_checkpoint(PASSIVE)");
  return kErrorSuccess;
}

}  // namespace quarnix::platform
