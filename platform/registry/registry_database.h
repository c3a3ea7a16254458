// A connection to the registry database file for one operation, its statements and
// transactions. Every handle is released by its destructor, on failure paths too; a healthy
// connection is handed to the next operation of the same thread while the file is the same,
// unchanged, and the process has not forked since.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace quarnix::platform {

class RegistryDatabase;

// QUARNIX_REGISTRY when set and not empty, else /var/lib/quarnix/registry.db; read at each call.
std::string RegistryDatabasePath();

class RegistryStatement {
 public:
  RegistryStatement() = default;
  ~RegistryStatement();
  RegistryStatement(const RegistryStatement&) = delete;
  RegistryStatement& operator=(const RegistryStatement&) = delete;

  void BindInt(int index, std::int64_t value);
  // Text and blob are copied by SQLite, so the arguments may be temporaries.
  void BindText(int index, std::string_view text);
  void BindBlob(int index, std::string_view bytes);
  // True for a row; false at the end or on failure, with the Windows code in *code.
  bool Next(int* code);
  // Runs a statement that returns no rows; the Windows code.
  int Run();
  std::int64_t ColumnInt(int column) const;
  std::string ColumnText(int column) const;
  std::string ColumnBlob(int column) const;

 private:
  friend class RegistryDatabase;
  sqlite3_stmt* statement_ = nullptr;
  RegistryDatabase* database_ = nullptr;  // told when a step fails
};

class RegistryDatabase {
 public:
  enum class Mode { kRead, kWrite };

  RegistryDatabase() = default;
  ~RegistryDatabase();
  RegistryDatabase(const RegistryDatabase&) = delete;
  RegistryDatabase& operator=(const RegistryDatabase&) = delete;

  // Opens the file. A reader finds a missing file as an empty registry (empty() is then true and
  // nothing is created); a writer creates the folder, the file and the tables as needed.
  int Open(Mode mode);
  // True when there is nothing to read yet: no file, or a file without any table.
  bool empty() const { return empty_; }

  // Prepares `sql`. A reader that meets a file without any table gets 0 with empty() true and
  // must not use the statement; a file that is not the registry's gives 1009.
  int Prepare(const char* sql, RegistryStatement* statement);
  int Execute(const char* sql);
  std::int64_t LastInsertId() const;

 private:
  friend class RegistryStatement;

  int CheckEmpty();
  int SwitchToWal();
  int CreateTables();

  std::string path_;
  sqlite3* db_ = nullptr;
  bool empty_ = false;
  // The connection may serve the next call only when it found (or created) the registry's
  // tables and none of its statements failed.
  bool holds_registry_ = false;
  bool failed_ = false;
};

// BEGIN (IMMEDIATE for writers) now, ROLLBACK at destruction unless Commit() succeeded.
class RegistryTransaction {
 public:
  explicit RegistryTransaction(RegistryDatabase* database) : database_(database) {}
  ~RegistryTransaction();
  RegistryTransaction(const RegistryTransaction&) = delete;
  RegistryTransaction& operator=(const RegistryTransaction&) = delete;

  int Begin(RegistryDatabase::Mode mode);
  int Commit();

 private:
  RegistryDatabase* database_;
  bool open_ = false;
  bool writing_ = false;
};

// The Windows code for an SQLite result code.
int CodeFromSqlite(int sqlite_code);

}  // namespace quarnix::platform
