// RegistryStore: the one typed access to registry values that every deliverable compiles in.
// It keeps nothing between calls, and every call sees the registry as it is then (the registry
// below keeps one idle connection per thread, never a cached value). Texts in, texts out: a
// read gives a success flag and the value's text (or the failure message); a write or key
// operation gives "" on success and the failure message otherwise. Nothing throws.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

namespace quarnix::shared {

using RegistryRoot = platform::RegistryRoot;

// The predefined root keys under their Windows names; an unknown name gives the null root.
inline constexpr RegistryRoot HKEY_CLASSES_ROOT = RegistryRoot::kClassesRoot;
inline constexpr RegistryRoot HKEY_CURRENT_CONFIG = RegistryRoot::kCurrentConfig;
inline constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::kCurrentUser;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE = RegistryRoot::kLocalMachine;
inline constexpr RegistryRoot HKEY_USERS = RegistryRoot::kUsers;
inline constexpr RegistryRoot HKEY_PERFORMANCE_DATA = RegistryRoot::kPerformanceData;
inline constexpr RegistryRoot HKEY_DYN_DATA = RegistryRoot::kDynData;

inline constexpr const char* kTypeMismatchMessage =
    "The type you specified mismatch with registry value type";
// A REG_SZ value is read into 256 bytes, its terminator included; a REG_BINARY one into 255.
inline constexpr std::size_t kStringReadBuffer = 256;
inline constexpr std::size_t kBinaryReadLimit = 255;
inline constexpr const char* kStringTooLargeMessage = "The registry value is larger than 256 bytes";
inline constexpr const char* kBinaryTooLargeMessage = "The registry value is larger than 255 bytes";

class RegistryStore {
 public:
  // A REG_SZ value's text, up to its terminator.
  static bool ReadString(RegistryRoot root, std::string_view subkey, std::string_view value_name,
                         std::string* text);
  // A REG_DWORD value as unsigned decimal, 0 to 4294967295.
  static bool ReadDword(RegistryRoot root, std::string_view subkey, std::string_view value_name,
                        std::string* text);
  // A REG_BINARY value's bytes exactly, zero bytes included; the count is bytes->size().
  static bool ReadBinary(RegistryRoot root, std::string_view subkey, std::string_view value_name,
                         std::string* bytes);

  // Writes create the key and its missing parents.
  static std::string WriteString(RegistryRoot root, std::string_view subkey,
                                 std::string_view value_name, std::string_view text);
  // `decimal` is read as strtoul reads it: "12abc" is 12, "" is 0, "-1" is 4294967295, and a
  // number above 4294967295 is 4294967295.
  static std::string WriteDword(RegistryRoot root, std::string_view subkey,
                                std::string_view value_name, std::string_view decimal);
  static std::string WriteBinary(RegistryRoot root, std::string_view subkey,
                                 std::string_view value_name, std::string_view bytes);

  static std::string CreateKey(RegistryRoot root, std::string_view subkey);
  // A key that does not exist is deleted already; a key with subkeys is refused.
  static std::string DeleteKey(RegistryRoot root, std::string_view subkey);

  // One of the seven full root names, compared case-insensitively; the null root otherwise.
  static RegistryRoot RootFromName(std::string_view name);
  // `full_path` split at its first backslash into the root (by RootFromName) and the subkey;
  // without a backslash both parts are empty, and the empty root name is no root.
  static RegistryRoot SplitPath(std::string_view full_path, std::string_view* subkey);
  // `full_path` is a root name, a backslash and the subkey. Selector 0 reads with ReadString,
  // 1 with ReadDword; any other selector succeeds and leaves *text as it was.
  static bool ReadByPath(std::string_view full_path, std::string_view value_name, int selector,
                         std::string* text);
};

}  // namespace quarnix::shared
