#include "platform/registry/registry_database.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/errors/error_codes.h"

namespace quarnix::platform {
namespace {

constexpr const char* kDefaultPath = "/var/lib/quarnix/registry.db";
// Long enough for any other writer's single short transaction to finish.
constexpr int kBusyTimeoutMs = 10000;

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

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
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

RegistryDatabase::~RegistryDatabase() { sqlite3_close_v2(db_); }

int RegistryDatabase::Open(Mode mode) {
  const std::string path = RegistryDatabasePath();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (!FileExists(path)) {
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
  if (rc != SQLITE_OK) return kErrorBadDb;
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Keeping the WAL and its index between the many short connections saves recreating both
  // files at every call; commits still checkpoint automatically as the log grows.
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
  const int rc = sqlite3_prepare_v2(db_, sql, -1, &statement->statement_, nullptr);
  if (rc == SQLITE_OK) return kErrorSuccess;
  // "No such table" in a file without any table is a registry not yet written to; anything
  // else (not a database, damaged, someone else's tables) is a corrupt registry.
  if ((rc & 0xff) != SQLITE_ERROR) return CodeFromSqlite(rc);
  const int code = CheckEmpty();
  return code != kErrorSuccess ? code : (empty_ ? kErrorSuccess : kErrorBadDb);
}

int RegistryDatabase::CheckEmpty() {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master", -1, &raw, nullptr);
  RegistryStatement count;
  count.statement_ = raw;
  if (rc != SQLITE_OK) return CodeFromSqlite(rc);
  int code = kErrorSuccess;
  if (!count.Next(&code)) return code == kErrorSuccess ? kErrorBadDb : code;
  empty_ = count.ColumnInt(0) == 0;
  return kErrorSuccess;
}

int RegistryDatabase::CreateTables() {
  // The journal mode is kept in the file; it cannot change inside a transaction.
  int code = Execute("PRAGMA journal_mode=WAL");
  if (code != kErrorSuccess) return code;
  RegistryTransaction transaction(this);
  code = transaction.Begin(Mode::kWrite);
  if (code != kErrorSuccess) return code;
  code = Execute(kCreateTables);
  if (code != kErrorSuccess) return code;
  code = transaction.Commit();
  if (code == kErrorSuccess) empty_ = false;
  return code;
}

int RegistryDatabase::Execute(const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  sqlite3_free(message);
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
  return code;
}

int RegistryTransaction::Commit() {
  const int code = database_->Execute("COMMIT");
  if (code == kErrorSuccess) open_ = false;
  return code;
}

}  // namespace quarnix::platform
