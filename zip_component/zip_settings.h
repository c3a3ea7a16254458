// What a ZIP object holds for its operations, and what an operation reports about one entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarnix::qelzip {

// The name under which the policy knows this component.
inline constexpr char kComponentName[] = "QelZIP";

// The script-set state the operations read. Flags are "on" when non-zero.
struct ZipSettings {
  int32_t create_new = 1;
  int32_t use_path = 1;
  int32_t sub_folders = 1;
  int32_t overwrite = 1;  // 0 after NameConflict "MAKEUNIQUE"
  std::string password;
  std::string zip_file;
  std::string target_path;
  // Never cleared: they grow with every Add and AddFolder. For Zip the files are paths; for
  // Extract and Delete they are entry names.
  std::vector<std::string> files;
  std::vector<std::string> folders;
};

// One item of the UnZip collection: copied from the archive when the operation runs.
struct EntryDescription {
  std::string name;
  std::string type;  // "Dir" or "File"
  int32_t size = 0;
  std::string saved_name;
  std::string password_required;  // "Yes" or "No"
};

}  // namespace quarnix::qelzip
