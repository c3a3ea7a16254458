/*
 * Carries out the public registry calls on the key and value tables of a registry database. Each
 * call checks the root and parses the path through Begin, then works inside one transaction.
 * Writes go through Write, which commits only when the change returns success. Enumerations go
 * through ListKey. Keys are rows found by root and folded path, each pointing at its parent's id.
 * A database reported empty, because no file exists yet, is answered as a registry that holds only
 * its roots, and the root-name and REG_SZ/REG_DWORD byte helpers sit alongside.
 */
#include "platform/registry/registry.h"

#include <algorithm>
#include <array>

#include "platform/errors/error_codes.h"
#include "platform/registry/registry_database.h"
#include "platform/registry/registry_path.h"
#include "platform/text/text.h"

namespace quarnix::platform {
namespace {

using Mode = RegistryDatabase::Mode;

// Indexed by the RegistryRoot number. Slot 0 stands for kNone, so name lookups start at index 1
// and the array size bounds the valid roots.
constexpr std::array<std::string_view, 8> kRootNames = {"",
                                                        "HKEY_CLASSES_ROOT",
                                                        "HKEY_CURRENT_CONFIG",
                                                        "HKEY_CURRENT_USER",
                                                        "HKEY_LOCAL_MACHINE",
                                                        "HKEY_USERS",
                                                        "HKEY_PERFORMANCE_DATA",
                                                        "HKEY_DYN_DATA"};

bool IsRoot(RegistryRoot root) {
  const int number = static_cast<int>(root);
  // Accepts 1 through 7. kNone (0) and any out-of-range cast value, such as 8, are rejected.
  return number >= 1 && number < static_cast<int>(kRootNames.size());
}

// Checks the root and the path, then opens the database: the common start of every operation.
int Begin(RegistryRoot root, std::string_view subkey, Mode mode, RegistryKeyPath* path,
          RegistryDatabase* database) {
  // A null or unknown root fails before the path is even parsed.
  if (!IsRoot(root)) return kErrorInvalidHandle;
  const int code = ParseRegistryKeyPath(subkey, path);
  if (code != kErrorSuccess) return code;
  // On a missing file a read-mode Open succeeds and marks the database empty, so every caller must
  // check empty() itself.
  return database->Open(mode);
}

// Runs `change` on the key `subkey` in one write transaction and commits it when the change
// succeeds: the frame of every write. A failure rolls everything back.
template <typename Change>
int Write(RegistryRoot root, std::string_view subkey, Change change) {
  RegistryKeyPath path;
  RegistryDatabase database;
  int code = Begin(root, subkey, Mode::kWrite, &path, &database);
  if (code != kErrorSuccess) return code;
  // The transaction's destructor rolls back while it is still open, so each early return below
  // undoes any partial change.
  RegistryTransaction transaction(&database);
  code = transaction.Begin(Mode::kWrite);
  if (code != kErrorSuccess) return code;
  code = change(database, path);
  if (code != kErrorSuccess) return code;
  // Commit also checkpoints the log into the file after a write.
  return transaction.Commit();
}

// The id of an existing key: 0 with *found false when it does not exist.
int FindKey(RegistryDatabase* database, RegistryRoot root, std::string_view folded_path,
            bool* found, std::int64_t* id) {
  *found = false;
  RegistryStatement find;
  int code =
      database->Prepare("SELECT id FROM registry_keys WHERE root = ?1 AND folded_path = ?2", &find);
  // On an empty database Prepare succeeds without a statement, so returning here reports success
  // with *found still false.
  if (code != kErrorSuccess || database->empty()) return code;
  find.BindInt(1, static_cast<int>(root));
  find.BindText(2, folded_path);
  // UNIQUE(root, folded_path) allows at most one row. No row with a success code means the key is
  // absent.
  if (find.Next(&code)) {
    *found = true;
    *id = find.ColumnInt(0);
  }
  return code;
}

// Like FindKey, but a missing key is error 2.
int RequireKey(RegistryDatabase* database, RegistryRoot root, const RegistryKeyPath& path,
               std::int64_t* id) {
  bool found = false;
  const int code = FindKey(database, root, path.folded, &found, id);
  if (code != kErrorSuccess || found) return code;
  // A registry not yet written to still has its roots.
  if (database->empty() && path.names.empty()) {
    *id = static_cast<int>(root);
    return kErrorSuccess;
  }
  // Any non-root path is missing when it has no row, including every non-root path in a registry
  // without a file.
  return kErrorFileNotFound;
}

// Inside a write transaction: the id of the key, created with its missing parents.
int EnsureKey(RegistryDatabase* database, RegistryRoot root, const RegistryKeyPath& path,
              std::int64_t* id) {
  bool found = false;
  int code = FindKey(database, root, path.folded, &found, id);
  if (code != kErrorSuccess || found) return code;
  // The root row's id is its number, so it is the first parent.
  std::int64_t parent = static_cast<int>(root);
  // Walks the prefixes from the top. For "a\b\c" it checks "a", then "a\b", then "a\b\c"; an
  // existing level hands its id on as the parent, and a missing one is inserted under the previous
  // level. The empty path never reaches this loop because the first FindKey finds the root row.
  for (std::size_t depth = 1; depth <= path.names.size(); ++depth) {
    const std::string_view folded = path.FoldedPrefix(depth);
    code = FindKey(database, root, folded, &found, id);
    if (code != kErrorSuccess) return code;
    if (!found) {
      RegistryStatement insert;
      code = database->Prepare(
          "INSERT INTO registry_keys(root, parent, name, folded_path) VALUES (?1, ?2, ?3, ?4)",
          &insert);
      if (code != kErrorSuccess) return code;
      insert.BindInt(1, static_cast<int>(root));
      insert.BindInt(2, parent);
      insert.BindText(3, path.names[depth - 1]);
      insert.BindText(4, folded);
      code = insert.Run();
      if (code != kErrorSuccess) return code;
      *id = database->LastInsertId();
    }
    parent = *id;
  }
  return kErrorSuccess;
}

// Deletes the value rows first, because they are selected through the key ids. Deleting the keys
// first would leave their values orphaned.
int DeleteKeyRows(RegistryDatabase* database, RegistryRoot root, std::string_view folded_path,
                  bool with_subtree) {
  // Below "a\b" lie exactly the folded paths from "a\b\" up to, not including, "a\b]".
  const char* const kValues =
      with_subtree
          ? "DELETE FROM registry_values WHERE key_id IN (SELECT id FROM registry_keys "
            "WHERE root = ?1 AND (folded_path = ?2 OR (folded_path >= ?3 AND folded_path < ?4)))"
          : "DELETE FROM registry_values WHERE key_id IN (SELECT id FROM registry_keys "
            "WHERE root = ?1 AND folded_path = ?2)";
  const char* const kKeys = with_subtree
                                ? "DELETE FROM registry_keys WHERE root = ?1 AND "
                                  "(folded_path = ?2 OR (folded_path >= ?3 AND folded_path < ?4))"
                                : "DELETE FROM registry_keys WHERE root = ?1 AND folded_path = ?2";
  const std::string below = std::string(folded_path) + "\\";
  // ']' is the byte right after '\'. Under SQLite's default byte-wise text comparison, "a\bc"
  // compares above "a\b]" and falls outside the range, while "a\b\x" falls inside it.
  const std::string beyond = std::string(folded_path) + "]";
  for (const char* sql : {kValues, kKeys}) {
    RegistryStatement remove;
    int code = database->Prepare(sql, &remove);
    if (code != kErrorSuccess) return code;
    remove.BindInt(1, static_cast<int>(root));
    remove.BindText(2, folded_path);
    if (with_subtree) {
      remove.BindText(3, below);
      remove.BindText(4, beyond);
    }
    code = remove.Run();
    if (code != kErrorSuccess) return code;
  }
  return kErrorSuccess;
}

// Runs `list` on the id of the existing key `subkey` in one read transaction: the frame of the
// enumerations. A registry without a file holds only its roots, which have nothing to list.
template <typename List>
int ListKey(RegistryRoot root, std::string_view subkey, List list) {
  RegistryKeyPath path;
  RegistryDatabase database;
  int code = Begin(root, subkey, Mode::kRead, &path, &database);
  if (code != kErrorSuccess) return code;
  RegistryTransaction transaction(&database);
  // A registry without a file has nothing to begin a transaction on. RequireKey then succeeds only
  // for a root, and the list stays empty.
  if (!database.empty() && (code = transaction.Begin(Mode::kRead)) != kErrorSuccess) return code;
  std::int64_t id = 0;
  code = RequireKey(&database, root, path, &id);
  if (code != kErrorSuccess || database.empty()) return code;
  return list(database, id);
}

// Appends the values of the key `id`, in the order they were first written.
int ReadValues(RegistryDatabase* database, std::int64_t id, std::vector<RegistryValue>* values) {
  RegistryStatement list;
  int code = database->Prepare(
      "SELECT name, type, data FROM registry_values WHERE key_id = ?1 ORDER BY id", &list);
  if (code != kErrorSuccess) return code;
  list.BindInt(1, id);
  // Rows come back in id order. An update keeps the row and its id, so re-setting a value does not
  // move it.
  while (list.Next(&code)) {
    values->push_back(
        {list.ColumnText(0), static_cast<std::uint32_t>(list.ColumnInt(1)), list.ColumnBlob(2)});
  }
  return code;
}

// Inside a write transaction: sets the value of the key `id`; a replaced one keeps its name's case.
int UpsertValue(RegistryDatabase* database, std::int64_t id, const RegistryValue& value) {
  RegistryStatement upsert;
  // On a folded-name conflict only type and data change. Setting "Foo" and then "FOO" keeps the
  // name "Foo".
  const int code = database->Prepare(
      "INSERT INTO registry_values(key_id, name, folded_name, type, data)"
      " VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT(key_id, folded_name)"
      " DO UPDATE SET type = excluded.type, data = excluded.data",
      &upsert);
  if (code != kErrorSuccess) return code;
  upsert.BindInt(1, id);
  upsert.BindText(2, value.name);
  upsert.BindText(3, FoldAscii(value.name));
  upsert.BindInt(4, value.type);
  upsert.BindBlob(5, value.data);
  return upsert.Run();
}

int DeleteKeyOrTree(RegistryRoot root, std::string_view subkey, bool with_subtree) {
  return Write(root, subkey, [&](RegistryDatabase& database, const RegistryKeyPath& path) {
    // An empty list of names is the root itself.
    if (path.names.empty()) return kErrorAccessDenied;  // a root cannot be deleted
    std::int64_t id = 0;
    int code = RequireKey(&database, root, path, &id);
    if (code != kErrorSuccess) return code;
    if (!with_subtree) {
      RegistryStatement child;
      // Any single row with this parent is enough to refuse the delete. The parent index serves
      // this lookup.
      code = database.Prepare("SELECT 1 FROM registry_keys WHERE parent = ?1 LIMIT 1", &child);
      if (code != kErrorSuccess) return code;
      child.BindInt(1, id);
      // Returning an error lets Write's transaction roll back, so nothing is deleted.
      if (child.Next(&code)) return kErrorAccessDenied;
      if (code != kErrorSuccess) return code;
    }
    return DeleteKeyRows(&database, root, path.folded, with_subtree);
  });
}

}  // namespace

RegistryRoot RegistryRootFromName(std::string_view name) {
  for (std::size_t i = 1; i < kRootNames.size(); ++i) {
    if (EqualsNoCase(name, kRootNames[i])) return static_cast<RegistryRoot>(i);
  }
  return RegistryRoot::kNone;
}

std::string_view RegistryRootName(RegistryRoot root) {
  // The root's number is its index in kRootNames.
  return IsRoot(root) ? kRootNames[static_cast<std::size_t>(root)] : std::string_view();
}

std::string StringData(std::string_view text) {
  std::string data(text);
  // The terminating zero is stored, so "ab" becomes 3 bytes.
  data.push_back('\0');
  return data;
}

std::string TextOfStringData(std::string_view data) {
  // Without any zero byte, find gives npos and substr keeps the whole data.
  return std::string(data.substr(0, data.find('\0')));
}

std::string DwordData(std::uint32_t value) {
  std::string data(4, '\0');
  // Least significant byte first: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((value >> (8 * i)) & 0xff);
  return data;
}

bool DwordOfData(std::string_view data, std::uint32_t* value) {
  if (data.size() != 4) return false;
  *value = 0;
  // Rebuilds the number from the last byte down, reversing DwordData. Data of any other length is
  // refused and leaves *value untouched.
  for (int i = 3; i >= 0; --i) *value = (*value << 8) | static_cast<unsigned char>(data[i]);
  return true;
}

std::string RegistryFile() { return RegistryDatabasePath(); }

int RegistryCheckKeyPath(std::string_view subkey) {
  RegistryKeyPath path;
  // Only parses the path; the database is never opened.
  return ParseRegistryKeyPath(subkey, &path);
}

int RegistryKeyExists(RegistryRoot root, std::string_view subkey) {
  RegistryKeyPath path;
  RegistryDatabase database;
  // A missing file opens as an empty database in read mode, so only a root then exists. The single
  // lookup needs no explicit transaction.
  int code = Begin(root, subkey, Mode::kRead, &path, &database);
  if (code != kErrorSuccess) return code;
  std::int64_t id = 0;
  return RequireKey(&database, root, path, &id);
}

int RegistryCreateKey(RegistryRoot root, std::string_view subkey) {
  return Write(root, subkey, [&](RegistryDatabase& database, const RegistryKeyPath& path) {
    std::int64_t id = 0;
    return EnsureKey(&database, root, path, &id);
  });
}

int RegistryDeleteKey(RegistryRoot root, std::string_view subkey) {
  return DeleteKeyOrTree(root, subkey, /*with_subtree=*/false);
}

int RegistryDeleteTree(RegistryRoot root, std::string_view subkey) {
  return DeleteKeyOrTree(root, subkey, /*with_subtree=*/true);
}

int RegistrySetValue(RegistryRoot root, std::string_view subkey, std::string_view value_name,
                     std::uint32_t type, std::string_view data) {
  // The key and its missing parents are created in the same transaction as the value.
  return Write(root, subkey, [&](RegistryDatabase& database, const RegistryKeyPath& path) {
    std::int64_t id = 0;
    const int code = EnsureKey(&database, root, path, &id);
    if (code != kErrorSuccess) return code;
    return UpsertValue(&database, id,
                       RegistryValue{std::string(value_name), type, std::string(data)});
  });
}

int RegistryQueryValue(RegistryRoot root, std::string_view subkey, std::string_view value_name,
                       RegistryValue* value) {
  RegistryKeyPath path;
  RegistryDatabase database;
  int code = Begin(root, subkey, Mode::kRead, &path, &database);
  if (code != kErrorSuccess) return code;
  // One statement finds key and value together: this is the path every setting read takes.
  RegistryStatement query;
  code = database.Prepare(
      "SELECT v.name, v.type, v.data FROM registry_keys k JOIN registry_values v"
      " ON v.key_id = k.id WHERE k.root = ?1 AND k.folded_path = ?2 AND v.folded_name = ?3",
      &query);
  if (code != kErrorSuccess) return code;
  // Checked after Prepare, which can itself find the file without tables and mark it empty. Even a
  // root's default value is then missing.
  if (database.empty()) return kErrorFileNotFound;
  query.BindInt(1, static_cast<int>(root));
  query.BindText(2, path.folded);
  query.BindText(3, FoldAscii(value_name));
  // No row means either the key or the value is missing, and both answer 2.
  if (!query.Next(&code)) return code != kErrorSuccess ? code : kErrorFileNotFound;
  value->name = query.ColumnText(0);
  value->type = static_cast<std::uint32_t>(query.ColumnInt(1));
  value->data = query.ColumnBlob(2);
  return kErrorSuccess;
}

int RegistryDeleteValue(RegistryRoot root, std::string_view subkey, std::string_view value_name) {
  return Write(root, subkey, [&](RegistryDatabase& database, const RegistryKeyPath& path) {
    std::int64_t id = 0;
    int code = RequireKey(&database, root, path, &id);
    if (code != kErrorSuccess) return code;
    RegistryStatement remove;
    // RETURNING yields a row only when a value matched, which tells a missing value apart from a
    // removed one.
    code = database.Prepare(
        "DELETE FROM registry_values WHERE key_id = ?1 AND folded_name = ?2 RETURNING id",
        &remove);
    if (code != kErrorSuccess) return code;
    remove.BindInt(1, id);
    remove.BindText(2, FoldAscii(value_name));
    const bool removed = remove.Next(&code);
    if (code != kErrorSuccess) return code;
    if (!removed) return kErrorFileNotFound;
    // Run steps the statement to its end before the transaction commits.
    return remove.Run();
  });
}

int RegistryUpdateValues(RegistryRoot root, std::string_view subkey,
                         const std::function<bool(std::vector<RegistryValue>* values)>& update) {
  return Write(root, subkey, [&](RegistryDatabase& database, const RegistryKeyPath& path) {
    std::int64_t id = 0;
    int code = EnsureKey(&database, root, path, &id);
    if (code != kErrorSuccess) return code;
    std::vector<RegistryValue> before;
    code = ReadValues(&database, id, &before);
    if (code != kErrorSuccess) return code;
    // The update works on a copy, so before stays the stored state to compare against. Returning
    // success when update declines still commits, so a key made by EnsureKey remains.
    std::vector<RegistryValue> after = before;
    if (!update(&after)) return kErrorSuccess;
    const auto find = [](const std::vector<RegistryValue>& values, std::string_view name) {
      return std::find_if(values.begin(), values.end(), [&](const RegistryValue& value) {
        return EqualsNoCase(value.name, name);
      });
    };
    // Deletes stored values whose names, compared case-insensitively, no longer appear in after.
    for (const RegistryValue& old_value : before) {
      if (find(after, old_value.name) != after.end()) continue;
      RegistryStatement remove;
      code = database.Prepare(
          "DELETE FROM registry_values WHERE key_id = ?1 AND folded_name = ?2", &remove);
      if (code != kErrorSuccess) return code;
      remove.BindInt(1, id);
      remove.BindText(2, FoldAscii(old_value.name));
      if ((code = remove.Run()) != kErrorSuccess) return code;
    }
    for (const RegistryValue& value : after) {
      const auto old_value = find(before, value.name);
      // Unchanged values are not written again. A name that differs only in case is the same
      // value, and its stored case is kept either way.
      if (old_value != before.end() && old_value->type == value.type &&
          old_value->data == value.data) {
        continue;
      }
      if ((code = UpsertValue(&database, id, value)) != kErrorSuccess) return code;
    }
    return kErrorSuccess;
  });
}

int RegistryEnumSubkeys(RegistryRoot root, std::string_view subkey,
                        std::vector<std::string>* names) {
  // Cleared first, so a failed call leaves the list empty or partly filled.
  names->clear();
  return ListKey(root, subkey, [&](RegistryDatabase& database, std::int64_t id) {
    RegistryStatement list;
    int code = database.Prepare(
        "SELECT name FROM registry_keys WHERE parent = ?1 ORDER BY folded_path", &list);
    if (code != kErrorSuccess) return code;
    list.BindInt(1, id);
    while (list.Next(&code)) names->push_back(list.ColumnText(0));
    return code;
  });
}

int RegistryEnumValues(RegistryRoot root, std::string_view subkey,
                       std::vector<RegistryValue>* values) {
  // Cleared first, because ReadValues only appends.
  values->clear();
  return ListKey(root, subkey, [&](RegistryDatabase& database, std::int64_t id) {
    return ReadValues(&database, id, values);
  });
}

}  // namespace quarnix::platform
