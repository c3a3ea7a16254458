#include "admin_component/folder_preparation.h"

#include <string>

#include "platform/file_system/file_system.h"
#include "platform/socket/network_connection.h"
#include "shared/registry_store.h"
#include "shared/secret_cipher.h"
#include "shared/system_helpers.h"
#include "shared/vendor_key.h"

namespace quarnix::admin {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsNetworkPath(std::string_view path) {
  return path.size() >= 2 && ((path[0] == '\\' && path[1] == '\\') || (path[0] == '/' && path[1] == '/'));
}

// A stored account value, decrypted; one that cannot be read counts as empty, and one that
// cannot be decrypted stays as read.
std::string Credential(std::string_view value_name) {
  std::string text;
  if (!shared::RegistryStore::ReadBinary(shared::kVendorRoot, shared::kVendorKey, value_name, &text)) {
    return "";
  }
  shared::SecretCipher::Decrypt(shared::SecretProfile::NetworkCredentialKey, &text);
  return text;
}

bool PrepareShareFolder(std::string_view path) {
  std::string_view rest = path.substr(2);
  std::size_t server_end = 0;
  while (server_end < rest.size() && !IsSeparator(rest[server_end])) ++server_end;
  const std::string_view server = rest.substr(0, server_end);
  platform::AddNetworkConnection("\\\\" + std::string(server), Credential(shared::kUserName),
                                 Credential(shared::kPassword));
  return rest.find_first_not_of("/\\", server_end) == std::string_view::npos;
}

}  // namespace

bool PrepareMailFolder(std::string_view folder) {
  if (IsNetworkPath(folder)) return PrepareShareFolder(folder);
  // A relative path would name a folder below whatever folder the server runs in.
  if (folder.empty() || folder.front() != '/') return false;
  if (shared::SystemHelpers::FolderExists(folder)) return true;
  // Each prefix ending before a "/", from the top (the root folder is always there), then the
  // whole path.
  for (std::size_t cut = folder.find('/', 1); cut != std::string_view::npos;
       cut = folder.find('/', cut + 1)) {
    const std::string_view prefix = folder.substr(0, cut);
    if (!shared::SystemHelpers::FolderExists(prefix) && platform::CreateFolder(prefix) != 0) return false;
  }
  return shared::SystemHelpers::FolderExists(folder) || platform::CreateFolder(folder) == 0;
}

}  // namespace quarnix::admin
