// The system registry of this platform: seven predefined roots holding keys with typed values,
// kept in one SQLite database file (QUARNIX_REGISTRY, else /var/lib/quarnix/registry.db).
//
// What it promises:
// - Every function is one transaction and reads QUARNIX_REGISTRY afresh. Between calls a thread
//   keeps at most an idle connection, with no transaction and no cached page, used again only
//   while the file is the same and unchanged: each call sees the file as it is then, with every
//   process's committed writes. Concurrent processes never lose or tear a write, nor fail while
//   another merely holds the file busy (last writer wins per value).
// - Key paths are "a\b\c" below a root, without a leading backslash; trailing backslashes are
//   ignored; an empty path is the root itself. Key and value names compare with ASCII letters
//   folded and keep the case they were first created with. The empty value name is the key's
//   default value.
// - Results are Windows error codes: 0 success; 2 missing key or value; 5 deleting a key that
//   has subkeys (or a root); 6 a null root; 87 a key name over 255 bytes; 161 a malformed key
//   path; 1009 a database file that cannot be opened or is damaged (it is then never written).
// - Value data is stored and returned byte for byte as given: a REG_SZ written through
//   StringData carries its terminator, a REG_DWORD is 4 bytes little-endian.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnix::platform {

// The predefined root keys; kNone is the null root that an unknown root name stands for.
enum class RegistryRoot : int {
  kNone = 0,
  kClassesRoot = 1,
  kCurrentConfig = 2,
  kCurrentUser = 3,
  kLocalMachine = 4,
  kUsers = 5,
  kPerformanceData = 6,
  kDynData = 7,
};

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

struct RegistryValue {
  std::string name;  // as first written; "" is the default value
  std::uint32_t type = 0;
  std::string data;  // the stored bytes
};

// "HKEY_LOCAL_MACHINE" and the six other full root names, case-insensitively; kNone otherwise.
RegistryRoot RegistryRootFromName(std::string_view name);
// The full name of a root ("HKEY_LOCAL_MACHINE"); "" for kNone.
std::string_view RegistryRootName(RegistryRoot root);

// Data helpers: a REG_SZ's bytes are the text and a terminating zero byte; its text ends at the
// first zero byte. A REG_DWORD is 4 bytes, little-endian; DwordOfData needs exactly 4 bytes.
std::string StringData(std::string_view text);
std::string TextOfStringData(std::string_view data);
std::string DwordData(std::uint32_t value);
bool DwordOfData(std::string_view data, std::uint32_t* value);

// The database file the calls use now: QUARNIX_REGISTRY, else the default.
std::string RegistryFile();

// Whether the text is a well-formed key path, without opening the registry: 0, 161 for a
// leading backslash or an empty name between two backslashes, 87 for a name over 255 bytes.
int RegistryCheckKeyPath(std::string_view subkey);

// 0 when the key exists (a root always does).
int RegistryKeyExists(RegistryRoot root, std::string_view subkey);

// Creates the key and its missing parents; an existing key is success.
int RegistryCreateKey(RegistryRoot root, std::string_view subkey);

// Deletes one key without subkeys, values included, as RegDeleteKey: 2 when it does not exist,
// 5 when it has subkeys.
int RegistryDeleteKey(RegistryRoot root, std::string_view subkey);

// Deletes the key with its whole subtree and all their values: 2 when it does not exist.
int RegistryDeleteTree(RegistryRoot root, std::string_view subkey);

// Sets (creates or replaces) a value, creating the key and its missing parents. A replaced value
// keeps the case of its name.
int RegistrySetValue(RegistryRoot root, std::string_view subkey, std::string_view value_name,
                     std::uint32_t type, std::string_view data);

// Reads one value: 2 when the key or the value does not exist.
int RegistryQueryValue(RegistryRoot root, std::string_view subkey, std::string_view value_name,
                       RegistryValue* value);

// Removes one value: 2 when the key or the value does not exist.
int RegistryDeleteValue(RegistryRoot root, std::string_view subkey, std::string_view value_name);

// Reads the key's values (in the order they were first written), lets `update` change, add or
// remove them, and stores what changed, all in one write transaction: no other process's write
// comes between the read and the write, so values kept by several processes at once (counters)
// lose no update. The key is created when missing. When `update` returns false nothing of the
// values is written.
int RegistryUpdateValues(RegistryRoot root, std::string_view subkey,
                         const std::function<bool(std::vector<RegistryValue>* values)>& update);

// The names of the key's direct subkeys, as created, in case-insensitive order.
int RegistryEnumSubkeys(RegistryRoot root, std::string_view subkey,
                        std::vector<std::string>* names);

// The key's values in the order they were first written.
int RegistryEnumValues(RegistryRoot root, std::string_view subkey,
                       std::vector<RegistryValue>* values);

}  // namespace quarnix::platform
