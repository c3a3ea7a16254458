/*
 * Finds a policy file in the installation folder named by the registry value InstallationPath,
 * confirming with a file search that it is there.
 */
#include "sentrel/policy_file.h"

#include <vector>

#include "platform/errors/error_text.h"
#include "platform/file_system/file_system.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"

namespace quarnix::sentrel {

bool LocatePolicyFile(std::string_view file_name, std::string* path_or_message) {
  std::string folder;
  if (!shared::RegistryStore::ReadString(shared::kVendorRoot, shared::kVendorKey,
                                         shared::kInstallationPath, &folder)) {
    *path_or_message = std::move(folder);
    return false;
  }
  // Adds a "/" only when it is missing, so "/opt/q/" and "/opt/q" both give "/opt/q/Admin.ini".
  if (!folder.ends_with('/')) folder += '/';
  folder.append(file_name);
  std::vector<platform::FoundFile> found;
  const int code = platform::FindFiles(folder, &found);
  // Any nonzero search status becomes its system error text.
  if (code != 0) {
    *path_or_message = platform::ErrorText(code);
    return false;
  }
  *path_or_message = std::move(folder);
  return true;
}

}  // namespace quarnix::sentrel
